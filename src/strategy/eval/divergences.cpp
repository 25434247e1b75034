#include "strategy/eval/divergences.h"

#include "strategy/eval/calc_frame.h"

namespace kavo {

int16_t high_volume_price_divergence(const PeriodWindows&, int, int) { return 0; }
int16_t low_volume_price_divergence(const PeriodWindows&, int, int) { return 0; }
int16_t high_avg_price_divergence(const PeriodWindows&, int, int, int) { return 0; }
int16_t low_avg_price_divergence(const PeriodWindows&, int, int, int) { return 0; }
int16_t high_indicator_divergence(const PeriodWindows&, RangeExtremeInfo&, int, int, int, int, int) { return 0; }
int16_t low_indicator_divergence(const PeriodWindows&, RangeExtremeInfo&, int, int, int, int, int) { return 0; }
int16_t manipulation_warning(const PeriodWindows&, int) { return 0; }

}  // namespace kavo
