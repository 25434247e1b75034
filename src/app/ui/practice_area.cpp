/*
 * Connects practice sessions, the teacher's windows and the student's examination to the main
 * window. The session reaches the chart, the controls and the panel through Window; the student's
 * window starts its questions through Examination. Training and examination questions both begin
 * in start_question(), which reads the settings held in the context. A scenario replaces the
 * chart's shared bars and sets bars_hold_scenario, and restore_product_bars() brings the product's
 * bars back. During an examination order reports are queued, and report_timer_ sends them through
 * Sender.
 */
#include "app/ui/practice_area.h"

#include "app/ui/chart_tools_area.h"
#include "app/ui/debug_panel.h"
#include "app/ui/online_area.h"
#include "app/ui/settings_area.h"
#include "app/ui/strategy_area.h"
#include "app/ui/strategy_panel.h"
#include "app/strategy_control.h"
#include "backtest/ui/date_range_dialog.h"
#include "chart/ui/chart_area.h"
#include "marketdata/products.h"
#include "online/online_mode.h"
#include "practice/ui/practice_panel.h"
#include "practice/ui/practice_settings_dialog.h"
#include "practice/ui/teacher_login_dialog.h"
#include "strategy/runner/strategy_runner.h"
#include "widgets/twips.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace kavo {

// What the session asks of the main window.
class PracticeArea::Window : public PracticeSessionWindow {
public:
    explicit Window(PracticeArea& area) : area_(area) {}

    void redraw_practice() override { show_bars(area_.session_->bars()); }
    void add_order_line(const QString& line) override {
        area_.parts_.order_list.addItem(line);
        area_.parts_.order_list.scrollToBottom();
    }
    void panel_changed() override {
        if (area_.panel_) area_.panel_->show_panel();
    }
    void process_events() override { QCoreApplication::processEvents(); }
    bool exam_running() const override { return area_.context_.exam.exam_running; }
    // Outside an examination the report is dropped. start() also puts the timer back to
    // kReportTickMs, replacing a retry interval left by send_reports().
    void queue_report(const PracticeOrderReport& report) override {
        const ExamState& exam = area_.context_.exam;
        if (!exam.exam_running) return;
        if (area_.reports_.queue(report_record_of(report, exam.examination))) area_.report_timer_.start(kReportTickMs);
    }

    void stop_live_feed() override {
        // online() is null until the online area has been started, and then there is no feed to
        // stop.
        if (OnlineMode* online = area_.parts_.online.online()) online->leave_for_bar_buttons(true);
    }
    void set_control_enabled(PracticeControl control, bool enabled) override {
        const ChartArea::Tools& t = area_.chart_.tools();
        // Each control needs its case below: button stays null without one, and is used unchecked
        // after the switch.
        QPushButton* button = nullptr;
        switch (control) {
        case PracticeControl::Online: button = t.online; break;
        case PracticeControl::Reload: button = t.reload; break;
        case PracticeControl::History: button = t.history; break;
        case PracticeControl::StrategyRun: button = t.program_exec; break;
        case PracticeControl::StrategyOpen: button = t.program_open; break;
        case PracticeControl::StrategyForget: button = t.program_cancel; break;
        }
        button->setEnabled(enabled);
    }
    void stop_strategy() override {
        // The runner's flag and the panel's display are separate, so both are set; either object
        // may not be there yet.
        if (StrategyRunner* runner = area_.parts_.strategy.runner()) runner->strategy_running = false;
        if (StrategyPanel* panel = area_.parts_.strategy.panel()) panel->show_running(false);
    }
    bool strategy_running() const override {
        const StrategyRunner* runner = area_.parts_.strategy.runner();
        return runner && runner->strategy_running;
    }
    void run_strategy() override {
        if (StrategyControl* control = area_.parts_.strategy.control()) control->rerun();
    }
    void show_busy_label(bool shown) override {
        if (QLabel* label = area_.parts_.tools.progress_label()) label->setVisible(shown);
    }
    QString server_base1() const override { return area_.context_.bases.server_base1; }
    QString server_base2() const override { return area_.context_.bases.server_base2; }
    int quote_source() const override { return area_.parts_.settings.quote_source().option(); }
    void choose_quote_source(int index) override { area_.parts_.settings.quote_source().select(index); }

