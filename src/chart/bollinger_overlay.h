#pragma once
// The Bollinger band over the price chart: the 20-close mean and twice the deviation for the
// visible bars and three before them, drawn as yellow middle line and bands coloured by their
// width, with the four captions of the read-out beside the chart.

#include "chart/chart_figures.h"
#include "chart/chart_view.h"

#include <QString>
#include <array>
#include <optional>

namespace kavo {

// Rows 1 upwards follow the band's bars in order; row 0 is never written. A paint rewrites its
// rows only, so rows past the last keep what an earlier, longer paint left.
struct BollingerValues {
    static constexpr int kLastRow = 850;
    std::array<float, kLastRow + 1> mean{};
    std::array<float, kLastRow + 1> half_width{};  // twice the population deviation
    int bollinger_row_count = 0;                   // the row of the last drawn bar
};

struct BandPlace {
    double width = 0, height = 0;  // of the chart picture
    int last_bar = 0;
    double scale = 0, base = 0;  // price to height
};

// Computes the rows and draws the band; gives the captions " 上限: ", " 中線: ", " 下限: " and
// " 寬度: " of the newest bar, or nothing when the view holds too many bars, which leaves the
// row count, the picture and the captions as they were.
std::optional<std::array<QString, 4>> paint_bollinger(FigureCanvas& canvas, BollingerValues& values,
                                                      const BarTable& bars, const ChartView& view,
                                                      const BandPlace& place);

// The captions of a row, with arrows against the row before it when `arrows`.
std::array<QString, 4> bollinger_captions(const BollingerValues& values, int row, bool arrows);

// The captions for the cross-hair in a bar slot (counted from the right edge). Slots left of
// the second row have no row to compare with and show the first row without arrows; before the
// first paint the captions are empty.
std::array<QString, 4> bollinger_readout(const BollingerValues& values, int slot, int right_margin);

}  // namespace kavo
