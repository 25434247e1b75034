#pragma once
// The manual order of the panel "手動操作區": one order prepared by hand, sent into the outside
// order program's command file when the chart's newest price meets the ticked conditions. The
// model holds what the panel's controls hold and the arming state; the panel only shows it.

#include "common/code_page.h"
#include "common/result.h"
#include "marketdata/bar_book.h"
#include "platform/virtual_drive.h"
#include "strategy/runner/period_window_builder.h"
#include "strategy/runtime/drawn_lines.h"
#include "strategy/runtime/indicator_stores.h"
#include "strategy/runtime/period_windows.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace kavo {

inline constexpr int kManualConditions = 21;  // Chk_mnu(0) to (20); 20 sends at once
inline constexpr int kManualNumbers = 33;     // T_mnu(0) to (32)
inline constexpr int kManualAtOnce = 20;
inline constexpr int kManualPriceBox = 30;    // the price of every order line
inline constexpr int kManualTickMs = 300;
inline constexpr const char16_t* kManualSound = u"CHARGE.WAV";

enum class ManualSide { Close = 0, Long = 1, Short = 2 };  // 平倉, 多單建倉, 空單建倉
enum class ManualArming { Idle, Confirming, Armed };

// The design-time texts of the number boxes.
const std::array<QString, kManualNumbers>& manual_number_defaults();

struct ManualOrderInputs {
    ManualSide side = ManualSide::Close;
    QString quantity = QStringLiteral("1");
    QString command_file = QStringLiteral("c:\\cmd.txt");
    std::array<bool, kManualConditions> ticked{};
    std::array<QString, kManualNumbers> numbers = manual_number_defaults();
    bool and_mode = false;  // 且(And); false 或(Or)
};

// Whether `price` touches `level`, coming from `last_price` (0: no price seen yet).
bool manual_touch(float last_price, float price, float level);

// What the model makes seen and heard.
class ManualOrderWindow {
public:
    virtual ~ManualOrderWindow() = default;
    virtual void log_order(const QString& line) = 0;
    virtual void play_wav(const QString& file_name) = 0;
    // P_mnu with Label42 and L_mnu.
    virtual void show_notice(const QString& caption, const QString& detail) = 0;
    // A message box about input that stops the order.
    virtual void message(const QString& text) = 0;
    virtual void process_events() {}
    // The buttons and the monitor timer follow arming().
    virtual void arming_changed() {}
};

class ManualOrder {
public:
    ManualOrder(BarBook& bars, const DriveMapper& drives, CodePage code_page, ManualOrderWindow& window);
    ~ManualOrder();
    ManualOrder(const ManualOrder&) = delete;
    ManualOrder& operator=(const ManualOrder&) = delete;

    ManualOrderInputs inputs;
    std::function<bool()> strategy_running = [] { return false; };
    std::function<DrawnLines()> drawn_lines = [] { return DrawnLines{}; };
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    ManualArming arming() const { return arming_; }
    bool armed() const { return arming_ == ManualArming::Armed; }
    bool order_sent() const { return order_sent_; }
    float price() const { return price_; }
    float last_price() const { return last_price_; }

    // C_mstart0 "開始執行" / "中止執行", C_mstart1 "再確認", C_mstart2 "取消".
    void start_click();
    void confirm_click();
    void cancel_click();
    // Timer14.
    void tick();
    // write_manual_order: false when bad input or the file stopped it (the monitor disarms).
    bool write_order();
    // The order line as written, without its quotes.
    Result<QString> order_line(const QDateTime& at) const;

private:
    enum class Test { Holds, Fails, Stop };
    Test test(int condition);
    Result<bool> evaluate(int condition);
    bool build_window();
    void disarm();
    void refuse(const QString& text);
    int whole(int box) const;
    float number(int box) const;

    BarBook& bars_;
    const DriveMapper& drives_;
    CodePage code_page_;
    ManualOrderWindow& window_;
    ManualArming arming_ = ManualArming::Idle;
    bool order_sent_ = false;
    float price_ = 0;
    float last_price_ = 0;
    PeriodWindows windows_;
    IndicatorStores stores_;
    std::unique_ptr<PeriodWindowBuilder> builder_;
    const PeriodBoundaries* builder_boundaries_ = nullptr;
};

}  // namespace kavo
