#pragma once
// The exact floor under the indicator rule: what the calculators must work out for it and the
// language must read, bar by bar, and nothing more. At every bar the window is the newest
// min(bar, 250) bars (position 250 the bar itself, earlier positions 0); KD(9) and RSI(14) start
// their recursions afresh in each bar's window, and the rule reads K and D at entries 250 and
// 249, RSI at 250, and the 10- and 20-bar means at 250 and 249. Every operand is read back as
// the text of a single reads. The values are the calculators' bit for bit, for finite bars.
//
// How it avoids stepping every restarted recursion, keeping every bit:
// - KD's step is monotone in K and D (each a rounded division of a sum, and rounding to nearest
//   keeps order), so the states of a block of neighbouring starts lie between the two chains
//   started from the lowest and the highest of them. Once those two meet, bit for bit, every
//   chain of the block is the same from there on; one chain carried through all bars (found the
//   same way) gives their values. A block whose bounds do not meet in time steps each chain.
// - RSI's chains forget their start too slowly for that: they run side by side in wide lanes,
//   each its own 222 steps, and divide by 14 with a product and its exact remainder.

#include "bench_support.h"
#include "marketdata/bar_table.h"
#include "strategy/eval/entry_numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <vector>

namespace bench::exact {

inline constexpr int kNewest = 250;
inline constexpr int kKdLength = 9;
inline constexpr int kRsiLength = 14;
inline constexpr int kShort = 10;
inline constexpr int kLong = 20;
// Bars before row 1 read 0, as the positions of a window before its filled ones do.
inline constexpr int kPad = kNewest;
// Room after the last row for the lanes of a last, partial group.
inline constexpr int kTail = 32;

// The window's count at a bar: the runner's and the back-test's windows fill up to 250.
inline int window_count(int bar) { return std::min(bar, kNewest); }

// High, low, close and change of rows 1 to `count` of a bar table, indexed by row + kPad.
struct Planes {
    int count = 0;
    std::vector<float> high, low, close, change;
    explicit Planes(const kavo::BarTable& bars)
        : count(bars.count), high(size_t(kPad + bars.count + 1 + kTail)), low(high.size()), close(high.size()),
          change(high.size()) {
        for (int b = 1; b <= count; ++b) {
            high[size_t(b + kPad)] = bars(b, kavo::kBarHigh);
            low[size_t(b + kPad)] = bars(b, kavo::kBarLow);
            close[size_t(b + kPad)] = bars(b, kavo::kBarClose);
            change[size_t(b + kPad)] = bars(b, kavo::kBarChange);
        }
    }
};

// The values the rule reads at each bar from `first` to `last`, indexed by bar.
struct Values {
    std::vector<float> k, d, k_before, d_before;                      // KD(9) at entries 250, 249
    std::vector<float> rsi;                                           // RSI(14) at 250
    std::vector<float> short_now, short_before, long_now, long_before;  // MA(10), MA(20) at 250, 249
    explicit Values(int count)
        : k(size_t(count) + 1), d(k.size()), k_before(k.size()), d_before(k.size()), rsi(k.size()),
          short_now(k.size()), short_before(k.size()), long_now(k.size()), long_before(k.size()) {}
};

// ---- KD ------------------------------------------------------------------------------------

struct KdState {
    float k = 50, d = 50;
};
inline bool same(KdState a, KdState b) {
    return std::bit_cast<uint32_t>(a.k) == std::bit_cast<uint32_t>(b.k) &&
           std::bit_cast<uint32_t>(a.d) == std::bit_cast<uint32_t>(b.d);
}

// The raw stochastic of the 9 bars ending at each bar from 1 to `last`, and whether their
// range is flat (a flat window carries K and D). Bars up to 0 read 0: flat.
struct KdInputs {
    std::vector<float> rsv;
    std::vector<uint8_t> flat;
    KdInputs(const Planes& p, int last) : rsv(size_t(last) + 1), flat(size_t(last) + 1, 1) {
        for (int t = 1; t <= last; ++t) {
            float high = p.high[size_t(t + kPad)], low = p.low[size_t(t + kPad)];
            for (int b = t - kKdLength + 1; b < t; ++b) {
                high = std::max(high, p.high[size_t(b + kPad)]);
                low = std::min(low, p.low[size_t(b + kPad)]);
            }
            high = std::max(0.0f, high);
            low = std::min(999999.0f, low);
            flat[size_t(t)] = high == low;
            rsv[size_t(t)] = float((double(p.close[size_t(t + kPad)]) - low) / (double(high) - low) * 100.0);
        }
    }
    KdState step(KdState s, int t) const {
        if (flat[size_t(t)]) return s;
        const float k = float((double(s.k) + s.k + rsv[size_t(t)]) / 3.0);
        const float d = float((double(s.d) + s.d + k) / 3.0);
        return {k, d};
    }
};

// The bar after which a bar's KD recursion starts from 50: its window's position 3n + 4 (or
// the position before its count), bars up to 0 being flat.
inline int kd_seed_bar(int bar) {
    const int first = std::min(window_count(bar), 3 * kKdLength + 5);
    return std::max(0, bar - kNewest + first - 1);
}

// KD at entries 250 and 249 of every bar from `first` to `last`, 64 bars at a time.
inline void kd_values(const Planes& p, int first, int last, Values& out) {
    constexpr int kBlock = 64;
    const KdInputs in(p, last);
    // The carried chain, known at bars g_from to g_to.
    std::vector<KdState> g(size_t(last) + 1);
    int g_from = -1, g_to = -1;
    auto extend = [&](int to) {
        for (int t = g_to + 1; t <= to; ++t) g[size_t(t)] = in.step(g[size_t(t - 1)], t);
        g_to = std::max(g_to, to);
    };
    auto own_chain = [&](int bar) {
        KdState s;
        for (int t = kd_seed_bar(bar) + 1; t < bar; ++t) s = in.step(s, t);
        out.k_before[size_t(bar)] = s.k;
        out.d_before[size_t(bar)] = s.d;
        s = in.step(s, bar);
        out.k[size_t(bar)] = s.k;
        out.d[size_t(bar)] = s.d;
    };
    constexpr int kNeed = 2 * kKdLength;  // fewer bars: -1 at entries 240 to 250
    for (int b = first; b <= std::min(last, kNeed - 1); ++b)
        out.k[size_t(b)] = out.d[size_t(b)] = out.k_before[size_t(b)] = out.d_before[size_t(b)] = -1;
    for (int b0 = std::max(first, kNeed); b0 <= last; b0 += kBlock) {
        const int b1 = std::min(last, b0 + kBlock - 1);
        // The bounds of the block's chains, each joining at its seed.
        KdState lo, hi;
        int t = kd_seed_bar(b0), next = b0 + 1;
        while (next <= b1 && kd_seed_bar(next) == t) ++next;
        int met = -1;
        while (t < b1) {
            ++t;
            lo = in.step(lo, t);
            hi = in.step(hi, t);
            bool seeded = false;
            for (; next <= b1 && kd_seed_bar(next) == t; ++next) seeded = true;
            if (seeded) {
                lo = {std::min(lo.k, 50.0f), std::min(lo.d, 50.0f)};
                hi = {std::max(hi.k, 50.0f), std::max(hi.d, 50.0f)};
            }
            if (next > b1 && same(lo, hi)) {
                met = t;
                break;
            }
        }
        if (met < 0) {
            for (int b = b0; b <= b1; ++b) own_chain(b);
            continue;
        }
        // The block's one chain from where they met: the carried chain, or it takes its place.
        if (g_from >= 0 && g_from <= met) extend(met);
        if (g_from < 0 || g_from > met || !same(g[size_t(met)], lo)) {
            g_from = g_to = met;
            g[size_t(met)] = lo;
        }
        extend(b1);
        for (int b = b0; b <= b1; ++b) {
            if (b - 1 < met) {
                own_chain(b);
                continue;
            }
            out.k[size_t(b)] = g[size_t(b)].k;
            out.d[size_t(b)] = g[size_t(b)].d;
            out.k_before[size_t(b)] = g[size_t(b - 1)].k;
            out.d_before[size_t(b)] = g[size_t(b - 1)].d;
        }
    }
}

// ---- RSI -----------------------------------------------------------------------------------

// RSI(14) of one bar, step by step as the algorithm goes: the first means of the close
// differences at positions 15 to 28, then the smoothing over the change plane to 250, the value
// kept from the last entry whose averages do not add up to 0.
inline float rsi_of_bar(const Planes& p, int bar) {
    constexpr int n = kRsiLength, first = 2 * n;
    if (window_count(bar) < first) return -1;
    const auto at = [&](const std::vector<float>& plane, int position) {
        return plane[size_t(bar - kNewest + position + kPad)];
    };
    float gains = 0, losses = 0;
    for (int j = first - n + 1; j <= first; ++j) {
        const float d = float(double(at(p.close, j)) - at(p.close, j - 1));
        if (d >= 0) gains += d;
        else losses += -d;
    }
    float up = float(gains / double(n)), down = float(losses / double(n)), value = 50;
    for (int i = first; i <= kNewest; ++i) {
        if (i > first) {
            const double g = at(p.change, i);
            const double gain = g >= 0 ? g : 0.0, loss = g >= 0 ? 0.0 : -g;
            down = float((loss + (n - 1.0) * down) / n);
            up = float((double(up) * (n - 1.0) + gain) / n);
        }
        if (float(double(up) + down) != 0) value = float(double(up) / (double(up) + down) * 100.0);
    }
    return value;
}

namespace detail {

// s / 14 rounded once: s times the nearest double to 1/14 is within two units of the quotient's
// last place, the remainder 14 * product - s is then a double, worked out exactly, and taking
// it away at 1/14 gives the quotient rounded (it lies too far from a midpoint of two doubles for
// the product's last error to cross it). For quotients that are normal doubles or zero.
[[gnu::target("avx2,fma")]] inline __m256d divide_by_14(__m256d s) {
    const __m256d c = _mm256_set1_pd(14.0), inverse = _mm256_set1_pd(1.0 / 14.0);
    const __m256d product = _mm256_mul_pd(s, inverse);
    return _mm256_fnmadd_pd(_mm256_fmsub_pd(c, product, s), inverse, product);
}

// The averages of chains `bar` to `bar` + 15 at entry 250, from their first means, over the
// gains and losses of each bar (indexed by bar + kPad).
[[gnu::target("avx2,fma")]] inline void rsi_lanes(const double* gain, const double* loss, int bar, float* up,
                                                   float* down) {
    constexpr int kVectors = 4;
    const __m256d rest = _mm256_set1_pd(kRsiLength - 1.0);
    __m256d u[kVectors], dn[kVectors];
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
        u[v] = _mm256_cvtps_pd(_mm_loadu_ps(up + 4 * v));
        dn[v] = _mm256_cvtps_pd(_mm_loadu_ps(down + 4 * v));
    }
    // Step j of lane l reads bar bar + l - 221 + j.
    const int step0 = bar - (kNewest - 2 * kRsiLength) + 1 + kPad;
    for (int j = 0; j < kNewest - 2 * kRsiLength; ++j) {
#pragma GCC unroll 4
        for (int v = 0; v < kVectors; ++v) {
            const size_t at = size_t(step0 + j + 4 * v);
            // 13 times a single is exact, so the sum rounds once either way.
            u[v] = _mm256_cvtps_pd(_mm256_cvtpd_ps(divide_by_14(_mm256_fmadd_pd(rest, u[v], _mm256_loadu_pd(gain + at)))));
            dn[v] = _mm256_cvtps_pd(_mm256_cvtpd_ps(divide_by_14(_mm256_fmadd_pd(rest, dn[v], _mm256_loadu_pd(loss + at)))));
        }
    }
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
        _mm_storeu_ps(up + 4 * v, _mm256_cvtpd_ps(u[v]));
        _mm_storeu_ps(down + 4 * v, _mm256_cvtpd_ps(dn[v]));
    }
}

}  // namespace detail

