#include "catalogue/catalogue_members.h"

#include "catalogue/catalogue_call.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"

namespace kavo {

namespace {

using C = Composer;

// The dialog refuses a prompt no token can carry, so what it answers goes in as typed.
std::optional<Token> strategy_parameter(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input73);
    const QString number = x.value1;
    if (number.isEmpty()) return std::nullopt;
    return call.encoded(payload::encode(m.code, payload::DigitAndText{number[0], x.params[1]}));
}

}  // namespace

void add_parameter_members(std::vector<CatalogueMember>& t) {
    for (int code = fn::S1; code <= fn::S10; ++code) t.push_back({code, C::Word});
    for (int code = fn::Vm; code <= fn::Vz; ++code) t.push_back({code, C::Word});
    t.push_back(composed_member(fn::Parameter, strategy_parameter));
}

}  // namespace kavo
