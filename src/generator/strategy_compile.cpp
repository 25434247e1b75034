/*
 * Turns the generator's settings and condition grids into the lines of a strategy program.
 * compile_strategy first refuses input without an entry grid or with an unreadable reference
 * price, then a Compile object appends the sections to one shared line buffer. The order is fixed:
 * prefix rows, add-ons, entries, stop losses, take profits, trailing exits, end-of-day exits and
 * conditional exits, with long before short in each group. The buffer's own result is what run
 * returns, so a failure met while writing surfaces only at the end.
 */
#include "generator/strategy_compile.h"

#include "generator/section_builder.h"
#include "strategy/program/function_codes.h"

namespace kavo {

namespace {

using namespace section;

// An add-on's order names no final position: the order program works it out.
const QString kSystemPosition = QStringLiteral("系統");
const QString kAtMarketPrice = QStringLiteral("10");
const QString kAtMarket = QStringLiteral("1");
const QString kAtLimit = QStringLiteral("0");

QString side_name(Side side) { return side == Side::Long ? QStringLiteral("多單") : QStringLiteral("空單"); }
QString grid_name(GeneratorGrid g) { return QString::fromUtf16(kGeneratorGridCaptions[size_t(g)]); }
// Works on text, not numbers: "2" becomes "-2" for a short. The lots must already be trimmed, or a
// space would end up between the sign and the digits.
QString signed_lots(Side side, const QString& lots) { return side == Side::Long ? lots : u'-' + lots; }
Side other(Side side) { return side == Side::Long ? Side::Short : Side::Long; }

// Text that names no price at all gives false, the same as a price that is not a numeric variable.
bool is_variable_price(const QString& text) {
    const std::optional<int> c = reference_price_code(text);
    return c && numeric_variable_slot(*c) >= 0;
}

// Holds references to the settings and grids, so both must outlive it. The line buffer is never
// cleared, so an object serves for a single run.
class Compile {
public:
    Compile(const GeneratorSettings& s, const GeneratorGridLines& grids)
        : s_(s), grids_(grids), letter_(period_letter_of(s.general.period)) {
        const GeneralSettings& g = s.general;
        outputs_ = {g.system_route, g.product, g.command_file, g.sms, g.mobile};
    }

    Result<QList<TokenLine>> run() {
        if (has(PrefixGrid)) {
            out_.add(comment_line(QStringLiteral("前置程式")));
            out_.begin_rows(grid_name(PrefixGrid), 0);
            out_.add_rows(grids_[PrefixGrid]);
            out_.blank();
        }
        // Decides the blank line before the long entry. With a long entry alone, nothing separates
        // it from the start or from the blank that ends the prefix rows; after an add-on it gets
        // its own blank.
        const bool add_ons = has(LongAddOnGrid) || has(ShortAddOnGrid);
        if (has(LongAddOnGrid)) add_on(Side::Long, false);
        if (has(ShortAddOnGrid)) add_on(Side::Short, true);
        if (has(LongEntryGrid)) entry(Side::Long, add_ons);
        if (has(ShortEntryGrid)) entry(Side::Short, true);
        // Each kind of exit has its own loop over both sides, so both stop losses precede both
        // take profits. Merging the loops would reorder the program's lines.
        for (Side side : {Side::Long, Side::Short}) {
            const ExitSettings& x = s_.side(side).exit;
            // The message tail keeps the points as typed, while the value for the exit's condition
            // is trimmed.
            if (x.stop_loss)
                write_position_exit(out_, outputs_, letter_, exit(side, u"停損", x.stop_loss_points + u'點'), side == Side::Long ? 4 : 5,
                                    x.stop_loss_scope, QString::fromUtf16(kLossWord), x.stop_loss_points.trimmed());
        }
        for (Side side : {Side::Long, Side::Short}) {
            const ExitSettings& x = s_.side(side).exit;
            if (x.take_profit)
                write_position_exit(out_, outputs_, letter_, exit(side, u"停利", x.take_profit_points + u'點'), take_profit_slot(side),
                                    x.take_profit_scope, QString::fromUtf16(kProfitWord), x.take_profit_points.trimmed());
        }
        for (Side side : {Side::Long, Side::Short}) {
            const ExitSettings& x = s_.side(side).exit;
            if (x.trailing)
                write_trailing_exit(out_, outputs_, letter_, exit(side, u"浮動停利", x.trailing_points + u'點'),
                                    side == Side::Long ? 8 : 9, x.trailing_points.trimmed());
        }
        for (Side side : {Side::Long, Side::Short}) {
            const ExitSettings& x = s_.side(side).exit;
            if (x.end_of_day) write_end_of_day_exit(out_, outputs_, letter_, exit(side, u"尾盤平倉", QString()), x.end_of_day_time);
        }
        for (Side side : {Side::Long, Side::Short}) {
            const GeneratorGrid grid = side == Side::Long ? LongExitGrid : ShortExitGrid;
            // Conditional exits have no check box among the settings; a grid with rows is what
            // switches them on.
            if (!has(grid)) continue;
            const QString& price = s_.side(side).exit.reference_price;
            // The conditional exits share the take-profit slots: whichever fires first holds the bar.
            ExitSection e = exit(side, u"條件出場", QString());
            e.rows_name = grid_name(grid);
            write_conditional_exit(out_, outputs_, e, take_profit_slot(side), grids_[grid], true,
                                   reference_price_token(price, letter_), is_variable_price(price));
        }
        return out_.lines();
    }

private:
    bool has(GeneratorGrid g) const { return !grids_[g].isEmpty(); }
    // Slots come in pairs, even for long and odd for short: entries 0 and 1, add-ons 2 and 3, stop
    // losses 4 and 5, this pair 6 and 7, trailing exits 8 and 9. A new latched section that must
    // not share a latch needs numbers outside these.
    static int take_profit_slot(Side side) { return side == Side::Long ? 6 : 7; }

