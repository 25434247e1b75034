/*
 * Builds the red waiting label as a child of the given parent, so Qt deletes it with that parent;
 * showing and hiding it is left to the caller.
 */
#include "practice/ui/exam_window_parts.h"

#include "widgets/form_look.h"

#include <QLabel>

namespace kavo {

QLabel* exam_wait_box(QWidget* parent, const QRect& geometry) {
    auto* box = new QLabel(QString::fromUtf16(kExamWaitText), parent);
    box->setObjectName(QStringLiteral("P_wait"));
    box->setAlignment(Qt::AlignCenter);
    QFont font = ming_font(11);
    font.setPointSizeF(11.25);
    box->setFont(font);
    box->setStyleSheet(QStringLiteral("background: rgb(255,0,0); color: white;"));
    box->setGeometry(geometry);
    return box;
}

}  // namespace kavo
