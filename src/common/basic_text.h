#pragma once
// Text rules of the original Basic program.

#include <QString>

namespace kavo {

// A blank to the readers of numbers, dates and item lines: a space or a tab.
inline bool is_blank(QChar c) { return c == u' ' || c == u'\t'; }
inline bool is_digit(QChar c) { return c >= u'0' && c <= u'9'; }

// Trim: blanks (spaces only, not tabs) off both ends.
inline QString trim_spaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ') ++first;
    while (last > first && text[last - 1] == u' ') --last;
    return text.mid(first, last - first);
}

}  // namespace kavo
