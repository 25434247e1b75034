/*
 * Holds the fixed session hours and bar lengths as tables indexed by product and by period.
 */
#include "marketdata/sessions.h"

namespace kavo {

SessionTimes standard_session_times() {
    SessionTimes t{};
    const SessionRow domestic{850, 845, 1345, 3000, 0, 0, 0};
    const SessionRow us_summer{605, 600, 2900, 3000, 0, 0, 0};
    // Times above 2400 fall on the next day: 2900 is 05:00.
    t[1] = t[2] = t[3] = t[4] = domestic;
    t[5] = {905, 900, 1600, 3000, 0, 0, 0};
    t[6] = t[7] = t[8] = t[10] = t[11] = us_summer;
    t[9] = {735, 730, 2845, 3000, 0, 0, 0};
    t[12] = {1355, 600, 2800, 1345, 0, 0, 0};
    t[13] = {850, 845, 2900, 1345, 1, 1505, 1500};
    t[kUsWinterSession] = {705, 700, 3000, 3000, 0, 0, 0};
    return t;
}

PeriodSteps standard_period_steps() {
    // In hhmm form 130 is ninety minutes, not 130.
    return {0, 0, 0, 10, 15, 20, 30, 100, 130, 200, 230, 500};
}

}  // namespace kavo
