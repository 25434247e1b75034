/*
 * Builds the parts of a strategy run and ties them together: the runner, the panel, the
 * information rows, the parameter panel and the run control each get the settings, callbacks and
 * shared objects they need. The constructor's order matters, since later parts are given
 * references or pointers to earlier ones. Afterwards the program buttons and the rerun requests go
 * to the run control, which works on the runner through the panel. A product change goes through
 * take_product(), so that context, run control and label agree. The delay statement runs a nested
 * event loop, so code that lets events run must check whether the window is still there before
 * going on.
 */
#include "app/ui/strategy_area.h"

#include "program_files/ui/strategy_file_dialog.h"
#include "strategy/program/program_file.h"

#include "app/ui/chart_side_view.h"
#include "app/ui/chart_tools_area.h"
#include "app/ui/debug_panel.h"
#include "app/ui/online_area.h"
#include "app/ui/run_outputs_view.h"
#include "app/ui/strategy_panel.h"
#include "app/chart_side.h"
#include "app/shared_values.h"
#include "app/strategy_control.h"
#include "chart/ui/chart_area.h"
#include "program_files/ui/strategy_file_dialog.h"
#include "settings/param_panel.h"
#include "settings/ui/param_panel_view.h"
#include "strategy/eval/fundamentals.h"
#include "strategy/program/program_file.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace kavo {

