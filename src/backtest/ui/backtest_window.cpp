/*
 * Collects a back-test's settings, runs the engine or the optimisation sweep on the window's own
 * thread, and turns the rows of table perform into a report picture, an evaluation grid, workbooks
 * and an equity chart. Control re-enters while a run is under way: the host pumps events, so a
 * second click on the same button lands inside the first click's call and sets state_.run_idle,
 * which the engine reads as its stop request. stats_, evaluation_ and report_drawn_ keep what the
 * exports need. A run clears run_idle, restores it, then emits run_ended, whose slots enable the
 * outputs.
 */
#include "backtest/ui/backtest_window.h"

#include "backtest/evaluation_report.h"
#include "strategy/eval/fundamentals.h"

#include "backtest/ui/date_range_dialog.h"
#include "backtest/ui/equity_chart_window.h"
#include "backtest/ui/optimisation_analysis_window.h"
#include "backtest/ui/optimisation_row_dialog.h"
#include "backtest/ui/performance_report_painter.h"
#include "backtest/ui/report_outputs.h"
#include "chart/ui/picture_box.h"
#include "common/basic_number.h"
#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <cmath>

namespace kavo {

namespace {

// The running colour serves both the run and the evaluate button; the other three mark the idle
// run button, the chosen month and the evaluate button after an evaluation.
const QString kRunningColour = QStringLiteral("background: rgb(255,0,255);");
const QString kIdleColour = QStringLiteral("background: rgb(128,255,128);");
const QString kAllMonthsColour = QStringLiteral("background: rgb(255,255,0);");
const QString kEvaluationIdleColour = QStringLiteral("background: rgb(255,168,120);");

}  // namespace

// The window as the engine and the sweep see it: message boxes, the progress line, events at
// every bar, the run button's stop request and the report of each combination.
class BacktestWindow::Host : public SweepHost {
public:
    explicit Host(BacktestWindow& w) : w_(w) {}
    void message(const QString& text, const QString& caption) override { w_.notifier().message(text, caption); }
    bool progress_shown() override { return w_.c_.progress->isChecked(); }
    void progress(const QString& text) override { w_.c_.status->setText(text); }
    // Clicks and close requests are delivered here, in the middle of a run, so any slot left
    // enabled must cope with being called inside run_clicked or evaluate_clicked.
    void yield() override { QCoreApplication::processEvents(); }
    // run_idle doubles as the stop flag: it is cleared before the engine starts, so finding it
    // true during a run means a click or closeEvent has set it.
    bool stop_requested() override { return w_.state_.run_idle; }
    void combination_written(const Combination& combination, const PerformanceStats& stats) override {
        w_.show_sweep_combination(combination, stats);
    }

private:
    BacktestWindow& w_;
};

// The history download's side of the window: its status line and the stored range.
class BacktestWindow::History : public HistoryWindow {
    BacktestWindow& w_;

public:
    explicit History(BacktestWindow& w) : w_(w), picker_(&w) {}
    void show_download_status(const QString& text) override {
        // An empty text brings the label back with the words it last had.
        if (!text.isEmpty()) w_.c_.download->setText(text);
        w_.c_.download->setVisible(true);
    }
    void hide_download_status() override { w_.c_.download->setVisible(false); }
    void show_history_range(const QString& caption) override { w_.c_.history_range->setText(caption); }

    // The downloader is constructed with picker_ and this object; declared after picker_, it is
    // destroyed before it.
    HistoryMonthDialog picker_;
    std::unique_ptr<HistoryDownloader> downloader;
};

// The order matters: the engine's runtime takes raw pointers to the reference data and the input
// box, and build() comes last because choosing the first product already opens a data base through
// setup_.drives.
BacktestWindow::BacktestWindow(BacktestWindowSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::window)), setup_(std::move(setup)),
      own_notifier_(std::make_unique<MessageBoxNotifier>(this)) {
    reference_data_ = installed_reference_data(*setup_.drives, setup_.base_folder, setup_.db_key);
    engine_ = std::make_unique<BacktestEngine>(*setup_.drives, setup_.code_page, setup_.base_folder);
    engine_->runtime.reference_data = reference_data_.get();
    engine_->runtime.prompter = &input_box_;
    host_ = std::make_unique<Host>(*this);
    history_ = std::make_unique<History>(*this);
    build();
}

// Defaulted here rather than in the class, because Host and History are complete types only in
// this file and their owning pointers need that to delete them.
BacktestWindow::~BacktestWindow() = default;

