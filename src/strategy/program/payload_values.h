#pragma once
// Payload families of the value functions; see payload_codec.h for the rules every codec keeps.

#include "strategy/program/payload_codec.h"

#include <optional>

namespace kavo::payload {

// The token recoded when its family is one of this file's; nothing for another family.
std::optional<Result<Token>> recode_values(int code, QStringView token);

}  // namespace kavo::payload
