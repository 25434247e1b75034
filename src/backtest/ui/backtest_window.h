#pragma once
// F_perform, 操作策略歷史回測: the chosen program run over a product's stored history, and the
// report of its trades. The run goes on the user-interface thread and lets events through at every
// bar, so the run button can stop it and the main window's timers go on.

#include "backtest/backtest_window_state.h"
#include "marketdata/history_tables.h"
#include "backtest/backtest_run.h"
#include "backtest/evaluation_report.h"
#include "backtest/optimisation_list.h"
#include "backtest/optimisation_sweep.h"
#include "backtest/performance_report.h"
#include "backtest/performance_stats.h"
#include "common/code_page.h"
#include "widgets/input_box_prompter.h"
#include "common/notifier.h"
#include "platform/database.h"
#include "platform/virtual_drive.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace kavo {

class EquityChartWindow;
class OptimisationAnalysisWindow;
class HistoryDownloader;
class PictureBox;
class ReportDialogs;
struct ReportFolder;
class ServerPageClient;

// What the window needs of the installation and of the main window.
struct BacktestWindowSetup {
    const DriveMapper* drives = nullptr;
    CodePage code_page = CodePage::big5();
    QString base_folder;   // "c:\mirvap"
    QString instance_no;   // the copy's working data base qupon<N>.fan
    QString db_key;
    ServerPageClient* pages = nullptr;
    QString server_base1;  // row site1 of table url: the history pages' server
    // 開啟策略: a program path in the system's form, empty on cancel.
    std::function<QString()> pick_program;
    // 切換至程式交易平台
    std::function<void()> show_main;
    // 切換至策略編輯器
    std::function<void()> show_editor;
    // 選擇日期: a date as ROC date text, empty when closed without a pick.
    std::function<QString()> pick_date;
    // Message boxes; the window's own when none is given.
    Notifier* notifier = nullptr;
    // The print, save and question dialogs of the report outputs, and the run button's question
    // before a sweep; the window's own when none is given.
    ReportDialogs* report_dialogs = nullptr;
    // F_optm: the row as accepted, nothing on Cancel; `current` is the row to change, nothing for
    // a new one. The window's own modal editor when none is given.
    std::function<std::optional<OptimisationRow>(const std::optional<OptimisationRow>& current)> edit_optimisation_row;
    // The values of the sweep's combination under way, and at its end of the last one: the live
    // runs of the main window read them through fn::SystemParameter.
    std::function<void(const OptimisationValues&)> optimisation_values_changed;
};

class BacktestWindow : public QWidget {
    Q_OBJECT
public:
    explicit BacktestWindow(BacktestWindowSetup setup, QWidget* parent = nullptr);
    ~BacktestWindow() override;

    struct Controls {
        QLineEdit* program = nullptr;        // T_prg
        QPushButton* program_open = nullptr; // C_prg_open
        QComboBox* product = nullptr;        // Cb_prod
        QLineEdit* first_date = nullptr;     // T_dte1
        QLineEdit* last_date = nullptr;      // T_dte2
        QPushButton* pick_first = nullptr;   // C_dte1
        QPushButton* pick_last = nullptr;    // C_dte2
        QLineEdit* margin = nullptr;         // T_m1
        QLineEdit* point_value = nullptr;    // T_m2
        QLineEdit* cost = nullptr;           // T_spt
        QCheckBox* quiet = nullptr;          // Chk1
        QCheckBox* progress = nullptr;       // Chk2
        QPushButton* run = nullptr;          // C_run
        QPushButton* evaluate = nullptr;     // C_eva
        QTableWidget* evaluation = nullptr;  // MSF1, over P_rep while it shows a report
        QLabel* status = nullptr;            // L_msg
        PictureBox* report = nullptr;        // P_rep
        QLabel* month = nullptr;             // L_mon
        std::array<QPushButton*, kMonthButtons> months{};  // C_mon(0) to C_mon(19)
        QPushButton* print = nullptr;        // C_print
        QPushButton* excel = nullptr;        // C_excel
        QPushButton* export_trades = nullptr;  // C_export
        QPushButton* equity = nullptr;       // C_pic
        QPushButton* optimise = nullptr;     // C_optm
        QListWidget* optimisation_list = nullptr;  // List1
        QPushButton* row_add = nullptr;      // C_add
        QPushButton* row_change = nullptr;   // C_conf
        QPushButton* row_delete = nullptr;   // C_del
        QPushButton* rows_clear = nullptr;   // C_cls
        QPushButton* row_up = nullptr;       // C_up
        QPushButton* row_down = nullptr;     // C_down
        QPushButton* history = nullptr;      // C_hist
        QLabel* history_range = nullptr;     // L_dur
        QLabel* download = nullptr;          // L_down
        QPushButton* main = nullptr;         // C_main
        QPushButton* editor = nullptr;       // C_multi2
    };
    const Controls& controls() const { return c_; }
    const BacktestWindowState& state() const { return state_; }
    BacktestEngine& engine() { return *engine_; }
    const BacktestOutcome& last_outcome() const { return last_outcome_; }
    const OptimisationList& optimisation() const { return optimisation_; }
    // Of the last sweep; nothing before the first.
    const std::optional<SweepOutcome>& last_sweep() const { return last_sweep_; }
    // The figures and texts of the report on P_rep.
    const PerformanceStats& performance() const { return stats_; }
    const PerformanceTexts& performance_texts() const { return texts_; }