// RSI(14) at entry 250 of every bar from `first` to `last`, 16 chains side by side; a chain
// whose averages end at 0 takes the value of an earlier entry, stepped again on its own.
inline void rsi_values(const Planes& p, int first, int last, Values& out) {
    constexpr int n = kRsiLength, kLanes = 16;
    // Gains and losses of the change plane; the first means' close differences.
    std::vector<double> gain(p.change.size()), loss(p.change.size());
    std::vector<float> rise(p.change.size()), fall(p.change.size());
    for (size_t i = 0; i < p.change.size(); ++i) {
        const double g = p.change[i];
        gain[i] = g >= 0 ? g : 0.0;
        loss[i] = g >= 0 ? 0.0 : -g;
        if (i == 0) continue;
        const float d = float(double(p.close[i]) - p.close[i - 1]);
        rise[i] = d >= 0 ? d : 0.0f;
        fall[i] = d >= 0 ? 0.0f : -d;
    }
    int b0 = first;
    for (; b0 <= last && window_count(b0) < 2 * n; ++b0) out.rsi[size_t(b0)] = -1;
    for (; b0 <= last; b0 += kLanes) {
        alignas(32) std::array<float, kLanes> up{}, down{};
        for (int l = 0; l < kLanes; ++l) {
            // Positions 15 to 28 of lane l's window.
            float gains = 0, losses = 0;
            for (int j = n + 1; j <= 2 * n; ++j) {
                const size_t at = size_t(b0 + l - kNewest + j + kPad);
                gains += rise[at];
                losses += fall[at];
            }
            up[size_t(l)] = float(gains / double(n));
            down[size_t(l)] = float(losses / double(n));
        }
        detail::rsi_lanes(gain.data(), loss.data(), b0, up.data(), down.data());
        for (int l = 0; l < kLanes && b0 + l <= last; ++l) {
            const double u = up[size_t(l)], dn = down[size_t(l)];
            if (float(u + dn) != 0) {
                out.rsi[size_t(b0 + l)] = float(u / (u + dn) * 100.0);
            } else {
                out.rsi[size_t(b0 + l)] = rsi_of_bar(p, b0 + l);
            }
        }
    }
}

