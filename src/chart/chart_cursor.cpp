/*
 * Turns the mouse events of the chart picture and its panes into a description of what the window
 * should show, while the cursor's state lives in ChartCursor between events. A move works out the
 * slot, bar and height under the mouse, snaps them to a lock point if one is set and keeps the
 * result as the cursor point. A press with line drawing on uses that kept point, not its own
 * coordinates, so a move with the cross-hair on has to come first. A left drag on the chart moves
 * a band, and its release returns the panned view for the caller to apply. Drawn lines are stored
 * as bars and prices, so each paint can place them afresh.
 */
#include "chart/chart_cursor.h"

#include "common/basic_number.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavo {

namespace {

// CInt and CLng: to the nearest whole number, halves to the even one. A line almost upright
// reaches far beyond the picture; its end is held at the range of a Long instead of failing.
double round_even(double v) {
    // NaN fails the comparison and so ends at the lower limit, together with minus infinity.
    if (!std::isfinite(v)) return v > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    return double(to_int32(std::clamp(v, -2147483648.0, 2147483647.0)).value_or(0));
}

// Lies left of the picture at x = -80, so an XOR stroke of it shows nothing; it stands for having
// no preview.
constexpr CursorSegment kParkedSegment{};

const std::array<QString, 3> kLockPrompt{QStringLiteral("鎖開盤價"), QStringLiteral("鎖最高價"), QStringLiteral("鎖最低價")};

std::array<QString, 3> tips(const QString& a, const QString& b = {}, const QString& c = {}) { return {a, b, c}; }

std::array<QString, 3> crosshair_prompt() {
    return tips(QStringLiteral("可按住CTRL,再點"), QStringLiteral("滑鼠左鍵,進行鎖點"), QStringLiteral("切換"));
}

// "########" above 1000 in size, else "####.00": no leading zero before the point.
QString value_caption(double v) {
    if (std::fabs(v) > 1000) return format_number(v, QStringLiteral("0"));
    QString text = format_number(v, QStringLiteral("0.00"));
    // The zero sits behind a minus sign: "-0.25" becomes "-.25", while "10.50" has "10" at that
    // place and stays whole.
    const qsizetype zero = text.startsWith(u'-') ? 1 : 0;
    if (text.mid(zero, 2) == QLatin1String("0.")) text.remove(zero, 1);
    return text;
}

}  // namespace

// Each branch divides by the larger difference, which can't be zero once coinciding points are
// gone. With a width of 1080, the points (100, 100) and (300, 200) give the line from (50, 75) to
// (1000, 550). The order of the two points doesn't matter: the first end is the left or the top
// one.
std::optional<CursorSegment> line_across(double x1, double y1, double x2, double y2, double width, double height) {
    const double dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0) return std::nullopt;
    if (std::fabs(dy) < std::fabs(dx)) {
        return CursorSegment{50, round_even(y1 - (x1 - 50) * dy / dx), round_even(width - 80),
                             round_even(y1 + (width - 80 - x1) * dy / dx)};
    }
    const double h = round_even(height);
    return CursorSegment{round_even(x1 - (y1 - 40) * dx / dy), 40, round_even(x1 + (h - y1) * dx / dy), h};
}

// Keeps the number inside the picture when the line's end is not. With a height of 3000, an end at
// y = -10 prints at 50, one at 1000 prints at 1050 and one at 2900 is held at 2780.
QPointF drawn_line_number_at(QPointF end, double height) {
    const double y = end.y() < 0 ? 50 : end.y() < height - 220 ? end.y() + 50 : height - 220;
    return {end.x() - 200, y};
}

