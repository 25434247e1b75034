#pragma once
// What a strategy run leaves on the main chart, in the chart's own terms: marks tied to a bar and
// price levels across the chart. Colours are red + 256 green + 65536 blue.

#include <QString>
#include <cstdint>
#include <vector>

namespace kavo {

// A figure a strategy drew at a bar, in bars and value units, placed anew with the view of each
// paint. x values count bars from the bar's candle; y values, the radius and the two values of a
// step line or bar line are in the area's value units.
struct FigureMark {
    enum class Kind : uint8_t {
        Text = 2,
        Line,      // a segment, or extended beyond point 1 (extend1) or point 2 (extend2)
        Box,
        StepLine,  // y1 the bar's value, y2 the previous bar's
        Circle,    // shape 0 the circle; any other the arc, a negative angle adding its radius
        Ellipse,   // shape 0 the ellipse, 1 the arc, any other nothing
        BarLine,   // a box one slot wide between y1 and y2
    };
    Kind kind = Kind::Line;
    int bar = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double radius = 0, angle1 = 0, angle2 = 0, ratio = 1;
    int extend1 = 0, extend2 = 0;
    int fill = 0;   // 1 filled
    int shape = 0;
    int pen_width = 1, pen_style = 0;
    uint32_t colour = 0;
    int font_size = 9;
    bool bold = false, italic = false;
    QString text, font;
    bool operator==(const FigureMark&) const = default;
};

struct BarMark {
    enum class Kind : uint8_t {
        Text,       // a text above the bar's high or below its low
        BarColour,  // the bar's candle painted over in other colours
        Figure,     // a drawing statement's figure
    };
    Kind kind = Kind::Text;
    int bar = 0;
    uint32_t colour = 0;  // the text's, or the candle body's
    bool above = false;
    QString text;
    bool outline = false;
    uint32_t outline_colour = 0;
    uint32_t wick_colour = 0;
    FigureMark figure;
};

// What a pane that shows the program indicator draws: its figures and their value range.
struct PaneFigures {
    std::vector<FigureMark> figures;
    float lowest = 0, highest = 0;
};

// One line of a value read-out: hidden, or its text in its own colour or the read-out's.
struct ValueReadout {
    bool visible = false;
    QString text;
    bool own_colour = false;
    uint32_t colour = 0;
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
