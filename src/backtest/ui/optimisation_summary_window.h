#pragma once
// F_perfm, 回測績效表: the figures of one combination of the last optimisation sweep as a one-page
// report, drawn once 100 ms after the window opens, printed and exported as drawn.

#include "backtest/optimisation_analysis.h"
#include "backtest/ui/performance_report_painter.h"
#include "backtest/ui/report_outputs.h"
#include "common/notifier.h"
#include "platform/database.h"

#include <QWidget>
#include <functional>
#include <memory>

class QPushButton;
class QTimer;

namespace kavo {

class PictureBox;

// What the analysis and the summary need of the back-test window.
struct OptimisationWindowSetup {
    // The working data base qupon<N>.fan, opened for one report or lookup.
    std::function<Result<db::Database>()> open_working;
    Notifier* notifier = nullptr;             // message boxes when none
    ReportDialogs* report_dialogs = nullptr;  // the print and save dialogs of its own when none
    ReportFolder report_folder;               // where its own save dialogs save
};

inline constexpr double kSummaryWidthTwips = 11415;
inline constexpr double kSummaryHeightTwips = 10635;

// The top of item n's line: six groups with an empty line between them.
double summary_row(int fig);
// The whole report; the value texts as drawn.
PerformanceTexts draw_optimisation_summary(ReportCanvas& canvas, const OptimisationSummary& summary);

class OptimisationSummaryWindow : public QWidget {
    Q_OBJECT
public:
    // The window of the combination, not yet shown; nothing when table optm has no row of it or
    // cannot be read.
    static OptimisationSummaryWindow* load(const OptimisationWindowSetup& setup,
                                           const std::array<QString, kOptmParameters>& parameters,
                                           QWidget* parent = nullptr);
    ~OptimisationSummaryWindow() override;

    const OptimisationSummary& summary() const { return summary_; }
    const PerformanceTexts& texts() const { return texts_; }
    PictureBox* picture() const { return picture_; }         // P_rep
    QPushButton* print_button() const { return print_; }     // C_print
    QPushButton* excel_button() const { return excel_; }     // C_excel
    QTimer* timer() const { return timer_; }                 // Timer1

    // Timer1's tick: draws once.
    void draw();
    void show_centred();

protected:
    void showEvent(QShowEvent* event) override;

private:
    OptimisationSummaryWindow(const OptimisationWindowSetup& setup, OptimisationSummary summary, QWidget* parent);
    Notifier& notifier();
    ReportDialogs& report_dialogs();
    void print_summary();
    void export_summary();

    OptimisationWindowSetup setup_;
    OptimisationSummary summary_;
    PerformanceTexts texts_;
    bool drawn_ = false;
    std::unique_ptr<Notifier> own_notifier_;
    std::unique_ptr<ReportDialogs> own_report_dialogs_;
    PictureBox* picture_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* excel_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace kavo
