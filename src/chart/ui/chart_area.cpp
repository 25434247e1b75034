/*
 * Builds the chart window's widgets, lays them out in twips and paints the price chart, its
 * indicator panes and the marks of a strategy. The price chart is painted into the buffer main_m_
 * and reaches the screen only when present_chart copies it to main_s_; the panes and side strips
 * are painted directly on their own images. A change of size or pane count therefore runs
 * place_panes, which makes a new blank buffer, then redraw_all, then present_chart. Navigation
 * changes the view first and then redraws, and leaves the copying out while a strategy is running.
 */
#include "chart/ui/chart_area.h"

#include "chart/chart_figures.h"
#include "chart/ui/figure_painter.h"
#include "common/basic_number.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kavo {

namespace {

constexpr int kChartTop = 360;
// Bars before the first visible one whose figures are still painted, as the log's replay does.
constexpr int kFigureBarsBefore = 100;
const QColor kGrey(128, 128, 128);

// A painter that draws in twips.
class TwipsPainter : public QPainter {
public:
    // The scale is set once here, so whatever is drawn through this painter takes twips. The font
    // size must be given in twips as well, because the scale shrinks text along with everything
    // else.
    explicit TwipsPainter(QImage* image) : QPainter(image) {
        scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
        QFont text = font();
        text.setPixelSize(int(11 * kTwipsPerPixel));  // 11 pixels on screen
        setFont(text);
    }
    // The corners may come in any order. Equal corners still give a block of one pixel, so a
    // candle whose open equals its close keeps a visible body.
    void box(double x1, double y1, double x2, double y2, const QColor& colour) {
        // A filled box covers both corners, as the original draws it.
        fillRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized().adjusted(0, 0, kTwipsPerPixel, kTwipsPerPixel), colour);
    }
    void line(double x1, double y1, double x2, double y2, const QColor& colour, Qt::PenStyle style = Qt::SolidLine) {
        QPen pen(colour, 0, style);  // cosmetic: one pixel whatever the scale
        setPen(pen);
        drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    // x and y are the top left corner of the text, not its baseline. Text longer than the 6000
    // twips runs on instead of being cut.
    void print(double x, double y, const QString& text, const QColor& colour) {
        setPen(colour);
        drawText(QRectF(x, y, 6000, 600), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    }
};

// A line of the scale strips' text, in twips.
constexpr double kPaneLabelHeight = 190;

// The parent widget owns the label and deletes it; the returned pointer is only for later access.
QLabel* header_label(QWidget* parent, const char* name, double left, double width) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(twips(left, 60, width, 255));
    return label;
}

}  // namespace

