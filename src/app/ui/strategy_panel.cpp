/*
 * Hosts a strategy run in the window: it gives the run its view and parameters, lets window events
 * through, and shows orders, messages and results. The run control gets this one object under many
 * host roles through run_hosts(). A run begins with before_bars(), calls yield() and
 * stop_requested() along the way, and ends in run_finished(), which paints from what the runner
 * recorded. Several methods process events, in which the user can stop the run or close the
 * window, so widgets are checked again afterwards. Both window_closed and the runner's running
 * flag end a run.
 */
#include "app/ui/strategy_panel.h"

#include "app/chart_drawn_lines.h"
#include "app/ui/chart_side_view.h"
#include "app/ui/wav_player.h"
#include "chart/ui/chart_area.h"
#include "common/basic_number.h"
#include "orders/order_log.h"
#include "platform/item_file.h"
#include "platform/keystrokes.h"
#include "platform/process.h"
#include "strategy/runner/run_marks.h"
#include "widgets/message_box_asker.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace kavo {

namespace {

// Window events run at most this often during a run, so that a run over many bars is not slowed
// by the event loop and the window still answers.
constexpr int kYieldMs = 40;

// Used twice: when the prompt is built, and at each new prompt to replace the error text that a
// refused entry may have left in the heading.
constexpr char16_t kPromptHeading[] = u"請輸入策略參數";

}  // namespace

StrategyPanel::StrategyPanel(Parts parts, StrategyRunner& runner) : parts_(std::move(parts)), runner_(runner) {
    // The chart keeps this callback with a reference to the runner, so the runner must live as
    // long as the chart can still call it.
    parts_.chart.pane_figures = [&runner](int pane) { return pane_figures_of(runner.runtime.program_plot, pane); };
    QWidget& panel = parts_.message_panel;
    program_label_ = new QLabel(QStringLiteral("無程式資料"), &panel);
    program_label_->setObjectName(QStringLiteral("L_prg_name"));
    program_label_->setStyleSheet(QStringLiteral("color: rgb(255,255,0); border: none;"));
    frame_ = new QFrame(&panel);
    frame_->setObjectName(QStringLiteral("策略參數"));
    frame_->setStyleSheet(QStringLiteral("QFrame#策略參數 { border: 1px solid rgb(96,96,96); }"
                                         "QLabel { color: white; border: none; } QLineEdit { max-height: 18px; }"));
    auto* title = new QLabel(QStringLiteral("策略參數"), frame_);
    title->setGeometry(twips(60, 0, 1200, 255, PixelFraction::dropped));
    // The eight rows match the runtime's parameters by index: box i writes parameter i.
    for (int i = 0; i < 8; ++i) {
        labels_[size_t(i)] = new QLabel(frame_);
        labels_[size_t(i)]->setObjectName(QStringLiteral("L_spar%1").arg(i));
        boxes_[size_t(i)] = new QLineEdit(frame_);
        boxes_[size_t(i)]->setObjectName(QStringLiteral("T_spar%1").arg(i));
        // The program reads what the box holds, also after the user changed it.
        connect(boxes_[size_t(i)], &QLineEdit::textChanged, this,
                [this, i](const QString& text) { runner_.runtime.variables.parameters[size_t(i)] = text; });
    }
    reset_parameter_rows();

    place(3915);
    // Started here so that the first yield() has a moment to measure from.
    since_yield_.start();
}

StrategyPanel::~StrategyPanel() = default;