// ---- averages ------------------------------------------------------------------------------

// The mean of the n closes ending at each bar from `from` to `to`, summed oldest first as a
// single, eight bars side by side.
inline void means(const Planes& p, int n, int from, int to, std::vector<float>& mean) {
    constexpr int kLanes = 8;
    for (int t0 = from; t0 <= to; t0 += kLanes) {
        float sum[kLanes] = {};
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < kLanes; ++l) sum[l] += p.close[size_t(t0 + l - n + 1 + j + kPad)];
        for (int l = 0; l < kLanes && t0 + l <= to; ++l) mean[size_t(t0 + l)] = float(double(sum[l]) / n);
    }
}

// MA(10) and MA(20) at entries 250 and 249 of every bar from `first` to `last`; 0 where the
// window holds fewer bars than they read.
inline void average_values(const Planes& p, int first, int last, Values& out) {
    std::vector<float> mean(size_t(last) + 1 + kTail);
    const auto pair = [&](int n, std::vector<float>& now, std::vector<float>& before) {
        means(p, n, std::max(0, first - 1), last, mean);
        for (int b = first; b <= last; ++b) {
            now[size_t(b)] = window_count(b) >= n ? mean[size_t(b)] : 0.0f;
            before[size_t(b)] = window_count(b) >= n + 1 ? mean[size_t(b - 1)] : 0.0f;
        }
    };
    pair(kShort, out.short_now, out.short_before);
    pair(kLong, out.long_now, out.long_before);
}

