#pragma once
// The chart row, the strip under it and the three indicator panes of the main window, with the
// buttons that move, zoom and lay them out.

#include "chart/bollinger_overlay.h"
#include "chart/chart_cursor.h"
#include "chart/chart_marks.h"
#include "chart/chart_view.h"
#include "chart/pane_frame.h"
#include "chart/divergence_overlay.h"
#include "chart/moving_averages.h"
#include "chart/ui/picture_box.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPainter;
class QPushButton;

namespace kavo {

class ChartArea : public QWidget {
    Q_OBJECT
public:
    ChartArea(BarBook& bars, RunnerFlags& runner, const std::array<QString, 50>& chart_style, QWidget* parent = nullptr);

    ChartView& view() { return view_; }
    const ChartView& view() const { return view_; }
    BarBook& bars() { return bars_; }

    // Repaints the chart and the panes into their pictures; shows nothing on screen.
    void redraw_all();
    // Copies the back buffer onto the visible chart.
    void present_chart();
    void paint_price_chart();
    // Paints a run's marks onto the back buffer over the painted chart: the marks of the visible
    // bars in their order, then the price levels. Shows nothing on screen. Marks already painted
    // since the last paint of the chart go first, so that a run after a run paints them once.
    void paint_marks(const std::vector<BarMark>& marks, const std::vector<PriceLevelMark>& levels);
    // Paints pane 0 to 2 with the strategy's figures, scaled to their range, with the chart's
    // zoom and scroll; a pane that shows the program indicator is cleared first, any other gets
    // them over what it shows.
    void paint_program_pane(int pane);
    // The value read-out of the main chart (area -1) or of pane 0 to 2.
    void show_value_readout(int area, const std::array<ValueReadout, 3>& lines);
    QLabel* value_label(int area, int line) const { return value_labels_[size_t(area + 1)][size_t(line)]; }
    // The information rows L_disp_txt 0 to 21 beside the chart.
    static constexpr int kInfoRowCount = 22;
    QLabel* info_label(int row) const { return info_labels_[size_t(row)]; }

    // Places every picture for the main window's size in twips.
    void apply_window_size(double width, double height);

    int pane_count() const { return pane_count_; }
    int chart_height() const { return chart_height_; }
    int pane_height() const { return pane_height_; }
    int chart_width() const { return chart_width_; }
    void set_pane_labels(const std::array<QString, 3>& labels);
    void set_pane_label(int pane, const QString& label);
    // Clears pane 0 to 2 and paints what its indicator shows, then its read-out.
    void repaint_pane(int pane);
    // The panes' values of their last paint (read-out, divergence lines, cross-hair locks), and
    // the panes' parameters: entry p + 3k is parameter k + 1 of pane p (the settings' own array).
    PaneValues pane_values;
    const std::array<int16_t, 9>* pane_params = nullptr;
    // The read-out of pane 0 to 2 (area -1: the program's values of the main chart) at a bar.
    void show_pane_values(int area, int bar);
    // Pair 0 to 3 of pane 0 to 2 beside it: the name and the value of the pane's output.
    QLabel* pane_name_label(int pane, int pair) const { return pane_pair_labels_[size_t(pane)][size_t(pair)][0]; }
    QLabel* pane_output_label(int pane, int pair) const { return pane_pair_labels_[size_t(pane)][size_t(pair)][1]; }
    // What the strategy's run left for an area at a bar, which every read-out refreshes: its
    // information rows, and its values of the main chart or of a pane showing the program.
    std::function<void(int area, int bar)> program_rows_at;
    std::function<void(int area, int bar)> program_values_at;
    // Whether the last run left values of the main chart's program plots, which every pane paint
    // reads out too.
    std::function<bool()> main_chart_has_program_values;

    // Navigation and toggles, as their buttons do.
    void zoom_in();
    void zoom_out();
    void forward_one();
    void back_one();
    void forward_page();
    void back_page();
    void newest();
    void oldest();
    void more_panes();
    void fewer_panes();
    void toggle_volume_pivots();
    void toggle_trend_lines();
    void toggle_bollinger();
    void toggle_divergence();
    void toggle_patterns();
    void toggle_consolidation_boxes();
    void clear_drawings();

    const QImage& back_buffer() const { return main_m_; }
    PictureBox* visible_chart() { return main_s_; }
    PictureBox* navigation_strip() { return mid_; }
    PictureBox* readout_strip() { return main_r_; }
    PictureBox* pane_picture(int pane) { return pane_m_[size_t(pane)]; }
    PictureBox* pane_scale_box(int pane) { return pane_l_[size_t(pane)]; }  // P_d1_l
    PictureBox* pane_value_box(int pane) { return pane_r_[size_t(pane)]; }  // P_d1_r

