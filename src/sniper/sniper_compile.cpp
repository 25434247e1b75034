/*
 * Turns the sniper's settings and its two condition lists into the token lines of a program for
 * one direction. compile_day_trade() refuses an empty entry list and otherwise runs a DayTrade
 * built for that one call. The entry section is written first, then each ticked exit, and the
 * conditional exit last; all of them append to the same CompileLines, so the order of the calls is
 * the order of the program.
 */
#include "sniper/sniper_compile.h"

#include "generator/generator_settings.h"
#include "generator/section_builder.h"
#include "generator/strategy_compile.h"
#include "strategy/program/function_codes.h"

namespace kavo {

namespace {

using namespace section;

// The two-element tables are read with index(), 0 for long and 1 for short: a short program with a
// stop loss and a trailing exit uses slots 1, 5 and 9. No number occurs twice across the tables.
constexpr int kEntrySlot[] = {0, 1};  // long, short
constexpr int kConditionalExitSlot = 2;
constexpr int kStopLossSlot[] = {4, 5};
constexpr int kTakeProfitSlot[] = {6, 7};
constexpr int kTrailingSlot[] = {8, 9};

// Keeps the settings and both lists by reference, so it must not outlive the caller's arguments.
// run() appends to out_ and is meant for one call per object.
class DayTrade {
public:
    // Only long_side decides the direction; with both boxes ticked the program is long, with
    // neither it is short.
    DayTrade(const SniperSettings& s, const QList<TokenLine>& entry_rows, const QList<TokenLine>& exit_rows)
        : s_(s),
          entry_rows_(entry_rows),
          exit_rows_(exit_rows),
          side_(s.long_side ? Side::Long : Side::Short),
          letter_(period_letter_of(s.period)),
          outputs_{s.system_route, s.product, s.command_file, s.sms, s.mobile} {}

    Result<QList<TokenLine>> run() {
        entry();
        const int i = index();
        if (s_.stop_loss)
            write_position_exit(out_, outputs_, letter_, exit(u"停損", u"損", s_.stop_loss_points + u'點'), kStopLossSlot[i],
                                s_.stop_loss_scope, QString::fromUtf16(kLossWord), s_.stop_loss_points.trimmed());
        if (s_.take_profit)
            write_position_exit(out_, outputs_, letter_, exit(u"停利", u"利", s_.take_profit_points + u'點'),
                                kTakeProfitSlot[i], s_.take_profit_scope, QString::fromUtf16(kProfitWord),
                                s_.take_profit_points.trimmed());
        if (s_.trailing)
            write_trailing_exit(out_, outputs_, letter_, exit(u"浮動停利", u"浮", s_.trailing_points + u'點'), kTrailingSlot[i],
                                s_.trailing_points.trimmed());
        if (s_.tail_exit) write_end_of_day_exit(out_, outputs_, letter_, exit(u"尾盤平倉", u"尾", QString()), s_.tail_exit_time);
        // This exit has no check box of its own: rows in the exit list are what switch it on, and
        // it uses slot 2 in either direction.
        if (!exit_rows_.isEmpty()) {
            ExitSection e = exit(u"條件出場", u"◎", QString());
            e.rows_name = QStringLiteral("平倉條件");
            write_conditional_exit(out_, outputs_, e, kConditionalExitSlot, exit_rows_, false, series(fn::ClosePrice, letter_),
                                   false);
        }
        return out_.lines();
    }

private:
    int index() const { return side_ == Side::Long ? 0 : 1; }
    QString side_name() const { return side_ == Side::Long ? QStringLiteral("多單") : QStringLiteral("空單"); }

    // A long stop loss of 20 points gets the name 多單停損 and the message 程式交易--多單停損20點.
    ExitSection exit(const char16_t* what, const char16_t* mark, const QString& message_tail) const {
        const QString name = side_name() + QString::fromUtf16(what);
        return {side_, name, QString::fromUtf16(mark), s_.exit_sound, s_.exit_sound_file,
                QStringLiteral("程式交易--") + name + message_tail};
    }

    // The whole position leaves before the entry; the program holds one entry at a time.
    void entry() {
        // Two lots are "2" for a long entry and "-2" for a short one. The signed text goes to the
        // order line or the command file, while lots_line() takes the unsigned one.
        const QString lots = s_.lots.trimmed();
        const QString signed_lots = side_ == Side::Long ? lots : u'-' + lots;
        LatchedSection e;
        e.blank_before = false;
        e.comment = side_name() + QStringLiteral("進場");
        e.rows_name = QStringLiteral("建倉條件");
        e.guards = {position_guard(fn::Equal)};
        e.slot = kEntrySlot[index()];
        e.condition = entry_rows_;
        e.replay_condition_rows = false;
        e.variables = {lots_line(lots)};
        e.price = series(fn::ClosePrice, letter_);
        // The side closed is the opposite of the one opened: a long entry closes Side::Short, then
        // signals kOpenLong.
        e.signal_lines = {close_all_line(side_ == Side::Long ? Side::Short : Side::Long),
                          signal_line(side_ == Side::Long ? kOpenLong : kOpenShort, argument(kLots))};
        e.mark = mark_line(side_, side_ == Side::Long ? QStringLiteral("▲") : QStringLiteral("▼"));
        if (outputs_.system_route) {
            e.outputs.push_back(order_line(outputs_, QStringLiteral("10"), QStringLiteral("1"), signed_lots));
        } else {
            for (LinePiece& l : command_file_lines(outputs_, text(signed_lots))) e.outputs.push_back(std::move(l));
        }
        for (LinePiece& l : sms_lines(outputs_, QStringLiteral("程式交易--") + side_name() + QStringLiteral("建倉") + s_.lots + u'口'))
            e.outputs.push_back(std::move(l));
        for (LinePiece& l : sound_lines(s_.entry_sound, s_.entry_sound_file)) e.outputs.push_back(std::move(l));
        write_latched_section(out_, e);
    }

    const SniperSettings& s_;
    const QList<TokenLine>& entry_rows_;
    const QList<TokenLine>& exit_rows_;
    Side side_;
    QChar letter_;
    Outputs outputs_;
    CompileLines out_;
};

}  // namespace

Result<QList<TokenLine>> compile_day_trade(const SniperSettings& settings, const QList<TokenLine>& entry_rows,
                                           const QList<TokenLine>& exit_rows) {
    // The kind matters: SniperModel::compile() shows an InvalidArgument error in its own words and
    // other failures as one general message.
    if (entry_rows.isEmpty()) return fail(QString::fromUtf16(kNoEntryMessage), ErrorKind::InvalidArgument);
    return DayTrade(settings, entry_rows, exit_rows).run();
}

}  // namespace kavo