// Creates the widgets in groups and joins the buttons to their handlers. Several widgets get no
// position here, or only a provisional one, because apply_window_size at the end places them; it
// also paints, so it has to stay the last step.
ChartArea::ChartArea(BarBook& bars, RunnerFlags& runner, const std::array<QString, 50>& chart_style, QWidget* parent)
    : QWidget(parent), bars_(bars), runner_(runner), chart_style_(chart_style) {
    setObjectName(QStringLiteral("chart_area"));
    top_ = new PictureBox(QStringLiteral("P_top"), this);
    top_->set_background(QColor(0, 0, 0));
    main_l_ = new PictureBox(QStringLiteral("P_main_l"), this);
    main_s_ = new PictureBox(QStringLiteral("P_main_s"), this);
    main_s_->setFocusPolicy(Qt::StrongFocus);
    main_r_ = new PictureBox(QStringLiteral("P_main_r"), this);
    mid_ = new PictureBox(QStringLiteral("P_mid"), this);
    mid_->set_background(QColor(32, 32, 32));
    for (int k = 0; k < 3; ++k) {
        pane_l_[k] = new PictureBox(QStringLiteral("P_d1_l_%1").arg(k), this);
        pane_m_[k] = new PictureBox(QStringLiteral("P_d1_m_%1").arg(k), this);
        pane_r_[k] = new PictureBox(QStringLiteral("P_d1_r_%1").arg(k), this);
        pane_names_[k] = new QLabel(pane_l_[k]);
        pane_names_[k]->setObjectName(QStringLiteral("L_d1_name_%1").arg(k));
        pane_names_[k]->setStyleSheet(QStringLiteral("color: yellow;"));
        pane_names_[k]->setGeometry(twips(60, 30, 1400, 255));
    }
    // The information rows beside the chart; strategies and the read-outs write them.
    for (int r = 0; r < kInfoRowCount; ++r) {
        auto* label = new QLabel(main_r_);
        label->setObjectName(QStringLiteral("L_disp_txt_%1").arg(r));
        label->setGeometry(twips(60, 30 + r * 255, 1875, 255));
        // A label normally lets its parent show through. Without this the black Window colour set
        // below would not appear.
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Window, Qt::black);
        label->setPalette(palette);
        info_labels_[size_t(r)] = label;
    }
    // The main chart's read-out takes the rows 19 to 21 beside the chart; a pane's lies beside it.
    for (int i = 0; i < 3; ++i) value_labels_[0][size_t(i)] = info_labels_[size_t(19 + i)];
    // Area 0 is the main chart, so area 1 to 3 belong to pane 0 to 2. These labels start hidden
    // and show_value_readout reveals them, while those of area 0 are the information rows
    // themselves and stay visible.
    for (int area = 1; area < 4; ++area) {
        for (int i = 0; i < 3; ++i) {
            auto* label = new QLabel(pane_r_[size_t(area - 1)]);
            label->setObjectName(QStringLiteral("L_pane_value_%1_%2").arg(area - 1).arg(i));
            label->setGeometry(twips(60, 30 + i * 255, 1900, 255));
            label->hide();
            value_labels_[size_t(area)][size_t(i)] = label;
        }
    }
    make_pane_readout_labels();

    date_label_ = header_label(top_, "L_date", 1560, 2000);
    const char* ohlc_names[] = {"L_o_num", "L_h_num", "L_l_num", "L_c_num"};
    const QString ohlc_captions[] = {QStringLiteral("開"), QStringLiteral("高"), QStringLiteral("低"), QStringLiteral("收")};
    // Each price takes 1500 twips: 250 for the caption, 1200 for the number and 50 of space. For i
    // = 1 the caption starts at 5200 and the number runs from 5450 to 6650, just short of the next
    // caption at 6700.
    for (int i = 0; i < 4; ++i) {
        auto* caption = header_label(top_, "", 3700 + i * 1500, 250);
        caption->setText(ohlc_captions[i]);
        caption->setStyleSheet(QStringLiteral("color: rgb(192,192,192);"));
        ohlc_labels_[i] = header_label(top_, ohlc_names[i], 3950 + i * 1500, 1200);
    }
    diff_label_ = header_label(top_, "L_diff", 9700, 2100);
    auto* volume_caption = header_label(top_, "", 11850, 300);
    volume_caption->setText(QStringLiteral("量"));
    volume_caption->setStyleSheet(QStringLiteral("color: rgb(192,192,192);"));
    volume_label_ = header_label(top_, "L_qty_num", 12150, 600);
    // Right-aligned short of the clock, which starts at 13500: a change of three digits and its
    // decimals ends before the time.
    last_diff_label_ = header_label(top_, "L_last_diff", 12760, 680);
    last_diff_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    volume_label_->setStyleSheet(QStringLiteral("color: yellow;"));
    date_label_->setStyleSheet(QStringLiteral("color: white;"));

    // The toolbar: two columns of square buttons, then one column of wide ones.
    struct Tool {
        // A pointer to the field of Tools that receives the button, so one loop can create the
        // buttons and store each in its own field.
        QPushButton* Tools::*member;
        const char* name;
        const char16_t* text;
        const char16_t* tip;
    };
    const Tool squares[][2] = {
        {{&Tools::online, "C_online", u"連", u"連線"}, {&Tools::period, "C_min", u"週", u"K線週期"}},
        {{&Tools::zoom_in, "C_zoom_in", u"＋", u"放大"}, {&Tools::zoom_out, "C_zoom_out", u"－", u"縮小"}},
        {{&Tools::crosshair, "C_cross", u"十", u"十字線"}, {&Tools::line, "C_line", u"／", u"畫線"}},
        {{&Tools::unlock, "C_unlock", u"解", u"解除鎖定"}, {&Tools::clear, "C_cls", u"清", u"清除畫面"}},
        {{&Tools::history, "C_hist", u"歷", u"歷史資料"}, {&Tools::averages, "C_ma_setup", u"均", u"均線設定"}},
        {{&Tools::trend_line, "C_kline", u"趨", u"趨勢線（右鍵：K線型態）"}, {&Tools::bollinger, "C_bol", u"布", u"布林通道"}},
        {{&Tools::divergence, "C_bali", u"背", u"背離"}, {&Tools::volume_pivots, "C_kstylus", u"量", u"量能轉折（右鍵：整理區間）"}},
        {{&Tools::line_colour, "C_color", u"色", u"畫線顏色"}, {&Tools::reload, "C_reload", u"重", u"重新下載"}},
    };
    // Counts on through all three groups of buttons. The squares take rows 0 to 7, the wide ones 8
    // to 13 and the last pair row 14, which starts at 14 * 360 = 5040 and ends at 5415. A row
    // added above moves all that follow.
    int row = 0;
    for (const auto& pair : squares) {
        for (int column = 0; column < 2; ++column) {
            const Tool& t = pair[column];
            tools_.*t.member = button(main_l_, t.name, QString::fromUtf16(t.text), QString::fromUtf16(t.tip), column * 360,
                                      row * 360, 375, 375);
        }
        ++row;
    }
    const Tool wide[] = {{&Tools::program_open, "C_prg_open", u"開啟", u"開啟策略程式"},
                         {&Tools::program_cancel, "C_prg_cancle", u"取消", u"取消策略程式"},
                         {&Tools::program_exec, "C_prg_exec", u"執行", u"執行或停止策略"},
                         {&Tools::editor, "C_wln", u"編輯", u"策略編輯器"},
                         {&Tools::backtest, "C_perform", u"回測", u"回測視窗"},
                         {&Tools::messages, "C_msg", u"訊息", u"訊息視窗"}};
    for (const Tool& t : wide) {
        // row++ gives its old value to this button's position and moves on for the next, so the
        // first wide button lies at 8 * 360 = 2880.
        tools_.*t.member = button(main_l_, t.name, QString::fromUtf16(t.text), QString::fromUtf16(t.tip), 0, row++ * 360, 735, 375);
    }
    // The messages' two other windows, under 訊息.
    const Tool message_squares[] = {{&Tools::message_sender, "C_cust", u"送", u"發送即時訊息"},
                                    {&Tools::bulletins, "C_board", u"告", u"站務公告"}};
    for (int column = 0; column < 2; ++column) {
        const Tool& t = message_squares[column];
        tools_.*t.member = button(main_l_, t.name, QString::fromUtf16(t.text), QString::fromUtf16(t.tip), column * 360,
                                  row * 360, 375, 375);
    }
    // Buttons whose windows and tools arrive later stay disabled until then.
    for (QPushButton* later : {tools_.online, tools_.period, tools_.history,
                               tools_.averages, tools_.reload,
                               tools_.program_open, tools_.program_cancel, tools_.program_exec, tools_.editor,
                               tools_.backtest, tools_.messages, tools_.message_sender, tools_.bulletins}) {
        later->setEnabled(false);
    }
    connect(tools_.zoom_in, &QPushButton::clicked, this, &ChartArea::zoom_in);
    connect(tools_.zoom_out, &QPushButton::clicked, this, &ChartArea::zoom_out);
    connect(tools_.volume_pivots, &QPushButton::clicked, this, &ChartArea::toggle_volume_pivots);
    connect(tools_.trend_line, &QPushButton::clicked, this, &ChartArea::toggle_trend_lines);
    connect(tools_.bollinger, &QPushButton::clicked, this, &ChartArea::toggle_bollinger);
    connect(tools_.divergence, &QPushButton::clicked, this, &ChartArea::toggle_divergence);
    for (auto [b, handler] : {std::pair{tools_.trend_line, &ChartArea::toggle_patterns},
                              std::pair{tools_.volume_pivots, &ChartArea::toggle_consolidation_boxes}}) {
        // The context menu request serves as a plain right click here: no menu opens, and the
        // handlers take no position.
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this, handler);
    }
    connect(tools_.clear, &QPushButton::clicked, this, &ChartArea::clear_drawings);
    connect(tools_.line_colour, &QPushButton::clicked, this, &ChartArea::choose_line_colour);

    // The clock and the lamp get their place in apply_window_size, as it depends on the window's
    // width; the period caption and the message label get theirs in place_panes.
    clock_ = new QLabel(top_);
    clock_->setObjectName(QStringLiteral("L_tme"));
    clock_->setStyleSheet(QStringLiteral("color: white;"));
    product_ = new QLabel(top_);
    product_->setObjectName(QStringLiteral("L_stk"));
    product_->setStyleSheet(QStringLiteral("color: rgb(255,255,0);"));
    product_->setGeometry(twips(0, 60, 1500, 255));
    lamp_ = new QLabel(top_);
    lamp_->setObjectName(QStringLiteral("Shp1"));
    lamp_->setStyleSheet(QStringLiteral("background: black; border: 1px solid gray; border-radius: 5px;"));
    product_combo_ = new QComboBox(main_s_);
    product_combo_->setObjectName(QStringLiteral("Cb_prod"));
    product_combo_->setGeometry(twips(60, 60, 2100, 330));
    product_combo_->hide();
    period_caption_ = new QLabel(main_s_);
    period_caption_->setObjectName(QStringLiteral("L_k_stylus"));
    period_caption_->setStyleSheet(QStringLiteral("color: rgb(255,255,0);"));
    error_label_ = new QLabel(main_s_);
    error_label_->setObjectName(QStringLiteral("L_err"));
    error_label_->setStyleSheet(QStringLiteral("color: rgb(255,128,128);"));
    // This button and the three below form one row with 60 twips between neighbours: 60 to 1160,
    // 1220 to 1550, 1610 to 2710 and 2770 to 3670. They are not created in that order, so a new
    // width must be checked against the left edges of the others.
    tools_.sniper = button(main_s_, "C_dtrade", QStringLiteral("當沖狙擊"), QStringLiteral("當沖狙擊"), 60, 420, 1100, 330);
    // Its window's area enables it, as the editor's does C_wln.
    tools_.sniper->setEnabled(false);
    // Start-up's stage two enables it.
    tools_.practice = button(main_s_, "C_test", QStringLiteral("交易訓練"), QStringLiteral("交易訓練"), 1610, 420, 1100, 330);
    tools_.practice->setEnabled(false);
    tools_.next_bar = button(main_s_, "C_skip", QStringLiteral("跳下一K"), QStringLiteral("交易訓練：跳下一根K線"), 2770, 420, 900, 330);
    tools_.next_bar->setEnabled(false);
    tools_.product = button(main_s_, "C_prod", QStringLiteral("商"), QStringLiteral("切換商品"), 1220, 420, 330, 330);

    struct Nav {
        QPushButton* Tools::*member;
        const char* name;
        const char16_t* text;
        const char16_t* tip;
        void (ChartArea::*handler)();
    };
    const Nav navs[] = {
        {&Tools::oldest, "C_top", u"|◀", u"最舊", &ChartArea::oldest},
        {&Tools::back_page, "C_bb", u"◀◀", u"上一頁", &ChartArea::back_page},
        {&Tools::back_one, "C_b1", u"◀", u"上一根", &ChartArea::back_one},
        {&Tools::forward_one, "C_f1", u"▶", u"下一根", &ChartArea::forward_one},
        {&Tools::forward_page, "C_ff", u"▶▶", u"下一頁", &ChartArea::forward_page},
        {&Tools::newest, "C_last", u"▶|", u"最新", &ChartArea::newest},
        {&Tools::more_panes, "C_up", u"▲", u"增加指標視窗", &ChartArea::more_panes},
        {&Tools::fewer_panes, "C_down", u"▼", u"減少指標視窗", &ChartArea::fewer_panes},
    };
    tools_.settings = button(mid_, "C_sys", QStringLiteral("設定"), QStringLiteral("系統設定"), 800, 0, 600, 255);
    tools_.settings->setEnabled(false);
    for (const Nav& nav : navs) {
        // The position 0, 0 is provisional: apply_window_size moves these buttons along the strip.
        tools_.*nav.member = button(mid_, nav.name, QString::fromUtf16(nav.text), QString::fromUtf16(nav.tip), 0, 0, 330, 255);
        connect(tools_.*nav.member, &QPushButton::clicked, this, nav.handler);
    }
    build_cursor_tools();
    make_ma_labels();
    apply_window_size(15360, 10800);
}

