#pragma once
// A composed program runs where programs run: in the chart's runner over a few days of bars and
// in the back-test engine over a stored history, with no payload fault in either.

#include "strategy/program/strategy_program.h"

#include <QList>

namespace kavo::testing_catalogue {

// The lines, tokens "|"-joined, as a program of the 5-minute period.
void expect_runs(const QList<TokenLine>& lines);

}  // namespace kavo::testing_catalogue
