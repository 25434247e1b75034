#pragma once
// The forms' text boxes and pick lists read and shown alike.

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

namespace kavo {

// The text of a line edit or a combo box; empty for any other widget.
QString text_of(QWidget* box);
// A pick list shows the model's value also when its list lacks it (a file's period 週線): as one
// more entry while the value stands, gone when the model holds a listed value again.
void show_pick(QComboBox* box, const QStringList& list, const QString& value);

}  // namespace kavo
