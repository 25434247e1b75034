#include "app/run_marks.h"

#include "common/basic_number.h"
#include "strategy/program/function_codes.h"

#include <algorithm>

namespace kavo {

namespace {

// A colour as the statements write it: a whole decimal number of 32 bits; its low 24 bits count.
std::optional<uint32_t> colour_of(const QString& text) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    if (!ok || v < INT32_MIN || v > UINT32_MAX) return std::nullopt;
    return uint32_t(v) & 0xFFFFFFu;
}

std::optional<double> number_of(const QString& text) { return read_number(text); }

std::optional<int> whole_of(const QString& text) {
    const std::optional<double> v = read_number(text);
    if (!v) return std::nullopt;
    const std::optional<int32_t> w = to_int32(*v);
    if (!w) return std::nullopt;
    return int(*w);
}

// Records of types 2 to 8: fields after the type, in the order the statements log them.
std::optional<FigureMark> figure_of_fields(int bar, const QStringList& f) {
    using Kind = FigureMark::Kind;
    FigureMark m;
    m.bar = bar;
    bool ok = true;
    auto num = [&](int k, double& out) {
        const auto v = number_of(f[k]);
        if (!v) ok = false;
        else out = *v;
    };
    auto whole = [&](int k, int& out) {
        const auto v = whole_of(f[k]);
        if (!v) ok = false;
        else out = *v;
    };
    auto colour = [&](int k) {
        const auto v = colour_of(f[k]);
        if (!v) ok = false;
        else m.colour = *v;
    };
    auto pen = [&](int k) {
        whole(k, m.pen_width);
        whole(k + 1, m.pen_style);
        colour(k + 2);
    };
    const QString& type = f[0];
    if (type == u"2" && f.size() == 9) {
        m.kind = Kind::Text;
        num(1, m.x1);
        num(2, m.y1);
        m.text = unescape_record_text(f[3]);
        whole(4, m.font_size);
        int bold = 0, italic = 0;
        whole(5, bold);
        whole(6, italic);
        m.bold = bold == 1;
        m.italic = italic == 1;
        m.font = unescape_record_text(f[7]);
        colour(8);
    } else if (type == u"3" && f.size() == 10) {
        m.kind = Kind::Line;
        num(1, m.x1), num(2, m.y1), num(3, m.x2), num(4, m.y2);
        whole(5, m.extend1), whole(6, m.extend2);
        pen(7);
    } else if (type == u"4" && f.size() == 9) {
        m.kind = Kind::Box;
        num(1, m.x1), num(2, m.y1), num(3, m.x2), num(4, m.y2);
        whole(5, m.fill);
        pen(6);
    } else if (type == u"5" && f.size() == 6) {
        m.kind = Kind::StepLine;
        num(1, m.y1), num(2, m.y2);
        pen(3);
    } else if (type == u"6" && f.size() == 10) {
        m.kind = Kind::Circle;
        num(1, m.x1), num(2, m.y1), num(3, m.radius), num(4, m.angle1), num(5, m.angle2);
        whole(6, m.shape);
        pen(7);
    } else if (type == u"7" && f.size() == 11) {
        m.kind = Kind::Ellipse;
        num(1, m.x1), num(2, m.y1), num(3, m.radius), num(4, m.angle1), num(5, m.angle2), num(6, m.ratio);
        whole(7, m.shape);
        pen(8);
    } else if (type == u"8" && f.size() == 5) {
        m.kind = Kind::BarLine;
        num(1, m.y1), num(2, m.y2);
        whole(3, m.fill);
        colour(4);
    } else {
        return std::nullopt;
    }
    if (!ok) return std::nullopt;
    return m;
}

}  // namespace

std::optional<BarMark> bar_mark_of_record(int bar, const QString& record) {
    const QStringList fields = record.split(u'/');
    BarMark mark;
    mark.bar = bar;
    if (fields[0] == u"1" && fields.size() >= 4) {
        const std::optional<uint32_t> colour = colour_of(fields[1]);
        if (!colour) return std::nullopt;
        mark.kind = BarMark::Kind::Text;
        mark.colour = *colour;
        mark.above = fields[2] == u"U";
        mark.text = fields.mid(3).join(u'/');
        return mark;
    }
    if (fields[0] == u"9" && fields.size() == 5) {
        const std::optional<uint32_t> body = colour_of(fields[1]), outline = colour_of(fields[3]),
                                      wick = colour_of(fields[4]);
        if (!body || !outline || !wick) return std::nullopt;
        mark.kind = BarMark::Kind::BarColour;
        mark.colour = *body;
        mark.outline = fields[2] == u"1";
        mark.outline_colour = *outline;
        mark.wick_colour = *wick;
        return mark;
    }
    if (std::optional<FigureMark> figure = figure_of_fields(bar, fields)) {
        mark.kind = BarMark::Kind::Figure;
        mark.figure = std::move(*figure);
        return mark;
    }
    return std::nullopt;
}

std::optional<FigureMark> figure_of_plot_entry(const ProgramPlot& plot, const PlotEntry& e) {
    using Kind = FigureMark::Kind;
    FigureMark m;
    m.bar = int(e[1]);
    auto whole = [](double v) { return int(std::clamp(v, -2147483648.0, 2147483647.0)); };
    auto colour = [&](double v) { return uint32_t(int64_t(v)) & 0xFFFFFFu; };
    switch (int(e[0])) {
        case fn::DrawLine:
            m.kind = Kind::Line;
            m.x1 = e[2], m.y1 = e[3], m.x2 = e[4], m.y2 = e[5];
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
            m.y1 = e[2], m.y2 = e[3];
            m.pen_width = whole(e[4]), m.pen_style = whole(e[5]), m.colour = colour(e[6]);
            return m;
        case fn::DrawCircle:
        case fn::DrawEllipse: {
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
    for (int e = 1; e <= n; ++e) {
        if (std::optional<FigureMark> m = figure_of_plot_entry(plot, plot.entry(pane, e))) out.figures.push_back(std::move(*m));
    }
    out.lowest = plot.lowest(pane);
    out.highest = plot.highest(pane);
    return out;
}

std::vector<BarMark> bar_marks_of_log(const ActionLog& log, int first_bar, int last_bar) {
    std::vector<BarMark> marks;
    first_bar = std::max(first_bar, 0);
    last_bar = std::min(last_bar, kBarCapacity);
    for (int bar = first_bar; bar <= last_bar; ++bar) {
        for (const QString& record : log.records(bar)) {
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