    // The buttons of the toolbar beside the chart, over the chart and of the navigation strip;
    // each keeps its form name as objectName().
    struct Tools {
        QPushButton* online = nullptr;          // C_online
        QPushButton* period = nullptr;          // C_min
        QPushButton* zoom_in = nullptr;         // C_zoom_in
        QPushButton* zoom_out = nullptr;        // C_zoom_out
        QPushButton* crosshair = nullptr;       // C_cross
        QPushButton* line = nullptr;            // C_line
        QPushButton* unlock = nullptr;          // C_unlock
        QPushButton* clear = nullptr;           // C_cls
        QPushButton* history = nullptr;         // C_hist
        QPushButton* averages = nullptr;        // C_ma_setup
        QPushButton* trend_line = nullptr;      // C_kline
        QPushButton* bollinger = nullptr;       // C_bol
        QPushButton* divergence = nullptr;      // C_bali
        QPushButton* volume_pivots = nullptr;   // C_kstylus
        QPushButton* line_colour = nullptr;     // C_color
        QPushButton* reload = nullptr;          // C_reload
        QPushButton* program_open = nullptr;    // C_prg_open
        QPushButton* program_cancel = nullptr;  // C_prg_cancle
        QPushButton* program_exec = nullptr;    // C_prg_exec
        QPushButton* editor = nullptr;          // C_wln
        QPushButton* backtest = nullptr;        // C_perform
        QPushButton* messages = nullptr;        // C_msg
        QPushButton* message_sender = nullptr;  // C_cust
        QPushButton* bulletins = nullptr;       // C_board
        QPushButton* sniper = nullptr;          // C_dtrade
        QPushButton* practice = nullptr;        // C_test
        QPushButton* next_bar = nullptr;        // C_skip, a practice step
        QPushButton* product = nullptr;         // C_prod
        QPushButton* settings = nullptr;        // C_sys
        QPushButton* oldest = nullptr;          // C_top
        QPushButton* back_page = nullptr;       // C_bb
        QPushButton* back_one = nullptr;        // C_b1
        QPushButton* forward_one = nullptr;     // C_f1
        QPushButton* forward_page = nullptr;    // C_ff
        QPushButton* newest = nullptr;          // C_last
        QPushButton* more_panes = nullptr;      // C_up
        QPushButton* fewer_panes = nullptr;     // C_down
    };
    const Tools& tools() const { return tools_; }
    QLabel* clock_label() const { return clock_; }
    QLabel* product_label() const { return product_; }
    QComboBox* product_combo() const { return product_combo_; }
    QLabel* online_lamp() const { return lamp_; }
    QLabel* period_caption() const { return period_caption_; }
    QLabel* error_label() const { return error_label_; }
    QLabel* volume_label() const { return volume_label_; }        // L_qty_num
    QLabel* last_change_label() const { return last_diff_label_; }  // L_last_diff
    QLabel* pane_name(int pane) const { return pane_names_[size_t(pane)]; }  // L_d1_name
    void choose_line_colour();

    bool online_mode = false;
    bool practice_mode = false;
    bool practice_hide_dates = false;
    bool crosshair_on = false;
    // The overlay toggles C_kline, C_bol, C_bali and C_kstylus; the pattern names and the
    // consolidation boxes are switched by a right click on C_kline and C_kstylus.
    bool trend_lines_on = false;
    bool bollinger_on = false;
    bool divergence_on = false;
    bool volume_pivots_on = false;
    bool pattern_display = false;
    bool consolidation_boxes_on = false;
    long chart_back_colour = 0;
    int crosshair_x = -80;
    std::array<int, 4> crosshair_y{-80, -80, -80, -80};
    // Whether a strategy runs, once one can; while it does, navigation asks for its rerun
    // instead of presenting the bare chart.
    std::function<bool()> strategy_running;
    // The indicator each pane shows, and the strategy's figures of a pane, read at every paint.
    std::array<int, 3> pane_indicator{};
    std::function<PaneFigures(int pane)> pane_figures;
    bool bar_slots_reset = false;

    // Bollinger band: the band's rows of its last paint, which the cross-hair reads out for a bar
    // slot.
    BollingerValues bollinger_values;
    std::array<QString, 4> bollinger_readout(int slot) const;
    // After a run recoloured candles: the band, then the divergence lines, over the back buffer.
    void repaint_band_overlays();
    // Moving averages: their settings, read at every paint, and the labels L_ma 0 to 5.
    MaSettings ma_settings;
    QLabel* ma_label(int average) const { return ma_labels_[size_t(average)]; }
    // The captions for the bar under the cross-hair; a bar below 1 becomes 1, also for the caller.
    void show_ma_values(int& bar);
    // Draws the simple averages around a bar whose candle a strategy painted over.
    void paint_ma_segments(int bar);
    // Paints the averages again over what the back buffer holds.
    void repaint_averages();

signals:
    // The view moved while a strategy runs: its rerun draws and presents the chart.
    void rerun_requested();

private:
    void toggle(bool& flag, QPushButton* button);
    // The overlays of the price chart, in their painting order; each kind in a file of its own.
    // chart_area_averages.cpp: the moving averages over the candles.
    void paint_averages(QPainter& chart);
    // chart_area_cursor.cpp: the user's drawn lines.
    void paint_drawn_lines(QPainter& chart);
    // chart_area_trends.cpp: the trend lines (mode 1 over the candles, 2 under them), a candle's
    // pattern name and the consolidation boxes.
    void paint_trend_overlay(QPainter& chart, int mode);
    void paint_candle_pattern(QPainter& chart, int bar);
    void paint_boxes(QPainter& chart);
    // chart_area_bands.cpp: the divergence lines, then the Bollinger band, each under its toggle.
    void paint_band_overlays(QPainter& chart);
    void paint_bands(QPainter& chart, bool divergence, bool bollinger, bool band_first);
    // chart_area_panes.cpp: the indicator of pane 0 to 2 through its calculator.
    void paint_pane_indicator(int pane);
    void make_pane_readout_labels();
    void navigate(const std::function<void()>& step);
    void place_panes();
    void show_quote_header(int bar);
    QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& tip, double left,
                        double top, double width, double height);

