#pragma once
// The pieces a compiled program is made of, for the generator's compile and the day-trade
// sniper's: the line list with its room, and every kind of line and section they write. Each
// token goes through the payload codec; a text the codec refuses fails the line, and the first
// failed line fails the program.
//
// A latched section fires once on a bar: its slot of the bar's single-bar counters holds the
// reference price it acted at, and every later run over that bar takes the replay branch, which
// repeats the signals and the mark at that price without the order, SMS and sound lines.

#include "common/result.h"
#include "generator/generator_settings.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/strategy_program.h"

#include <QChar>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace kavo {

inline constexpr const char16_t* kTooManyLinesMessage = u"策略超過2000行，無法編譯!!";
inline constexpr const char16_t* kBadReferencePriceMessage = u"參考價位必須是價格或變數!!";
// «「多單建倉」的If巢狀超過18層，無法編譯!!»: the condition list and the levels its rows have;
// «策略的If巢狀超過20層，無法編譯!!» outside every list.
QString too_deep_message(const QString& rows_name, const QString& block, int levels);

using LinePiece = Result<TokenLine>;
using LinePieces = std::vector<LinePiece>;

// The program being written. Room for 2000 lines: a line past them, a line that opens a 21st If
// block or For loop inside the others (the runner stops there), or a piece that failed, ends the
// writing, and lines() then gives that fault.
class CompileLines {
public:
    void add(const LinePiece& line);
    void add(const LinePieces& lines);
    void add_rows(const QList<TokenLine>& rows);  // as they stand
    void blank();
    // The rows of the condition list `name` follow, inside `depth` If blocks of their section: a
    // block too deep is refused in the list's name, with the levels its rows have.
    void begin_rows(const QString& name, int depth);
    // Line `index` (from 1) written again.
    void replace(int index, const LinePiece& line);
    int count() const { return int(lines_.size()); }
    bool failed() const { return fault_.has_value(); }
    Result<QList<TokenLine>> lines() const;

private:
    QList<TokenLine> lines_;
    std::optional<Error> fault_;
    int if_depth_ = 0;
    int for_depth_ = 0;
    QString rows_name_;
    int rows_depth_ = 0;
};

