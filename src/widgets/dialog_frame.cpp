#include "widgets/dialog_frame.h"

#include "widgets/placement.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

namespace kavo {

namespace {

bool is_enter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

DialogFrame::DialogFrame(QWidget* parent, const char* name, const QString& caption, FormBorder border, Opens opens,
                         OtherKeys other_keys)
    : QDialog(parent, form_flags(border)), opens_(opens), other_keys_(other_keys) {
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    setModal(true);
}

void DialogFrame::on_enter(QWidget* control, std::function<void()> action) {
    enter_[control] = action;
    if (auto* box = qobject_cast<QLineEdit*>(control)) connect(box, &QLineEdit::returnPressed, this, std::move(action));
    control->installEventFilter(this);
}

void DialogFrame::enter_moves(QWidget* from, QWidget* to) {
    on_enter(from, [to] { to->setFocus(); });
}

void DialogFrame::enter_confirms(QWidget* control) {
    on_enter(control, [this] { confirm(); });
}

void DialogFrame::escape_cancels(QWidget* control) {
    escape_.insert(control);
    control->installEventFilter(this);
}

void DialogFrame::set_ok(QAbstractButton* ok, std::function<void()> confirm) {
    ok_ = ok;
    confirm_ = std::move(confirm);
    connect(ok, &QAbstractButton::clicked, this, &DialogFrame::confirm);
}

void DialogFrame::set_cancel(QAbstractButton* cancel) {
    cancel_ = cancel;
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void DialogFrame::confirm() {
    if (confirm_) confirm_();
    else accept();
}

bool DialogFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (is_enter(key)) {
        const auto rule = enter_.find(watched);
        if (rule == enter_.end()) return QDialog::eventFilter(watched, event);
        if (qobject_cast<QLineEdit*>(watched)) {
            // The box handles its Enter itself and says so by returnPressed; the key then comes
            // on to the dialog, which must not press a button as well.
            own_enter_ = event;
            return false;
        }
        // A copy: the rule may close and end the dialog.
        const std::function<void()> action = rule->second;
        action();
        return true;
    }
    if (key->key() == Qt::Key_Escape && escape_.count(watched)) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void DialogFrame::keyPressEvent(QKeyEvent* event) {
    const bool enter = is_enter(event);
    if (enter && std::exchange(own_enter_, nullptr) == event) return event->accept();
    if (other_keys_ == OtherKeys::nothing && (enter || event->key() == Qt::Key_Escape)) return event->accept();
    QDialog::keyPressEvent(event);
}

void DialogFrame::showEvent(QShowEvent* event) {
    // Centred at every showing, as Qt places its dialogs, unless the program placed it.
    if (!event->spontaneous() && !testAttribute(Qt::WA_Moved)) {
        if (opens_ == Opens::on_screen) centre_on_screen(*this, parentWidget());
        else centre_on_parent(*this, parentWidget());
        setAttribute(Qt::WA_Moved, false);
    }
    // Not QDialog's: it would centre the dialog again its own way.
    QWidget::showEvent(event);
}

}  // namespace kavo
