/*
 * Writes trading sections as token lines and collects them in a CompileLines. Small builders
 * encode tokens and join them into lines; a refusal travels inside the returned Result until
 * CompileLines::add meets it, so the writers seldom check for errors themselves. The stop,
 * trailing and conditional exits fill a LatchedSection through exit_shape and pass it to
 * write_latched_section, which lays out the firing branch and the replay branch; the end-of-day
 * exit writes its lines directly. The lines share two program variables, 參考價位 and 建倉距離, and each
 * must be set by a line above the ones that read it.
 */
#include "generator/section_builder.h"

#include "dialogs/action_models.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/token_payload.h"

#include <algorithm>

namespace kavo {

// An empty name stands for the whole strategy, as before the first begin_rows; otherwise the
// list's name is quoted.
QString too_deep_message(const QString& rows_name, const QString& block, int levels) {
    const QString whose = rows_name.isEmpty() ? QStringLiteral("策略") : QStringLiteral("「%1」").arg(rows_name);
    return QStringLiteral("%1的%2巢狀超過%3層，無法編譯!!").arg(whose, block).arg(levels);
}

// The first fault sticks: every later add returns at once, so a caller may go on writing a whole
// section and learn of the fault from lines().
void CompileLines::add(const LinePiece& line) {
    if (fault_) return;
    if (!line) {
        fault_ = line.failure();
        return;
    }
    // Checked before the append, so the last line that fits is number kMaxProgramLines; blank and
    // comment lines use up room too.
    if (lines_.size() >= kMaxProgramLines) {
        fault_ = fail(QString::fromUtf16(kTooManyLinesMessage), ErrorKind::InvalidArgument);
        return;
    }
    // The depths the runner meets going down the lines; only rows can take them past its levels.
    const int c = statement_code(*line);
    // The count moves only for an If, because && skips the increment for other codes. The message
    // takes off the section's own blocks: with 20 levels and rows starting inside 2, it names 18.
    if (c == fn::If && ++if_depth_ > kFlowLevels) {
        fault_ = fail(too_deep_message(rows_name_, QStringLiteral("If"), kFlowLevels - rows_depth_), ErrorKind::InvalidArgument);
        return;
    }
    // For loops have a count of their own. rows_depth_ counts If blocks, so nothing is taken off
    // the levels here.
    if (c == fn::For && ++for_depth_ > kFlowLevels) {
        fault_ = fail(too_deep_message(rows_name_, QStringLiteral("For"), kFlowLevels), ErrorKind::InvalidArgument);
        return;
    }
    if (c == fn::EndIf) --if_depth_;
    if (c == fn::Next) --for_depth_;
    lines_.append(*line);
}

// Changes only what a refusal says; the depth counts go on from the lines already added. The name
// and depth hold until the next call.
void CompileLines::begin_rows(const QString& name, int depth) {
    rows_name_ = name;
    rows_depth_ = depth;
}

// Serves lines whose content depends on what follows them, such as a Goto written before its
// target exists. An index outside the list is ignored. The depth counts are not adjusted, so the
// new line must open and close the same blocks as the old one, as one Goto for another does.
void CompileLines::replace(int index, const LinePiece& line) {
    if (fault_ || index < 1 || index > lines_.size()) return;
    if (!line) {
        fault_ = line.failure();
        return;
    }
    lines_[index - 1] = *line;
}

void CompileLines::add(const LinePieces& lines) {
    for (const LinePiece& l : lines) add(l);
}

void CompileLines::add_rows(const QList<TokenLine>& rows) {
    for (const TokenLine& r : rows) add(r);
}

void CompileLines::blank() { add(TokenLine()); }

// A fault hides the lines written before it, so a caller gets the whole program or the error,
// never a part.
Result<QList<TokenLine>> CompileLines::lines() const {
    if (fault_) return *fault_;
    return lines_;
}

namespace section {

namespace {

// The bar the compiled lines read: the current one, by its bar offset; the single-bar counter
// and the bar index name it by their flag, with the dialog's default date and time unread.
constexpr QChar kCurrentBar = u'0';
const QString kUnreadDate = QStringLiteral("971118");
const QString kUnreadTime = QStringLiteral("1145");
const QString kCurrentBarFlag = QStringLiteral("1");
// The first entry of the position, and the position items the guards read.
const QString kFirstOccurrence = QStringLiteral("1");
constexpr int kDirectionItem = 2;
constexpr int kLotsItem = 3;
constexpr int kEntryBarItem = 8;
// 條件觸發's kinds: on the position, and off the extreme of the last bars.
const QString kPositionTrigger = QStringLiteral("0");
const QString kExtremeTrigger = QStringLiteral("2");
const QString kWhite = QStringLiteral("16777215");
const QString kNotDayTrade = QStringLiteral("0");
// [S1$] and [S2$] name the two strings command_file_lines assigns just before the line that
// carries this template.
const QString kCommandOutput = QStringLiteral("[yyyy]/[mm]/[dd]□[hh]:[nn]:[ss]□[S1$]□[S2$]");
const QString kSmsOnce = QStringLiteral("單次");

// The lookup's result is dereferenced unchecked, so `c` must be a code that function_code_info
// knows.
QString caption_of(int c) { return QString::fromUtf16(function_code_info(c)->caption); }

Result<Token> position_item(int item) {
    return payload::encode(payload::Position<>{
        .item = payload::encode_position_item(item, PositionItemModel::caption(item)), .occurrence = kFirstOccurrence});
}

// One token serves for testing, setting and reading back a slot: bar_latch, latch_set and
// replay_price_line must pass the same slot to speak of the same counter.
Result<Token> bar_counter(int slot) {
    return payload::encode(payload::BarCounter<>{
        .date = kUnreadDate, .time = kUnreadTime, .slot = QString::number(slot), .current_bar = kCurrentBarFlag});
}

Result<Token> cstr(const QString& argument_text) { return payload::encode(fn::Cstr, payload::FreeText{argument_text}); }

}  // namespace

// ---- Tokens and lines

Result<Token> code(int c) { return payload::encode_code_alone(c); }
Result<Token> number(const QString& t) { return payload::encode(fn::Number, payload::NumberLiteral{t}); }
Result<Token> named(QStringView name) { return payload::encode(fn::Named, payload::NamedVariable{name.toString()}); }
Result<Token> text(const QString& t) { return payload::encode(fn::Text, payload::TextLiteral{t}); }
// The head is two characters, the current bar's offset and then the period letter; the name part
// stays empty.
Result<Token> series(int c, QChar letter) {
    return payload::encode(c, payload::BarSeriesNamed{{kCurrentBar, letter}, QString()});
}

// Stops at the first refused token and returns its failure, so no partly joined line can reach the
// program.
LinePiece line(std::initializer_list<Result<Token>> tokens) {
    QStringList joined;
    for (const Result<Token>& t : tokens) {
        if (!t) return t.failure();
        joined << *t;
    }
    return joined.join(kTokenSeparator);
}

LinePiece if_line(std::initializer_list<Result<Token>> condition) {
    // If and Then are fixed codes, so their results are taken with value() unchecked; the
    // condition's tokens carry outside texts and are tested one by one.
    QStringList joined{code(fn::If).value()};
    for (const Result<Token>& t : condition) {
        if (!t) return t.failure();
        joined << *t;
    }
    joined << code(fn::Then).value();
    return joined.join(kTokenSeparator);
}

LinePiece end_if() { return line({code(fn::EndIf)}); }
LinePiece else_line() { return line({code(fn::Else)}); }
LinePiece comment_line(const QString& name) { return line({payload::encode(fn::Comment, payload::FreeText{name})}); }

// ---- Named variables and the reference price

QString argument(const char16_t* name) { return QString::fromUtf16(name) + u'#'; }

// The four price captions are compared first, then the second character picks the variable: "Va"
// gives index 0 and "Vc" index 2. The length test must stand before text[1] is read, as an empty
// or one-character text has none.
std::optional<int> reference_price_code(const QString& text) {
    for (int c : {fn::OpenPrice, fn::HighPrice, fn::LowPrice, fn::ClosePrice}) {
        if (text == caption_of(c)) return c;
    }
    if (text.size() < 2 || text[1] < u'a' || text[1] > u'z') return std::nullopt;
    return numeric_variable_code(text[1].unicode() - u'a');
}

Result<Token> reference_price_token(const QString& text, QChar letter) {
    const std::optional<int> c = reference_price_code(text);
    if (!c) return fail(QString::fromUtf16(kBadReferencePriceMessage), ErrorKind::InvalidArgument);
    // A slot of 0 or more marks a numeric variable, which is encoded with its own head form; the
    // other codes are the four prices, read as bar series.
    if (numeric_variable_slot(*c) >= 0) return payload::encode_variable_with_head(*c, {kCurrentBar, letter});
    return series(*c, letter);
}

LinePiece price_line(const Result<Token>& price) { return line({named(kReferencePrice), code(fn::Equal), price}); }
LinePiece lots_line(const QString& lots) { return line({named(kLots), code(fn::Equal), number(lots)}); }

LinePiece lots_held_line(Side side) {
    if (side == Side::Long) return line({named(kLots), code(fn::Equal), position_item(kLotsItem)});
    return line({named(kLots), code(fn::Equal), position_item(kLotsItem), code(fn::Times), number(QStringLiteral("-1"))});
}

// The current bar's index less the index of the entry bar: entered on bar 40 and now on 45, the
// variable holds 5. extreme_trigger_line reads it as its span.
LinePiece bars_since_entry_line() {
    return line({named(kBarsSinceEntry), code(fn::Equal),
                 payload::encode(payload::BarIndex<>{.date = kUnreadDate, .time = kUnreadTime, .current_bar = kCurrentBarFlag}),
                 code(fn::Minus),
                 position_item(kEntryBarItem)});
}

// ---- Guards and the latch

namespace {
const QString kZero = QStringLiteral("0");
}

LinePiece position_guard(int comparison) { return if_line({position_item(kDirectionItem), code(comparison), number(kZero)}); }

// The direction item is above 0 for a long position and below 0 for a short one, so at 0 neither
// side's guard holds.
LinePiece held_guard(Side side) { return position_guard(side == Side::Long ? fn::Greater : fn::Less); }

LinePiece add_on_guard(Side side, const QString& max_lots) {
    return if_line({position_item(kDirectionItem), code(side == Side::Long ? fn::Greater : fn::Less), number(kZero),
                    code(fn::And), position_item(kLotsItem), code(fn::Less), number(max_lots)});
}

// Both ends belong to the window: 850 to 1345 lets in the bars of 850 and of 1345. A `from` above
// `to` lets no bar through.
LinePiece time_window_guard(QChar letter, const QString& from, const QString& to) {
    return if_line({series(fn::BarTime, letter), code(fn::GreaterEqual), number(from), code(fn::And),
                    series(fn::BarTime, letter), code(fn::LessEqual), number(to)});
}

LinePiece bar_time_guard(QChar letter, const QString& time) {
    return if_line({series(fn::BarTime, letter), code(fn::Equal), number(time)});
}

// A slot of 0 means the section has not yet fired on this bar. Sections that may act on the same
// bar need different slots, or the first to fire would send the other into its replay branch.
LinePiece bar_latch(int slot) { return if_line({bar_counter(slot), code(fn::Equal), number(kZero)}); }

// Copies 參考價位 as it stands at that moment, so price_line must come earlier in the branch. With
// `never_zero`, a price of 18000 stores 18000 + 0 / 18000, which is still 18000.
LinePiece latch_set(int slot, bool never_zero) {
    if (!never_zero) return line({bar_counter(slot), code(fn::Equal), named(kReferencePrice)});
    // 0 / price is 0 for every price but 0, whose division gives the evaluator's no-value.
    return line({bar_counter(slot), code(fn::Equal), named(kReferencePrice), code(fn::Plus), number(kZero),
                 code(fn::Divide), named(kReferencePrice)});
}

LinePiece replay_price_line(int slot) { return line({named(kReferencePrice), code(fn::Equal), bar_counter(slot)}); }

LinePiece position_trigger_line(const QString& scope, const QString& word, const QString& points) {
    return if_line(
        {payload::encode(payload::Trigger<>{.kind = kPositionTrigger, .first = scope, .second = word, .third = points}),
         code(fn::Equal), code(fn::Yes)});
}

// The span is the variable 建倉距離, not a number, so bars_since_entry_line has to run before this
// condition is tested.
LinePiece extreme_trigger_line(const QString& word, const QString& points) {
    return if_line({payload::encode(payload::Trigger<>{
                        .kind = kExtremeTrigger, .first = argument(kBarsSinceEntry), .second = word, .third = points}),
                    code(fn::Equal), code(fn::Yes)});
}

// ---- Signals, the mark and what leaves the program

LinePiece signal_line(SignalAction action, const QString& quantity) {
    return line({payload::encode(payload::Signal<>{.action = payload::encode_numbered_option(action.number, action.caption),
                                                   .quantity = quantity,
                                                   .price = argument(kReferencePrice)})});
}

LinePiece close_all_line(Side side) {
    return signal_line(side == Side::Long ? kCloseLong : kCloseShort, QString::fromUtf16(kAllLots));
}

// One character is shown, so a longer mark loses the rest. Without a mark the colour "16777215" is
// split into the mark "1" and the colour "6777215".
LinePiece mark_line(Side side, const QString& mark) {
    const QChar where = side == Side::Long ? u'D' : u'U';
    // An empty mark leaves the colour's first digit where the mark stands, and so it is read.
    const payload::ChartMark shown = mark.isEmpty() ? payload::ChartMark{where, kWhite[0], kWhite.mid(1)}
                                                    : payload::ChartMark{where, mark[0], kWhite};
    return line({payload::encode(fn::Show, shown)});
}

LinePiece order_line(const Outputs& o, const QString& price, const QString& market, const QString& final_position) {
    return line({payload::encode(payload::Order<>{
        .product = o.product, .price = price, .market = market, .final_position = final_position, .day_trade = kNotDayTrade})});
}

// The assignments come before the output line because its template reads both strings when it
// runs. S1$ carries what the caller gives; an exit gives the text "0".
LinePieces command_file_lines(const Outputs& o, const Result<Token>& s1_value) {
    return {line({code(fn::S1), code(fn::Equal), s1_value}),
            line({code(fn::S2), code(fn::Equal), cstr(argument(kReferencePrice))}),
            line({payload::encode(fn::CommandFile, payload::CommandTemplate{kCommandOutput, o.command_file, false})})};
}

LinePieces exit_order_lines(const Outputs& o) {
    if (o.system_route) return {order_line(o, QStringLiteral("10"), QStringLiteral("1"), kZero)};
    return command_file_lines(o, text(kZero));
}

// The SMS names S3$ as its message instead of carrying the text, so the assignment has to come
// first.
LinePieces sms_lines(const Outputs& o, const QString& message) {
    if (!o.sms) return {};
    return {line({code(fn::S3), code(fn::Equal), text(message)}),
            line({payload::encode(payload::SendSms<>{.mobile = o.mobile, .message = caption_of(fn::S3), .mode = kSmsOnce})})};
}

LinePieces sound_lines(bool on, const QString& file) {
    if (!on) return {};
    return {line({payload::encode(fn::PlaySound, payload::SoundPath{file, true})})};
}

// ---- Grids

GridCopy grid_copy(const QList<TokenLine>& rows) {
    auto starts = [](const TokenLine& row, int c) { return function_code(row) == c; };
    GridCopy copy;
    for (const TokenLine& r : rows) {
        if (starts(r, fn::If)) ++copy.open_if_depth;
        if (starts(r, fn::EndIf)) --copy.open_if_depth;
    }
    if (copy.open_if_depth <= 0) return copy;
    int left = copy.open_if_depth;
    for (int r = 1; r <= rows.size(); ++r) {
        // `left` falls only on If rows, since || skips the decrement for the others.
        if (!starts(rows[r - 1], fn::If) || --left > 0) continue;
        copy.replay_start_row = r + 1 > rows.size() ? 0 : r + 1;
        break;
    }
    return copy;
}

QList<TokenLine> replay_rows(const QList<TokenLine>& rows, const GridCopy& copy) {
    if (copy.replay_start_row <= 0) return {};
    return rows.mid(copy.replay_start_row - 1);
}

// ---- Sections

namespace {

// The deepest the rows take the If blocks below where they start; nothing when a row closes a
// block it did not open, stands beside the block around the rows (an ElseIf or Else at their own
// level) or leaves a block open.
std::optional<int> closed_depth(const QList<TokenLine>& rows) {
    int depth = 0;
    int deepest = 0;
    for (const TokenLine& r : rows) {
        const int c = statement_code(r);
        if (c == fn::If) {
            deepest = std::max(deepest, ++depth);
        } else if (c == fn::EndIf) {
            if (--depth < 0) return std::nullopt;
        } else if ((c == fn::ElseIf || c == fn::Else) && depth == 0) {
            return std::nullopt;
        }
    }
    if (depth != 0) return std::nullopt;
    return deepest;
}

// Of the condition's leading If rows, the first `nested` nest as they stand and the next `alone`
// each stand in a block of their own.
struct ConditionSplit {
    int nested = 0;
    int alone = 0;
};

// Chooses how many leading Ifs can stay nested. With 20 levels, a depth of 2 and 25 leading Ifs
// followed by plain statements, 27 levels would be needed, so 20 - 2 - 1 = 17 stay nested and 8
// stand alone. If the rows after them go 3 deep, 15 stay nested and 10 stand alone. Rows returned
// as they stand may still be too deep; CompileLines::add then refuses them.
ConditionSplit split_condition(const QList<TokenLine>& rows, const GridCopy& copy, int depth) {
    int leading = 0;
    while (leading < rows.size() && statement_code(rows[leading]) == fn::If) ++leading;
    const ConditionSplit as_they_stand{leading, 0};
    const std::optional<int> after = closed_depth(rows.mid(leading));
    if (!after || depth + leading + *after <= kFlowLevels) return as_they_stand;
    // The replay branch takes the rows after the leading ones, as it always has.
    if (copy.open_if_depth != leading || copy.replay_start_row != (leading < rows.size() ? leading + 1 : 0))
        return as_they_stand;
    // A row standing alone takes one level below the nested ones; so do the rows after them.
    const int nested = kFlowLevels - depth - std::max(1, *after);
    // Below 0 the following rows alone need more levels than the section has left, and splitting
    // the Ifs cannot help.
    if (nested < 0) return as_they_stand;
    // At least one row stands alone here, because the depth test above already found the full
    // chain too deep; the caller tells a split from none by `alone` > 0.
    return {nested, leading - nested};
}

// Takes a position in the list, counted from 1, and writes the program's line number for it.
LinePiece goto_line(int index) {
    return line({payload::encode(fn::Goto, payload::LineNumber{QString::number(StrategyProgram::line_number(index))})});
}

}  // namespace

// Lays out one latch block with two branches. The first tests the condition, acts and stores the
// price in the slot; the Else branch repeats signals and mark at the stored price. Nothing checks
// for a fault on the way, since `out` ignores lines after the first one.
void write_latched_section(CompileLines& out, const LatchedSection& s) {
    if (s.blank_before) out.blank();
    out.add(comment_line(s.comment));
    out.add(s.guards);
    out.add(bar_latch(s.slot));
    // Inside the latch but ahead of the condition, so what the condition reads is set in time; the
    // replay branch does not run these lines.
    out.add(s.prelude);
    // The guards plus the latch itself: one position guard gives 2, and a time window beside it
    // gives 3.
    const int depth = int(s.guards.size()) + 1;
    out.begin_rows(s.rows_name, depth);
    const GridCopy copy = grid_copy(s.condition);
    const ConditionSplit split = split_condition(s.condition, copy, depth);
    std::vector<int> leaves;  // the Goto lines of the rows standing alone, for a row that fails
    for (int r = 0; r < s.condition.size(); ++r) {
        out.add(s.condition[r]);
        // Without a split `alone` is 0, so every row passes straight through. Rows after the lone
        // ones are also copied as they are.
        if (r < split.nested || r >= split.nested + split.alone) continue;
        // A lone row that holds skips its Else and runs on to the next row; one that fails takes
        // the Goto past the actions. The target 0 is a placeholder until the latch line has been
        // written.
        out.add(else_line());
        out.add(goto_line(0));
        // count() is now the position of the Goto just added, which replace() needs.
        leaves.push_back(out.count());
        out.add(end_if());
    }
    out.add(s.variables);
    out.add(price_line(s.price));
    out.add(s.signal_lines);
    out.add(s.mark);
    out.add(s.outputs);
    // Written inside the condition, so a bar whose condition fails keeps 0 in its slot and is
    // tested again on the next run.
    out.add(latch_set(s.slot, s.never_zero_latch));
    // The End Ifs of the nested rows, or the Else when there are none: from there the pass goes on
    // as after a nested row that failed.
    for (int line_index : leaves) out.replace(line_index, goto_line(out.count() + 1));
    // Lone rows have closed their own blocks, so only the nested ones remain open: 17 End Ifs in
    // the case of 25 rows, not 25. Closing more would end the latch and the guards before the Else
    // below.
    const int open = split.alone > 0 ? split.nested : copy.open_if_depth;
    for (int i = 0; i < open; ++i) out.add(end_if());
    // Belongs to the latch, since the blocks of the condition are closed by now.
    out.add(else_line());
    // The rows come back without the Ifs that lead to them: a filled slot already shows that those
    // held on this bar.
    if (s.replay_condition_rows) out.add_rows(replay_rows(s.condition, copy));
    out.add(s.variables);
    out.add(replay_price_line(s.slot));
    out.add(s.signal_lines);
    out.add(s.mark);
    // One End If for each guard and one for the latch.
    for (size_t i = 0; i < s.guards.size() + 1; ++i) out.add(end_if());
}

namespace {

LinePieces exit_outputs(const Outputs& o, const ExitSection& e) {
    LinePieces all = exit_order_lines(o);
    for (LinePiece& l : sms_lines(o, e.message)) all.push_back(std::move(l));
    for (LinePiece& l : sound_lines(e.sound, e.sound_file)) all.push_back(std::move(l));
    return all;
}

// Fills what the exits have in common. Condition and price are left to the caller, and the price
// defaults to a failure, so an exit that forgets to set it fails the whole program instead of
// writing a line without one.
LatchedSection exit_shape(const Outputs& o, const ExitSection& e, int slot) {
    LatchedSection s;
    s.comment = e.comment;
    s.rows_name = e.rows_name;
    s.guards = {held_guard(e.side)};
    s.slot = slot;
    s.signal_lines = {close_all_line(e.side)};
    s.mark = mark_line(e.side, e.mark);
    s.outputs = exit_outputs(o, e);
    return s;
}

// The section's own If line as its condition; a line the codec refused ends the writing.
bool own_condition(CompileLines& out, LatchedSection& s, const LinePiece& condition) {
    if (!condition) {
        // The section stores its condition as plain rows, which cannot carry a failure, so the
        // refused line is added here to record the fault in `out`.
        out.add(condition);
        return false;
    }
    s.condition = {*condition};
    return true;
}

}  // namespace

// The trigger is a single open If, so grid_copy finds a depth of 1 and no replay row: one End If
// closes it, and the replay branch holds just the price, signal and mark.
void write_position_exit(CompileLines& out, const Outputs& o, QChar letter, const ExitSection& e, int slot,
                         const QString& scope, const QString& word, const QString& points) {
    LatchedSection s = exit_shape(o, e, slot);
    if (!own_condition(out, s, position_trigger_line(scope, word, points))) return;
    s.price = series(fn::ClosePrice, letter);
    write_latched_section(out, s);
}

void write_trailing_exit(CompileLines& out, const Outputs& o, QChar letter, const ExitSection& e, int slot,
                         const QString& points) {
    LatchedSection s = exit_shape(o, e, slot);
    // Sets 建倉距離 ahead of the trigger, which takes its span from it.
    s.prelude = {bars_since_entry_line()};
    // A long position is closed on a fall from the high, a short one on a rise from the low.
    const QString word = e.side == Side::Long ? QStringLiteral("高點下跌") : QStringLiteral("低點上漲");
    if (!own_condition(out, s, extreme_trigger_line(word, points))) return;
    s.price = series(fn::ClosePrice, letter);
    write_latched_section(out, s);
}

// Two blocks, the held position and the bar time, closed by the two End Ifs at the end. The price
// line stands before the signal and the outputs because they read 參考價位.
void write_end_of_day_exit(CompileLines& out, const Outputs& o, QChar letter, const ExitSection& e,
                           const QString& time) {
    out.blank();
    out.add(comment_line(e.comment));
    out.add(held_guard(e.side));
    out.add(bar_time_guard(letter, time));
    out.add(price_line(series(fn::OpenPrice, letter)));
    out.add(close_all_line(e.side));
    out.add(mark_line(e.side, e.mark));
    out.add(exit_outputs(o, e));
    out.add(end_if());
    out.add(end_if());
}

// The rows come from a grid and may be empty; the exit then fires on the first run over each bar
// while the side is held. A refused `price` needs no check here: it fails the line that sets 參考價位.
// The parameter `replay_rows` hides the function of that name in this body.
void write_conditional_exit(CompileLines& out, const Outputs& o, const ExitSection& e, int slot,
                            const QList<TokenLine>& rows, bool replay_rows, const Result<Token>& price,
                            bool never_zero_latch) {
    LatchedSection s = exit_shape(o, e, slot);
    s.condition = rows;
    s.replay_condition_rows = replay_rows;
    s.price = price;
    s.never_zero_latch = never_zero_latch;
    write_latched_section(out, s);
}

}  // namespace section
}  // namespace kavo
