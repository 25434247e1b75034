#pragma once
// Single-precision steps for the inner loops of the calculators.

#include <limits>

namespace kavo {

// to_single, inline for the inner loops: the nearest float (the cast rounds to nearest and
// gives an infinity beyond the float range), every NaN the one quiet NaN.
constexpr float kQuietNaN = std::numeric_limits<float>::quiet_NaN();
inline float canon(float f) { return f == f ? f : kQuietNaN; }
inline float single(double v) { return canon(static_cast<float>(v)); }
// The same rounding without the NaN rule, for values that only feed the next step of a
// recursion: a NaN stays a NaN through every step, whatever its bits, and every store and
// answer goes through canon().
inline float raw(double v) { return static_cast<float>(v); }

}  // namespace kavo
