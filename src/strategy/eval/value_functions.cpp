/*
 * Decodes the text token of a numeric value into an operand, then works out that value as a single
 * from a run's windows, variables, stores and positions. decode() picks a form by function code
 * and keeps problems as failure forms, so they surface at evaluation. evaluate_value() visits the
 * form with Evaluate, which writes the value or fills the error and returns false. State is shared
 * through the runtime: arguments and pieces must be stored before fields are read, and
 * range-record values return what earlier indicator calls left. direct_indicator() offers a
 * shorter route to the same calculators when offset and lengths are fixed.
 */
#include "strategy/eval/value_functions.h"

#include "common/basic_number.h"
#include "strategy/eval/arrays.h"
#include "strategy/eval/divergences.h"
#include "strategy/eval/fundamentals.h"
#include "strategy/eval/indicators.h"
#include "strategy/eval/market_levels.h"
#include "strategy/eval/oscillators.h"
#include "strategy/eval/range_functions.h"
#include "strategy/eval/turning_points.h"
#include "strategy/eval/wave_points.h"
#include "strategy/runtime/imported_info.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/periods.h"
#include "strategy/program/token_payload.h"

#include <cmath>

namespace kavo {

namespace {

// Where the running value of Max starts. A Max without groups returns this number, and a group
// replaces it just when strictly larger, so values at or below -100000000 leave it standing.
// kMinStart mirrors this for Min.
constexpr float kMaxStart = -100000000.0f;
constexpr float kMinStart = 100000000.0f;
constexpr int kDayPlaneLimitState = 22;

// Returns false so that a check can end by returning this call: the error is filled and the
// caller's out value is left as it was.
bool fault(Error& error, RunFault f, const QString& detail) {
    error = run_error(f, detail);
    return false;
}

// 0 to 9 the minute slots of D to M, 10 to 12 the day, week and month windows; -1 outside A to M.
int window_of_letter(QChar letter) {
    // Long windows are numbered behind the minute slots: the day window is kMinuteSlots + 0, the
    // month window kMinuteSlots + 2. Code that compares a window with kMinuteSlots, such as the
    // plane choice for a bar series, depends on this order.
    const Period* p = period_of_letter(letter);
    if (!p) return -1;
    return minute_slot(*p).value_or(kMinuteSlots + long_window(*p).value_or(0));
}

// Turns a variable's program number into its slot by taking off kVariableNumberBase, so the base
// itself is slot 0 and base + 1 is slot 1. Without a number, or outside 0 to kNumericSlots - 1,
// the reference keeps its default kind and carries the text for a message.
VariableRef slot_ref(std::optional<double> slot_code, QStringView field) {
    VariableRef ref;
    ref.text = field.toString();
    if (!slot_code) return ref;
    const std::optional<int32_t> code = to_int32(*slot_code);
    if (!code || *code - kVariableNumberBase < 0 || *code - kVariableNumberBase >= kNumericSlots) return ref;
    ref.kind = VariableRef::Kind::Slot;
    ref.slot = *code - kVariableNumberBase;
    return ref;
}

// The payload of a token of the code's family; the code chose the family, so it always decodes.
template <class P>
P decoded(const Result<P>& payload) {
    return payload ? *payload : P{};
}

// A token that carries a number names a numeric slot; otherwise its text is taken as a declared
// name, which read_ref looks up anew at each evaluation.
VariableRef variable_ref(QStringView token) {
    const payload::VariableRef p = decoded(payload::decode_variable_ref(token));
    if (!p.number.isEmpty()) return slot_ref(read_number(p.number), p.number);
    return {VariableRef::Kind::Declared, 0, p.declared};
}

// Fetches the present value of a reference. The decoders here set Slot after checking the index
// against kNumericSlots, so the array is indexed without another check; a new producer of Slot has
// to keep that rule.
bool read_ref(const StrategyRuntime& rt, const VariableRef& ref, float& out, Error& error) {
    switch (ref.kind) {
    case VariableRef::Kind::Slot: out = rt.variables.numeric[ref.slot]; return true;
    case VariableRef::Kind::BadSlot:
        return fault(error, RunFault::Subscript, QStringLiteral("\"%1\" names no numeric variable").arg(ref.text));
    case VariableRef::Kind::Declared: {
        const Result<float> value = find_named_value(rt.variables, ref.text);
        if (!value) {
            error = value.failure();
            return false;
        }
        out = *value;
        return true;
    }
    }
    return false;
}

// Both ends matter: a negative offset lands above kNewestPosition, and one that is too large lands
// below lowest. Callers that also read the bar before pass 1, so offset 250 (position 0) passes
// for a plain read and fails for a change.
bool check_position(int position, int lowest, Error& error) {
    if (position >= lowest && position <= kNewestPosition) return true;
    return fault(error, RunFault::Subscript, QStringLiteral("window position %1").arg(position));
}

// Calculations run in double and are narrowed here. Exp of 100 is about 2.7e43, beyond the
// single's limit of about 3.4e38, so it ends as Overflow instead of reaching out as an infinity.
bool store_single(double value, float& out, Error& error) {
    const std::optional<float> single = checked_single(value);
    if (!single) return fault(error, RunFault::Overflow, QStringLiteral("%1 does not fit a single").arg(double_text(value)));
    out = *single;
    return true;
}

// The text of a one-text code, as far as its code reads it.
QString free_text(QStringView token) {
    const Result<payload::FreeText> text = payload::decode_free_text(token);
    return text ? text->text : QString();
}

// A literal that is no number or does not fit a single becomes a Failure operand: decoding goes
// on, and the fault is raised when the value is evaluated. A good literal is stored as a Constant,
// so its text is not read again during the run.
ValueOperand::Form decode_literal(QStringView token) {
    const Result<payload::NumberLiteral> literal = payload::decode_number_literal(token);
    const QString text = literal ? literal->text : QString();
    const std::optional<double> number = read_number(text);
    if (!number) return ValueOperand::Failure{RunFault::TypeMismatch, QStringLiteral("\"%1\" is not a number").arg(text)};
    const std::optional<float> single = checked_single(*number);
    if (!single) return ValueOperand::Failure{RunFault::Overflow, QStringLiteral("%1 does not fit a single").arg(text)};
    return ValueOperand::Constant{*single};
}

ValueOperand::Form decode_round(QStringView token) {
    const payload::RoundRef p = decoded(payload::decode_round_ref(token));
    const VariableRef ref = p.declared ? VariableRef{VariableRef::Kind::Declared, 0, *p.declared}
                                       : slot_ref(read_number(p.number), p.number);
    std::optional<int> decimals;
    // Just one ASCII digit counts, so Round takes 0 to 9 decimals. Any other text leaves decimals
    // empty, and the evaluation reports that after it has read the variable.
    if (p.decimals.size() == 1 && p.decimals[0] >= u'0' && p.decimals[0] <= u'9')
        decimals = p.decimals[0].unicode() - u'0';
    return ValueOperand::RoundOf{ref, decimals};
}

// Settles everything that does not depend on the run. A letter outside A to M leaves the window at
// -1, and a declared offset is -1 with its name kept beside it; both are dealt with at evaluation.
ValueOperand::Form decode_bar_series(int code, QStringView token) {
    using Kind = ValueOperand::BarSeries::Kind;
    const payload::BarSeriesNamed p = decoded(payload::decode_bar_series_named(token));
    ValueOperand::BarSeries s;
    s.offset = decode_bar_offset(p.head.offset);
    s.name = p.name;
    s.letter = p.head.letter;
    s.window = window_of_letter(s.letter);
    // Change and Change % are given planes below as well, but their evaluation reads the close
    // plane directly.
    s.kind = code == fn::Change ? Kind::Change : code == fn::ChangePercent ? Kind::ChangePercent : Kind::Plane;
    // The planes of the minute and of the long windows.
    switch (code) {
    // The two sorts of window agree on the prices in planes 1 to 4 and part at the volume: plane 7
    // in a minute window, plane 5 in a long one. Plane 7 of a long window is the figure that
    // ForeignNet reads.
    case fn::OpenPrice: s.minute_plane = 1, s.long_plane = 1; break;
    case fn::HighPrice: s.minute_plane = 2, s.long_plane = 2; break;
    case fn::LowPrice: s.minute_plane = 3, s.long_plane = 3; break;
    case fn::Volume: s.minute_plane = 7, s.long_plane = 5; break;
    default: s.minute_plane = 4, s.long_plane = 4;  // the close, also of Change and Change %
    }
    return s;
}

// The table splits by plane: 6 to 12 are read from the window the token's letter picks, 13 to 21
// from the day window whatever the letter says. A new figure has to go on the right side, or its
// letter would be ignored or lead to a plane meant for the day window.
ValueOperand::Form decode_long_figure(int code, QStringView token) {
    struct Figure {
        bool letter_choice;  // day, week or month by the period letter; otherwise always the day
        int plane;
    };
    const Figure figure = [code]() -> Figure {
        switch (code) {
        case fn::Turnover: return {true, 6};
        case fn::BidVolume: return {false, 13};
        case fn::AskVolume: return {false, 14};
        case fn::MarginBalance: return {false, 15};
        case fn::ShortBalance: return {false, 16};
        case fn::DayTradeVolume: return {false, 17};
        case fn::PriceEarnings: return {false, 18};
        case fn::TurnoverRate: return {false, 19};
        case fn::ForeignNet: return {true, 7};
        case fn::TrustNet: return {true, 8};
        case fn::DealerNet: return {true, 9};
        case fn::ForeignHoldings: return {false, 20};
        case fn::ForeignHoldingRatio: return {false, 21};
        case fn::ForeignOffset: return {true, 10};
        case fn::TrustOffset: return {true, 11};
        // A code sent here without a case of its own reads as the dealers' offset, so a code added
        // to this group in decode_form needs a case above.
        default: return {true, 12};  // the dealers' offset
        }
    }();
    const payload::BarHead head = decoded(payload::decode_bar_offset_letter(token)).head;
    ValueOperand::LongFigure f;
    f.offset = decode_bar_offset(head.offset);
    f.plane = figure.plane;
    if (!figure.letter_choice) {
        f.window = int(LongWindow::Day);
    } else {
        // A negative window from this call makes the evaluation answer 0 instead of a fault.
        f.window = letter_long_window(head.letter);
    }
    return f;
}

// The day count is tried in order: a plain number, then a text starting with V whose last
// character names a numeric variable, then 1 for anything else. With a variable, days stays empty,
// which tells the evaluation to read days_variable.
ValueOperand::Form decode_institutional(QStringView token) {
    const payload::InvestorDays p = decoded(payload::decode_investor_days(token));
    ValueOperand::InstitutionalRange r;
    r.foreign = p.investor == u"外資";  // anything else is the investment trusts
    if (const std::optional<double> number = read_number(p.days)) {
        r.days = *number;
    } else if (p.days.startsWith(u'V')) {
        r.days_variable.text = p.days;
        // The character code of a is 97, so a is slot 0 and c is slot 2. A character outside the
        // range leaves the kind as it was built, with the text ready for a message.
        const int slot = p.days.back().unicode() - 97;
        if (slot >= 0 && slot < kNumericSlots) {
            r.days_variable.kind = VariableRef::Kind::Slot;
            r.days_variable.slot = slot;
        }
    } else {
        r.days = 1;
    }
    return r;
}

// A number in a group is the slot index itself, counted from 0, unlike the numbers slot_ref takes,
// which start at kVariableNumberBase. A group that is no number keeps its default kind.
ValueOperand::Form decode_extreme(int code, QStringView token) {
    using Group = ValueOperand::Extreme::Group;
    const payload::VariableGroups p = decoded(payload::decode_variable_groups(token));
    ValueOperand::Extreme e;
    e.max = code == fn::Max;
    for (const QString& text : p.groups) {
        Group g;
        g.text = text;
        if (const std::optional<double> number = read_number(text)) {
            const std::optional<int32_t> slot = to_int32(*number);
            g.kind = slot && *slot >= 0 && *slot < kNumericSlots ? Group::Kind::Slot : Group::Kind::BadSlot;
            // The 0 stands in for a number that does not fit 32 bits. Such a group is a BadSlot,
            // and the evaluation faults on that kind without using the index.
            g.slot = slot.value_or(0);
        }
        e.groups.push_back(g);
    }
    e.names = p.names;
    return e;
}

// How a length field of an indicator code reads: trimmed or as it stands; whether "#" takes the
// next declared piece or counts as the fall-back; which character names the numeric variable;
// and what any other text counts as. With Letter::Last every text but a number or "#" names a
// variable and there is no fall-back.
struct FieldRule {
    // Take the field Va followed by a blank: SecondAfterV and LastNonBlankAfterV find a, which is
    // slot 0, while LastAfterV finds the blank. 32 - 97 is negative, so the field then counts as a
    // bad slot and fails at evaluation.
    enum class Letter { Last, LastAfterV, SecondAfterV, LastNonBlankAfterV };
    // Without trimming a leading blank counts: under the rules that look for V, a blank followed
    // by Va does not start with V and takes the fall-back.
    bool trimmed = true;
    bool hash_piece = true;
    Letter letter = Letter::Last;
    double fallback = 1;
};

// Each indicator code's side of the code table: how it resolves a declared offset and reads its
// length fields. The stop-and-reverse reads its step and limit as real fields after the lookback.
struct IndicatorCode {
    int code;
    ValueOperand::Indicator::OffsetForm offset;
    FieldRule rule;
    bool real_after_first = false;
};

using OffsetForm = ValueOperand::Indicator::OffsetForm;
using Letter = FieldRule::Letter;
constexpr FieldRule kTrimmed{};                                          // a text neither number nor "#" names a letter
constexpr FieldRule kAsItStands{false, true, Letter::LastAfterV};        // "V" and its last letter, else 1
// The same where a declared offset's name follows a field padded to its three characters.
constexpr FieldRule kAsItStandsPadded{false, true, Letter::LastNonBlankAfterV};
constexpr FieldRule kAsItStandsNoPiece{false, false, Letter::LastAfterV};  // the same with "#" counting 1
// "V" and its last letter but blanks, else 10.
constexpr FieldRule kAverageState{false, true, Letter::LastNonBlankAfterV, 10};
// fn::Mfi's bar count reads as the average states read theirs, with 14 for any other text.
constexpr FieldRule kMoneyFlowBars{false, true, Letter::LastNonBlankAfterV, 14};

// Row order is free, because kRowOfCode finds rows by code. The rows with Kept use a rule that
// takes no piece for "#": decode_indicator passes no names on for them, so a piece read there
// would come from whatever an earlier value stored. Keep the two columns in step when adding a
// row, and give the code a case in calculate() too.
constexpr IndicatorCode kIndicatorCodes[] = {
    {fn::AverageVolume, OffsetForm::Piece, {false, true, Letter::SecondAfterV}},
    {fn::AveragePrice, OffsetForm::Piece, {true, true, Letter::LastAfterV}},
    {fn::AverageCross, OffsetForm::Piece, kTrimmed},
    {fn::VolumeLevel, OffsetForm::Piece, kAsItStandsPadded},
    {fn::DayTradeLevel, OffsetForm::Kept, kAsItStandsNoPiece},
    {fn::ShortMove, OffsetForm::Kept, kAsItStandsNoPiece},
    {fn::PriceLevel, OffsetForm::Piece, kAsItStandsPadded},
    {fn::MarginLevel, OffsetForm::Kept, kAsItStandsNoPiece},
    {fn::ShortLevel, OffsetForm::Kept, kAsItStandsNoPiece},
    {fn::ForeignHoldingLevel, OffsetForm::Kept, kAsItStandsNoPiece},
    {fn::KdK, OffsetForm::Piece, kAsItStandsPadded},
    {fn::KdD, OffsetForm::Piece, kAsItStandsPadded},
    {fn::KdCross, OffsetForm::Piece, kAsItStandsPadded},
    {fn::MacdFast, OffsetForm::Piece, kTrimmed},
    {fn::MacdSlow, OffsetForm::Piece, kTrimmed},
    {fn::MacdCross, OffsetForm::Piece, kTrimmed},
    {fn::MacdFastLevel, OffsetForm::Piece, kTrimmed},
    {fn::Mtm, OffsetForm::Piece, kTrimmed},
    {fn::MtmAverage, OffsetForm::Piece, kTrimmed},
    {fn::MtmCross, OffsetForm::Piece, kTrimmed},
    {fn::MtmLevel, OffsetForm::Piece, kTrimmed},
    {fn::Rsi, OffsetForm::Piece, kAsItStandsPadded},
    {fn::WRsi, OffsetForm::Piece, kAsItStandsPadded},
    {fn::Bias, OffsetForm::Piece, kAsItStandsPadded},
    {fn::Psy, OffsetForm::Piece, kAsItStandsPadded},
    {fn::PlusDi, OffsetForm::Piece, kAsItStandsPadded},
    {fn::MinusDi, OffsetForm::Piece, kAsItStandsPadded},
    {fn::Adx, OffsetForm::Piece, kAsItStandsPadded},
    {fn::PlusDiLevel, OffsetForm::Piece, kTrimmed},
    {fn::MinusDiLevel, OffsetForm::Piece, kTrimmed},
    {fn::Cci, OffsetForm::Piece, kTrimmed},
    {fn::CciLevel, OffsetForm::Piece, kTrimmed},
    {fn::SarCover, OffsetForm::Piece, kTrimmed, true},
    {fn::SarSell, OffsetForm::Piece, kTrimmed, true},
    {fn::BiasLevel, OffsetForm::Piece, kTrimmed},
    {fn::RangeMaxVolume, OffsetForm::Piece, kAsItStandsPadded},
    {fn::RangeMaxDayTrade, OffsetForm::Kept, kAsItStandsNoPiece},
    {fn::RangeMaxAccumulation, OffsetForm::Kept, kAsItStandsNoPiece},
    {fn::RangeMaxDistribution, OffsetForm::Kept, kAsItStandsNoPiece},
    {fn::WilliamsR, OffsetForm::Piece, kAsItStandsPadded},
    {fn::RangeMinVolume, OffsetForm::Piece, kAsItStandsPadded},
    {fn::AverageTrend, OffsetForm::Piece, kAverageState},
    {fn::AverageSlope, OffsetForm::Piece, kAverageState},
    {fn::AverageCrossState, OffsetForm::Piece, kTrimmed},
    {fn::Adxr, OffsetForm::Piece, kAsItStands},
    {fn::RangeLow, OffsetForm::Piece, kAsItStandsPadded},
    {fn::RangeHigh, OffsetForm::Piece, kAsItStandsPadded},
    {fn::BollingerUpper, OffsetForm::Piece, kAsItStandsPadded},
    {fn::BollingerLower, OffsetForm::Piece, kAsItStandsPadded},
    {fn::BollingerWidth, OffsetForm::Piece, kAsItStandsPadded},
    {fn::RangeAmplitude, OffsetForm::Piece, kAsItStandsPadded},
    {fn::HighIndicatorDivergence, OffsetForm::Piece, kTrimmed},
    {fn::LowIndicatorDivergence, OffsetForm::Piece, kTrimmed},
    {fn::HighAverageDivergence, OffsetForm::Piece, kTrimmed},
    {fn::LowAverageDivergence, OffsetForm::Piece, kTrimmed},
    {fn::KdCrossState, OffsetForm::Piece, kAsItStands},
    {fn::MacdCrossState, OffsetForm::Piece, kTrimmed},
    {fn::MtmCrossState, OffsetForm::Piece, kTrimmed},
    {fn::AverageStep, OffsetForm::Piece, kAverageState},
    {fn::KdJ, OffsetForm::Piece, kAsItStands},
    {fn::MacdHistogram, OffsetForm::Piece, kTrimmed},
};

// A row for every code of the Indicator family and for no other code. None resolves a declared
// offset by name: an indicator token holds no name after its head.
constexpr bool one_row_per_indicator_code() {
    for (const FunctionCodeInfo& info : kFunctionCodes) {
        int rows = 0;
        for (const IndicatorCode& row : kIndicatorCodes) {
            if (row.code != info.code) continue;
            // decode_indicator fills no offset_name, so a row with Named would send resolve_offset
            // looking for a name that was not set.
            if (row.offset == OffsetForm::Named) return false;
            ++rows;
        }
        if (rows != (info.family == PayloadFamily::Indicator ? 1 : 0)) return false;
    }
    return true;
}
// Without this check a missing row would show just at run time, when decode_form finds no rules
// for the code and falls through to NotAvailable or 0.
static_assert(one_row_per_indicator_code(), "every indicator code has one row, no other code has one, none by name");

// The inverse of the table, built at compile time: the row index of each code, or -1 where there
// is none. The entries are int8_t, so row indexes must stay at or below 127.
constexpr std::array<int8_t, kFunctionCodeCount> kRowOfCode = [] {
    std::array<int8_t, kFunctionCodeCount> rows{};
    rows.fill(-1);
    for (std::size_t i = 0; i < std::size(kIndicatorCodes); ++i) rows[std::size_t(kIndicatorCodes[i].code)] = int8_t(i);
    return rows;
}();

const IndicatorCode* indicator_code(int code) {
    // Unknown codes are turned away before the code serves as an array index.
    if (!function_code_info(code)) return nullptr;
    const int row = kRowOfCode[std::size_t(code)];
    return row < 0 ? nullptr : &kIndicatorCodes[row];
}

// Reads one length field in a fixed order: a number, then "#", then the variable letter under the
// rule. With kAverageState, 20 stays 20, "#" waits for the next piece, Vb is slot 1 and xb counts
// as 10. With kTrimmed, xb is slot 1, because there the last character alone decides.
ValueOperand::Indicator::Length decode_length(const FieldRule& rule, bool real, const QString& raw) {
    using Length = ValueOperand::Indicator::Length;
    using L = FieldRule::Letter;
    Length l;
    l.real = real;
    const QString field = rule.trimmed ? raw.trimmed() : raw;
    l.text = field;
    if (const std::optional<double> number = read_number(field)) {
        l.number = *number;
        return l;
    }
    if (field.startsWith(u'#')) {
        // A rule without pieces turns "#" into a plain number here, so the field does not move the
        // piece cursor at evaluation.
        if (rule.hash_piece) l.kind = Length::Kind::Piece;
        else l.number = rule.fallback;
        return l;
    }
    // Stays null when no character qualifies: a blank field under Last, or V alone under
    // SecondAfterV. A null letter becomes slot -1 below and so a BadSlot, which fails when the
    // value is evaluated.
    QChar letter;
    if (rule.letter == L::Last) {
        if (!field.isEmpty()) letter = field.back();
    } else if (field.startsWith(u'V')) {
        if (rule.letter == L::LastAfterV) letter = field.back();
        else if (rule.letter == L::SecondAfterV && field.size() >= 2) letter = field[1];
        else if (rule.letter == L::LastNonBlankAfterV) letter = field.trimmed().back();
    } else {
        l.number = rule.fallback;
        return l;
    }
    const int slot = letter.isNull() ? -1 : letter.unicode() - 97;
    l.kind = slot >= 0 && slot < kNumericSlots ? Length::Kind::Slot : Length::Kind::BadSlot;
    l.slot = slot;
    return l;
}

// What every calculator of a bar head reads of it: the offset, resolved by `form` when it is a
// declared one, and the window.
ValueOperand::Indicator head_calculator(const payload::BarHead& head, OffsetForm form) {
    // The window here is the number from period_number, with 0 for an unknown letter, and not the
    // index from window_of_letter that bar series and bar facts use. The two numberings must not
    // be mixed.
    ValueOperand::Indicator a;
    a.offset = decode_bar_offset(head.offset);
    a.offset_form = form;
    a.window = period_number(head.letter).value_or(0);
    return a;
}

// Converts plain numbers ahead of the run into fixed. A number that does not fit leaves fixed
// empty, so length() meets it again at evaluation and reports the overflow there. direct_indicator
// relies on fixed too: one field without it rules out the direct route. The evaluation has room
// for four fields, so the list must not be longer.
void decode_lengths(ValueOperand::Indicator& a, const FieldRule& rule, bool real_after_first,
                    const QStringList& fields) {
    a.length_count = int(fields.size());
    for (int i = 0; i < a.length_count; ++i) {
        ValueOperand::Indicator::Length& l = a.lengths[size_t(i)];
        l = decode_length(rule, real_after_first && i > 0, fields[i]);
        if (l.kind != ValueOperand::Indicator::Length::Kind::Number) continue;
        if (l.real) {
            if (const std::optional<float> single = checked_single(l.number)) l.fixed = *single;
        } else if (const std::optional<int16_t> whole = to_int16(l.number)) {
            l.fixed = *whole;
        }
    }
}

ValueOperand::Form decode_indicator(const IndicatorCode& rules, QStringView token) {
    const payload::Indicator p = decoded(payload::decode_indicator(token));
    ValueOperand::Indicator a = head_calculator(p.head, rules.offset);
    a.exponential = p.exponential;
    decode_lengths(a, rules.rule, rules.real_after_first, p.fields);
    // Only the codes that resolve a declared offset by its piece read the "[" list.
    if (a.offset_form == OffsetForm::Piece) a.names = p.names;
    return a;
}

// The bar count goes through the same length path as the table codes, as a single field, while the
// variant is kept apart as a digit. A variant that is no digit stays empty and fails at
// evaluation.
ValueOperand::Form decode_money_flow(QStringView token) {
    const payload::MoneyFlow p = decoded(payload::decode_money_flow(token));
    ValueOperand::Indicator a = head_calculator(p.head, OffsetForm::Piece);
    decode_lengths(a, kMoneyFlowBars, false, {p.bars});
    if (p.variant.isDigit()) a.variant = p.variant.digitValue();
    a.names = p.names;
    return a;
}

// A calculator of the head alone whose token holds no name: a declared offset stays -1.
ValueOperand::Form decode_kept_offset(const payload::BarHead& head) { return head_calculator(head, OffsetForm::Kept); }

// A calculator of the head alone that resolves a declared offset by the name after the head.
ValueOperand::Form decode_named_offset(QStringView token) {
    const payload::BarSeriesNamed p = decoded(payload::decode_bar_series_named(token));
    ValueOperand::Indicator a = head_calculator(p.head, OffsetForm::Named);
    // Matters just when the offset decodes to -1; a plain offset leaves the name unread.
    a.offset_name = p.name;
    return a;
}

ValueOperand::Form decode_bar_fact(int code, QStringView token) {
    using Kind = ValueOperand::BarFact::Kind;
    const payload::BarSeriesNamed p = decoded(payload::decode_bar_series_named(token));
    ValueOperand::BarFact f;
    f.offset = decode_bar_offset(p.head.offset);
    f.name = p.name;
    f.letter = p.head.letter;
    f.window = window_of_letter(f.letter);
    switch (code) {
    case fn::BarDate: f.kind = Kind::Date; break;
    case fn::BarTime: f.kind = Kind::Time; break;
    case fn::LowerShadow: f.kind = Kind::LowerShadow; break;
    case fn::UpperShadow: f.kind = Kind::UpperShadow; break;
    default: f.kind = Kind::Body;
    }
    return f;
}

// An item is a declared name, a number of 0 or more, or unreadable, which shows as a negative
// number. The last is kept as NotANumber and fails at evaluation, and there just when a position
// is open.
ValueOperand::Form decode_position_figure(QStringView token) {
    using Item = ValueOperand::PositionFigure::Item;
    ValueOperand::PositionFigure p;
    p.args = ValueOperand::Arguments<payload::Position<>>::decode(token);
    const payload::PositionItem item = payload::decode_position_item(p.args.list.item);
    p.item_kind = item.declared ? Item::Named : item.item >= 0 ? Item::Fixed : Item::NotANumber;
    p.item = item.item;
    return p;
}

// The number the token names, rounded as an integer conversion rounds; 0 to 6 only.
ValueOperand::Form decode_system_parameter(QStringView token) {
    const QString field = free_text(token);
    const std::optional<double> number = read_number(field);
    if (!number) return ValueOperand::Failure{RunFault::TypeMismatch, QStringLiteral("system parameter \"%1\" is not a number").arg(field)};
    const std::optional<int16_t> index = to_int16(*number);
    if (!index) return ValueOperand::Failure{RunFault::Overflow, QStringLiteral("system parameter %1").arg(field)};
    // This check lets the evaluation index optimisation_values without testing again. The message
    // shows the converted index, not the text.
    if (*index < 0 || *index > kOptimisationLevels)
        return ValueOperand::Failure{RunFault::Subscript, QStringLiteral("system parameter %1 outside 0 to %2").arg(*index).arg(kOptimisationLevels)};
    return ValueOperand::SystemParameter{*index};
}

// The whole number at or below the trimmed level.
ValueOperand::Form decode_concentration(QStringView token) {
    ValueOperand::Concentration c;
    c.text = decoded(payload::decode_concentration_level(token)).level.trimmed();
    // Floor goes down, not towards 0: 2.7 gives 2 and -0.5 gives -1. A text that is no number and
    // a number too large for 16 bits both leave ticks empty, and the evaluation reports the two in
    // the same way.
    if (const std::optional<double> number = read_number(c.text)) c.ticks = to_int16(std::floor(*number));
    return c;
}

ValueOperand::Form decode_bar_distance(QStringView token) {
    const payload::BarDistanceLetters p = decoded(payload::decode_bar_distance_letters(token));
    ValueOperand::BarDistance d;
    d.window = period_number(p.head.letter).value_or(0);
    // Makes a slot reference of one letter, with a as slot 0. A missing or unsuitable letter keeps
    // the default kind.
    auto letter = [](QChar c) {
        VariableRef ref;
        if (!c.isNull()) ref.text = c;
        const int slot = ref.text.isEmpty() ? -1 : ref.text[0].unicode() - 97;
        if (slot >= 0 && slot < kNumericSlots) {
            ref.kind = VariableRef::Kind::Slot;
            ref.slot = slot;
        }
        return ref;
    };
    d.first = letter(p.first);
    d.second = letter(p.second);
    return d;
}

ValueOperand::Form decode_revenue(QStringView token) {
    // The order is a contract: the index of the matching text is cast to RevenueItem, so the two
    // lists must stay in step. The texts name the month's revenue, the year's total so far, and
    // the percentage comparisons with the previous month, with the same month a year before and of
    // the year's total.
    static const char16_t* const kItems[kRevenueItems] = {u"月營收", u"月營收_年累計", u"月營收_上月比較%",
                                                          u"月營收_去年同月比較%", u"月營收_年累計比較%"};
    const payload::RevenueFigure p = decoded(payload::decode_revenue_figure(token));
    ValueOperand::Fundamental f;
    f.months_back = decode_bar_offset(p.head.offset);
    // A figure that matches none of the texts leaves item at its default.
    for (int i = 0; i < kRevenueItems; ++i)
        if (p.figure == QStringView(kItems[i])) f.item = RevenueItem(i);
    return f;
}

// fn::TradeCount: the number of trades, plane 24 of the day window and 19 of the week and month
// windows.
ValueOperand::Form decode_trade_count(QStringView token) {
    const payload::BarHead head = decoded(payload::decode_bar_offset_letter(token)).head;
    ValueOperand::LongFigure f;
    f.offset = decode_bar_offset(head.offset);
    f.window = letter_long_window(head.letter);
    // A negative window takes plane 19 here, but the evaluation answers 0 for it before it looks
    // at the plane.
    f.plane = f.window == 0 ? 24 : 19;
    return f;
}

// One code leads to one form, and codes that share a form are told apart later by the code the
// operand keeps. A code that no case, group test or table row claims ends at the bottom of the
// default branch, as NotAvailable or as the constant 0.
ValueOperand::Form decode_form(int code, QStringView token) {
    switch (code) {
    case fn::Number: return decode_literal(token);
    case fn::Yes: return ValueOperand::Constant{1.0f};
    case fn::No: return ValueOperand::Constant{0.0f};
    case fn::Int: return ValueOperand::IntOf{variable_ref(token)};
    case fn::Round: return decode_round(token);
    case fn::OpenPrice:
    case fn::HighPrice:
    case fn::LowPrice:
    case fn::ClosePrice:
    case fn::Change:
    case fn::ChangePercent:
    case fn::Volume: return decode_bar_series(code, token);
    case fn::Turnover:
    case fn::BidVolume:
    case fn::AskVolume:
    case fn::MarginBalance:
    case fn::ShortBalance:
    case fn::DayTradeVolume:
    case fn::PriceEarnings:
    case fn::TurnoverRate:
    case fn::ForeignNet:
    case fn::TrustNet:
    case fn::DealerNet:
    case fn::ForeignHoldings:
    case fn::ForeignHoldingRatio:
    case fn::ForeignOffset:
    case fn::TrustOffset:
    case fn::DealerOffset: return decode_long_figure(code, token);
    case fn::InstitutionalRange: return decode_institutional(token);
    case fn::LimitUp:
    case fn::LimitDown:
    case fn::LimitUpUnheld:
    case fn::LimitStateTwo: {
        // The evaluation compares this number for equality with plane kDayPlaneLimitState of the
        // day window, so the four codes are four tests on the same cell.
        const float state = code == fn::LimitUp ? 4 : code == fn::LimitDown ? 5 : code == fn::LimitUpUnheld ? 1 : 2;
        const payload::BarHead head = decoded(payload::decode_bar_offset_letter(token)).head;
        return ValueOperand::LimitState{decode_bar_offset(head.offset), state};
    }
    case fn::Max:
    case fn::Min: return decode_extreme(code, token);
    case fn::AccumulationChange:
    case fn::AccumulationLevel:
    case fn::IndexChange:
    case fn::SwingHigh:
    case fn::SwingLow:
    case fn::ManipulationWarning:
    case fn::DayTradeRatio:
    case fn::SkyEarth:
    case fn::AccumulationVolume: return decode_kept_offset(decoded(payload::decode_bar_offset_letter(token)).head);
    case fn::RangeRank: return decode_kept_offset(decoded(payload::decode_range_rank_record(token)).head);
    case fn::BodyPercent:
    case fn::HighVolumeDivergence:
    case fn::LowVolumeDivergence:
    case fn::GapType:
    case fn::UpperShadowPercent:
    case fn::LowerShadowPercent:
    case fn::TurningPoint:
    case fn::Obv: return decode_named_offset(token);
    case fn::Mfi: return decode_money_flow(token);
    case fn::Abs: return ValueOperand::AbsOf{variable_ref(token)};
    case fn::Sqr:
    case fn::Sgn:
    case fn::Exp:
    case fn::Log:
    case fn::Sin:
    case fn::Cos:
    case fn::Tan:
    case fn::Atn: return ValueOperand::MathOf{variable_ref(token)};
    case fn::RangeExtremeDate:
    case fn::RangeSecond:
    case fn::RangeSecondDate:
    case fn::LevelMaxDate:
    case fn::LevelMinDate:
    case fn::CrossType:
    // These take nothing from the token. They report on an earlier value of the run:
    // RangeMaxVolume, for one, leaves the distance that RangeExtremeDistance then returns, so the
    // order in which a program evaluates its values matters.
    case fn::RangeExtremeDistance: return ValueOperand::StoreRead{};
    case fn::HistoryQuote: return ValueOperand::HistoryQuote{ValueOperand::Arguments<payload::HistoryQuote<>>::decode(token)};
    case fn::DayQuote: return ValueOperand::DayQuote{list_of_token<payload::DayQuote<>>(token)};
    case fn::BarDate:
    case fn::BarTime:
    case fn::LowerShadow:
    case fn::UpperShadow:
    case fn::Body: return decode_bar_fact(code, token);
    case fn::BarCounter: return ValueOperand::BarCounter{ValueOperand::Arguments<payload::BarCounter<>>::decode(token)};
    case fn::BarIndex: return ValueOperand::BarIndex{ValueOperand::Arguments<payload::BarIndex<>>::decode(token)};
    case fn::LastBar: return ValueOperand::LastBar{};
    case fn::SystemParameter: return decode_system_parameter(token);
    case fn::ScreeningDay: return ValueOperand::Constant{0.0f};  // nothing sets the screening day
    case fn::Concentration: return decode_concentration(token);
    case fn::BarDistance: return decode_bar_distance(token);
    case fn::ShareCapital: return ValueOperand::Fundamental{};
    case fn::MonthlyRevenue: return decode_revenue(token);
    case fn::TradeCount: return decode_trade_count(token);
    case fn::MarginUsage: return ValueOperand::Constant{0.0f};  // the system has no margin usage
    case fn::Rnd: return ValueOperand::Random{};
    case fn::InitialBar:
    case fn::SettlementDay: return ValueOperand::RunFact{};
    case fn::HistoryVariable: return decode_history_ref(token);
    case fn::Trigger: return decode_condition_trigger(token);
    case fn::DrawnLine: return decode_drawn_line(token);
    case fn::CurrentProduct: return ValueOperand::CurrentProduct{free_text(token)};
    case fn::WavePoint: return ValueOperand::WavePoint{ValueOperand::Arguments<payload::WavePoint<>>::decode(token)};
    case fn::Imported: return ValueOperand::ImportedInfo{list_of_token<payload::Imported<>>(token)};
    case fn::SharedInfo: return ValueOperand::SharedValue{free_text(token)};
    case fn::InputBox: return ValueOperand::InputBox{free_text(token)};
    case fn::Clock: {
        ValueOperand::ClockPart c;
        if (const Result<payload::ClockSelector> clock = payload::decode_clock_selector(token)) c.text = clock->part;
        const std::optional<double> number = read_number(c.text);
        // The selector stays empty both for a text that is no number and for a number beyond 16
        // bits; the evaluation fails on either.
        if (const std::optional<int16_t> whole = number ? to_int16(*number) : std::nullopt) c.selector = *whole;
        return c;
    }
    case fn::Position: return decode_position_figure(token);
    default:
        // The three group tests come before the indicator table. Each of these groups has a
        // decoder of its own, which gets the code to tell the members apart.
        if (is_array_builtin(code)) return ValueOperand::ArrayCall{decode_array_payload(code, token)};
        if (is_text_function(code)) return decode_text_call(code, token);
        if (is_file_value(code)) return decode_file_call(code, token);
        if (const IndicatorCode* rules = indicator_code(code)) return decode_indicator(*rules, token);
        // A code the evaluator reads but has no function for yet fails; one it never reads gives 0.
        if (operand_kind(code) == OperandKind::Number || operand_kind(code) == OperandKind::Text)
            return ValueOperand::NotAvailable{};
        return ValueOperand::Constant{0.0f};
    }
}

// The bar table a run reads; a runtime without one reads as an empty table.
struct BarRows {
    const BarTable* table;