// Builds the prompt once, as a child of the chart, which therefore deletes it; later runs reuse it
// with new labels and defaults.
void StrategyPanel::make_prompt() {
    // Hidden until a program asks for its parameters: built then.
    prompt_ = new QFrame(&parts_.chart);
    prompt_->setObjectName(QStringLiteral("P_spar"));
    prompt_->setFrameShape(QFrame::Box);
    prompt_->setStyleSheet(QStringLiteral("QFrame#P_spar { background: rgb(0,0,96); border: 2px solid rgb(160,160,255); }"
                                          "QLabel { color: white; }"));
    prompt_->setGeometry(twips(3000, 900, 4200, 4500, PixelFraction::dropped));
    prompt_heading_ = new QLabel(QString::fromUtf16(kPromptHeading), prompt_);
    prompt_heading_->setObjectName(QStringLiteral("L_spar_head"));
    prompt_heading_->setGeometry(twips(150, 90, 3900, 300, PixelFraction::dropped));
    // Rows stand 420 twips apart. The last one, i = 7, starts at 480 + 7 * 420 = 3420 and ends at
    // 3750, just above the button at 3900. A ninth row would run into the button.
    for (int i = 0; i < 8; ++i) {
        prompt_labels_[size_t(i)] = new QLabel(prompt_);
        prompt_labels_[size_t(i)]->setObjectName(QStringLiteral("L_spari%1").arg(i));
        prompt_labels_[size_t(i)]->setGeometry(twips(150, 480 + i * 420, 2000, 330, PixelFraction::dropped));
        prompt_boxes_[size_t(i)] = new QLineEdit(prompt_);
        prompt_boxes_[size_t(i)]->setObjectName(QStringLiteral("T_spari%1").arg(i));
        prompt_boxes_[size_t(i)]->setGeometry(twips(2200, 480 + i * 420, 1800, 330, PixelFraction::dropped));
    }
    prompt_ok_ = new QPushButton(QStringLiteral("確      認"), prompt_);
    prompt_ok_->setObjectName(QStringLiteral("C_spari"));
    prompt_ok_->setGeometry(twips(1200, 3900, 1800, 420, PixelFraction::dropped));
    connect(prompt_ok_, &QPushButton::clicked, this, &StrategyPanel::prompt_confirmed);
    prompt_->hide();
}

void StrategyPanel::place(double width) {
    program_label_->setGeometry(twips(60, 3500, width - 120, 300, PixelFraction::dropped));
    frame_->setGeometry(twips(30, 3840, width - 60, 1350, PixelFraction::dropped));
    const double column = (width - 60) / 2;
    for (int i = 0; i < 8; ++i) {
        // The division i / 4 is meant to be an integer one: it picks the column, while the
        // remainder picks the row.
        const double left = 60 + (i / 4) * column, top = 270 + (i % 4) * 265;
        labels_[size_t(i)]->setGeometry(twips(left, top, 900, 255, PixelFraction::dropped));
        boxes_[size_t(i)]->setGeometry(twips(left + 930, top, column - 1050, 255, PixelFraction::dropped));
    }
}

// Except for the notifier, each role is this panel, so it must outlive whoever keeps the result.
RunHosts StrategyPanel::run_hosts() {
    return {.chart_view = *this,
            .loop = *this,
            .notifier = parts_.notifier,
            .parameters = *this,
            .chart = *this,
            .orders = *this,
            .machine = *this,
            .remote = *this,
            .notes = *this};
}

// A copy of the moment: a caller sees later scrolling or new bars only by asking again. The last
// bar comes from the chart's bars, the other values from its view.
RunView StrategyPanel::view() {
    const ChartView& v = parts_.chart.view();
    RunView out;
    out.view_first_bar = v.view_first_bar;
    out.view_last_bar = parts_.chart.bars().view.view_last_bar;
    out.view_right_margin = v.view_right_margin;
    out.view_bar_unit = v.view_bar_unit;
    out.view_bar_scale = v.view_bar_scale;
    out.picture_width = parts_.chart.chart_width();
    return out;
}

void StrategyPanel::prompt_confirmed() {
    // A parameter declared with a number must be one: the program would read a word as 0, or
    // fail on it, without telling why. The prompt stays until every entry reads.
    for (int i = 0; i < 8; ++i) {
        const ParameterDeclaration& d = prompt_declarations_[size_t(i)];
        QLineEdit* box = prompt_boxes_[size_t(i)];
        // The default decides whether a number is required. With a default of 20, an entry of abc
        // stops here while 15 passes; with a word as default, whatever is entered passes.
        // Undeclared rows are not checked.
        if (!d.declared || !reads_as_number(d.default_value) || reads_as_number(box->text())) continue;
        // Returning with the waiting flag still set keeps ask_parameters() in its loop, with the
        // refused entry selected for retyping.
        prompt_heading_->setText(d.label.trimmed() + QStringLiteral("必須為數字!!"));
        prompt_heading_->setStyleSheet(QStringLiteral("color: rgb(255,96,96);"));
        box->setFocus();
        box->selectAll();
        return;
    }
    // This ends the wait in ask_parameters(), which then reads the boxes itself.
    parameter_prompt_waiting_ = false;
}

