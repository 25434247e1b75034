#pragma once
// The view of the main chart: which bars are visible, how wide a bar is and how prices map to
// heights. All lengths are twips; y grows downwards.

#include "marketdata/bar_book.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kavo {

struct ChartView {
    int16_t view_first_bar = 1;
    float view_bar_scale = 1.25f;
    float view_bar_unit = 112;
    float view_body_ratio = 0.75f;
    float view_body_width = 105;
    int16_t view_right_margin = 4;
    int view_span_width = 12005;
    float view_price_scale = 0;
    float view_price_base = 0;
    std::array<float, 4> pane_scale{};  // 0 the main chart, 1 to 3 the panes
    std::array<float, 4> pane_base{};

    float pitch() const { return view_bar_scale * view_bar_unit; }
    // Slot k of bar i counts leftwards from the right edge; the newest drawn bar has margin + 1.
    int slot(int bar, int last_bar) const { return last_bar + view_right_margin + 1 - bar; }
    double x_left(int bar, int last_bar, double width) const { return width - 80 - slot(bar, last_bar) * double(pitch()); }
    double x_centre(int bar, int last_bar, double width) const {
        return x_left(bar, last_bar, width) + view_body_width / 2.0;
    }
    double y(double price, double height) const { return height - (price - view_price_base) * view_price_scale; }
};

// The grid step for a scaled price range.
float price_axis_step(float range);

// Steps of every paint that fix the view: body width, first visible bar, price scale and base.
void fit_view(ChartView& view, const BarTable& bars, int last_bar, double height);

// Everything one paint of the main chart draws, placed in twips.
struct ChartFrame {
    struct Candle {
        int bar;
        double x_left, y_open, y_close, y_high, y_low;
        bool falling;  // open above close: green; otherwise red
        int buys = 0, sells = 0, flattens = 0;
    };
    struct GridLine {
        double y;
        QString label;
    };
    struct DaySeparator {
        double x;        // on the chart
        double label_x;  // on the strip under the chart
        QString date;
        // The date is written unless it would run into the next day's, newer, on the strip:
        // at long periods the days lie closer than their dates are wide.
        bool labelled = true;
    };
    struct Segment {
        double x1, y1, x2, y2;
        int number;
    };
    std::vector<GridLine> grid;
    std::vector<Candle> candles;
    std::vector<DaySeparator> days;
    int painted_slot_count = 0;
};

struct ChartInputs {
    const BarTable* bars = nullptr;
    int last_bar = 0;
    int period_index = 2;
    bool practice_mode = false;
    double width = 11655;      // of the chart picture
    double height = 5755;
    double mid_width = 15135;  // of the strip under the chart
};

ChartFrame layout_chart(ChartView& view, const ChartInputs& in);

// The quote header of one bar.
struct QuoteHeader {
    QString date;
    QString open, high, low, close;
    std::array<int, 4> ohlc_colour_entry{};  // chart_style entry: 42 equal, 43 above, 44 below
    std::optional<QString> diff;            // unchanged when the previous close is 0 or less
    int diff_colour_entry = 42;
    QString volume;
    QString last_diff;
    int last_diff_colour_entry = 42;
};

// `previous_day_close` is kept between calls, as the header keeps it.
std::optional<QuoteHeader> quote_header(const BarTable& bars, int count, int bar, int period_index,
                                        bool hide_dates, float& previous_day_close);

// The sums of the last n closes or volumes up to a bar, always divided by n.
float close_sma(const BarTable& bars, int n, int bar);
float volume_sma(const BarTable& bars, int n, int bar);

// The clock time five minutes ahead as hhmm, without a wrap at midnight.
int next_bar_time(int hh, int nn);

// Buttons that move and zoom the chart; they act on the view and on the bars' view range.
struct Navigation {
    static int page(const ChartView& view);
    static void zoom_in(ChartView& view);
    static void zoom_out(ChartView& view);
    static void forward_one(ChartView& view, BarViewRange& range, int bar_count);
    static void back_one(ChartView& view, BarViewRange& range);
    static void forward_page(ChartView& view, BarViewRange& range, int bar_count);
    static void back_page(ChartView& view, BarViewRange& range);
    static void newest(ChartView& view, BarViewRange& range, int bar_count);
    static void oldest(ChartView& view, BarViewRange& range);
};

// Where the chart row, the strip and the panes go for a count of visible panes.
struct PaneLayout {
    int chart_height;
    int mid_top;
    std::array<int, 3> pane_top;
    std::array<bool, 3> pane_visible;
};
PaneLayout pane_layout(int pane_count, int chart_height, int pane_height);

}  // namespace kavo

namespace kavo {

// The volume-pivot overlay: lines from heavy-volume pivots to the first bar that breaks them,
// and boxes over runs of at least eight bars whose bodies stay within 10 points.
struct PivotOverlay {
    struct Line {
        double x1, x2, y;
    };
    struct Box {
        double x1, y1, x2, y2;
    };
    std::vector<Line> lines;
    std::vector<Box> boxes;
};
PivotOverlay volume_pivot_lines(const ChartView& view, const BarTable& bars, int last_bar, double width,
                                double height);

// A practice mark's text: the count before its sign ("3▲", "2▼"); a single flatten shows "平"
// alone.
QString practice_mark_text(int count, char16_t sign);

}  // namespace kavo
