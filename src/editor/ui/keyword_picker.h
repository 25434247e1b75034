#pragma once
// F_input10 "選擇指令": the keywords one key stands for; Enter chooses, Esc and "X" leave.

#include <QChar>
#include <QString>

class QWidget;

namespace kavo {

// The entry chosen, empty when left without a choice.
QString pick_keyword(QWidget* parent, QChar letter);

}  // namespace kavo
