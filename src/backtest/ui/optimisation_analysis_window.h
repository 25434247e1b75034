#pragma once
// F_optm2, 最佳化結果分析: up to ten chosen columns of table optm, sorted by the chosen directions,
// as a grid; its export, and the summary of a combination on a double-click.

#include "backtest/optimisation_analysis.h"
#include "backtest/ui/optimisation_summary_window.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace kavo {

class OptimisationAnalysisWindow : public QWidget {
    Q_OBJECT
public:
    explicit OptimisationAnalysisWindow(OptimisationWindowSetup setup, QWidget* parent = nullptr);
    ~OptimisationAnalysisWindow() override;

    struct Controls {
        std::array<QLabel*, kStatsFigures> figure_labels{};        // L_col(0) to L_col(24)
        std::array<QPushButton*, kFigureButtons> figures{};        // C_col(0) to C_col(74)
        std::array<QPushButton*, kParameterButtons> parameters{};  // C_par(0) to C_par(6)
        QListWidget* list = nullptr;                               // List1
        QPushButton* ascending = nullptr;                          // C_inc
        QPushButton* descending = nullptr;                         // C_desc
        QPushButton* unsorted = nullptr;                           // C_none
        QPushButton* remove = nullptr;                             // C_del
        QPushButton* clear = nullptr;                              // C_cls
        QPushButton* up = nullptr;                                 // C_up
        QPushButton* down = nullptr;                               // C_down
        QLineEdit* row_count = nullptr;                            // T_recd
        QPushButton* start = nullptr;                              // C_start
        QPushButton* excel = nullptr;                              // C_excel
        QTableWidget* grid = nullptr;                              // MSF1
    };
    const Controls& controls() const { return c_; }
    const ReportColumnList& columns() const { return columns_; }
    // The last generated report; nothing before the first.
    const std::optional<AnalysisReport>& report() const { return report_; }
    // The summary opened last, while it is open.
    OptimisationSummaryWindow* summary() const { return summary_; }

    // C_start
    void generate();
    // MSF1's double-click on grid row `row`.
    void open_summary(int row);
    // T_recd losing the focus: false, after the message, when it does not read as a number.
    bool check_row_count();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void add_column(const ReportColumn& column);
    // The first selected entry, -1 for none.
    int selected() const;
    void show_list(int select = -1);
    void lay_out_grid(int data_rows);
    void fill_grid();
    void export_report();
    Notifier& notifier();
    ReportDialogs& report_dialogs();

    OptimisationWindowSetup setup_;
    Controls c_;
    ReportColumnList columns_;
    std::optional<AnalysisReport> report_;
    QPointer<OptimisationSummaryWindow> summary_;
    std::unique_ptr<Notifier> own_notifier_;
    std::unique_ptr<ReportDialogs> own_report_dialogs_;
};

}  // namespace kavo