    // The scenario goes into the chart's own bars, which every area reads (a strategy allowed to
    // run runs on them); ts5 never sees it, and the product's bars come back from there.
    void show_bars(const BarBook& scenario) override {
        MainContext& ctx = area_.context_;
        BarBook& bars = *ctx.bars;
        ChartArea& chart = area_.chart_;
        chart.practice_mode = area_.session_->practice_mode();
        chart.practice_hide_dates = ctx.practice_settings.practice_hide_dates;
        // A preview gets past this return although it is no session, because previewing_ is set
        // while it loads; so does a call while the bars still hold a scenario.
        if (!chart.practice_mode && !ctx.bars_hold_scenario && !area_.previewing_) {
            // A step after the session, once the product's bars are back: they are only redrawn.
            chart.redraw_all();
            chart.present_chart();
            return;
        }
        // Tells restore_product_bars() that the product's bars have been replaced; without it,
        // going online would go on from the scenario.
        ctx.bars_hold_scenario = true;
        bars.base_bars = scenario.base_bars;
        bars.practice_trades = scenario.practice_trades;
        const int product = product_index_of(ctx.practice_settings.practice_prod);
        // The period boundaries are built for one product, so they are rebuilt when the scenario's
        // product differs from the one in the bars; an index of 0 or below leaves the current
        // product in place.
        if (product > 0 && product != bars.product_index) {
            bars.product_index = product;
            bars.build_period_boundaries(product);
        }
        // The base bars were replaced whole, so the display bars are folded from the start and not
        // added to those of the previous bars.
        bars.fold_incremental = false;
        bars.view.shown_bar_count = 0;
        if (Status built = bars.build_display_bars(); !built) ctx.notifier.message(built.error());
        chart.redraw_all();
        bars.build_day_index();
        chart.present_chart();
        chart.visible_chart()->setFocus();
    }
    void clear_order_lines() override { area_.parts_.order_list.clear(); }
    void open_panel() override { area_.open_panel(); }
    void set_panel_caption(const QString& caption) override {
        if (area_.panel_) area_.panel_->setWindowTitle(caption);
    }

private:
    PracticeArea& area_;
};

// The report sender's requests, on a page client of its own.
class PracticeArea::Sender : public ReportSender {
public:
    explicit Sender(ServerPageClient& client) : client_(client) {}
    bool busy() const override { return client_.busy(); }
    // Success or failure is all that is passed on: the text of the page's reply is not read.
    Status send(const QString& address) override {
        const Result<QByteArray> reply = client_.get(address);
        if (!reply) return reply.failure();
        return {};
    }

private:
    ServerPageClient& client_;
};

// The main window's side of a student's examination.
class PracticeArea::Examination : public ExamHost {
public:
    explicit Examination(PracticeArea& area) : area_(area) {}
    ExamState& exam() override { return area_.context_.exam; }
    // Puts the question's settings where start_question() reads them, so that must come before the
    // start. The banner reads 試題3/10 for question 3 of 10. False means the scenario was not
    // loaded.
    bool run_question(const PracticeSettings& settings, int question, int count) override {
        area_.context_.practice_settings = settings;
        area_.banner_label_->setText(QStringLiteral("試題%1/%2").arg(question).arg(count));
        area_.banner_->show();
        area_.banner_->raise();
        area_.window_.activateWindow();
        return area_.start_question() == ScenarioOutcome::Loaded;
    }
    void start_reports(int resume_oseq) override { area_.reports_.start_exam(resume_oseq); }
    // Sends nothing itself: the next timer tick does, one kReportTickMs later.
    void flush_reports() override { area_.report_timer_.start(kReportTickMs); }
    void exam_ended() override { area_.banner_->hide(); }

private:
    PracticeArea& area_;
};

PracticeArea::PracticeArea(MainContext& context, ChartArea& chart, QWidget& window, Parts parts)
    : context_(context),
      chart_(chart),
      window_(window),
      parts_(parts),
      session_window_(std::make_unique<Window>(*this)),
      examination_(std::make_unique<Examination>(*this)),
      report_client_(std::make_unique<ServerPageClient>()),
      sender_(std::make_unique<Sender>(*report_client_)),
      reports_({&context.drives, context.state.base_folder, context.code_page(), &context.notifier}) {
    session_ = std::make_unique<PracticeSession>(*session_window_, context.notifier, context.state.session_times,
                                                 context.state.period_step, context.runner);
    session_->code_page = context.code_page();
    report_timer_.setObjectName(QStringLiteral("Timer15"));
    connect(&report_timer_, &QTimer::timeout, this, &PracticeArea::send_reports);
    build_menu();
    build_banner();
    connect(chart_.tools().practice, &QPushButton::clicked, this, &PracticeArea::toggle_menu);
    // In a session or not: before any scenario it only gives the controls back.
    connect(chart_.tools().next_bar, &QPushButton::clicked, this, [this] { session_->step(); });
}

