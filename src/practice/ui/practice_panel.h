#pragma once
// F_test_ctrl "交易訓練控制面板": the trainee's orders against the practice session, its figures
// and lists as PracticeOrders keeps them, the active limits and the thinking time per bar.
// What the session itself does (revealing bars, ending it) it asks for by its signals.

#include "common/notifier.h"
#include "practice/practice_countdown.h"
#include "practice/practice_orders.h"
#include "practice/practice_settings.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;

namespace kavo {

inline constexpr const char16_t* kPracticePanelCaption = u"交易訓練控制面板";
inline constexpr const char16_t* kBadPresetLotsMessage = u"委託口數錯誤!!";

struct PracticePanelSetup {
    PracticeOrders* orders = nullptr;
    const PracticeSettings* settings = nullptr;
    // Message boxes; the panel's own when none is given.
    Notifier* notifier = nullptr;
    // Told why, when the display keeps the panel from its place on the screen.
    std::function<void(const QString&)> placement_refused;
};

struct PracticePanelControls {
    QLabel* L_perm = nullptr;
    QLabel* L_pos = nullptr;
    QLineEdit* T_buy = nullptr;
    QPushButton* C_buyu = nullptr;
    QPushButton* C_buyd = nullptr;
    QPushButton* C_buy = nullptr;
    QPushButton* C_start = nullptr;
    QPushButton* C_zero = nullptr;
    QLineEdit* T_sell = nullptr;
    QPushButton* C_sellu = nullptr;
    QPushButton* C_selld = nullptr;
    QPushButton* C_sell = nullptr;
    QLabel* L_sec = nullptr;
    QPushButton* C_skip = nullptr;
    std::array<QLabel*, 4> L_con{};
    QListWidget* Lst_test = nullptr;
    QListWidget* Lst_agn = nullptr;
    std::array<QRadioButton*, 2> Opt_agn{};  // 0 空單, 1 多單
    QLineEdit* T_agn = nullptr;
    QLineEdit* T_agnn = nullptr;
    QPushButton* C_sent = nullptr;
    QPushButton* C_del = nullptr;
    QTimer* Timer1 = nullptr;
};

class PracticePanelWindow : public QWidget {
    Q_OBJECT
public:
    // Placed over every other window at the screen pixel (105, 450).
    explicit PracticePanelWindow(PracticePanelSetup setup, QWidget* parent = nullptr);
    ~PracticePanelWindow() override;

    const PracticePanelControls& controls() const { return c_; }
    int16_t think_seconds_left() const { return countdown_.seconds_left(); }
    // question_score: the points L_perm showed when the panel closed.
    float question_score() const { return question_score_; }

    // The figures and lists of PracticeOrders::panel() again.
    void show_panel();
    // The caption while bars are revealed.
    void show_bars_left(int bars_left);
    // Timer1's second.
    void countdown_tick();

signals:
    // 開始測試: the trade list empties and the first trading bar shows.
    void start_requested();
    // 跳下根K線, or the thinking time ran out: the next bar.
    void next_bar_requested();
    // The panel has closed after its flatten or its closing report; the session ends.
    void closed(float question_score);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void start();
    void skip();
    void step_box(QLineEdit* box, int by);
    void market_order(QLineEdit* box, bool buy);
    void send_preset();
    void delete_preset();
    bool preset_box_passes(QLineEdit* box);
    void show_seconds();

    PracticePanelSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    Notifier* notifier_;
    PracticeCountdown countdown_;
    PracticePanelControls c_;
    float question_score_ = 0;
    bool closing_done_ = false;
    bool refocusing_ = false;
};

}  // namespace kavo