    // Builds what the exits have in common. A long stop loss of 50 points is named "多單停損" and its
    // message reads "程式交易--多單停損50點".
    ExitSection exit(Side side, const char16_t* what, const QString& message_tail) const {
        const ExitSettings& x = s_.side(side).exit;
        const QString name = side_name(side) + QString::fromUtf16(what);
        return {side, name, x.mark, x.sound, x.sound_file, QStringLiteral("程式交易--") + name + message_tail};
    }

    // The route picks the order lines: one order line for the system route, otherwise lines for
    // the command file. SMS and sound lines follow on either route.
    LinePieces opening_outputs(Side side, const OpeningSettings& o, bool add_on, const QString& sms_what) const {
        LinePieces all;
        const QString lots = o.lots.trimmed();
        if (outputs_.system_route) {
            // An entry states the position it ends in, so a short entry of 2 lots passes "-2".
            const QString final_position = add_on ? kSystemPosition : signed_lots(side, lots);
            all.push_back(o.limit ? order_line(outputs_, o.limit_variable, kAtLimit, final_position)
                                  : order_line(outputs_, kAtMarketPrice, kAtMarket, final_position));
        } else if (add_on) {
            // An add-on's resulting position is not known while compiling, so the command file
            // gets the kLots argument instead of fixed text. lots_held_line goes ahead of the
            // lines that use that argument.
            all.push_back(lots_held_line(side));
            for (LinePiece& l : command_file_lines(outputs_, payload::encode(fn::Cstr, payload::FreeText{argument(kLots)})))
                all.push_back(std::move(l));
        } else {
            for (LinePiece& l : command_file_lines(outputs_, text(signed_lots(side, lots)))) all.push_back(std::move(l));
        }
        for (LinePiece& l : sms_lines(outputs_, QStringLiteral("程式交易--") + side_name(side) + sms_what + o.lots + u'口'))
            all.push_back(std::move(l));
        for (LinePiece& l : sound_lines(o.sound, o.sound_file)) all.push_back(std::move(l));
        return all;
    }

