/*
 * Checks what Enter and Esc do in a DialogFrame, depending on the rule set for the control that
 * gets the key and on the OtherKeys mode for controls without one. Form builds a dialog with both
 * kinds, and press() sends a key straight to one of them. The outcome is read from the dialog's
 * visibility, its result and the number of times OK was carried out.
 */
#include "widgets/dialog_frame.h"

#include "support/qt_app.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using kavo::DialogFrame;
using kavo::FormBorder;

namespace {

// Two boxes and a list box over a default OK button, which a stray Enter would press.
struct Form {
    // The dialog is the parent of all controls and deletes them with itself, so the pointers are
    // good only as long as the Form. Neither second nor other gets a rule, so keys in them fall to
    // the OtherKeys mode.
    explicit Form(DialogFrame::OtherKeys other_keys)
        : dialog(nullptr, "F_test", QStringLiteral("測試"), FormBorder::fixed_dialog, DialogFrame::Opens::over_parent,
                 other_keys) {
        first = new QLineEdit(&dialog);
        second = new QLineEdit(&dialog);
        list = new QComboBox(&dialog);
        list->setEditable(true);
        other = new QLineEdit(&dialog);
        ok = new QPushButton(QStringLiteral("確定"), &dialog);
        ok->setDefault(true);
        dialog.set_ok(ok, [this] {
            ++confirmed;
            dialog.accept();
        });
        dialog.enter_moves(first, second);
        dialog.enter_confirms(list);
        dialog.escape_cancels(list);
        dialog.show();
        first->setFocus();
    }
    // sendEvent() returns after the key has been handled, so the outcome can be checked at once
    // and the event may live on the stack.
    void press(QWidget* target, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &down);
    }
    DialogFrame dialog;
    QLineEdit* first;
    QLineEdit* second;
    QComboBox* list;
    QLineEdit* other;
    QPushButton* ok;
    int confirmed = 0;
};

TEST(DialogFrame, EnterAndEscDoWhatTheControlSays) {
    using Keys = DialogFrame::OtherKeys;
    // The values index the targets array in the loop, so both must keep the same order.
    enum Target { first, list, other };
    struct Case {
        const char* name;
        Keys other_keys;
        Target target;
        int key;
        bool open;
        int confirmed;
        // Rejected is also the result of a dialog that has not been closed, so only together with
        // open does it tell a cancel from an ignored key.
        QDialog::DialogCode result;
    };
    const Case cases[] = {
        {"Enter in a box that moves on presses no button", Keys::as_qt, first, Qt::Key_Return, true, 0, QDialog::Rejected},
        {"Enter in a box that confirms", Keys::nothing, list, Qt::Key_Enter, false, 1, QDialog::Accepted},
        {"Esc in a box that cancels", Keys::nothing, list, Qt::Key_Escape, false, 0, QDialog::Rejected},
        {"Enter elsewhere, ignored", Keys::nothing, other, Qt::Key_Return, true, 0, QDialog::Rejected},
        {"Esc elsewhere, ignored", Keys::nothing, other, Qt::Key_Escape, true, 0, QDialog::Rejected},
        {"Enter elsewhere presses the default button", Keys::as_qt, other, Qt::Key_Return, false, 1, QDialog::Accepted},
        {"Esc elsewhere cancels", Keys::as_qt, other, Qt::Key_Escape, false, 0, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case, as a key may have closed the dialog.
        Form form(c.other_keys);
        QWidget* targets[] = {form.first, form.list, form.other};
        form.press(targets[c.target], c.key);
        EXPECT_EQ(form.dialog.isVisible(), c.open);
        EXPECT_EQ(form.confirmed, c.confirmed);
        EXPECT_EQ(form.dialog.result(), c.result);
    }
}

TEST(DialogFrame, EnterInABoxMovesTheCursorOn) {
    Form form(DialogFrame::OtherKeys::as_qt);
    form.dialog.activateWindow();
    form.press(form.first, Qt::Key_Return);
    // focusWidget() tells which child the dialog gives the focus to, even if the window system has
    // not made the window active.
    EXPECT_EQ(form.dialog.focusWidget(), form.second);
    // Enter in the next box, which has no rule, is the dialog's again.
    form.press(form.second, Qt::Key_Return);
    EXPECT_EQ(form.confirmed, 1);
}

}  // namespace