void ChartArea::choose_line_colour() {
    QPushButton* b = tools_.line_colour;
    // The dialog returns an invalid colour when it is cancelled, and the button then keeps the one
    // it has. The focus goes back to the chart either way.
    const QColor chosen = QColorDialog::getColor(b->palette().button().color(), this, QString(),
                                                 QColorDialog::DontUseNativeDialog);
    if (chosen.isValid()) b->setStyleSheet(QStringLiteral("background: %1;").arg(chosen.name()));
    main_s_->setFocus();
}

// The buttons refuse the keyboard focus, so a click on one does not take it away from the chart in
// main_s_. The parent owns the button.
QPushButton* ChartArea::button(QWidget* parent, const char* name, const QString& text, const QString& tip, double left,
                               double top, double width, double height) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(twips(left, top, width, height));
    return b;
}

// Works out the sizes for a window given in twips, then places, repaints and shows everything.
// Sizes come first because the panes are painted on images of the new size, and place_panes must
// run before redraw_all because it replaces the chart's buffer.
void ChartArea::apply_window_size(double width, double height) {
    window_width_ = width;
    // A height of exactly 10800 still takes the fixed sizes. At 14400 the chart gets 7200 and a
    // pane 7200 / 3.6 = 2000.
    if (height > 10800) {
        chart_height_ = to_int32(height * 0.5).value_or(5755);
        pane_height_ = to_int32(height * 0.5 / 3.6).value_or(1200);
    } else {
        chart_height_ = 5755;
        pane_height_ = 1200;
    }
    const bool wide = width > 19200;
    // At a width of 24000 the chart is 16455 wide, the right column starts at 18000 and the strip
    // is 19935 wide. The strip begins at 60 and so ends at 19995, level with the right column's
    // edge; the fixed values for narrow windows keep the same relation. Change these numbers
    // together.
    chart_width_ = wide ? int(width) - 7545 : 11655;
    // A window made narrow in several steps keeps its last layout width.
    if (remembered_width_ > 3600) view_.view_span_width = to_int32(1.03 * chart_width_).value_or(12005);
    // This comes after the test above, which therefore still sees the width remembered from before
    // this call. With 16000 remembered, a width of 9000 is taken over but 7500 is not, as it is
    // below half.
    if (width > remembered_width_ / 2.0) remembered_width_ = to_int32(width).value_or(remembered_width_);
    const double right_left = wide ? width - 6000 : 13200;
    const double strip_width = wide ? width - 4065 : 15135;

    top_->setGeometry(twips(60, 0, strip_width, 375));
    mid_->resize(twips(0, 0, strip_width, 255).size());
    const std::pair<QPushButton*, double> nav_left[] = {
        {tools_.oldest, right_left},              {tools_.back_page, right_left + 285},
        {tools_.back_one, right_left + 615},      {tools_.forward_one, right_left + 945},
        {tools_.forward_page, right_left + 1275}, {tools_.newest, right_left + 1605},
    };
    // The positions are counted from the window's edge, but the buttons lie inside mid_, which
    // itself starts at 60, so that amount comes off. The clock and the lamp in top_ need the same
    // correction.
    for (const auto& [b, left] : nav_left) b->move(to_pixels(left - 60), 0);
    tools_.more_panes->move(to_pixels(60), 0);
    tools_.fewer_panes->move(to_pixels(400), 0);
    clock_->setGeometry(twips((wide ? width - 5640 : 13560) - 60, 60, 1000, 255));
    lamp_->setGeometry(twips((wide ? width - 4620 : 14580) - 60, 90, 180, 180));
    for (int k = 0; k < 3; ++k) {
        pane_l_[k]->resize(twips(0, 0, 1515, pane_height_).size());
        pane_m_[k]->resize(twips(0, 0, chart_width_, pane_height_).size());
        pane_r_[k]->resize(twips(0, 0, 1995, pane_height_).size());
    }
    main_r_->move(to_pixels(right_left), to_pixels(kChartTop));
    place_panes();
    setMinimumSize(twips(0, 0, right_left + 1995, 0).width(), 1);
    redraw_all();
    present_chart();
}