    bool at(int row, int column, float& out, Error& error) const {
        // Row 0 is accepted as well as the rows up to the capacity. Without a table the same kind
        // of limit holds against kBarCapacity, so a wrong row still faults and a permitted one
        // reads as 0.
        if (row < 0 || row > (table ? table->capacity() : kBarCapacity)) return fault(error, RunFault::Subscript, QStringLiteral("bar %1 outside the bar table").arg(row));
        out = table ? (*table)(row, column) : 0.0f;
        return true;
    }
};

// A calculator's result as the value, or its failure.
template <class T>
bool take_result(const Result<T>& r, float& out, Error& error) {
    // On failure the calculator's own error is passed on and out keeps its value. On success
    // whole-number results, such as the int16_t of turning_point_signal, become floats, which hold
    // them exactly.
    if (!r.ok()) {
        error = r.failure();
        return false;
    }
    out = float(*r);
    return true;
}

// One evaluation in progress: it is built for a single call and writes through the references it
// was given. After a false return the value in out must not be used. The code member separates
// functions that share a form.
struct Evaluate {
    StrategyRuntime& rt;
    int code;
    float& out;
    Error& error;

    // Resolved on each evaluation, as the offset may come from a numeric variable. A result of -1
    // is the mark of a declared offset, which the callers that have a name or a piece for it
    // replace.
    int16_t offset(const IntArg& arg) const { return int_arg_value(arg, rt.variables); }

