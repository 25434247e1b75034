#pragma once
// The array built-ins as the evaluator calls them: 190 to 202, 261, 263 and 264. All but 191 and
// 194 answer 0; their product is what they leave in the arrays and in array_result.

#include "common/result.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QStringView>

namespace kavo {

bool is_array_builtin(int code);
// The value of one of them; false, with the error, when it fails the run.
bool evaluate_array_builtin(StrategyRuntime& rt, int code, QStringView token, float& out, Error& error);

}  // namespace kavo
