/*
 * Reads the text of either kind of box and selects a value in a pick list.
 */
#include "widgets/pick_list.h"

#include <QComboBox>
#include <QLineEdit>

namespace kavo {

QString text_of(QWidget* box) {
    if (auto* e = qobject_cast<QLineEdit*>(box)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(box)) return c->currentText();
    return {};
}

void show_pick(QComboBox* box, const QStringList& list, const QString& value) {
    while (box->count() > list.size()) box->removeItem(box->count() - 1);
    // An index in `list` serves as one in `box`, so the box must already hold the list's entries
    // in the same order.
    int i = list.indexOf(value);
    if (i < 0) {
        box->addItem(value);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

}  // namespace kavo
