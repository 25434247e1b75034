/*
 * Shows the stored figures of one parameter combination as a drawn page. load fetches the
 * combination from the working data base and gives the window its own copy, so the data base is
 * not needed afterwards. Showing the window starts a timer whose tick draws the report into the
 * image of the picture box. Printing uses that image, while the Excel export is built from the
 * stored summary.
 */
#include "backtest/ui/optimisation_summary_window.h"

#include "backtest/ui/report_outputs.h"
#include "chart/ui/picture_box.h"
#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace kavo {

// Each threshold is the last item of a group and pushes the later ones down by one line. Item 6 is
// at 1200 + 1800 = 3000, item 7 at 1200 + 2100 + 300 = 3600, and item 25 at 1200 + 7500 + 1500 =
// 10200, still inside the window height of 10635.
double summary_row(int fig) {
    double y = 1200 + 300 * fig;
    for (int threshold : {6, 10, 14, 18, 21}) y += fig > threshold ? 300 : 0;
    return y;
}

// The frame comes first because drawing it clears the canvas. It receives summary_row as its row
// function, so that captions and values share the same lines.
PerformanceTexts draw_optimisation_summary(ReportCanvas& canvas, const OptimisationSummary& summary) {
    draw_report_frame(canvas, ReportFrameLayout{4200, 7100, 9800, summary_row});

    canvas.text(1200, 500, summary.program, kReportValue, true, 10);
    canvas.text(4600, 500, summary.product_name, kReportValue, true, 10);
    canvas.text(8100, 500, summary.cost + QStringLiteral(" 點"), kReportValue, true, 10);
    canvas.text(1200, 800, summary.period, kReportValue, true, 10);
    canvas.text(6700, 800, summary_parameter_line(summary.parameters), kReportCaption, false, 10);

    const PerformanceTexts texts = performance_texts(summary.stats);
    for (int fig = 1; fig <= kStatsFigures; ++fig) {
        for (int kind = 0; kind < kStatsKinds; ++kind) {
            // The colour follows the number and not its formatted text; zero counts as not
            // negative.
            const QColor& colour = summary.stats.at(kind, fig) < 0 ? kReportNegative : kReportValue;
            // The three value columns start at 4000, 6700 and 9400 twips.
            canvas.text(4000 + 2700 * kind, summary_row(fig), texts[size_t(kind)][size_t(fig)], colour, false, 10);
        }
    }
    return texts;
}

// The returned window belongs to its parent; without a parent the caller has to delete it.
OptimisationSummaryWindow* OptimisationSummaryWindow::load(const OptimisationWindowSetup& setup,
                                                           const std::array<QString, kOptmParameters>& parameters,
                                                           QWidget* parent) {
    if (!setup.open_working) return nullptr;
    Result<db::Database> working = setup.open_working();
    if (!working) return nullptr;
    Result<std::optional<OptimisationSummary>> found = find_optimisation_summary(*working, parameters);
    // Two different cases end here: the lookup failed, or it succeeded and found no row for the
    // combination.
    if (!found || !found->has_value()) return nullptr;
    return new OptimisationSummaryWindow(setup, std::move(**found), parent);
}

OptimisationSummaryWindow::OptimisationSummaryWindow(const OptimisationWindowSetup& setup, OptimisationSummary summary,
                                                     QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::fixed_window)),
      setup_(setup), summary_(std::move(summary)) {
    setObjectName(QStringLiteral("F_perfm"));
    setWindowTitle(QStringLiteral("回測績效表"));
    setFixedSize(to_pixels(kSummaryWidthTwips), to_pixels(kSummaryHeightTwips));

    // The picture box and, later, the canvas in draw() take the same window colour, so the page
    // does not change its background when it is drawn.
    const QColor background = palette().color(QPalette::Window);
    picture_ = new PictureBox(QStringLiteral("P_rep"), this);
    picture_->setGeometry(rect());
    picture_->set_background(background);
    picture_->clear(background);

    print_ = new QPushButton(QStringLiteral("列印"), this);
    print_->setObjectName(QStringLiteral("C_print"));
    print_->setGeometry(twips(9000, 30, 1215, 255));
    excel_ = new QPushButton(QStringLiteral("輸出至Excel"), this);
    excel_->setObjectName(QStringLiteral("C_excel"));
    excel_->setGeometry(twips(10200, 30, 1215, 255));
    connect(print_, &QPushButton::clicked, this, &OptimisationSummaryWindow::print_summary);
    connect(excel_, &QPushButton::clicked, this, &OptimisationSummaryWindow::export_summary);

    // The timer is only prepared here; showEvent starts it, so a window that is loaded but not
    // shown draws nothing by itself.
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(100);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &OptimisationSummaryWindow::draw);
}

OptimisationSummaryWindow::~OptimisationSummaryWindow() = default;

// setup_ copies plain pointers, so a notifier or dialogs object given there has to outlive this
// window.
Notifier& OptimisationSummaryWindow::notifier() {
    if (setup_.notifier) return *setup_.notifier;
    if (!own_notifier_) own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
    return *own_notifier_;
}

ReportDialogs& OptimisationSummaryWindow::report_dialogs() {
    if (setup_.report_dialogs) return *setup_.report_dialogs;
    if (!own_report_dialogs_) own_report_dialogs_ = std::make_unique<QtReportDialogs>(this, setup_.report_folder, notifier());
    return *own_report_dialogs_;
}

void OptimisationSummaryWindow::show_centred() { show_centred_on_screen(*this); }

// A window can be shown more than once. A tick that is still pending is not restarted, and a
// report already drawn is not drawn again.
void OptimisationSummaryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!drawn_ && !timer_->isActive()) timer_->start();
}

// May also be called directly before the tick; stopping the timer then cancels the pending one,
// and drawn_ makes later calls return early.
void OptimisationSummaryWindow::draw() {
    timer_->stop();
    if (drawn_) return;
    drawn_ = true;
    QImage& image = picture_->image();
    // Must happen before the canvas is made, since the canvas draws into this image and takes its
    // limits from the image size.
    if (image.size() != picture_->size()) image = QImage(picture_->size(), QImage::Format_RGB32);
    ImageCanvas canvas(image, palette().color(QPalette::Window));
    texts_ = draw_optimisation_summary(canvas, summary_);
    picture_->update();
}

// Sends the pixels as they stand; nothing is laid out anew for the printer.
void OptimisationSummaryWindow::print_summary() { print_report(picture_->image(), report_dialogs(), notifier()); }

void OptimisationSummaryWindow::export_summary() {
    const QString chosen = report_dialogs().save_path(QStringLiteral("輸出至Excel"), QStringLiteral("回測績效表.xlsx"),
                                                      QStringLiteral("Excel 活頁簿 (*.xlsx)"));
    if (chosen.isEmpty()) return;
    const QString path = with_suffix(chosen, QStringLiteral(".xlsx"));
    Workbook book;
    Result<Worksheet*> sheet = book.add_sheet(QStringLiteral("回測績效表"));
    if (!sheet) return;
    // summary_sheet is also told whether the report has been drawn yet.
    if (Status put = put_performance_sheet(**sheet, summary_sheet(summary_, drawn_)); !put) return;
    if (Status written = book.write(path); !written) return notifier().message(written.error());
    show_written_file(path, report_dialogs(), notifier());
}

}  // namespace kavo
