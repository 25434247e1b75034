#include "strategy/runner/position_arguments.h"

#include "common/basic_number.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

namespace {

constexpr char16_t kAll[] = u"全數";
constexpr char16_t kPriceSuffix = u'價';

// "Va" to "Vz"; anything else after the "V" names no variable.
Result<float> numeric_variable(const StrategyRuntime& rt, QStringView text) {
    const char16_t letter = text.size() >= 2 ? text[1].unicode() : 0;
    if (letter < u'a' || letter > u'z')
        return run_error(RunFault::Subscript, QStringLiteral("%1 names no variable Va to Vz").arg(text));
    return rt.variables.numeric[size_t(letter - u'a')];
}

Result<double> number_of(QStringView text) {
    const std::optional<double> v = read_number(text);
    if (!v) return run_error(RunFault::TypeMismatch, QStringLiteral("%1 is no number").arg(text));
    return *v;
}

}  // namespace

Status statement_pieces_fit(int pieces) {
    if (pieces > kMaxStatementPieces) return run_error(RunFault::Subscript, QStringLiteral("more than %1 arguments").arg(kMaxStatementPieces));
    return {};
}

Result<int16_t> resolve_quantity(const StrategyRuntime& rt, QStringView text) {
    double value = 0;
    if (text == QStringView(kAll)) {
        value = rt.positions.total_quantity();
    } else if (text.endsWith(u'#')) {
        auto v = find_named_value(rt.variables, text);
        if (!v) return v.failure();
        value = *v;
    } else if (text.startsWith(u'V')) {
        auto v = numeric_variable(rt, text);
        if (!v) return v.failure();
        value = *v;
    } else {
        auto v = number_of(text);
        if (!v) return v.failure();
        value = *v;
    }
    const std::optional<int16_t> whole = to_int16(value);
    if (!whole) return run_error(RunFault::Overflow, QStringLiteral("a quantity %1 beyond 16 bits").arg(text));
    return *whole;
}

Result<float> resolve_price(const StrategyRuntime& rt, QStringView text, const BarPrices* bar) {
    if (text.endsWith(u'#')) return find_named_value(rt.variables, text);
    if (text.startsWith(u'V')) return numeric_variable(rt, text);
    if (bar && text.endsWith(kPriceSuffix)) {
        if (text == u"開盤價") return bar->open;
        if (text == u"最高價") return bar->high;
        if (text == u"最低價") return bar->low;
        return bar->close;
    }
    auto v = number_of(text);
    if (!v) return v.failure();
    return to_single(*v);
}

Result<int> resolve_whole(QStringView text, const char* what) {
    const std::optional<double> v = read_number(text);
    if (!v) return run_error(RunFault::TypeMismatch, QStringLiteral("%1 %2 is no number").arg(QLatin1String(what)).arg(text));
    const std::optional<int32_t> whole = to_int32(*v);
    if (!whole) return run_error(RunFault::Overflow, QStringLiteral("%1 %2 beyond 32 bits").arg(QLatin1String(what)).arg(text));
    return int(*whole);
}

Result<int> resolve_whole_or_variable(const StrategyRuntime& rt, QStringView text, const char* what) {
    if (read_number(text)) return resolve_whole(text, what);
    const Result<float> value = resolve_price(rt, text);
    if (!value) return value.failure();
    const std::optional<int32_t> whole = to_int32(double(*value));
    if (!whole) return run_error(RunFault::Overflow, QStringLiteral("%1 %2 beyond 32 bits").arg(QLatin1String(what)).arg(text));
    return int(*whole);
}

QString bar_stamp(float date, float time) { return single_text(date) + u' ' + single_text(time); }

}  // namespace kavo
