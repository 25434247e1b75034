#pragma once
// Price patterns into array_result: the divergence table of two arrays (fn::ArrayDivergence), the
// turning points of one array (fn::ArrayTurningPoints) and the consolidation boxes of a minute
// window (fn::ConsolidationBoxes).

#include "common/result.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QStringView>

namespace kavo {

// The back-test runtime reads the fields of fn::ArrayDivergence differently. A fault fails the run.
Status array_divergence(StrategyRuntime& rt, const payload::ArrayPairFields& p);
Status array_turning_points(StrategyRuntime& rt, const payload::ArrayPoints& p);
// Over the window of the box's period letter (A to M; another letter reads nothing). Catches
// every fault and keeps the records written so far.
void consolidation_box(StrategyRuntime& rt, const payload::ConsolidationFields& box);

}  // namespace kavo