// Sets positions and visibility for the current pane count and replaces the buffer with an empty
// one. It paints no chart, so a caller has to follow it with redraw_all and present_chart.
void ChartArea::place_panes() {
    const double right_left = window_width_ > 19200 ? window_width_ - 6000 : 13200;
    const PaneLayout layout = pane_layout(pane_count_, chart_height_, pane_height_);
    main_l_->setGeometry(twips(60, kChartTop, 1515, layout.chart_height));
    main_s_->setGeometry(twips(1560, kChartTop, chart_width_, layout.chart_height));
    main_r_->setGeometry(twips(right_left, kChartTop, 1995, layout.chart_height));
    // The period caption and the message label keep to the chart's bottom edge.
    period_caption_->setGeometry(twips(60, layout.chart_height - 315, 1500, 255));
    error_label_->setGeometry(twips(1600, layout.chart_height - 315, chart_width_ - 1700, 255));
    // Needs the geometry set above, since the buffer takes its size from main_s_. A new QImage
    // holds undefined pixels, hence the fill.
    main_m_ = QImage(main_s_->size(), QImage::Format_RGB32);
    main_m_.fill(basic_colour(chart_back_colour));
    mid_->move(to_pixels(60), to_pixels(layout.mid_top + kChartTop - 360));
    for (int k = 0; k < 3; ++k) {
        const int top = to_pixels(layout.pane_top[k]);
        pane_l_[k]->move(to_pixels(60), top);
        pane_m_[k]->move(to_pixels(1560), top);
        pane_r_[k]->move(to_pixels(right_left), top);
        for (PictureBox* p : {pane_l_[k], pane_m_[k], pane_r_[k]}) p->setVisible(layout.pane_visible[k]);
    }
    // The lowest edge in use is that of the last visible pane. With no panes there is no entry at
    // pane_count_ - 1, and the strip below the chart sets the limit.
    const int bottom = pane_count_ > 0 ? layout.pane_top[pane_count_ - 1] + pane_height_ : layout.mid_top + 255;
    setMinimumHeight(to_pixels(bottom));
}

