#pragma once
// Four lanes of a calculator's batch at once (GCC vector types). Every lane does each operation
// of the per-bar code in its order and precision: element-wise IEEE arithmetic, the same
// rounding on every narrowing. For the calculators' own sources and their tests.

#include "strategy/eval/calc_frame.h"
#include "strategy/runtime/indicator_stores.h"

#include <cstdint>
#include <cstring>

// These helpers are inlined into their callers, so the vector ABI never matters.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kavo::calc {

using Float4 = float __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
using Mask4 = int32_t __attribute__((vector_size(16)));
constexpr int kVectorLanes = 4;
static_assert(kBatchLanes % kVectorLanes == 0);

[[gnu::always_inline]] inline Float4 load4(const float* p) {
    Float4 x;
    std::memcpy(&x, p, sizeof x);
    return x;
}
[[gnu::always_inline]] inline Mask4 load4(const int32_t* p) {
    Mask4 x;
    std::memcpy(&x, p, sizeof x);
    return x;
}
[[gnu::always_inline]] inline void store4(float* p, Float4 x) { std::memcpy(p, &x, sizeof x); }
[[gnu::always_inline]] inline Double4 wide(Float4 x) { return __builtin_convertvector(x, Double4); }
[[gnu::always_inline]] inline Float4 narrow(Double4 x) { return __builtin_convertvector(x, Float4); }
[[gnu::always_inline]] inline Float4 canon4(Float4 x) {
    const Float4 quiet = {kQuietNaN, kQuietNaN, kQuietNaN, kQuietNaN};
    return x == x ? x : quiet;
}

}  // namespace kavo::calc

#pragma GCC diagnostic pop