DrawnLineStroke drawn_line_stroke(const ChartDrawnLine& line, const ChartView& view, int last_bar, double width,
                                  double height) {
    // Positions come from the bar and price under the present view, so the line stays on its bars
    // after a pan or a change of scale.
    const double x1 = round_even(view.x_centre(line.bar1, last_bar, width));
    const double x2 = round_even(view.x_centre(line.bar2, last_bar, width));
    const double y1 = round_even(view.y(line.price1, height));
    const double y2 = round_even(view.y(line.price2, height));
    DrawnLineStroke s;
    if (line.kind == 0) {
        s.ends = {x1, y1, x2, y2};
    } else if (auto across = line_across(x1, y1, x2, y2, width, height)) {
        s.ends = *across;
    } else {
        // The ends stay parked here, so a caller has to test visible before it draws, as
        // draw_user_lines does.
        s.visible = false;
    }
    s.number_at = drawn_line_number_at({s.ends.x2, s.ends.y2}, height);
    return s;
}

void draw_user_lines(FigureCanvas& canvas, const ChartDrawnLines& lines, const ChartView& view, int last_bar,
                     double width, double height) {
    for (int n = 1; n <= lines.count; ++n) {
        const ChartDrawnLine& line = lines.rows[size_t(n)];
        const DrawnLineStroke s = drawn_line_stroke(line, view, last_bar, width, height);
        if (!s.visible) continue;
        const auto colour = uint32_t(line.colour);
        canvas.line({s.ends.x1, s.ends.y1}, {s.ends.x2, s.ends.y2}, FigurePen{1, 0, colour});
        canvas.text(s.number_at, QString::number(n), QString(), 8, false, false, colour);
    }
}

PanMove pan_view(int start_x, int end_x, const ChartView& view, int last_bar, int bar_count) {
    PanMove m{false, last_bar, view.view_right_margin};
    const double p = round_even(view.pitch());
    const int d = end_x - start_x;
    if (p <= 0 || std::abs(d) < p) return m;
    // The floor rounds towards the left, so the two directions differ: at a pitch of 100, a drag
    // of 250 gives 2 bars back, but a drag of -250 gives 3 bars forward.
    const int c = int(std::floor(d / p));
    m.moved = true;
    if (c < 0) {
        m.last_bar += -c;
        if (m.last_bar > bar_count) {
            // Bars beyond the newest become empty slots at the right. With 100 bars, last_bar 98
            // and a move of 5, last_bar stops at 100 and the margin grows by 3, up to its cap.
            m.right_margin += m.last_bar - bar_count;
            m.last_bar = bar_count;
            m.right_margin = std::min(m.right_margin, int(std::floor(50 / double(view.view_bar_scale))));
        }
    } else if (m.right_margin != 0) {
        // A drag to the right uses up the empty slots first. A margin of 2 and a move of 5 leave
        // -3, so last_bar drops by 3 and the margin returns to 0. The result is held at 15 or
        // more.
        m.right_margin -= c;
        if (m.right_margin < 0) {
            m.last_bar = std::max(15, m.last_bar + m.right_margin);
            m.right_margin = 0;
        }
    } else {
        m.last_bar = std::max(15, m.last_bar - c);
    }
    return m;
}

std::optional<Projection> five_bar_projection(double x, const ChartView& view, const BarTable& bars, int last_bar,
                                             double width, double height) {
    const double p = round_even(view.pitch());
    if (p <= 0) return std::nullopt;
    // Slots count from 1 at the right edge, the empty ones of the margin included; with no margin,
    // slot 1 is last_bar.
    const int k = int(std::floor((width - 80 - x) / p)) + 1;
    const int bar = last_bar + view.view_right_margin + 1 - k;
    // Outside the stored bars there is no average to project.
    if (bar < 1 || bar > bars.count) return std::nullopt;
    Projection out;
    out.x0 = width - 80 - k * p + p * double(view.view_body_ratio) / 2;
    out.x1 = out.x0 + 5 * p;
    const float prev = close_sma(bars, 5, bar - 1), now = close_sma(bars, 5, bar);
    // Carries the last one-bar change of the average on for five bars. From 100 to 102 it reaches
    // 110, so p is 115 and q is 120; from 102 to 100 it reaches 92, so they are 87 and 82. An
    // unchanged average counts as rising.
    const double ahead = double(prev) + 5 * (double(now) - double(prev));
    out.p = to_single(now >= prev ? ahead + 5 : ahead - 5);
    out.q = to_single(now >= prev ? double(out.p) + 5 : double(out.p) - 5);
    out.y_p = view.y(out.p, height);
    out.y_q = view.y(out.q, height);
    out.p_text = format_number(out.p, QStringLiteral("0.0"));
    out.q_text = format_number(out.q, QStringLiteral("0.0"));
    return out;
}

