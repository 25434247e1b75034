#pragma once
// The main window's share of the strategy run: the program label and the frame "策略參數" in the
// message panel, the parameter prompt over the chart, and the runner's view of the window.

#include "app/strategy_control.h"
#include "common/notifier.h"
#include "strategy/program/program_file.h"
#include "strategy/runner/strategy_runner.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QListWidget;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QTimer;
class QWidget;

namespace kavo {

class ChartArea;
class ChartSideView;
class WavPlayer;

class StrategyPanel : public QObject,
                      public RunChartView,
                      public RunLoopHost,
                      public ParameterPrompt,
                      public ChartOutputs,
                      public OrderOutputs,
                      public MachineOutputs,
                      public RemoteOutputs,
                      public DebugNotes,
                      public StrategyWindow,
                      public ProgramWindow {
    Q_OBJECT
public:
    struct Parts {
        QMainWindow& window;
        ChartArea& chart;
        Notifier& notifier;
        QTimer& feed_timer;
        QWidget& message_panel;  // P_msg
        std::function<QString()> pick_program;
    };
    // Where the run's actions show and go; the main window fills them in.
    struct Outputs {
        QListWidget* order_list = nullptr;  // List_ord
        QCheckBox* save_orders = nullptr;   // Chk_save
        QComboBox* broker = nullptr;        // Cb_comp
        const DriveMapper* drives = nullptr;
        CodePage code_page = CodePage::big5();
        QString base_folder;
        QString instance_no;
        // Alarm 4 "操作訊號警訊".
        std::function<bool()> operation_alarm_on;
        std::function<void(const QString&)> send_system_sms;
        std::function<void(int)> delay;
        std::function<void(const QString&)> debug_note;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    };
    StrategyPanel(Parts parts, StrategyRunner& runner);
    ~StrategyPanel() override;

    Outputs outputs;

    // Where the parameter frame and the program label lie inside the message panel.
    void place(double panel_width);

    // The panel in every role of a run; its messages go to the window's notifier.
    RunHosts run_hosts();

    // RunChartView
    RunView view() override;
    void switch_period(int period_index) override { emit period_switch_requested(period_index); }
    void set_right_margin(int bar_places) override;

    // RunLoopHost
    void before_bars() override;
    void yield() override;
    void delay(int ms) override;
    bool stop_requested() override;
    void run_failed(const QString& detail) override;
    void run_finished() override;

    // ParameterPrompt
    std::array<QString, 8> ask_parameters(const std::array<ParameterDeclaration, 8>& declarations) override;

    // ChartOutputs (the information labels and the pane indicators in strategy_panel_side.cpp)
    void set_chart_back_colour(uint32_t colour) override;
    void set_info_row(int row, const InfoRowLook& look) override;
    void choose_pane_indicator(int pane, int code) override;
    void set_pane_name(int pane, const QString& name) override;
    void set_pane_params(int pane, float p1, float p2, float p3) override;
    // Where the information labels and the pane names show; the main window sets it.
    ChartSideView* chart_side = nullptr;

    // OrderOutputs
    // With "儲存下單資訊" ticked the line also goes to the day's file; a line that cannot be saved
    // is told in a message once, until a line is saved again.
    QString log_order(const QString& line) override;
    void position_refused(const QString& text) override;

    // MachineOutputs
    void play_wav(const QString& file_name) override;
    Status start_program(const QString& command_line) override;
    Status send_keys(const QString& keys) override;
    // The host file of the sound that the last play_wav started; empty when it played nothing.
    QString last_sound() const;

    // RemoteOutputs
    bool online() override;
    QString program_caption() override;
    Status send_sms(const QString& mobile, const QString& message) override;
    Status store_shared_value(const QString& key, const QString& value) override;
    // Their window side (run_outputs_view.cpp): the information rows, the cross-hair read-out
    // and what the main window lends them.
    class RunOutputsView& outputs_view();
    void show_program_rows();
    RunOutputsView* outputs_view_ = nullptr;  // a child of the panel

    // DebugNotes
    void debug_note(const QString& text) override;

    // StrategyWindow
    QString pick_program() override { return parts_.pick_program(); }
    bool ask_normal_strategy() override;
    void show_program_label(const QString& text) override;
    void show_running(bool running) override;
    void reset_parameter_rows() override;
    void park_crosshair() override;
    void set_feed_interval(int ms) override;
    void show_manual_order_refusal() override {
        if (manual_order_refusal) manual_order_refusal();
        QCoreApplication::processEvents();
    }
    // P_mnu with "需停止手動下單!!"; the manual order panel owns it.
    std::function<void()> manual_order_refusal;
    void focus_chart() override;
    void hide_program_rows() override;
    void clear_program_outputs() override;
    void present_chart() override;
    void paint_moving_averages() override;
    void program_unreadable(const QString& detail) override;

    // ProgramWindow
    void show_program_title(const QString& title) override;
    void enable_message_buttons(bool enabled) override {
        if (message_buttons) message_buttons(enabled);
    }
    // C_start and C_rep, which the messages area owns.
    std::function<void(bool)> message_buttons;

    // Set when the window closes: a run or a prompt in progress ends.
    bool window_closed = false;

    // Tests answer the start question and the prompt themselves.
    std::function<bool()> answer_start_question;
    std::function<void(std::array<QLineEdit*, 8>&)> answer_prompt;

    QLabel* program_label() const { return program_label_; }
    QLineEdit* parameter_box(int i) const { return boxes_[size_t(i)]; }
    QLabel* parameter_label(int i) const { return labels_[size_t(i)]; }
    // Null until a program first asks for its parameters.
    QFrame* prompt() const { return prompt_; }
    QLineEdit* prompt_box(int i) const { return prompt_boxes_[size_t(i)]; }  // T_spari
    QPushButton* prompt_ok() const { return prompt_ok_; }                   // C_spari
    QLabel* prompt_heading() const { return prompt_heading_; }              // L_spar_head
    int feed_interval() const;

signals:
    // The program runs on another period than the chart shows; the chart must switch before
    // the run goes on.
    void period_switch_requested(int period_index);

private:
    // C_spari: ends the wait unless an entry that must be a number is not one.
    void make_prompt();
    void prompt_confirmed();

    Parts parts_;
    StrategyRunner& runner_;
    QLabel* program_label_ = nullptr;  // L_prg_name
    QFrame* frame_ = nullptr;          // "策略參數"
    std::array<QLabel*, 8> labels_{};  // L_spar
    std::array<QLineEdit*, 8> boxes_{};  // T_spar
    QFrame* prompt_ = nullptr;         // P_spar
    std::array<QLabel*, 8> prompt_labels_{};   // L_spari
    std::array<QLineEdit*, 8> prompt_boxes_{};  // T_spari
    QPushButton* prompt_ok_ = nullptr;  // C_spari
    QLabel* prompt_heading_ = nullptr;
    std::array<ParameterDeclaration, 8> prompt_declarations_{};
    bool parameter_prompt_waiting_ = false;  // until C_spari is pressed with entries that read
    QElapsedTimer since_yield_;
    std::unique_ptr<WavPlayer> wav_;
    bool order_log_failure_told_ = false;  // since the last order line that was saved
};

}  // namespace kavo
