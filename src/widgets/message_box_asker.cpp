/*
 * Puts a modal question on the screen and turns the button pressed into a plain answer. The public
 * methods differ in the buttons and icon they ask for; one local helper builds the box, relabels
 * its buttons and blocks in exec() until the user answers.
 */
#include "widgets/message_box_asker.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kavo {

namespace {

// Qt's standard buttons keep their roles, which choose 是 as the default and what Esc answers.
QMessageBox::StandardButton ask(QWidget* parent, const QString& text, const QString& caption,
                                QMessageBox::StandardButtons buttons, QMessageBox::Icon icon = QMessageBox::Question) {
    QMessageBox box(icon, caption.isEmpty() ? QApplication::applicationName() : caption, text, buttons, parent);
    const std::pair<QMessageBox::StandardButton, const char16_t*> texts[] = {
        {QMessageBox::Yes, u"是"}, {QMessageBox::No, u"否"}, {QMessageBox::Cancel, u"取消"}};
    for (const auto& [button, label] : texts) {
        // button() gives null for a button the box was not built with, as for 取消 in a yes-no
        // question.
        if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf16(label));
    }
    return QMessageBox::StandardButton(box.exec());
}

}  // namespace

bool MessageBoxAsker::ask_yes_no(const QString& text, const QString& caption) {
    // Esc counts as 否 here, so it gives false.
    return ask(parent_, text, caption, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool MessageBoxAsker::ask_yes_no_without_icon(const QString& text, const QString& caption) {
    return ask(parent_, text, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon) == QMessageBox::Yes;
}

Asker::Answer MessageBoxAsker::ask_yes_no_cancel(const QString& text, const QString& caption) {
    switch (ask(parent_, text, caption, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return Answer::yes;
    case QMessageBox::No: return Answer::no;
    // Esc and the close box answer as the Cancel button, so they land here too.
    default: return Answer::cancel;
    }
}

}  // namespace kavo
