#pragma once
// F_cust: the instant message sender. The author picks or types a program name and sends a
// message under the installation's member code (MessageSender).

#include "common/asker.h"
#include "common/code_page.h"
#include "common/notifier.h"
#include "messages/message_sender.h"
#include "platform/virtual_drive.h"
#include "program_files/file_dialog_flags.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kavo {

inline constexpr const char16_t* kMessageSenderCaption = u"即時訊息發送";

struct MessageSenderWindowSetup {
    const DriveMapper* drives = nullptr;
    CodePage code_page = CodePage::big5();
    QString base_folder;   // "c:\mirvap": the program files
    QString server_base1;  // msg_upload.asp
    QString member_code;   // the author of what is sent
    // Every program chooser's; C_prg_sel2 sets open_mode.
    FileDialogFlags* flags = nullptr;
    // Message and question boxes; the window's own when none is given.
    Notifier* notifier = nullptr;
    Asker* asker = nullptr;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // The program chooser, giving a full path or nothing; F_save_pattern3 when none is given.
    std::function<QString(QWidget* parent)> pick_program;
};

struct MessageSenderWindowControls {
    QLabel* Label8 = nullptr;  // the heading
    QLabel* Label9 = nullptr;  // 策略程式
    QLineEdit* T_prg2 = nullptr;
    QPushButton* C_prg_sel2 = nullptr;
    QPlainTextEdit* T_msg = nullptr;
    QPushButton* C_msg = nullptr;  // 送出訊息
    QPushButton* C_cls = nullptr;  // 清除內容
};

class MessageSenderWindow : public QWidget {
    Q_OBJECT
public:
    // Closed, it deletes itself, after the send in flight when one waits.
    explicit MessageSenderWindow(MessageSenderWindowSetup setup, QWidget* parent = nullptr);
    ~MessageSenderWindow() override;

    const MessageSenderWindowControls& controls() const { return c_; }
    MessageSender& sender() { return *sender_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void choose_program();
    void send();

    MessageSenderWindowSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    std::unique_ptr<Asker> own_asker_;
    std::unique_ptr<MessageSender> sender_;
    MessageSenderWindowControls c_;
    bool closing_ = false;
};

}  // namespace kavo