    BarBook& bars_;
    RunnerFlags& runner_;
    const std::array<QString, 50>& chart_style_;
    ChartView view_;
    QImage main_m_;
    int pane_count_ = 3;
    int chart_height_ = 5755;
    int pane_height_ = 1200;
    int chart_width_ = 11655;
    double window_width_ = 15360;
    int remembered_width_ = 11320;
    float previous_day_close_ = 0;
    bool marks_painted_ = false;  // the back buffer holds a run's marks
    int painted_slot_count_ = 0;  // the slot of the left-most bar the last paint drew
    std::array<bool, 3> program_painted_{};  // a pane holds a run's figures since its last paint

    PictureBox* top_ = nullptr;
    PictureBox* main_l_ = nullptr;
    PictureBox* main_s_ = nullptr;
    PictureBox* main_r_ = nullptr;
    PictureBox* mid_ = nullptr;
    std::array<PictureBox*, 3> pane_l_{};
    std::array<PictureBox*, 3> pane_m_{};
    std::array<PictureBox*, 3> pane_r_{};
    std::array<QLabel*, 3> pane_names_{};
    QLabel* date_label_ = nullptr;
    std::array<QLabel*, 4> ohlc_labels_{};
    QLabel* diff_label_ = nullptr;
    QLabel* volume_label_ = nullptr;
    QLabel* last_diff_label_ = nullptr;
    Tools tools_;
    QLabel* clock_ = nullptr;
    QLabel* product_ = nullptr;
    QLabel* lamp_ = nullptr;
    QComboBox* product_combo_ = nullptr;
    QLabel* period_caption_ = nullptr;
    QLabel* error_label_ = nullptr;
    std::array<std::array<QLabel*, 3>, 4> value_labels_{};  // the main chart's, then each pane's
    std::array<QLabel*, kInfoRowCount> info_labels_{};
    std::array<std::array<std::array<QLabel*, 2>, 4>, 3> pane_pair_labels_{};  // name, value

    // The cross-hair, lock points, drawn lines and panning (chart_area_cursor.cpp).
public:
    // C_cross, C_line and C_unlock.
    void toggle_crosshair();
    void toggle_line_drawing();
    void unlock_points();
    // A mouse event of the chart picture (area 0) or of pane 0 to 2 (areas 1 to 3).
    void cursor_event(int area, QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers keys, QPointF twips);
    const ChartCursor& cursor() const { return cursor_; }
    const ChartDrawnLines& drawn_lines() const { return cursor_.drawn_lines; }
    void drop_oldest_bars(int k) { cursor_.drawn_lines.drop_oldest_bars(k); }
    QLabel* tip_label(int i) const { return tips_[size_t(i)]; }
    QLabel* cross_label(int area) const { return cross_labels_[size_t(area)]; }
    QWidget* cross_line_x(int area) const { return cross_x_[size_t(area)]; }
    QWidget* cross_line_y(int area) const { return cross_y_[size_t(area)]; }
    QWidget* projection_line(int i) const { return projection_lines_[size_t(i)]; }
    QLabel* projection_label(int i) const { return projection_labels_[size_t(i)]; }

signals:
    // Every read-out of the cross-hair: the bar under the mouse, not cut to the view, and its slot.
    void crosshair_moved(int bar, int slot);
    // A right click in cross-hair mode; the debug panel is the window's.
    void debug_panel_toggled();
    void crosshair_switched_off();

private:
    void build_cursor_tools();
    CursorContext cursor_context() const;
    void show_tips(const std::array<QString, 3>& texts);
    void apply_cursor(const CursorResponse& r);
    void redraw_panes();
    void hide_projection();
    // The band, pane, moving-average and program read-outs of the bar under the cursor.
    void crosshair_readouts(int& bar, int slot);

    ChartCursor cursor_;
    std::array<QLabel*, 3> tips_{};            // L_tip
    std::array<QLabel*, 4> cross_labels_{};    // L_cross
    std::array<QWidget*, 4> cross_x_{};        // Line_x
    std::array<QWidget*, 4> cross_y_{};        // Line_y
    std::array<QWidget*, 2> projection_lines_{};   // Line2, Line3
    std::array<QLabel*, 2> projection_labels_{};   // L_line2, L_line3
    // Moving averages.
    void make_ma_labels();
    void apply_ma_labels(const MaLabels& labels);
    MaPicture ma_picture() const;
    std::array<QLabel*, kMaCount> ma_labels_{};
    MaValues ma_values_;
};

}  // namespace kavo