namespace section {

// ---- Tokens and lines

Result<Token> code(int c);
Result<Token> number(const QString& text);
Result<Token> named(QStringView name);
Result<Token> text(const QString& text);
// A value function of the current bar of period `letter` (none for a program without one).
Result<Token> series(int c, QChar letter);
// The tokens joined; fails as the first token that failed.
LinePiece line(std::initializer_list<Result<Token>> tokens);
// If <tokens> Then.
LinePiece if_line(std::initializer_list<Result<Token>> condition);
LinePiece end_if();
LinePiece else_line();
// 註解 with the section's name.
LinePiece comment_line(const QString& name);

// ---- Named variables and the reference price

inline constexpr const char16_t* kReferencePrice = u"參考價位";
inline constexpr const char16_t* kLots = u"口數";
inline constexpr const char16_t* kBarsSinceEntry = u"建倉距離";
// The name as an argument of a statement: "參考價位#".
QString argument(const char16_t* name);

// 開盤價, 最高價, 最低價, 收盤價 and the numeric variables by the letter after their first
// character ("Va", or any first character); nothing for another text.
std::optional<int> reference_price_code(const QString& text);
// The chosen price of the current bar, or the variable; refused with kBadReferencePriceMessage.
Result<Token> reference_price_token(const QString& text, QChar letter);
// 參考價位 = <price>; 口數 = <lots>; 口數 = <the lots held>, times -1 for a short side.
LinePiece price_line(const Result<Token>& price);
LinePiece lots_line(const QString& lots);
LinePiece lots_held_line(Side side);
// 建倉距離 = the bars since the first entry of the position.
LinePiece bars_since_entry_line();

// ---- Guards and the latch

// If 倉位多空 <comparison> 0 Then.
LinePiece position_guard(int comparison);
// A position of the side is held.
LinePiece held_guard(Side side);
// The side is held and its lots are below `max_lots`.
LinePiece add_on_guard(Side side, const QString& max_lots);
// The bar time within from..to.
LinePiece time_window_guard(QChar letter, const QString& from, const QString& to);
// The bar time is `time`.
LinePiece bar_time_guard(QChar letter, const QString& time);
// If 單K計數器( 目前K線 , slot ) = 0 Then.
LinePiece bar_latch(int slot);
// 單K計數器( 目前K線 , slot ) = 參考價位. A reference price of 0 would leave the slot at 0 and
// the bar open to a second firing; `never_zero` stores a value that is 0 for no price and the
// price itself for every other.
LinePiece latch_set(int slot, bool never_zero = false);
// 參考價位 = the price remembered in the slot.
LinePiece replay_price_line(int slot);

inline constexpr const char16_t* kLossWord = u"虧損";
inline constexpr const char16_t* kProfitWord = u"獲利";
// 條件觸發 on the position: loss ("虧損") or profit ("獲利") beyond the points, by scope.
LinePiece position_trigger_line(const QString& scope, const QString& word, const QString& points);
// 條件觸發 on the bars since the first entry: back from the high ("高點下跌") or up from the low
// ("低點上漲") by more than the points.
LinePiece extreme_trigger_line(const QString& word, const QString& points);

// ---- Signals, the mark and what leaves the program

// 操作訊號: the action, its dialog's numbered option ("1.多單建倉" .. "4.空單平倉"), a quantity
// ("口數#", "全數"), at 參考價位.
struct SignalAction {
    int number;
    const char16_t* caption;
};
inline constexpr SignalAction kOpenLong{1, u"多單建倉"};
inline constexpr SignalAction kOpenShort{2, u"空單建倉"};
inline constexpr SignalAction kCloseLong{3, u"多單平倉"};
inline constexpr SignalAction kCloseShort{4, u"空單平倉"};
inline constexpr const char16_t* kAllLots = u"全數";
LinePiece signal_line(SignalAction action, const QString& quantity);
LinePiece close_all_line(Side side);
// The first character of `mark` below (long) or above (short) the bar, in white.
LinePiece mark_line(Side side, const QString& mark);

// The order route, the SMS settings and what the outputs carry.
struct Outputs {
    bool system_route = false;
    QString product;
    QString command_file;
    bool sms = false;
    QString mobile;
};
// 下單 of the product: "10" and "1" at market, or the limit variable and "0"; the final
// position; not a day trade.
LinePiece order_line(const Outputs& o, const QString& price, const QString& market, const QString& final_position);
// S1$ = <value>, S2$ = Cstr(參考價位), then the command-file line.
LinePieces command_file_lines(const Outputs& o, const Result<Token>& s1_value);
// The order lines of an exit: the final position 0 on either route.
LinePieces exit_order_lines(const Outputs& o);
// S3$ = the message, sent once; nothing when SMS is off.
LinePieces sms_lines(const Outputs& o, const QString& message);
// The sound played once; nothing when it is off.
LinePieces sound_lines(bool on, const QString& file);

// ---- Grids

struct GridCopy {
    int open_if_depth = 0;     // If rows less End If rows
    int replay_start_row = 0;  // 1-based; 0: none goes into the replay branch
};
// The row after the open_if_depth-th If row from the top: for a chain of Ifs followed by
// statements, the first statement inside the innermost open If.
GridCopy grid_copy(const QList<TokenLine>& rows);
QList<TokenLine> replay_rows(const QList<TokenLine>& rows, const GridCopy& copy);

// ---- Sections

// Comment, guards, latch, [prelude], condition, variables, price, signals, mark, outputs, latch
// set, End Ifs the condition left open, Else, [rows again], variables, remembered price, signals,
// mark, End Ifs of the latch and the guards.
// A condition of If rows followed by rows that close their own blocks may hold more If rows than
// the runner nests: the If rows past the levels left each stand in a block of their own whose
// Else leaves for the End Ifs after the latch set (row, Else, Goto, End If). Each row is still
// tested only when every row before it held, and the actions still run only when all of them did.
struct LatchedSection {
    bool blank_before = true;
    QString comment;
    QString rows_name;           // the condition list as its window names it
    LinePieces guards;           // If lines: the position, then the time window
    int slot = 0;
    LinePieces prelude;          // between the latch and the condition
    QList<TokenLine> condition;  // a grid's rows, or the section's own If line
    bool replay_condition_rows = true;
    LinePieces variables;        // set before the price in both branches
    Result<Token> price = fail(QString());
    bool never_zero_latch = false;
    LinePieces signal_lines;
    LinePiece mark = fail(QString());
    LinePieces outputs;          // orders, SMS, sound
};
void write_latched_section(CompileLines& out, const LatchedSection& s);

// An exit section's settings; the mark, sound and message are the section's own.
struct ExitSection {
    Side side = Side::Long;
    QString comment;
    QString mark;
    bool sound = false;
    QString sound_file;
    QString message;    // the SMS text
    QString rows_name;  // the condition list of a conditional exit
};
// Stop-loss or take-profit: 條件觸發 on the position at the close.
void write_position_exit(CompileLines& out, const Outputs& o, QChar letter, const ExitSection& e, int slot,
                         const QString& scope, const QString& word, const QString& points);
// Trailing stop: 條件觸發 on the bars since the first entry, at the close.
void write_trailing_exit(CompileLines& out, const Outputs& o, QChar letter, const ExitSection& e, int slot,
                         const QString& points);
// End of day: on the bar of that time, at its open; no latch, so a rerun closes again.
void write_end_of_day_exit(CompileLines& out, const Outputs& o, QChar letter, const ExitSection& e,
                           const QString& time);
// The rows of an exit grid, at the price given; the rows after the replay start go into the
// replay branch when `replay_rows`.
void write_conditional_exit(CompileLines& out, const Outputs& o, const ExitSection& e, int slot,
                            const QList<TokenLine>& rows, bool replay_rows, const Result<Token>& price,
                            bool never_zero_latch);

}  // namespace section
}  // namespace kavo
