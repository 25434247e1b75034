/*
 * These functions read StrategyRuntime and answer with a number; only a text history variable
 * leaves something behind, in function_text. History access has two stages: decode_history_ref
 * sorts the token into a kind of distance and a kind of variable, and history_variable resolves
 * both against the stores. The calendar functions work on the evaluated bar's date number,
 * converted to a Gregorian date, except that clock_part switches to the running clock on the last
 * bar.
 */
#include "strategy/eval/run_facts.h"

#include "common/basic_number.h"
#include "common/roc_date.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/payload_values.h"
#include "strategy/runtime/run_error.h"

#include <QDate>

namespace kavo {

namespace {

// A date number yyymmdd (yymmdd before ROC year 100) as a Gregorian date; invalid when it names
// none.
QDate gregorian(float date) {
    const std::optional<RocDate> roc = roc_date_from_number(int(date));
    return roc ? roc_to_gregorian(*roc) : QDate();
}

}  // namespace

HistoryRef decode_history_ref(QStringView token) {
    // A token that does not parse goes on with two empty parts and comes out as a Digit distance
    // and a Text variable; no failure is raised here.
    const Result<payload::HistoryRef> parts = payload::decode_history_ref(token);
    const QString position = parts ? parts->position : QString();
    const QString variable = parts ? parts->variable : QString();
    HistoryRef ref;
    if (position.startsWith(u'_')) {
        ref.back = HistoryRef::Back::Named;
        // The name keeps its "#" here, while a named variable below loses it, because the two go
        // to different lookups.
        ref.back_text = position.mid(1);  // "<name>#"
    } else {
        ref.back = position.startsWith(u'V') ? HistoryRef::Back::Slot : HistoryRef::Back::Digit;
        ref.back_text = position;
    }
    if (variable.endsWith(u'#')) {
        ref.of = HistoryRef::Of::Named;
        ref.of_text = variable.chopped(1);
    } else if (variable.startsWith(u'V')) {
        ref.of = HistoryRef::Of::Slot;
        ref.of_text = variable;
        // "Va" is slot 0 and "Vc" slot 2; the range is not checked here.
        ref.slot = variable.size() > 1 ? variable[1].unicode() - u'a' : -1;
    } else {
        ref.of = HistoryRef::Of::Text;
        ref.of_text = variable;
        // In a three-character part the middle digit counts from 1, so a 4 there is slot 3; a part
        // of another length means the last slot.
        ref.slot = variable.size() == 3 ? variable[1].digitValue() - 1 : kTextSlots - 1;
    }
    return ref;
}

float initial_bar_value(const StrategyRuntime& rt) {
    const BarTable* bars = rt.bar_table;
    const int b = rt.run_start_bar;
    if (!bars || b < 0 || b > bars->capacity()) return 0.0f;
    return (*bars)(b, kBarDate) == rt.evaluated_bar_date && (*bars)(b, kBarTime) == rt.evaluated_bar_time ? 1.0f : 0.0f;
}

Result<float> history_variable(StrategyRuntime& rt, const HistoryRef& ref) {
    const VariableStore& vars = rt.variables;
    int back = 0;
    switch (ref.back) {
    case HistoryRef::Back::Named: {
        const Result<float> value = find_named_value(vars, ref.back_text);
        if (!value) return value.failure();
        const Result<int16_t> n = rounded_int16(*value, ref.back_text);
        if (!n) return n.failure();
        back = *n;
        break;
    }
    case HistoryRef::Back::Slot: {
        const Result<float> value = letter_variable(vars, ref.back_text, 1);
        if (!value) return value.failure();
        const Result<int16_t> n = rounded_int16(*value, ref.back_text);
        if (!n) return n.failure();
        back = *n;
        break;
    }
    case HistoryRef::Back::Digit: {
        // One character is read, so a written distance has a single digit; larger ones need a
        // variable.
        const QString digit = ref.back_text.mid(1, 1);
        const std::optional<double> number = read_number(digit);
        if (!number) return run_error(RunFault::TypeMismatch, QStringLiteral("a history distance \"%1\" that is no number").arg(ref.back_text));
        back = int(*number);
        break;
    }
    }
    switch (ref.of) {
    case HistoryRef::Of::Named: {
        const int entry = vars.named_index(ref.of_text);
        // Index 0 means the name is not known, and that answers 0 rather than failing.
        if (entry == 0) return 0.0f;
        return rt.history.named(entry, back);
    }
    case HistoryRef::Of::Slot: return rt.history.numeric(ref.slot, back);
    case HistoryRef::Of::Text: {
        Result<QString> text = rt.history.text(ref.slot, back);
        if (!text) return text.failure();
        rt.function_text = u'~' + *text;
        return 0.0f;
    }
    }
    return 0.0f;
}

float clock_part(const StrategyRuntime& rt, int selector) {
    const bool now = rt.evaluated_bar == rt.view_last_bar;
    QDate date;
    int hour = 0, minute = 0, second = 0;
    if (now) {
        const QDateTime clock = rt.clock ? rt.clock() : QDateTime::currentDateTime();
        date = clock.date();
        hour = clock.time().hour();
        minute = clock.time().minute();
        second = clock.time().second();
    } else {
        date = gregorian(rt.evaluated_bar_date);
        // A bar time of 905 splits into 9 and 5; seconds stay 0, as the bar time holds none.
        const int hhmm = int(rt.evaluated_bar_time);
        hour = hhmm / 100;
        minute = hhmm % 100;
    }
    switch (selector) {
    case 0: return float(date.year());
    case 1: return float(date.year() % 100);
    case 2: return float(roc_year(date));
    case 3: return float((date.month() + 2) / 3);
    case 4: return float(date.month());
    case 5: return float(date.dayOfWeek());  // Monday 1 to Sunday 7
    case 6: return float(date.day());
    case 7: return float(hour);
    case 8: return float(minute);
    case 9: return float(second);
    case 10: {
        // Weeks begin on Sunday; week 1 holds 1 January.
        const int first_sunday0 = QDate(date.year(), 1, 1).dayOfWeek() % 7;
        // When 1 January is a Wednesday the offset is 3: Saturday the 4th gives 6 / 7 + 1 = 1, and
        // Sunday the 5th gives 7 / 7 + 1 = 2.
        return float((date.dayOfYear() - 1 + first_sunday0) / 7 + 1);
    }
    case 11: return float(date.dayOfYear());
    default: return 0.0f;
    }
}

float settlement_day_value(const StrategyRuntime& rt) {
    const QDate today_date = gregorian(rt.evaluated_bar_date);
    if (!today_date.isValid()) return 0.0f;
    const QDate first(today_date.year(), today_date.month(), 1);
    // The third Wednesday by the weekday of the first, Sunday first.
    static constexpr int kThirdWednesday[] = {0, 18, 17, 16, 15, 21, 20, 19};
    // The index runs from 1 for Sunday to 7 for Saturday, so entry 0 only pads. A month starting
    // on a Wednesday reads entry 4, the 15th.
    const int wednesday = kThirdWednesday[first.dayOfWeek() % 7 + 1];
    const int day = today_date.day();
    if (day < wednesday || day > wednesday + 2) return 0.0f;
    const BarTable* bars = rt.bar_table;
    if (!bars) return 0.0f;
    const float today = rt.evaluated_bar_date;
    for (int b = rt.evaluated_bar - 1; b >= rt.evaluated_bar - 100 && b >= 1; --b) {
        if (b > bars->capacity()) continue;
        const float date = (*bars)(b, kBarDate);
        // Bars of the same day are passed over and the first older date decides. It has to be a
        // Tuesday, so when the Wednesday has no bars the Thursday takes over, while in a normal
        // week Thursday finds Wednesday and gives 0.
        if (date < today) return gregorian(date).dayOfWeek() == Qt::Tuesday ? 1.0f : 0.0f;
    }
    return 0.0f;
}

}  // namespace kavo
