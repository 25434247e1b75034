/*
 * Translates what a strategy run recorded into the types the chart draws. Records of the action
 * log are visited bar by bar through MarkOfRecord, while the entries of a pane's plot are decoded
 * by position in figure_of_plot_entry. In both paths an empty optional means there is nothing to
 * draw, and the collecting loops leave it out. The value readout and the price levels are built
 * directly from their own tables.
 */
#include "app/run_marks.h"

#include "common/basic_number.h"
#include "strategy/program/function_codes.h"

#include <algorithm>

namespace kavo {

namespace {

// An unknown code becomes a line here, whereas figure_of_plot_entry drops the entry.
FigureMark::Kind figure_kind(int code) {
    using Kind = FigureMark::Kind;
    switch (code) {
        case fn::DrawText: return Kind::Text;
        case fn::DrawRectangle: return Kind::Box;
        case fn::DrawStepLine: return Kind::StepLine;
        case fn::DrawCircle: return Kind::Circle;
        case fn::DrawEllipse: return Kind::Ellipse;
        case fn::DrawBarLine: return Kind::BarLine;
        case fn::DrawLine:
        default: return Kind::Line;
    }
}

// A visitor with one overload per record type; a type added to ActionRecord needs its own here.
// std::visit hands over just the record, so the bar travels as a field.
struct MarkOfRecord {
    int bar;

