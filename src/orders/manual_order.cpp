/*
 * Sends one hand-prepared order into a command file once the newest close meets the ticked
 * conditions. Clicks move the state from Idle through Confirming to Armed; a timer outside then
 * calls tick(), which rebuilds the indicator window, takes the price from it, tests the conditions
 * and calls write_order(). The inputs must be filled before a tick, because the box texts are read
 * anew for each test. Bad input or a failed write goes through refuse(), which disarms. After a
 * written order the state stays armed for one more tick.
 */
#include "orders/manual_order.h"

#include "common/basic_number.h"
#include "platform/durable_file.h"
#include "strategy/eval/indicators.h"
#include "strategy/eval/range_functions.h"

#include <algorithm>
#include <cmath>

namespace kavo {

namespace {

constexpr int kClosePlane = 4;

// The number boxes that hold a count of bars or an indicator length, by condition.
constexpr std::array<std::array<int, 3>, kManualConditions> kCountBoxes{{
    {-1, -1, -1}, {1, -1, -1},  {2, -1, -1},  {-1, -1, -1}, {31, -1, -1}, {32, -1, -1}, {6, -1, -1},
    {7, -1, -1},  {8, 9, -1},   {10, 11, -1}, {12, 13, -1}, {14, 15, -1}, {16, -1, -1}, {18, -1, -1},
    {-1, -1, -1}, {-1, -1, -1}, {22, -1, -1}, {23, -1, -1}, {24, 25, 26}, {27, 28, 29}, {-1, -1, -1},
}};

}  // namespace

const std::array<QString, kManualNumbers>& manual_number_defaults() {
    static const std::array<QString, kManualNumbers> defaults = [] {
        const int values[kManualNumbers] = {7000, 20, 20, 1, 20, 20, 9, 9, 5, 10, 5,  10, 5, 10, 5, 10, 9,
                                            90,   9,  10, 0, 0,  2,  2, 6, 6, 9, 6, 6, 9, 7000, 5, 5};
        std::array<QString, kManualNumbers> out;
        for (int i = 0; i < kManualNumbers; ++i) out[size_t(i)] = QString::number(values[i]);
        return out;
    }();
    return defaults;
}

// Touching means landing on the level or crossing it since the last tick. With level 7005, going
// from 7000 to 7010 or from 7010 to 7000 counts, while leaving the level, 7005 to 7010, does not.
// With last_price 0 only an exact hit counts, because no direction is known yet.
bool manual_touch(float last_price, float price, float level) {
    if (price == level) return true;
    if (last_price > 0 && last_price < level && !(price < level)) return true;
    return last_price > 0 && last_price > level && !(price > level);
}

ManualOrder::ManualOrder(BarBook& bars, const DriveMapper& drives, CodePage code_page, ManualOrderWindow& window)
    : bars_(bars), drives_(drives), code_page_(std::move(code_page)), window_(window) {}

ManualOrder::~ManualOrder() = default;

void ManualOrder::start_click() {
    if (arming_ == ManualArming::Armed) {
        disarm();
        return;
    }
    if (arming_ != ManualArming::Idle) return;
    if (strategy_running()) {
        window_.show_notice(QStringLiteral("需停止策略執行!!"), QString());
        window_.process_events();
        return;
    }
    arming_ = ManualArming::Confirming;
    window_.arming_changed();
}

void ManualOrder::confirm_click() {
    if (arming_ != ManualArming::Confirming) return;
    // The strategy button looks only at the armed state, so a strategy may have started since
    // "開始執行"; the two must never run together.
    if (strategy_running()) {
        disarm();
        window_.show_notice(QStringLiteral("需停止策略執行!!"), QString());
        window_.process_events();
        return;
    }
    // Forgetting the price of an earlier run keeps the first tick from seeing a crossing that
    // happened while unarmed. A leftover order_sent_ would make that tick wind down instead of
    // testing.
    last_price_ = 0;
    order_sent_ = false;
    arming_ = ManualArming::Armed;
    window_.arming_changed();
}

void ManualOrder::cancel_click() {
    if (arming_ == ManualArming::Armed) return;
    disarm();
}

void ManualOrder::disarm() {
    arming_ = ManualArming::Idle;
    window_.arming_changed();
}

// Disarming comes before the message, so that the monitor is already off while a message box waits
// for the user.
void ManualOrder::refuse(const QString& text) {
    disarm();
    window_.message(text);
}

// Unreadable text and values outside the 32-bit range both become 0, which test() refuses for the
// boxes listed in kCountBoxes.
int ManualOrder::whole(int box) const {
    const std::optional<int32_t> v = to_int32(read_number(inputs.numbers[size_t(box)]).value_or(0));
    return v.value_or(0);
}

float ManualOrder::number(int box) const { return to_single(read_number(inputs.numbers[size_t(box)]).value_or(0)); }

void ManualOrder::tick() {
    if (order_sent_) {
        // The tick after an order winds down, so that the notice shows before the sound.
        if (armed()) disarm();
        window_.play_wav(QString::fromUtf16(kManualSound));
        return;
    }
    if (!armed()) return;
    if (!build_window()) return;
    if (inputs.ticked[kManualAtOnce]) {
        write_order();
    } else if (inputs.and_mode) {
        bool all = true;
        for (int c = 0; c < kManualAtOnce && all; ++c) {
            if (!inputs.ticked[size_t(c)]) continue;
            const Test t = test(c);
            if (t == Test::Stop) return;
            all = t == Test::Holds;
        }
        if (all) write_order();
    } else {
        for (int c = 0; c < kManualAtOnce; ++c) {
            if (!inputs.ticked[size_t(c)]) continue;
            const Test t = test(c);
            if (t == Test::Stop) return;
            if (t == Test::Holds && !write_order()) return;
        }
    }
    // Moved on only after the conditions have run, since the touch tests compare this tick's price
    // with the previous one.
    last_price_ = price_;
}

// Returns false without a message when the period or the last bar is out of range; the monitor
// stays armed and tries again. A period's slot is its index minus 2, so period 5 uses slot 3.
bool ManualOrder::build_window() {
    const int period = bars_.period_index;
    const int last = bars_.view.view_last_bar;
    if (period < 2 || period > 11 || last < 1 || last > bars_.display_bars.count) return false;
    const PeriodBoundaries* boundaries = &bars_.boundaries();
    // The builder is kept between ticks and replaced when boundaries() returns another object,
    // since it was constructed with the old one.
    if (!builder_ || builder_boundaries_ != boundaries) {
        builder_ = std::make_unique<PeriodWindowBuilder>(bars_.base_bars, bars_.day_index, *boundaries);
        builder_boundaries_ = boundaries;
    }
    // The live feed rewrites base rows between ticks without telling anyone.
    builder_->base_bars_changed(1);
    PeriodMask mask{};
    mask[size_t(period - 2)] = true;
    builder_->build(windows_, mask, bars_.display_bars(last, kBarDate), bars_.display_bars(last, kBarTime), 1, period);
    price_ = windows_.minute[size_t(period - 2)].at(kNewestPosition, kClosePlane);
    return true;
}

// Checks the count boxes before evaluate() runs, so that no indicator gets a length below 1; -1
// entries are unused places. Stop means the order has been refused and the caller must leave the
// tick.
ManualOrder::Test ManualOrder::test(int condition) {
    for (int box : kCountBoxes[size_t(condition)]) {
        if (box >= 0 && whole(box) < 1) {
            refuse(QStringLiteral("K線數目與參數必須大於0!!"));
            return Test::Stop;
        }
    }
    Result<bool> holds = evaluate(condition);
    if (!holds) {
        refuse(holds.error());
        return Test::Stop;
    }
    return *holds ? Test::Holds : Test::Fails;
}

Result<bool> ManualOrder::evaluate(int c) {
    const int code = bars_.period_index + 2;
    const int last = bars_.view.view_last_bar;
    const BarTable& shown = bars_.display_bars;
    // Rows start at 1, so a count longer than the chart is cut: 20 bars back from row 10 would
    // start at -9 and starts at 1.
    auto extreme = [&](int from, int to, int column, bool highest) {
        float v = shown(std::max(from, 1), column);
        for (int row = std::max(from, 1); row <= to; ++row) {
            v = highest ? std::max(v, shown(row, column)) : std::min(v, shown(row, column));
        }
        return v;
    };
    // The cross functions answer whether the lines crossed and leave the direction in stores_: 1
    // for a golden cross, -1 for a death cross. The argument is evaluated before this body runs,
    // so the direction belongs to the same call.
    auto crossed = [&](Result<bool> cross, int direction) -> Result<bool> {
        if (!cross) return cross.failure();
        return *cross && stores_.cross_direction == direction;
    };
    auto touches = [&](Result<float> level) -> Result<bool> {
        if (!level) return level.failure();
        return manual_touch(last_price_, price_, *level);
    };
    const double price = price_;
    switch (c) {
    case 0: return manual_touch(last_price_, price_, number(0));
    case 1: return touches(calc_ma(windows_, code, 0, whole(1)));
    case 2: return touches(calc_ema(windows_, code, 0, whole(2)));
    case 3: {
        const DrawnLines lines = drawn_lines();
        const int n = whole(3);
        if (n < 1 || n > lines.count) return fail(QStringLiteral("技術線編號%1不存在!!").arg(n));
        const DrawnLine& line = lines.line(n);
        if (line.bar1 == line.bar2) return fail(QStringLiteral("技術線%1的兩點在同一根K線上!!").arg(n));
        // Carries the line to the newest bar: from 7000 at bar 10 to 7050 at bar 20, bar 30 gives
        // 7000 + 20 * 50 / 10 = 7100. The check above keeps the divisor from being 0.
        const double at = double(line.price1) + double(last - line.bar1) * (double(line.price2) - line.price1) /
                                                    double(line.bar2 - line.bar1);
        return manual_touch(last_price_, price_, to_single(at));
    }
    // The newest bar counts among the bars. With a high of 7100 and 20 points in box 4 the
    // condition holds from 7080 downward.
    case 4: return double(extreme(last - whole(31) + 1, last, kBarHigh, true)) - number(4) >= price;
    case 5: return double(extreme(last - whole(32) + 1, last, kBarLow, false)) + number(5) <= price;
    case 6: return crossed(kd_cross(windows_, stores_, code, 0, whole(6), kNewestPosition), 1);
    case 7: return crossed(kd_cross(windows_, stores_, code, 0, whole(7), kNewestPosition), -1);
    case 8: return crossed(ma_cross(windows_, stores_, code, 0, whole(8), whole(9)), 1);
    case 9: return crossed(ma_cross(windows_, stores_, code, 0, whole(10), whole(11)), -1);
    case 10: return crossed(ema_cross(windows_, stores_, code, 0, whole(12), whole(13)), 1);
    case 11: return crossed(ema_cross(windows_, stores_, code, 0, whole(14), whole(15)), -1);
    case 12:
    case 13: {
        const int n = whole(c == 12 ? 16 : 18);
        if (Status done = calc_kd(windows_, stores_, code, 0, n); !done) return done.failure();
        // From K and D: with too few bars calc_kd sets only those two, and value3 keeps an
        // earlier J.
        const IndicatorPoint kd = stores_.point(kNewestPosition);
        // J is 3K - 2D: K 80 and D 60 give 120, which meets a limit of 90.
        const double j = to_single(double(kd.value1) * 3.0 - (double(kd.value2) + kd.value2));
        return c == 12 ? j >= number(17) : j <= number(19);
    }
    case 14: {
        Result<float> upper = bollinger_upper(windows_, code, 0, 20);
        if (!upper) return upper.failure();
        return price >= double(*upper) - number(20);
    }
    case 15: {
        Result<float> lower = bollinger_lower(windows_, code, 0, 20);
        if (!lower) return lower.failure();
        return price <= double(*lower) + number(21);
    }
    case 16: {
        const int n = whole(22);
        // The newest bar is left out, since a close does not fall below its own bar's low. With
        // last 10 and n 2, rows 8 and 9 are compared; too few earlier bars means false, not a
        // shorter range.
        return last - n >= 1 && price < extreme(last - n, last - 1, kBarLow, false);
    }
    case 17: {
        const int n = whole(23);
        return last - n >= 1 && price > extreme(last - n, last - 1, kBarHigh, true);
    }
    case 18:
        return crossed(macd_cross(windows_, stores_, code, 0, whole(24), whole(25), whole(26), kNewestPosition), 1);
    case 19:
        return crossed(macd_cross(windows_, stores_, code, 0, whole(27), whole(28), whole(29), kNewestPosition), -1);
    default: return false;
    }
}

// Builds time, signed position and price, parted by spaces. The sign carries the side: 2 lots give
// 2 for long and -2 for short, and closing gives 0 without reading the quantity box.
Result<QString> ManualOrder::order_line(const QDateTime& at) const {
    int position = 0;
    if (inputs.side != ManualSide::Close) {
        const std::optional<double> q = read_number(inputs.quantity);
        if (!q || *q < 1 || *q != std::floor(*q) || *q > 32767) return fail(QStringLiteral("操作口數必須為正整數!!"));
        position = inputs.side == ManualSide::Long ? int(*q) : -int(*q);
    }
    return at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + u' ' + QString::number(position) + u' ' +
           single_text(number(kManualPriceBox));
}

bool ManualOrder::write_order() {
    // Read once, so that the order line and the notice show the same second.
    const QDateTime now = clock();
    Result<QString> line = order_line(now);
    if (!line) {
        refuse(line.error());
        return false;
    }
    // The order program may read the file at any moment: it must see the old order or the new.
    const QString quoted = u'"' + *line + QStringLiteral("\"\r\n");
    Result<QString> host = drives_.host_path(inputs.command_file);
    // The first failure of path, encoding or writing is carried on, so one check below covers all
    // three.
    Result<QByteArray> bytes = host ? code_page_.encode(quoted) : Result<QByteArray>(host.failure());
    Status written = bytes ? write_private_file(*host, *bytes) : Status(bytes.failure());
    if (!written) {
        refuse(QStringLiteral("下單機命令檔無法寫入!!\n") + inputs.command_file);
        return false;
    }
    window_.log_order(QStringLiteral("手動下單 ") + *line);
    const float close = bars_.display_bars(bars_.view.view_last_bar, kBarClose);
    window_.show_notice(QStringLiteral("手動下單已完成!!"),
                        u'於' + now.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  價位:") + single_text(close));
    // Set only after a successful write. The state stays armed here, because the timer has to fire
    // once more to disarm and play the sound.
    order_sent_ = true;
    return true;
}

}  // namespace kavo
