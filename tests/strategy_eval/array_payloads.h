#pragma once
// The array built-ins take their payloads as the evaluator decodes them at program load; the
// tests write tokens and decode them here. A token of another family fails the test.

#include "strategy/program/payload_codec.h"

#include <gtest/gtest.h>

#include <QStringView>

namespace kavo::testing {

template <class P>
P array_payload_or_failure(const Result<P>& p) {
    if (p) return *p;
    ADD_FAILURE() << "no payload: " << p.error().toStdString();
    return P{};
}

inline payload::ArrayLoad load_payload(QStringView token) { return array_payload_or_failure(payload::decode_array_load(token)); }
inline payload::ArrayCell cell_payload(QStringView token) { return array_payload_or_failure(payload::decode_array_cell(token)); }
inline payload::ArrayRangeOperation operation_payload(QStringView token) {
    return array_payload_or_failure(payload::decode_array_range_operation(token));
}
inline payload::ArrayRange range_payload(QStringView token) { return array_payload_or_failure(payload::decode_array_range(token)); }
inline payload::ArrayShiftRecord shift_payload(QStringView token) { return array_payload_or_failure(payload::decode_array_shift_record(token)); }
inline payload::ArrayRangeValue range_value_payload(QStringView token) {
    return array_payload_or_failure(payload::decode_array_range_value(token));
}
inline payload::ArrayPairFields pair_payload(QStringView token) { return array_payload_or_failure(payload::decode_array_pair_fields(token)); }
inline payload::ArrayPoints points_payload(QStringView token) { return array_payload_or_failure(payload::decode_array_points(token)); }

}  // namespace kavo::testing
