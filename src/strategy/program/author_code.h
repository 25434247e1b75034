#pragma once
// The author code carried in the filler of a program file.

#include "common/result.h"

#include <QString>

namespace kavo {

// The identity behind a trailer: first character the start column ("A" = 1 ... "Z" = 26), the
// second reserved, then one substituted symbol per character. Fails on an empty trailer or a
// start column outside 0 to 26; a character the table does not hold reads as "-".
Result<QString> decode_author_code(const QString& trailer);

// The substituted form of an identity of the symbols "0".."9", "A".."F", "-", starting in
// `start_column` (1 to 26), with the reserved character; without the closing "～".
QString encode_author_code(const QString& identity, int start_column);

}  // namespace kavo
