#include "strategy/runner/run_marks.h"

#include "common/basic_number.h"
#include "strategy/program/function_codes.h"

#include <algorithm>

namespace kavo {

namespace {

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
        m.colour = uint32_t(r.colour) & 0xFFFFFFu;
        m.font_size = r.font_size;
        m.bold = r.bold == 1, m.italic = r.italic == 1;
        m.text = r.text, m.font = r.font;
        return mark;
    }
};

}  // namespace

std::optional<BarMark> bar_mark_of_record(int bar, const ActionRecord& record) { return std::visit(MarkOfRecord{bar}, record); }

FigureMark figure_of_plot_entry(const ProgramPlot& plot, const PaneFigure& entry) {
    FigureMark m = entry.figure;
    if (m.kind == FigureMark::Kind::Text) {
        m.text = plot.text(entry.text_slot);
        m.font = plot.text(entry.font_slot);
    }
    // A pane keeps the program's angles; a sector is drawn as the log replays it.
    if (m.kind == FigureMark::Kind::Circle && m.shape != 0 && m.shape != 1) m.angle1 = -m.angle1, m.angle2 = -m.angle2;
    return m;
}

PaneFigures pane_figures_of(const ProgramPlot& plot, int pane) {
    PaneFigures out;
    if (pane < 0 || pane >= kPlotPanes) return out;
    const int n = plot.count(pane);
    out.figures.reserve(size_t(n));
    for (int e = 1; e <= n; ++e) out.figures.push_back(figure_of_plot_entry(plot, plot.entry(pane, e)));
    out.lowest = plot.lowest(pane);
    out.highest = plot.highest(pane);
    return out;
}

std::vector<BarMark> bar_marks_of_log(const ActionLog& log, int first_bar, int last_bar) {
    std::vector<BarMark> marks;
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
        const int series = 3 * (area + 1) + i;
        const int count = table.count(series);
        const int row = count + bar - view_last_bar;
        if (count == 0 || row < 1 || row > count) continue;
        ValueReadout& line = out[size_t(i)];
        line.visible = true;
        const float v = table.value(series, row);
        line.text = table.name(series) + QStringLiteral("  ") + single_text(v);
        if (row > 1) {
            const float before = table.value(series, row - 1);
            if (v > before) line.text += u'↑';
            else if (v < before) line.text += u'↓';
        }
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
    for (const PriceMarker& m : markers) levels.push_back({m.style, m.line, m.price_text, m.colour, m.price});
    return levels;
}

}  // namespace kavo