PracticeArea::~PracticeArea() {
    // The panel's closing would end the session through this area, and the exam windows hold
    // this area's values: they go first.
    if (panel_) {
        panel_->disconnect(this);
        delete panel_.data();
    }
    // These windows hold callbacks that capture this area and pointers into it; a null entry was
    // not opened or has already gone.
    for (QWidget* w : std::initializer_list<QWidget*>{student_, results_, test_list_, authoring_, teacher_menu_}) {
        if (!w) continue;
        w->disconnect(this);
        delete w;
    }
}

void PracticeArea::build_menu() {
    auto* menu = new QFrame(chart_.visible_chart());
    menu->setObjectName(QStringLiteral("P_test1"));
    menu->setFrameShape(QFrame::Box);
    menu->setStyleSheet(QStringLiteral("QFrame#P_test1 { background: rgb(0,0,96); border: 2px solid rgb(192,192,192); }"));
    auto* heading = new QLabel(QString::fromUtf16(kPracticeMenuHeading), menu);
    heading->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold; border: none;"));
    heading->setGeometry(twips(120, 90, 1800, 300));
    // The width picks the place: the X, 300 wide, sits at left 2040 with height 300, while the
    // three buttons of 1860 start at left 240 with height 405.
    auto button = [menu](const char* name, const QString& text, double top, double width) {
        auto* b = new QPushButton(text, menu);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(twips(width < 1000 ? 2040 : 240, top, width, width < 1000 ? 300 : 405));
        return b;
    };
    menu_.P_test1 = menu;
    menu_.C_cancle00 = button("C_cancle00", QStringLiteral("X"), 75, 300);
    menu_.C_test10 = button("C_test10", QStringLiteral("交易訓練系統"), 480, 1860);
    menu_.C_teacher = button("C_teacher", QStringLiteral("教師命題系統"), 975, 1860);
    menu_.C_test20 = button("C_test20", QStringLiteral("學生受驗系統"), 1470, 1860);
    // Start-up's stage two enables them.
    menu_.C_teacher->setEnabled(false);
    menu_.C_test20->setEnabled(false);
    connect(menu_.C_cancle00, &QPushButton::clicked, this, &PracticeArea::close_menu);
    connect(menu_.C_test10, &QPushButton::clicked, this, &PracticeArea::open_practice);
    connect(menu_.C_teacher, &QPushButton::clicked, this, &PracticeArea::open_teacher);
    connect(menu_.C_test20, &QPushButton::clicked, this, &PracticeArea::open_student_exam);
    menu->hide();
    place_menu(5880);
}

void PracticeArea::build_banner() {
    banner_ = new QFrame(chart_.visible_chart());
    banner_->setObjectName(QStringLiteral("P_test"));
    banner_->setStyleSheet(QStringLiteral("QFrame#P_test { background: rgb(0,0,128); border: 1px solid rgb(192,192,192); }"));
    // Placeholder text; run_question() writes the real numbers before it shows the banner.
    banner_label_ = new QLabel(QStringLiteral("試題1/10"), banner_);
    banner_label_->setObjectName(QStringLiteral("L_test"));
    banner_label_->setAlignment(Qt::AlignCenter);
    banner_label_->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold; border: none;"));
    banner_->hide();
    place_banner(6480);
}

void PracticeArea::place_banner(double left_twips) {
    banner_->setGeometry(twips(left_twips, 420, 1500, 330, PixelFraction::dropped));
    // Takes the banner's finished pixel size, so the label fits whatever rounding the conversion
    // from twips gave.
    banner_label_->setGeometry(0, 0, banner_->width(), banner_->height());
}

