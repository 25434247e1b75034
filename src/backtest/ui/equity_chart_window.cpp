/*
 * Draws the equity curve of a back-test into an off-screen picture and prints that same picture.
 * Showing the window starts a one-shot timer; its tick reads the trades through the setup's
 * callback, has them turned into a series and laid out, and paints the result. With no rows to
 * chart or a failed read, the user gets a message and the window closes. Layout coordinates are in
 * twips and become pixels only at the moment of drawing.
 */
#include "backtest/ui/equity_chart_window.h"

#include "backtest/equity_chart.h"
#include "backtest/ui/picture_print.h"
#include "chart/ui/picture_box.h"
#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace kavo {

namespace {

const QColor kDarkGrey(48, 48, 48);
const QColor kGrey(160, 160, 160);
const QColor kDarkRed(160, 0, 0);
const QColor kDarkGreen(0, 96, 0);
const QColor kMagenta(255, 0, 255);
const QColor kCurve(0, 80, 160);
const QColor kNewHigh(192, 0, 192);

// The result keeps its fraction of a pixel, so positions are not rounded before the painter gets
// them.
QPointF at(double x, double y) { return QPointF(x / kTwipsPerPixel, y / kTwipsPerPixel); }

// Flat caps end a line exactly at its coordinates; Qt's default square cap would lengthen it by
// half the pen width at both ends.
QPen pen(const QColor& colour, int pixels, Qt::PenStyle style = Qt::SolidLine) {
    QPen p(colour, pixels, style);
    p.setCapStyle(Qt::FlatCap);
    return p;
}

}  // namespace

EquityChartWindow::EquityChartWindow(EquityChartSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::fixed_window)), setup_(std::move(setup)) {
    // From here on setup_.notifier is never null, which draw() and print_chart() rely on when they
    // use it unchecked. The fallback belongs to this window.
    if (!setup_.notifier) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        setup_.notifier = own_notifier_.get();
    }
    setObjectName(QStringLiteral("F_fig"));
    setWindowTitle(QStringLiteral("回測績效走勢圖"));
    setFixedSize(to_pixels(11295), to_pixels(7455));

    picture_ = new PictureBox(QStringLiteral("P_m"), this);
    picture_->setGeometry(rect());
    picture_->set_background(palette().color(QPalette::Window));
    picture_->clear(palette().color(QPalette::Window));
    // The picture's default face at the original's default size, 8 points: the value labels are
    // padded with blanks to end short of the value axis.
    QFont font = picture_->font();
    font.setPixelSize(11);
    picture_->setFont(font);

    print_ = new QPushButton(QStringLiteral("列印"), this);
    print_->setObjectName(QStringLiteral("C_print"));
    print_->setGeometry(twips(60, 7140, 795, 255));
    connect(print_, &QPushButton::clicked, this, &EquityChartWindow::print_chart);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(200);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &EquityChartWindow::draw);
}

EquityChartWindow::~EquityChartWindow() = default;

void EquityChartWindow::show_centred() { show_centred_on_screen(*this); }

void EquityChartWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window can be shown more than once, for instance after being hidden; the two tests keep a
    // later show from restarting a pending timer or drawing again.
    if (!drawn_ && !timer_->isActive()) timer_->start();
}

void EquityChartWindow::draw() {
    // A direct call may come before the tick, so the pending timer is stopped.
    timer_->stop();
    if (drawn_) return;
    // Set before the rows are read, so a failed attempt counts too, and a call that arrives while
    // a message box is open returns at once.
    drawn_ = true;
    // Without a reader the list is empty, which is then handled like a back-test with no trades.
    Result<std::vector<BacktestTrade>> rows = setup_.read_rows ? setup_.read_rows() : Result<std::vector<BacktestTrade>>(std::vector<BacktestTrade>{});
    if (!rows) {
        setup_.notifier->message(QStringLiteral("回測資料讀取失敗!!\n%1").arg(rows.error()));
        close();
        return;
    }
    const std::optional<EquityChart> chart =
        lay_out_equity_chart(equity_series(*rows, setup_.report_month, setup_.money_per_point, setup_.cost_per_lot));
    if (!chart) {
        setup_.notifier->message(QStringLiteral("無回測資料"));
        close();
        return;
    }
    paint(*chart);
}

