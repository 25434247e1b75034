#pragma once
// The bars of a practice scenario's reply, read from its table cells.

#include "common/result.h"
#include "marketdata/bar_table.h"

#include <QList>
#include <QStringList>

namespace kavo {

inline constexpr int kScenarioCellCapacity = 40000;

struct ScenarioBar {
    float date, time, open, high, low, close, change, volume;
};

// Groups of 8 cells from cell 1 (date, time, open, high, low, close, change, volume); a group
// starts only where 8 cells remain, and one whose first cell is shorter than 6 characters (a
// heading) is passed over. Cells that make no bar refuse the whole reply.
Result<QList<ScenarioBar>> scenario_bars(const QStringList& cells);

// The scenario's bars in rows 1 to their number of the five-minute table, as a load places them.
void place_scenario_bars(const QList<ScenarioBar>& bars, BarTable& table);

}  // namespace kavo
