#pragma once
// Facts about the run rather than the market: whether the bar is the run's initial bar
// (fn::InitialBar), the value a variable held some bars ago (fn::HistoryVariable), the monthly
// settlement day (fn::SettlementDay) and whether the window shows a given product
// (fn::CurrentProduct).

#include "common/result.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QString>
#include <QStringView>

namespace kavo {

// fn::HistoryVariable: its bar position and variable read into how far back and which variable,
// once.
struct HistoryRef {
    enum class Back { Named, Slot, Digit };
    enum class Of { Named, Slot, Text };
    Back back = Back::Digit;
    QString back_text;  // Named: "<name>#"; Slot and Digit: the position part
    Of of = Of::Text;
    QString of_text;    // Named: the name; otherwise the variable part
    int slot = 0;       // Slot: the numeric slot (may lie outside the store); Text: 0 to 9
};
HistoryRef decode_history_ref(QStringView token);

float initial_bar_value(const StrategyRuntime& rt);
// The value; a text variable's leaves "~" and its text in function_text and answers 0.
Result<float> history_variable(StrategyRuntime& rt, const HistoryRef& ref);
float settlement_day_value(const StrategyRuntime& rt);
// fn::Clock: part `selector` (0 to 11) of the date and time, the clock's on the run's last bar and
// the bar's own before it; 0 for any other selector.
float clock_part(const StrategyRuntime& rt, int selector);

}  // namespace kavo