// Shows the prompt and waits inside this call, processing events, until the entries are confirmed,
// the window closes or the prompt is deleted. The result is indexed like the declarations;
// undeclared places stay empty. If the prompt is gone, the whole result is empty. If only the
// window was closed, the boxes are read as they stand.
std::array<QString, 8> StrategyPanel::ask_parameters(const std::array<ParameterDeclaration, 8>& declarations) {
    if (!prompt_) make_prompt();
    prompt_declarations_ = declarations;
    prompt_heading_->setText(QString::fromUtf16(kPromptHeading));
    prompt_heading_->setStyleSheet(QString());
    for (int i = 0; i < 8; ++i) {
        const ParameterDeclaration& d = declarations[size_t(i)];
        prompt_labels_[size_t(i)]->setText(d.label);
        prompt_labels_[size_t(i)]->setEnabled(d.declared);
        prompt_boxes_[size_t(i)]->setText(d.default_value);
        prompt_boxes_[size_t(i)]->setEnabled(d.declared);
    }
    prompt_->show();
    prompt_->raise();
    // Must be set before the answer hook runs: prompt_confirmed() clears it, and setting it
    // afterwards would wait for a confirmation already given.
    parameter_prompt_waiting_ = true;
    // An answer from the hook passes the same check as a click. If it is refused, the flag stays
    // set and the loop below waits for the user.
    if (answer_prompt) {
        answer_prompt(prompt_boxes_);
        prompt_confirmed();
    }
    // Events handled in the loop can delete the chart and the prompt with it, so the prompt may
    // not be touched before this pointer is checked.
    QPointer<QFrame> alive(prompt_);
    while (parameter_prompt_waiting_ && alive && !window_closed) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    parameter_prompt_waiting_ = false;
    std::array<QString, 8> entered;
    if (!alive) return entered;
    prompt_->hide();
    for (int i = 0; i < 8; ++i) {
        const ParameterDeclaration& d = declarations[size_t(i)];
        labels_[size_t(i)]->setEnabled(d.declared);
        if (!d.declared) continue;
        labels_[size_t(i)]->setText(d.label);
        entered[size_t(i)] = prompt_boxes_[size_t(i)]->text();
        boxes_[size_t(i)]->setEnabled(true);
        // Setting the box also writes the value into the runtime's parameters, through the
        // textChanged connection made in the constructor.
        boxes_[size_t(i)]->setText(entered[size_t(i)]);
    }
    return entered;
}

void StrategyPanel::set_right_margin(int bar_places) {
    parts_.chart.view().view_right_margin = int16_t(bar_places);
    parts_.chart.redraw_all();
}

// Called often by a run, but cheap: 25 ms after the last round it returns at once, from 40 ms on
// it processes events. A stop click or a close handled here takes effect when the run next asks
// stop_requested().
void StrategyPanel::yield() {
    if (since_yield_.elapsed() < kYieldMs) return;
    QCoreApplication::processEvents();
    // Restarted after the events, so that the time they took does not count towards the next
    // interval.
    since_yield_.restart();
}

// A closed window ends a run that would not end by itself.
bool StrategyPanel::stop_requested() { return !runner_.strategy_running || window_closed; }

// Clears the message that an earlier run may have left before the first bar is calculated.
void StrategyPanel::before_bars() {
    parts_.chart.error_label()->hide();
    // The value functions read the lines as they stand when the run starts.
    runner_.runtime.drawn_lines = strategy_drawn_lines(parts_.chart.drawn_lines());
}

void StrategyPanel::run_failed(const QString& detail) {
    // No message box from a run; the label says why the strategy stopped.
    QLabel* label = parts_.chart.error_label();
    label->setText(QStringLiteral("程式計算失敗：") + detail);
    label->show();
}

// The painting order matters, because what is drawn later covers what is there: marks and
// recoloured candles first, then the average lines and the band over them, then the program's
// panes. The chart is presented once at the end.
void StrategyPanel::run_finished() {
    show_program_rows();
    // The marks of the bars that this run did not execute come back from the log.
    const ChartView& v = parts_.chart.view();
    const int last_bar = parts_.chart.bars().view.view_last_bar;
    // The range begins 100 bars before the first visible one: with a first bar of 350, marks are
    // taken from bar 250 on.
    const std::vector<BarMark> marks = bar_marks_of_log(runner_.runtime.action_log, v.view_first_bar - 100, last_bar);
    parts_.chart.paint_marks(marks, price_levels_of(runner_.price_markers));
    // A recoloured candle has covered the average lines through it.
    for (const BarMark& mark : marks) {
        // Only candles in view need their average lines again, so the extra 100 bars are left out
        // here.
        if (mark.kind == BarMark::Kind::BarColour && mark.bar >= v.view_first_bar && mark.bar <= last_bar)
            parts_.chart.paint_ma_segments(mark.bar);
    }
    // Recoloured candles would hide the band and the divergence lines.
    if (runner_.bar_colours_changed) parts_.chart.repaint_band_overlays();
    const ShownValueTable& shown = runner_.runtime.shown_values;
    // Pane -1 means the read-out of the main chart; the panes below it count from 0.
    parts_.chart.show_value_readout(-1, shown_value_readout(shown, -1, last_bar, last_bar));
    for (int pane = 0; pane < kPlotPanes; ++pane) {
        if (runner_.runtime.program_plot.count(pane) > 0) parts_.chart.paint_program_pane(pane);
        // A separate test from the one above: the read-out is written only where the pane is set
        // to the program's indicator, so that the values of another indicator are not overwritten.
        if (parts_.chart.pane_indicator[size_t(pane)] == kProgramIndicator)
            parts_.chart.show_value_readout(pane, shown_value_readout(shown, pane, last_bar, last_bar));
    }
    parts_.chart.present_chart();
}

