#pragma once
// Text rules of the original Basic program.

#include <QString>

namespace kavo {

// Trim: blanks (spaces only, not tabs) off both ends.
inline QString trim_spaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ') ++first;
    while (last > first && text[last - 1] == u' ') --last;
    return text.mid(first, last - first);
}

}  // namespace kavo
