/*
 * Turns bars and indicator values into positions in a pane, draws level lines and value series
 * there, and maps an indicator number to its calculator. A calculator and the drawing methods
 * share one PaneContext: the axis set in it converts values to heights, and its dotted flag picks
 * the line style. So the axis must be set before levels or series are drawn, and a series' rows
 * must already be stored.
 */
#include "chart/pane_frame.h"

#include "chart/pane_calculators.h"
#include "common/basic_number.h"

#include <cmath>

namespace kavo {

namespace {

// CInt: to the nearest whole number, a half to the even one (the default rounding mode).
int whole(double v) { return int(std::nearbyint(v)); }

constexpr int kLevelPoints = 9;

}  // namespace

int PaneFrame::pitch_twips() const { return whole(pitch()); }
int PaneFrame::body_twips() const { return whole(pitch() * double(body_ratio)); }
// Only the finished product is rounded, so rounding errors do not add up from bar to bar. With a
// pitch of 140 and a margin of 4, the last bar starts 5 x 140 = 700 twips left of chart_width -
// 80.
int PaneFrame::left(int bar) const { return whole((chart_width - 80) - pitch() * (right_margin + last_bar - bar + 1)); }
int PaneFrame::centre(int bar) const { return whole(left(bar) + body_twips() / 2.0); }

PaneAxis percent_axis(double height) { return {to_single((height - 40) / 110), -5.0f}; }
PaneAxis cci_axis(double height) { return {to_single((height - 40) / 500), -250.0f}; }

PaneRange widened_range(float top, float bottom, double a, double b) {
    // With top 100, bottom 0 and both factors 0.05, the top becomes 105 and the bottom -5.25, not
    // -5.
    const float widened_top = to_single(top + a * (double(top) - bottom));
    return {widened_top, to_single(bottom - b * (double(widened_top) - bottom))};
}

PaneAxis data_axis(float top, float bottom, double a, double b, double height) {
    const PaneRange r = widened_range(top, bottom, a, b);
    const double range = double(r.top) - r.bottom;
    if (range == 0) return {1.0f, r.bottom};
    return {to_single((height - 40) / range), r.bottom};
}

void read_level_font(const QString& style, QString& font, bool& bold, bool& italic) {
    if (style.isEmpty()) return;
    font = style.mid(1);
    switch (style[0].unicode()) {
    case u'0': bold = italic = false; break;
    case u'1': bold = true, italic = false; break;
    case u'2': bold = italic = true; break;
    case u'3': bold = false, italic = true; break;
    default: break;  // the box keeps what it had
    }
}

void PaneContext::draw_pane_level(float value, double offset, uint32_t colour) {
    const double line_y = frame.height - 20 - offset;
    picture.line({10, line_y}, {frame.width, line_y}, FigurePen{1, dotted ? 2 : 0, colour});
    QString digits = single_text(value);
    // Counted before the blank is added: each character moves the start 90 twips left, so "80"
    // starts at 1130 and "100" at 1040, and the right ends line up.
    const int k = int(digits.size()) - (digits.startsWith(u'-') ? 1 : 0);
    const double x = 590 + (8 - k) * 90;
    const double y = std::max(40.0, frame.scale_height - 100 - offset);
    if (!digits.startsWith(u'-')) digits.prepend(u' ');
    scale_box.text({x, y}, digits, frame.level_font, kLevelPoints, frame.level_bold, frame.level_italic,
                   frame.level_text_colour);
}

void PaneContext::draw_levels(std::initializer_list<float> levels) {
    dotted = true;
    // The offset comes from the current axis.
    for (const float level : levels) draw_pane_level(level, (double(level) - axis.base) * axis.scale, frame.level_colour);
    dotted = false;
}

void PaneContext::draw_series(int column, int first_row, int first_bar, uint32_t colour, int width) {
    const int p = frame.pitch_twips();
    const FigurePen pen{width, dotted ? 2 : 0, colour};
    for (int bar = first_bar; bar <= frame.last_bar; ++bar) {
        const int row = first_row + bar - first_bar;
        // Row - 1 is read as well, so a first_row of 1 starts its line from whatever row 0 holds.
        if (row < 1 || row > kPaneCountRow - 1) break;
        const double x = frame.centre(bar);
        picture.line({x - p, y(values.at(column, row - 1))}, {x, y(values.at(column, row))}, pen);
    }
}

PaneCalculator pane_calculator(int indicator) {
    switch (indicator) {
    case kPaneVolume: return paint_volume_pane;
    case kPaneKd: return paint_kd_pane;
    case kPaneMacd: return paint_macd_pane;
    case kPaneRsi: return paint_rsi_pane;
    case kPaneWrsi: return paint_wrsi_pane;
    case kPaneWr: return paint_wr_pane;
    case kPaneBias: return paint_bias_pane;
    case kPaneMtm: return paint_mtm_pane;
    case kPaneObv: return paint_obv_pane;
    case kPanePsy: return paint_psy_pane;
    case kPaneDmi: return paint_dmi_pane;
    case kPaneVk: return paint_vk_pane;
    case kPaneCci: return paint_cci_pane;
    default: return nullptr;
    }
}

}  // namespace kavo