// Shows the refusal on the chart and, if the operation alarm is on, also sends it by SMS with the
// broker's name and a hyphen in front. Without a broker box the text starts with the hyphen.
void StrategyPanel::position_refused(const QString& text) {
    QLabel* label = parts_.chart.error_label();
    label->setText(text);
    label->show();
    if (outputs.operation_alarm_on && outputs.operation_alarm_on() && outputs.send_system_sms) {
        const QString broker = outputs.broker ? outputs.broker->currentText() : QString();
        outputs.send_system_sms(broker + u'-' + text);
    }
}

void StrategyPanel::play_wav(const QString& file_name) {
    if (!outputs.drives) return;
    // Made at the first sound, so the drives and the base folder must be set in the outputs before
    // a program plays one.
    if (!wav_) wav_ = std::make_unique<WavPlayer>(*outputs.drives, outputs.base_folder);
    wav_->play(file_name);
}

QString StrategyPanel::last_sound() const { return wav_ ? wav_->playing() : QString(); }

// Stamps the line, shows it in the list and, if saving is ticked, appends it to the day's file.
// The stamped line is returned even when the list is gone or the saving failed.
QString StrategyPanel::log_order(const QString& line) {
    // The clock is read once, so that the time in the line and the date that picks the file belong
    // together, also at midnight.
    const QDateTime now = outputs.clock();
    const QString stamped = stamp_order_line(now.time(), line);
    // Processing events below can delete the list, and this pointer then reads null. Saving goes
    // on without the list.
    QPointer<QListWidget> list(outputs.order_list);
    if (list) {
        list->addItem(stamped);
        QCoreApplication::processEvents();
    }
    // The window may have closed while events ran.
    if (list) {
        // A negative index means there is nothing to scroll to yet.
        if (const int top = order_list_top_index(list->count()); top >= 0) {
            list->scrollToItem(list->item(top), QAbstractItemView::PositionAtTop);
        }
        // A list shorter than 17 rows, under the message controls, still shows the newest line.
        const int row = list->visualItemRect(list->item(0)).height();
        // With rows 18 pixels high the limit is 306: a viewport of 200 scrolls to the bottom, one
        // of 320 keeps the position set above. A row without a height is left alone.
        if (row > 0 && list->viewport()->height() < 17 * row) list->scrollToBottom();
    }
    if (outputs.save_orders && outputs.save_orders->isChecked() && outputs.drives) {
        const QString file = order_log_file(outputs.base_folder, outputs.instance_no, now.date());
        if (Status saved = append_quoted_line(*outputs.drives, file, stamped, outputs.code_page); !saved) {
            debug_note(saved.error());
            // The user ticked the saving and must learn that the record has a gap: told once, not
            // at every order of a live run, and again only after a line was saved since.
            if (!order_log_failure_told_) {
                // Set before the message appears, so that an order logged while it is open does
                // not bring up a second one.
                order_log_failure_told_ = true;
                parts_.notifier.message(QStringLiteral("下單資訊無法存檔，") + saved.error(), QStringLiteral("錯誤"));
            }
        } else {
            order_log_failure_told_ = false;
        }
    }
    return stamped;
}

Status StrategyPanel::start_program(const QString& command_line) {
    if (!outputs.drives) return fail(QStringLiteral("沒有系統磁碟，無法啟動外部程式"));
    return kavo::start_program(*outputs.drives, command_line);
}