// Creates the controls first, then locked_, then the connections. Positions are in twips and
// converted to pixels; each control is owned by its Qt parent, so c_ holds plain pointers.
void BacktestWindow::build() {
    setObjectName(QStringLiteral("F_perform"));
    setWindowTitle(QStringLiteral("操作策略歷史回測"));
    // Wide enough for the report picture at its own size beside the settings.
    // Wide enough for the report picture at its own size beside the settings; high enough for the
    // optimisation list under them.
    setFixedSize(to_pixels(22500), to_pixels(13500));

    auto label = [](QWidget* parent, const QString& text, QRect r) {
        auto* l = new QLabel(text, parent);
        l->setGeometry(r);
        return l;
    };
    auto edit = [](QWidget* parent, const char* name, const QString& text, QRect r) {
        auto* e = new QLineEdit(text, parent);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(r);
        return e;
    };
    auto button = [](QWidget* parent, const char* name, const QString& text, QRect r) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(r);
        return b;
    };

    // The program and the run.
    auto* setup_box = new QGroupBox(QStringLiteral("回測設定"), this);
    setup_box->setGeometry(twips(120, 60, 6600, 4700));
    label(setup_box, QStringLiteral("策略程式"), twips(120, 330, 1100, 300));
    c_.program = edit(setup_box, "T_prg", QString(), twips(1250, 300, 3700, 330));
    // Read-only because the box shows just a cut of the path; choose_program() keeps the full one
    // in state_, and that is what the engine gets.
    c_.program->setReadOnly(true);
    c_.program_open = button(setup_box, "C_prg_open", QStringLiteral("開啟策略"), twips(5050, 285, 1400, 360));
    label(setup_box, QStringLiteral("操作商品"), twips(120, 780, 1100, 300));
    c_.product = new QComboBox(setup_box);
    c_.product->setObjectName(QStringLiteral("Cb_prod"));
    c_.product->setGeometry(twips(1250, 740, 2200, 360));
    c_.product->addItems(backtest_product_entries());
    label(setup_box, QStringLiteral("回測期間"), twips(120, 1230, 1100, 300));
    c_.first_date = edit(setup_box, "T_dte1", QString(), twips(1250, 1200, 1200, 330));
    c_.pick_first = button(setup_box, "C_dte1", QStringLiteral(".."), twips(2480, 1200, 400, 330));
    label(setup_box, QStringLiteral("~"), twips(2980, 1230, 200, 300));
    c_.last_date = edit(setup_box, "T_dte2", QString(), twips(3250, 1200, 1200, 330));
    c_.pick_last = button(setup_box, "C_dte2", QStringLiteral(".."), twips(4480, 1200, 400, 330));
    auto* note = label(setup_box, QStringLiteral("(請注意，回測期間請勿超過一年)"), twips(1250, 1580, 4500, 300));
    note->setObjectName(QStringLiteral("Label6"));
    note->setStyleSheet(QStringLiteral("color: rgb(192,0,0);"));
    label(setup_box, QStringLiteral("每口保證金"), twips(120, 2000, 1700, 300));
    // Margin, point value and cost are not part of the engine's request. They are read whenever
    // statistics are computed, so a changed figure shows at the next month click without a new
    // run.
    c_.margin = edit(setup_box, "T_m1", QStringLiteral("100000"), twips(1850, 1970, 1200, 330));
    label(setup_box, QStringLiteral("元"), twips(3100, 2000, 300, 300));
    label(setup_box, QStringLiteral("每一點金額"), twips(120, 2420, 1700, 300));
    c_.point_value = edit(setup_box, "T_m2", QStringLiteral("200"), twips(1850, 2390, 1200, 330));
    label(setup_box, QStringLiteral("元"), twips(3100, 2420, 300, 300));
    label(setup_box, QStringLiteral("預設交易手續費用"), twips(120, 2840, 1700, 300));
    c_.cost = edit(setup_box, "T_spt", QStringLiteral("3"), twips(1850, 2810, 1200, 330));
    label(setup_box, QStringLiteral("點"), twips(3100, 2840, 300, 300));
    c_.quiet = new QCheckBox(QStringLiteral("略過買賣錯誤訊息"), setup_box);
    c_.quiet->setObjectName(QStringLiteral("Chk1"));
    c_.quiet->setGeometry(twips(3600, 1970, 2900, 330));
    // Left out of locked_: it can be switched during a run, and progress_shown() reads it afresh
    // at every call.
    c_.progress = new QCheckBox(QStringLiteral("顯示回測進度"), setup_box);
    c_.progress->setObjectName(QStringLiteral("Chk2"));
    c_.progress->setGeometry(twips(3600, 2390, 2900, 330));
    c_.run = button(setup_box, "C_run", QStringLiteral("執行回測"), twips(120, 3300, 2000, 450));
    c_.run->setStyleSheet(kIdleColour);
    c_.evaluate = button(setup_box, "C_eva", QStringLiteral("條件點位評估"), twips(2220, 3300, 2000, 450));
    c_.status = label(setup_box, QString(), twips(120, 3900, 6300, 330));
    c_.status->setObjectName(QStringLiteral("L_msg"));

    // The month buttons and the report outputs.
    auto* months = new QGroupBox(QStringLiteral("月份別績效顯示"), this);
    months->setGeometry(twips(120, 4850, 6600, 2350));
    label(months, QStringLiteral("目前顯示月份:"), twips(120, 300, 1500, 300));
    c_.month = label(months, QStringLiteral("全部"), twips(1650, 300, 1500, 300));
    c_.month->setObjectName(QStringLiteral("L_mon"));
    for (int i = 0; i < kMonthButtons; ++i) {
        const QRect r = twips(120 + (i % 5) * 1280, 700 + (i / 5) * 400, 1220, 360);
        c_.months[size_t(i)] = button(months, "C_mon", i == 0 ? QStringLiteral("全部") : QString(), r);
        c_.months[size_t(i)]->setProperty("index", i);
        if (i > 0) c_.months[size_t(i)]->setVisible(false);
    }
    c_.months[0]->setStyleSheet(kAllMonthsColour);

    auto* outputs = new QGroupBox(QStringLiteral("報表"), this);
    outputs->setGeometry(twips(120, 7290, 6600, 1050));
    c_.print = button(outputs, "C_print", QStringLiteral("列印績效報表"), twips(120, 290, 3150, 340));
    c_.excel = button(outputs, "C_excel", QStringLiteral("報表輸出至Excel"), twips(3320, 290, 3150, 340));
    c_.export_trades = button(outputs, "C_export", QStringLiteral("交易明細輸出至Excel"), twips(120, 660, 3150, 340));
    c_.equity = button(outputs, "C_pic", QStringLiteral("顯示績效走勢圖"), twips(3320, 660, 3150, 340));
    c_.optimise = button(this, "C_optm", QStringLiteral("最佳化結果分析"), twips(120, 8430, 2100, 450));

    auto* history = new QGroupBox(QStringLiteral("歷史資料庫"), this);
    history->setGeometry(twips(120, 8950, 6600, 1200));
    label(history, QStringLiteral("目前資料庫歷史資料:"), twips(120, 330, 2000, 300));
    c_.history_range = label(history, QString(), twips(2150, 330, 4300, 300));
    c_.history_range->setObjectName(QStringLiteral("L_dur"));
    c_.history = button(history, "C_hist", QStringLiteral("新增歷史資料"), twips(120, 700, 1800, 400));
    c_.download = label(history, QString(), twips(2050, 750, 4400, 300));
    c_.download->setObjectName(QStringLiteral("L_down"));
    c_.download->setVisible(false);

    c_.main = button(this, "C_main", QStringLiteral("切換至程式交易平台"), twips(120, 10250, 3200, 450));
    c_.editor = button(this, "C_multi2", QStringLiteral("切換至策略編輯器"), twips(3420, 10250, 3200, 450));

    auto* sweep = new QGroupBox(QStringLiteral("最佳化掃描設定"), this);
    sweep->setGeometry(twips(120, 10850, 6600, 2500));
    c_.optimisation_list = new QListWidget(sweep);
    c_.optimisation_list->setObjectName(QStringLiteral("List1"));
    c_.optimisation_list->setSelectionMode(QAbstractItemView::SingleSelection);
    c_.optimisation_list->setGeometry(twips(120, 300, 4600, 2080));
    // Addresses of the members, so that the loop below can store each new button in c_. The
    // captions are matched by position: both arrays must keep the same order.
    const std::pair<QPushButton**, const char*> row_buttons[] = {
        {&c_.row_add, "C_add"}, {&c_.row_change, "C_conf"}, {&c_.row_delete, "C_del"},
        {&c_.rows_clear, "C_cls"}, {&c_.row_up, "C_up"}, {&c_.row_down, "C_down"}};
    const QString row_captions[] = {QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("刪除"),
                                    QStringLiteral("清除"), QStringLiteral("上移"), QStringLiteral("下移")};
    for (int i = 0; i < 6; ++i)
        *row_buttons[i].first = button(sweep, row_buttons[i].second, row_captions[i], twips(4850 + (i % 2) * 850, 300 + (i / 2) * 700, 800, 600));

    c_.report = new PictureBox(QStringLiteral("P_rep"), this);
    c_.report->setGeometry(twips(6900, 120, kReportWidthTwips, kReportHeightTwips));
    c_.report->set_background(Qt::white);
    c_.report->clear(Qt::white);

    // Created after the report picture and with the same geometry, so it covers the picture while
    // visible; hiding it brings the report back into view.
    c_.evaluation = new QTableWidget(1, 10, this);
    c_.evaluation->setObjectName(QStringLiteral("MSF1"));
    c_.evaluation->setGeometry(c_.report->geometry());
    c_.evaluation->horizontalHeader()->setVisible(false);
    c_.evaluation->verticalHeader()->setVisible(false);
    c_.evaluation->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The figures' fields are padded with blanks, which a proportional font keeps narrow.
    c_.evaluation->setTextElideMode(Qt::ElideNone);
    c_.evaluation->setWordWrap(false);
    // Row 0 of the grid carries the headings, as the header views are hidden, and signals start at
    // row 1. The first five columns have their own widths; the other five take the cells of the
    // bars after a signal.
    for (int column = 0; column < 10; ++column) {
        static constexpr int kWidths[] = {650, 1200, 900, 700, 1000};
        c_.evaluation->setColumnWidth(column, to_pixels(column < 5 ? kWidths[column] : 2150));
        auto* head = new QTableWidgetItem(evaluation_heads()[column]);
        head->setTextAlignment(Qt::AlignCenter);
        c_.evaluation->setItem(0, column, head);
    }
    c_.evaluation->setRowHeight(0, to_pixels(390));
    c_.evaluation->setVisible(false);
    connect(c_.evaluate, &QPushButton::clicked, this, &BacktestWindow::evaluate_clicked);

    // Their windows and runs arrive with the optimisation and the reports.
    for (QWidget* later : {static_cast<QWidget*>(c_.print), static_cast<QWidget*>(c_.excel),
                           static_cast<QWidget*>(c_.export_trades), static_cast<QWidget*>(c_.equity)})
        later->setEnabled(false);
    c_.editor->setEnabled(bool(setup_.show_editor));
    connect(c_.editor, &QPushButton::clicked, this, [this] {
        if (setup_.show_editor) setup_.show_editor();
    });
    c_.history->setEnabled(setup_.pages != nullptr);
    // What a run must not see changed. The run button stays out because a second click on it is
    // the stop; the evaluate and equity buttons stay out because the click handlers switch them
    // themselves.
    locked_ = {c_.history, c_.program_open, c_.program, c_.product, c_.pick_first, c_.pick_last, c_.margin, c_.point_value, c_.cost, c_.quiet};
    for (QPushButton* b : c_.months) locked_.append(b);
    locked_ << c_.print << c_.excel << c_.export_trades << c_.optimise;
    locked_ << c_.row_add << c_.row_change << c_.row_delete << c_.rows_clear << c_.row_up << c_.row_down;

    // The window's set-up.
    const QDate today = QDate::currentDate();
    // The period starts as the first of this year up to today, in the ROC form that run_engine()
    // reads back as numbers.
    c_.last_date->setText(roc_today_text(today));
    c_.first_date->setText(first_of_year_text(today));
    // QComboBox::activated fires for the user's choice and not for the entry selected by filling
    // the box, so the first product is taken over by hand.
    choose_product();

    connect(c_.program_open, &QPushButton::clicked, this, &BacktestWindow::choose_program);
    connect(c_.product, &QComboBox::activated, this, &BacktestWindow::choose_product);
    connect(c_.run, &QPushButton::clicked, this, &BacktestWindow::run_clicked);
    connect(c_.history, &QPushButton::clicked, this, &BacktestWindow::download_history);
    connect(c_.equity, &QPushButton::clicked, this, &BacktestWindow::show_equity_chart);
    connect(c_.optimise, &QPushButton::clicked, this, &BacktestWindow::show_optimisation_analysis);
    // The click handlers disable the chart button and leave it to this slot to enable it again.
    // When run_engine() fails before the engine starts, last_outcome_ is still the earlier run's,
    // and so are the rows the chart would read.
    connect(this, &BacktestWindow::run_ended, this, [this] {
        c_.equity->setEnabled(last_outcome_.end == BacktestEnd::Finished && last_outcome_.rows > 0);
    });
    // Builds one handler per date box. An empty answer means nothing was picked and leaves the box
    // as it is.
    auto date_picker = [this](QLineEdit* box) {
        return [this, box] {
            if (!setup_.pick_date) return;
            const QString picked = setup_.pick_date();
            if (!picked.isEmpty()) box->setText(picked);
        };
    };
    connect(c_.pick_first, &QPushButton::clicked, this, date_picker(c_.first_date));
    connect(c_.pick_last, &QPushButton::clicked, this, date_picker(c_.last_date));
    connect(c_.main, &QPushButton::clicked, this, [this] {
        if (setup_.show_main) setup_.show_main();
    });
    connect(c_.row_add, &QPushButton::clicked, this, [this] { edit_row(true); });
    connect(c_.row_change, &QPushButton::clicked, this, [this] { edit_row(false); });
    // selected_row() counts from 1, with 0 for no selection, which is why 0 leaves before the row
    // is removed.
    connect(c_.row_delete, &QPushButton::clicked, this, [this] {
        const int i = selected_row();
        if (i == 0) return;
        optimisation_.remove(i);
        show_optimisation_list();
    });
    connect(c_.rows_clear, &QPushButton::clicked, this, [this] {
        optimisation_.clear();
        show_optimisation_list();
    });
    // With nothing selected the move gets position 0. The list is refilled afterwards, so the
    // moved row has to be selected again before a second move.
    connect(c_.row_up, &QPushButton::clicked, this, [this] {
        optimisation_.move_up(selected_row());
        show_optimisation_list();
    });
    connect(c_.row_down, &QPushButton::clicked, this, [this] {
        optimisation_.move_down(selected_row());
        show_optimisation_list();
    });
    connect(c_.print, &QPushButton::clicked, this, &BacktestWindow::print_report);
    connect(c_.excel, &QPushButton::clicked, this, &BacktestWindow::export_report);
    connect(c_.export_trades, &QPushButton::clicked, this, &BacktestWindow::export_trades);
    // The end of a run enables what it locked; the outputs only when there is a report.
    connect(this, &BacktestWindow::run_ended, this, &BacktestWindow::show_outputs);
    // A starting value for the trade export; show_statistics() replaces it with the cost its
    // report was computed with.
    cost_per_lot_ = float(read_number(c_.cost->text()).value_or(0));
    // The empty frame, once, after the window has opened.
    QTimer::singleShot(250, this, [this] {
        // A report drawn within the first 250 ms must not be wiped by the empty frame. The frame
        // itself leaves report_drawn_ false, so there is still nothing to print or export.
        if (report_drawn_) return;
        QImage frame = report_image(Qt::white);
        ImageCanvas canvas(frame, Qt::white);
        draw_report_frame(canvas);
        c_.report->image() = frame;
        c_.report->update();
    });
    for (QPushButton* b : c_.months) {
        connect(b, &QPushButton::clicked, this, [this, b] {
            // The index property tells button 0 from the months. A month's selector is the
            // button's own text, the key that show_months() put there.
            const int i = b->property("index").toInt();
            state_.report_month = i == 0 ? QStringLiteral("全部") : b->text();
            c_.month->setText(state_.report_month);
            highlight_month(b);
            // Paints the highlight and the month label before the statistics occupy the thread.
            QCoreApplication::processEvents();
            show_statistics(state_.report_month);
        });
    }
}