// ---- the rule ------------------------------------------------------------------------------

// The indicator program, then the trades on the cross; Vi counts the entries.
inline QList<kavo::TokenLine> rule_program() {
    QList<kavo::TokenLine> lines = bench::indicator_program();
    lines += {
        QStringLiteral("107|008|0340D"),                          // Vh = close
        QStringLiteral("017|0610D010020|014|104|009|105|021"),    // If MA(10) crosses MA(20) And Ve > Vf Then
        QStringLiteral("2504.空單平倉/1/Vh"),                      //   close the short at the close
        QStringLiteral("2501.多單建倉/1/Vh"),                      //   open a long
        QStringLiteral("108|008|108|000|0251"),                   //   Vi = Vi + 1
        QStringLiteral("020"),                                    // End If
        QStringLiteral("017|0610D010020|014|104|011|105|021"),    // If MA(10) crosses MA(20) And Ve < Vf Then
        QStringLiteral("2503.多單平倉/1/Vh"),                      //   close the long
        QStringLiteral("2502.空單建倉/1/Vh"),                      //   open a short
        QStringLiteral("108|008|108|000|0251"),                   //   Vi = Vi + 1
        QStringLiteral("020"),                                    // End If
    };
    return lines;
}

// The variables of the rule after its last bar: Va K, Vb D, Vc the KD crosses, Vd RSI, Ve and Vf
// the averages, Vg their crosses, Vh the close, Vi the entries.
struct Rule {
    std::array<float, 9> v{};
    int kd_crosses() const { return int(v[2]); }
    int entries() const { return int(v[8]); }
};

// The rule over bars `first` to `last` from their values, every operand read back.
inline Rule rule(const Planes& p, const Values& x, int first, int last) {
    using kavo::operand_read_back;
    Rule r;
    for (int b = first; b <= last; ++b) {
        const size_t i = size_t(b);
        r.v[0] = operand_read_back(x.k[i]);
        r.v[1] = operand_read_back(x.d[i]);
        const bool kd_valid = x.k[i] > 0;
        if ((x.k_before[i] >= x.d_before[i] && x.k[i] < x.d[i] && kd_valid) ||
            (x.k_before[i] <= x.d_before[i] && x.k[i] > x.d[i] && kd_valid))
            r.v[2] = r.v[2] + 1;
        r.v[3] = operand_read_back(x.rsi[i]);
        r.v[4] = operand_read_back(x.short_now[i]);
        r.v[5] = operand_read_back(x.long_now[i]);
        const bool crossed = (x.short_before[i] >= x.long_before[i] && x.short_now[i] < x.long_now[i]) ||
                             (x.short_before[i] <= x.long_before[i] && x.short_now[i] > x.long_now[i]);
        if (crossed) r.v[6] = r.v[6] + 1;
        r.v[7] = operand_read_back(p.close[i + kPad]);
        if (crossed) {
            const float e = operand_read_back(r.v[4]), f = operand_read_back(r.v[5]);
            if (e > f) r.v[8] = r.v[8] + 1;
            if (e < f) r.v[8] = r.v[8] + 1;
        }
    }
    return r;
}

// The whole floor: the values, then the rule.
inline Rule run(const Planes& p, int first, int last, Values& x) {
    kd_values(p, first, last, x);
    rsi_values(p, first, last, x);
    average_values(p, first, last, x);
    return rule(p, x, first, last);
}

}  // namespace bench::exact
