#pragma once
// Trading sessions of the thirteen products and the length of one bar of each period.
// Times are hhmm; a time past midnight of the session's night is hhmm + 2400.

#include <array>
#include <cstdint>

namespace kavo {

struct SessionRow {
    int16_t first_bar_end = 0;
    int16_t session_open = 0;
    int16_t session_close = 0;
    int16_t break_start = 0;
    int16_t has_second_session = 0;
    int16_t second_first_bar_end = 0;
    int16_t second_open = 0;
};

// Rows 1 to 13 by product index, 25 the US winter session; the others stay empty.
using SessionTimes = std::array<SessionRow, 31>;
inline constexpr int kUsWinterSession = 25;

SessionTimes standard_session_times();

// period_step[p]: the length of one bar of period_index p (3 to 11) in hhmm form.
using PeriodSteps = std::array<int16_t, 12>;
PeriodSteps standard_period_steps();

}  // namespace kavo
