#pragma once
// The colours the pane tests expect, written out here rather than taken from the painters, with
// red in the low byte as the panes store them.

#include <cstdint>

namespace kavo::testing {

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r + 256 * g + 65536 * b; }

inline constexpr uint32_t kRed = rgb(255, 0, 0);
inline constexpr uint32_t kDarkRed = rgb(128, 0, 0);
inline constexpr uint32_t kGreen = rgb(0, 128, 0);
inline constexpr uint32_t kYellow = rgb(255, 255, 0);
inline constexpr uint32_t kOrange = rgb(255, 128, 64);
inline constexpr uint32_t kCyan = rgb(0, 255, 255);
inline constexpr uint32_t kSkyBlue = rgb(0, 128, 255);
inline constexpr uint32_t kGrey = rgb(192, 192, 192);

}  // namespace kavo::testing
