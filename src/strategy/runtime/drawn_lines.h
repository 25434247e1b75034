#pragma once
// The lines the user drew on the price chart, which strategies read by their number. The chart
// fills them; a runtime without drawn lines has none.

#include <array>
#include <cstddef>

namespace kavo {

inline constexpr int kDrawnLinesLast = 50;

struct DrawnLine {
    int kind = 0;  // how the chart draws it; the price at a bar does not depend on it
    int bar1 = 0;  // rows of the chart's bar table
    float price1 = 0;
    int bar2 = 0;
    float price2 = 0;
};

struct DrawnLines {
    int count = 0;
    std::array<DrawnLine, kDrawnLinesLast + 1> lines{};  // 1 to count; 0 unused

    const DrawnLine& line(int n) const { return lines[std::size_t(n)]; }
};

}  // namespace kavo
