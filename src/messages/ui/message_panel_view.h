#pragma once
// The message part of the main window's panel P_msg: 接收即時訊息 switches the polls of the
// loaded program's messages on and off (MessagePanelModel), the lamp shows a poll under way, and
// the list shows the day's messages in lines of 38 columns.

#include "common/code_page.h"
#include "common/notifier.h"
#include "common/result.h"
#include "messages/message_poll.h"
#include "platform/database.h"

#include <QDate>
#include <QFont>
#include <QObject>
#include <functional>
#include <memory>

class QListWidget;
class QPushButton;
class QTimer;
class QWidget;

namespace kavo {

class MessageLamp;

inline constexpr const char16_t* kReceiveMessagesCaption = u"接  收  即  時  訊  息";
inline constexpr const char16_t* kCloseMessagesCaption = u"關  閉  即  時  訊  息";
// Where the strategy's rows of P_msg begin; the list ends above them.
inline constexpr double kMessagePanelListBottom = 3480;

struct MessagePanelSetup {
    CodePage code_page = CodePage::big5();
    // server_base1 of msg_download.asp, read at each poll.
    std::function<QString()> server_base1;
    // The instance's working data base qupon<N>.fan, opened anew for each use.
    std::function<Result<db::Database>()> open_working;
    // The main window's author_code and loaded_program_name, read at every poll.
    std::function<QString()> author_code;
    std::function<QString()> program_name;
    // Plays DOORBEL2.WAV through the main window's sound; the panel's window comes forward after.
    std::function<void()> doorbell;
    Notifier* notifier = nullptr;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
};

struct MessagePanelControls {
    QPushButton* C_start = nullptr;
    QPushButton* C_msgclr = nullptr;
    MessageLamp* Shp2 = nullptr;
    QListWidget* List1 = nullptr;
    QTimer* Timer5 = nullptr;
};

class MessagePanelView : public QObject {
    Q_OBJECT
public:
    // Its controls become children of `panel` (P_msg); C_start starts disabled.
    MessagePanelView(MessagePanelSetup setup, QWidget& panel);
    ~MessagePanelView() override;

    const MessagePanelControls& controls() const { return c_; }
    MessagePanelModel& model() { return *model_; }

    // The program loader's: off while it reads a program, on once it has read one.
    void enable_start(bool enabled);
    // The controls' places for the panel's width; the list reaches down to `list_bottom` twips.
    void place(double panel_width, double list_bottom = kMessagePanelListBottom);
    // The main window closes: receiving ends, the request in flight is given up.
    void close();

private:
    void show_receiving(bool receiving);
    void show_messages(const QList<MessageRecord>& newest_first);
    void fit_list_face();
    void ring();

    MessagePanelSetup setup_;
    QWidget& panel_;
    std::unique_ptr<MessagePanelModel> model_;
    MessagePanelControls c_;
    int fitted_room_ = -1;  // pixels
};

}  // namespace kavo
