#pragma once
// The keyword picker's lists: the keywords one key stands for, and the code each one inserts.
// The program editor and the generator's line editor read the same table.

#include <QChar>
#include <QList>
#include <QString>
#include <optional>

namespace kavo {

struct KeywordEntry {
    QString text;
    int code;
};

// The entries of a picker key in their order; empty for a key that has no list.
QList<KeywordEntry> keyword_entries(QChar letter);
// The code of a choice, nothing when the choice is empty or not one of the key's entries.
std::optional<int> keyword_code(QChar letter, const QString& choice);

}  // namespace kavo
