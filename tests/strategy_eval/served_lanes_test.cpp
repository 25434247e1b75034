// A series served from a batch is the batch's lane until something needs the whole array: every
// order in which such a lane meets a writer, a refill of its slot or a reader of the whole
// array must leave what a run without batches leaves.

#include "indicator_reference.h"
#include "indicator_window.h"
#include "strategy/eval/market_levels.h"
#include "strategy/eval/oscillators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kavo::testing {
namespace {

enum class Step {
    Kd9,        // three planes from entry 31
    Kd1,        // three planes from entry 10, three bars back
    Kd40,       // three planes from a deeper entry, one bar back
    Rsi14,      // the first plane from entry 27
    Rsi83,      // the first plane from entry 165
    Rsi6,       // the first plane from entry 11
    Rsi30,      // the first plane from entry 61, two bars back
    KdCross,    // reads entries 249 and 250 of KD(9)
    RsiTail,    // too few bars: the batch declines and the tail of the first plane is written
    Mtm,        // writes the first two planes from its start, the rest stays
    AccDist,    // lowers the first plane of every entry from 2 on, written by it or not
    WholeRead,  // the whole array, compared at once
    Foreign,    // a write outside the calculators
};

struct Sequence {
    const char* what;
    std::vector<Step> steps;
    bool served = true;  // false: more calls than slots, each call works out a batch of its own
};


CalcOutcome run_step(Step step, const PeriodWindows& w, IndicatorStores& s) {
    constexpr int c = kFiveMinutes;
    switch (step) {
    case Step::Kd9: return outcome_of(calc_kd(w, s, c, 0, 9), s);
    case Step::Kd1: return outcome_of(calc_kd(w, s, c, 3, 1), s);
    case Step::Kd40: return outcome_of(calc_kd(w, s, c, 1, 40), s);
    case Step::Rsi14: return outcome_of(calc_rsi(w, s, c, 0, 14), s);
    case Step::Rsi83: return outcome_of(calc_rsi(w, s, c, 0, 83), s);
    case Step::Rsi6: return outcome_of(calc_rsi(w, s, c, 0, 6), s);
    case Step::Rsi30: return outcome_of(calc_rsi(w, s, c, 2, 30), s);
    case Step::KdCross: return outcome_of(kd_cross(w, s, c, 0, 9, 250), s);
    case Step::RsiTail: return outcome_of(calc_rsi(w, s, c, 0, 200), s);
    case Step::Mtm: return outcome_of(calc_mtm(w, s, c, 0, 6, 3), s);
    case Step::AccDist: return outcome_of(calc_acc_dist(w, s), s);
    case Step::WholeRead: break;
    case Step::Foreign:
        s.series()[245].value2 = 7;
        s.series()[30].value1 = -7;
        s.series_changed();
        break;
    }
    return outcome_of(Status{}, s);
}

TEST(ServedLanes, MeetingWritersRefillsAndWholeReadsGivesWhatARunWithoutBatchesGives) {
    // Rows of three walks one after the other, and a short day window for the accumulation line.
    std::vector<Bar> bars;
    for (uint32_t seed : {3u, 4u, 5u}) {
        const std::vector<Bar> walk = random_walk(seed);
        bars.insert(bars.end(), walk.begin(), walk.end());
    }
    TestWindows t(bars);
    const auto& rows = t.windows.minute_bars[0];
    std::vector<float> closes;
    for (int k = 0; k < 120; ++k) closes.push_back(float(50 + (k * 7) % 13));
    std::vector<LongBar> days = dated_long_bars(closes);
    for (size_t k = 0; k < days.size(); ++k) {
        days[k][5] = float(1000 + 10 * k);
        days[k][13] = float(300 + (k * 11) % 50);
        days[k][14] = float(200 + (k * 5) % 70);
    }
    t.set_long(LongWindow::Day, days, 120);

    const std::vector<Sequence> sequences = {
        {"lanes of different starts and planes over one another", {Step::Kd9, Step::Rsi14, Step::KdCross, Step::Rsi83, Step::Kd1}},
        {"a call's own slot refilled while its last lane is the series", {Step::Kd9, Step::KdCross}},
        {"a slot refilled by another call while planes of its lane are the series",
         {Step::Kd9, Step::Rsi14, Step::Rsi83, Step::Rsi6, Step::Rsi30, Step::KdCross},
         false},
        {"more calls than slots", {Step::Kd9, Step::Rsi14, Step::Kd1, Step::Rsi83, Step::Kd40, Step::KdCross}, false},
        {"a declined batch writes the tail", {Step::Kd9, Step::Rsi14, Step::RsiTail, Step::KdCross}},
        {"a calculator writes part of the planes", {Step::Kd9, Step::Rsi14, Step::Mtm, Step::KdCross, Step::Mtm}},
        {"a calculator reads what it did not write", {Step::Rsi14, Step::Kd9, Step::AccDist, Step::Rsi83, Step::AccDist}},
        {"the whole array read between lanes", {Step::Kd9, Step::WholeRead, Step::Rsi14, Step::WholeRead, Step::KdCross}},
        {"a write outside the calculators", {Step::Kd9, Step::Rsi14, Step::Foreign, Step::KdCross, Step::Foreign, Step::Kd9}},
    };
    for (const Sequence& seq : sequences) {
        PeriodWindows w = t.windows;
        IndicatorStores batched = patterned_stores(), plain = patterned_stores();
        const FixedRows fixed{rows.front().data(), rows.back().data(), kMinutePlanes};
        batched.fix_rows(fixed);
        plain.batching = false;
        plain.fix_rows(fixed);
        int differences = 0, served_calls = 0;
        // The count grows to 250 from the first row, so that the batches' starts move.
        for (int r = 0; r < int(rows.size()) && differences < 5; ++r) {
            // A new run drops the batches while a lane of one is the series.
            if (r == 400) {
                batched.fix_rows(fixed);
                plain.fix_rows(fixed);
            }
            w.minute[0] = WindowView(rows[size_t(r)].data(), kMinutePlanes, std::min(r + 1, 250));
            w.generation = uint32_t(r + 1);
            for (Step step : seq.steps) {
                const CalcOutcome a = run_step(step, w, batched);
                if (served(batched, w.minute[0])) ++served_calls;
                const CalcOutcome b = run_step(step, w, plain);
                std::string d = difference(a, b);
                if (d.empty() && step == Step::WholeRead &&
                    std::memcmp(batched.series().data(), plain.series().data(), sizeof(IndicatorStores::Series)) != 0)
                    d = "the whole array";
                if (d.empty()) continue;
                ADD_FAILURE() << seq.what << ", row " << r << ", step " << int(step) << ": " << d;
                ++differences;
            }
        }
        batched.release_rows();
        plain.release_rows();
        EXPECT_EQ(std::memcmp(batched.series().data(), plain.series().data(), sizeof(IndicatorStores::Series)), 0)
            << seq.what;
        // A comparison that no batch served would prove nothing.
        if (seq.served) {
            EXPECT_GT(served_calls, 500) << seq.what;
        }
    }
}

}  // namespace
}  // namespace kavo::testing
