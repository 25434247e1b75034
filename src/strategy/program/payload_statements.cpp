#include "strategy/program/payload_statements.h"

#include "strategy/program/token_payload.h"

namespace kavo::payload {

std::optional<Result<Token>> recode_statements(int code, QStringView token) {
    (void)code;
    (void)token;
    return std::nullopt;
}

}  // namespace kavo::payload
