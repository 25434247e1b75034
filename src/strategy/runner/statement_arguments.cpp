#include "strategy/runner/statement_arguments.h"

#include "common/basic_number.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

Status StatementSplit::split(QStringView token) {
    const Result<payload::SlashArgs> list = payload::decode_slash_args(token);
    if (!list) return list.failure();
    auto n = store_args(rt_, list->arguments);
    if (!n) return n.failure();
    count_ = *n;
    return {};
}

Error not_a_number(const char* what, const QString& text) {
    return run_error(RunFault::TypeMismatch, QStringLiteral("%1 that is no number: \"%2\"").arg(QLatin1String(what), text));
}

Result<int> numeric_slot_at(const QString& text, int at) {
    const int slot = at < text.size() ? text[at].unicode() - u'a' : -1;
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

Result<std::optional<float>> variable_argument(const VariableStore& vars, const QString& text) {
    if (text.endsWith(u'#')) {
        auto v = find_named_value(vars, text);
        if (!v) return v.failure();
        return std::optional<float>(*v);
    }
    if (text.startsWith(u'V')) {
        auto slot = numeric_slot_at(text, 1);
        if (!slot) return slot.failure();
        return std::optional<float>(vars.numeric[size_t(*slot)]);
    }
    return std::optional<float>();
}

Result<float> value_argument(const VariableStore& vars, const QString& text, const char* what) {
    auto variable = variable_argument(vars, text);
    if (!variable) return variable.failure();
    if (*variable) return **variable;
    return single_number(text, what);
}

Result<QString> string_variable_item(const VariableStore& vars, const QString& text) {
    if (text.size() != 4) return vars.text[size_t(kTextSlots - 1)];
    if (!text[2].isDigit()) return run_error(RunFault::TypeMismatch, QStringLiteral("\"%1\" names no string variable").arg(text));
    const int n = text[2].digitValue();
    if (n < 1) return run_error(RunFault::Subscript, QStringLiteral("\"%1\" names string variable 0").arg(text));
    return vars.text[size_t(n - 1)];
}

Result<QString> variable_text(const VariableStore& vars, const QString& text) {
    if (text.startsWith(u"&V")) {
        auto slot = numeric_slot_at(text, 2);
        if (!slot) return slot.failure();
        return single_text(vars.numeric[size_t(*slot)]);
    }
    if (text.startsWith(u"&S")) return string_variable_item(vars, text);
    if (text.endsWith(u'#')) {
        auto v = find_named_value(vars, text);
        if (!v) return v.failure();
        return single_text(*v);
    }
    return text;
}


}  // namespace kavo
