#pragma once
// Four lanes of a calculator's batch at once (GCC vector types). Every lane does each operation
// of the per-bar code in its order and precision: element-wise IEEE arithmetic, the same
// rounding on every narrowing; a division by a whole number may be worked out another way that
// gives the same bits. For the calculators' own sources and their tests.

#include "strategy/eval/calc_frame.h"
#include "strategy/runtime/indicator_stores.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

// These helpers are inlined into their callers, so the vector ABI never matters.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kavo::calc {

using Float4 = float __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
constexpr int kVectorLanes = 4;
static_assert(kBatchLanes % kVectorLanes == 0);

[[gnu::always_inline]] inline Float4 load4(const float* p) {
    Float4 x;
    std::memcpy(&x, p, sizeof x);
    return x;
}
[[gnu::always_inline]] inline void store4(float* p, Float4 x) { std::memcpy(p, &x, sizeof x); }
[[gnu::always_inline]] inline Double4 wide(Float4 x) { return __builtin_convertvector(x, Double4); }
[[gnu::always_inline]] inline Float4 narrow(Double4 x) { return __builtin_convertvector(x, Float4); }

// Clang checks the vector calls of a lane body before it inlines the body into the wide unit's
// function, and refuses them there; its wide form keeps the division, which gives the same bits.
#if defined(__clang__)
inline constexpr bool kFusedLanes = false;
#else
inline constexpr bool kFusedLanes = true;
#endif
// For the bodies compiled for the wider unit, which always comes with the fused multiply-add;
// those are flattened, as a function for another unit cannot be always_inline.
//
// s / c rounded once, lane by lane, for a finite s and a whole number c from 1 to 2^48 whose
// `inverse` is 1 / c rounded once, without the division: s * inverse lies within two units of
// its last place of the quotient q, so the remainder c * product - s is a double, worked out
// exactly; the product minus remainder * inverse then lies within 2^-52 of a unit of q, while q
// lies at least a quarter unit / c from any midpoint of two doubles (s and c times a midpoint
// are both whole multiples of a quarter unit, and never equal), so both round alike; a zero keeps
// its sign. For quotients that are normal doubles or zero. An infinity or NaN would come out as
// NaN: the lanes make sure of their sums before they run, as a test here would lengthen the
// path from s to q.
[[gnu::target("avx2,fma")]] inline Double4 divide_by_whole(Double4 s, double c, double inverse) {
    const __m256d by = _mm256_set1_pd(c), inv = _mm256_set1_pd(inverse);
    const __m256d product = _mm256_mul_pd(s, inv);
    return _mm256_fnmadd_pd(_mm256_fmsub_pd(by, product, s), inv, product);
}
// wide() and narrow() for those bodies: the generic conversions, lowered before they are
// inlined, pass half of the lanes through memory.
[[gnu::target("avx2,fma")]] inline Double4 wide_fused(Float4 x) { return _mm256_cvtps_pd(x); }
[[gnu::target("avx2,fma")]] inline Float4 narrow_fused(Double4 x) { return _mm256_cvtpd_ps(x); }
// a * b + c rounded once; the same as rounding a * b first where that product is exact.
[[gnu::target("avx2,fma")]] inline Double4 multiply_add(double a, Double4 b, Double4 c) {
    return _mm256_fmadd_pd(_mm256_set1_pd(a), b, c);
}
// The conversions of the form a lane body is compiled for.
template <bool Fused>
[[gnu::always_inline]] inline Double4 widen_for(Float4 x) {
    if constexpr (Fused) return wide_fused(x);
    else return wide(x);
}
template <bool Fused>
[[gnu::always_inline]] inline Float4 narrow_for(Double4 x) {
    if constexpr (Fused) return narrow_fused(x);
    else return narrow(x);
}

}  // namespace kavo::calc

#pragma GCC diagnostic pop