// The run control is declared after the runner and the panel in the class, so it is destroyed
// before the two objects it refers to. Keep that order when adding members.
StrategyArea::StrategyArea(MainContext& context, ChartArea& chart, QMainWindow& window, Widgets widgets, Parts parts)
    : context_(context), chart_(chart), window_(window), parts_(parts), input_box_(&window) {
    MainState& state = context_.state;
    const Settings& settings = state.settings;
    strategy_ = std::make_unique<StrategyRunner>(*context_.bars, context_.runner);
    strategy_->bar_slot_file_enabled = settings.counter_save_on;
    // The file dialog goes in as a callback with the main window as its asker; the back-test
    // window passes its own window to the same method.
    StrategyPanel::Parts panel_parts{window_,
                                     chart_,
                                     context_.notifier,
                                     parts_.feed_timer,
                                     widgets.message_panel,
                                     [this] { return pick_program_file(&window_); }};
    strategy_panel_ = std::make_unique<StrategyPanel>(panel_parts, *strategy_);
    // Read once, so that the runner, the panel's outputs and the run control all work with the
    // same code page.
    const CodePage page = context_.code_page();
    strategy_->drives = &context_.drives;
    strategy_->code_page = page;
    strategy_->base_folder = state.base_folder;
    // This member owns the data; the runtime gets only the raw pointer, so the data may not be
    // replaced or released while a run can read it.
    reference_data_ = installed_reference_data(context_.drives, state.base_folder, context_.config.db_key);
    strategy_->runtime.reference_data = reference_data_.get();
    // The runtime keeps the product box's text for the product built-in, so that a run never
    // reaches into the window.
    strategy_->runtime.product_caption = chart_.product_combo()->currentText();
    // The signal reports only later changes, which is why the caption is copied once before
    // connecting.
    connect(chart_.product_combo(), &QComboBox::currentTextChanged, this,
            [this](const QString& text) { strategy_->runtime.product_caption = text; });
    strategy_->command_file_log = settings.command_log_on;
    StrategyPanel::Outputs& out = strategy_panel_->outputs;
    // Widgets holds references, so these are the addresses of the real widgets and stay good after
    // the by-value parameter is gone.
    out.order_list = &widgets.order_list;
    out.save_orders = &widgets.save_orders;
    out.broker = &widgets.broker;
    out.drives = &context_.drives;
    out.code_page = strategy_->code_page;
    out.base_folder = state.base_folder;
    out.instance_no = state.instance_no;
    // Read at each call, so a changed alarm setting counts without building the panel again.
    out.operation_alarm_on = [this] { return context_.state.settings.alarm_flags[4] == 1; };
    out.send_system_sms = [this](const QString& text) { send_system_sms(text); };
    out.delay = [this](int ms) { delay(ms); };
    // The debug panel is asked for at every note because it can be absent; the note then goes to
    // the log.
    out.debug_note = [this](const QString& text) {
        if (DebugPanel* debug = parts_.tools.debug_panel()) debug->add_note(text);
        else qWarning().noquote() << "strategy:" << text;
    };
    chart_side_ = std::make_unique<ChartSide>(state.settings.pane_indicator, state.settings.pane_params);
    chart_side_->pane_names = state.pane_labels;
    chart_side_view_ = std::make_unique<ChartSideView>(chart_, *chart_side_);
    chart_side_view_->settings_table = [this] { return context_.settings_table(); };
    strategy_panel_->chart_side = chart_side_view_.get();
    param_panel_ = std::make_unique<ParamPanel>(state.settings.pane_indicator, state.settings.pane_params);
    param_panel_view_ = new ParamPanelView(chart_, *param_panel_,
                                           {[this] { return context_.settings_table(); },
                                            [this](const Status& s) { context_.report(s); }});
    // The information rows share the parameter panel's boxes by pointer. After parameters were
    // loaded through the rows, the callback below has the view show the boxes again.
    chart_side_->param_boxes = &param_panel_->boxes;
    chart_side_view_->params_loaded = [this] { param_panel_view_->show_boxes(); };
    connect(chart_.tools().clear, &QPushButton::clicked, this, [this] { chart_side_view_->clear_rows(); });
    // The Debug, command-file, row, SMS and shared-value statements.
    strategy_->debug_file = settings.debug_on;
    strategy_->instance_no = state.instance_no;
    strategy_->command_files_per_bar = settings.orders_per_bar;
    RunOutputsView::Hooks& hooks = strategy_panel_->outputs_view().hooks;
    hooks.online = [this] { return parts_.online.is_online(); };
    // Built afresh at each call from the current settings. If the configured code page name does
    // not resolve, the field keeps its default.
    hooks.sms_inputs = [this] {
        SystemSmsInputs in;
        in.account = context_.state.settings.sms_account;
        in.password = context_.state.settings.sms_password;
        in.gateway = context_.config.sms_gateway;
        if (Result<CodePage> cp = CodePage::named(context_.config.code_page)) in.code_page = *cp;
        return in;
    };
    // Asks for the settings table at each call and passes a failure on to the caller in place of a
    // database.
    hooks.settings_database = [this]() -> Result<db::Database> {
        Result<SettingsTable> table = context_.settings_table();
        if (!table) return table.failure();
        return table->database();
    };
    // The hook has to be set before this line, because the shared values reach the database
    // through that same callback.
    shared_values_ = std::make_unique<SettingsSharedValues>(hooks.settings_database);
    strategy_->runtime.shared_values = shared_values_.get();
    strategy_->runtime.prompter = &input_box_;
    strategy_->runtime.imported_info = &parts_.imports;
    hooks.debug_panel = [this] { return parts_.tools.debug_panel(); };
    hooks.debug_panel_on = [this] { return parts_.tools.debug_panel_on(); };
    // The panel goes in several times: inside run_hosts() under its host roles, and directly as
    // the two arguments after it. All of them are the one object.
    strategy_control_ = std::make_unique<StrategyControl>(*strategy_, strategy_panel_->run_hosts(), *strategy_panel_,
                                                          *strategy_panel_, context_.drives, page, state.base_folder);
    strategy_control_->product_code = state.product_code;
    strategy_control_->quote_source = settings.quote_source;
    // Taken as a value here, unlike flag 4 above, which is looked up at each use.
    strategy_control_->heartbeat_alarm = settings.alarm_flags[7] == 1;
    strategy_control_->imports = &parts_.imports;
    chart_.strategy_running = [this] { return strategy_->strategy_running; };
    // The chart's reset flag is handed to the runner before the rerun starts, so that this very
    // run finds it.
    connect(&chart_, &ChartArea::rerun_requested, this, [this] {
        strategy_->clear_bar_slots_pending = chart_.bar_slots_reset;
        strategy_control_->rerun();
    });
    const ChartArea::Tools& tools = chart_.tools();
    const std::pair<QPushButton*, void (StrategyControl::*)()> buttons[] = {
        {tools.program_open, &StrategyControl::open_click},
        {tools.program_cancel, &StrategyControl::cancel_click},
        {tools.program_exec, &StrategyControl::exec_click},
    };
    // The handler is copied into the lambda, since the table is a local that is gone by the time
    // of a click. The control itself is looked up at the click.
    for (const auto& [b, handler] : buttons) {
        b->setEnabled(true);
        connect(b, &QPushButton::clicked, this, [this, handler = handler] { (strategy_control_.get()->*handler)(); });
    }
    // The timer repeats by itself; delay() stops it after the wait.
    connect(&delay_timer_, &QTimer::timeout, this, &StrategyArea::end_delay);
}

StrategyArea::~StrategyArea() {
    // A wait in progress returns once the window is gone and touches nothing of it.
    if (delay_loop_) delay_loop_->quit();
}

// Both callbacks hold this area and read the state when called, so they must not be used after it
// is destroyed.
ChartBarsQueries StrategyArea::bar_queries() {
    return {[this] { return context_.state.settings.quote_source; }, [this] { return strategy_->strategy_running; }};
}

ChartToolsArea::Run StrategyArea::bar_buttons_run() {
    return {bar_queries(), [this](const InstanceProduct& product) { take_product(product); },
            [this] { strategy_panel_->clear_program_outputs(); }};
}

BacktestArea::Run StrategyArea::backtest_run() {
    // fn::SystemParameter of the live runs reads what the sweep set last.
    return {[this](QWidget* asker) { return pick_program_file(asker); },
            [this](const OptimisationValues& values) { strategy_->runtime.optimisation_values = values; }};
}