void ChartArea::set_pane_labels(const std::array<QString, 3>& labels) {
    for (int k = 0; k < 3; ++k) pane_names_[k]->setText(labels[k]);
}

// A pane number outside 0 to 2 is ignored.
void ChartArea::set_pane_label(int pane, const QString& label) {
    if (pane >= 0 && pane < 3) pane_names_[pane]->setText(label);
}

// Paints one pane from nothing: background, top line, then the program's figures or the chosen
// indicator, and the cross-hair over them. The read-outs follow for the newest visible bar. A
// number outside 0 to 2 is ignored.
void ChartArea::repaint_pane(int k) {
    if (k < 0 || k >= 3) return;
    // Reset before painting, because paint_program_pane sets it again once it has figures to draw.
    program_painted_[size_t(k)] = false;
    pane_l_[k]->clear(QColor(0, 0, 0));
    pane_m_[k]->clear(QColor(0, 0, 0));
    pane_r_[k]->clear(QColor(0, 0, 0));
    {
        // The braces end this painter before the next one opens: an image can have only one active
        // painter at a time.
        TwipsPainter p(&pane_m_[k]->image());
        p.line(0, 0, pane_m_[k]->width_twips(), 0, kGrey);
    }
    if (pane_indicator[size_t(k)] == kPaneProgram) {
        paint_program_pane(k);
    } else {
        paint_pane_indicator(k);
    }
    {
        // The cross-hair column, drawn with the XOR pen so that drawing it again takes it away.
        QPainter p(&pane_m_[k]->image());
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 0));
        // This painter works in pixels, so twips are divided here. A position of -80 lies left of
        // the image and leaves no mark.
        const double x = crosshair_x / kTwipsPerPixel;
        p.drawLine(QPointF(x, 40 / kTwipsPerPixel), QPointF(x, pane_m_[k]->height()));
    }
    show_pane_values(k, bars_.view.view_last_bar);
    // The number -1 stands for the main chart, as in show_value_readout. The callback may be
    // unset, so it is tested before it is called.
    if (main_chart_has_program_values && main_chart_has_program_values()) show_pane_values(-1, bars_.view.view_last_bar);
    pane_l_[k]->update();
    pane_m_[k]->update();
    pane_r_[k]->update();
}

// Repaints the strips, the price chart and all three panes, hidden ones included. The price chart
// goes only into the buffer here, so present_chart must follow before it can be seen.
void ChartArea::redraw_all() {
    // paint_price_chart prints its labels on mid_ and main_l_ without wiping them, so they must be
    // cleared first or the old labels would show through the new.
    mid_->clear(QColor(32, 32, 32));
    main_l_->clear(QColor(0, 0, 0));
    main_r_->clear(QColor(0, 0, 0));
    main_r_->update();
    paint_price_chart();
    for (int k = 0; k < 3; ++k) repaint_pane(k);
    // Offline the cross-hair is parked; online it keeps its place across the live repaints.
    if (!(online_mode && crosshair_on)) {
        crosshair_x = -80;
        crosshair_y.fill(-80);
    }
}

// The copy has its own pixels, so whatever is later drawn on the visible image leaves main_m_ as
// it was painted. The two strips were painted on their own images and only need an update.
void ChartArea::present_chart() {
    main_s_->image() = main_m_.copy();
    main_s_->update();
    main_l_->update();
    mid_->update();
}

