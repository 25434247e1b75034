#pragma once
// The controls of the manual order panel P_imm and the notice panel P_mnu; the order itself
// lives in ManualOrder. P_imm is hidden at start: its controls and P_mnu are made when it is first
// opened or P_mnu first shows, while the order and its timer are there from the start.

#include "common/notifier.h"
#include "orders/manual_order.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kavo {

class ManualOrderPanel : public QObject, public ManualOrderWindow {
public:
    struct Parts {
        QWidget& order_panel;   // P_imm, whose top rows (broker, Chk_save) stay
        QWidget& notice_parent; // where P_mnu lies
        Notifier& notifier;
        BarBook& bars;
        const DriveMapper& drives;
        CodePage code_page;
    };
    explicit ManualOrderPanel(Parts parts);
    ~ManualOrderPanel() override;

    ManualOrder& model() { return *model_; }
    // The controls of P_imm and P_mnu, once: before P_imm first shows. Until then the controls'
    // members are null.
    void make_controls();
    // Where the order log and the sounds go, and what the arming tells the strategy button.
    std::function<void(const QString&)> order_log;
    std::function<void(const QString&)> sound;
    std::function<void(bool armed)> armed_changed;
    // The file dialog of "查": the chosen path in the system's form, empty when cancelled.
    std::function<QString()> pick_command_file;

    // Timer14: the controls' values, then the model's tick.
    void tick();

    // P_mnu; the strategy start button shows its refusal on it too.
    void show_notice(const QString& caption, const QString& detail) override;
    void place_notice(double left_twips);

    // ManualOrderWindow
    void log_order(const QString& line) override;
    void play_wav(const QString& file_name) override;
    void message(const QString& text) override { parts_.notifier.message(text); }
    void process_events() override;
    void arming_changed() override;

    QFrame* notice() const { return notice_; }
    QLabel* notice_caption() const { return notice_caption_; }  // Label42
    QLabel* notice_detail() const { return notice_detail_; }    // L_mnu
    QPushButton* notice_close() const { return notice_close_; }  // C_mnuclose
    QTimer& monitor() { return monitor_; }
    QPushButton* start_button() const { return start_; }
    QPushButton* confirm_button() const { return confirm_; }
    QPushButton* cancel_button() const { return cancel_; }
    QLineEdit* number_box(int i) const { return numbers_[size_t(i)]; }
    QCheckBox* condition_box(int i) const { return conditions_[size_t(i)]; }
    QCheckBox* sound_box() const { return sound_box_; }
    QLineEdit* quantity_box() const { return quantity_; }
    QLineEdit* command_box() const { return command_; }
    QRadioButton* side_option(int i) const { return sides_[size_t(i)]; }
    QRadioButton* and_option() const { return and_; }
    QRadioButton* or_option() const { return or_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // The buttons as the arming stands.
    void show_arming();
    // The controls into the model, before it acts.
    void read_inputs();
    void pick_file();

    Parts parts_;
    std::unique_ptr<ManualOrder> model_;
    QTimer monitor_;  // Timer14
    std::array<QRadioButton*, 3> sides_{};
    QLineEdit* quantity_ = nullptr;
    QLineEdit* command_ = nullptr;
    std::array<QCheckBox*, kManualConditions> conditions_{};
    std::array<QLineEdit*, kManualNumbers> numbers_{};
    QRadioButton* and_ = nullptr;
    QRadioButton* or_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QCheckBox* sound_box_ = nullptr;
    QFrame* notice_ = nullptr;  // P_mnu
    QLabel* notice_caption_ = nullptr;  // Label42
    QLabel* notice_detail_ = nullptr;   // L_mnu
    QPushButton* notice_close_ = nullptr;  // C_mnuclose
    double notice_left_twips_ = 5880;
    bool refocusing_ = false;
};

}  // namespace kavo
