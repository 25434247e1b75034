#pragma once
// The software usage agreement that the agreement window shows, as rich text: bold, 10 point,
// in the Ming face (新細明體 where it is installed). Every character is one Big5 carries.

#include <QString>
#include <QStringList>

namespace kavo {

// The agreement's title and clauses, in order, as plain text.
QStringList agreement_paragraphs();

// The same as a rich-text document.
QString agreement_rich_text();

}  // namespace kavo
