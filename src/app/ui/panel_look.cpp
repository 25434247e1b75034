/*
 * Styles a caller's frame and builds title labels through style sheets, keeping no state between
 * calls.
 */
#include "app/ui/panel_look.h"

#include <QFrame>
#include <QLabel>

namespace kavo {

void form_panel_look(QFrame* panel, const char* name) {
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    // The #%1 rule matches by object name, so the grey stays off child widgets, while the second
    // rule reaches the texts inside the panel.
    panel->setStyleSheet(QStringLiteral("#%1 { background: #d4d0c8; } QLabel, QCheckBox, QRadioButton, QGroupBox "
                                        "{ color: black; }")
                             .arg(QLatin1String(name)));
}

QLabel* form_title(const QString& text, const char* name, QWidget* parent, const QRect& geometry) {
    auto* title = new QLabel(text, parent);
    if (*name) title->setObjectName(QLatin1String(name));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("background: #000080; color: white;"));
    title->setGeometry(geometry);
    return title;
}

}  // namespace kavo