    bool operator()(const ValueOperand::Constant& c) {
        out = c.value;
        return true;
    }
    // Here a problem found while decoding becomes the run's failure.
    bool operator()(const ValueOperand::Failure& f) { return fault(error, f.fault, f.detail); }
    bool operator()(const ValueOperand::NotAvailable&) {
        return fault(error, RunFault::NotAvailable, QStringLiteral("value code %1 has no calculator yet").arg(code_text(code)));
    }
    bool operator()(const ValueOperand::IntOf& v) {
        float value = 0;
        if (!read_ref(rt, v.ref, value, error)) return false;
        out = float(basic_int(value));
        return true;
    }
    bool operator()(const ValueOperand::AbsOf& v) {
        float value = 0;
        if (!read_ref(rt, v.ref, value, error)) return false;
        out = std::fabs(value);
        return true;
    }
    // Works in double and narrows through store_single. The domain is tested first: Sqr accepts 0
    // but no negative number, Log needs a number above 0, and both failures name the function and
    // its argument. Angles are in radians, as the standard functions take them.
    bool operator()(const ValueOperand::MathOf& v) {
        float value = 0;
        if (!read_ref(rt, v.ref, value, error)) return false;
        const double x = value;
        auto refused = [&](const char* what) {
            return fault(error, RunFault::InvalidArgument, QStringLiteral("%1 of %2").arg(QLatin1String(what), single_text(value)));
        };
        switch (code) {
        case fn::Sqr:
            if (x < 0) return refused("Sqr");
            return store_single(std::sqrt(x), out, error);
        case fn::Sgn: out = x > 0 ? 1.0f : x < 0 ? -1.0f : 0.0f; return true;
        case fn::Exp: return store_single(std::exp(x), out, error);
        case fn::Log:
            if (x <= 0) return refused("Log");
            return store_single(std::log(x), out, error);
        case fn::Sin: return store_single(std::sin(x), out, error);
        case fn::Cos: return store_single(std::cos(x), out, error);
        case fn::Tan: return store_single(std::tan(x), out, error);
        default: return store_single(std::atan(x), out, error);
        }
    }
    bool operator()(const TextCall& call) { return evaluate_text_call(rt, call, out, error); }
    bool operator()(const FileCall& call) { return evaluate_file_call(rt, call, out, error); }
    bool operator()(const ValueOperand::InputBox& box) {
        // Without a prompter, without an answer, or with an answer that is no number, the value is
        // -99999 and the run goes on. A number too large for a single is a fault instead. The
        // question is put again at each evaluation.
        const std::optional<QString> answer = rt.prompter ? rt.prompter->ask(box.prompt) : std::nullopt;
        const std::optional<double> number = answer ? read_number(*answer) : std::nullopt;
        if (!number) {
            out = -99999.0f;
            return true;
        }
        return store_single(*number, out, error);
    }
    bool operator()(const ValueOperand::ClockPart& c) {
        if (!c.selector) return fault(error, RunFault::TypeMismatch, QStringLiteral("a clock part \"%1\" that is no number").arg(c.text));
        out = clock_part(rt, *c.selector);
        return true;
    }
    bool operator()(const ValueOperand::SharedValue& v) {
        if (!rt.shared_values) {
            out = -9999.0f;
            return true;
        }
        // Two layers are unwrapped: the outer one says whether the read worked, the inner one
        // whether the key has a value. A failed read is a fault, a missing value gives -9999 just
        // as a run without a store does, and a value that is no number is a fault again.
        const Result<std::optional<QString>> text = rt.shared_values->read_shared_value(v.key);
        if (!text) return fault(error, RunFault::InvalidArgument, QStringLiteral("the shared value \"%1\": %2").arg(v.key, text.error()));
        if (!*text) {
            out = -9999.0f;
            return true;
        }
        const std::optional<double> number = read_number(**text);
        if (!number) return fault(error, RunFault::TypeMismatch, QStringLiteral("the shared value \"%1\" is no number: %2").arg(v.key, **text));
        return store_single(*number, out, error);
    }
    bool operator()(const ValueOperand::RunFact&) {
        out = code == fn::InitialBar ? initial_bar_value(rt) : settlement_day_value(rt);
        return true;
    }
    bool operator()(const HistoryRef& ref) { return take(history_variable(rt, ref)); }
    bool operator()(const ValueOperand::CurrentProduct& p) {
        out = p.caption == rt.product_caption ? 1.0f : 0.0f;
        return true;
    }
    bool operator()(const ValueOperand::RoundOf& v) {
        float value = 0;
        if (!read_ref(rt, v.ref, value, error)) return false;
        if (!v.decimals) return fault(error, RunFault::TypeMismatch, QStringLiteral("the decimals of Round are not a digit"));
        // Rounds by way of text: the value times 10^decimals is formatted without decimals, read
        // back as a 32-bit whole number and divided again. 2.34 with 1 decimal becomes 23.4, then
        // 23, then 2.3. The scaled number has to fit 32 bits, so 3 with 9 decimals (3000000000) is
        // an Overflow.
        const double scale = std::pow(10.0, *v.decimals);
        const QString text = format_number(double(value) * scale, QStringLiteral("0"));
        const std::optional<double> read = read_number(text);
        const std::optional<int32_t> whole = read ? to_int32(*read) : std::nullopt;
        if (!whole) return fault(error, RunFault::Overflow, QStringLiteral("Round of %1").arg(text));
        return store_single(double(*whole) / scale, out, error);
    }
    bool operator()(const ValueOperand::BarSeries& s) {
        using Kind = ValueOperand::BarSeries::Kind;
        int back = offset(s.offset);
        // A declared offset is looked up before the window is tested, so a failed lookup is
        // reported ahead of a bad period letter.
        if (back == -1) {
            const Result<int16_t> named = find_named_int(rt.variables, s.name);
            if (!named) {
                error = named.failure();
                return false;
            }
            back = *named;
        }
        if (s.window < 0) return fault(error, RunFault::Subscript, QStringLiteral("period letter \"%1\"").arg(s.letter));
        // Bars back count from the newest position: 3 back is position 247. A change also reads
        // position - 1 and so needs a position of at least 1, while a plain cell may be position
        // 0.
        const int position = kNewestPosition - back;
        if (!check_position(position, s.kind == Kind::Plane ? 0 : 1, error)) return false;
        const int plane = s.window >= kMinuteSlots ? s.long_plane : s.minute_plane;
        if (s.kind == Kind::Plane) {
            out = read_window(rt, {s.window, position, plane});
            return true;
        }
        const WindowView& view = window_view(rt, s.window);
        const double close = view.at(position, 4);
        const double before = view.at(position - 1, 4);
        if (s.kind == Kind::Change) return store_single(close - before, out, error);
        // A previous close of 0 or less cannot be the base of a percentage, so -1 is returned
        // without dividing. Otherwise a close of 105 after 100 gives 5.
        if (before <= 0) {
            out = -1.0f;
            return true;
        }
        return store_single((close - before) / before * 100, out, error);
    }
    bool operator()(const ValueOperand::LongFigure& f) {
        // A letter without a long window gives 0 before the offset is looked at. These tokens
        // carry no name, so a declared offset stays -1, leads to position 251 and fails the check
        // below.
        if (f.window < 0) {
            out = 0.0f;
            return true;
        }
        const int position = kNewestPosition - offset(f.offset);
        if (!check_position(position, 0, error)) return false;
        out = rt.windows.long_windows[f.window].at(position, f.plane);
        return true;
    }
    bool operator()(const ValueOperand::InstitutionalRange& r) {
        double days = 0;
        // days is set when the token held a number or fell back to 1; otherwise the variable is
        // read now. Either way the count must convert to 16 bits.
        if (r.days) {
            days = *r.days;
        } else {
            float value = 0;
            if (!read_ref(rt, r.days_variable, value, error)) return false;
            days = value;
        }
        const std::optional<int16_t> n = to_int16(days);
        if (!n) return fault(error, RunFault::Overflow, QStringLiteral("%1 days").arg(double_text(days)));
        return take(institutional_net_sum(rt.windows, r.foreign, *n));
    }
    bool operator()(const ValueOperand::LimitState& s) {
        const int position = kNewestPosition - offset(s.offset);
        if (!check_position(position, 0, error)) return false;
        // Comparing floats with == is exact here, because the states looked for are small whole
        // numbers. A cell in another state gives 0.
        out = rt.windows.long_window(LongWindow::Day).at(position, kDayPlaneLimitState) == s.state ? 1.0f : 0.0f;
        return true;
    }
    bool operator()(const ValueOperand::Extreme& e) {
        using Group = ValueOperand::Extreme::Group;
        ArgumentParts& parts = rt.argument_parts;
        // The names go into the argument_parts that the run's values share, and have to be there
        // before the loop below reads them.
        if (e.names) {
            if (Status s = store_hash_pieces(parts, *e.names); !s) {
                error = s.failure();
                return false;
            }
        }
        // Parts count from 1. Just the Name groups move the cursor, so the second Name group takes
        // parts.names[2] even when slot groups stand between; a group's own text plays no part in
        // the lookup.
        int cursor = 1;
        float running = e.max ? kMaxStart : kMinStart;
        for (const Group& g : e.groups) {
            float value = 0;
            switch (g.kind) {
            case Group::Kind::Slot: value = rt.variables.numeric[g.slot]; break;
            case Group::Kind::BadSlot:
                return fault(error, RunFault::Subscript, QStringLiteral("\"%1\" names no numeric variable").arg(g.text));
            case Group::Kind::Name: {
                if (cursor > kMaxArgumentParts) return fault(error, RunFault::Subscript, QStringLiteral("name %1").arg(cursor));
                const Result<float> named = find_named_value(rt.variables, parts.names[cursor++]);
                if (!named) {
                    error = named.failure();
                    return false;
                }
                value = *named;
                break;
            }
            }
            // The strict comparison leaves the running value alone on a tie. Max over 3, 7 and 5
            // goes from kMaxStart to 3, then to 7, and stays there.
            if (e.max ? value > running : value < running) running = value;
        }
        out = running;
        return true;
    }