    // Shared by entries and add-ons: fills one LatchedSection and hands it to
    // write_latched_section. The caller supplies the position guard, slot and rows; the time
    // window is a second guard, added only when switched on.
    void opening(Side side, const OpeningSettings& o, bool add_on, bool blank, LinePiece guard, int slot,
                 const QList<TokenLine>& rows) {
        LatchedSection s;
        s.blank_before = blank;
        s.comment = side_name(side) + (add_on ? QStringLiteral("加碼進場") : QStringLiteral("進場"));
        s.rows_name = side == Side::Long ? grid_name(add_on ? LongAddOnGrid : LongEntryGrid)
                                         : grid_name(add_on ? ShortAddOnGrid : ShortEntryGrid);
        s.guards.push_back(std::move(guard));
        if (o.time_window) s.guards.push_back(time_window_guard(letter_, o.window_from.trimmed(), o.window_to.trimmed()));
        s.slot = slot;
        s.condition = rows;
        // The lot count is written once here, and the signal line refers to it through the kLots
        // argument.
        s.variables = {lots_line(o.lots.trimmed())};
        s.price = reference_price_token(o.reference_price, letter_);
        s.never_zero_latch = is_variable_price(o.reference_price);
        const QString lots_argument = argument(kLots);
        // An entry closes the opposite side before the open signal, so the two lines must stay in
        // this order. An add-on only enlarges its own side and closes nothing.
        if (!add_on) s.signal_lines.push_back(close_all_line(other(side)));
        s.signal_lines.push_back(signal_line(side == Side::Long ? kOpenLong : kOpenShort, lots_argument));
        s.mark = mark_line(side, o.mark);
        s.outputs = opening_outputs(side, o, add_on, add_on ? QStringLiteral("加碼") : QStringLiteral("建倉"));
        write_latched_section(out_, s);
    }

    void add_on(Side side, bool blank) {
        const OpeningSettings& o = s_.side(side).add_on;
        opening(side, o, true, blank, add_on_guard(side, o.max_lots), side == Side::Long ? 2 : 3,
                grids_[side == Side::Long ? LongAddOnGrid : ShortAddOnGrid]);
    }

    void entry(Side side, bool blank) {
        const OpeningSettings& o = s_.side(side).entry;
        // Picks the comparison for the position guard. Without from_opposite it is Equal; with it,
        // a long entry takes LessEqual and a short one GreaterEqual, because short positions carry
        // a minus sign.
        const int allowed = !o.from_opposite ? fn::Equal : side == Side::Long ? fn::LessEqual : fn::GreaterEqual;
        opening(side, o, false, blank, position_guard(allowed), side == Side::Long ? 0 : 1,
                grids_[side == Side::Long ? LongEntryGrid : ShortEntryGrid]);
    }

    const GeneratorSettings& s_;
    const GeneratorGridLines& grids_;
    QChar letter_;
    Outputs outputs_;
    CompileLines out_;
};

}  // namespace

// Both checks run before any line is written, so these errors never leave a partial program.
Result<QList<TokenLine>> compile_strategy(const GeneratorSettings& settings, const GeneratorGridLines& grids) {
    if (grids[LongEntryGrid].isEmpty() && grids[ShortEntryGrid].isEmpty())
        return fail(QString::fromUtf16(kNoEntryMessage), ErrorKind::InvalidArgument);
    // Every price a written section needs, before any line: a text naming none has no code.
    const struct {
        GeneratorGrid grid;
        const QString& price;
    } priced[] = {
        {LongAddOnGrid, settings.long_side.add_on.reference_price}, {ShortAddOnGrid, settings.short_side.add_on.reference_price},
        {LongEntryGrid, settings.long_side.entry.reference_price},  {ShortEntryGrid, settings.short_side.entry.reference_price},
        {LongExitGrid, settings.long_side.exit.reference_price},    {ShortExitGrid, settings.short_side.exit.reference_price},
    };
    for (const auto& p : priced) {
        // Prices of empty grids are skipped: an unused side may keep a blank or unreadable price
        // without blocking the compile.
        if (!grids[p.grid].isEmpty() && !reference_price_code(p.price))
            return fail(QString::fromUtf16(kBadReferencePriceMessage), ErrorKind::InvalidArgument);
    }
    return Compile(settings, grids).run();
}

}  // namespace kavo