// Opens a data base file of the base folder: the Windows path is first mapped to one of the host,
// and a path that cannot be mapped fails before anything is opened. Mode::Existing is asked for,
// and each call gives a connection of its own.
Result<db::Database> BacktestWindow::open(const QString& file) {
    const QString windows_path = setup_.base_folder + u'\\' + file;
    Result<QString> host = setup_.drives->host_path(windows_path);
    if (!host) return host.failure();
    return db::Database::open(*host, setup_.db_key, db::Database::Mode::Existing, windows_path);
}

void BacktestWindow::choose_program() {
    if (!setup_.pick_program) return;
    const QString path = setup_.pick_program();
    if (path.isEmpty()) return;
    // Skips the first 10 characters and shows at most 50: a path of 24 characters shows its last
    // 14, one of 10 or fewer shows nothing. This shortened text is also what the report header
    // prints as the program.
    c_.program->setText(path.mid(10, 50));
    state_.backtest_program_path = path;
}

// Splits the entry in two: the stem selects the data for the engine and the history, the name is
// only for report headings. The history range depends on the stem, so it is read after it.
void BacktestWindow::choose_product() {
    const QString entry = c_.product->currentText();
    state_.backtest_product = product_stem(entry);
    state_.backtest_product_name = product_name(entry);
    show_history_range();
}

