#pragma once
// The marks a run drew on the main chart, as typed records per bar, so that a later run that
// executes only the newest bars can draw the earlier bars' marks again. A bar holds at most 50
// records and keeps only those of its latest execution; a record equal to one the bar holds is
// that one again.

#include "common/result.h"
#include "marketdata/bar_table.h"

#include <QChar>
#include <QString>
#include <cmath>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace kavo {

inline constexpr int kActionRecordsLast = 50;

// A number of a figure as the chart reads it: the Single in its shortest text, -0 as 0, read
// back; equal texts, equal numbers. An infinity or NaN, whose text reads as no number, stays
// itself (every NaN one, as "1.#QNAN" was), and its figure draws nothing.
struct MarkNumber {
    double value = 0;

    MarkNumber() = default;
    explicit MarkNumber(float v);
    bool drawn() const { return std::isfinite(value); }
    bool operator==(const MarkNumber& other) const {
        return value == other.value || (std::isnan(value) && std::isnan(other.value));
    }
};

// A colour of a mark: what the chart draws, the low 24 bits of a whole decimal number of 32 bits
// (nothing for a text that is none: the mark draws nothing), and the text it was written as, which
// tells marks apart: two spellings of one colour are two marks.
struct MarkColour {
    std::optional<uint32_t> drawn;
    QString written;

    static MarkColour of_number(int32_t number);
    static MarkColour of_text(const QString& text);
    bool operator==(const MarkColour& other) const { return written == other.written; }
};

// A text above or below the bar: fn::Show's mark, and a position action's.
struct TextMarkRecord {
    MarkColour colour;
    QChar position;  // "U" above the bar's high, any other below its low
    QString text;
    bool operator==(const TextMarkRecord&) const = default;
};

// fn::BarColour: the bar's candle in other colours, its arguments as written.
struct BarColourRecord {
    MarkColour body;
    QString outline;  // "1" paints the outline
    MarkColour outline_colour, wick;
    bool operator==(const BarColourRecord&) const = default;
};

// A figure a drawing statement drew on the main chart, in the chart's terms (FigureMark, whose
// defaults stand for what a figure does not set); the switches and the colour as the statement
// read them.
struct FigureRecord {
    int16_t code = 0;  // the statement's: fn::DrawLine to fn::DrawBarLine
    MarkNumber x1, y1, x2, y2;
    MarkNumber radius, angle1, angle2;
    MarkNumber ratio{1.0f};
    int extend1 = 0, extend2 = 0;
    int fill = 0, shape = 0;
    int pen_width = 1, pen_style = 0;
    int32_t colour = 0;
    int font_size = 9;
    int bold = 0, italic = 0;  // 1 on
    QString text, font;
    bool operator==(const FigureRecord&) const = default;
};

using ActionRecord = std::variant<TextMarkRecord, BarColourRecord, FigureRecord>;

// The record as a text of "/" fields, "1" a text mark, "2" to "8" the figures, "9" a bar colour,
// a shown text's and a font name's "/" and "%" written "%2F" and "%25": what the refusal of a
// 51st record shows.
QString action_record_text(const ActionRecord& record);

// As many bars as the bar table holds, made at the first record: a runtime that draws no marks
// (a back-test's) holds none.
class ActionLog {
public:
    static bool bar_in_range(int bar) { return bar >= 0 && bar <= kBarCapacity; }
    int count(int bar) const { return int(records(bar).size()); }
    // Record k, 1 to count(bar).
    const ActionRecord& record(int bar, int k) const { return records_[size_t(bar)][size_t(k - 1)]; }
    const std::vector<ActionRecord>& records(int bar) const {
        static const std::vector<ActionRecord> none;
        return records_.empty() ? none : records_[size_t(bar)];
    }
    // Whether the bar already holds a record equal to this one.
    bool find(int bar, const ActionRecord& record) const;
    // Stores the record unless the bar holds it already; a 51st different record fails, as does
    // a bar outside the table.
    Status append(int bar, ActionRecord record);
    void clear_bar(int bar) {
        if (!records_.empty()) records_[size_t(bar)].clear();
    }
    void clear();
    void drop_oldest_bars(int k) { kavo::drop_oldest_bars(records_, k); }

private:
    std::vector<std::vector<ActionRecord>> records_;
};

}  // namespace kavo
