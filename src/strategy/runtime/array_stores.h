#pragma once
// The stores the array built-ins share besides the strategy arrays themselves: the array value
// of the last array built-in with its cell numbers, and the anchors of the support and pressure
// lines. None is ever cleared as a whole; each built-in writes only the cells it names.

#include <array>
#include <cstdint>

namespace kavo {

inline constexpr int kArrayResultLast = 351;  // cells 0 to 351; 1 to 251 reach an array

using ArrayResult = std::array<float, kArrayResultLast + 1>;
using ArrayCellIndex = std::array<int16_t, kArrayResultLast + 1>;

inline constexpr int kAnchorLast = 50;  // entries 0 to 50 per list

// The swing points one support and pressure call placed in its virtual chart; rebuilt by every
// call before it is read.
struct SupportPressureAnchors {
    std::array<float, kAnchorLast + 1> pressure_x{};
    std::array<float, kAnchorLast + 1> pressure_y{};
    std::array<float, kAnchorLast + 1> support_x{};
    std::array<float, kAnchorLast + 1> support_y{};
};

}  // namespace kavo