// Any failure blanks the label instead of raising a message, as this also runs while the window is
// being built. The free function needs its kavo:: prefix because the member of the same name hides
// it.
void BacktestWindow::show_history_range() {
    Result<db::Database> settings = open(QStringLiteral("qupon.fan"));
    if (!settings) return c_.history_range->setText(QString());
    Result<QString> range = kavo::show_history_range(*settings, state_.backtest_product);
    c_.history_range->setText(range ? *range : QString());
}

void BacktestWindow::download_history() {
    // Made at the first click and kept for later ones; a failure to open the settings leaves it
    // empty, so the next click tries again.
    if (!history_->downloader) {
        Result<db::Database> settings = open(QStringLiteral("qupon.fan"));
        if (!settings) return notifier().message(settings.error());
        history_->downloader = std::make_unique<HistoryDownloader>(*settings, *setup_.pages, setup_.server_base1,
                                                                   history_->picker_, *history_, notifier());
    }
    // Set at every click, since the product may have changed after the downloader was made.
    history_->downloader->backtest_product = state_.backtest_product;
    const Status done = history_->downloader->c_hist_click(QDate::currentDate());
    // A cancelled download is no error and is not logged. The range below is read again whatever
    // the outcome.
    if (!done && done.kind() != ErrorKind::Cancelled) qWarning().noquote() << "history download:" << done.error();
    show_history_range();
}

// Flips run_idle, colours the run button and locks or unlocks the controls. Unlocking enables
// everything in locked_, report outputs included, so run_ended must follow for show_outputs() to
// narrow that again.
void BacktestWindow::set_running(bool running) {
    state_.run_idle = !running;
    c_.run->setStyleSheet(running ? kRunningColour : kIdleColour);
    for (QWidget* w : locked_) w->setEnabled(!running);
    // Lets the new colours and disabled controls appear before the engine takes the thread.
    QCoreApplication::processEvents();
}

// Starts a back-test, or stops the one in progress. The stopping click arrives through the host's
// yield(), inside the call that is still running; it sets the flag and returns, and the outer call
// then finishes the clean-up.
void BacktestWindow::run_clicked() {
    // A count of 0 sends export_report() back to the performance report instead of the evaluation.
    state_.evaluation_row_count = 0;
    c_.evaluation->setVisible(false);
    if (!state_.run_idle) {
        state_.run_idle = true;  // the engine sees the stop at its next bar
        return;
    }
    set_running(true);
    // These two are not in locked_. With the evaluate button off, the run button is the one way to
    // stop a back-test from here.
    c_.evaluate->setEnabled(false);
    c_.equity->setEnabled(false);
    // After a failure L_msg keeps why.
    if (run_backtest()) c_.status->setText(QStringLiteral("回測完成!!"));
    set_running(false);
    c_.evaluate->setEnabled(true);
    // Must come after set_running(false): show_outputs() tests run_idle and would otherwise leave
    // every output disabled.
    emit run_ended();
    // Repeats a close that closeEvent() put off; run_idle is true by now, so this time it goes
    // through.
    if (close_after_run_) close();
}

