/*
 * Turns the text of a statement's argument into a value, read from the text itself or from the
 * variable store. The number readers share one path: read_number, then a narrowing step, with
 * TypeMismatch for text that is no number and Overflow for a number that does not fit.
 * value_argument tries variable_argument first and falls back on single_number. variable_text and
 * debug_item_text give text instead, and debug_item_text reports no failure.
 */
#include "strategy/runner/statement_arguments.h"

#include "common/basic_number.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

Error not_a_number(const char* what, const QString& text) {
    return run_error(RunFault::TypeMismatch, QStringLiteral("%1 that is no number: \"%2\"").arg(QLatin1String(what), text));
}

// The letter a gives slot 0 and c gives 2. A null QChar comes out negative and is refused, so a
// caller may pass one for a missing letter.
Result<int> numeric_slot(QChar letter, QStringView text) {
    const int slot = letter.unicode() - u'a';
    if (slot < 0 || slot >= kNumericSlots)
        return run_error(RunFault::Subscript, QStringLiteral("\"%1\" names no numeric variable").arg(text));
    return slot;
}

Result<int16_t> small_number(const QString& text, const char* what) {
    const auto number = read_number(text);
    if (!number) return not_a_number(what, text);
    const auto whole = to_int16(*number);
    if (!whole) return run_error(RunFault::Overflow, QStringLiteral("%1 beyond 16 bits: %2").arg(QLatin1String(what), text));
    return *whole;
}

Result<int32_t> whole_number(const QString& text, const char* what) {
    const auto number = read_number(text);
    if (!number) return not_a_number(what, text);
    const auto whole = to_int32(*number);
    if (!whole) return run_error(RunFault::Overflow, QStringLiteral("%1 beyond 32 bits: %2").arg(QLatin1String(what), text));
    return *whole;
}

Result<float> single_number(const QString& text, const char* what) {
    const auto number = read_number(text);
    if (!number) return not_a_number(what, text);
    const auto single = checked_single(*number);
    if (!single) return run_error(RunFault::Overflow, QStringLiteral("%1 beyond single precision: %2").arg(QLatin1String(what), text));
    return *single;
}

// There are three outcomes: a failure, a value, or an empty optional for text that names no
// variable. The # ending is tested first so that Vol# is looked up by name.
Result<std::optional<float>> variable_argument(const VariableStore& vars, const QString& text) {
    if (text.endsWith(u'#')) {
        auto v = find_named_value(vars, text);
        if (!v) return v.failure();
        return std::optional<float>(*v);
    }
    if (text.startsWith(u'V')) {
        auto slot = numeric_slot(text.size() > 1 ? text[1] : QChar(), text);
        if (!slot) return slot.failure();
        return std::optional<float>(vars.numeric[size_t(*slot)]);
    }
    return std::optional<float>();
}

Result<float> value_argument(const VariableStore& vars, const QString& text, const char* what) {
    auto variable = variable_argument(vars, text);
    if (!variable) return variable.failure();
    // A failed lookup has already returned, so only text that names no variable reaches the number
    // reader.
    if (*variable) return **variable;
    return single_number(text, what);
}

// An item without short_text stands for the last text slot and its index is not read; otherwise
// digit 1 means entry 0.
Result<QString> string_variable_item(const VariableStore& vars, const payload::PickedItem& item) {
    if (!item.short_text) return vars.text[size_t(kTextSlots - 1)];
    if (!item.index.isDigit())
        return run_error(RunFault::TypeMismatch, QStringLiteral("\"%1\" names no string variable").arg(item.text));
    const int n = item.index.digitValue();
    if (n < 1) return run_error(RunFault::Subscript, QStringLiteral("\"%1\" names string variable 0").arg(item.text));
    return vars.text[size_t(n - 1)];
}

Result<QString> variable_text(const VariableStore& vars, const QString& text) {
    const payload::PickedItem item = payload::decode_picked_item(text);
    if (item.numeric()) {
        auto slot = numeric_slot(item.index, text);
        if (!slot) return slot.failure();
        return single_text(vars.numeric[size_t(*slot)]);
    }
    if (item.text_variable()) return string_variable_item(vars, item);
    // The whole text names the variable, a picked one's "&" too.
    if (text.endsWith(u'#')) {
        auto v = find_named_value(vars, text);
        if (!v) return v.failure();
        return single_text(*v);
    }
    return text;
}

// An item that one test does not resolve falls through to the next and at last comes back
// unchanged.
QString debug_item_text(const VariableStore& vars, const QString& item) {
    const payload::PickedItem picked = payload::decode_picked_item(item);
    if (!picked.picked) return item;
    const QChar index = picked.index;
    if (picked.numeric() && index >= u'a' && index <= u'z') return single_text(vars.numeric[size_t(index.unicode() - u'a')]);
    // The index must be 1 to 9 in both forms, though only the short one uses its value: a short 3
    // reads entry 2, the other form the last slot.
    if (picked.text_variable() && index >= u'1' && index <= u'9')
        return vars.text[size_t(picked.short_text ? index.digitValue() - 1 : kTextSlots - 1)];
    if (const int entry = vars.named_index(picked.name.left(20)); entry > 0) return single_text(vars.named_values[size_t(entry)]);
    return item;
}

}  // namespace kavo
