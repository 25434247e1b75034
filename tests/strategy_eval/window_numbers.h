#pragma once
// The numbers that name a window in the calls: 1 to 3 the day, week and month windows, 4 the
// five-minute one, which the tokens spell D.

namespace kavo::testing {

inline constexpr int kDay = 1, kWeek = 2, kMonth = 3;
inline constexpr int kFiveMinutes = 4;
inline constexpr int kD = kFiveMinutes;

}  // namespace kavo::testing
