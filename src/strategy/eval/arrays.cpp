/*
 * Routes each array built-in from its token to the function that carries it out.
 * decode_array_payload picks a decoder by the code's family and stores the result, or the failure,
 * in one variant; evaluate_array_builtin later visits that variant with ArrayRun, which chooses
 * the function by the payload's type and, where several built-ins share a type, by the code. Both
 * calls must therefore get the same code.
 */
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
    // The range test relies on the numeric order of the codes; the three statistics are tested by
    // name. A code accepted here also needs a family case in decode_array_payload, or it ends as
    // an error.
    return (code >= fn::LoadArray && code <= fn::ConsolidationBoxes) || code == fn::ArrayMean || code == fn::ArrayEma ||
           code == fn::ArrayStdDev;
}

namespace {

template <class P>
ArrayPayload array_payload_of(const Result<P>& p) {
    // A failed decode becomes the variant's Error, so loading goes on and the failure is raised
    // only if the built-in runs.
    if (!p) return p.failure();
    return *p;
}

Error no_array_builtin(int code) {
    return run_error(RunFault::NotAvailable, QStringLiteral("value code %1 is no array built-in").arg(code_text(code)));
}

// The sort reads its fields here and hands them over as numbers.
Status sort_from_record(StrategyRuntime& rt, const payload::ArraySortRecord& p) {
    // The order of the reads decides which error is reported when several fields are faulty: the
    // cells come before the array numbers.
    const Result<int> from = cell_ref(rt.variables, p.first);
    if (!from) return from.failure();
    const Result<int> to = cell_ref(rt.variables, p.last);
    if (!to) return to.failure();
    const Result<int> array = array_number_field(p.array);
    if (!array) return array.failure();
    const Result<int> index_array = optional_array_field(p.index_array);
    if (!index_array) return index_array.failure();
    return sort_array(rt, *array, *from, *to, p.direction, *index_array);
}

// One built-in on its decoded payload; the code tells apart those that share a family.
struct ArrayRun {
    StrategyRuntime& rt;
    int code;
    // Both references belong to the caller of evaluate_array_builtin and are written during the
    // visit.
    float& out;
    Error& error;

    bool done(const Status& status) {
        if (status) return true;
        error = status.failure();
        return false;
    }
    // Writes out only on success; after a failure it still holds the 0 set before the visit.
    bool value(const Result<float>& v) {
        if (!v) return done(v.failure());
        out = *v;
        return true;
    }

    // The failure kept from decoding surfaces here, each time the built-in is run.
    bool operator()(const Error& e) { return done(e); }
    // The two codes that keep their raw token. Neither can fail the run, so both paths return
    // true.
    bool operator()(const Token& token) {
        if (code == fn::SupportPressure) {
            support_pressure_lines(rt, token);
            return true;
        }
        // A token that is no box leaves the cells as they are, as a box of unreadable fields does.
        if (const Result<payload::ConsolidationFields> box = payload::decode_consolidation_fields(token)) consolidation_box(rt, *box);
        return true;
    }
    bool operator()(const payload::ArrayLoad& p) {
        // 0 stands for "no such period", as window codes start at 1. The letter is checked when
        // the load runs, not when it is decoded.
        const int window = period_number(p.head.letter).value_or(0);
        if (window == 0) return done(run_error(RunFault::Subscript, QStringLiteral("an array load without a period letter A to M")));
        return done(load_array(rt, window, p));
    }
    bool operator()(const payload::ArrayCell& p) { return value(array_cell_value(rt, p)); }
    bool operator()(const payload::ArraySortRecord& p) { return done(sort_from_record(rt, p)); }
    bool operator()(const payload::ArrayRangeOperation& p) { return done(array_arith(rt, p)); }
    bool operator()(const payload::ArrayRange& p) {
        // The sum is the one built-in of this family that answers a value; any other code here
        // runs the ranking.
        if (code == fn::ArraySum) return value(array_range_sum(rt, p));
        return done(array_rank(rt, p));
    }
    bool operator()(const payload::ArrayShiftRecord& p) { return done(shift_array(rt, p)); }
    bool operator()(const payload::ArrayRangeValue& p) {
        switch (code) {
        case fn::ArrayMean: array_mean(rt, p); return true;
        case fn::ArrayEma: array_ema(rt, p); return true;
        case fn::ArrayStdDev: array_stddev(rt, p); return true;
        // Every other code of this family fills the array, so a new one needs its own case above.
        default: return done(fill_array(rt, p));
        }
    }
    bool operator()(const payload::ArrayPairFields& p) {
        // The divergence table is likewise the fallback for this family.
        if (code == fn::ArrayCross) return done(array_cross(rt, p));
        return done(array_divergence(rt, p));
    }
    bool operator()(const payload::ArrayPoints& p) { return done(array_turning_points(rt, p)); }
};

}  // namespace

ArrayPayload decode_array_payload(int code, QStringView token) {
    switch (code) {
    case fn::SupportPressure:
    // These two skip the family decoders and keep an owned copy of the text, since a view does not
    // keep its characters alive until the run.
    case fn::ConsolidationBoxes: return token.toString();
    default: break;
    }
    // Tested ahead of the family, so a code outside the array built-ins is refused whatever family
    // it maps to.
    if (!is_array_builtin(code)) return no_array_builtin(code);
    switch (payload_family(code)) {
    case PayloadFamily::ArrayLoad: return array_payload_of(payload::decode_array_load(token));
    case PayloadFamily::ArrayCell: return array_payload_of(payload::decode_array_cell(token));
    case PayloadFamily::ArraySortRecord: return array_payload_of(payload::decode_array_sort_record(token));
    case PayloadFamily::ArrayRangeOperation: return array_payload_of(payload::decode_array_range_operation(token));
    case PayloadFamily::ArrayRange: return array_payload_of(payload::decode_array_range(token));
    case PayloadFamily::ArrayShiftRecord: return array_payload_of(payload::decode_array_shift_record(token));
    case PayloadFamily::ArrayRangeValue: return array_payload_of(payload::decode_array_range_value(token));
    case PayloadFamily::ArrayPairFields: return array_payload_of(payload::decode_array_pair_fields(token));
    case PayloadFamily::ArrayPoints: return array_payload_of(payload::decode_array_points(token));
    default: return no_array_builtin(code);
    }
}

bool evaluate_array_builtin(StrategyRuntime& rt, int code, const ArrayPayload& payload, float& out, Error& error) {
    // Set first, so built-ins that only write arrays answer 0. error is written only on failure
    // and means nothing when the result is true.
    out = 0.0f;
    // Each alternative of ArrayPayload needs its overload in ArrayRun; a type added to the variant
    // needs one there too.
    return std::visit(ArrayRun{rt, code, out, error}, payload);
}

}  // namespace kavo
