#pragma once
// How the position statements read their "/" arguments: quantities and prices written as
// numbers, variables or "全數", and the bar stamp their refusals begin with. The pieces stay
// views into the token, so that a position signal on every bar allocates nothing.

#include "common/result.h"
#include "strategy/program/payload_lists.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace kavo {

// As many pieces as the runtime's argument list can hold (store_args' limit).
inline constexpr int kMaxStatementPieces = kArgListLast - 1;
// The fault of a list of `pieces` pieces, more than kMaxStatementPieces.
Status statement_pieces_fit(int pieces);

// The "/" list of a statement's token in its code's struct of views (payload::X<QStringView>);
// more pieces than the argument list holds fail, and so does a token of another code.
template <payload::SlashList L>
Result<L> split_statement_args(QStringView token) {
    static_assert(std::is_same_v<typename L::text_type, QStringView>, "the pieces stay views of the token");
    Result<L> list = payload::decode_list<L>(token);
    if (!list) return list.failure();
    if (const Status fits = statement_pieces_fit(payload::piece_count(*list)); !fits) return fits.failure();
    return list;
}

// A bar price named by a text ending in "價": 開盤價 the open, 最高價 the high, 最低價 the low,
// any other the close.
struct BarPrices {
    float open = 0, high = 0, low = 0, close = 0;
};

// "全數" the book's total, "<name>#" a named variable, "V" and a letter a numeric variable, or
// a number; rounded half to even to 16 bits.
Result<int16_t> resolve_quantity(const StrategyRuntime& rt, QStringView text);
// "<name>#", "V" and a letter, or a number; with `bar` also a text ending in "價".
Result<float> resolve_price(const StrategyRuntime& rt, QStringView text, const BarPrices* bar = nullptr);
// A whole number argument (an id, a style, a colour), rounded half to even; `what` names it.
Result<int> resolve_whole(QStringView text, const char* what);

// A whole number, or a variable as resolve_price reads it, rounded half to even: the ids the
// position dialog offers the variables for.
Result<int> resolve_whole_or_variable(const StrategyRuntime& rt, QStringView text, const char* what);

// "<date> <time>" of a bar as plain numbers: "1150302 905".
QString bar_stamp(float date, float time);

}  // namespace kavo
