/*
 * Lets a token into list decoding only when its code passes the family check, then narrows it to
 * its arguments.
 */
#include "strategy/program/payload_lists.h"

namespace kavo::payload {

namespace lists_detail {

Result<QStringView> list_window(int code, QStringView token) {
    const Result<int> known = code_of_family(token, PayloadFamily::SlashArgs);
    if (!known) return known.failure();
    // Another list's code passes the family check, but its arguments have a different order.
    if (*known != code) return payload_fault(*known, QStringLiteral("不是 %1 的參數").arg(code_text(code)));
    return slash_args_field(code).in(token);
}

Result<Token> encode_pieces(int code, const QStringList& pieces) { return encode(code, SlashArgs{pieces}); }

}  // namespace lists_detail

}  // namespace kavo::payload
