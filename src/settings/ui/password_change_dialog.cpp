/*
 * Builds the password form and turns a click on the change button into one call of
 * change_password. That call receives the texts of all four boxes and decides the outcome; the
 * dialog shows the message it returns and uses the answer to choose which boxes to empty and where
 * the focus goes.
 */
#include "settings/ui/password_change_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kavo {

PasswordChangeDialog::PasswordChangeDialog(Settings& settings, std::function<Result<SettingsTable>()> table,
                                           Notifier& notifier, QWidget* parent)
    : DialogFrame(parent, "F_setpass", QString::fromUtf16(kChangePasswordCaption), FormBorder::fixed_dialog),
      settings_(settings), table_(std::move(table)), notifier_(notifier) {
    auto* grid = new QGridLayout(this);
    const char16_t* captions[] = {u"請輸入原密碼", u"請輸入新密碼", u"再確認新密碼", u"密碼提示"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf16(captions[i]), this), i, 0);
        auto* box = new QLineEdit(this);
        // Boxes 0 to 2 are masked and go into pass_ in caption order, which c_ok_click relies on
        // when it passes them as old, new and repeated. Box 3, the hint, stays readable.
        if (i < 3) {
            box->setObjectName(QStringLiteral("T_pass_%1").arg(i));
            box->setEchoMode(QLineEdit::Password);
            box->setAlignment(Qt::AlignCenter);
            pass_[size_t(i)] = box;
        } else {
            box->setObjectName(QStringLiteral("T_hint"));
            hint_ = box;
        }
        grid->addWidget(box, i, 1, 1, 2);
    }
    hint_->setText(settings_.password_hint);
    // Enter leads from box 0 to 1, to 2 and then to the hint.
    for (size_t i = 0; i < 3; ++i) enter_moves(pass_[i], i < 2 ? pass_[i + 1] : hint_);
    ok_ = new QPushButton(QStringLiteral("變更"), this);
    ok_->setObjectName(QStringLiteral("C_ok"));
    exit_ = new QPushButton(QStringLiteral("離開"), this);
    exit_->setObjectName(QStringLiteral("C_exit"));
    // Enter in a box moves on; it must not press a button as well.
    ok_->setAutoDefault(false);
    exit_->setAutoDefault(false);
    grid->addWidget(ok_, 4, 1);
    grid->addWidget(exit_, 4, 2);
    set_ok(ok_, [this] { c_ok_click(); });
    set_cancel(exit_);
    // Comes last because the size hint depends on everything placed in the grid.
    setFixedSize(sizeHint());
}

void PasswordChangeDialog::c_ok_click() {
    const PasswordChangeResult done = change_password(settings_, table_, pass_[0]->text(), pass_[1]->text(),
                                                      pass_[2]->text(), hint_->text());
    switch (done.answer) {
    // Only the old password is emptied, so both entries of the new one are kept for the next try.
    case PasswordChangeAnswer::WrongOld:
        notifier_.message(done.message);
        pass_[0]->clear();
        pass_[0]->setFocus();
        return;
    case PasswordChangeAnswer::BadNew:
        notifier_.message(done.message);
        pass_[1]->clear();
        pass_[2]->clear();
        pass_[1]->setFocus();
        return;
    case PasswordChangeAnswer::Changed:
        for (QLineEdit* box : pass_) box->clear();
        notifier_.message(done.message);
        return;
    // No box is emptied, so the same entries can be sent again with another click.
    case PasswordChangeAnswer::NotStored:
        notifier_.message(done.message);
        return;
    }
}

}  // namespace kavo