    // A length field's value: rounded to a 16-bit whole number, unless it is a real field.
    bool length(const ValueOperand::Indicator::Length& l, int& cursor, double& value) {
        using Kind = ValueOperand::Indicator::Length::Kind;
        // Numbers settled at decoding leave here; the fields that need the run, or that did not
        // fit, go on below.
        if (l.fixed) {
            value = *l.fixed;
            return true;
        }
        double v = l.number;
        switch (l.kind) {
        case Kind::Number: break;
        case Kind::Piece:
            if (cursor > kMaxArgumentParts) return fault(error, RunFault::Subscript, QStringLiteral("piece %1").arg(cursor));
            // Pieces are handed out from left to right to the "#" fields. When a declared offset
            // has taken piece 1 the cursor starts at 2, so the first "#" field reads piece 2.
            v = rt.argument_parts.values[size_t(cursor++)];
            break;
        case Kind::Slot: v = rt.variables.numeric[l.slot]; break;
        case Kind::BadSlot:
            return fault(error, RunFault::Subscript, QStringLiteral("\"%1\" names no numeric variable").arg(l.text));
        }
        // A real field keeps its fraction and has to fit a single. A whole one goes through
        // to_int16 below, so a variable holding 40000 is an Overflow and does not reach a
        // calculator as a length.
        if (l.real) {
            const std::optional<float> single = checked_single(v);
            if (!single) return fault(error, RunFault::Overflow, QStringLiteral("%1 does not fit a single").arg(double_text(v)));
            value = *single;
            return true;
        }
        const std::optional<int16_t> whole = to_int16(v);
        if (!whole) return fault(error, RunFault::Overflow, QStringLiteral("length %1").arg(double_text(v)));
        value = *whole;
        return true;
    }
    template <class T>
    bool take(const Result<T>& r) {
        return take_result(r, out, error);
    }
    // A series entry after its calculator ran: the entry of the bar m bars back.
    bool entry(const Status& run, int m, float IndicatorPoint::*field) {
        // The calculator call is an argument of this one, so it has finished and filled the series
        // before the entry is read. The member pointer picks which of the point's values is
        // returned.
        const std::optional<IndicatorPoint> e = entry_after(run, m);
        if (!e) return false;
        out = *e.*field;
        return true;
    }
    // A value worked out from the entry's values, stored as a single.
    template <class Of>
    bool entry_of(const Status& run, int m, Of of) {
        const std::optional<IndicatorPoint> e = entry_after(run, m);
        // Without an entry the error is filled already and the formula is not tried. The formula
        // works in double, and a result beyond a single faults.
        return e && store_single(of(*e), out, error);
    }
    // Entry 250 - m of the series after its calculator ran; none with the failure.
    std::optional<IndicatorPoint> entry_after(const Status& run, int m) {
        if (!run.ok()) {
            error = run.failure();
            return std::nullopt;
        }
        // The bound is tested because the series is indexed by it: m = 0 is the newest entry, and
        // an m that leads outside 0 to kSeriesLast is a fault even when the calculator succeeded.
        const int p = kNewestPosition - m;
        if (p < 0 || p > kSeriesLast) {
            fault(error, RunFault::Subscript, QStringLiteral("series entry %1").arg(p));
            return std::nullopt;
        }
        return rt.indicators.point(p);
    }
    // A range record field after its calculator ran; false with the calculator's failure.
    template <class T>
    bool then_read(const Result<T>& run, float value) {
        // The value is copied when the call is made, so the calculator must have run in an earlier
        // statement. Writing the calculator call into the argument list could read the record
        // before the run, as C++ leaves the order of arguments open.
        if (!run.ok()) {
            error = run.failure();
            return false;
        }
        out = value;
        return true;
    }
    bool resolve_offset(const ValueOperand::Indicator& a, int& m, int& cursor) {
        using F = ValueOperand::Indicator::OffsetForm;
        // A plain or variable offset is ready at once. For a declared one the form decides: Kept
        // passes -1 on to the calculator, Named looks the offset up by its name, and Piece takes
        // the first bracket piece.
        m = offset(a.offset);
        if (m != -1) return true;
        switch (a.offset_form) {
        case F::Kept: return true;
        case F::Named: {
            const Result<int16_t> named = find_named_int(rt.variables, a.offset_name);
            if (!named) {
                error = named.failure();
                return false;
            }
            m = *named;
            return true;
        }
        case F::Piece: {
            // The declared offset is piece 1, so the length fields have to start at piece 2. The
            // caller must have stored the pieces before this.
            const std::optional<int16_t> piece = to_int16(rt.argument_parts.values[1]);
            if (!piece) return fault(error, RunFault::Overflow, QStringLiteral("declared bar offset"));
            m = *piece;
            cursor = 2;
            return true;
        }
        }
        return true;
    }
    bool operator()(const ValueOperand::Indicator& a) {
        // The pieces are worked out and stored first, because the offset and the "#" fields read
        // them from argument_parts in the steps that follow.
        if (a.names) {
            if (Status s = store_bracket_pieces(rt.argument_parts, rt.variables, *a.names); !s) {
                error = s.failure();
                return false;
            }
        }
        int cursor = 1;
        int m = 0;
        if (!resolve_offset(a, m, cursor)) return false;
        std::array<double, 4> x{};
        for (int i = 0; i < a.length_count; ++i)
            if (!length(a.lengths[size_t(i)], cursor, x[size_t(i)])) return false;
        std::array<int, 4> n{};  // the whole-number fields; a real field stays in x only
        for (int i = 0; i < a.length_count; ++i)
            if (!a.lengths[size_t(i)].real) n[size_t(i)] = int(x[size_t(i)]);
        return calculate(a, m, x, n);
    }
    // The indicator's calculator on its offset m and its fields, real (x) and whole (n).
    bool calculate(const ValueOperand::Indicator& a, int m, const std::array<double, 4>& x, const std::array<int, 4>& n) {
        // Works from its arguments, the code and the runtime. direct_calculator enters here
        // without passing through the operator above, so no case may count on pieces having been
        // stored or on a step of that operator.
        const PeriodWindows& w = rt.windows;
        IndicatorStores& s = rt.indicators;
        RangeExtremeInfo& info = s.range_extremes;
        const int W = a.window;
        // The window position of the addressed bar, which the cross functions want beside m.
        const int p = kNewestPosition - m;
        using P = IndicatorPoint;
        switch (code) {
        case fn::AverageVolume: return take(calc_avg_volume(w, W, m, n[0]));
        case fn::AveragePrice: return take(a.exponential ? calc_ema(w, W, m, n[0]) : calc_ma(w, s, W, m, n[0]));
        case fn::AverageCross:
            return take(a.exponential ? ema_cross(w, s, W, m, n[0], n[1]) : ma_cross(w, s, W, m, n[0], n[1]));
        // One run of calc_kd fills both lines, K in value1 and D in value2, so the two codes
        // differ just in the member they read.
        case fn::KdK: return entry(calc_kd(w, s, W, m, n[0]), m, &P::value1);
        case fn::KdD: return entry(calc_kd(w, s, W, m, n[0]), m, &P::value2);
        case fn::KdCross: return take(kd_cross(w, s, W, m, n[0], p));
        case fn::KdCrossState: return take(kd_cross_state(w, s, W, m, n[0], p));
        case fn::KdJ:
            // J is three times K less twice D. K 80 and D 70 give 240 - 140 = 100, while K 90 and
            // D 60 give 150, so J is not held inside 0 to 100.
            return entry_of(calc_kd(w, s, W, m, n[0]), m, [](const P& e) { return 3.0 * e.value1 - 2.0 * e.value2; });
        case fn::MacdFast: return entry(calc_macd(w, s, W, m, n[0], n[1], n[2]), m, &P::value1);
        case fn::MacdSlow: return entry(calc_macd(w, s, W, m, n[0], n[1], n[2]), m, &P::value2);
        case fn::MacdCross: return take(macd_cross(w, s, W, m, n[0], n[1], n[2], p));
        case fn::MacdFastLevel: return take(macd_fast_level(w, s, W, m, n[0], n[1], n[2], n[3]));
        case fn::MacdCrossState: return take(macd_cross_state(w, s, W, m, n[0], n[1], n[2], p));
        case fn::MacdHistogram:
            // The fast line less the slow line: 12.5 and 10 give 2.5, and the sign turns when the
            // lines cross.
            return entry_of(calc_macd(w, s, W, m, n[0], n[1], n[2]), m, [](const P& e) { return double(e.value1) - e.value2; });
        case fn::Mtm: return entry(calc_mtm(w, s, W, m, n[0], n[1]), m, &P::value1);
        case fn::MtmAverage: return entry(calc_mtm(w, s, W, m, n[0], n[1]), m, &P::value2);
        case fn::MtmCross: return take(mtm_cross(w, s, W, m, n[0], n[1], p));
        case fn::MtmCrossState: return take(mtm_cross_state(w, s, W, m, n[0], n[1], p));
        case fn::AverageStep: return take(a.exponential ? ema_step_diff(w, W, m, n[0]) : ma_step_diff(w, W, m, n[0]));
        case fn::MtmLevel: return take(mtm_level(w, s, W, m, n[0], n[1], n[2]));
        case fn::VolumeLevel: return take(volume_level(w, s, W, m, n[0]));
        // A calculator called without W is given no period, so the token's letter has no influence
        // on its value.
        case fn::DayTradeLevel: return take(daytrade_volume_level(w, s, m, n[0]));
        case fn::ShortMove: return take(short_term_change(w, m, n[0]));
        case fn::PriceLevel: return take(price_level(w, s, W, m, n[0]));
        case fn::MarginLevel: return take(margin_level(w, s, m, n[0]));
        case fn::ShortLevel: return take(short_level(w, s, m, n[0]));
        case fn::ForeignHoldingLevel: return take(foreign_holding_level(w, s, m, n[0]));
        case fn::Rsi: return entry(calc_rsi(w, s, W, m, n[0]), m, &P::value1);
        case fn::WRsi: return entry(calc_wrsi(w, s, W, m, n[0]), m, &P::value1);
        case fn::Bias: return entry(calc_bias(w, s, W, m, n[0]), m, &P::value1);
        case fn::Psy: return entry(calc_psy(w, s, W, m, n[0]), m, &P::value1);
        // calc_dmi leaves four values in each entry: plus DI, minus DI, ADX and ADXR, in this
        // order.
        case fn::PlusDi: return entry(calc_dmi(w, s, W, m, n[0]), m, &P::value1);
        case fn::MinusDi: return entry(calc_dmi(w, s, W, m, n[0]), m, &P::value2);
        case fn::Adx: return entry(calc_dmi(w, s, W, m, n[0]), m, &P::value3);
        case fn::Adxr: return entry(calc_dmi(w, s, W, m, n[0]), m, &P::value4);
        case fn::PlusDiLevel: return take(plus_di_level(w, s, W, m, n[0], n[1]));
        case fn::MinusDiLevel: return take(minus_di_level(w, s, W, m, n[0], n[1]));
        case fn::Cci: return entry(calc_cci(w, s, W, m, n[0]), m, &P::value1);
        case fn::CciLevel: return take(cci_level(w, s, W, m, n[0], n[1]));
        case fn::BiasLevel: return take(bias_level(w, s, W, m, n[0], n[1]));
        case fn::AccumulationChange: return take(acc_dist_change(w, s, m));
        case fn::AccumulationLevel: return take(acc_dist_level(w, s, m));
        // The series is calculated without m, which serves just to pick the entry. The step and
        // the limit come from x, because n holds 0 where a field is real.
        case fn::SarCover: return entry(calc_sar(w, s, W, n[0], float(x[1]), float(x[2])), m, &P::value2);
        case fn::SarSell: return entry(calc_sar(w, s, W, n[0], float(x[1]), float(x[2])), m, &P::value1);
        // The level itself is dropped; the call is made for the range record it fills. A
        // successful run also replaces extreme_bars_ago, which RangeExtremeDistance reads later,
        // while a failed one does not touch it here.
        case fn::RangeMaxVolume: {
            const Result<float> run = volume_level(w, s, W, m, n[0]);
            if (run.ok()) info.extreme_bars_ago = info.max_bars_ago;
            return then_read(run, info.range_max_volume);
        }
        case fn::RangeMinVolume: {
            const Result<float> run = volume_level(w, s, W, m, n[0]);
            // The same run as for the maximum, with the distance taken from the minimum instead.
            if (run.ok()) info.extreme_bars_ago = info.min_bars_ago;
            return then_read(run, info.range_min_volume);
        }
        case fn::RangeMaxDayTrade: {
            const Result<float> run = daytrade_volume_level(w, s, m, n[0]);
            return then_read(run, info.range_max_daytrade);
        }
        // The last argument is a sign: 1 asks for accumulation, -1 for distribution.
        case fn::RangeMaxAccumulation: return take(range_max_acc_dist(w, s, m, n[0], 1));
        case fn::RangeMaxDistribution: return take(range_max_acc_dist(w, s, m, n[0], -1));
        // Calculators that return a plain value have no failure to pass on, so out is set without
        // take().
        case fn::SkyEarth: out = float(sky_earth_signal(w, W, m)); return true;
        case fn::WilliamsR: return entry(calc_williams_r(w, s, W, m, n[0]), m, &P::value1);
        // These two share a calculator and differ just in how their tokens are decoded.
        case fn::AccumulationVolume:
        case fn::RangeRank: return take(acc_dist_volume(w, m));
        case fn::Mfi:
            if (!a.variant) return fault(error, RunFault::TypeMismatch, QStringLiteral("the money-flow variant is no digit"));
            return take(calc_mfi(w, W, m, *a.variant, n[0]));
        case fn::AverageTrend: return take(a.exponential ? ema_trend(w, W, m, n[0]) : ma_trend(w, W, m, n[0]));
        case fn::AverageSlope: return take(a.exponential ? ema_slope(w, W, m, n[0]) : ma_slope(w, W, m, n[0]));
        case fn::AverageCrossState: return take(ma_cross_state(w, W, m, n[0], n[1]));
        case fn::Obv: return entry(calc_obv(w, s, W), m, &P::value1);
        case fn::RangeLow: return take(range_low(w, info, W, m, n[0]));
        case fn::RangeHigh: return take(range_high(w, info, W, m, n[0]));
        case fn::BollingerUpper: return take(bollinger_upper(w, W, m, n[0]));
        case fn::BollingerLower: return take(bollinger_lower(w, W, m, n[0]));
        case fn::BollingerWidth: return take(bollinger_width(w, W, m, n[0]));
        case fn::BodyPercent: return take(body_percent(w, W, m));
        case fn::IndexChange: return take(read_index_change(rt, m));
        case fn::SwingHigh: return take(prev_swing_high(w, info, W, m));
        case fn::SwingLow: return take(prev_swing_low(w, info, W, m));
        case fn::RangeAmplitude: return take(range_amplitude(w, W, m, n[0]));
        case fn::HighVolumeDivergence: out = high_volume_price_divergence(w, W, m); return true;
        case fn::LowVolumeDivergence: out = low_volume_price_divergence(w, W, m); return true;
        case fn::HighIndicatorDivergence:
            out = high_indicator_divergence(w, info, W, m, n[0], n[1], n[2]);
            return true;
        case fn::LowIndicatorDivergence:
            out = low_indicator_divergence(w, info, W, m, n[0], n[1], n[2]);
            return true;
        case fn::ManipulationWarning: out = manipulation_warning(w, m); return true;
        case fn::HighAverageDivergence: out = high_avg_price_divergence(w, W, m, n[0]); return true;
        case fn::LowAverageDivergence: out = low_avg_price_divergence(w, W, m, n[0]); return true;
        case fn::GapType: return take(gap_type(w, W, m));
        case fn::DayTradeRatio: return take(day_trade_ratio(w, m));
        case fn::UpperShadowPercent: return take(shadow_percent(w, W, m, true));
        case fn::LowerShadowPercent: return take(shadow_percent(w, W, m, false));
        // W is not passed, since the rule set reads the 5-minute window for any period letter.
        case fn::TurningPoint: return take(turning_point_signal(w, rt.turning_points, m));
        default: return fault(error, RunFault::NotAvailable, QStringLiteral("value code %1 has no calculator").arg(code_text(code)));
        }
    }

