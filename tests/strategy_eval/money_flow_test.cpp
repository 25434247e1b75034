/*
 * Checks calc_mfi against results worked out by hand for small lists of bars. Two builders shape
 * the bars so that closes and volumes alone decide a result, and a shared loop turns each list
 * into windows, makes one call and compares the float. The loop demands a successful result, so
 * calls that should end in a fault are checked apart from the tables.
 */
#include "indicator_window.h"
#include "strategy/eval/market_levels.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavo::testing {
namespace {

// Variant 1 alone gives the index; a case below passes 7 and gets the same close location as
// variant 2.
constexpr int kFlowIndex = 1;
constexpr int kLocation = 2;

// Bars with high = low = close (the typical price is the close) and the given volumes.
std::vector<Bar> priced(const std::vector<float>& closes, const std::vector<float>& volumes) {
    std::vector<Bar> bars;
    for (size_t i = 0; i < closes.size(); ++i) bars.push_back({closes[i], closes[i], closes[i], volumes[i]});
    return bars;
}

// Bars from -1 to 1, so that the close is its own close location.
std::vector<Bar> located(const std::vector<float>& closes, const std::vector<float>& volumes) {
    std::vector<Bar> bars;
    // With high 1 and low -1 the location ((c - low) - (high - c)) / (high - low) is ((c + 1) - (1
    // - c)) / 2 = c.
    for (size_t i = 0; i < closes.size(); ++i) bars.push_back({closes[i], 1, -1, volumes[i]});
    return bars;
}

struct MfiCase {
    const char* what;
    std::vector<Bar> bars;
    int m, variant, n;
    float value;
};

void expect_cases(const std::vector<MfiCase>& cases) {
    for (const MfiCase& c : cases) {
        TestWindows t(c.bars);
        auto r = calc_mfi(t.windows, kFiveMinutes, c.m, c.variant, c.n);
        // A failed result ends this function here, so *r is not read without a value and the cases
        // after it are not run.
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_FLOAT_EQ(*r, c.value) << c.what;
    }
}

TEST(MoneyFlow, Index) {
    const std::vector<float> ones(5, 1.0f);
    // Typical prices 12 (up from 10, volume 2), 11 (down, 3), 13 (up, 4): 100 - 33 x 100 / 109.
    const std::vector<Bar> mixed = priced({10, 12, 11, 13}, {1, 2, 3, 4});
    // Price times volume counts as up or down flow by the move from the bar before. In the mixed
    // bars 12 x 2 + 13 x 4 = 76 goes up and 11 x 3 = 33 down, 109 together. With a 14 in front the
    // 12 is a fall too, so 24 + 33 = 57 goes down. Results are cut, not rounded: 47.706 gives
    // 47.70.
    expect_cases({
        {"all rising", priced({10, 11, 12, 13, 14}, ones), 0, kFlowIndex, 4, 100},
        {"all falling", priced({14, 13, 12, 11, 10}, ones), 0, kFlowIndex, 4, 0},
        {"all equal: no flow", priced({10, 10, 10, 10, 10}, ones), 0, kFlowIndex, 4, 0},
        {"down to 2 decimals: 69.7247...", mixed, 0, kFlowIndex, 3, 69.72f},
        {"the first bar against a 14 before the range: 100 - 57 x 100 / 109 = 47.706...",
         priced({14, 12, 11, 13}, {1, 2, 3, 4}), 0, kFlowIndex, 3, 47.70f},
        {"c = m + n: the first bar against the 0 before the first bar held", priced({12, 11, 13}, {2, 3, 4}), 0, kFlowIndex,
         3, 69.72f},
        {"one bar back: 12 after 10, 11 after 12: 100 - 33 x 100 / 57", mixed, 1, kFlowIndex, 2, 42.10f},
        {"n = 2 is enough", priced({10, 11, 12}, ones), 0, kFlowIndex, 2, 100},
        {"n = 1 gives 0", priced({10, 11, 12}, ones), 0, kFlowIndex, 1, 0},
        {"too few bars", priced({10, 11, 12}, ones), 1, kFlowIndex, 3, 0},
    });
}

TEST(MoneyFlow, CloseLocation) {
    const std::vector<float> ones(4, 1.0f);
    std::vector<Bar> diluted = located({1, 0}, {1, 1});
    diluted.push_back({5, 5, 5, 3});  // high = low: its volume only
    expect_cases({
        {"closing at the high", located({1, 1, 1, 1}, ones), 0, kLocation, 4, 1},
        {"closing at the low", located({-1, -1, -1, -1}, ones), 0, kLocation, 4, -1},
        {"down to 3 decimals: 0.2468", located({0.2468f, 0.2468f}, {1, 1}), 0, kLocation, 2, 0.246f},
        {"down towards minus infinity: -0.2468", located({-0.2468f, -0.2468f}, {1, 1}), 0, kLocation, 2, -0.247f},
        {"bars with high = low dilute: 1 / 5", diluted, 0, kLocation, 3, 0.2f},
        {"weighted by volume: (0.5 x 3 - 1) / 4", located({0.5f, -1}, {3, 1}), 0, kLocation, 2, 0.125f},
        {"no volume", located({1, 1, 1}, {0, 0, 0}), 0, kLocation, 3, 0},
        {"any variant but 1", located({1, 1, 1, 1}, ones), 0, 7, 4, 1},
        {"n = 1 gives 0", located({1, 1}, {1, 1}), 0, kLocation, 1, 0},
    });
}

TEST(MoneyFlow, EmptyLongWindowAndBadArguments) {
    TestWindows t(priced({10, 11, 12, 13, 14}, std::vector<float>(5, 1.0f)));
    EXPECT_EQ(*calc_mfi(t.windows, 1, 0, kFlowIndex, 3), 0);
    EXPECT_EQ(*calc_mfi(t.windows, 3, 0, kLocation, 3), 0);
    EXPECT_EQ(calc_mfi(t.windows, 14, 0, kFlowIndex, 3).kind(), RunFault::Subscript);
    EXPECT_EQ(calc_mfi(t.windows, kFiveMinutes, -1, kFlowIndex, 3).kind(), RunFault::Subscript);
    // 2 + 32766 = 32768 is one above the largest signed 16-bit number. The fault comes ahead of
    // the check for too few bars, which would give 0.
    EXPECT_EQ(calc_mfi(t.windows, kFiveMinutes, 2, kLocation, 32766).kind(), RunFault::Overflow);
}

}  // namespace
}  // namespace kavo::testing
