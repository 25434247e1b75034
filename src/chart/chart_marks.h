#pragma once
// What a strategy run leaves on the main chart, in the chart's own terms: marks tied to a bar and
// price levels across the chart. Colours are red + 256 green + 65536 blue.

#include <QString>
#include <cstdint>

namespace kavo {

struct BarMark {
    enum class Kind : uint8_t {
        Text,       // a text above the bar's high or below its low
        BarColour,  // the bar's candle painted over in other colours
    };
    Kind kind = Kind::Text;
    int bar = 0;
    uint32_t colour = 0;  // the text's, or the candle body's
    bool above = false;
    QString text;
    bool outline = false;
    uint32_t outline_colour = 0;
    uint32_t wick_colour = 0;
};

// A price marker at the chart's right edge, with an optional line across the chart.
struct PriceLevelMark {
    int style = 0;  // pen style 0 solid to 6 inside solid
    bool line = false;
    bool price_text = false;
    uint32_t colour = 0;
    float price = 0;
};

}  // namespace kavo
