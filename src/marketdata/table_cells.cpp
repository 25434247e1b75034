#include "marketdata/table_cells.h"

#include "common/basic_text.h"

namespace kavo {

namespace {

constexpr int kEnd = -1;

// A character stream that reports its end once a read finds nothing more.
class CharStream {
public:
    explicit CharStream(const QString& text) : text_(text) {}

    bool ended() const { return ended_; }

    // The next character, or kEnd.
    int next() {
        if (pos_ < text_.size()) return text_[pos_++].unicode();
        ended_ = true;
        return kEnd;
    }

    // The next character that is neither CR nor LF, or kEnd.
    int next_skipping_breaks() {
        for (;;) {
            const int c = next();
            if (c != u'\r' && c != u'\n') return c;
        }
    }

    void skip_past(int wanted) {
        for (;;) {
            const int c = next();
            if (c == wanted || c == kEnd) return;
        }
    }

private:
    const QString& text_;
    qsizetype pos_ = 0;
    bool ended_ = false;
};

bool is_cell_tag(int a, int b) { return (a == u't' && b == u'd') || (a == u'T' && b == u'D'); }


void find_cell_start(CharStream& in) {
    while (!in.ended()) {
        int c = kEnd;
        do {
            c = in.next();
        } while (c != u'<' && c != kEnd);
        if (c == kEnd) return;
        const int a = in.next_skipping_breaks();
        const int b = in.next_skipping_breaks();
        if (is_cell_tag(a, b)) return;
    }
}

QString collect_cell(CharStream& in) {
    QString text;
    for (;;) {
        const int c = in.next();
        if (c == kEnd) return text;
        if (c != u'<') {
            if (c != u'\r' && c != u'\n') text += QChar(char16_t(c));
            continue;
        }
        const int a = in.next_skipping_breaks();
        const int b = in.next_skipping_breaks();
        if (b == u'>') continue;  // a one-letter tag
        if (is_cell_tag(a, b)) {
            // A cell tag that closes this unclosed cell: the cell it opens is not read.
            in.skip_past(u'>');
            return text;
        }
        const int c3 = in.next_skipping_breaks();
        if (c3 == u'>') continue;  // a two-letter tag
        const bool closes = a == u'/' && is_cell_tag(b, c3);
        in.skip_past(u'>');
        if (closes) return text;
    }
}

}  // namespace

Result<QStringList> read_table_cells(const QString& page, int capacity) {
    CharStream in(page);
    QStringList cells;
    while (!in.ended()) {
        find_cell_start(in);
        in.skip_past(u'>');
        const QString text = collect_cell(in);
        if (cells.size() >= capacity) {
            return fail(QStringLiteral("網頁的表格超過 %1 格").arg(capacity));
        }
        cells.append(trim_spaces(text));
    }
    return cells;
}

QString bytes_as_characters(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

}  // namespace kavo
