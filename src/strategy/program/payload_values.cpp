#include "strategy/program/payload_values.h"

#include "strategy/program/token_payload.h"

namespace kavo::payload {

std::optional<Result<Token>> recode_values(int code, QStringView token) {
    (void)code;
    (void)token;
    return std::nullopt;
}

}  // namespace kavo::payload
