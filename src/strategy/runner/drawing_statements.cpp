// The drawing statements: on the main chart through the chart-mark log, in the panes through
// the program plot; and the values they ask to have shown.

#include "strategy/runner/strategy_runner.h"

#include "common/basic_number.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_items.h"
#include "strategy/program/token_payload.h"
#include "strategy/runner/statement_arguments.h"
#include "strategy/runtime/run_error.h"

#include <cmath>
#include <numbers>

namespace kavo {

namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;

// A pane draws a colour's low 24 bits.
uint32_t drawn_colour(int32_t c) { return uint32_t(c) & 0xFFFFFFu; }

}  // namespace

// Carries out one drawing statement for the bar run_bar. A case splits the payload into its texts,
// reads them into numbers, checks the ranges and only then sends one figure on: to the action log
// for area 0, to the program plot for areas 1 to 3. False means that error_ holds the reason and
// that the figure was not added.
bool StrategyRunner::exec_drawing(const RunLine& line, int last_bar) {
    const QString& token = line.tokens[0];
    VariableStore& vars = runtime.variables;
    // Sets error_ and gives false in one expression, so that a reader can end with it. The cases
    // chain their readers with ||, which stops at the first one that fails: error_ then tells of
    // the first bad argument in the order of the chain.
    auto failed = [&](const Error& e) {
        error_ = e;
        return false;
    };
    auto refused = [&](const QString& what) { return failed(run_error(RunFault::InvalidArgument, what)); };

    // The three kinds of argument; each reader leaves error_ set when it fails.
    auto value = [&](const QString& text, float& out) {
        // The variable store goes along because a value is looked up at run time, unlike the
        // integers and colours below, which are read from their text alone.
        auto v = value_argument(vars, text, "a drawing value");
        if (!v) return failed(v.failure());
        out = *v;
        return true;
    };
    auto integer = [&](const QString& text, int& out) {
        auto v = small_number(text, "a drawing argument");
        if (!v) return failed(v.failure());
        out = *v;
        return true;
    };
    // A colour is read as a full 32-bit number and kept that way here; the low 24 bits are taken
    // out later, and just for the panes.
    auto colour = [&](const QString& text, int32_t& out) {
        auto v = whole_number(text, "a colour");
        if (!v) return failed(v.failure());
        out = *v;
        return true;
    };
    // The show-value switch and what follows it may be lost with the tail of a long payload; a
    // missing switch is off.
    auto switch_on = [&](const QString& text, int& out) {
        // The zero is set before the test, so an empty text leaves the switch off and still counts
        // as read. A text that is there but is no number fails the statement.
        out = 0;
        return text.isEmpty() || integer(text, out);
    };
    // The test is written as "within the bound" rather than "beyond it", so an angle that is not a
    // number fails the comparison and is refused too.
    auto angle_ok = [&](float a) {
        if (std::fabs(double(a)) <= kFullTurn) return true;
        return refused(QStringLiteral("an angle of %1, outside -2π to 2π").arg(single_text(a)));
    };
    // Must have passed before the area is used to choose between log and plot: plotted() takes 1
    // from it, and an area of -1 or 4 would name a pane outside the three.
    auto pane_ok = [&](int pane) {
        if (pane >= 0 && pane <= 3) return true;
        return failed(run_error(RunFault::Subscript, QStringLiteral("drawing area %1, outside 0 to 3").arg(pane)));
    };
    // The value read-out: series area x 3 + order - 1; a fresh run adds a row per execution, a
    // rerun writes its last row, but for the new bar's first pass.
    auto show = [&](int area, const QString& order_text, const QString& name, int32_t c, float v) {
        // With area 0 and order 1 the row index is 0 * 3 + 1 - 1 = 0; with area 3 and order 3 it
        // is 3 * 3 + 3 - 1 = 11. Neither number is checked here: record gets the index as it
        // comes, and a failure it reports ends the statement.
        int order = 0;
        if (!integer(order_text, order)) return false;
        // On a rerun a row is added just when a new bar is pending and this is the first bar of
        // the pass; the later bars of that pass overwrite, as they did before.
        const bool new_row = flags_.fresh_run || (flags_.new_bar_pending && run_bar == runtime.pass_first_bar);
        auto shown = runtime.shown_values.record(area * 3 + order - 1, name, uint32_t(c), v, new_row);
        if (!shown) return failed(shown.failure());
        return true;
    };
    // The figure is stored under run_bar, which is how a figure without x values, such as a step
    // line, still belongs to a bar.
    auto logged = [&](FigureRecord figure) {
        auto done = runtime.action_log.append(run_bar, std::move(figure));
        if (!done) return failed(done.failure());
        return true;
    };
    // One description of the running pass for the plot, built once per statement: the bar now run,
    // the last bar, and the same two flags that show() decides by.
    const PlotPass pass{run_bar, last_bar, flags_.fresh_run, flags_.new_bar_pending};
    using Kind = FigureMark::Kind;
    // The plot counts its panes from 0: area 1 goes to pane 0, area 3 to pane 2. Area 0 must have
    // gone to logged() before this is called. The text and font stay empty for the figures that
    // carry none.
    auto plotted = [&](int pane, const FigureMark& figure, const QString& text = {}, const QString& font = {}) {
        auto done = runtime.program_plot.append(pane - 1, pass, figure, text, font);
        if (!done) return failed(done.failure());
        return true;
    };

    switch (line.code) {
        case fn::DrawLine: {
            const auto drawn = split_statement<payload::DrawLine<>>(runtime, token);
            if (!drawn) return failed(drawn.failure());
            const payload::DrawLine<>& d = *drawn;
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            int e1 = 0, e2 = 0, pen = 0, style = 0, pane = 0, shown = 0;
            int32_t c = 0;
            if (!value(d.x1, x1) || !value(d.y1, y1) || !integer(d.extend1, e1) || !value(d.x2, x2) || !value(d.y2, y2) ||
                !integer(d.extend2, e2) || !integer(d.pen, pen) || !integer(d.style, style) || !colour(d.colour, c) ||
                !integer(d.pane, pane) || !switch_on(d.show_value, shown))
                return false;
            // Exactly 1 turns the read-out on; 2 or -1 reads as off. It shows the line's first y
            // value. It comes before the area check, so when both would fail, the error of the
            // read-out is the one reported.
            if (shown == 1 && !show(pane, d.value_order, d.value_name, c, y1)) return false;
            if (!pane_ok(pane)) return false;
            // The log keeps the colour with its upper 8 bits, the pane gets it without them: -1,
            // which is FFFFFFFF in hex, is logged as -1 and plotted as FFFFFF.
            if (pane == 0)
                return logged({.code = fn::DrawLine, .x1 = MarkNumber(x1), .y1 = MarkNumber(y1), .x2 = MarkNumber(x2),
                               .y2 = MarkNumber(y2), .extend1 = e1, .extend2 = e2, .pen_width = pen, .pen_style = style, .colour = c});
            return plotted(pane, {.kind = Kind::Line, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .extend1 = e1, .extend2 = e2,
                                  .pen_width = pen, .pen_style = style, .colour = drawn_colour(c)});
        }
        case fn::DrawRectangle: {
            const auto drawn = split_statement<payload::DrawRectangle<>>(runtime, token);
            if (!drawn) return failed(drawn.failure());
            const payload::DrawRectangle<>& d = *drawn;
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            int fill = 0, pen = 0, style = 0, pane = 0;
            int32_t c = 0;
            // The area check is the last link of the chain, as this statement has no read-out that
            // must come before it. An unreadable number is therefore reported ahead of an area out
            // of range.
            if (!value(d.x1, x1) || !value(d.y1, y1) || !value(d.x2, x2) || !value(d.y2, y2) || !integer(d.fill, fill) ||
                !integer(d.pen, pen) || !integer(d.style, style) || !colour(d.colour, c) || !integer(d.pane, pane) || !pane_ok(pane))
                return false;
            if (pane == 0)
                return logged({.code = fn::DrawRectangle, .x1 = MarkNumber(x1), .y1 = MarkNumber(y1), .x2 = MarkNumber(x2),
                               .y2 = MarkNumber(y2), .fill = fill, .pen_width = pen, .pen_style = style, .colour = c});
            return plotted(pane, {.kind = Kind::Box, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .fill = fill, .pen_width = pen,
                                  .pen_style = style, .colour = drawn_colour(c)});
        }
        case fn::DrawStepLine: {
            const auto drawn = split_statement<payload::DrawStepLine<>>(runtime, token);
            if (!drawn) return failed(drawn.failure());
            const payload::DrawStepLine<>& d = *drawn;
            float now = 0, before = 0;
            int pen = 0, style = 0, pane = 0, shown = 0;
            int32_t c = 0;
            if (!value(d.value, now) || !value(d.previous, before) || !integer(d.pen, pen) || !integer(d.style, style) ||
                !colour(d.colour, c) || !integer(d.pane, pane) || !switch_on(d.show_value, shown))
                return false;
            // The read-out shows the present value, not the previous one, and is written ahead of
            // the area check as for a line.
            if (shown == 1 && !show(pane, d.value_order, d.value_name, c, now)) return false;
            if (!pane_ok(pane)) return false;
            // The two y values carry the step: y1 is the present value and y2 the one before it.
            // No x is given, so the figure's place comes from the bar it is stored under.
            if (pane == 0)
                return logged({.code = fn::DrawStepLine, .y1 = MarkNumber(now), .y2 = MarkNumber(before), .pen_width = pen,
                               .pen_style = style, .colour = c});
            return plotted(pane, {.kind = Kind::StepLine, .y1 = now, .y2 = before, .pen_width = pen, .pen_style = style,
                                  .colour = drawn_colour(c)});
        }
        case fn::DrawCircle: {
            const auto drawn = split_statement<payload::DrawCircle<>>(runtime, token);
            if (!drawn) return failed(drawn.failure());
            const payload::DrawCircle<>& d = *drawn;
            float x = 0, y = 0, r = 0, a1 = 0, a2 = 0;
            int kind = 0, pen = 0, style = 0, pane = 0;
            int32_t c = 0;
            if (!value(d.x, x) || !value(d.y, y) || !value(d.radius, r) || !integer(d.shape, kind) || !value(d.start_angle, a1) ||
                !value(d.end_angle, a2) || !integer(d.pen, pen) || !integer(d.style, style) || !colour(d.colour, c) ||
                !integer(d.pane, pane) || !pane_ok(pane))
                return false;
            // Shape 0 leaves the angles unchecked, so whatever they hold is passed on with the
            // figure. For other shapes both must lie within a full turn.
            if (kind != 0 && (!angle_ok(a1) || !angle_ok(a2))) return false;
            if (pane == 0) {
                // A sector keeps its angles negated: a negative end draws its radius.
                const bool sector = kind != 0 && kind != 1;
                // With shape 2, angles of 0.5 and 1.5 are logged as -0.5 and -1.5; with shape 1
                // they are logged as they are. The pane's figure below gets them unchanged and has
                // the shape to tell the two apart.
                return logged({.code = fn::DrawCircle, .x1 = MarkNumber(x), .y1 = MarkNumber(y), .radius = MarkNumber(r),
                               .angle1 = MarkNumber(sector ? -a1 : a1), .angle2 = MarkNumber(sector ? -a2 : a2), .shape = kind,
                               .pen_width = pen, .pen_style = style, .colour = c});
            }
            return plotted(pane, {.kind = Kind::Circle, .x1 = x, .y1 = y, .radius = r, .angle1 = a1, .angle2 = a2, .shape = kind,
                                  .pen_width = pen, .pen_style = style, .colour = drawn_colour(c)});
        }
        case fn::DrawEllipse: {
            const auto drawn = split_statement<payload::DrawEllipse<>>(runtime, token);
            if (!drawn) return failed(drawn.failure());
            const payload::DrawEllipse<>& d = *drawn;
            float x = 0, y = 0, r = 0, a1 = 0, a2 = 0, ratio = 0;
            int kind = 0, pen = 0, style = 0, pane = 0;
            int32_t c = 0;
            if (!value(d.x, x) || !value(d.y, y) || !value(d.radius, r) || !integer(d.shape, kind) || !value(d.start_angle, a1) ||
                !value(d.end_angle, a2) || !value(d.ratio, ratio) || !integer(d.pen, pen) || !integer(d.style, style) ||
                !colour(d.colour, c) || !integer(d.pane, pane) || !pane_ok(pane))
                return false;
            // Here shape 1 alone has its angles checked, unlike the circle, where shapes other
            // than 0 do. The angles are logged without a change of sign.
            if (kind == 1 && (!angle_ok(a1) || !angle_ok(a2))) return false;
            if (pane == 0)
                return logged({.code = fn::DrawEllipse, .x1 = MarkNumber(x), .y1 = MarkNumber(y), .radius = MarkNumber(r),
                               .angle1 = MarkNumber(a1), .angle2 = MarkNumber(a2), .ratio = MarkNumber(ratio), .shape = kind,
                               .pen_width = pen, .pen_style = style, .colour = c});
            return plotted(pane, {.kind = Kind::Ellipse, .x1 = x, .y1 = y, .radius = r, .angle1 = a1, .angle2 = a2, .ratio = ratio,
                                  .shape = kind, .pen_width = pen, .pen_style = style, .colour = drawn_colour(c)});
        }
        case fn::DrawText: {
            const auto drawn = split_statement<payload::DrawText<>>(runtime, token);
            if (!drawn) return failed(drawn.failure());
            const payload::DrawText<>& d = *drawn;
            float x = 0, y = 0;
            int size = 0, bold = 0, italic = 0, pane = 0;
            int32_t c = 0;
            if (!value(d.x, x) || !value(d.y, y) || !integer(d.size, size) || !integer(d.bold, bold) || !integer(d.italic, italic) ||
                !colour(d.colour, c) || !integer(d.pane, pane) || !pane_ok(pane))
                return false;
            // An item picked from the variable list shows the variable's value; a picked item of
            // any other kind reads as a string variable.
            QString text = d.text;
            // A text that was typed rather than picked is drawn as it stands. For a picked one the
            // lookup happens on this bar, so the figure keeps the value of this moment and does
            // not follow the variable later.
            if (const payload::PickedItem item = payload::decode_picked_item(d.text); item.picked) {
                if (item.text.endsWith(u'#')) {
                    // The name is cut to its first 20 characters before the lookup, so two longer
                    // names that agree in these read the same variable.
                    auto v = find_named_value(vars, item.name.left(20));
                    if (!v) return failed(v.failure());
                    text = single_text(*v);
                } else if (item.numeric()) {
                    // numeric_slot turns the picked index into a place in the store and fails for
                    // one that has none; the array may be indexed unchecked only after that.
                    auto slot = numeric_slot(item.index, d.text);
                    if (!slot) return failed(slot.failure());
                    text = single_text(vars.numeric[size_t(*slot)]);
                } else {
                    auto read = string_variable_item(vars, item);
                    if (!read) return failed(read.failure());
                    text = *read;
                }
            }
            const QString& font = d.font;
            // The log keeps the bold and italic numbers as read, whereas the pane turns them into
            // yes or no and takes just 1 for yes: a bold of 2 is logged as 2 and drawn plain.
            if (pane == 0)
                return logged({.code = fn::DrawText, .x1 = MarkNumber(x), .y1 = MarkNumber(y), .colour = c, .font_size = size,
                               .bold = bold, .italic = italic, .text = text, .font = font});
            return plotted(pane, {.kind = Kind::Text, .x1 = x, .y1 = y, .colour = drawn_colour(c), .font_size = size, .bold = bold == 1,
                                  .italic = italic == 1},
                           text, font);
        }
        case fn::DrawBarLine: {
            const auto drawn = split_statement<payload::DrawBarLine<>>(runtime, token);
            if (!drawn) return failed(drawn.failure());
            const payload::DrawBarLine<>& d = *drawn;
            float v1 = 0, v2 = 0;
            int fill = 0, area = 0, shown = 0;
            int32_t c = 0;
            if (!value(d.value1, v1) || !value(d.value2, v2) || !integer(d.fill, fill) || !colour(d.colour, c) ||
                !integer(d.pane, area) || !switch_on(d.show_value, shown))
                return false;
            // The read-out shows the first of the two values, and again runs before the area is
            // checked.
            if (shown == 1 && !show(area, d.value_order, d.value_name, c, v1)) return false;
            if (!pane_ok(area)) return false;
            if (area == 0)
                return logged({.code = fn::DrawBarLine, .y1 = MarkNumber(v1), .y2 = MarkNumber(v2), .fill = fill, .colour = c});
            return plotted(area, {.kind = Kind::BarLine, .y1 = v1, .y2 = v2, .fill = fill, .colour = drawn_colour(c)});
        }
        default: break;
    }
    // A code without a case above ends here as an error, so a new drawing statement stays refused
    // until it has a case of its own.
    return failed(run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(line.code))));
}

}  // namespace kavo