// Only the run control is told here, from a context that already holds the product. take_product()
// is the one that also writes the context, the saved state and the label.
void StrategyArea::product_read() { strategy_control_->product_code = context_.product.code; }

void StrategyArea::attach_bar_buttons(ChartBarsController& bar_buttons) {
    connect(&bar_buttons, &ChartBarsController::rerun_requested, this, [this] { strategy_control_->rerun(); });
}

// Four places keep the product here and must change together: the context, the state's product
// code, the run control and the chart's label.
void StrategyArea::take_product(const InstanceProduct& product) {
    context_.product = product;
    context_.state.product_code = product.code;
    strategy_control_->product_code = product.code;
    chart_.product_label()->setText(product.label);
}

void StrategyArea::bars_dropped(int display, int base) { strategy_->bars_dropped(display, base); }

void StrategyArea::start_default_program(ChartBarsController& bar_buttons) {
    const MainState& state = context_.state;
    // An instance number that is not a number reads as 0 and ends here with the other slots
    // outside 1 to 3. Slot 2 uses entry 1 of the file and product lists.
    const int slot = state.instance_no.toInt();
    if (slot < 1 || slot > 3) return;
    const QString file = state.settings.default_program_files[size_t(slot - 1)];
    if (file.isEmpty() || !state.settings.default_program_on) return;
    const QString code = state.settings.default_program_products[size_t(slot - 1)];
    bar_buttons.instance_no = state.instance_no;
    const Status switched = bar_buttons.switch_product(code);
    // The controller's product is taken whatever the status says, so the window shows what the
    // controller really holds. Whether to go on is decided by the code comparison below, not by
    // the status.
    take_product(bar_buttons.product);
    context_.report(switched);
    // A program meant for another product is not run on this one's bars.
    if (context_.product.code != code) return;
    // The window may close while events run; nothing is started in a closed window.
    QCoreApplication::processEvents();
    if (context_.shut_down_done) return;
    // A default program that does not read is told once and not started.
    if (!strategy_control_->load_program_file(state.base_folder + QStringLiteral("\\") + file)) return;
    // Events waiting after the load are handled before the run begins. They can include a close,
    // hence the second check.
    QCoreApplication::processEvents();
    if (context_.shut_down_done) return;
    strategy_control_->exec_click();
    QCoreApplication::processEvents();
}

// Waits in a nested event loop until the timer fires, the window closes or the area is destroyed.
// delay(250) waits about 250 ms, delay(100000) is capped at 65535 ms, and 0 or less returns at
// once. A call made during another wait also returns at once, without waiting.
void StrategyArea::delay(int ms) {
    // One wait at a time; a closing window starts none.
    if (ms < 1 || delay_loop_ || context_.shut_down_done) return;
    // The area can be destroyed while the loop runs. The loop is a local, so exec() still returns,
    // and this pointer then reads null.
    QPointer<StrategyArea> alive(this);
    QEventLoop loop;
    delay_loop_ = &loop;
    delay_timer_.start(std::min(ms, 65535));
    loop.exec();
    // The window may be gone: then nothing of it is touched.
    if (!alive) return;
    // The pointer refers to a local and also marks a wait in progress, so it must be cleared
    // before returning, or every later delay would be skipped.
    delay_loop_ = nullptr;
    delay_timer_.stop();
}

void StrategyArea::end_delay() {
    if (delay_loop_) delay_loop_->quit();
}

// The sender is a member because it counts messages across calls. Its inputs are written anew
// before each send, so the online state, the running state and the limit are those of this moment.
void StrategyArea::send_system_sms(const QString& text) {
    SystemSmsInputs& in = system_sms_.inputs;
    const Settings& settings = context_.state.settings;
    in.online = parts_.online.is_online();
    in.running = strategy_->strategy_running;
    in.sms_limit = settings.sms_limit;
    in.alarm_mobile = settings.alarm_mobile;
    in.account = settings.sms_account;
    in.password = settings.sms_password;
    in.program_label = strategy_panel_->program_label()->text();
    in.gateway = context_.config.sms_gateway;
    if (Result<CodePage> page = CodePage::named(context_.config.code_page)) in.code_page = *page;
    // A watchdog's tick or a live run shows no message; the failure goes to the log.
    if (Status sent = system_sms_.send(text); !sent) qWarning().noquote() << "system SMS:" << sent.error();
}

QString StrategyArea::pick_program_file(QWidget* asker) {
    // The window that asks is the dialog's parent, and comes back in front when it closes.
    context_.file_flags.open_mode = true;
    const FileChoice choice = show_file_dialog(
        asker, {FileDialogMember::OpenProgram, &context_.drives, context_.state.base_folder, true});
    // A cancelled dialog gives an empty string without an extension added, so callers can test for
    // empty.
    return choice.path.isEmpty() ? QString() : with_program_extension(choice.path);
}

void StrategyArea::window_closed() {
    // Set before the wait is ended, so that a strategy coming back from its delay already finds
    // the window closed and stops.
    strategy_panel_->window_closed = true;
    end_delay();
}

}  // namespace kavo