// Paints the whole price chart into main_m_, from the back to the front: volume pivots and the
// dark trend lines, the grid, candles, day lines, averages, drawn lines, and last the overlays
// that must lie on top. The caller clears main_l_ and mid_ beforehand and calls present_chart
// afterwards.
void ChartArea::paint_price_chart() {
    // The fill below wipes any marks from the buffer, so the next paint_marks may draw at once
    // without repainting the chart.
    marks_painted_ = false;
    const QColor back = basic_colour(chart_back_colour);
    main_m_.fill(back);
    const double width = main_m_.width() * kTwipsPerPixel;
    const double height = main_m_.height() * kTwipsPerPixel;
    ChartInputs in;
    in.bars = &bars_.display_bars;
    in.last_bar = bars_.view.view_last_bar;
    in.period_index = bars_.period_index;
    in.practice_mode = practice_mode;
    in.width = width;
    in.height = height;
    in.mid_width = mid_->width_twips();
    // From here on the positions of grid, candles and days come from this frame; the loops below
    // only draw them.
    const ChartFrame frame = layout_chart(view_, in);

    TwipsPainter chart(&main_m_);
    if (volume_pivots_on) {
        const PivotOverlay pivots = volume_pivot_lines(view_, bars_.display_bars, in.last_bar, width, height);
        for (const auto& box : pivots.boxes) chart.box(box.x1, box.y1, box.x2, box.y2, QColor(56, 56, 56));
        for (const auto& line : pivots.lines) chart.line(line.x1, line.y, line.x2, line.y, QColor(64, 0, 0));
        // Before the candle loop: the window of the previous paint.
        paint_trend_overlay(chart, 2);
    }
    // Stored only after the dark trend lines, which still went by the earlier count, and before
    // the bright ones near the end, which go by this one.
    painted_slot_count_ = frame.painted_slot_count;
    {
        TwipsPainter labels(&main_l_->image());
        for (const auto& grid : frame.grid) {
            chart.line(30, grid.y, width + 20, grid.y, kGrey, Qt::DotLine);
            labels.print(820, grid.y - 100, grid.label, Qt::white);
        }
    }
    TwipsPainter strip(&mid_->image());
    const double body = view_.view_body_width;
    for (const auto& c : frame.candles) {
        const QColor colour = c.falling ? QColor(0, 192, 0) : QColor(255, 0, 0);
        // The wick is a narrow box around the middle of the body. With a body of 150 it runs from
        // 70 to 80, where the middle is 75, and box adds one pixel.
        chart.box(c.x_left + body / 2.14, c.y_high, c.x_left + body / 1.875, c.y_low, colour);
        chart.box(c.x_left, c.y_open, c.x_left + body, c.y_close, colour);
        const double centre = c.x_left + body / 2;
        // y grows downwards, so buys stand below the low and sells above the high. Flattens stand
        // 200 twips above the sells, so a bar with both shows them apart.
        if (c.buys > 0) chart.print(centre - 100, c.y_low + 100, practice_mark_text(c.buys, u'▲'), QColor(255, 255, 0));
        if (c.sells > 0) chart.print(centre - 100, c.y_high - 250, practice_mark_text(c.sells, u'▼'), QColor(0, 255, 255));
        if (c.flattens > 0) {
            chart.print(centre - 100, c.y_high - 450, practice_mark_text(c.flattens, u'平'), Qt::white);
        }
        if (pattern_display) paint_candle_pattern(chart, c.bar);
    }
    // A practice scenario with hidden dates hides the days' dates too.
    const bool hide_dates = practice_mode && practice_hide_dates;
    for (const auto& day : frame.days) {
        // The date goes on the strip below the chart and may be left out, while the dotted line
        // through the chart is drawn for each day.
        if (day.labelled) strip.print(day.label_x, 10, hide_dates ? QStringLiteral("??????") : day.date, Qt::white);
        chart.line(day.x, 0, day.x, height, kGrey, Qt::DotLine);
    }
    paint_averages(chart);
    paint_drawn_lines(chart);
    show_quote_header(bars_.view.view_last_bar);
    // Called after the candles, so that the bright lines lie over them.
    if (trend_lines_on) paint_trend_overlay(chart, 1);
    paint_band_overlays(chart);
    if (consolidation_boxes_on) paint_boxes(chart);
}

namespace {
// Scale and base are parameters because the price chart uses the view's own, while a program pane
// uses those worked out from its figures. The same draw_figure then serves both.
FigureFrame chart_frame(const ChartView& v, int last_bar, double width, double height, double scale, double base) {
    FigureFrame f;
    f.width = width;
    f.height = height;
    f.pitch = double(v.view_bar_unit) * double(v.view_bar_scale);
    f.body_width = v.view_body_width;
    f.last_bar = last_bar;
    f.right_margin = v.view_right_margin;
    f.scale = scale;
    f.base = base;
    return f;
}
}  // namespace

// Draws a strategy's figures in a pane, with their value scale on the left strip. Without a
// callback or figures it returns and leaves the pane as it is. On a pane that shows another
// indicator, the first call after repaint_pane draws over that indicator instead of clearing it.
void ChartArea::paint_program_pane(int pane) {
    if (pane < 0 || pane > 2 || !pane_figures) return;
    const PaneFigures pf = pane_figures(pane);
    if (pf.figures.empty()) return;
    PictureBox* box = pane_m_[size_t(pane)];
    PictureBox* strip = pane_l_[size_t(pane)];
    // Painted again before the pane's next paint (a live rerun), the figures of the previous run
    // must not stay under the new ones.
    if (pane_indicator[size_t(pane)] == kPaneProgram || program_painted_[size_t(pane)]) {
        box->clear(QColor(0, 0, 0));
        strip->clear(QColor(0, 0, 0));
        // This painter ends with the block, which it must, since p opens on the same image further
        // down.
        TwipsPainter top(&box->image());
        top.line(0, 0, box->width_twips(), 0, kGrey);
    }
    program_painted_[size_t(pane)] = true;
    const double width = box->width_twips(), height = box->height_twips();
    const PaneScale sc = program_pane_scale(pf.lowest, pf.highest, height);
    // The pane's cross-hair read-out converts with the scale the figures were drawn with.
    view_.pane_base[size_t(pane + 1)] = float(sc.base);
    // Panes are stored at pane + 1 here, as in value_labels_.
    view_.pane_scale[size_t(pane + 1)] = float(sc.scale);
    TwipsPainter p(&box->image());
    {
        TwipsPainter labels(&strip->image());
        const QColor level_colour = basic_colour(chart_style_[28].toLong());
        const QColor label_colour = basic_colour(chart_style_[8].toLong());
        std::vector<double> label_tops;
        for (const double level : program_pane_levels(pf.lowest, pf.highest)) {
            // The base lies 20 twips above the pane's lower edge and values rise from there. With
            // base 0, scale 10 and a pane of 1200, level 50 has offset 500 and its line lies at
            // 680; its label starts at 600.
            const double offset = (level - sc.base) * sc.scale;
            p.line(10, height - 20 - offset, width, height - 20 - offset, level_colour, Qt::DotLine);
            // A level close to one already labelled keeps its line; its value would cover the other.
            const double top = std::max(40.0, strip->height_twips() - 100 - offset);
            if (std::any_of(label_tops.begin(), label_tops.end(), [top](double t) { return std::abs(t - top) < kPaneLabelHeight; }))
                continue;
            // Only labels that are really printed are recorded. After one at 600, a level at 700
            // is skipped for being 100 away, and the next is again compared with 600 and not with
            // 700.
            label_tops.push_back(top);
            const QString text = double_text(level);
            // Allows 90 twips for each character back from 1400, and one more for the missing sign
            // of a value that is not negative. So 50 and -50 both start at 1130.
            labels.print(1400 - 90 * (text.size() + (level >= 0 ? 1 : 0)), top, text, label_colour);
        }
    }
    // Uses the same scale and base as the level lines above, so figures and levels match. Later
    // figures cover earlier ones.
    const FigureFrame frame = chart_frame(view_, bars_.view.view_last_bar, width, height, sc.scale, sc.base);
    PainterCanvas canvas(p);
    for (const FigureMark& figure : pf.figures) draw_figure(canvas, frame, figure);
    box->update();
    strip->update();
}

