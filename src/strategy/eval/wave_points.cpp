#include "strategy/eval/wave_points.h"

#include "strategy/eval/calc_frame.h"

namespace kavo {

using namespace calc;

Result<float> nth_wave_point(const PeriodWindows& w, int s, int kind, int n, int r, int field) {
    if (s < 0 || s >= kMinuteSlots)
        return run_error(RunFault::Subscript, QStringLiteral("minute slot %1 outside D to M").arg(s));
    const WindowView& v = w.minute[size_t(s)];
    const bool highs = kind == 1;
    const int plane = highs ? kHigh : kLow;
    // The scan goes down to one below the oldest bar of a window that is not full.
    const int lowest = kNewestPosition - v.count();
    int found = 0;
    int p = kNewestPosition - r;
    while (p >= lowest) {
        if (p > kNewestPosition) return position_error(p);
        if (p - r < 0) return position_error(p - r);
        const float x = v.at(p, plane);
        bool wave = true;
        // Equal values leave p a wave point, so each bar of a flat top counts.
        for (int j = p - r; j <= p + r; ++j)
            if (j != p && (highs ? v.at(j, plane) > x : v.at(j, plane) < x)) wave = false;
        if (wave) ++found;
        if (found == n) break;
        if (wave) p -= r;
        --p;
    }

    if (field < 1 || field > 9) return 0.0f;
    if (field == 3) return float(kNewestPosition - p);
    if (!positions_ok(p, p)) return position_error(p);
    const float o = v.at(p, kOpen), h = v.at(p, kHigh), l = v.at(p, kLow), c = v.at(p, kClose);
    const bool rising = c > o;
    switch (field) {
    case 1: return h;
    case 2: return l;
    case 4: return v.at(p, kMinuteVolume);
    case 5: return single(double(h) - (rising ? c : o));
    case 6: return single(double(rising ? o : c) - l);
    case 7:
        if (p < 1) return position_error(p - 1);
        return single(double(c) - v.at(p - 1, kClose));
    case 8: return c;
    default: return o;
    }
}

}  // namespace kavo
