#pragma once
// The condition trigger (fn::Trigger): the ready-made exit tests that generated programs put on the
// evaluated bar - the open positions' profit or loss, a price touch, a move away from the recent
// extreme, a touch of the moving average. And the price of a line the user drew on the chart, at
// a bar (fn::DrawnLine).

#include "common/result.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QString>
#include <QStringView>

namespace kavo {

// fn::Trigger: its list, decoded once, and what each argument reads as when a number is wanted:
// "<name>#", "V" and the variable's letter as the last character, or a number.
struct ConditionTrigger {
    struct Number {
        enum class Kind { Named, Slot, BadLetter, Number, NotANumber };
        Kind kind = Kind::NotANumber;
        int slot = 0;
        double number = 0;
        QString text;

        static Number of(const QString& text);
    };
    NumberedList<payload::Trigger<>, Number> args;
};
ConditionTrigger decode_condition_trigger(QStringView token);
// 1 when the test of the kind holds on the evaluated bar, else 0. The list goes to arg_list
// first; an argument the token lacks is what arg_list holds there.
Result<float> condition_trigger(StrategyRuntime& rt, const ConditionTrigger& trigger);

// fn::DrawnLine: the bar offset of its head, and the line number (a digit or a variable's letter)
// where the head keeps a period letter.
struct DrawnLineRef {
    enum class Line { Digit, Slot, NoLetter, BadLetter };
    IntArg offset;
    QString offset_name;  // the name after the head, read when the offset is a declared one
    Line line = Line::NoLetter;
    int number = 0;  // Digit: the line number; Slot: the numeric slot
    QString text;    // the head's letter place, which holds the line
};
DrawnLineRef decode_drawn_line(QStringView token);
// The line's price at the evaluated bar minus the offset, extended both ways; 0 for no such line
// and for a vertical one. The back-test has no drawn lines: 0, whatever the token.
Result<float> drawn_line_price(const StrategyRuntime& rt, const DrawnLineRef& ref);

}  // namespace kavo