    // A date text of the range record as a whole number; "0" and anything unreadable give 0.
    static float date_number(const QString& text) {
        const std::optional<double> number = read_number(text);
        const std::optional<int32_t> whole = number ? to_int32(*number) : std::nullopt;
        // A float holds whole numbers exactly up to 16777216; a larger one can be rounded to a
        // neighbour.
        return whole ? float(*whole) : 0.0f;
    }
    bool operator()(const ValueOperand::Concentration& c) {
        if (!c.ticks) return fault(error, RunFault::TypeMismatch, QStringLiteral("tick count \"%1\" is no whole number").arg(c.text));
        return take(read_trade_concentration(rt, *c.ticks));
    }
    bool operator()(const ValueOperand::Fundamental& f) {
        // ShareCapital shares the form but uses neither the month nor the item.
        if (code == fn::ShareCapital) return take(read_share_capital(rt));
        return take(read_monthly_revenue(rt, offset(f.months_back), f.item));
    }
    bool operator()(const ValueOperand::BarDistance& d) {
        float first = 0, second = 0;
        if (!read_ref(rt, d.first, first, error) || !read_ref(rt, d.second, second, error)) return false;
        return take(bar_distance(rt.windows, d.window, first, second));
    }
    bool operator()(const ValueOperand::Random&) {
        // Each evaluation advances the run's generator, so skipping or repeating this value
        // changes the numbers that follow.
        out = rt.random.next();
        return true;
    }
    bool operator()(const ValueOperand::ArrayCall& a) { return evaluate_array_builtin(rt, code, a.payload, out, error); }
    bool operator()(const ValueOperand::StoreRead&) {
        // Nothing is calculated here. The fields hold what was last written to them, so another
        // range or cross value evaluated in between can change the answer.
        const RangeExtremeInfo& info = rt.indicators.range_extremes;
        switch (code) {
        case fn::RangeExtremeDate: out = date_number(info.extreme_date); return true;
        case fn::RangeSecond: out = info.second_extreme_value; return true;
        case fn::RangeSecondDate: out = date_number(info.second_extreme_date); return true;
        case fn::LevelMaxDate: out = date_number(info.level_max_date); return true;
        case fn::LevelMinDate: out = date_number(info.level_min_date); return true;
        case fn::CrossType: out = rt.indicators.cross_direction; return true;
        default: out = info.extreme_bars_ago; return true;
        }
    }

