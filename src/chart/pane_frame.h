#pragma once
// The frame every indicator pane paints in: the value store that the read-out and the chart's
// divergence lines read, the x of a bar (that of the candles above), the vertical scales, and the
// level lines with their values printed in the scale box beside the pane.

#include "chart/chart_figures.h"
#include "chart/chart_view.h"
#include "chart/pane_indicators.h"
#include "marketdata/bar_table.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace kavo {

inline constexpr int kPaneLastRow = 850;   // rows 1 to 850 hold values
inline constexpr int kPaneCountRow = 851;  // of column 3p: the rows the last paint of pane p filled
inline constexpr int kPaneColumns = 12;    // 3p + output; 9 + p a fourth output (DMI's ADXR)

// Single-precision cells, column 0 to 11 by row 0 to 851; nothing clears them between paints.
class PaneValues {
public:
    PaneValues() : cells_(size_t(kPaneColumns) * (kPaneCountRow + 1), 0.0f) {}
    float& at(int column, int row) { return cells_[size_t(column) * (kPaneCountRow + 1) + size_t(row)]; }
    float at(int column, int row) const { return cells_[size_t(column) * (kPaneCountRow + 1) + size_t(row)]; }
    // The row count of a column's pane, kept in row 851 (of column 3p; RSI and wRSI keep one for
    // their second column too).
    int row_count(int column) const { return int(at(column, kPaneCountRow)); }
    void set_row_count(int column, int count) { at(column, kPaneCountRow) = float(count); }

private:
    std::vector<float> cells_;
};

// Where one paint of a pane puts its bars, and what it is asked for.
struct PaneFrame {
    const BarTable* bars = nullptr;
    int bar_count = 0;  // the newest display bar
    int first_bar = 1;  // view_first_bar
    int last_bar = 0;   // view_last_bar
    int right_margin = 4;
    float bar_scale = 1.25f;
    float bar_unit = 112;
    float body_ratio = 0.75f;
    double chart_width = 0;   // W of the chart picture, which fixes the x of every bar
    double width = 0;         // of the pane picture
    double height = 0;        // H of the pane picture
    double scale_height = 0;  // HL of the scale box
    std::array<int16_t, 3> params{};  // n, m, s of the pane
    uint32_t level_colour = 0;        // chart_style 28
    uint32_t level_text_colour = 0;   // chart_style 8
    QString level_font;               // chart_style 9 without its style digit
    bool level_bold = false, level_italic = false;

    double pitch() const { return double(bar_scale) * double(bar_unit); }
    int pitch_twips() const;  // P: the pitch rounded
    int body_twips() const;   // B: the body width rounded
    int left(int bar) const;  // L(i)
    int centre(int bar) const;  // C(i)
};

// y(v) = H - 20 - (v - base) x scale.
struct PaneAxis {
    float scale = 0;
    float base = 0;
    double y(double value, double height) const { return height - 20 - (value - double(base)) * double(scale); }
};
PaneAxis percent_axis(double height);  // -5 to 105
PaneAxis cci_axis(double height);      // -250 to 250
// T' = T + a (T - S), S' = S - b (T' - S): the widened top enters the bottom's widening.
struct PaneRange {
    float top = 0, bottom = 0;
};
PaneRange widened_range(float top, float bottom, double a, double b);
// The data scale over the widened range; a zero range gives scale 1 (the volume pane's rule).
PaneAxis data_axis(float top, float bottom, double a, double b, double height);

// "0新細明體" of chart_style 9: the style digit and the font name.
void read_level_font(const QString& style, QString& font, bool& bold, bool& italic);

// One paint of one pane: what a calculator reads and where it draws and stores.
struct PaneContext {
    int pane = 0;  // 0 to 2
    const PaneFrame& frame;
    PaneValues& values;
    FigureCanvas& picture;    // P_d1_m(p)
    FigureCanvas& scale_box;  // P_d1_l(p)
    PaneAxis axis;            // the calculator's scale; copied to the view's pane_scale and pane_base
    bool axis_set = false;    // false: the calculator stopped before it scaled, the view keeps its own
    bool dotted = false;      // the pane's line style (set_pane_dotted / set_pane_solid)

    double y(double value) const { return axis.y(value, frame.height); }
    void set_axis(const PaneAxis& a) {
        axis = a;
        axis_set = true;
    }
    // A level line at `value`, `offset` twips above the base line, and its value in the scale box.
    void draw_pane_level(float value, double offset, uint32_t colour);
    // The levels in chart_style 28, dotted, each at (level - base) x scale.
    void draw_levels(std::initializer_list<float> levels);
    // A line series bar by bar from `first_bar` to the view's last bar: the segment of bar i runs
    // from (C(i) - P, y(row - 1)) to (C(i), y(row)), row = first_row + i - first_bar.
    void draw_series(int column, int first_row, int first_bar, uint32_t colour, int width = 1);
};

// The calculator of pane indicator 0 to 12; none for 13 and any other.
using PaneCalculator = void (*)(PaneContext&);
PaneCalculator pane_calculator(int indicator);

// The bar of row r of a pane whose row count is c: view_last_bar - (c - r).
inline int pane_row_bar(int last_bar, int row_count, int row) { return last_bar - (row_count - row); }

}  // namespace kavo
