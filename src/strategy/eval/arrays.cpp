#include "strategy/eval/arrays.h"

#include "strategy/eval/array_basic.h"
#include "strategy/eval/array_fields.h"
#include "strategy/eval/array_load.h"
#include "strategy/eval/array_patterns.h"
#include "strategy/eval/array_statistics.h"
#include "strategy/eval/support_pressure.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

namespace kavo {


bool is_array_builtin(int code) {
    return (code >= fn::LoadArray && code <= fn::ConsolidationBoxes) || code == fn::ArrayMean || code == fn::ArrayEma ||
           code == fn::ArrayStdDev;
}

namespace {

// The sort reads its fields here and hands them over as numbers.
Status sort_from_token(StrategyRuntime& rt, QStringView token) {
    const Result<int> from = cell_ref(rt.variables, token_field(token, 4, 3));
    if (!from) return from.failure();
    const Result<int> to = cell_ref(rt.variables, token_field(token, 7, 3));
    if (!to) return to.failure();
    const Result<int> array = array_number_field(token_field(token, 10, 2));
    if (!array) return array.failure();
    const QStringView order = token_field(token, 12, 1);
    const Result<int> index_array = optional_array_field(token_field(token, 13, 2));
    if (!index_array) return index_array.failure();
    return sort_array(rt, *array, *from, *to, order.isEmpty() ? QChar() : order[0], *index_array);
}

}  // namespace

bool evaluate_array_builtin(StrategyRuntime& rt, int code, QStringView token, float& out, Error& error) {
    out = 0.0f;
    auto done = [&](const Status& status) {
        if (status) return true;
        error = status.failure();
        return false;
    };
    const int window = period_number(period_letter(token)).value_or(0);
    switch (code) {
    case fn::LoadArray:
        if (window == 0) return done(run_error(RunFault::Subscript, QStringLiteral("an array load without a period letter A to M")));
        return done(load_array(rt, window, token));
    case fn::ArrayValue:
    case fn::ArraySum: {
        const Result<float> value = code == fn::ArrayValue ? array_cell_value(rt, token) : array_range_sum(rt, token);
        if (!value) return done(value.failure());
        out = *value;
        return true;
    }
    case fn::ArraySort: return done(sort_from_token(rt, token));
    case fn::ArrayArithmetic: return done(array_arith(rt, token));
    case fn::ArrayShift: return done(shift_array(rt, token));
    case fn::ArrayRank: return done(array_rank(rt, token));
    case fn::ArrayFill: return done(fill_array(rt, token));
    case fn::ArrayCross: return done(array_cross(rt, token));
    case fn::ArrayDivergence: return done(array_divergence(rt, token));
    case fn::ArrayTurningPoints: return done(array_turning_points(rt, token));
    case fn::SupportPressure: support_pressure_lines(rt, token); return true;
    case fn::ConsolidationBoxes: consolidation_box(rt, window, token); return true;
    case fn::ArrayMean: array_mean(rt, token); return true;
    case fn::ArrayEma: array_ema(rt, token); return true;
    case fn::ArrayStdDev: array_stddev(rt, token); return true;
    default: return done(run_error(RunFault::NotAvailable, QStringLiteral("value code %1 is no array built-in").arg(code_text(code))));
    }
}

}  // namespace kavo
