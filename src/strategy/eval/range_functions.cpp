#include "strategy/eval/range_functions.h"

#include "strategy/eval/calc_frame.h"

namespace kavo {

Result<float> range_low(const PeriodWindows&, RangeExtremeInfo&, int, int, int) { return -1.0f; }
Result<float> range_high(const PeriodWindows&, RangeExtremeInfo&, int, int, int) { return -1.0f; }
Result<float> bollinger_upper(const PeriodWindows&, int, int, int) { return -1.0f; }
Result<float> bollinger_lower(const PeriodWindows&, int, int, int) { return -1.0f; }
Result<float> bollinger_width(const PeriodWindows&, int, int, int) { return -1.0f; }
Status calc_bollinger(const PeriodWindows&, IndicatorStores&, int, int, int) { return {}; }
Result<float> prev_swing_high(const PeriodWindows&, RangeExtremeInfo&, int, int) { return 0.0f; }
Result<float> prev_swing_low(const PeriodWindows&, RangeExtremeInfo&, int, int) { return 0.0f; }
Result<float> bar_distance(const PeriodWindows&, int, float, float) { return 0.0f; }
Result<float> range_amplitude(const PeriodWindows&, int, int, int) { return -1.0f; }
Result<float> body_percent(const PeriodWindows&, int, int) { return -1.0f; }
Result<float> shadow_percent(const PeriodWindows&, int, int, bool) { return -1.0f; }
Result<float> day_trade_ratio(const PeriodWindows&, int) { return 0.0f; }

}  // namespace kavo