// The quote source goes in as callbacks that ask the settings when called. They capture this area,
// so a window given these hosts must be gone before the area is; the destructor sees to that.
ExamHosts PracticeArea::exam_hosts() {
    ExamHosts hosts;
    hosts.base1 = context_.bases.server_base1;
    hosts.base2 = context_.bases.server_base2;
    hosts.training_base = context_.config.training_site;
    hosts.code_page = context_.code_page();
    hosts.quote_source = [this] { return parts_.settings.quote_source().option(); };
    hosts.choose_quote_source = [this](int option) { parts_.settings.quote_source().select(option); };
    return hosts;
}

ExamHost& PracticeArea::exam_host() { return *examination_; }

void PracticeArea::place_menu(double left_twips) {
    // The size holds the buttons of build_menu(): the X ends at 2040 + 300 = 2340 of 2400 across,
    // the last button at 1470 + 405 = 1875 of 2040 down.
    menu_.P_test1->setGeometry(twips(left_twips, 1080, 2400, 2040, PixelFraction::dropped));
}

void PracticeArea::enable_buttons() {
    chart_.tools().practice->setEnabled(true);
    chart_.tools().next_bar->setEnabled(true);
    menu_.C_teacher->setEnabled(true);
    menu_.C_test20->setEnabled(true);
}

void PracticeArea::toggle_menu() {
    if (practice_menu_shown_) {
        close_menu();
        return;
    }
    menu_.P_test1->show();
    menu_.P_test1->raise();
    practice_menu_shown_ = true;
}

// Hiding and the flag go together: with the flag left set, the next press of the practice button
// would close a hidden menu instead of showing it.
void PracticeArea::close_menu() {
    menu_.P_test1->hide();
    practice_menu_shown_ = false;
}

void PracticeArea::open_practice() {
    close_menu();
    PracticeSettingsDialogSetup setup;
    setup.kept = context_.practice_settings_kept;
    setup.notifier = &context_.notifier;
    setup.pick_date = pick_date ? pick_date : [this] { return pick_calendar_date(&window_); };
    // The dialog edits the shared settings in place, which is where start_question() and the panel
    // read them.
    edit_practice_settings(&window_, context_.practice_settings, std::move(setup));
    // A cancelled dialog leaves the date empty.
    if (context_.practice_settings.practice_date.isEmpty()) return;
    start_question();
}

// Starts training and examination questions alike from context_.practice_settings, which the
// caller must have filled.
ScenarioOutcome PracticeArea::start_question() {
    // A scenario still open is closed first: its closing order and its end come before the new one.
    if (panel_) {
        // Closing runs the closed handler of open_panel(), which clears panel_ and ends the
        // session; pending events are then handled before the new start.
        panel_->close();
        QCoreApplication::processEvents();
    }
    return session_->start(context_.practice_settings);
}

void PracticeArea::open_teacher() {
    close_menu();
    ExamState& exam = context_.exam;
    // Cleared first so that an earlier login cannot pass for this one: the menu opens only if this
    // login sets the state to kExamLoggedIn.
    exam.exam_state.clear();
    exam.teacher_name.clear();
    const TeacherWindowSetup setup{&exam, exam_hosts(), &context_.notifier};
    log_in_teacher(&window_, setup);
    if (exam.exam_state != QString::fromUtf16(kExamLoggedIn)) return;
    // A new login's menu names the new teacher.
    if (teacher_menu_) teacher_menu_->close();
    auto* menu = new TeacherMenuWindow(setup, &window_);
    teacher_menu_ = menu;
    connect(menu, &TeacherMenuWindow::authoring_requested, this, &PracticeArea::open_authoring);
    connect(menu, &TeacherMenuWindow::test_list_requested, this, &PracticeArea::open_test_list);
    connect(menu, &TeacherMenuWindow::closed, this, [this] { practice_menu_shown_ = false; });
    menu->show();
}

void PracticeArea::open_authoring() {
    // One authoring window is kept and brought forward again; a new one is made only when the
    // pointer is null.
    if (!authoring_) {
        TestAuthoringSetup setup;
        setup.exam = &context_.exam;
        setup.hosts = exam_hosts();
        setup.notifier = &context_.notifier;
        setup.settings = &context_.practice_settings;
        setup.pick_date = pick_date ? pick_date : [this] { return pick_calendar_date(&window_); };
        setup.preview = [this](const PracticeSettings& settings) { preview_question(settings); };
        authoring_ = new TestAuthoringWindow(std::move(setup), &window_);
    }
    authoring_->bring_to_front();
}