// Runs the engine, or the sweep if the user agrees to it, and returns the working data base for
// the caller to read the rows from. A failed Result means no run took place; how a single run
// ended is in last_outcome_. Without sweep_done, as in an evaluation, the sweep is not offered.
Result<db::Database> BacktestWindow::run_engine(BacktestMode mode, std::optional<bool>* sweep_done) {
    const std::optional<double> first = read_number(c_.first_date->text().trimmed());
    const std::optional<double> last = read_number(c_.last_date->text().trimmed());
    // Both dates must be whole numbers: 1130101 passes, 1130101.5 or an empty box does not.
    // Whether such a day exists is not checked here.
    if (!first || !last || *first != std::floor(*first) || *last != std::floor(*last))
        return fail(QStringLiteral("回測期間必須是日期數字"));
    // Dates in the wrong order are exchanged in the boxes themselves: 1131231 to 1130101 becomes
    // 1130101 to 1131231. The request below reads the boxes, so it has to be filled after this.
    if (*last < *first) {
        const QString t = c_.first_date->text();
        c_.first_date->setText(c_.last_date->text());
        c_.last_date->setText(t);
    }
    // With rows in the optimisation list, a back-test may be the sweep instead.
    const bool sweep = sweep_done && optimisation_.count() > 0 &&
                       report_dialogs().ask_yes_no(QStringLiteral("執行最佳化掃描?"), QStringLiteral("注意"));
    // The working file carries the instance number, so instances with different numbers keep their
    // perform rows apart; the settings file is the same for all of them.
    Result<db::Database> working = open(QStringLiteral("qupon%1.fan").arg(setup_.instance_no));
    if (!working) return working.failure();
    Result<db::Database> settings = open(QStringLiteral("qupon.fan"));
    if (!settings) return settings.failure();

    BacktestRequest request;
    request.mode = mode;
    request.program_path = state_.backtest_program_path;
    request.product = state_.backtest_product;
    request.first_date = c_.first_date->text().trimmed();
    request.last_date = c_.last_date->text().trimmed();
    request.quiet_trade_messages = c_.quiet->isChecked();
    // sweep_done is written on this path alone: an optional still empty tells the caller that a
    // single run took place, while true or false is the sweep's own result.
    if (sweep) {
        *sweep_done = run_sweep(*working, *settings, request);
        return working;
    }
    // Replaces the rows in a transaction of its own, so a failed run leaves those of the run
    // before.
    PerformTable rows(*working);
    last_outcome_ = engine_->run(*host_, request, &*settings, rows);
    return working;
}

// The counterpart of run_clicked() for evaluations, with the evaluate button as its own stop. It
// locks the controls by hand, because set_running() would colour the run button.
void BacktestWindow::evaluate_clicked() {
    // Done on a stopping click too: the grid lies over the report picture and stays there until
    // the next click on the run button.
    c_.evaluation->setVisible(true);
    c_.evaluation->raise();
    if (!state_.run_idle) {
        state_.run_idle = true;
        return;
    }
    c_.evaluate->setStyleSheet(kRunningColour);
    state_.run_idle = false;
    for (QWidget* w : locked_) w->setEnabled(false);
    // The run button is not in locked_, so it is switched off separately; otherwise a click on it
    // would hide the grid and stop the evaluation.
    c_.run->setEnabled(false);
    c_.equity->setEnabled(false);
    QCoreApplication::processEvents();

    auto failed = [&](const QString& detail) {
        notifier().message(QStringLiteral("回測處理失敗!!"));
        c_.status->setText(detail);
        return false;
    };
    // False means a failure that has already been reported, and its detail stays in the status
    // line. A stopped or refused evaluation counts as true and keeps the former grid.
    auto evaluate = [&] {
        Result<db::Database> working = run_engine(BacktestMode::Evaluation);
        if (!working) return failed(working.error());
        if (last_outcome_.end == BacktestEnd::Unreadable || last_outcome_.end == BacktestEnd::RunFault)
            return failed(last_outcome_.failure.message);
        // A stopped or refused evaluation builds no report: the grid keeps the last one.
        if (last_outcome_.end != BacktestEnd::Finished) return true;
        if (c_.progress->isChecked()) {
            c_.status->setText(QStringLiteral("產生評估報表"));
            // The report is built without yielding, so the status line has to be painted first.
            QCoreApplication::processEvents();
        }
        Status shown = show_evaluation(*working);
        return shown ? true : failed(shown.error());
    };
    if (evaluate()) c_.status->setText(QStringLiteral("評估完成!!"));
    c_.evaluate->setStyleSheet(kEvaluationIdleColour);
    state_.run_idle = true;
    for (QWidget* w : locked_) w->setEnabled(true);
    c_.run->setEnabled(true);
    // The report outputs wait for the next back-test.
    for (QWidget* w : {c_.print, c_.export_trades}) w->setEnabled(false);
    // With the grid visible, show_outputs() keeps printing and the trade export off, and enables
    // the spreadsheet export if there are signals or an earlier report.
    emit run_ended();
    if (close_after_run_) close();
}

// Combines the signals in table perform with the bars the engine still holds from the same run, so
// it has to be called before another run replaces either.
Status BacktestWindow::show_evaluation(db::Database& working) {
    Result<std::vector<BacktestTrade>> rows = read_perform_rows(working);
    if (!rows) return rows.failure();
    Result<EvaluationReport> report = build_evaluation_report(*rows, engine_->bars.bars);
    if (!report) return report.failure();
    // Kept as a member because export_evaluation() writes its workbook from here and not from the
    // grid.
    evaluation_ = std::move(*report);
    QTableWidget* grid = c_.evaluation;
    // One row more than there are signals, for the headings: 5 signals make 6 rows. Setting the
    // count also drops surplus rows of a longer former evaluation.
    grid->setRowCount(1 + int(evaluation_.rows.size()));
    // Anything but 0 makes export_report() write the evaluation. An evaluation without signals
    // therefore leaves the export to the performance report.
    state_.evaluation_row_count = int(evaluation_.rows.size());
    for (int r = 0; r < int(evaluation_.rows.size()); ++r) {
        const EvaluationRow& row = evaluation_.rows[size_t(r)];
        auto put = [&](int column, const QString& text, Qt::Alignment align) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(align);
            // Signal r goes to grid row r + 1. The grid takes ownership of the item and deletes
            // the one it replaces.
            grid->setItem(r + 1, column, item);
            return item;
        };
        grid->setRowHeight(r + 1, to_pixels(300));
        put(0, QString::number(row.seq), Qt::AlignCenter);
        put(1, row.date, Qt::AlignCenter);
        put(2, row.time, Qt::AlignCenter);
        QTableWidgetItem* side = put(3, row.side, Qt::AlignCenter);
        // Red for kind 1 and green for -1; any other mark keeps the default colour.
        if (row.kind == 1) side->setForeground(QColor(255, 0, 0));
        if (row.kind == -1) side->setForeground(QColor(0, 128, 0));
        put(4, row.entry, Qt::AlignLeft | Qt::AlignVCenter);
        // Cell k goes to column 5 + k. The grid has ten columns, so kEvaluationFollowBars must not
        // exceed 5 unless the grid and its headings grow with it.
        for (int k = 0; k < kEvaluationFollowBars; ++k) {
            const EvaluationCell& cell = row.cells[size_t(k)];
            QTableWidgetItem* item = put(5 + k, cell.text, Qt::AlignLeft | Qt::AlignVCenter);
            item->setToolTip(cell.text);  // the cell is narrower than its four figures
            if (cell.back) item->setBackground(QColor(QRgb(*cell.back)));
        }
    }
    if (evaluation_.left_out > 0)
        notifier().message(QStringLiteral("評估訊號超過 %1 筆，其後 %2 筆未列出").arg(kEvaluationRowsLast).arg(evaluation_.left_out));
    return {};
}