    bool operator()(const ValueOperand::BarFact& f) {
        using Kind = ValueOperand::BarFact::Kind;
        int back = offset(f.offset);
        if (back == -1) {
            const Result<int16_t> named = find_named_int(rt.variables, f.name);
            if (!named) {
                error = named.failure();
                return false;
            }
            back = *named;
        }
        if (f.window < 0) return fault(error, RunFault::Subscript, QStringLiteral("period letter \"%1\"").arg(f.letter));
        const bool long_window = f.window >= kMinuteSlots;
        const int position = kNewestPosition - back;
        // The shadows and the body look at the bar before too.
        const bool bar_before = f.kind != Kind::Date && f.kind != Kind::Time;
        if (!check_position(position, bar_before ? 1 : 0, error)) return false;
        const WindowView& view = window_view(rt, f.window);
        switch (f.kind) {
        case Kind::Date: out = view.at(position, 0); return true;
        // For a long window the time is plane 0, the same cell as the date; just the minute
        // windows are read at plane 6. window_read makes the same choice and has to stay in step.
        case Kind::Time: out = view.at(position, long_window ? 0 : 6); return true;
        default: break;
        }
        // Written as a negation so that a close that is not a number gives -1 too. The shadows and
        // the body ask for a close above 0 on the bar before, although that price does not enter
        // the result.
        if (!(view.at(position - 1, 4) > 0)) {
            out = -1.0f;
            return true;
        }
        const double open = view.at(position, 1);
        const double high = view.at(position, 2);
        const double low = view.at(position, 3);
        const double close = view.at(position, 4);
        // A bar that closes where it opened counts as not rising, and both branches agree for it.
        // Open 100, high 109, low 97 and close 105 give a lower shadow of 3, an upper one of 4 and
        // a body of 5. With open and close exchanged the shadows stay and the body is -5.
        const bool rising = close > open;
        switch (f.kind) {
        case Kind::LowerShadow: return store_single(rising ? open - low : close - low, out, error);
        case Kind::UpperShadow: return store_single(rising ? high - close : high - open, out, error);
        default: return store_single(close - open, out, error);
        }
    }

    // An argument of a list after the list went to arg_list.
    template <auto member, class L>
    const QString& argument(const L& list) const {
        return stored_argument<member>(rt, list);
    }
    template <auto member, class L>
    bool arg_number(const ValueOperand::Arguments<L>& a, double& value) {
        using Kind = ValueOperand::NumberArg::Kind;
        // Room for an argument that has to be worked out during the call. The reference n may
        // point at it, so it has to live as long as n does.
        ValueOperand::NumberArg past;
        const ValueOperand::NumberArg& n = a.template number<member>(rt, past);
        // Names and variables are read at each evaluation. The two letter faults come from the
        // classification in NumberArg::of and are raised here, when the argument is wanted.
        switch (n.kind) {
        case Kind::Named: {
            const Result<float> named = find_named_value(rt.variables, n.text);
            if (!named) {
                error = named.failure();
                return false;
            }
            value = *named;
            return true;
        }
        case Kind::Slot: value = rt.variables.numeric[n.slot]; return true;
        case Kind::NoLetter: return fault(error, RunFault::InvalidArgument, QStringLiteral("\"V\" without a variable letter"));
        case Kind::BadLetter: return fault(error, RunFault::Subscript, QStringLiteral("\"%1\" names no numeric variable").arg(n.text));
        case Kind::Number: value = n.number; return true;
        case Kind::NotANumber: return fault(error, RunFault::TypeMismatch, QStringLiteral("\"%1\" is not a number").arg(n.text));
        }
        return false;
    }
    template <auto member, class L>
    bool arg_whole(const ValueOperand::Arguments<L>& a, int& value) {
        // The 32-bit conversion, used for the counter slot and the position's occurrence;
        // wave_argument has the 16-bit one.
        double number = 0;
        if (!arg_number<member>(a, number)) return false;
        const std::optional<int32_t> whole = to_int32(number);
        if (!whole) return fault(error, RunFault::Overflow, QStringLiteral("%1 is no whole number that fits").arg(double_text(number)));
        value = *whole;
        return true;
    }
    template <class L>
    bool store_arguments(const L& list) {
        // Has to run before argument() and arg_number(), which take the entries as the runtime
        // holds them.
        const Result<int> stored = store_args(rt, list);
        if (stored.ok()) return true;
        error = stored.failure();
        return false;
    }

