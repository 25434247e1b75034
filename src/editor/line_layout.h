#pragma once
// Wrapping a line's texts into the editor's screen rows. The display and the off-screen measuring
// picture measure through the same TextMeasurer, so that a line wraps alike wherever it is laid
// out; tests hand in a fixed-width one.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace kavo {

inline constexpr int kRowsPerLine = 10;
inline constexpr int kRowHeight = 250;          // twips between screen rows
inline constexpr int kLabelLeft = 20;           // x of row 0
inline constexpr int kContinuationLeft = 420;   // x of a continuation row
inline constexpr int kProgramAreaWidth = 12795;
inline constexpr int kProgramAreaHeight = 10515;
inline constexpr int kWrapLimit = kProgramAreaWidth - 1200;
inline constexpr int kVisibleRows = 41;

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width in twips of the text in the program area's font.
    virtual int width(const QString& text) const = 0;
};

// Where the pen stands after text j (0: the label), on which row of the line.
struct TextStop {
    int row = 0;
    int x = 0;
};

struct LaidOutLine {
    std::array<QString, kRowsPerLine> rows;
    QList<TextStop> stops;  // one per text that fits in ten rows
    bool overflows = false; // the texts need an eleventh row
};

// texts[0] is the label; every text is followed by the joiner "　". A row ends when the pen
// reaches `limit`; the next one starts with the continuation prefix at x 420.
LaidOutLine lay_out_texts(const QStringList& texts, const TextMeasurer& measurer, int limit = kWrapLimit);

// One width per character: 2 units for a character of the ideographic ranges, 1 for others.
class CharacterCellMeasurer : public TextMeasurer {
public:
    explicit CharacterCellMeasurer(int half_width) : half_(half_width) {}
    int width(const QString& text) const override;

private:
    int half_;
};

}  // namespace kavo
