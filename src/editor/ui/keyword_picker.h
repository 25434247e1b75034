#pragma once
// F_input10 "選擇指令": the keywords one key stands for; Enter chooses, Esc and "X" leave.

#include "widgets/dialog_frame.h"

#include <QChar>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace kavo {

struct KeywordPickerControls {
    QLabel* L_title = nullptr;
    QPushButton* C_exit = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Label1 = nullptr;
};

class KeywordPickerWindow : public DialogFrame {
    Q_OBJECT
public:
    KeywordPickerWindow(QWidget* parent, QChar letter);
    const KeywordPickerControls& controls() const { return c_; }
    // The entry chosen, empty when left without a choice.
    const QString& choice() const { return choice_; }

private:
    class List;
    KeywordPickerControls c_;
    QString choice_;
};

// The entry chosen, empty when left without a choice.
QString pick_keyword(QWidget* parent, QChar letter);

}  // namespace kavo