    // C_run: a run, or the stop of the one under way.
    void run_clicked();
    // C_eva: a signal-point evaluation, or the stop of the one under way.
    void evaluate_clicked();

signals:
    // A run ended (finished, stopped or failed) and the window is idle again.
    void run_ended();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Host;
    class History;
    void build();
    void choose_program();
    void choose_product();
    void show_history_range();
    void download_history();
    void set_running(bool running);
    // False after a failure it told: no "done" after it.
    bool run_backtest();
    // The dates checked and put in order, then one run of the engine into table perform; the
    // working data base it wrote, or why it could not start. Given `sweep_done`, a back-test asks
    // whether to sweep the optimisation list instead, and tells there whether a sweep ran well.
    Result<db::Database> run_engine(BacktestMode mode, std::optional<bool>* sweep_done = nullptr);
    Status show_evaluation(db::Database& working);
    bool run_sweep(db::Database& working, db::Database& settings, const BacktestRequest& request);
    void show_sweep_combination(const Combination& combination, const PerformanceStats& stats);
    // The first selected entry of List1, from 1; 0 when none is.
    int selected_row() const;
    void show_optimisation_list();
    void edit_row(bool new_row);
    void show_months(const QStringList& keys);
    // The month button shown yellow; the others in the standard colour.
    void highlight_month(QPushButton* chosen);
    void show_statistics(const QString& month);
    void show_equity_chart();
    void show_optimisation_analysis();
    Result<db::Database> open(const QString& file);
    Notifier& notifier() { return setup_.notifier ? *setup_.notifier : *own_notifier_; }
    ReportDialogs& report_dialogs();
    ReportFolder report_folder() const;
    ReportHeader report_header() const;
    void show_outputs();
    void print_report();
    void export_report();
    void export_evaluation();
    void export_trades();

    BacktestWindowSetup setup_;
    Controls c_;
    BacktestWindowState state_;
    std::unique_ptr<Notifier> own_notifier_;
    // The fundamentals built-ins' data bases: the engine's runtime and the sweep's read them.
    std::unique_ptr<ReferenceData> reference_data_;
    InputBoxPrompter input_box_{this};
    std::unique_ptr<BacktestEngine> engine_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<History> history_;
    BacktestOutcome last_outcome_;
    QList<QWidget*> locked_;  // disabled while a run is under way
    bool close_after_run_ = false;
    QPointer<EquityChartWindow> equity_chart_;  // F_fig while it is open
    QPointer<OptimisationAnalysisWindow> optimisation_analysis_;  // F_optm2 while it is open
    // The report on P_rep, kept for the outputs; nothing until a computation succeeded.
    PerformanceStats stats_;
    PerformanceTexts texts_;
    bool report_drawn_ = false;
    // The evaluation report in MSF1, for its export while state_.evaluation_row_count is not 0.
    EvaluationReport evaluation_;
    float cost_per_lot_ = 0;  // of the last computation, which the trade list uses
    bool exporting_ = false;
    std::unique_ptr<ReportDialogs> own_report_dialogs_;
    OptimisationList optimisation_;
    std::optional<SweepOutcome> last_sweep_;
};

}  // namespace kavo
