#pragma once
// The conventions by which value functions read their arguments against the runtime's stores:
// named-variable lookups, integer arguments, and the "[", "#" and "/" splits into the shared
// stores. The token layouts themselves are the payload codec's.

#include "common/result.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/token_payload.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QStringList>
#include <QStringView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace kavo {

// `text` is "<name>#": the value of the first named variable called the text without its last
// character; 0 when there is none. An empty text fails.
Result<float> find_named_value(const VariableStore& store, QStringView text);
// The value of the first named variable called `name`, rounded half to even; 0 when there is
// none. A value outside 16 bits fails.
Result<int16_t> find_named_int(const VariableStore& store, QStringView name);

// The numeric variable that the character at `at` of `text` names ("a" Va); no character there or
// one outside the store fails (subscript).
Result<float> letter_variable(const VariableStore& store, QStringView text, int at);
// The same for the letter a reader took from `text`; a null letter names none.
Result<float> letter_variable(const VariableStore& store, QChar letter, QStringView text);
// A value rounded half to even to 16 bits; beyond them fails (overflow), `text` saying what it was.
Result<int16_t> rounded_int16(double value, QStringView text);

// int_arg decoded once: a whole number, or a numeric slot to round when it is used.
struct IntArg {
    int16_t constant = 0;
    int slot = -1;  // a numeric slot 0 to 30; -1 for a constant
};
// A number rounded half to even; "#" -1; otherwise the slot of the first character ("a" Va); any
// failure 0, and below -1 0.
IntArg decode_int_arg(QStringView text);
// The bar offset character of a head read so; no character reads as an empty text.
IntArg decode_bar_offset(QChar offset);
int16_t int_arg_value(const IntArg& arg, const VariableStore& store);
inline int16_t int_arg(const VariableStore& store, QStringView text) { return int_arg_value(decode_int_arg(text), store); }

// `values` of the pieces between "[": each the value of the named variable called so, 0 for none.
// More than 255 pieces fail. `names` keep what they hold.
Status store_bracket_pieces(ArgumentParts& parts, const VariableStore& store, const QStringList& pieces);
// `names` of the "#"-ended pieces. More than 255 fail. `values` keep what they hold.
Status store_hash_pieces(ArgumentParts& parts, const QStringList& pieces);
inline Status split_brackets(StrategyRuntime& rt, QStringView text) {
    return store_bracket_pieces(rt.argument_parts, rt.variables, bracket_pieces(text));
}
inline Status split_hashes(StrategyRuntime& rt, QStringView text) { return store_hash_pieces(rt.argument_parts, hash_pieces(text)); }

// A list's texts into arg_list entries 1 to count, every text its token had, past the named
// arguments too; the main runtime also empties entry count + 1, so it holds at most 19 texts and
// the back-test runtime 20.
template <payload::SlashList L>
Result<int> store_args(StrategyRuntime& rt, const L& list);

// The list of a token of L's code. A token that does not decode has no arguments: each one is
// read where the token lacks it.
template <payload::SlashList L>
L list_of_token(QStringView token) {
    Result<L> list = payload::decode_list<L>(token);
    if (list) return std::move(*list);
    L none;
    none.rest.pieces = 0;
    return none;
}

// An argument of a list after the list went to arg_list: the token's, or, where the token lacks
// it, whatever arg_list holds there (an entry an earlier list left, or the emptied one). The
// member is a template argument so that its place is known when the reader compiles.
template <auto member, payload::SlashList L>
const QString& stored_argument(const StrategyRuntime& rt, const L& list) {
    constexpr int place = payload::argument_number(member);
    static_assert(place > 0, "an argument of the list");
    return place <= payload::piece_count(list) ? list.*member : payload::store_entry(rt.arg_list, member);
}

// A value function's list decoded once, with what each argument the token has reads as where a
// number is wanted, by the reader's own rule Number::of(text).
template <payload::SlashList L, class Number>
struct NumberedList {
    L list;
    std::array<Number, payload::kArgumentCount<L>> numbers{};

    static NumberedList decode(QStringView token) {
        NumberedList n{list_of_token<L>(token)};
        constexpr auto all = L::arguments();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (payload::has_argument(n.list, all[i])) n.numbers[i] = Number::of(n.list.*all[i]);
        return n;
    }
    // An argument's number after the list went to arg_list: the token's, read once, or, where the
    // token lacks it, what arg_list holds there, read now into `past`.
    template <auto member>
    const Number& number(const StrategyRuntime& rt, Number& past) const {
        constexpr int place = payload::argument_number(member);
        static_assert(place > 0, "an argument of the list");
        if (place <= payload::piece_count(list)) return numbers[std::size_t(place - 1)];
        past = Number::of(payload::store_entry(rt.arg_list, member));
        return past;
    }
};

namespace helpers_detail {
// How many texts arg_list has room for: the main runtime also empties the entry after them.
inline int arg_list_room(const StrategyRuntime& rt) { return rt.kind == RuntimeKind::Main ? kArgListLast - 1 : kArgListLast; }
Error more_args_than(int room);
}  // namespace helpers_detail

template <payload::SlashList L>
Result<int> store_args(StrategyRuntime& rt, const L& list) {
    const int count = payload::piece_count(list);
    if (const int room = helpers_detail::arg_list_room(rt); count > room) return helpers_detail::more_args_than(room);
    auto entry = rt.arg_list.begin() + 1;
    payload::each_list_text(list, [&](const QString& text) { *entry++ = text; });
    if (rt.kind == RuntimeKind::Main) entry->clear();
    return count;
}

}  // namespace kavo
