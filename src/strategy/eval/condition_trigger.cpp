/*
 * Evaluates exit tests against the runtime's bars, positions and variables, and prices drawn lines
 * at a bar. Each half works in two steps: a decode sorts the token's text into kinds without
 * failing on a bad letter or word, and the evaluation resolves those kinds against the runtime and
 * reports the failure. For a trigger, the arguments are first stored in the runtime, then the
 * kind's text picks one test, which reads its arguments back from there. Arithmetic runs in double
 * and is narrowed to single with a check, so an overflow comes back as a run failure.
 */
#include "strategy/eval/condition_trigger.h"

#include "common/basic_number.h"
#include "marketdata/bar_table.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

#include <algorithm>
#include <cstdlib>

namespace kavo {

namespace {

// Where a search for the highest high or lowest low of no bars stands: no close passes it.
constexpr float kHighStart = -100000000.0f;
constexpr float kLowStart = 100000000.0f;

Result<float> single_of(double value) {
    const std::optional<float> single = checked_single(value);
    if (!single) return run_error(RunFault::Overflow, QStringLiteral("%1 does not fit a single").arg(double_text(value)));
    return *single;
}

// `what` only names the value in the failure text, so the message tells which figure did not fit.
Result<int> int32_of(double value, const char* what) {
    const std::optional<int32_t> n = to_int32(value);
    if (!n) return run_error(RunFault::Overflow, QStringLiteral("%1 %2 is no whole number that fits").arg(QLatin1String(what), double_text(value)));
    return int(*n);
}

// A runtime without a bar table reads as an empty one.
Result<float> bar_value(const StrategyRuntime& rt, int row, int column) {
    // The bound is inclusive: a row equal to the capacity can still be read. Without a table the
    // row is checked against kBarCapacity all the same, so a bad subscript fails there too instead
    // of reading 0.
    const int last = rt.bar_table ? rt.bar_table->capacity() : kBarCapacity;
    if (row < 0 || row > last) return run_error(RunFault::Subscript, QStringLiteral("bar %1 outside the bar table").arg(row));
    return rt.bar_table ? (*rt.bar_table)(row, column) : 0.0f;
}

// Binds `var` to the value of a Result, or returns its failure.
#define KAVO_TRY(var, expr)                           \
    const auto var##_result = (expr);                 \
    if (!var##_result) return var##_result.failure(); \
    const auto var = *var##_result

// One evaluation's view of a trigger. It holds references only, so it must not outlive the runtime
// or the decoded trigger, and store_args has to run before its methods read an argument.
struct Trigger {
    using L = payload::Trigger<>;
    StrategyRuntime& rt;
    const ConditionTrigger& t;

    template <auto member>
    const QString& text() const {
        return stored_argument<member>(rt, t.args.list);
    }
    template <auto member>
    Result<double> number() const {
        using Kind = ConditionTrigger::Number::Kind;
        // Declared out here because the lookup may hand back a reference to it, which has to stay
        // valid through the switch.
        ConditionTrigger::Number past;
        const ConditionTrigger::Number& n = t.args.number<member>(rt, past);
        switch (n.kind) {
        case Kind::Named: {
            const Result<float> named = find_named_value(rt.variables, n.text);
            if (!named) return named.failure();
            return double(*named);
        }
        // Number::of gives this kind only to slots inside the array, so the subscript needs no
        // check here.
        case Kind::Slot: return double(rt.variables.numeric[size_t(n.slot)]);
        case Kind::BadLetter: return run_error(RunFault::Subscript, QStringLiteral("\"%1\" names no numeric variable").arg(n.text));
        case Kind::Number: return n.number;
        case Kind::NotANumber: break;
        }
        return run_error(RunFault::TypeMismatch, QStringLiteral("\"%1\" is not a number").arg(n.text));
    }
    Result<float> bar(int column) const { return bar_value(rt, rt.evaluated_bar, column); }
    // The first of the last `bars` bars, the evaluated one included; never before bar 1.
    Result<int> first_of_last(double bars) const {
        // At bar 100, 5 bars give 96; 200 bars give -99, which is raised to 1. A negative count
        // gives a bar after the evaluated one, so the callers' loops run zero times.
        KAVO_TRY(first, int32_of(double(rt.evaluated_bar) - bars + 1, "first bar"));
        return std::max(first, 1);
    }

    // Kind 0: the open positions have gained more than n points, or lost more than n.
    Result<float> position_result() const {
        // Read before the book is looked at, so a bad number fails even with no position open.
        KAVO_TRY(n, number<&L::third>());
        const PositionBook& book = rt.positions;
        if (book.empty()) return 0.0f;
        // The last entry's direction stands for the whole book.
        const float direction = book.entry(book.count).direction;
        if (direction == 0) return 0.0f;
        const bool long_book = direction > 0;
        // Any other text means a gain. A short book is tested at the bar's high for a loss and at
        // its low for a gain, in either runtime kind.
        const bool loss = text<&L::second>().startsWith(u"虧");
        // Live, the close is the price now; a back-test sees the whole bar and tests a long book
        // at the bar's worst or best price.
        const int column = !long_book                        ? (loss ? kBarHigh : kBarLow)
                           : rt.kind == RuntimeKind::Backtest ? (loss ? kBarLow : kBarHigh)
                                                              : kBarClose;
        KAVO_TRY(price, bar(column));
        auto triggers = [&](float entry) -> Result<bool> {
            KAVO_TRY(gain, single_of(long_book ? double(price) - entry : double(entry) - price));
            // Strict on both sides: a long entry at 100 with the price at 97 gains -3, which is a
            // loss hit for n = 2 but not for n = 3.
            return loss ? gain < -n : gain > n;
        };
        // With this prefix one entry past the limit is enough; otherwise the plain mean of the
        // entry prices is tested, so 100 and 104 count as 102.
        if (text<&L::first>().startsWith(u"任")) {
            for (int k = 1; k <= book.count; ++k) {
                KAVO_TRY(hit, triggers(book.entry(k).price));
                if (hit) return 1.0f;
            }
            return 0.0f;
        }
        float sum = 0;
        for (int k = 1; k <= book.count; ++k) sum += book.entry(k).price;
        KAVO_TRY(mean, single_of(double(sum) / book.count));
        KAVO_TRY(hit, triggers(mean));
        return hit ? 1.0f : 0.0f;
    }
    // Kind 1: the bar's high above the price, or its low below it.
    Result<float> price_touch() const {
        KAVO_TRY(price, number<&L::second>());
        const bool above = text<&L::first>().startsWith(u"大");
        KAVO_TRY(v, bar(above ? kBarHigh : kBarLow));
        // Reaching the price exactly is not enough; the bar has to go beyond it.
        return (above ? v > price : v < price) ? 1.0f : 0.0f;
    }
    // Kind 2: the close more than n below the highest high of the last k bars, or above their
    // lowest low.
    Result<float> off_extreme() const {
        KAVO_TRY(n, number<&L::third>());
        KAVO_TRY(k, number<&L::first>());
        // Tested before first_of_last, so a count of zero or less answers 0 without a failure.
        if (k <= 0) return 0.0f;
        KAVO_TRY(first, first_of_last(k));
        const bool from_high = text<&L::second>().startsWith(u"高");
        float extreme = from_high ? kHighStart : kLowStart;
        for (int b = first; b <= rt.evaluated_bar; ++b) {
            KAVO_TRY(v, bar_value(rt, b, from_high ? kBarHigh : kBarLow));
            extreme = from_high ? std::max(extreme, v) : std::min(extreme, v);
        }
        KAVO_TRY(close, bar(kBarClose));
        // With a highest high of 110 and n = 5 the level is 105: a close of 104 triggers, 105 does
        // not.
        KAVO_TRY(level, single_of(from_high ? double(extreme) - n : double(extreme) + n));
        return (from_high ? level > close : level < close) ? 1.0f : 0.0f;
    }
    // Kind 3: the bar's high above the n-bar mean of the closes, or its low below it. The sum
    // stops at bar 1 but is divided by n all the same.
    Result<float> average_touch() const {
        KAVO_TRY(n, number<&L::second>());
        KAVO_TRY(first, first_of_last(n));
        float sum = 0;
        for (int b = first; b <= rt.evaluated_bar; ++b) {
            KAVO_TRY(close, bar_value(rt, b, kBarClose));
            sum += close;
        }
        // Must stand before the division. As an example of a short history, at bar 3 with n = 5
        // and closes of 10, the mean is 30 / 5 = 6.
        if (n == 0) return run_error(RunFault::DivisionByZero, QStringLiteral("the mean of 0 closes"));
        KAVO_TRY(mean, single_of(double(sum) / n));
        const bool above = text<&L::first>().startsWith(u"大");
        KAVO_TRY(v, bar(above ? kBarHigh : kBarLow));
        return (above ? v > mean : v < mean) ? 1.0f : 0.0f;
    }
};

}  // namespace

ConditionTrigger::Number ConditionTrigger::Number::of(const QString& text) {
    Number n;
    n.text = text;
    // The ending is tested first, so a text that starts with V and ends in # is a named value.
    if (text.endsWith(u'#')) {
        n.kind = Kind::Named;
    } else if (text.startsWith(u'V')) {
        // 97 is the code of 'a', so "Vc" gives slot 2. A lone "V" is its own last character and
        // gives -11, a BadLetter.
        n.slot = text.back().unicode() - 97;
        n.kind = n.slot >= 0 && n.slot < kNumericSlots ? Kind::Slot : Kind::BadLetter;
    } else if (const std::optional<double> number = read_number(text)) {
        n.kind = Kind::Number;
        n.number = *number;
    }
    return n;
}

ConditionTrigger decode_condition_trigger(QStringView token) {
    return {NumberedList<payload::Trigger<>, ConditionTrigger::Number>::decode(token)};
}

Result<float> condition_trigger(StrategyRuntime& rt, const ConditionTrigger& trigger) {
    // Has to come first: text() and number() read the arguments through the runtime's list.
    if (const Result<int> stored = store_args(rt, trigger.args.list); !stored) return stored.failure();
    const Trigger t{rt, trigger};
    // The kind is compared as text, so "01" is not kind 1; a text that matches none of the four
    // answers 0.
    const QString& kind = t.text<&Trigger::L::kind>();
    if (kind == u"0") return t.position_result();
    if (kind == u"1") return t.price_touch();
    if (kind == u"2") return t.off_extreme();
    if (kind == u"3") return t.average_touch();
    return 0.0f;
}

DrawnLineRef decode_drawn_line(QStringView token) {
    using Line = DrawnLineRef::Line;
    DrawnLineRef ref;
    // The head's letter place holds the line.
    const Result<payload::BarSeriesNamed> p = payload::decode_bar_series_named(token);
    // An undecodable token leaves the line at NoLetter, which drawn_line_price turns into a
    // failure.
    if (!p) return ref;
    ref.offset = decode_bar_offset(p->head.offset);
    ref.offset_name = p->name;
    if (!p->head.letter.isNull()) ref.text = p->head.letter;
    if (ref.text.isEmpty()) return ref;
    const char16_t c = ref.text[0].unicode();
    if (c >= u'0' && c <= u'9') {
        ref.line = Line::Digit;
        ref.number = c - u'0';
    } else {
        ref.number = c - 97;
        // This range check is what lets drawn_line_price index the numeric variables directly.
        ref.line = ref.number >= 0 && ref.number < kNumericSlots ? Line::Slot : Line::BadLetter;
    }
    return ref;
}

Result<float> drawn_line_price(const StrategyRuntime& rt, const DrawnLineRef& ref) {
    using Line = DrawnLineRef::Line;
    if (rt.kind == RuntimeKind::Backtest) return 0.0f;
    int back = int_arg_value(ref.offset, rt.variables);
    // -1 marks an offset held under a declared name, looked up at each evaluation so that it
    // follows the current value.
    if (back == -1) {
        KAVO_TRY(named, find_named_int(rt.variables, ref.offset_name));
        back = named;
    }
    int k = ref.number;
    switch (ref.line) {
    case Line::Digit: break;
    case Line::Slot: {
        // The variable holds the line number itself and is read now, so the same token can point
        // to different lines over a run.
        KAVO_TRY(rounded, int32_of(rt.variables.numeric[size_t(ref.number)], "line number"));
        k = rounded;
        break;
    }
    case Line::NoLetter: return run_error(RunFault::InvalidArgument, QStringLiteral("no line number"));
    case Line::BadLetter: return run_error(RunFault::Subscript, QStringLiteral("\"%1\" names no numeric variable").arg(ref.text));
    }
    // A number beyond the table's last place is a failure, while 0 or a place not yet filled
    // answers 0 below.
    if (k < 0 || k > kDrawnLinesLast) return run_error(RunFault::Subscript, QStringLiteral("drawn line %1").arg(k));
    const DrawnLines& lines = rt.drawn_lines;
    if (k < 1 || k > lines.count) return 0.0f;
    const DrawnLine& l = lines.line(k);
    // Equal bars would make the slope's divisor zero.
    if (l.bar1 == l.bar2) return 0.0f;
    // Rise runs from the earlier end to the later, so the slope's sign does not depend on which
    // end is stored first. Ends at bar 10, price 50 and bar 20, price 60 give slope 1; at
    // evaluated bar 25 with offset 2 the price is 50 + 13 = 63, and with the ends swapped 60 + 3 =
    // 63.
    const bool first_earlier = l.bar1 < l.bar2;
    const double rise = first_earlier ? double(l.price2) - l.price1 : double(l.price1) - l.price2;
    const double slope = rise / std::abs(l.bar1 - l.bar2);
    return single_of(l.price1 + slope * (double(rt.evaluated_bar) - back - l.bar1));
}

#undef KAVO_TRY

}  // namespace kavo
