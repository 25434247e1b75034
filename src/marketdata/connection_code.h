#pragma once
// Remote SQL hosts are kept as twelve-digit connection codes and turned into dotted addresses
// with the system's own digit scramble. Variant 1 serves hosts 1, 2 and 4, variant 2 host 3.

#include "common/result.h"

#include <QString>

namespace kavo {

// Only the first twelve characters count; fewer, or a non-digit among them, fails.
Result<QString> decode_connection_code(int variant, const QString& code);

// The code of a dotted address whose four fields are 0 to 999; fails on any other text.
Result<QString> encode_connection_code(int variant, const QString& address);

inline constexpr int connection_code_variant(int host) { return host == 3 ? 2 : 1; }

}  // namespace kavo
