/*
 * Judges whether the five-minute bars around an addressed bar form a turning point, answering 1
 * for buy, -1 for sell and 0 for neither. turning_point_signal works out means and slopes, keeps
 * the volume means and the CCI series in TurningPointState, and then runs a fixed sequence of
 * tests on the bar two before the addressed one, with the next bar as confirmation. The swing
 * tests read the volume means from that state, so these have to be set first. A later test can
 * overwrite an earlier answer, so the order of the tests is part of the result.
 */
#include "strategy/eval/turning_points.h"

#include "strategy/eval/calc_frame.h"

#include <algorithm>
#include <cmath>

namespace kavo {

using namespace calc;

namespace {

constexpr int kFiveMinuteSlot = 0;
constexpr int kLastOffset = 226;      // the deepest offset whose means stay inside the window
constexpr float kLastBarTime = 1345;  // the day's last bar: its long body cancels no swing
// Starts a running minimum; if it is still there after a search, no bar qualified.
constexpr float kNoLow = 99999;

// These three compute in double and return through single(), so a longer formula is brought back
// to single precision after each step. Folding steps together could move a value across one of the
// limits below.
float diff(float a, float b) { return single(double(a) - b); }
float add(float a, float b) { return single(double(a) + b); }
float times(double k, float a) { return single(k * a); }

// The sum of a plane over positions lo to hi, divided by `count`.
float plane_mean(const WindowView& v, int plane, int lo, int hi, int count) {
    // The divisor is the caller's, whatever number of bars is summed: avg_volume_20 at position 5
    // adds the five volumes from 1 to 5 and still divides by 20.
    float sum = 0;
    for (int p = lo; p <= hi; ++p) sum = add(sum, v.at(p, plane));
    return single(double(sum) / count);
}

// Holds a reference, so it must not outlive the window view it was made from.
struct Bars {
    const WindowView& v;
    float O(int i) const { return v.at(i, kOpen); }
    float H(int i) const { return v.at(i, kHigh); }
    float L(int i) const { return v.at(i, kLow); }
    float C(int i) const { return v.at(i, kClose); }
    float T(int i) const { return v.at(i, kMinuteTime); }
    float V(int i) const { return v.at(i, kMinuteVolume); }
};

// The volume step shared by both swing tests: without a spike at i or i - 1, a thin confirming
// bar that also fell off against one of them rules the swing out.
bool thin_confirmation(const Bars& x, float s20, int i) {
    // With a mean of 1000 the spike limit is 2000. Volumes of 1200 at i and 900 at i - 1 stay
    // under it, and a confirming volume of 700 is then thin: it is below 750 and below 0.67 of
    // 1200, which is 804.
    const float spike = times(2, s20);
    if (x.V(i) > spike || x.V(i - 1) > spike) return false;
    const float next = x.V(i + 1);
    return next < times(0.75, s20) && (next < times(0.67, x.V(i)) || next < times(0.67, x.V(i - 1)));
}

}  // namespace

float tp_mean_close(const WindowView& v, int k, int i) { return plane_mean(v, kClose, std::max(0, i - k + 1), i, k); }
float avg_volume_20(const WindowView& v, int i) { return plane_mean(v, kMinuteVolume, std::max(1, i - 19), i, 20); }
float avg_volume_10(const WindowView& v, int i) { return plane_mean(v, kMinuteVolume, std::max(1, i - 9), i, 10); }

char tp_trend_letter(const WindowView& v, int i) {
    // Up to position 20 the answer is 'A', the same as for two equal closes, so the comparison
    // never reaches below position 1.
    if (i <= 20) return 'A';
    const Bars x{v};
    return x.C(i) > x.C(i - 20) ? 'U' : x.C(i) < x.C(i - 20) ? 'D' : 'A';
}

char tp_candle_letter(const WindowView& v, int i) {
    const Bars x{v};
    const float o = x.O(i), c = x.C(i);
    const float top = c > o ? c : o;
    const float bottom = c > o ? o : c;
    // With high 110, low 100, open 101 and close 102 the cut is 6.6; the upper shadow of 8 reaches
    // it and gives 'U'. A bar without range meets both tests, 0 against 0, and the later one
    // leaves 'D'.
    const float cut = times(0.66, diff(x.H(i), x.L(i)));
    char letter = 'A';
    if (!(cut > diff(x.H(i), top))) letter = 'U';
    if (!(cut > diff(bottom, x.L(i)))) letter = 'D';
    return letter;
}

// Works out the CCI of period p over positions 201 to 250, using cells 1 to 50 of cci_values as
// workspace, so their former content is lost.
void tp_cci_series(const WindowView& v, TurningPointState& state, int p) {
    auto& cell = state.cci_values;
    // Turning down p <= 0 also keeps the divisions by p below from meeting a zero.
    if (p <= 0 || v.count() < 2 * p) {
        for (int k = 201; k <= kNewestPosition; ++k) cell[size_t(k)] = 999;
        return;
    }
    const Bars x{v};
    for (int k = 1; k <= 50; ++k) cell[size_t(k)] = single(double(add(add(x.H(200 + k), x.L(200 + k)), x.C(200 + k))) / 3);
    // Window j reads cells j to j + p - 1 only, so writing its CCI over cell j leaves the
    // typical prices of the later windows in place.
    for (int j = 1; j <= 51 - p; ++j) {
        float sum = 0;
        for (int q = j; q < j + p; ++q) sum = add(sum, cell[size_t(q)]);
        const float m = single(double(sum) / p);
        float spread = 0;
        for (int q = j; q < j + p; ++q) spread = add(spread, std::fabs(diff(cell[size_t(q)], m)));
        const float d = single(double(spread) / p);
        // The CCI is the window's last price less its mean, over 0.015 times the mean deviation.
        // Equal prices make that deviation 0, and the value of the cell before is repeated instead
        // of dividing; for j = 1 that is cell 0.
        cell[size_t(j)] = d != 0 ? single(double(diff(cell[size_t(j + p - 1)], m)) / times(0.015, d)) : cell[size_t(j - 1)];
    }
    // Moves each CCI to the position of its window's last bar: with p = 9, cell 1 goes to 209 and
    // cell 42 to 250. Sources stay at or below 50 and targets above 200, so the copy cannot
    // overwrite a value it still needs.
    for (int k = 1; k <= 51 - p; ++k) cell[size_t(199 + p + k)] = cell[size_t(k)];
}

// Whether bar i can stand as a high confirmed by bar i + 1. Each check can only rule it out.
// state.volume_mean20 must already belong to this i, and i needs a neighbour on both sides.
bool tp_top_test(const WindowView& v, const TurningPointState& state, int i) {
    const Bars x{v};
    if (x.C(i + 1) > x.O(i + 1)) return false;
    if (thin_confirmation(x, state.volume_mean20, i)) return false;
    if (!(diff(x.H(i), x.C(i + 1)) >= 13)) return false;
    const float body = diff(x.C(i), x.O(i));
    const float body_before = diff(x.C(i - 1), x.O(i - 1));
    const bool before_not_last = x.T(i - 1) != kLastBarTime;
    // A rising body of 37 or more has to be taken back in full: with an open of 100 and a close of
    // 140, a confirming close of 105 rejects the top, while one of 100 passes.
    if (body >= 37 && x.C(i + 1) > x.O(i)) return false;
    if (before_not_last && body_before >= 37) return false;
    // Rising bodies of 30 and 28 each stay under the limit of 37 but are refused together.
    if (before_not_last && body >= 25 && body_before >= 25) return false;
    if (i >= 12 && diff(tp_mean_close(v, 12, i), 25) > x.C(i)) return false;
    return true;
}

// Mirrors tp_top_test for a low and adds two volume rules: a minimum for the confirming bar, and a
// refusal at the end when that bar has outsized volume and closes 6 or more below its high.
bool tp_bottom_test(const WindowView& v, const TurningPointState& state, int i) {
    const Bars x{v};
    const float s20 = state.volume_mean20;
    // With a ten-bar mean of 1000 and a twenty-bar mean of 1200, the confirming bar needs 0.65 *
    // 2200 / 2 = 715.
    const float both_means = single(double(times(0.65, add(state.volume_mean10, s20))) / 2);
    if (!(x.C(i + 1) >= x.O(i + 1) && x.V(i + 1) >= both_means)) return false;
    if (thin_confirmation(x, s20, i)) return false;
    if (!(diff(x.C(i + 1), x.L(i)) >= 13)) return false;
    const float body = diff(x.O(i), x.C(i));
    const float body_before = diff(x.O(i - 1), x.C(i - 1));
    const bool before_not_last = x.T(i - 1) != kLastBarTime;
    if (body >= 37 && x.C(i + 1) < x.O(i)) return false;
    if (before_not_last && body_before >= 37) return false;
    if (before_not_last && body >= 25 && body_before >= 25) return false;
    if (i >= 12 && add(tp_mean_close(v, 12, i), 25) < x.C(i)) return false;
    // The averages used here end at i + 1 and so include the confirming bar, unlike the means in
    // state, which end at the tested bar.
    const float next = x.V(i + 1);
    if (next >= times(2, x.V(i)) && diff(x.H(i + 1), x.C(i + 1)) >= 6 && next >= times(2, avg_volume_10(v, i + 1)) &&
        next >= times(2, avg_volume_20(v, i + 1)))
        return false;
    return true;
}

Result<int16_t> turning_point_signal(const PeriodWindows& w, TurningPointState& state, int n) {
    if (n < 0) return position_error(kNewestPosition - n);
    if (n > kLastOffset) return position_error(kLastOffset - n);
    const WindowView& v = w.minute[kFiveMinuteSlot];
    const Bars x{v};
    const int e = kNewestPosition - n;  // the addressed bar
    // Two bars back, so that a confirming bar exists even for n = 0. Bar e itself enters only
    // through the means.
    const int b = e - 2;                // the test position; b + 1 confirms

    const float m12 = plane_mean(v, kClose, e - 11, e, 12);
    const float m12p = plane_mean(v, kClose, e - 12, e - 1, 12);
    const float d12 = diff(m12, m12p);
    const float m24 = plane_mean(v, kClose, e - 23, e, 24);
    const float m24p = plane_mean(v, kClose, e - 24, e - 1, 24);
    const float d24 = diff(m24, m24p);
    // The newest 15 bars whatever the offset.
    const float vm15 = plane_mean(v, kMinuteVolume, kNewestPosition - 14, kNewestPosition, 15);
    if (b >= 20) state.volume_mean20 = plane_mean(v, kMinuteVolume, b - 19, b, 20);
    if (b >= 10) state.volume_mean10 = plane_mean(v, kMinuteVolume, b - 9, b, 10);
    const float s20 = state.volume_mean20;
    const float s10 = state.volume_mean10;

    const bool down_a = d24 < -2 && (d24 < -2.5 || d12 < 3);
    const bool down_b = d12 <= 1.8 && (d24 <= 1.8 || d12 <= 0.75);
    const bool up_a = d24 > 2 && (d24 > 2.5 || d12 > -3);
    const bool up_b = d12 >= -1.8 && (d24 >= -1.8 || d12 >= -0.75);
    // Slopes of 3 in both means give rising, and d12 = -2 with d24 = -3 gives falling. Slopes of 0
    // meet down_b and up_b together, so neither is set and the pull-back tests are skipped.
    const bool rising = !down_a && !down_b;
    const bool falling = (down_a || down_b) && !up_a && !up_b;

    int16_t r = 0;
    bool top = false, bottom = false;
    // r holds the latest signal, while top and bottom remember that a side has already spoken.
    // After a sell and then a buy, a later sell guarded by !top is held back and the buy stands.
    auto sell = [&] {
        r = -1;
        top = true;
    };
    auto buy = [&] {
        r = 1;
        bottom = true;
    };

    const float vb = x.V(b);
    if ((rising || falling) && (vb <= times(0.75, vm15) || vb < 200)) {
        const bool low_volume = vb <= times(0.55, avg_volume_20(v, b)) || vb < 600;
        int above = 0, below = 0;  // pull-back closes against their 12-bar mean
        for (int k = b - 4; k <= b - 1; ++k) {
            const float mean = tp_mean_close(v, 12, k);
            if (x.C(k) > mean) ++above;
            if (x.C(k) < mean) ++below;
        }
        const float cb = x.C(b);
        // With falling means, two lows back at the mean or a bar well clear of it lead to the test
        // for a sell with the trend; otherwise a buy against it is tried. The sell needs bar b + 1
        // to dip at least 5 below the close of b, the buy needs it to reach at least 5 above.
        if (falling) {
            if ((x.L(b - 1) <= m12p && x.L(b - 2) <= m12p) || diff(x.L(b), m12) >= 10 || diff(cb, m12) < -5) {
                if (diff(m12, cb) >= -5 && diff(m24, m12) <= 40 && (diff(m12, x.H(b)) < 10 || diff(m12, cb) <= 17) &&
                    low_volume && diff(cb, x.C(b - 1)) <= 10 && diff(cb, 5) >= x.L(b + 1) && above <= 2)
                    sell();
            } else if (low_volume && d24 > -2 && diff(x.C(b - 1), cb) <= 15 && add(cb, 5) <= x.H(b + 1) && below <= 2) {
                buy();
            }
        } else {
            // The falling case mirrored: highs and lows, the signs of the differences, and buy and
            // sell change places, so a changed limit usually concerns both halves.
            if ((x.H(b - 1) >= m12p && x.H(b - 2) >= m12p) || diff(m12, x.H(b)) >= 10 || diff(m12, cb) < -5) {
                if (diff(cb, m12) >= -5 && diff(m12, m24) <= 40 && (diff(x.L(b), m12) < 10 || diff(cb, m12) <= 17) &&
                    low_volume && diff(x.C(b - 1), cb) <= 10 && add(cb, 5) <= x.H(b + 1) && below <= 2)
                    buy();
            } else if (low_volume && d24 < 2 && diff(cb, x.C(b - 1)) <= 15 && diff(cb, 5) >= x.L(b + 1) && above <= 2) {
                sell();
            }
        }
    }

    tp_cci_series(v, state, 9);
    const auto& cci = state.cci_values;
    auto CCI = [&](int i) { return cci[size_t(i)]; };
    const bool tt = tp_top_test(v, state, b);
    const bool bt = tp_bottom_test(v, state, b);

    // A higher high on a weaker CCI sells: a fall from 160 to 150 passes, one from 150 to 140
    // misses the limit of 145.
    if (x.H(b) > x.H(b - 1) && !top && CCI(b - 1) > CCI(b) && CCI(b) >= 145 && tt) sell();
    if (x.L(b) < x.L(b - 1) && !bottom && CCI(b - 1) < CCI(b) && CCI(b) <= -145 && bt) buy();
    if (CCI(b) >= 150 && tp_mean_close(v, 12, b - 1) >= tp_mean_close(v, 12, b) && tt && !top) sell();
    if (CCI(b) <= -150 && tp_mean_close(v, 12, b - 1) <= tp_mean_close(v, 12, b) && bt && !bottom) buy();
    // These two look at the confirming bar and skip the swing tests; an extreme CCI is enough when
    // average volume is 450 or less.
    if (CCI(b + 1) >= 195 && !top && avg_volume_20(v, b + 1) <= 450) sell();
    if (CCI(b + 1) <= -195 && !bottom && avg_volume_20(v, b + 1) <= 450) buy();

    // Divergences against the extremes of b - 14 to b - 4; the first of equal extremes stays.
    {
        float high = 0, low = kNoLow;
        int hp = 0, lp = 0;
        for (int k = b - 14; k <= b - 4; ++k) {
            if (x.H(k) > high) high = x.H(k), hp = k;
            if (x.L(k) < low) low = x.L(k), lp = k;
        }
        // The searched range ends at b - 4, so the three bars just before b cannot be the extreme
        // compared with.
        if (x.H(b) > x.H(hp) && !top && CCI(hp) > CCI(b) && CCI(b) >= 82 && tt) sell();
        if (x.L(b) < x.L(lp) && !bottom && CCI(lp) < CCI(b) && CCI(b) <= -82 && bt) buy();
    }
    // The high of the rising and the low of the falling candles of b - 5 to b - 1.
    {
        float up_high = 0, down_low = kNoLow;
        int up = 0, dp = 0;
        for (int k = b - 5; k <= b - 1; ++k) {
            if (x.C(k) >= x.O(k) && x.H(k) > up_high) up_high = x.H(k), up = k;
            if (x.O(k) >= x.C(k) && x.L(k) < down_low) down_low = x.L(k), dp = k;
        }
        // The tests on up_high and down_low show that a candle was found, and they must stand
        // before V(up) and V(dp), which would otherwise read position 0. The sell wants less
        // volume than that candle had, the buy more.
        if (x.H(b) >= up_high && !top && up_high > 0 && vb < x.V(up) && tt) sell();
        if (x.L(b) <= down_low && !bottom && down_low < kNoLow && vb > x.V(dp) && bt) buy();
    }

    const int c1 = b + 1;  // the confirming bar
    const float O1 = x.O(c1), H1 = x.H(c1), L1 = x.L(c1), C1 = x.C(c1), V1 = x.V(c1);
    // Buys a quiet dip in an uptrend: volume at most 65 % of both means while the 12-bar mean
    // still rises from b to c1. It checks no flag, so it can replace an earlier sell.
    if ((tp_candle_letter(v, c1) == 'D' || O1 > C1) && tp_trend_letter(v, c1) == 'U' && C1 <= add(m12, 20) &&
        V1 <= times(0.65, s20) && V1 <= times(0.65, s10) && tp_mean_close(v, 12, c1) > tp_mean_close(v, 12, b) &&
        x.H(b) > tp_mean_close(v, 12, b) && x.H(b - 1) > tp_mean_close(v, 12, b - 1) &&
        x.H(b - 2) > tp_mean_close(v, 12, b - 2))
        buy();

    const float g = tp_mean_close(v, 20, c1);
    bool hugging_from_above = true, hugging_from_below = true;  // the closes of b - 7 to b near their mean
    for (int k = b - 7; k <= b; ++k) {
        const float mean = tp_mean_close(v, 20, k);
        hugging_from_above = hugging_from_above && x.C(k) >= diff(mean, 2) && diff(x.H(k), mean) <= 40;
        hugging_from_below = hugging_from_below && x.C(k) <= add(mean, 2) && diff(mean, x.L(k)) <= 40;
    }
    // With the mean at 100, an open of 105 and a close of 88 make a body of 17 that crosses it and
    // ends more than 10 below, which sells if the eight bars up to b kept close above their own
    // means.
    if (diff(O1, C1) >= 15 && O1 > g && C1 <= diff(g, 10) && hugging_from_above) sell();
    if (diff(C1, O1) >= 15 && O1 < g && C1 >= add(g, 10) && hugging_from_below) buy();
    const float mean20_b = tp_mean_close(v, 20, b);
    // Here the open may lie on either side of the mean, but the mean itself must have moved by 2
    // since b. The shadow beyond the close may reach 10, or more while it stays under a quarter of
    // the body: a body of 48 allows just under 12.
    if (diff(O1, C1) >= 14 && diff(C1, g) <= -10 &&
        (diff(C1, L1) <= 10 || single(double(diff(O1, C1)) / 4) > diff(C1, L1)) && diff(mean20_b, g) >= 2 &&
        diff(g, H1) <= 30)
        sell();
    if (diff(C1, O1) >= 14 && diff(C1, g) >= 10 &&
        (diff(H1, C1) <= 10 || single(double(diff(C1, O1)) / 4) > diff(H1, C1)) && diff(mean20_b, g) <= -2 &&
        diff(L1, g) <= 30)
        buy();

    // Climaxes set the answer without a flag; the buying climax, last, overrides everything.
    float high = 0, low = kNoLow;
    for (int k = b - 7; k <= b - 1; ++k) {
        high = std::max(high, x.H(k));
        low = std::min(low, x.L(k));
    }
    // Either mean is enough, yet the floor of 1500 in both climax tests still holds: with both
    // means at 600, a volume of 1080 is heavy but does not suffice.
    const bool heavy = vb >= times(1.8, s20) || vb >= times(1.8, s10);
    // Each climax needs its own flag clear, so it acts only where that side has not signalled
    // before. A 12-bar slope steeper than 6 in the direction of the move blocks it once the bar's
    // time is past 900.
    if (x.L(b) <= low && !bottom && heavy && diff(x.C(b), x.L(b)) >= 10 && bt && vb >= 1500 && !(d12 < -6 && x.T(b) > 900))
        r = 1;
    if (x.H(b) >= high && !top && heavy && diff(x.H(b), x.C(b)) >= 10 && tt && vb >= 1500 && !(d12 > 6 && x.T(b) > 900))
        r = -1;
    return r;
}

}  // namespace kavo