void PracticeArea::open_test_list() {
    // Noted before the call, as show_test_list() may hand back the list already open; connecting
    // that again would run the handler twice for each signal.
    const bool fresh = !test_list_;
    test_list_ = show_test_list({&context_.exam, exam_hosts(), &context_.notifier}, &window_);
    if (fresh && test_list_) {
        connect(test_list_, &TestListWindow::results_shown, this, [this](TestResultsWindow* w) { results_ = w; });
    }
}

void PracticeArea::open_student_exam() {
    close_menu();
    if (!student_) {
        StudentExamSetup setup;
        setup.exam = &context_.exam;
        setup.host = examination_.get();
        setup.hosts = exam_hosts();
        setup.notifier = &context_.notifier;
        student_ = new StudentExamWindow(std::move(setup), &window_);
    }
    student_->show();
    student_->raise();
    student_->activateWindow();
}

void PracticeArea::preview_question(const PracticeSettings& settings) {
    // Lets show_bars() put the scenario on the chart although no session runs, so it must stay set
    // for the whole load.
    previewing_ = true;
    session_->load(settings, true);
    previewing_ = false;
    window_.activateWindow();
    // The preview is no session: the controls the load locked come back at once.
    const ChartArea::Tools& t = chart_.tools();
    for (QPushButton* b : {t.online, t.reload, t.history}) b->setEnabled(true);
    // The strategy buttons are given back only where the question forbids a strategy; where it
    // allows one they keep their state.
    if (!settings.practice_strategy_allowed) {
        for (QPushButton* b : {t.program_exec, t.program_open, t.program_cancel}) b->setEnabled(true);
    }
}

void PracticeArea::open_panel() {
    // A request that comes while a panel is open keeps that panel, so there is one at a time.
    if (panel_) return;
    PracticePanelSetup setup;
    // The panel works on the session's own orders and the shared settings through pointers, so
    // both must outlive it.
    setup.orders = &session_->orders();
    setup.settings = &context_.practice_settings;
    setup.notifier = &context_.notifier;
    // Said once: a display that will not place windows keeps saying so.
    setup.placement_refused = [this](const QString& why) {
        if (placement_told_) return;
        placement_told_ = true;
        if (DebugPanel* debug = parts_.tools.debug_panel()) debug->add_note(why);
    };
    auto* panel = new PracticePanelWindow(std::move(setup), &window_);
    panel_ = panel;
    connect(panel, &PracticePanelWindow::start_requested, this, [this] { session_->start_trading(); });
    connect(panel, &PracticePanelWindow::next_bar_requested, this, [this] { session_->step(); });
    connect(panel, &PracticePanelWindow::closed, this, [this](float score) {
        // The closing panel is gone for the next question's, which may follow at once.
        panel_ = nullptr;
        session_->panel_closed();
        // The examination's next question comes once this panel has gone.
        if (context_.exam.exam_running && student_) {
            QTimer::singleShot(0, this, [this, score] {
                if (student_) student_->question_ended(score);
            });
        }
    });
    panel->show();
    // Gives activation back to the main window, which the new panel may take when shown.
    window_.activateWindow();
}

// One tick of report_timer_: with nothing left waiting the timer stops, and the next queued report
// or flush starts it again. After a failed round the interval becomes kReportRetryMs, otherwise
// kReportTickMs.
void PracticeArea::send_reports() {
    const SendRound round =
        reports_.send_pending(*sender_, {context_.bases.server_base1, context_.bases.server_base2});
    if (!round.waiting) {
        report_timer_.stop();
        return;
    }
    report_timer_.setInterval(round.failed ? kReportRetryMs : kReportTickMs);
}

// The way back from show_bars(): the online button calls it before going online, and it does
// nothing when no scenario is held.
void restore_product_bars(MainContext& context, ChartArea& chart) {
    if (!context.bars_hold_scenario) return;
    const Status restored = context.restore_product_bars();
    context.report(restored);
    // On failure the chart is left as it was, with practice_mode untouched, since the product's
    // bars did not come back.
    if (!restored) return;
    chart.practice_mode = false;
    chart.redraw_all();
    context.bars->build_day_index();
    chart.present_chart();
}

}  // namespace kavo
