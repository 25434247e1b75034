#pragma once
// Colour numbers as the chart keeps them in its settings, panes and figures: red in the low byte,
// then green, then blue.

#include <cstdint>

namespace kavo {

constexpr uint32_t chart_rgb(uint32_t r, uint32_t g, uint32_t b) { return r + 256 * g + 65536 * b; }

inline constexpr uint32_t kWhite = chart_rgb(255, 255, 255);
inline constexpr uint32_t kRed = chart_rgb(255, 0, 0);
inline constexpr uint32_t kGreen = chart_rgb(0, 255, 0);
inline constexpr uint32_t kDarkGreen = chart_rgb(0, 128, 0);
inline constexpr uint32_t kYellow = chart_rgb(255, 255, 0);
inline constexpr uint32_t kCyan = chart_rgb(0, 255, 255);
inline constexpr uint32_t kMagenta = chart_rgb(255, 0, 255);

}  // namespace kavo
