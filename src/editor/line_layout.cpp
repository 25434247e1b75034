/*
 * Wraps texts into rows by adding up measured widths, and notes where the pen stands after each
 * text. A text is never split: the one that reaches the limit stays on its row, and the next
 * starts a new one.
 */
#include "editor/line_layout.h"

#include "editor/editor_model.h"

namespace kavo {

LaidOutLine lay_out_texts(const QStringList& texts, const TextMeasurer& measurer, int limit) {
    LaidOutLine out;
    int row = 0;
    int x = kLabelLeft;
    QString current;
    const QString joiner(kRowJoiner);
    for (qsizetype j = 0; j < texts.size(); ++j) {
        const QString piece = texts[j] + joiner;
        current += piece;
        x += measurer.width(piece);
        if (x >= limit) {
            const int end_x = x;
            out.rows[size_t(row)] = current;
            current = QString::fromUtf16(kContinuationPrefix);
            // The pen is set to a fixed x; the prefix is not measured.
            x = kContinuationLeft;
            ++row;
            if (row == kRowsPerLine) {
                // The tenth row is full: what follows has no row, even the bare prefix.
                out.stops.append({row - 1, end_x});
                // A last text that just fills the tenth row still fits.
                out.overflows = j + 1 < texts.size();
                return out;
            }
        }
        out.stops.append({row, x});
    }
    // If the last text reached the limit, this row holds only the prefix.
    out.rows[size_t(row)] = current;
    return out;
}

int CharacterCellMeasurer::width(const QString& text) const {
    int units = 0;
    // The joiner, U+3000, counts as 2 units.
    for (QChar c : text) units += c.unicode() >= 0x2E80 ? 2 : 1;
    return units * half_;
}

}  // namespace kavo
