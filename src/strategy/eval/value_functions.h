#pragma once
// The built-in value tokens the evaluator hands to evaluate_operand: number literals, true and
// false, Int and Round of a variable, the price series and market figures of the period
// windows, the institutional sum and the limit states, Max, Min and Abs, the facts of single
// bars, the single-bar counters and the figures of the open position. Each token is decoded
// once; evaluating it reads the runtime's stores. A code whose calculator the system does not
// have yet fails when it is evaluated, through the run's failure path.

#include "common/result.h"
#include "strategy/eval/arrays.h"
#include "strategy/eval/condition_trigger.h"
#include "strategy/eval/file_values.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/eval/run_facts.h"
#include "strategy/eval/text_functions.h"
#include "strategy/runtime/run_error.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace kavo {

// A variable that a payload names: a numeric slot, or a declared "<name>#".
struct VariableRef {
    enum class Kind { Slot, Declared, BadSlot };
    Kind kind = Kind::BadSlot;
    int slot = 0;
    QString text;  // Declared: "<name>#"; BadSlot: the field that named no slot
};

class ValueOperand {
public:
    // Never fails: what is wrong with a token fails when it is evaluated, as it would have.
    static ValueOperand decode(QStringView token);

    int code() const { return code_; }

    struct Constant {
        float value;
    };
    struct Failure {
        RunFault fault;
        QString detail;
    };
    struct NotAvailable {};
    struct IntOf {
        VariableRef ref;
    };
    struct AbsOf {
        VariableRef ref;
    };
    // fn::Sqr to fn::Atn: Sqr, Sgn, Exp, Log, Sin, Cos, Tan, Atn of a variable.
    struct MathOf {
        VariableRef ref;
    };
    struct RoundOf {
        VariableRef ref;
        std::optional<int> decimals;
    };
    struct BarSeries {
        enum class Kind { Plane, Change, ChangePercent };
        IntArg offset;
        QString name;     // the named variable of a declared offset
        int window = -1;  // 0 to 9 minute slots, 10 to 12 day, week, month; -1 no period
        QChar letter;
        Kind kind = Kind::Plane;
        int minute_plane = 0;
        int long_plane = 0;
    };
    struct LongFigure {
        IntArg offset;
        int window = -1;  // 0 to 2 day, week, month; -1 a letter that gives 0
        int plane = 0;
    };
    struct InstitutionalRange {
        bool foreign = false;
        VariableRef days_variable;                // when the days text names a variable
        std::optional<double> days;               // otherwise the number of days
    };
    struct LimitState {
        IntArg offset;
        float state = 0;
    };
    struct Extreme {
        struct Group {
            enum class Kind { Slot, BadSlot, Name };
            Kind kind = Kind::Name;
            int slot = 0;
            QString text;
        };
        bool max = true;
        std::vector<Group> groups;
        std::optional<QStringList> names;  // the "#"-list when the token holds "["
    };

    // The calculators of a bar head over a period window (or the day window): the indicator codes
    // with their length fields, fn::Mfi, and the codes that read the head alone.
    struct Indicator {
        struct Length {
            enum class Kind { Number, Piece, Slot, BadSlot };
            Kind kind = Kind::Number;
            double number = 1;
            int slot = 0;
            QString text;
            bool real = false;  // the stop-and-reverse step and limit: not rounded
            // Number: what the field gives, worked out once; none when that fails (on evaluation).
            std::optional<double> fixed;
        };
        // How a declared offset ("#", -1) is resolved: by the first "[" piece, not at all (it then
        // addresses the entry after the newest bar), or by the named variable after the head.
        enum class OffsetForm { Piece, Kept, Named };
        IntArg offset;
        OffsetForm offset_form = OffsetForm::Piece;
        QString offset_name;  // Named: the name after the head
        int window = 0;  // 1 to 13; 0 for a letter outside A to M
        bool exponential = false;
        std::array<Length, 4> lengths;
        int length_count = 0;
        std::optional<int> variant;        // fn::Mfi: its variant digit; none when it is no digit
        std::optional<QStringList> names;  // the names after the first "[", cut at every "["
    };
    // fn::RangeExtremeDate, fn::RangeSecond to fn::LevelMinDate, fn::CrossType and
    // fn::RangeExtremeDistance: what the last range, level or cross calculator left.
    struct StoreRead {};

    // fn::BarDate, fn::BarTime, fn::LowerShadow to fn::Body: date, time, shadows or body of one bar
    // of a period window.
    struct BarFact {
        enum class Kind { Date, Time, LowerShadow, UpperShadow, Body };
        IntArg offset;
        QString name;     // the named variable of a declared offset
        int window = -1;  // as BarSeries::window
        QChar letter;
        Kind kind = Kind::Date;
    };
    // An argument of a "/" list that stands for a number: "<name>#", "V" and a variable's letter,
    // or a number.
    struct NumberArg {
        enum class Kind { Named, Slot, NoLetter, BadLetter, Number, NotANumber };
        Kind kind = Kind::NotANumber;
        int slot = 0;
        double number = 0;
        QString text;