// Runs the back-test and shows its report. False is returned for failures only; a run that was
// stopped or refused returns true and leaves the months and the picture alone.
bool BacktestWindow::run_backtest() {
    auto failed = [&](const QString& detail) {
        notifier().message(QStringLiteral("回測處理失敗!!"));
        c_.status->setText(detail);
        return false;
    };
    std::optional<bool> swept;
    Result<db::Database> working = run_engine(BacktestMode::Backtest, &swept);
    if (!working) return failed(working.error());
    // The sweep took the place of the single run, its report included.
    if (swept) return *swept;
    switch (last_outcome_.end) {
        case BacktestEnd::Finished: break;
        case BacktestEnd::Unreadable:
        case BacktestEnd::RunFault: return failed(last_outcome_.failure.message);
        // A stopped or refused run builds no report: the last one stays.
        default: return true;
    }
    if (c_.progress->isChecked()) {
        c_.status->setText(QStringLiteral("產生回測報表"));
        QCoreApplication::processEvents();
    }
    Result<std::vector<BacktestTrade>> read = read_perform_rows(*working);
    if (!read) return failed(read.error());
    // The keys are worked out before anything on screen changes, so a failure here leaves the
    // former month buttons in place.
    Result<QStringList> keys = month_keys(*read);
    if (!keys) return failed(keys.error());
    show_months(*keys);
    // Set before the statistics are drawn: the report header takes its month from here, not from
    // the argument of show_statistics().
    state_.report_month = QStringLiteral("全部");
    c_.month->setText(state_.report_month);
    QCoreApplication::processEvents();
    // run_idle is still false at this point, so this draws the report without enabling the
    // outputs; run_ended does that later.
    show_statistics(QStringLiteral("ALL"));
    return true;
}

// Runs the combinations of the optimisation list. Each one's report is drawn along the way by
// show_sweep_combination(), so only the outcome is left to settle here. True includes a sweep that
// was stopped without a fault.
bool BacktestWindow::run_sweep(db::Database& working, db::Database& settings, const BacktestRequest& backtest) {
    auto failed = [&](const QString& detail) {
        notifier().message(QStringLiteral("回測處理失敗!!"));
        c_.status->setText(detail);
        return false;
    };
    // Read ahead of the sweep, so an unreadable margin, point value or cost fails before the first
    // combination is run.
    Result<StatsSettings> figures = StatsSettings::read(c_.margin->text(), c_.point_value->text(), c_.cost->text());
    if (!figures) return failed(figures.error());
    SweepRequest request;
    request.rows = optimisation_.rows();
    request.backtest = backtest;
    request.settings = *figures;
    request.program_text = c_.program->text();
    request.product_name = state_.backtest_product_name;
    request.cost_text = c_.cost->text();
    request.period_text = c_.first_date->text() + QStringLiteral(" ~ ") + c_.last_date->text();
    OptimisationSweep sweep(*setup_.drives, setup_.code_page, setup_.base_folder);
    sweep.reference_data = reference_data_.get();
    last_sweep_ = sweep.run(*host_, request, &settings, working, engine_.get());
    const SweepOutcome& out = *last_sweep_;
    // Later back-tests here and the live runs read the last combination's values until the next sweep.
    if (out.values) {
        engine_->runtime.optimisation_values = *out.values;
        if (setup_.optimisation_values_changed) setup_.optimisation_values_changed(*out.values);
    }
    // Table perform holds the trades of the last row's combination, which the report shows.
    last_outcome_ = BacktestOutcome{};
    // Stands in for a single run's outcome, which the slot on run_ended reads. A sweep stopped
    // after 3 of 10 combinations still counts as finished, since those trades can be charted; one
    // stopped before the first does not.
    last_outcome_.end = out.rows_written > 0 ? BacktestEnd::Finished : BacktestEnd::Stopped;
    if (out.rows_written > 0) {
        // If the rows cannot be read, the count stays at its initial value and the sweep is not
        // failed for it.
        if (Result<std::vector<BacktestTrade>> trades = read_perform_rows(working)) last_outcome_.rows = int(trades->size());
    }
    // Checked last, so the values and rows of the combinations done before a failure are already
    // taken over.
    if (!out.ok()) return failed(out.failure.message);
    return true;
}

// As the statistics of all trades draw it, with the combination's values under the title.
void BacktestWindow::show_sweep_combination(const Combination& combination, const PerformanceStats& stats) {
    // Kept in the members, as show_statistics() does, so that a later export writes the figures of
    // the combination last drawn.
    stats_ = stats;
    texts_ = kavo::performance_texts(stats_);
    ReportHeader header = report_header();
    // Overrides the header's month: state_.report_month may still name a month chosen before the
    // sweep, while these figures cover all trades.
    header.month = QString::fromUtf16(kAllMonths);
    QImage picture = report_image(Qt::white);
    ImageCanvas canvas(picture, Qt::white);
    draw_report(canvas, header, stats_, texts_);
    canvas.fill(QRectF(6700, 800, kTwipsPerPixel, kTwipsPerPixel), Qt::black);
    // Drawn after the report, on the same picture, so that the report's own drawing cannot cover
    // it.
    canvas.text(6700, 800, optimisation_status_line(combination), QColor(0, 64, 128), false, 10);
    c_.report->image() = picture;
    c_.report->update();
    report_drawn_ = true;
    // Announced for every combination while the sweep is still going; run_sweep() announces the
    // final values once more at the end.
    if (setup_.optimisation_values_changed) setup_.optimisation_values_changed(combination.values());
}

// Positions count from 1 to match optimisation_, and 0 means no selection: the third entry of the
// list, index 2, gives 3.
int BacktestWindow::selected_row() const {
    for (int i = 0; i < c_.optimisation_list->count(); ++i)
        if (c_.optimisation_list->item(i)->isSelected()) return i + 1;
    return 0;
}

// Refills the list from optimisation_, which holds the real rows. The selection is lost with the
// old items.
void BacktestWindow::show_optimisation_list() {
    c_.optimisation_list->clear();
    c_.optimisation_list->addItems(optimisation_.entries());
}