    // The newest bar at or below the scan's start with this date and time; 0 for none.
    bool find_bar(double date, double time, int& found) {
        const BarRows rows{rt.bar_table};
        // The scan begins at the table's last bar in a back-test and at view_last_bar otherwise.
        // It goes downwards, so of several bars with the same date and time the newest is found.
        const int start = rt.kind == RuntimeKind::Backtest ? rt.bar_table_count : rt.view_last_bar;
        // Set before the scan, so a true return with 0 means that no bar matched. Row 0 is not
        // searched, which keeps 0 free for this meaning.
        found = 0;
        for (int b = start; b >= 1; --b) {
            float d = 0, t = 0;
            if (!rows.at(b, kBarDate, d, error) || !rows.at(b, kBarTime, t, error)) return false;
            if (d == date && t == time) {
                found = b;
                return true;
            }
        }
        return true;
    }
    // The date and time of a bar lookup: the evaluated bar's when current_bar is "1".
    template <class L>
    bool lookup_date_time(const ValueOperand::Arguments<L>& a, double& date, double& time) {
        // In this case the list's own date and time are not read, so even unusable ones cause no
        // fault.
        if (argument<&L::current_bar>(a.list) == u"1") {
            date = rt.evaluated_bar_date;
            time = rt.evaluated_bar_time;
            return true;
        }
        return arg_number<&L::date>(a, date) && arg_number<&L::time>(a, time);
    }
    bool operator()(const ValueOperand::BarIndex& l) {
        if (!store_arguments(l.args.list)) return false;
        double date = 0, time = 0;
        int bar = 0;
        if (!lookup_date_time(l.args, date, time) || !find_bar(date, time, bar)) return false;
        out = float(bar);
        return true;
    }
    bool operator()(const ValueOperand::BarCounter& l) {
        using L = payload::BarCounter<>;
        if (!store_arguments(l.args.list)) return false;
        double date = 0, time = 0;
        if (!lookup_date_time(l.args, date, time)) return false;
        int slot = 0;
        // The slot is read before the search, so one that is no whole number faults even when no
        // bar matches.
        if (!arg_whole<&L::slot>(l.args, slot)) return false;
        int bar = 0;
        if (!find_bar(date, time, bar)) return false;
        if (bar == 0) {
            out = 0.0f;
            return true;
        }
        // The pair is tested before at() reads it, and just for a bar that was found; without one
        // the value is 0 whatever the slot.
        if (!rt.bar_slots.in_range(slot, bar))
            return fault(error, RunFault::Subscript, QStringLiteral("single-bar counter slot %1").arg(slot));
        out = rt.bar_slots.at(slot, bar);
        return true;
    }
    // The digit of a numbered option (payload_items.h); none for an option that starts otherwise.
    static std::optional<int> option_digit(QStringView option) {
        const QChar digit = payload::decode_numbered_option(option).digit;
        if (digit < u'0' || digit > u'9') return std::nullopt;
        return digit.unicode() - u'0';
    }
    // The figure a numbered option picks; 0 (no such figure) for one that starts with no digit.
    static int field_digit(QStringView option) { return option_digit(option).value_or(0); }
    bool operator()(const ValueOperand::DayQuote& q) {
        using L = payload::DayQuote<>;
        if (!store_arguments(q.list)) return false;
        const int days_back = int_arg(rt.variables, argument<&L::days_back>(q.list));
        // Without a bar table there is nothing to quote, and the value is -1 instead of a fault.
        if (!rt.bar_table) {
            out = -1.0f;
            return true;
        }
        return take(daily_quote(*rt.bar_table, rt.evaluated_bar, days_back, field_digit(argument<&L::item>(q.list))));
    }
    bool operator()(const ValueOperand::HistoryQuote& q) {
        using L = payload::HistoryQuote<>;
        if (!store_arguments(q.args.list)) return false;
        const int days_back = int_arg(rt.variables, argument<&L::days_back>(q.args.list));
        const QString& letter = argument<&L::letter>(q.args.list);
        // An empty letter has to stop here, because front() below needs a character.
        if (letter.isEmpty()) return fault(error, RunFault::InvalidArgument, QStringLiteral("no period letter for the bar quote"));
        const QString& time_text = argument<&L::time>(q.args.list);
        // Only a plain number is a time; the token's own time was read when it was decoded.
        ValueOperand::NumberArg past;
        const ValueOperand::NumberArg& time = q.args.number<&L::time>(rt, past);
        if (time.kind != ValueOperand::NumberArg::Kind::Number)
            return fault(error, RunFault::TypeMismatch, QStringLiteral("\"%1\" is not a number").arg(time_text));
        const std::optional<float> hhmm = checked_single(time.number);
        if (!hhmm) return fault(error, RunFault::Overflow, QStringLiteral("%1 does not fit a single").arg(time_text));
        return take(hist_bar_quote(rt.windows, days_back, letter_window(letter.front()), *hhmm,
                                   field_digit(argument<&L::item>(q.args.list))));
    }
    template <auto member>
    bool wave_argument(const ValueOperand::Arguments<payload::WavePoint<>>& a, int& whole) {
        // Like arg_whole but limited to 16 bits, for the wave number and the neighbourhood.
        double number = 0;
        if (!arg_number<member>(a, number)) return false;
        const std::optional<int16_t> n = to_int16(number);
        if (!n) return fault(error, RunFault::Overflow, QStringLiteral("wave argument %1").arg(double_text(number)));
        whole = *n;
        return true;
    }
    // The back-test's value function has no wave points.
    bool operator()(const ValueOperand::WavePoint& q) {
        using L = payload::WavePoint<>;
        // Answered before the arguments are stored, so a back-test leaves arg_list as it was and
        // faults on none of them.
        if (rt.kind == RuntimeKind::Backtest) {
            out = 0.0f;
            return true;
        }
        if (!store_arguments(q.args.list)) return false;
        const QString& letter = argument<&L::letter>(q.args.list);
        if (letter.isEmpty()) return fault(error, RunFault::InvalidArgument, QStringLiteral("no period letter for the wave points"));
        int wave = 0, neighbourhood = 0;
        if (!wave_argument<&L::wave>(q.args, wave) || !wave_argument<&L::neighbourhood>(q.args, neighbourhood)) return false;
        const QString& field = argument<&L::item>(q.args.list);
        const std::optional<int> digit = option_digit(field);
        // The quotes count an item without a leading digit as figure 0; for a wave field it is a
        // fault.
        if (!digit) return fault(error, RunFault::TypeMismatch, QStringLiteral("wave field \"%1\" is not a number").arg(field));
        // The text means the high point. Any other side gives kind 0.
        const int kind = argument<&L::side>(q.args.list) == u"高點" ? 1 : 0;
        return take(nth_wave_point(rt.windows, letter_minute_slot(letter.front()), kind, wave, neighbourhood, *digit));
    }
    // Only the main window imports; the back-test's value function has no case for it.
    bool operator()(const ValueOperand::ImportedInfo& q) {
        using L = payload::Imported<>;
        // As with the wave points, this is decided before the list is stored, so the arguments are
        // not judged when the answer is 0.
        if (rt.kind == RuntimeKind::Backtest || !rt.imported_info) {
            out = 0.0f;
            return true;
        }
        if (!store_arguments(q.list)) return false;
        const QString& first = argument<&L::bars_back>(q.list);
        double n = 0;
        if (first.startsWith(u'#')) {
            // The token marks a declared name with a leading "#", while the lookup wants the mark
            // at the end: #abc becomes abc#. At most 20 characters after the mark are kept.
            const Result<float> named = find_named_value(rt.variables, first.mid(1, 20) + u'#');
            if (!named) return take(named);
            n = *named;
        } else if (const std::optional<double> number = read_number(first)) {
            n = *number;
        } else {
            const Result<float> variable = letter_variable(rt.variables, first, 0);
            if (!variable) return take(variable);
            n = *variable;
        }
        const Result<int16_t> bars_back = rounded_int16(n, first);
        if (!bars_back) return take(bars_back);
        // The topic goes back to arg_list with its "|".
        QString topic = argument<&L::topic>(q.list);
        // Each "=" in the topic becomes "|", so a=b is passed on and stored as a|b. The stored
        // entry is replaced too, so whatever reads the list afterwards sees the same text as the
        // source was given.
        topic.replace(u'=', u'|');
        payload::store_entry(rt.arg_list, &L::topic) = topic;
        out = rt.imported_info->imported_info_value(*bars_back, topic, argument<&L::item>(q.list),
                                                    argument<&L::caption>(q.list), rt.evaluated_bar);
        return true;
    }
    bool operator()(const ConditionTrigger& t) { return take(condition_trigger(rt, t)); }
    bool operator()(const DrawnLineRef& l) { return take(drawn_line_price(rt, l)); }
    bool operator()(const ValueOperand::LastBar&) {
        float date = 0, time = 0;
        const BarRows rows{rt.bar_table};
        // The newest bar is the table's row bar_table_count. The value is 1 when the evaluated bar
        // has both its date and its time, so the test goes by content and not by bar number.
        if (!rows.at(rt.bar_table_count, kBarDate, date, error) || !rows.at(rt.bar_table_count, kBarTime, time, error)) return false;
        out = rt.evaluated_bar_date == date && rt.evaluated_bar_time == time ? 1.0f : 0.0f;
        return true;
    }
    bool operator()(const ValueOperand::SystemParameter& p) {
        // The index was limited to 0 to kOptimisationLevels when the token was decoded.
        out = rt.optimisation_values[size_t(p.index)];
        return true;
    }