// Fills the three read-out lines of one area: -1 is the main chart, 0 to 2 are the panes, and any
// other number is ignored. A line marked as not visible hides a pane's label but leaves text and
// colour unchanged.
void ChartArea::show_value_readout(int area, const std::array<ValueReadout, 3>& lines) {
    if (area < -1 || area > 2) return;
    for (int i = 0; i < 3; ++i) {
        QLabel* label = value_labels_[size_t(area + 1)][size_t(i)];
        const ValueReadout& line = lines[size_t(i)];
        // An information row keeps what was last written into it.
        if (area >= 0) label->setVisible(line.visible);
        if (!line.visible) continue;
        label->setText(line.text);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, line.own_colour ? basic_colour(long(line.colour)) : QColor(Qt::white));
        label->setPalette(palette);
    }
}

// Adds a strategy's marks to the chart already in the buffer. If marks were painted since the last
// chart paint, the chart is painted again first, so that the old ones do not stay under the new.
// Nothing is copied to the screen here; that takes present_chart.
void ChartArea::paint_marks(const std::vector<BarMark>& marks, const std::vector<PriceLevelMark>& levels) {
    if (marks_painted_) {
        mid_->clear(QColor(32, 32, 32));
        main_l_->clear(QColor(0, 0, 0));
        paint_price_chart();
    }
    // Has to follow the repaint above, because paint_price_chart sets the flag to false.
    marks_painted_ = true;
    const double width = main_m_.width() * kTwipsPerPixel;
    const double height = main_m_.height() * kTwipsPerPixel;
    const int last_bar = bars_.view.view_last_bar;
    const int first_bar = std::max<int>(1, view_.view_first_bar);
    const double body = view_.view_body_width;
    const BarTable& bars = bars_.display_bars;
    TwipsPainter chart(&main_m_);
    PainterCanvas canvas(chart);
    const FigureFrame frame = chart_frame(view_, last_bar, width, height, view_.view_price_scale, view_.view_price_base);
    for (const BarMark& mark : marks) {
        if (mark.kind == BarMark::Kind::Figure) {
            // A figure of a bar left of the view may reach into it.
            if (mark.bar > last_bar || mark.bar < first_bar - kFigureBarsBefore) continue;
            draw_figure(canvas, frame, mark.figure);
            continue;
        }
        // Other marks belong to a single bar, so they must lie in the view. The test against count
        // comes before the row is read.
        if (mark.bar < first_bar || mark.bar > last_bar || mark.bar > bars.count) continue;
        const auto& b = bars.row(mark.bar);
        const double x = view_.x_left(mark.bar, last_bar, width);
        if (mark.kind == BarMark::Kind::Text) {
            // Text starts 80 twips left of the bar's middle, above the high or below the low. Its
            // box has equal corners and so paints a single pixel.
            const double tx = x + body / 2 - 80;
            const double ty = mark.above ? view_.y(b[kBarHigh], height) - 300 : view_.y(b[kBarLow], height) + 250;
            const QColor colour = basic_colour(long(mark.colour));
            chart.box(tx, ty, tx, ty, colour);
            chart.print(tx, ty, mark.text, colour);
            continue;
        }
        const double y_open = view_.y(b[kBarOpen], height), y_close = view_.y(b[kBarClose], height);
        // Wick and body can differ in colour here, so the order matters: the body comes second and
        // covers the middle of the wick.
        chart.box(x + body / 2.14, view_.y(b[kBarHigh], height), x + body / 1.875, view_.y(b[kBarLow], height),
                  basic_colour(long(mark.wick_colour)));
        chart.box(x, y_open, x + body, y_close, basic_colour(long(mark.colour)));
        if (mark.outline) {
            chart.setPen(QPen(basic_colour(long(mark.outline_colour)), 0));
            // Without this a brush would fill the rectangle and hide the body that the outline
            // surrounds.
            chart.setBrush(Qt::NoBrush);
            chart.drawRect(QRectF(QPointF(x, y_open), QPointF(x + body, y_close)).normalized());
        }
    }
    // The index is the mark's style number, so the order must stay. Style 5 has no pen and its
    // line does not show, though the glyphs at the right edge still do; a number outside 0 to 6
    // gives a solid line.
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,   Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                               Qt::DashDotDotLine, Qt::NoPen,  Qt::SolidLine};
    for (const PriceLevelMark& level : levels) {
        const double y = view_.y(level.price, height);
        const QColor colour = basic_colour(long(level.colour));
        const Qt::PenStyle style = level.style >= 0 && level.style <= 6 ? kStyles[level.style] : Qt::SolidLine;
        auto glyph = [&](double x, double y_glyph, const QString& text, const QColor& text_colour) {
            chart.box(x, y_glyph, x, y_glyph, Qt::black);
            chart.print(x, y_glyph, text, text_colour);
        };
        glyph(width - 655, y - 80, QStringLiteral("◆"), colour);
        // Three blocks 180 twips apart form a plate in the level's colour. The line crosses it
        // next, and the price goes on last in black, since anything drawn after it would cover the
        // digits.
        for (const double x : {width - 605, width - 425, width - 245}) glyph(x, y - 96, QStringLiteral("▇"), colour);
        if (level.line) chart.line(0, y, width, y, colour, style);
        if (level.price_text) glyph(width - 615, y - 80, single_text(level.price), Qt::black);
    }
}