// ---- the state machine ----

void ChartCursor::preview(const CursorContext& c, int area, const CursorSegment& to, CursorResponse& out) {
    CursorSegment& ends = preview_ends[size_t(area)];
    if (to == ends) return;
    // Drawing the old line a second time in XOR wipes it, so this must be queued before the stored
    // ends change; otherwise a trace stays on the picture.
    out.xor_lines.push_back({area, ends});
    const auto across = line_across(to.x1, to.y1, to.x2, to.y2, c.width, c.height[size_t(area)]);
    if (!across) {
        ends = kParkedSegment;
        return;
    }
    ends = *across;
    out.xor_lines.push_back({area, ends});
}

void ChartCursor::pan_band(int x_from, int x_to, CursorResponse& out) {
    // The first band wipes the previous one and the second shows the new one. The starting edges
    // lie left of the picture, so the first call has nothing visible to wipe.
    out.xor_bands.push_back({double(pan_band_edges.first), double(pan_band_edges.second)});
    out.xor_bands.push_back({double(x_from), double(x_to)});
    pan_band_edges = {x_from, x_to};
}

void ChartCursor::readout(const CursorContext& c, int area, double x, double y, CursorResponse& out) {
    const ChartView& v = *c.view;
    const double pitch = v.pitch();
    const double body = pitch * double(v.view_body_ratio);
    const double width = c.width;
    const double height = c.height[size_t(area)];
    int slot = int(std::floor((width - 80 - x) / pitch)) + 1;
    int bar = c.last_bar + v.view_right_margin + 1 - slot;
    out.readout = true;
    out.area = area;
    // The bar was taken from the unclamped slot, so right of the last slot it still counts on
    // while the slot stays at 1.
    slot = std::max(slot, 1);
    cursor_slot = slot;
    const double centre = round_even(width - 80 - slot * pitch + body / 2);
    // Without a usable column the value stays empty and the vertical lines are left where they
    // are.
    if (bar >= 0 && centre >= 51 && centre < width - 80) out.column_x = centre;

    const int bar_count = c.bars ? c.bars->count : 0;
    const bool stored = c.bars && bar <= bar_count;
    const int kind = lock_kind[size_t(area)];
    if (area == 0) {
        // The lock kind is itself the column read from the bar table, so the order of the lock
        // steps has to match the order of the columns.
        if (lock_on[0] && bar > 0 && kind >= 1 && kind <= 4) {
            // Right of the newest bar nothing is stored to lock to: the line follows the mouse.
            if (stored) y = height - (double((*c.bars)(bar, kind)) - v.pane_base[0]) * v.pane_scale[0];
            out.tips = tips(kind == 4 ? QStringLiteral("鎖收盤價") : kLockPrompt[size_t(kind - 1)]);
        }
    } else if (lock_on[size_t(area)]) {
        const double scale = v.pane_scale[size_t(area)], base = v.pane_base[size_t(area)];
        if (area == 1) {
            bar = std::max(bar, 0);
            if (stored) y = height - (double((*c.bars)(bar, kBarVolume)) - base) * scale;
        } else if (c.pane_value && kind >= 1) {
            // When no value comes back, y keeps the mouse's height.
            if (const auto value = c.pane_value(area, kind, cursor_slot)) y = height - (double(*value) - base) * scale;
        }
        if (kind >= 1 && kind <= 3) out.tips = tips(QStringLiteral("鎖點%1").arg(kind));
    }
    const double scale = v.pane_scale[size_t(area)];
    // The reverse of the pane's mapping: with height 3000, y 1000, scale 20 and base 50, the value
    // is 2000 / 20 + 50 = 150.
    const double value = scale == 0 ? 0 : (height - y) / scale + v.pane_base[size_t(area)];
    out.label_text = value_caption(value);
    out.label_top = y - 80;
    out.row_y = area == 0 ? y : y - 20;
    for (int b = 0; b < 4; ++b) {
        // Only an area whose line is still showing is reported, so leaving it parks its line once
        // and not at every move.
        if (b == area || crosshair_y[size_t(b)] <= 0) continue;
        out.parked_rows.push_back(b);
        crosshair_y[size_t(b)] = kParkedAt;
    }
    // The column's centre and the locked height are kept, so a point set by a click lands on the
    // lock and not under the mouse.
    cursor_point_x = long(centre);
    cursor_point_y = long(round_even(y));
    if (line_state[size_t(area)] == 1) {
        const QPointF first = first_point[size_t(area)];
        preview(c, area, {first.x(), first.y(), double(cursor_point_x), double(cursor_point_y)}, out);
    }
    crosshair_x = int(centre);
    crosshair_y[size_t(area)] = int(cursor_point_y) - (area == 0 ? 0 : 20);
    out.bar = bar;
    out.slot = slot;
    // In the empty slots at the right, the quote read-out stays on the last bar shown.
    out.readout_bar = std::min(bar, c.last_bar);
}