    bool open_points(const PositionEntry& e, bool long_side, double& points) {
        float close = 0;
        if (!BarRows{rt.bar_table}.at(rt.evaluated_bar, kBarClose, close, error)) return false;
        // Points in favour of the position are positive: entered at 100 with a close of 104, a
        // long entry has 4 and a short one -4. The quantity is left out.
        points = long_side ? double(close) - e.price : double(e.price) - close;
        return true;
    }
    bool best_excursion(const PositionEntry& e, bool long_side, double& best) {
        const std::optional<int32_t> first = to_int32(e.bar);
        if (!first) return fault(error, RunFault::Overflow, QStringLiteral("entry bar %1").arg(double_text(e.bar)));
        const BarRows rows{rt.bar_table};
        // Starting at 0 means that an entry that was at no time in profit gives 0, not a negative
        // number. Highs count for the long side and lows for the short one: a long entry at 100
        // followed by highs of 103, 107 and 105 gives 7.
        best = 0;
        // Both the entry's bar and the evaluated bar are included. An entry bar later than the
        // evaluated one runs no step and leaves 0.
        for (int b = *first; b <= rt.evaluated_bar; ++b) {
            float v = 0;
            if (!rows.at(b, long_side ? kBarHigh : kBarLow, v, error)) return false;
            const double excursion = long_side ? double(v) - e.price : double(e.price) - v;
            if (excursion > best) best = excursion;
        }
        return true;
    }
    bool operator()(const ValueOperand::PositionFigure& p) {
        using Item = ValueOperand::PositionFigure::Item;
        if (!store_arguments(p.args.list)) return false;
        const PositionBook& book = rt.positions;
        // With no open entry the answer is 0 before the occurrence and the item are looked at, so
        // neither can fault then.
        if (book.count < 1) {
            out = 0.0f;
            return true;
        }
        int n = 0;
        // Read for each item, also for those that ignore it, so an occurrence that is no whole
        // number faults even when just the number of entries is asked for.
        if (!arg_whole<&payload::Position<>::occurrence>(p.args, n)) return false;
        // The item is always the token's own: every list has a first argument.
        const QString& item = p.args.list.item;
        int which = p.item;
        switch (p.item_kind) {
        case Item::Fixed: break;
        case Item::Named: {
            const Result<float> named = find_named_value(rt.variables, item);
            if (!named) {
                error = named.failure();
                return false;
            }
            const std::optional<int32_t> whole = to_int32(*named);
            if (!whole) return fault(error, RunFault::Overflow, QStringLiteral("position item %1").arg(double_text(*named)));
            which = *whole;
            break;
        }
        case Item::NotANumber:
            return fault(error, RunFault::TypeMismatch, QStringLiteral("position item \"%1\" is not a number").arg(item));
        }
        // The first entry's direction stands for the whole position; the point figures below use
        // it for each entry.
        const bool long_side = book.entry(1).direction > 0;
        const bool per_entry = payload::PositionItem{.item = which}.counted();
        // Items that address one entry need n inside the book's storage. The limit is
        // kPositionEntriesLast and not the number of open entries.
        if (per_entry && !(which == 9 && n > book.count) && (n < 0 || n > kPositionEntriesLast))
            return fault(error, RunFault::Subscript, QStringLiteral("position entry %1").arg(n));
        switch (which) {
        case 0: {
            // The average price weighted by quantity and cut down to three decimals by floor. 1
            // contract at 100 and 2 at 101 cost 302; 302 / 3 is 100.6666..., and the value is
            // 100.666.
            double cost = 0;
            double quantity = 0;
            for (int k = 1; k <= book.count; ++k) {
                const PositionEntry& e = book.entry(k);
                cost += double(e.quantity) * e.price;
                if (!whole_sum(quantity, e.quantity)) return false;
            }
            // Quantities that add up to 0 leave nothing to divide by, so the division is refused
            // as a fault of the run.
            if (quantity == 0) return fault(error, RunFault::DivisionByZero, QStringLiteral("average price of no contracts"));
            return store_single(std::floor(cost / quantity * 1000) / 1000, out, error);
        }
        case 1: out = float(book.count); return true;
        case 2: out = book.entry(1).direction; return true;
        case 3: {
            double quantity = 0;
            for (int k = 1; k <= book.count; ++k)
                if (!whole_sum(quantity, book.entry(k).quantity)) return false;
            out = float(quantity);
            return true;
        }
        case 4: out = book.entry(n).price; return true;
        case 5: out = book.entry(n).date; return true;
        case 6: out = book.entry(n).time; return true;
        case 7: out = book.entry(n).quantity; return true;
        case 8: out = book.entry(n).bar; return true;
        case 9: {
            // An entry that is not open has 0 points. The range check above lets this case through
            // so that it gets here.
            if (n > book.count) {
                out = 0.0f;
                return true;
            }
            double points = 0;
            if (!open_points(book.entry(n), long_side, points)) return false;
            return store_single(points, out, error);
        }
        case 10: {
            // Each entry adds its points once, whatever its quantity.
            double sum = 0;
            for (int k = 1; k <= book.count; ++k) {
                double points = 0;
                if (!open_points(book.entry(k), long_side, points)) return false;
                sum += points;
            }
            // Adding 0.005 before the floor rounds to two decimals: 12.346 becomes 12.351, then
            // 1235.1, then 1235 and at last 12.35.
            return store_single(std::floor((sum + 0.005) * 100) / 100, out, error);
        }
        case 11: {
            double best = 0;
            if (!best_excursion(book.entry(n), long_side, best)) return false;
            return store_single(best, out, error);
        }
        // An item without a case gives 0 and no fault.
        default: out = 0.0f; return true;
        }
    }
    // The running total of the contracts, a whole number after every entry.
    bool whole_sum(double& total, float quantity) {
        // The total goes back to a whole number after each addition, so fractions do not build up:
        // 1.4 twice gives 1 and then 2. A total beyond 32 bits is a fault.
        const std::optional<int32_t> whole = to_int32(total + double(quantity));
        if (!whole) return fault(error, RunFault::Overflow, QStringLiteral("total of the contracts"));
        total = *whole;
        return true;
    }
};

}  // namespace

// The order of the tests decides: a text ending in "#" is a name even when it starts with V, and a
// text starting with V is not tried as a number. For a variable the second character alone counts,
// so Vb is slot 1. A text that fits nothing keeps the default kind.
ValueOperand::NumberArg ValueOperand::NumberArg::of(const QString& text) {
    NumberArg a;
    a.text = text;
    if (text.endsWith(u'#')) {
        a.kind = Kind::Named;
    } else if (text.startsWith(u'V')) {
        if (text.size() < 2) {
            a.kind = Kind::NoLetter;
        } else {
            a.slot = text[1].unicode() - 97;
            a.kind = a.slot >= 0 && a.slot < kNumericSlots ? Kind::Slot : Kind::BadLetter;
        }
    } else if (const std::optional<double> number = read_number(text)) {
        a.kind = Kind::Number;
        a.number = *number;
    }
    return a;
}

// Has no failure of its own: a token without a function code becomes a Failure operand that raises
// its fault at evaluation. Decoding looks at the token and not at a run, so one operand can serve
// for many bars.
ValueOperand ValueOperand::decode(QStringView token) {
    ValueOperand operand;
    const std::optional<int> code = function_code(token);
    if (!code) {
        operand.form_ = Failure{RunFault::TypeMismatch, QStringLiteral("\"%1\" has no function code").arg(token.toString())};
        return operand;
    }
    operand.code_ = *code;
    operand.form_ = decode_form(*code, token);
    return operand;
}

// Lets a caller take a fixed value without a runtime. It is empty for any other form, a Failure
// included, so such an operand still has to be evaluated.
std::optional<float> ValueOperand::constant() const {
    if (const Constant* c = std::get_if<Constant>(&form_)) return c->value;
    return std::nullopt;
}

// Names the one window cell the operand stands for, when evaluating it would do no more than read
// that cell. Variable and declared offsets, bad letters and positions outside the window give
// none, which leaves them and their faults to evaluate_value. The choice of plane must match the
// one in Evaluate.
std::optional<ValueOperand::WindowRead> ValueOperand::window_read() const {
    if (const BarFact* f = std::get_if<BarFact>(&form_)) {
        const bool date = f->kind == BarFact::Kind::Date;
        // The shadows and the body combine several cells and so have no single one. A declared
        // offset is -1 and is turned away by the test for negative constants.
        if ((!date && f->kind != BarFact::Kind::Time) || f->window < 0 || f->offset.slot >= 0 || f->offset.constant < 0 ||
            f->offset.constant > kNewestPosition)
            return std::nullopt;
        const bool long_window = f->window >= kMinuteSlots;
        return WindowRead{f->window, kNewestPosition - f->offset.constant, date || long_window ? 0 : 6};
    }
    const BarSeries* s = std::get_if<BarSeries>(&form_);
    // Just the plain cell qualifies; the changes are worked out from two closes.
    if (!s || s->kind != BarSeries::Kind::Plane || s->window < 0 || s->offset.slot >= 0) return std::nullopt;
    const int position = kNewestPosition - s->offset.constant;
    if (s->offset.constant < 0 || position < 0) return std::nullopt;
    return WindowRead{s->window, position, s->window >= kMinuteSlots ? s->long_plane : s->minute_plane};
}

// The visitor is built for this one call. std::visit needs an overload for each form, so a form
// added without one does not compile. When false is returned, out may not have been written.
bool evaluate_value(StrategyRuntime& rt, const ValueOperand& operand, float& out, Error& error) {
    return std::visit(Evaluate{rt, operand.code(), out, error}, operand.form());
}

namespace {

// Skips the storing of pieces and the reading of fields, which direct_indicator has found to be
// unneeded for this call.
bool direct_calculator(StrategyRuntime& rt, const DirectIndicator& call, float& out, Error& error) {
    return Evaluate{rt, call.code, out, error}.calculate(*call.form, call.m, call.x, call.n);
}
// The commonest calls, straight to their calculators; the same as calculate() does with them. The
// exact means mostly answer, without the frame that a result to unwrap needs.
[[gnu::noinline]] bool calculated_average(StrategyRuntime& rt, const DirectIndicator& call, float& out, Error& error) {
    // The full route, taken when exact_ma has no answer. A failure gets its error here, since
    // exact_ma returns just a bool.
    return take_result(calc_ma(rt.windows, rt.indicators, call.form->window, call.m, call.n[0]), out, error);
}
bool direct_average(StrategyRuntime& rt, const DirectIndicator& call, float& out, Error& error) {
    if (exact_ma(rt.windows, rt.indicators, call.form->window, call.m, call.n[0], out)) [[likely]] return true;
    return calculated_average(rt, call, out, error);
}
[[gnu::noinline]] bool calculated_average_cross(StrategyRuntime& rt, const DirectIndicator& call, float& out, Error& error) {
    return take_result(ma_cross(rt.windows, rt.indicators, call.form->window, call.m, call.n[0], call.n[1]), out, error);
}
bool direct_average_cross(StrategyRuntime& rt, const DirectIndicator& call, float& out, Error& error) {
    bool crossed = false;
    // On true the crossing is known and becomes 1 or 0. On false the full calculator decides,
    // including whether the value fails.
    if (exact_ma_cross(rt.windows, rt.indicators, call.form->window, call.m, call.n[0], call.n[1], crossed)) [[likely]] {
        out = float(crossed);
        return true;
    }
    return calculated_average_cross(rt, call, out, error);
}

}  // namespace

// Gives none when something about the call has to be read during the run. The result points into
// the operand's form, so the operand must stay alive and in place for as long as the call is used.
std::optional<DirectIndicator> direct_indicator(const ValueOperand& operand) {
    const auto* a = std::get_if<ValueOperand::Indicator>(&operand.form());
    // A declared offset, names and fields read on every bar are decoded on every bar.
    if (!a || a->names || a->offset.slot >= 0 || a->offset.constant == -1) return std::nullopt;
    DirectIndicator call{a, operand.code(), a->offset.constant, {}, {}, &direct_calculator};
    // The two shortcuts serve the simple averages. The exponential ones and the other codes keep
    // direct_calculator.
    if (!a->exponential && call.code == fn::AveragePrice) {
        call.run = &direct_average;
        call.exact = DirectIndicator::Exact::Average;
    }
    if (!a->exponential && call.code == fn::AverageCross) {
        call.run = &direct_average_cross;
        call.exact = DirectIndicator::Exact::Cross;
    }
    for (int i = 0; i < a->length_count; ++i) {
        const ValueOperand::Indicator::Length& l = a->lengths[size_t(i)];
        // A field without a fixed number depends on a variable or a piece, or did not fit its
        // type; the normal route reads it or reports it.
        if (!l.fixed) return std::nullopt;
        // Filled in the way the evaluation does it: each field goes into x, and the whole ones
        // into n as well.
        call.x[size_t(i)] = *l.fixed;
        if (!l.real) call.n[size_t(i)] = int(*l.fixed);
    }
    return call;
}

// The same evaluation with the value or the error in one object, for callers that do not keep the
// two apart.
Result<float> evaluate_operand(StrategyRuntime& rt, const ValueOperand& operand) {
    float out = 0;
    Error error;
    if (!evaluate_value(rt, operand, out, error)) return error;
    return out;
}

// Decodes the token on each call. A caller that evaluates one token for many bars can save this by
// keeping the decoded operand and using the other overload.
Result<float> evaluate_operand(StrategyRuntime& rt, QStringView token) {
    return evaluate_operand(rt, ValueOperand::decode(token));
}

}  // namespace kavo
