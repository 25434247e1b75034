#pragma once
// The look the main window's small forms share over the chart's black: a grey box with black
// texts and a dark-blue title bar.

#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace kavo {

// Names the panel (its style sheet finds it by that name) and gives it the grey box.
void form_panel_look(QFrame* panel, const char* name);
// The title bar; an empty name leaves the label unnamed.
QLabel* form_title(const QString& text, const char* name, QWidget* parent, const QRect& geometry);

}  // namespace kavo