void EquityChartWindow::paint(const EquityChart& chart) {
    QImage& image = picture_->image();
    // The image is replaced before the painter opens on it, since a painter must not outlive the
    // pixels it draws on.
    if (image.size() != picture_->size()) image = QImage(picture_->size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    QPainter p(&image);
    QFont font = picture_->font();
    // drawText places the baseline, so the font's ascent is added to make y the top of the text.
    // The font is captured by reference: each setBold below changes the labels drawn after it.
    auto text = [&](double x, double y, const QString& s, const QColor& colour) {
        p.setFont(font);
        p.setPen(colour);
        p.drawText(at(x, y) + QPointF(0, QFontMetricsF(font).ascent()), s);
    };

    p.setPen(pen(kDarkGrey, 2));
    p.drawLine(at(1500, 500), at(1500, 6500));
    p.drawLine(at(1500, 6500), at(11000, 6500));

    for (const EquityValueLine& line : chart.value_lines) {
        p.setPen(pen(kDarkGrey, 2));
        // The tick reaches 40 twips to either side of the axis at x 1500; the dotted grid line
        // goes on from its right end.
        p.drawLine(at(1460, line.y), at(1540, line.y));
        p.setPen(pen(kGrey, 1, Qt::DotLine));
        p.drawLine(at(1540, line.y), at(11000, line.y));
        font.setBold(true);
        text(0, line.y - 80, line.label, line.downward ? kDarkRed : kDarkGrey);
    }
    font.setBold(chart.bold_count_labels);
    for (const EquityCountLine& line : chart.count_lines) {
        p.setPen(pen(kDarkGrey, 2));
        p.drawLine(at(line.x, 6460), at(line.x, 6540));
        p.setPen(pen(kGrey, 1, Qt::DotLine));
        p.drawLine(at(line.x, 500), at(line.x, 6460));
        text(line.x - 100, 6700, line.label, kDarkGreen);
    }
    text(550, 120, QStringLiteral("(績效金額)"), kDarkGrey);
    text(10000, 7000, QStringLiteral("(交易次數)"), kDarkGreen);
    font.setBold(false);

    // Months are matched in step with the points, and the iterator moves on only at a match, so
    // they must come in rising trade order. Trades count from 1: a month with trade 5 is marked at
    // index 4.
    auto month = chart.months.begin();
    // Needs at least one point. Starting from the first point itself gives the first segment no
    // length.
    QPointF previous = at(chart.points.front().x, chart.points.front().y);
    for (size_t i = 0; i < chart.points.size(); ++i) {
        const EquityPoint& point = chart.points[i];
        const QPointF here = at(point.x, point.y);
        p.setPen(pen(kCurve, 1));
        p.drawLine(previous, here);
        previous = here;
        // A new high is a square 40 twips wide centred on the point, filled after the segment that
        // leads to it so that it lies on top.
        if (point.new_high) p.fillRect(QRectF(at(point.x - 20, point.y - 20), at(point.x + 20, point.y + 20)), kNewHigh);
        if (month != chart.months.end() && month->trade == int(i) + 1) {
            p.setPen(pen(kMagenta, 1, Qt::DotLine));
            p.drawLine(at(point.x, 500), at(point.x, 6500));
            text(point.x - 200, 280, month->label, kMagenta);
            ++month;
        }
    }
    // The painter lets go of the image before the widget is asked to repaint from it.
    p.end();
    picture_->update();
}

void EquityChartWindow::print_chart() {
    const QImage& image = picture_->image();
    // The setup's own print function comes first, then print_picture when drives are given; with
    // neither, the failure text is shown. An empty result means paper and needs no message, while
    // a path names the PDF written instead.
    Result<QString> printed = setup_.print ? setup_.print(image)
                              : setup_.drives ? print_picture(image, *setup_.drives, setup_.base_folder + QStringLiteral("\\equity_chart.pdf"))
                                              : Result<QString>(fail(QStringLiteral("列印失敗")));
    if (!printed) setup_.notifier->message(printed.error());
    else if (!printed->isEmpty()) setup_.notifier->message(QStringLiteral("沒有印表機，績效走勢圖已存成 %1").arg(*printed));
}

}  // namespace kavo