// Adds a row or changes the selected one through the same dialog. For a new row the dialog gets no
// current value and the position stays unused.
void BacktestWindow::edit_row(bool new_row) {
    std::optional<OptimisationRow> current;
    int position = 0;
    if (new_row) {
        // Asked before the dialog opens, so the user does not fill in a row that would then be
        // turned away.
        if (std::optional<QString> refused = optimisation_.refuse_add()) return notifier().message(*refused);
    } else {
        position = selected_row();
        if (position == 0) return;
        current = optimisation_.row(position);
    }
    // A dialog supplied in the set-up takes the place of the built-in one. Either returns an empty
    // optional when nothing was accepted, and the rows then stay as they are.
    const std::optional<OptimisationRow> accepted = setup_.edit_optimisation_row
                                                        ? setup_.edit_optimisation_row(current)
                                                        : kavo::edit_optimisation_row(current, notifier(), this);
    if (accepted) {
        if (new_row)
            optimisation_.add(*accepted);
        else
            optimisation_.replace(position, *accepted);
    }
    show_optimisation_list();
}

void BacktestWindow::highlight_month(QPushButton* chosen) {
    for (QPushButton* b : c_.months) b->setStyleSheet(b == chosen ? kAllMonthsColour : QString());
}

// Key i - 1 goes to button i, as button 0 is for all months: two keys fill buttons 1 and 2, and
// the others are emptied and hidden. Keys beyond the last button are not shown. export_report()
// relies on the first hidden button marking the end of the months.
void BacktestWindow::show_months(const QStringList& keys) {
    state_.month_keys = keys;
    highlight_month(c_.months[0]);
    for (int i = 1; i < kMonthButtons; ++i) {
        QPushButton* b = c_.months[size_t(i)];
        const bool used = i <= keys.size();
        b->setText(used ? keys[i - 1] : QString());
        b->setVisible(used);
    }
}

// A failure of the statistics ends them silently: P_rep and the kept report stay as they were.
void BacktestWindow::show_statistics(const QString& month) {
    Result<StatsSettings> settings = StatsSettings::read(c_.margin->text(), c_.point_value->text(), c_.cost->text());
    if (!settings) return;
    // Taken over here so that the trade export charges the same cost per contract as the report on
    // screen, even if the box is edited afterwards.
    cost_per_lot_ = settings->cost_per_lot;
    // Opened and read again at each call, because a month click comes long after the run has let
    // go of its own connection.
    Result<db::Database> working = open(QStringLiteral("qupon%1.fan").arg(setup_.instance_no));
    if (!working) return;
    Result<std::vector<BacktestTrade>> rows = read_perform_rows(*working);
    if (!rows) return;
    // run_backtest() passes "ALL"; month clicks pass the button's selector unchanged.
    const QString selector = month == u"ALL" ? QString::fromUtf16(kAllMonths) : month;
    Result<PerformanceStats> stats = compute_statistics(*rows, *settings, selector);
    if (!stats) return;
    // Replaced only once the figures have been computed. Everything after this point succeeds or
    // draws, so the members and the picture change together.
    stats_ = *stats;
    texts_ = kavo::performance_texts(stats_);
    QImage picture = report_image(Qt::white);
    ImageCanvas canvas(picture, Qt::white);
    draw_report(canvas, report_header(), stats_, texts_);
    c_.report->image() = picture;
    c_.report->update();
    report_drawn_ = true;
    // After a month click there is no run_ended to enable the outputs, so it is done here; during
    // a run that signal takes care of it.
    if (state_.run_idle) show_outputs();
}

ReportFolder BacktestWindow::report_folder() const { return {setup_.drives, setup_.base_folder}; }

// Dialogs from the set-up win; otherwise the Qt ones are made at the first need and kept for the
// window's life.
ReportDialogs& BacktestWindow::report_dialogs() {
    if (setup_.report_dialogs) return *setup_.report_dialogs;
    if (!own_report_dialogs_) own_report_dialogs_ = std::make_unique<QtReportDialogs>(this, report_folder(), notifier());
    return *own_report_dialogs_;
}

// Reads the boxes as they are now, not as they were when the run began, so a report redrawn for
// another month shows edits made in between.
ReportHeader BacktestWindow::report_header() const {
    ReportHeader h;
    h.program = c_.program->text();
    h.product_name = state_.backtest_product_name;
    h.cost = c_.cost->text();
    h.first_date = c_.first_date->text();
    h.last_date = c_.last_date->text();
    h.month = state_.report_month;
    return h;
}

void BacktestWindow::show_outputs() {
    // While the evaluation grid is up, only the spreadsheet report, which then writes its table.
    const bool backtest_report = report_drawn_ && c_.evaluation->isHidden();
    // Both need the drawn report and an idle window. isHidden() asks about the grid's own state,
    // so the answer holds even while the whole window is not visible.
    for (QPushButton* b : {c_.print, c_.export_trades}) b->setEnabled(backtest_report && state_.run_idle);
    c_.excel->setEnabled((report_drawn_ || state_.evaluation_row_count != 0) && state_.run_idle);
}

void BacktestWindow::print_report() {
    if (!report_drawn_) return;
    kavo::print_report(c_.report->image(), report_dialogs(), notifier());
}