// The namespace is needed: without it the name would find this method again, and the call would
// recurse without end.
Status StrategyPanel::send_keys(const QString& keys) { return kavo::send_keys(keys); }

// After the window has closed a delay returns at once, so a stopping run is not held up by its
// remaining waits.
void StrategyPanel::delay(int ms) {
    if (outputs.delay && !window_closed) outputs.delay(ms);
}

void StrategyPanel::debug_note(const QString& text) {
    if (outputs.debug_note) outputs.debug_note(text);
    else qWarning().noquote() << "strategy:" << text;
}

// Keeps the low 24 bits only: 0xFF102030 becomes 0x102030.
void StrategyPanel::set_chart_back_colour(uint32_t colour) { parts_.chart.chart_back_colour = long(colour & 0xFFFFFFu); }

// True means the normal strategy, false the day-trade sniper one. A hook that is set answers in
// place of the message box.
bool StrategyPanel::ask_normal_strategy() {
    if (answer_start_question) return answer_start_question();
    return MessageBoxAsker(&parts_.window).ask_yes_no(QStringLiteral("執行正常策略按「是」，當沖狙擊策略按「否」"));
}

void StrategyPanel::show_program_label(const QString& text) { program_label_->setText(text); }

// Switches the run button between start and stop, and locks the open and cancel buttons while a
// run is on, so that the program is not exchanged through them.
void StrategyPanel::show_running(bool running) {
    const ChartArea::Tools& tools = parts_.chart.tools();
    tools.program_exec->setText(running ? QStringLiteral("停止") : QStringLiteral("執行"));
    // By its palette: a style sheet would draw the button through a new cached image at every repaint.
    QPalette colours;
    if (running) {
        colours.setColor(QPalette::Button, QColor(160, 0, 0));
        colours.setColor(QPalette::ButtonText, Qt::white);
    }
    // For a stopped run the palette is a fresh one, which takes the red and white away again.
    tools.program_exec->setPalette(colours);
    tools.program_open->setEnabled(!running);
    tools.program_cancel->setEnabled(!running);
}

// Clearing a box that held text also empties the runtime's parameter of the same index, through
// textChanged.
void StrategyPanel::reset_parameter_rows() {
    for (int i = 0; i < 8; ++i) {
        labels_[size_t(i)]->setText(QStringLiteral("參數%1").arg(i + 1));
        labels_[size_t(i)]->setEnabled(false);
        boxes_[size_t(i)]->clear();
        boxes_[size_t(i)]->setEnabled(false);
    }
}

void StrategyPanel::park_crosshair() {
    parts_.chart.crosshair_x = -80;
    parts_.chart.crosshair_y[0] = -80;
}

// The timer is shared with the feed, so the interval stays in force after the run until another
// one is set.
void StrategyPanel::set_feed_interval(int ms) { parts_.feed_timer.setInterval(ms); }

int StrategyPanel::feed_interval() const { return parts_.feed_timer.interval(); }

void StrategyPanel::focus_chart() { parts_.chart.visible_chart()->setFocus(); }

void StrategyPanel::present_chart() { parts_.chart.present_chart(); }
void StrategyPanel::paint_moving_averages() { parts_.chart.repaint_averages(); }

// Removes what the last program drew and wrote: first the runtime's records, then the read-outs,
// then the picture. The records must go first, or the redraw would bring the program's figures
// back.
void StrategyPanel::clear_program_outputs() {
    runner_.runtime.program_plot.start_fresh();
    runner_.runtime.shown_values.start_fresh();
    // The read-out beside the chart keeps what was written into it until it is written again.
    std::array<ValueReadout, 3> blank;
    for (ValueReadout& line : blank) line.visible = true;
    parts_.chart.show_value_readout(-1, blank);
    // The panes get empty read-outs, whereas the main one above gets blank lines marked visible,
    // which overwrite the old text.
    for (int pane = 0; pane < kPlotPanes; ++pane) parts_.chart.show_value_readout(pane, {});
    parts_.chart.error_label()->hide();
    // Has to come before the redraw, so that the panes are drawn with their own indicators again.
    if (chart_side) chart_side->restore_own_indicators();
    parts_.chart.redraw_all();
    parts_.chart.present_chart();
}

void StrategyPanel::program_unreadable(const QString& detail) { parts_.notifier.message(detail, QStringLiteral("錯誤")); }

void StrategyPanel::show_program_title(const QString& title) {
    // A program without a title leaves the window's present title as it is.
    if (!title.isEmpty()) parts_.window.setWindowTitle(title);
}

}  // namespace kavo
