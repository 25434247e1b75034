#include "strategy/program/payload_arrays.h"

#include "strategy/program/token_payload.h"

namespace kavo::payload {

std::optional<Result<Token>> recode_arrays(int code, QStringView token) {
    (void)code;
    (void)token;
    return std::nullopt;
}

}  // namespace kavo::payload
