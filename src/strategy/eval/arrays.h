#pragma once
// The array built-ins as the evaluator calls them: fn::LoadArray to fn::ConsolidationBoxes,
// fn::ArrayMean, fn::ArrayEma and fn::ArrayStdDev. All but fn::ArrayValue and fn::ArraySum
// answer 0; their product is what they leave in the arrays and in array_result.

#include "common/result.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QStringView>
#include <variant>

namespace kavo {

bool is_array_builtin(int code);

// The payload of an array built-in, decoded at program load by its code's family; the fields that
// may name a variable are read when it runs. fn::SupportPressure and fn::ConsolidationBoxes keep
// their token; a code that is no array built-in keeps the failure it gives when it runs.
using ArrayPayload = std::variant<Token, payload::ArrayLoad, payload::ArrayCell, payload::ArraySortRecord,
                                  payload::ArrayRangeOperation, payload::ArrayRange, payload::ArrayShiftRecord,
                                  payload::ArrayRangeValue, payload::ArrayPairFields, payload::ArrayPoints, Error>;
ArrayPayload decode_array_payload(int code, QStringView token);

// The value of one of them; false, with the error, when it fails the run.
bool evaluate_array_builtin(StrategyRuntime& rt, int code, const ArrayPayload& payload, float& out, Error& error);

}  // namespace kavo