CursorResponse ChartCursor::move(const CursorContext& c, int area, CursorButton, int, double x, double y) {
    CursorResponse out;
    if (crosshair_on) readout(c, area, x, y, out);
    if (area == 0 && pan_drag) pan_band(pan_start_x, int(round_even(x)), out);
    return out;
}

void ChartCursor::lock_step(int area, CursorResponse& out) {
    lock_on[size_t(area)] = true;
    // Each call goes one kind further and the one after the last switches off: on the chart 1, 2,
    // 3, 4, off; in a pane 1, 2, 3, off.
    if (++lock_kind[size_t(area)] > (area == 0 ? 4 : 3)) {
        lock_on[size_t(area)] = false;
        lock_kind[size_t(area)] = 0;
        out.tips = tips(QStringLiteral("取消鎖點"));
    }
}

void ChartCursor::cancel_line(const CursorContext& c, int area, CursorResponse& out) {
    // The parked points still define an upright line at x = -80, so the visible preview is wiped
    // and its replacement falls outside the picture.
    preview(c, area, kParkedSegment, out);
    line_state[size_t(area)] = 0;
    out.tips = tips(QStringLiteral("取消畫線"));
}

void ChartCursor::place_point(const CursorContext& c, int area, int keys, CursorResponse& out) {
    const QPointF here(cursor_point_x, cursor_point_y);
    if (line_state[size_t(area)] == 0) {
        line_state[size_t(area)] = 1;
        first_point[size_t(area)] = here;
        out.tips = tips(QStringLiteral("畫線模式"), QStringLiteral("點1"), QStringLiteral("可按右鍵取消"));
        return;
    }
    const QPointF first = first_point[size_t(area)];
    preview(c, area, {first.x(), first.y(), here.x(), here.y()}, out);
    // Wipes the final preview, because the finished line is drawn anew with the copy pen. The ends
    // are copied before they are parked.
    out.xor_lines.push_back({area, preview_ends[size_t(area)]});
    const CursorSegment whole = preview_ends[size_t(area)];
    preview_ends[size_t(area)] = kParkedSegment;
    line_state[size_t(area)] = 0;
    out.tips = tips(QStringLiteral("畫線模式"));
    if (area != 0) {
        out.stroke = CursorResponse::Stroke{area, whole, c.line_colour, std::nullopt, {}};
        return;
    }
    // The line state is already reset, so a refused line leaves no half-drawn one behind. Lines in
    // the panes returned earlier and don't count towards the limit.
    if (drawn_lines.count >= kDrawnLineLimit) {
        out.line_refused = true;
        out.tips = tips(QStringLiteral("畫線已達50條"));
        return;
    }
    // The raised count is both the row and the printed number, which is why row 0 stays unused.
    const int n = ++drawn_lines.count;
    ChartDrawnLine& line = drawn_lines.rows[size_t(n)];
    const ChartView& v = *c.view;
    const double height = c.height[0];
    auto bar_at = [&](double x) {
        // Gives the bar the read-out had for a column centre. With width 1080, pitch 100 and body
        // 80, slot 3 has its centre at 740; 260 / 100 floors to 2, so the bar is two before the
        // rightmost slot's.
        return c.last_bar + v.view_right_margin - int(std::floor((c.width - x - 80 + 0.1) / double(v.pitch())));
    };
    auto price_at = [&](double y) { return to_single((height - y) / double(v.view_price_scale) + v.view_price_base); };
    line.bar1 = bar_at(first.x());
    line.price1 = price_at(first.y());
    line.bar2 = bar_at(here.x());
    line.price2 = price_at(here.y());
    line.colour = c.line_colour;
    // The keys of the second click decide the kind: Shift alone keeps the segment.
    if (keys == kShiftKey) {
        line.kind = 0;
        out.stroke = CursorResponse::Stroke{0, {first.x(), first.y(), here.x(), here.y()}, line.colour, n,
                                            {here.x() + 50, here.y()}};
    } else {
        line.kind = 1;
        out.stroke = CursorResponse::Stroke{0, whole, line.colour, n, drawn_line_number_at({whole.x2, whole.y2}, height)};
    }
}