// Writes the values of one bar into the header labels. Without a header for that bar the labels
// keep what they showed before, and without a difference so does that one label.
void ChartArea::show_quote_header(int bar) {
    const auto header = quote_header(bars_.display_bars, bars_.display_bars.count, bar, bars_.period_index,
                                     practice_mode && practice_hide_dates, previous_day_close_);
    if (!header) return;
    // The argument is an index into chart_style_, whose text is read as a colour number.
    auto colour = [&](int entry) {
        return QStringLiteral("color: %1;").arg(basic_colour(chart_style_[entry].toLong()).name());
    };
    date_label_->setText(header->date);
    const QString* values[] = {&header->open, &header->high, &header->low, &header->close};
    for (int i = 0; i < 4; ++i) {
        ohlc_labels_[i]->setText(*values[i]);
        ohlc_labels_[i]->setStyleSheet(colour(header->ohlc_colour_entry[i]));
    }
    if (header->diff) {
        diff_label_->setText(*header->diff);
        diff_label_->setStyleSheet(colour(header->diff_colour_entry));
    }
    volume_label_->setText(header->volume);
    last_diff_label_->setText(header->last_diff);
    last_diff_label_->setStyleSheet(colour(header->last_diff_colour_entry));
}

// The common path of the view buttons. The flags are set and the step taken before redraw_all,
// which paints from the changed view. While a strategy runs, the chart is not copied to the screen
// here but a rerun is requested, so the visible price chart stays as it was until present_chart is
// called.
void ChartArea::navigate(const std::function<void()>& step) {
    runner_.fresh_run = true;
    bar_slots_reset = false;
    step();
    redraw_all();
    if (strategy_running && strategy_running()) {
        emit rerun_requested();
    } else {
        present_chart();
    }
    main_s_->setFocus();
}

// The step runs inside navigate before it returns, so capturing `this` is enough. Steps towards
// newer bars also pass the number of bars.
void ChartArea::zoom_in() { navigate([this] { Navigation::zoom_in(view_); }); }
void ChartArea::zoom_out() { navigate([this] { Navigation::zoom_out(view_); }); }
void ChartArea::forward_one() { navigate([this] { Navigation::forward_one(view_, bars_.view, bars_.display_bars.count); }); }
void ChartArea::back_one() { navigate([this] { Navigation::back_one(view_, bars_.view); }); }
void ChartArea::forward_page() { navigate([this] { Navigation::forward_page(view_, bars_.view, bars_.display_bars.count); }); }
void ChartArea::back_page() { navigate([this] { Navigation::back_page(view_, bars_.view); }); }
void ChartArea::newest() { navigate([this] { Navigation::newest(view_, bars_.view, bars_.display_bars.count); }); }
void ChartArea::oldest() { navigate([this] { Navigation::oldest(view_, bars_.view); }); }

// Three is the size of the pane arrays. place_panes leaves an empty buffer, so the chart must be
// redrawn and presented after it, as in fewer_panes.
void ChartArea::more_panes() {
    if (pane_count_ == 3) return;
    ++pane_count_;
    place_panes();
    redraw_all();
    present_chart();
}

void ChartArea::fewer_panes() {
    if (pane_count_ == 0) return;
    --pane_count_;
    place_panes();
    redraw_all();
    present_chart();
}

// Flips a display flag and repaints only the price chart with its two strips; the panes are left
// alone. The button may be null for a flag that has none.
void ChartArea::toggle(bool& flag, QPushButton* button) {
    flag = !flag;
    if (button) button->setStyleSheet(flag ? QStringLiteral("background: rgb(255,255,0);") : QString());
    main_l_->clear(QColor(0, 0, 0));
    mid_->clear(QColor(32, 32, 32));
    paint_price_chart();
    present_chart();
    main_s_->setFocus();
}

void ChartArea::toggle_volume_pivots() { toggle(volume_pivots_on, tools_.volume_pivots); }
void ChartArea::toggle_trend_lines() { toggle(trend_lines_on, tools_.trend_line); }
void ChartArea::toggle_divergence() { toggle(divergence_on, tools_.divergence); }
// The pattern names and the boxes have no button of their own; the state shows on the chart.
void ChartArea::toggle_patterns() { toggle(pattern_display, nullptr); }
void ChartArea::toggle_consolidation_boxes() { toggle(consolidation_boxes_on, nullptr); }

void ChartArea::toggle_bollinger() {
    toggle(bollinger_on, tools_.bollinger);
    // toggle has already flipped the flag, so this is the case of switching off. Rows 19 to 21 are
    // also the main chart's read-out labels, so their text goes too.
    if (!bollinger_on) {
        for (int row = 18; row <= 21; ++row) info_labels_[size_t(row)]->clear();
    }
}

void ChartArea::clear_drawings() {
    // Must come before redraw_all, which paints the drawn lines again through paint_price_chart.
    cursor_.drawn_lines.count = 0;
    redraw_all();
    show_tips({QStringLiteral("清除畫面"), QString(), QString()});
    present_chart();
    hide_projection();
    main_s_->setFocus();
}

}  // namespace kavo
