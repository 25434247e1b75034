/*
 * Builds the fixed-size form on which a message is written and passes its program name and text to
 * a MessageSender. The constructor settles the notifier and the asker first, since the sender is
 * handed both, and then makes the controls. A chosen program only fills T_prg2, so typed and
 * chosen names reach send by the same way. send and closeEvent share closing_ to settle which of
 * them deletes the window.
 */
#include "messages/ui/message_sender_window.h"

#include "messages/message_program.h"
#include "program_files/ui/strategy_file_dialog.h"
#include "strategy/program/program_file.h"
#include "widgets/form_look.h"
#include "widgets/message_box_asker.h"
#include "widgets/message_box_notifier.h"
#include "widgets/twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kavo {

namespace {

// In twips. The right-hand places in build rest on this width: T_msg ends at 120 + 3255 = 3375,
// which leaves the same 120 as on the left.
constexpr int kSenderFormWidth = 3495;
constexpr int kSenderFormHeight = 3315;
constexpr int kSenderRowHeight = 300;

QPushButton* sender_button(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    return b;
}

}  // namespace

MessageSenderWindow::MessageSenderWindow(MessageSenderWindowSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::fixed_window)), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("F_cust"));
    setWindowTitle(QString::fromUtf16(kMessageSenderCaption));
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, kSenderFormWidth, kSenderFormHeight).size());
    // Filling the setup's own pointer lets the sender take setup_.notifier whoever supplied it.
    if (!setup_.notifier) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        setup_.notifier = own_notifier_.get();
    }
    if (!setup_.asker) {
        own_asker_ = std::make_unique<MessageBoxAsker>(this);
        setup_.asker = own_asker_.get();
    }
    sender_ = std::make_unique<MessageSender>(MessageSenderSetup{
        setup_.server_base1, setup_.code_page, setup_.member_code, setup_.today, setup_.notifier, setup_.asker});
    build();
}

// Members go in reverse order of declaration, so sender_ is destroyed before the notifier and
// asker it was given.
MessageSenderWindow::~MessageSenderWindow() = default;

void MessageSenderWindow::build() {
    c_.Label8 = new QLabel(QStringLiteral("----------------- 即時訊息發送 -----------------"), this);
    c_.Label8->setObjectName(QStringLiteral("Label8"));
    c_.Label8->setAlignment(Qt::AlignCenter);
    c_.Label8->setGeometry(twips(0, 60, kSenderFormWidth, 255));
    c_.Label9 = new QLabel(QStringLiteral("策略程式"), this);
    c_.Label9->setObjectName(QStringLiteral("Label9"));
    c_.Label9->setGeometry(twips(120, 390, 780, kSenderRowHeight));
    c_.T_prg2 = new QLineEdit(this);
    c_.T_prg2->setObjectName(QStringLiteral("T_prg2"));
    c_.T_prg2->setGeometry(twips(900, 390, 2115, kSenderRowHeight));
    c_.C_prg_sel2 = sender_button(this, "C_prg_sel2", QStringLiteral(".."), twips(3030, 390, 345, kSenderRowHeight));
    c_.T_msg = new QPlainTextEdit(this);
    c_.T_msg->setObjectName(QStringLiteral("T_msg"));
    c_.T_msg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c_.T_msg->setGeometry(twips(120, 780, 3255, 1935));
    c_.C_msg = sender_button(this, "C_msg", QStringLiteral("送出訊息"), twips(120, 2820, 1560, 375));
    c_.C_cls = sender_button(this, "C_cls", QStringLiteral("清除內容"), twips(1815, 2820, 1560, 375));

    connect(c_.C_prg_sel2, &QPushButton::clicked, this, &MessageSenderWindow::choose_program);
    connect(c_.C_msg, &QPushButton::clicked, this, &MessageSenderWindow::send);
    connect(c_.C_cls, &QPushButton::clicked, c_.T_msg, &QPlainTextEdit::clear);
}

void MessageSenderWindow::choose_program() {
    if (setup_.flags) setup_.flags->open_mode = true;
    QString path;
    if (setup_.pick_program) {
        path = setup_.pick_program(this);
    } else if (setup_.drives) {
        path = show_file_dialog(this, {FileDialogMember::OpenProgram, setup_.drives, setup_.base_folder, true}).path;
    }
    // Empty after a cancelled choice, or with neither a chooser nor drives: the name already in
    // T_prg2 stays.
    if (path.isEmpty()) return;
    c_.T_prg2->setText(message_program_name(with_program_extension(path)));
}

void MessageSenderWindow::send() {
    const MessageSender::Outcome outcome = sender_->send(c_.T_prg2->text(), c_.T_msg->toPlainText());
    // Tested on a local before any member is read; closing_ must not be touched on this outcome.
    if (outcome == MessageSender::Outcome::Gone) return;
    // Closed while the send waited: the window goes now that it has ended.
    if (closing_) deleteLater();
}

// A close can arrive while send is still waiting. Deleting then would let send return into a
// destroyed window, so a busy sender leaves the deletion to send, which finds closing_ set.
void MessageSenderWindow::closeEvent(QCloseEvent* event) {
    closing_ = true;
    sender_->abandon();
    event->accept();
    if (!sender_->busy()) deleteLater();
}

}  // namespace kavo
