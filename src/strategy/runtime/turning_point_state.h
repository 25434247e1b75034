#pragma once
// The working values of the turning-point indicator, one set per runtime. They live as long as
// the runtime: nothing clears them between bars, runs or programs, so the CCI cells that an
// evaluation does not write keep what earlier evaluations left there.

#include "strategy/runtime/period_windows.h"

#include <array>

namespace kavo {

struct TurningPointState {
    // Cells 0 to 250. After a series of p prices, cell 200 + k (k = p to 50) holds the CCI of
    // the p typical prices ending at window position 200 + k.
    std::array<float, kNewestPosition + 1> cci_values{};
    float volume_mean20 = 0;  // mean volume of the 20 bars ending at the last test position
    float volume_mean10 = 0;  // the same over 10 bars
};

}  // namespace kavo
