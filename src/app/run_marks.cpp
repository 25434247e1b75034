#include "app/run_marks.h"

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
    return std::nullopt;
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

std::vector<PriceLevelMark> price_levels_of(const std::vector<PriceMarker>& markers) {
    std::vector<PriceLevelMark> levels;
    levels.reserve(markers.size());
    for (const PriceMarker& m : markers) levels.push_back({m.style, m.line, m.price_text, m.colour, m.price});
    return levels;
}

}  // namespace kavo
