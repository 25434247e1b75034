/*
 * Shows a small borderless dialog listing the keywords for one letter and returns the text picked.
 * The nested List handles the keys and writes the window's choice_ directly, then closes the
 * dialog. pick_keyword runs it modally and reads choice_ afterwards, so an empty string means that
 * nothing was chosen.
 */
#include "editor/ui/keyword_picker.h"

#include "editor/keyword_table.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace kavo {

// Enter and Esc of the list; the arrows move the selection as a list's do.
class KeywordPickerWindow::List : public QListWidget {
public:
    // Keeps the window as its own type, since the parent pointer is a plain QWidget; as a nested
    // class the list may write the private choice_.
    explicit List(KeywordPickerWindow& window) : QListWidget(&window), window_(window) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // With an empty list there is no current item: the dialog closes and choice_ stays empty.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (currentItem()) window_.choice_ = currentItem()->text();
            // window() is QWidget's method giving the top-level widget, not the member window_;
            // here both are the dialog.
            window()->close();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            window_.choice_.clear();
            window()->close();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
    // A double click does nothing; a click only selects.
    void mouseDoubleClickEvent(QMouseEvent*) override {}

private:
    KeywordPickerWindow& window_;
};

KeywordPickerWindow::KeywordPickerWindow(QWidget* parent, QChar letter)
    : DialogFrame(parent, "F_input10", QString(), FormBorder::borderless, DialogFrame::Opens::on_screen,
                  DialogFrame::OtherKeys::nothing) {
    blue_form_look(this);
    setFixedSize(twips(0, 0, 1620, 2190).size());
    auto* title = c_.L_title = new QLabel(QStringLiteral("選擇指令"), this);
    title->setObjectName(QStringLiteral("L_title"));
    title->setFont(ming_font(9, true));
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setGeometry(twips(420, 120, 855, 255));
    auto* exit = c_.C_exit = new QPushButton(QStringLiteral("X"), this);
    exit->setObjectName(QStringLiteral("C_exit"));
    exit->setStyleSheet(QStringLiteral("background: rgb(255,192,255);"));
    exit->setGeometry(twips(1320, 60, 255, 255));
    // Otherwise a dialog may take the button as its default and press it on Enter, which would
    // clear the choice.
    exit->setAutoDefault(false);
    exit->setFocusPolicy(Qt::NoFocus);
    auto* list = new List(*this);
    c_.List1 = list;
    list->setObjectName(QStringLiteral("List1"));
    list->setFont(ming_font(9));
    list->setGeometry(twips(180, 360, 1215, 1500));
    for (const KeywordEntry& e : keyword_entries(letter)) list->addItem(e.text);
    // With the first row selected, Enter at once takes the first keyword.
    if (list->count() > 0) list->setCurrentRow(0);
    auto* hint = c_.Label1 = new QLabel(QStringLiteral("請按Enter選定"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setFont(ming_font(9, true));
    hint->setStyleSheet(QStringLiteral("color: yellow;"));
    hint->setGeometry(twips(180, 1920, 1275, 195));
    connect(exit, &QPushButton::clicked, this, [this] {
        choice_.clear();
        reject();
    });
    list->setFocus();
}

// exec() returns after the dialog has closed, and the choice is copied out before the dialog is
// destroyed.
QString pick_keyword(QWidget* parent, QChar letter) {
    KeywordPickerWindow dialog(parent, letter);
    dialog.exec();
    return dialog.choice();
}

}  // namespace kavo
