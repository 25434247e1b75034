// The drawing statements: on the main chart through the chart-mark log, in the panes through
// the program plot; and the values they ask to have shown.

#include "strategy/runner/strategy_runner.h"

#include "common/basic_number.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/token_payload.h"
#include "strategy/runner/statement_arguments.h"
#include "strategy/runtime/run_error.h"

#include <cmath>
#include <numbers>

namespace kavo {

namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;

// A number of the record as its shortest text; -0 is written 0 so that equal marks stay equal.
QString field(float v) { return single_text(v == 0 ? 0.0f : v); }

}  // namespace

bool StrategyRunner::exec_drawing(const RunLine& line, int last_bar) {
    const QString& token = line.tokens[0];
    VariableStore& vars = runtime.variables;
    auto failed = [&](const Error& e) {
        error_ = e;
        return false;
    };
    auto refused = [&](const QString& what) { return failed(run_error(RunFault::InvalidArgument, what)); };

    StatementSplit arg(runtime);
    if (const Status done = arg.split(token); !done) return failed(done.failure());

    // The three kinds of argument; each reader leaves error_ set when it fails.
    auto value = [&](int k, float& out) {
        auto v = value_argument(vars, arg(k), "a drawing value");
        if (!v) return failed(v.failure());
        out = *v;
        return true;
    };
    auto integer = [&](int k, int& out) {
        auto v = small_number(arg(k), "a drawing argument");
        if (!v) return failed(v.failure());
        out = *v;
        return true;
    };
    auto colour = [&](int k, int32_t& out) {
        auto v = whole_number(arg(k), "a colour");
        if (!v) return failed(v.failure());
        out = *v;
        return true;
    };
    // The show-value switch and what follows it may be lost with the tail of a long payload; a
    // missing switch is off.
    auto switch_on = [&](int k, int& out) {
        out = 0;
        return arg(k).isEmpty() || integer(k, out);
    };
    auto angle_ok = [&](float a) {
        if (std::fabs(double(a)) <= kFullTurn) return true;
        return refused(QStringLiteral("an angle of %1, outside -2π to 2π").arg(single_text(a)));
    };
    auto pane_ok = [&](int pane) {
        if (pane >= 0 && pane <= 3) return true;
        return failed(run_error(RunFault::Subscript, QStringLiteral("drawing area %1, outside 0 to 3").arg(pane)));
    };
    // The value read-out: series area x 3 + order - 1; a fresh run adds a row per execution, a
    // rerun writes its last row, but for the new bar's first pass.
    auto show = [&](int area, int order_arg, int name_arg, int32_t c, float v) {
        int order = 0;
        if (!integer(order_arg, order)) return false;
        const bool new_row = flags_.fresh_run || (flags_.new_bar_pending && run_bar == runtime.pass_first_bar);
        auto shown = runtime.shown_values.record(area * 3 + order - 1, arg(name_arg), uint32_t(c), v, new_row);
        if (!shown) return failed(shown.failure());
        return true;
    };
    auto logged = [&](const QString& record) {
        auto done = runtime.action_log.append(run_bar, record);
        if (!done) return failed(done.failure());
        return true;
    };
    const PlotPass pass{run_bar, last_bar, flags_.fresh_run, flags_.new_bar_pending};
    auto plotted = [&](int pane, const PlotEntry& entry, const QString& text = {}, const QString& font = {}) {
        auto done = runtime.program_plot.append(pane - 1, pass, entry, text, font);
        if (!done) return failed(done.failure());
        return true;
    };

    switch (line.code) {
        case fn::DrawLine: {
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            int e1 = 0, e2 = 0, pen = 0, style = 0, pane = 0, shown = 0;
            int32_t c = 0;
            if (!value(1, x1) || !value(2, y1) || !integer(3, e1) || !value(4, x2) || !value(5, y2) || !integer(6, e2) ||
                !integer(7, pen) || !integer(8, style) || !colour(9, c) || !integer(10, pane) || !switch_on(11, shown))
                return false;
            if (shown == 1 && !show(pane, 12, 13, c, y1)) return false;
            if (!pane_ok(pane)) return false;
            if (pane == 0)
                return logged(QStringLiteral("3/%1/%2/%3/%4/%5/%6/%7/%8/%9")
                                  .arg(field(x1), field(y1), field(x2), field(y2))
                                  .arg(e1).arg(e2).arg(pen).arg(style).arg(c));
            return plotted(pane, {double(line.code), 0, x1, y1, x2, y2, double(e2), double(pen), double(style), double(c), double(e1), 0});
        }
        case fn::DrawRectangle: {
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            int fill = 0, pen = 0, style = 0, pane = 0;
            int32_t c = 0;
            if (!value(1, x1) || !value(2, y1) || !value(3, x2) || !value(4, y2) || !integer(5, fill) || !integer(6, pen) ||
                !integer(7, style) || !colour(8, c) || !integer(9, pane) || !pane_ok(pane))
                return false;
            if (pane == 0)
                return logged(QStringLiteral("4/%1/%2/%3/%4/%5/%6/%7/%8")
                                  .arg(field(x1), field(y1), field(x2), field(y2))
                                  .arg(fill).arg(pen).arg(style).arg(c));
            return plotted(pane, {double(line.code), 0, x1, y1, x2, y2, double(fill), double(pen), double(style), double(c), 0, 0});
        }
        case fn::DrawStepLine: {
            float now = 0, before = 0;
            int pen = 0, style = 0, pane = 0, shown = 0;
            int32_t c = 0;
            if (!value(1, now) || !value(2, before) || !integer(3, pen) || !integer(4, style) || !colour(5, c) ||
                !integer(6, pane) || !switch_on(7, shown))
                return false;
            if (shown == 1 && !show(pane, 8, 9, c, now)) return false;
            if (!pane_ok(pane)) return false;
            if (pane == 0)
                return logged(QStringLiteral("5/%1/%2/%3/%4/%5").arg(field(now), field(before)).arg(pen).arg(style).arg(c));
            return plotted(pane, {double(line.code), 0, now, before, double(pen), double(style), double(c), 0, 0, 0, 0, 0});
        }
        case fn::DrawCircle: {
            float x = 0, y = 0, r = 0, a1 = 0, a2 = 0;
            int kind = 0, pen = 0, style = 0, pane = 0;
            int32_t c = 0;
            if (!value(1, x) || !value(2, y) || !value(3, r) || !integer(4, kind) || !value(5, a1) || !value(6, a2) ||
                !integer(7, pen) || !integer(8, style) || !colour(9, c) || !integer(10, pane) || !pane_ok(pane))
                return false;
            if (kind != 0 && (!angle_ok(a1) || !angle_ok(a2))) return false;
            if (pane == 0) {
                // A sector keeps its angles negated: a negative end draws its radius.
                const bool sector = kind != 0 && kind != 1;
                return logged(QStringLiteral("6/%1/%2/%3/%4/%5/%6/%7/%8/%9")
                                  .arg(field(x), field(y), field(r), field(sector ? -a1 : a1), field(sector ? -a2 : a2))
                                  .arg(kind).arg(pen).arg(style).arg(c));
            }
            return plotted(pane, {double(line.code), 0, x, y, r, a1, a2, double(pen), double(style), double(c), double(kind), 0});
        }
        case fn::DrawEllipse: {
            float x = 0, y = 0, r = 0, a1 = 0, a2 = 0, ratio = 0;
            int kind = 0, pen = 0, style = 0, pane = 0;
            int32_t c = 0;
            if (!value(1, x) || !value(2, y) || !value(3, r) || !integer(4, kind) || !value(5, a1) || !value(6, a2) ||
                !value(7, ratio) || !integer(8, pen) || !integer(9, style) || !colour(10, c) || !integer(11, pane) ||
                !pane_ok(pane))
                return false;
            if (kind == 1 && (!angle_ok(a1) || !angle_ok(a2))) return false;
            if (pane == 0)
                return logged(QStringLiteral("7/%1/%2/%3/%4/%5/%6/%7/%8/%9")
                                  .arg(field(x), field(y), field(r), field(a1), field(a2), field(ratio))
                                  .arg(kind).arg(pen).arg(style) +
                              QStringLiteral("/%1").arg(c));
            return plotted(pane, {double(line.code), 0, x, y, r, a1, a2, ratio, double(pen), double(style), double(c), double(kind)});
        }
        case fn::DrawText: {
            float x = 0, y = 0;
            int size = 0, bold = 0, italic = 0, pane = 0;
            int32_t c = 0;
            if (!value(1, x) || !value(2, y) || !integer(3, size) || !integer(4, bold) || !integer(5, italic) ||
                !colour(8, c) || !integer(9, pane) || !pane_ok(pane))
                return false;
            // An item picked from the variable list shows the variable's value.
            QString text = arg(6);
            if (text.startsWith(u'&')) {
                if (text.endsWith(u'#')) {
                    auto v = find_named_value(vars, QStringView(text).mid(1, 20));
                    if (!v) return failed(v.failure());
                    text = single_text(*v);
                } else if (text.startsWith(u"&V")) {
                    auto slot = numeric_slot_at(text, 2);
                    if (!slot) return failed(slot.failure());
                    text = single_text(vars.numeric[size_t(*slot)]);
                } else {
                    auto item = string_variable_item(vars, text);
                    if (!item) return failed(item.failure());
                    text = *item;
                }
            }
            const QString font = arg(7);
            if (pane == 0)
                return logged(QStringList{QStringLiteral("2"), field(x), field(y), escape_record_text(text), QString::number(size),
                                          QString::number(bold), QString::number(italic), escape_record_text(font), QString::number(c)}
                                  .join(u'/'));
            return plotted(pane, {double(line.code), 0, x, y, 0, double(size), double(bold), double(italic), double(c), 0, 0, 0}, text, font);
        }
        case fn::DrawBarLine: {
            float v1 = 0, v2 = 0;
            int fill = 0, area = 0, shown = 0;
            int32_t c = 0;
            if (!value(1, v1) || !value(2, v2) || !integer(3, fill) || !colour(4, c) || !integer(5, area) || !switch_on(6, shown))
                return false;
            if (shown == 1 && !show(area, 7, 8, c, v1)) return false;
            if (!pane_ok(area)) return false;
            if (area == 0) return logged(QStringLiteral("8/%1/%2/%3/%4").arg(field(v1), field(v2)).arg(fill).arg(c));
            return plotted(area, {double(line.code), 0, v1, v2, double(fill), double(c), 0, 0, 0, 0, 0, 0});
        }
        default: break;
    }
    return failed(run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(line.code))));
}

}  // namespace kavo