        static NumberArg of(const QString& text);
    };
    // A "/" list decoded once; every evaluation leaves it in arg_list as the split would, and an
    // argument the token lacks is whatever arg_list holds there at the time.
    template <payload::SlashList L>
    using Arguments = NumberedList<L, NumberArg>;
    // fn::DayQuote: a day's quote.
    struct DayQuote {
        payload::DayQuote<> list;
    };
    // fn::HistoryQuote: the bar of an earlier day at a time.
    struct HistoryQuote {
        Arguments<payload::HistoryQuote<>> args;
    };
    // fn::BarCounter the single-bar counter and fn::BarIndex the bar number: a bar of the bar table
    // by date and time.
    struct BarCounter {
        Arguments<payload::BarCounter<>> args;
    };
    struct BarIndex {
        Arguments<payload::BarIndex<>> args;
    };
    // fn::LastBar.
    struct LastBar {};
    // fn::Position: a figure of the open position.
    struct PositionFigure {
        // What the item (a position item, payload_items.h) reads as here: any item ending in "#"
        // is a declared one, whatever its first character.
        enum class Item { Fixed, Named, NotANumber };
        Arguments<payload::Position<>> args;
        Item item_kind = Item::NotANumber;
        int item = 0;  // Fixed: 0 to 11
    };
    // fn::SystemParameter: entry `index` of optimisation_values.
    struct SystemParameter {
        int index = 0;
    };
    // fn::Concentration: the trade concentration `ticks` from the newest daily close; none when
    // the level is no number.
    struct Concentration {
        std::optional<int16_t> ticks;
        QString text;
    };
    // fn::ShareCapital the share capital; fn::MonthlyRevenue a monthly revenue figure `months_back`
    // months back, no item for a name that is none of the five.
    struct Fundamental {
        IntArg months_back;
        std::optional<RevenueItem> item;
    };
    // fn::BarDistance: the bars between the dates held by two numeric variables.
    struct BarDistance {
        int window = 0;  // 1 to 13; 0 for a letter outside A to M
        VariableRef first;
        VariableRef second;
    };
    // fn::WavePoint: a fact of the n-th previous wave high or low of a minute window.
    struct WavePoint {
        Arguments<payload::WavePoint<>> args;
    };
    // fn::Rnd: the runtime's next random number.
    struct Random {};
    // fn::LoadArray to fn::ConsolidationBoxes, fn::ArrayMean, fn::ArrayEma, fn::ArrayStdDev: the
    // array built-ins, their payloads decoded; the fields that may name a variable are read when
    // they run.
    struct ArrayCall {
        ArrayPayload payload;
    };
    // fn::InitialBar whether the bar is the run's initial bar, fn::SettlementDay the
    // settlement day.
    struct RunFact {};
    // fn::InputBox: the number typed into an input box showing the prompt of the token.
    struct InputBox {
        QString prompt;
    };
    // fn::Clock: one part of the date or time; none when the part the token names is no number.
    struct ClockPart {
        std::optional<int> selector;
        QString text;
    };
    // fn::Imported: an item imported over DDE, some bars back.
    struct ImportedInfo {
        payload::Imported<> list;
    };
    // fn::SharedInfo: the number shared under the key of the token.
    struct SharedValue {
        QString key;
    };
    // fn::CurrentProduct: whether the window shows the product of this caption.
    struct CurrentProduct {
        QString caption;
    };

    using Form = std::variant<Constant, Failure, NotAvailable, IntOf, AbsOf, RoundOf, BarSeries, LongFigure,
                              InstitutionalRange, LimitState, Extreme, Indicator, BarFact, BarCounter, BarIndex,
                              LastBar, PositionFigure, SystemParameter, StoreRead, DayQuote, HistoryQuote,
                              Concentration, BarDistance, Random, ArrayCall, MathOf, TextCall, RunFact, HistoryRef,
                              CurrentProduct, FileCall, Fundamental, WavePoint, ImportedInfo, SharedValue, InputBox,
                              ClockPart, ConditionTrigger, DrawnLineRef>;
    const Form& form() const { return form_; }

    // A value that is the same on every bar.
    std::optional<float> constant() const;
    // A price, volume, date or time at a fixed window position: what most conditions read.
    struct WindowRead {
        int window = 0;  // as BarSeries::window
        int position = 0;
        int plane = 0;
    };
    std::optional<WindowRead> window_read() const;

private:
    int code_ = 0;
    Form form_ = Constant{0.0f};
};

inline const WindowView& window_view(const StrategyRuntime& rt, int window) {
    return window >= kMinuteSlots ? rt.windows.long_windows[size_t(window - kMinuteSlots)] : rt.windows.minute[size_t(window)];
}
inline float read_window(const StrategyRuntime& rt, const ValueOperand::WindowRead& r) {
    return window_view(rt, r.window).at(r.position, r.plane);
}

// An indicator call whose offset and fields are numbers, decoded once: a compiled program calls
// its calculator on every bar without decoding the operand again.
struct DirectIndicator {
    const ValueOperand::Indicator* form = nullptr;
    int code = 0;
    int m = 0;
    std::array<double, 4> x{};  // the fields
    std::array<int, 4> n{};     // the whole-number fields
    // evaluate_value() of the operand it was decoded from.
    bool (*run)(StrategyRuntime& rt, const DirectIndicator& call, float& out, Error& error) = nullptr;
    // A simple average or a cross of two, which exact_ma or exact_ma_cross mostly answer.
    enum class Exact : uint8_t { None, Average, Cross } exact = Exact::None;
};
// None for any other operand, which evaluate_value() decodes on every call.
std::optional<DirectIndicator> direct_indicator(const ValueOperand& operand);
inline bool evaluate_direct(StrategyRuntime& rt, const DirectIndicator& call, float& out, Error& error) {
    return call.run(rt, call, out, error);
}

// The value of a built-in token, decoded on the spot by its value function; a value code without
// one fails as not available, and a code that is no value gives 0.
Result<float> evaluate_operand(StrategyRuntime& rt, QStringView token);
Result<float> evaluate_operand(StrategyRuntime& rt, const ValueOperand& operand);
// The same for the evaluator's loop: false, with the error, on failure.
bool evaluate_value(StrategyRuntime& rt, const ValueOperand& operand, float& out, Error& error);

}  // namespace kavo