    std::optional<BarMark> operator()(const TextMarkRecord& r) const {
        if (!r.colour.drawn) return std::nullopt;
        BarMark mark;
        mark.bar = bar;
        mark.kind = BarMark::Kind::Text;
        mark.colour = *r.colour.drawn;
        mark.above = r.position == u'U';
        // A "/" for the position was taken for the text's, as the record's text read.
        mark.text = r.position == u'/' ? u'/' + r.text : r.text;
        return mark;
    }
    std::optional<BarMark> operator()(const BarColourRecord& r) const {
        // All three colours must be readable, the outline's too when the outline flag is off.
        if (!r.body.drawn || !r.outline_colour.drawn || !r.wick.drawn) return std::nullopt;
        BarMark mark;
        mark.bar = bar;
        mark.kind = BarMark::Kind::BarColour;
        mark.colour = *r.body.drawn;
        mark.outline = r.outline == u"1";
        mark.outline_colour = *r.outline_colour.drawn;
        mark.wick_colour = *r.wick.drawn;
        return mark;
    }
    std::optional<BarMark> operator()(const FigureRecord& r) const {
        // Each of the eight numbers has to be drawable whatever the figure's kind, so one bad
        // number drops the figure even where its kind has no use for it.
        for (const MarkNumber* n : {&r.x1, &r.y1, &r.x2, &r.y2, &r.radius, &r.angle1, &r.angle2, &r.ratio}) {
            if (!n->drawn()) return std::nullopt;
        }
        BarMark mark;
        mark.bar = bar;
        mark.kind = BarMark::Kind::Figure;
        FigureMark& m = mark.figure;
        m.kind = figure_kind(r.code);
        m.bar = bar;
        m.x1 = r.x1.value, m.y1 = r.y1.value, m.x2 = r.x2.value, m.y2 = r.y2.value;
        m.radius = r.radius.value, m.angle1 = r.angle1.value, m.angle2 = r.angle2.value, m.ratio = r.ratio.value;
        m.extend1 = r.extend1, m.extend2 = r.extend2;
        m.fill = r.fill, m.shape = r.shape;
        m.pen_width = r.pen_width, m.pen_style = r.pen_style;
        // Keeps the low 24 bits; a colour of -1 becomes 0xFFFFFF.
        m.colour = uint32_t(r.colour) & 0xFFFFFFu;
        m.font_size = r.font_size;
        m.bold = r.bold == 1, m.italic = r.italic == 1;
        m.text = r.text, m.font = r.font;
        return mark;
    }
};

}  // namespace

std::optional<BarMark> bar_mark_of_record(int bar, const ActionRecord& record) { return std::visit(MarkOfRecord{bar}, record); }

// Entry 0 holds the figure's code and entry 1 its bar; the meaning of the rest depends on the
// code, so each case must follow the order in which that figure was stored.
std::optional<FigureMark> figure_of_plot_entry(const ProgramPlot& plot, const PlotEntry& e) {
    using Kind = FigureMark::Kind;
    FigureMark m;
    m.bar = int(e[1]);
    // Converting a double outside the range of int is undefined, so it is clamped first:
    // 3000000000 gives 2147483647.
    auto whole = [](double v) { return int(std::clamp(v, -2147483648.0, 2147483647.0)); };
    // The way through int64_t lets a negative colour wrap, -1 to 0xFFFFFF; a direct conversion of
    // a negative double to unsigned is undefined.
    auto colour = [&](double v) { return uint32_t(int64_t(v)) & 0xFFFFFFu; };
    switch (int(e[0])) {
        case fn::DrawLine:
            m.kind = Kind::Line;
            m.x1 = e[2], m.y1 = e[3], m.x2 = e[4], m.y2 = e[5];
            // The extensions are stored apart and in reverse: entry 6 is for the second end, entry
            // 10 for the first.
            m.extend2 = whole(e[6]), m.extend1 = whole(e[10]);
            m.pen_width = whole(e[7]), m.pen_style = whole(e[8]), m.colour = colour(e[9]);
            return m;
        case fn::DrawRectangle:
            m.kind = Kind::Box;
            m.x1 = e[2], m.y1 = e[3], m.x2 = e[4], m.y2 = e[5];
            m.fill = whole(e[6]);
            m.pen_width = whole(e[7]), m.pen_style = whole(e[8]), m.colour = colour(e[9]);
            return m;
        case fn::DrawStepLine:
            m.kind = Kind::StepLine;
            // A step line stores just two heights; x1 and x2 keep their defaults.
            m.y1 = e[2], m.y2 = e[3];
            m.pen_width = whole(e[4]), m.pen_style = whole(e[5]), m.colour = colour(e[6]);
            return m;
        case fn::DrawCircle:
        case fn::DrawEllipse: {
            // Both figures share entries 2 to 6. The ellipse has its ratio at 7, which moves pen,
            // colour and shape one place on: the shape is at 10 for a circle and at 11 for an
            // ellipse.
            const bool circle = int(e[0]) == fn::DrawCircle;
            m.kind = circle ? Kind::Circle : Kind::Ellipse;
            m.x1 = e[2], m.y1 = e[3], m.radius = e[4];
            m.angle1 = e[5], m.angle2 = e[6];
            if (circle) {
                m.pen_width = whole(e[7]), m.pen_style = whole(e[8]), m.colour = colour(e[9]), m.shape = whole(e[10]);
                // A pane keeps the program's angles; a sector is drawn as the log replays it.
                if (m.shape != 0 && m.shape != 1) m.angle1 = -m.angle1, m.angle2 = -m.angle2;
            } else {
                m.ratio = e[7];
                m.pen_width = whole(e[8]), m.pen_style = whole(e[9]), m.colour = colour(e[10]), m.shape = whole(e[11]);
            }
            return m;
        }
        case fn::DrawText:
            m.kind = Kind::Text;
            m.x1 = e[2], m.y1 = e[3];
            // Entries hold only numbers, so text and font name are stored as indexes into the
            // plot's texts.
            m.text = plot.text(whole(e[4]));
            m.font_size = whole(e[5]), m.bold = whole(e[6]) == 1, m.italic = whole(e[7]) == 1;
            m.colour = colour(e[8]);
            m.font = plot.text(whole(e[9]));
            return m;
        case fn::DrawBarLine:
            m.kind = Kind::BarLine;
            m.y1 = e[2], m.y2 = e[3], m.fill = whole(e[4]), m.colour = colour(e[5]);
            return m;
        default: return std::nullopt;
    }
}

PaneFigures pane_figures_of(const ProgramPlot& plot, int pane) {
    PaneFigures out;
    if (pane < 0 || pane >= kPlotPanes) return out;
    const int n = plot.count(pane);
    out.figures.reserve(size_t(n));
    // Plot entries count from 1. Dropped entries make the list shorter than n, but the lowest and
    // highest values below come from the plot, not from the figures kept.
    for (int e = 1; e <= n; ++e) {
        if (std::optional<FigureMark> m = figure_of_plot_entry(plot, plot.entry(pane, e))) out.figures.push_back(std::move(*m));
    }
    out.lowest = plot.lowest(pane);
    out.highest = plot.highest(pane);
    return out;
}

std::vector<BarMark> bar_marks_of_log(const ActionLog& log, int first_bar, int last_bar) {
    std::vector<BarMark> marks;
    // The range is cut to the bars a log can hold, both ends included; a first bar after the last
    // gives an empty list.
    first_bar = std::max(first_bar, 0);
    last_bar = std::min(last_bar, kBarCapacity);
    for (int bar = first_bar; bar <= last_bar; ++bar) {
        for (const ActionRecord& record : log.records(bar)) {
            if (std::optional<BarMark> mark = bar_mark_of_record(bar, record)) marks.push_back(std::move(*mark));
        }
    }
    return marks;
}

std::array<ValueReadout, 3> shown_value_readout(const ShownValueTable& table, int area, int bar, int view_last_bar) {
    std::array<ValueReadout, 3> out;
    if (area < -1 || area > 2) return out;
    for (int i = 0; i < 3; ++i) {
        // Each area owns three series in a row: area -1 has 0 to 2, area 0 has 3 to 5 and area 2
        // has 9 to 11.
        const int series = 3 * (area + 1) + i;
        const int count = table.count(series);
        // A series is aligned by its end, its last row belonging to view_last_bar. With 100 rows
        // and a last bar of 250, bar 248 reads row 98; bar 150 would give row 0 and leaves the
        // line hidden.
        const int row = count + bar - view_last_bar;
        if (count == 0 || row < 1 || row > count) continue;
        ValueReadout& line = out[size_t(i)];
        line.visible = true;
        const float v = table.value(series, row);
        line.text = table.name(series) + QStringLiteral("  ") + single_text(v);
        // The arrow compares with the row before, so the first row has none, and neither has an
        // unchanged value.
        if (row > 1) {
            const float before = table.value(series, row - 1);
            if (v > before) line.text += u'↑';
            else if (v < before) line.text += u'↓';
        }
        // Only area -1 takes the colour from the table; elsewhere own_colour keeps its default.
        if (area == -1) {
            line.own_colour = true;
            line.colour = table.colour(series);
        }
    }
    return out;
}

std::vector<PriceLevelMark> price_levels_of(const std::vector<PriceMarker>& markers) {
    std::vector<PriceLevelMark> levels;
    levels.reserve(markers.size());
    // The values are matched by position, so their order must follow the members of
    // PriceLevelMark.
    for (const PriceMarker& m : markers) levels.push_back({m.style, m.line, m.price_text, m.colour, m.price});
    return levels;
}

}  // namespace kavo