CursorResponse ChartCursor::press(const CursorContext& c, int area, CursorButton button, int keys, double x, double) {
    CursorResponse out;
    const bool left = button == CursorButton::Left, right = button == CursorButton::Right;
    if (left && keys == kCtrlKey && crosshair_on) lock_step(area, out);
    if (right && crosshair_on) out.debug_panel_toggled = true;
    // On the chart Ctrl is left to the lock step, so one click can't both change the lock and set
    // a point; Shift must pass because it selects the segment.
    if (left && draw_line_on && (area == 0 ? keys != kCtrlKey : keys == kNoKey)) place_point(c, area, keys, out);
    else if (right && keys == kNoKey && draw_line_on && line_state[size_t(area)] == 1) cancel_line(c, area, out);
    if (area == 0 && left && keys == kNoKey && !draw_line_on) {
        pan_drag = true;
        pan_start_x = int(round_even(x));
        out.tips = tips(QStringLiteral("畫面平移"), QStringLiteral("點1"));
    }
    return out;
}

CursorResponse ChartCursor::release(const CursorContext& c, int area, CursorButton button, int keys, double x, double) {
    CursorResponse out;
    if (area != 0 || button != CursorButton::Left) return out;
    // A release ends only the drag its press began.
    if (keys == kNoKey && !draw_line_on && pan_drag) {
        pan_drag = false;
        pan_end_x = int(round_even(x));
        // Wipes the band and parks its edges, ready for the next drag.
        pan_band(kParkedAt, -100, out);
        out.pan_ended = true;
        out.pan = pan_view(pan_start_x, pan_end_x, *c.view, c.last_bar, c.bars ? c.bars->count : 0);
        out.tips = tips(QStringLiteral("畫面平移"));
    }
    if (keys == kShiftKey && crosshair_on && c.bars)
        out.projection = five_bar_projection(x, *c.view, *c.bars, c.last_bar, c.width, c.height[0]);
    return out;
}

std::array<QString, 3> ChartCursor::toggle_crosshair() {
    if (!crosshair_on) {
        crosshair_on = true;
        return crosshair_prompt();
    }
    crosshair_on = false;
    // Line drawing goes off too, since its points come from the cross-hair's read-out.
    draw_line_on = false;
    crosshair_x = kParkedAt;
    crosshair_y.fill(kParkedAt);
    cursor_slot = 1;
    return tips(QStringLiteral("取消十字線"));
}

std::array<QString, 3> ChartCursor::toggle_line_drawing() {
    if (draw_line_on) {
        draw_line_on = false;
        return tips(QString());
    }
    draw_line_on = true;
    // Without the cross-hair no move would update the point that a click stores.
    crosshair_on = true;
    return crosshair_prompt();
}

std::array<QString, 3> ChartCursor::unlock() {
    // The lock kinds stay, so the next lock step goes on from the kind reached before.
    lock_on.fill(false);
    return tips(QStringLiteral("取消鎖點"));
}

}  // namespace kavo
