#pragma once
// The mouse tools of the price chart: the cross-hair with its lock points, the user's drawn
// lines, panning by a drag and the five-bar projection. The state machine here is fed with the
// events of the chart picture (area 0) and of the three panes (areas 1 to 3) and answers with
// what the window shows; it draws and moves nothing itself. All lengths are twips, y down.

#include "chart/chart_figures.h"
#include "chart/chart_view.h"

#include <QPointF>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace kavo {

inline constexpr int kDrawnLineLimit = 50;
inline constexpr int kParkedAt = -80;

struct ChartDrawnLine {
    int kind = 0;  // 0 the segment between the points, 1 the whole line through them
    int bar1 = 0;  // rows of display_bars as it was when the line was drawn
    float price1 = 0;
    int bar2 = 0;
    float price2 = 0;
    long colour = 0;  // red in the low byte
};

struct ChartDrawnLines {
    int count = 0;
    std::array<ChartDrawnLine, kDrawnLineLimit + 1> rows{};  // 1 to count; 0 unused
    // The oldest k bars left the table: the lines stay on their bars, those of bars gone at
    // rows 0 and below, and keep their numbers, by which strategies read them.
    void drop_oldest_bars(int k) {
        for (int n = 1; n <= count; ++n) {
            rows[std::size_t(n)].bar1 -= k;
            rows[std::size_t(n)].bar2 -= k;
        }
    }
};

struct CursorSegment {
    double x1 = kParkedAt, y1 = kParkedAt, x2 = kParkedAt, y2 = -180;
    bool operator==(const CursorSegment&) const = default;
};

// The line through two points, cut at the picture's edges: from x = 50 to W - 80 when it runs
// flatter than 45 degrees, else from y = 40 to the picture's height. Coinciding points give none.
std::optional<CursorSegment> line_across(double x1, double y1, double x2, double y2, double width, double height);

// Where a line's number is printed, for the second end of what was drawn.
QPointF drawn_line_number_at(QPointF second_end, double height);

// A drawn line as the chart paints it: the segment, or the whole line between the chart's edges.
struct DrawnLineStroke {
    CursorSegment ends;
    QPointF number_at;
    bool visible = true;  // an extended line whose points coincide has no direction
};
DrawnLineStroke drawn_line_stroke(const ChartDrawnLine& line, const ChartView& view, int last_bar, double width,
                                  double height);
// Paints every drawn line and its number, as the chart paint does after the averages.
void draw_user_lines(FigureCanvas& canvas, const ChartDrawnLines& lines, const ChartView& view, int last_bar,
                     double width, double height);

// The view after a pan drag from start_x to end_x; nothing moves for less than a whole pitch.
struct PanMove {
    bool moved = false;
    int last_bar = 0;
    int right_margin = 0;
};
PanMove pan_view(int start_x, int end_x, const ChartView& view, int last_bar, int bar_count);

// The two lines of the five-bar projection of the 5-bar average of closes.
struct Projection {
    double x0 = 0, x1 = 0;
    float p = 0, q = 0;
    double y_p = 0, y_q = 0;
    QString p_text, q_text;  // "0.0"
};
// None outside the stored bars.
std::optional<Projection> five_bar_projection(double x, const ChartView& view, const BarTable& bars, int last_bar,
                                             double width, double height);

// Key state as the events give it: 0 none, 1 Shift, 2 Ctrl; combinations add up.
enum CursorKeys { kNoKey = 0, kShiftKey = 1, kCtrlKey = 2 };
enum class CursorButton { Left, Right, Other };

// What the window around the cursor is made of, read at every event.
struct CursorContext {
    const ChartView* view = nullptr;
    const BarTable* bars = nullptr;  // display_bars
    int last_bar = 0;
    double width = 0;                 // of the chart picture; the panes are as wide
    std::array<double, 4> height{};   // of the chart picture and of each pane
    long line_colour = 0;             // the back colour of C_color
    // The value of output 1 to 3 of pane area 2 or 3 at the cursor's slot; none: the lock keeps
    // the mouse's height.
    std::function<std::optional<float>(int area, int output, int slot)> pane_value;
};

// The answer to one event.
struct CursorResponse {
    std::optional<std::array<QString, 3>> tips;  // L_tip 0 to 2
    bool debug_panel_toggled = false;

    // The cross-hair read-out of a move.
    bool readout = false;
    int area = 0;
    int bar = 0;           // the bar under the mouse, before it is cut to the view
    int readout_bar = 0;   // cut to view_last_bar, for the quote header and the value read-outs
    int slot = 1;
    std::optional<double> column_x;  // the vertical lines move to this x
    double row_y = 0;                // the area's horizontal line (a pane's is 20 above the point)
    double label_top = 0;            // of the area's value label
    QString label_text;
    std::vector<int> parked_rows;    // areas whose horizontal line goes to -80

    // XOR drawings on the area's picture, in their order: each draws once more what it erases.
    struct XorLine {
        int area;
        CursorSegment line;
    };
    std::vector<XorLine> xor_lines;
    struct Band {
        double x_from, x_to;
    };
    std::vector<Band> xor_bands;  // on the chart, from its height - 500 to its height

    // A completed line drawn with the copy pen, with its number on the chart.
    struct Stroke {
        int area;
        CursorSegment line;
        long colour;
        std::optional<int> number;
        QPointF number_at;
    };
    std::optional<Stroke> stroke;
    bool line_refused = false;  // the table holds its 50 lines

    bool pan_ended = false;
    PanMove pan;
    std::optional<Projection> projection;
};

class ChartCursor {
public:
    bool crosshair_on = false;
    bool draw_line_on = false;
    bool pan_drag = false;
    int crosshair_x = kParkedAt;
    std::array<int, 4> crosshair_y{kParkedAt, kParkedAt, kParkedAt, kParkedAt};
    int cursor_slot = 1;
    long cursor_point_x = 0, cursor_point_y = 0;
    std::array<bool, 4> lock_on{};
    std::array<int, 4> lock_kind{};
    std::array<int, 4> line_state{};
    std::array<QPointF, 4> first_point{};
    std::array<CursorSegment, 4> preview_ends{};
    int pan_start_x = 0, pan_end_x = 0;
    std::pair<int, int> pan_band_edges{kParkedAt, -100};
    ChartDrawnLines drawn_lines;

    CursorResponse move(const CursorContext& c, int area, CursorButton button, int keys, double x, double y);
    CursorResponse press(const CursorContext& c, int area, CursorButton button, int keys, double x, double y);
    CursorResponse release(const CursorContext& c, int area, CursorButton button, int keys, double x, double y);

    // The buttons C_cross, C_line and C_unlock; what each shows beyond the tips is the window's.
    std::array<QString, 3> toggle_crosshair();
    std::array<QString, 3> toggle_line_drawing();
    std::array<QString, 3> unlock();

private:
    void readout(const CursorContext& c, int area, double x, double y, CursorResponse& out);
    void preview(const CursorContext& c, int area, const CursorSegment& to, CursorResponse& out);
    void pan_band(int x_from, int x_to, CursorResponse& out);
    void lock_step(int area, CursorResponse& out);
    void place_point(const CursorContext& c, int area, int keys, CursorResponse& out);
    void cancel_line(const CursorContext& c, int area, CursorResponse& out);
};

}  // namespace kavo
