#pragma once
// Online mode and its quote intake: the mode itself with the window it changes, the DDE and
// broker-library intake, the replay quote library, the remote SQL source, and the feed, stall
// and heartbeat timers.

#include "app/main_context.h"
#include "platform/database.h"

#include <QObject>
#include <QTime>
#include <QTimer>
#include <functional>
#include <memory>

class QComboBox;

namespace kavo {

class ChartArea;
class ChartBarsController;
class ChartPainter;
class OnlineMode;
class QuoteIntakeWindow;
class RemoteBarSource;
class ReplayQuoteLibrary;
class SettingsArea;
class StrategyArea;

class OnlineArea : public QObject {
public:
    OnlineArea(MainContext& context, ChartArea& chart, QWidget& window);
    ~OnlineArea() override;

    // Answers the question of going online instead of a message box (tests); -1 cancels, 0 no, 1 yes.
    std::function<int()> answer_reload_question;
    // The clock of online mode's time window and watchdogs.
    std::function<QTime()> clock = [] { return QTime::currentTime(); };

    // What online mode works with, from stage two on.
    struct Parts {
        ChartBarsController& bar_buttons;
        ChartPainter& painter;
        StrategyArea& strategy;
        SettingsArea& settings;
        QComboBox& broker;  // Cb_comp
    };
    // Stage two, once the server bases are read: the online button may be pressed.
    void enable_button();
    // Stage two, once the bar buttons are there.
    void start(db::Database working, Parts parts);

    // Stage two's last step: online at once when the settings say so.
    void start_online_at_start();

    // Online mode once stage two has read the server bases.
    OnlineMode* online() const { return online_.get(); }
    bool is_online() const;
    QTimer& feed_timer() { return feed_timer_; }
    // The window closes: a waiting automatic start gives up.
    void window_closed();

private:
    class Window;
    void feed_tick();

    MainContext& context_;
    ChartArea& chart_;
    QWidget& window_;
    std::unique_ptr<ReplayQuoteLibrary> quote_library_;  // source 7
    std::unique_ptr<QuoteIntakeWindow> intake_;          // F_dde
    std::unique_ptr<RemoteBarSource> remote_sql_;
    std::unique_ptr<Window> online_window_;
    std::unique_ptr<OnlineMode> online_;
    QTimer feed_timer_;       // Timer4
    QTimer stall_timer_;      // Timer8
    QTimer heartbeat_timer_;  // Timer9
};

}  // namespace kavo
