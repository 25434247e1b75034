#pragma once
// The steps of the support and pressure lines, for their own source and its tests: the anchors
// placed in the virtual chart, the lines found through them with their line checks, and the
// prices written out. Every failure is a false or an empty answer: the call that meets one stops
// and leaves the array value at 0.

#include "strategy/runtime/array_stores.h"
#include "strategy/runtime/period_windows.h"

#include <array>
#include <optional>

namespace kavo::support_pressure {

// What the lines of one call are worked out from: the price frame and the last index of each
// anchor list.
struct Frame {
    float base = 0;   // price at the foot of the plane, less 7.5 % of the range
    float scale = 0;  // plane units per price unit
    float close = 0;  // of the newest bar
    int pressure_last = 0;
    int support_last = 0;
};

// Entries 1 to count.
struct PriceList {
    std::array<float, kAnchorLast + 1> price{};
    int count = 0;
};

enum LineClass { Short = 0, Medium = 1, Long = 2 };

struct LineLists {
    std::array<PriceList, 3> pressure;  // by LineClass
    std::array<PriceList, 3> support;
};

// Whether the line through anchor k with slope s stands against the anchors after k (the wide
// checks from the one before k) up to n - 1; nullopt when the line's y is 0 at an anchor, or a
// deviation leaves the single range.
std::optional<bool> check_pressure_line(const SupportPressureAnchors& a, int k, int n, float s);
std::optional<bool> check_support_line(const SupportPressureAnchors& a, int k, int n, float s);
std::optional<bool> check_pressure_line_wide(const SupportPressureAnchors& a, int k, int n, float s);
std::optional<bool> check_support_line_wide(const SupportPressureAnchors& a, int k, int n, float s);

// The price frame of the hundred newest bars and both anchor lists, close anchors merged.
// False on a flat frame, an overflow, or more than 49 swing points of a kind.
bool place_anchors(const WindowView& window, SupportPressureAnchors& a, Frame& frame);

// The lines through the anchors, priced at the newest bar and filed by age, each list sorted
// with its copies dropped. False on a division by zero, an overflow or a 51st price in a list.
bool find_lines(const SupportPressureAnchors& a, const Frame& frame, LineLists& lists);

// The chosen classes into cells 1 on (support, highest first) and 101 on (pressure, lowest
// first); no other cell is touched.
void write_lines(const LineLists& lists, const std::array<bool, 3>& chosen, ArrayResult& out);

}  // namespace kavo::support_pressure