// Writes the evaluation if there is one, else the report on screen, or one sheet for all months
// and one for each. The months are gathered by clicking their buttons, since every click leaves
// that month's figures in stats_.
void BacktestWindow::export_report() {
    // exporting_ keeps a second export from starting while the loop below processes events.
    if (exporting_ || !state_.run_idle) return;
    if (state_.evaluation_row_count != 0) return export_evaluation();
    if (!report_drawn_) return;
    // The clicks in the loop overwrite state_.report_month, so the month on show is put aside to
    // be restored.
    const QString remembered = state_.report_month;
    const bool per_month = remembered == QStringView(kAllMonths) &&
                           report_dialogs().ask_yes_no(QStringLiteral("輸出全部分月報表?"), QStringLiteral("注意"));
    const QString chosen = report_dialogs().save_path(QStringLiteral("報表輸出至Excel"), QStringLiteral("績效報表.xlsx"),
                                                      QStringLiteral("Excel 活頁簿 (*.xlsx)"));
    if (chosen.isEmpty()) return;
    const QString path = with_suffix(chosen, QStringLiteral(".xlsx"));
    exporting_ = true;
    Workbook book;
    // Each month's sheet goes before the ones written so far: the last month comes first. The
    // report is drawn for every month on the way; the user's clicks wait until the end.
    for (int i = 0; i < (per_month ? kMonthButtons : 1); ++i) {
        // Index 0 needs no click: the question about monthly sheets is put only while the report
        // of all months is showing, so stats_ already holds it.
        QPushButton* button = c_.months[size_t(i)];
        if (per_month && i > 0) {
            if (button->isHidden()) break;
            // click() runs the connected slot before it returns, so stats_ and the report header
            // belong to this month when the sheet is filled.
            button->click();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        Result<Worksheet*> sheet = book.add_sheet(per_month ? button->text() : state_.report_month);
        // A refused sheet or cell ends the loop without a message; the workbook is still written
        // with what it holds by then.
        if (!sheet) break;
        if (!put_performance_sheet(**sheet, performance_sheet(report_header(), stats_))) break;
    }
    state_.report_month = remembered;
    c_.month->setText(remembered);
    // The loop leaves the last month on screen. Clicking the button with the remembered text
    // brings back its highlight, figures and picture.
    if (per_month) {
        for (QPushButton* b : c_.months) {
            if (b->text() == state_.report_month && !b->isHidden()) b->click();
        }
    }
    exporting_ = false;
    const Status written = book.write(path);
    if (!written) return notifier().message(written.error());
    show_written_file(path, report_dialogs(), notifier());
}

// Has no check for a run in progress because export_report(), its caller, has made it. The report
// comes from evaluation_, so the data base is not read again.
void BacktestWindow::export_evaluation() {
    const QString chosen = report_dialogs().save_path(QStringLiteral("報表輸出至Excel"), QStringLiteral("條件點位評估.xlsx"),
                                                      QStringLiteral("Excel 活頁簿 (*.xlsx)"));
    if (chosen.isEmpty()) return;
    const QString path = with_suffix(chosen, QStringLiteral(".xlsx"));
    Workbook book;
    // As with the report's sheets, a cell refused ends the sheet quietly where it is.
    Result<Worksheet*> sheet = book.add_sheet(QStringLiteral("Sheet1"));
    // The result is dropped on purpose: the rows written before a refused cell still go into the
    // file.
    if (sheet) (void)put_evaluation_sheet(**sheet, evaluation_);
    if (Status written = book.write(path); !written) return notifier().message(written.error());
    show_written_file(path, report_dialogs(), notifier());
}

// Exports the trades of the month on show, read afresh from table perform. Unlike the two exports
// above, any failure here is reported and ends it before a file is written.
void BacktestWindow::export_trades() {
    if (!report_drawn_ || !state_.run_idle) return;
    const QString chosen = report_dialogs().save_path(QStringLiteral("交易明細輸出至Excel"), QStringLiteral("交易明細.xlsx"),
                                                      QStringLiteral("Excel 活頁簿 (*.xlsx)"));
    if (chosen.isEmpty()) return;
    const QString path = with_suffix(chosen, QStringLiteral(".xlsx"));
    Result<db::Database> working = open(QStringLiteral("qupon%1.fan").arg(setup_.instance_no));
    if (!working) return notifier().message(working.error());
    Result<std::vector<BacktestTrade>> rows = read_perform_rows(*working);
    if (!rows) return notifier().message(rows.error());
    Workbook book;
    Result<Worksheet*> sheet = book.add_sheet(QStringLiteral("交易明細"));
    if (!sheet) return notifier().message(sheet.error());
    if (Status ok = put_trade_list(**sheet, trades_of_month(*rows, state_.report_month), cost_per_lot_); !ok)
        return notifier().message(ok.error());
    if (Status written = book.write(path); !written) return notifier().message(written.error());
    show_written_file(path, report_dialogs(), notifier());
}

void BacktestWindow::show_equity_chart() {
    // A chart already open is only brought forward: it keeps what it drew.
    if (!equity_chart_) {
        EquityChartSetup setup;
        // Opens the data base whenever the chart asks for rows, so it holds no connection from
        // this window. The captured window outlives the chart, which is its child.
        setup.read_rows = [this]() -> Result<std::vector<BacktestTrade>> {
            Result<db::Database> working = open(QStringLiteral("qupon%1.fan").arg(setup_.instance_no));
            if (!working) return working.failure();
            return read_perform_rows(*working);
        };
        // Month and amounts are copied when the chart is made; changing them here does not reach a
        // chart that is already open.
        setup.report_month = state_.report_month;
        // An amount that cannot be read becomes 0 and does not keep the chart from opening.
        setup.money_per_point = to_single(read_number(c_.point_value->text()).value_or(0));
        setup.cost_per_lot = to_single(read_number(c_.cost->text()).value_or(0));
        setup.drives = setup_.drives;
        setup.base_folder = setup_.base_folder;
        equity_chart_ = new EquityChartWindow(std::move(setup), this);
        // Closing the chart deletes it. equity_chart_ has to read as null afterwards, or the test
        // above would bring a deleted window forward.
        equity_chart_->setAttribute(Qt::WA_DeleteOnClose);
        equity_chart_->show_centred();
    }
    equity_chart_->show();
    equity_chart_->raise();
    equity_chart_->activateWindow();
}

void BacktestWindow::show_optimisation_analysis() {
    // Loaded at its first show; it keeps its columns and report while it stays open.
    if (!optimisation_analysis_) {
        OptimisationWindowSetup setup;
        // Handed over as a function, so the analysis window opens the working data base itself
        // when it needs the results.
        setup.open_working = [this] { return open(QStringLiteral("qupon%1.fan").arg(setup_.instance_no)); };
        setup.notifier = setup_.notifier;
        setup.report_dialogs = setup_.report_dialogs;
        setup.report_folder = report_folder();
        optimisation_analysis_ = new OptimisationAnalysisWindow(std::move(setup), this);
        // As with the chart, closing deletes the window, and the next click then builds it anew
        // with the current results.
        optimisation_analysis_->setAttribute(Qt::WA_DeleteOnClose);
    }
    optimisation_analysis_->show();
    optimisation_analysis_->raise();
    optimisation_analysis_->activateWindow();
}

void BacktestWindow::closeEvent(QCloseEvent* event) {
    // The run lives in this window's stores: it ends first, and the window closes after it.
    if (!state_.run_idle) {
        // The close becomes a stop request and is refused for now: this event arrives inside the
        // run's own call, which still uses the window's members. When that call has cleaned up, it
        // sees close_after_run_ and calls close() itself.
        state_.run_idle = true;
        close_after_run_ = true;
        event->ignore();
        return;
    }
    // Cleared so that a later run, should the window be shown again, does not close it at its end.
    close_after_run_ = false;
    QWidget::closeEvent(event);
}

}  // namespace kavo
