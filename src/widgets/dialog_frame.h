#pragma once
// The modal frame every dialog of the system is built on: its name, caption and border, Enter
// and Esc as each control has them, the OK and Cancel buttons, and where it opens.

#include "widgets/form_look.h"

#include <QDialog>
#include <functional>
#include <unordered_map>
#include <unordered_set>

class QAbstractButton;

namespace kavo {

class DialogFrame : public QDialog {
    Q_OBJECT
public:
    enum class Opens { over_parent, on_screen };
    // What Enter and Esc do in a control that has no rule of its own.
    enum class OtherKeys {
        as_qt,    // Enter presses the default button, if there is one; Esc cancels
        nothing,  // neither key does anything
    };

    DialogFrame(QWidget* parent, const char* name, const QString& caption, FormBorder border,
                Opens opens = Opens::over_parent, OtherKeys other_keys = OtherKeys::as_qt);

    // Enter in `control` runs `action` and nothing else. In a line edit it is the box's own Enter
    // (returnPressed), so that the box takes what was typed first.
    void on_enter(QWidget* control, std::function<void()> action);
    // Enter in `from` puts the cursor into `to`.
    void enter_moves(QWidget* from, QWidget* to);
    // Enter in `control` confirms, as the OK button does.
    void enter_confirms(QWidget* control);
    // Esc in `control` cancels, also where other controls ignore Esc.
    void escape_cancels(QWidget* control);

    // The OK button runs `confirm`, which accepts the dialog or leaves it open; without one it
    // accepts. Whether Enter elsewhere presses it is the button's default setting.
    void set_ok(QAbstractButton* ok, std::function<void()> confirm = {});
    // The Cancel button cancels.
    void set_cancel(QAbstractButton* cancel);
    QAbstractButton* ok_button() const { return ok_; }
    QAbstractButton* cancel_button() const { return cancel_; }
    // What OK does.
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Opens opens_;
    OtherKeys other_keys_;
    std::function<void()> confirm_;
    QAbstractButton* ok_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    std::unordered_map<QObject*, std::function<void()>> enter_;
    std::unordered_set<QObject*> escape_;
    // The Enter of a line edit whose rule ran: the dialog lets it go by.
    const QEvent* own_enter_ = nullptr;
};

}  // namespace kavo
