#pragma once
// F_msg "即時訊息": follows the instant messages of a chosen program file's author. The state and
// the polls are MessageWindowModel's; the window shows the list in the chosen font size and wrap
// width, rings the doorbell and comes forward when new messages arrive.

#include "common/code_page.h"
#include "common/notifier.h"
#include "common/result.h"
#include "messages/message_poll.h"
#include "platform/database.h"
#include "platform/virtual_drive.h"
#include "program_files/file_dialog_flags.h"

#include <QDate>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace kavo {

class MessageLamp;

inline constexpr const char16_t* kInstantMessageCaption = u"即時訊息";
inline constexpr QPoint kInstantMessageScreenPlace(5, 470);

struct InstantMessageWindowSetup {
    const DriveMapper* drives = nullptr;
    CodePage code_page = CodePage::big5();
    QString base_folder;   // "c:\mirvap": the program files
    QString server_base1;  // msg_download.asp
    // The instance's working data base qupon<N>.fan, opened anew for each use.
    std::function<Result<db::Database>()> open_working;
    // Every program chooser's; C_open sets open_mode.
    FileDialogFlags* flags = nullptr;
    // Plays DOORBEL2.WAV of the install folder's wav folder; silent when it cannot.
    std::function<void()> doorbell;
    // Message boxes; the window's own when none is given.
    Notifier* notifier = nullptr;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // The program chooser, giving a full path or nothing; F_save_pattern3 when none is given.
    std::function<QString(QWidget* parent)> pick_program;
    // Told why, when the display keeps the window from its place on the screen.
    std::function<void(const QString&)> placement_refused;
};

struct InstantMessageWindowControls {
    MessageLamp* Shp1 = nullptr;
    QLabel* Label1 = nullptr;  // 策略程式
    QLineEdit* T_prg = nullptr;
    QPushButton* C_open = nullptr;
    QPushButton* C_start = nullptr;
    QLabel* Label2 = nullptr;  // 字體
    QComboBox* Cb_size = nullptr;
    QLabel* Label3 = nullptr;  // 折行
    QComboBox* Cb_tnum = nullptr;
    QListWidget* List1 = nullptr;
    QTimer* Timer1 = nullptr;
};

class InstantMessageWindow : public QWidget {
    Q_OBJECT
public:
    // Placed over every other window at the screen pixel (5, 470), its size kept. Closed, it
    // deletes itself, after the poll in flight when one waits. The caller shows it and takes
    // the focus back.
    explicit InstantMessageWindow(InstantMessageWindowSetup setup, QWidget* parent = nullptr);
    ~InstantMessageWindow() override;

    const InstantMessageWindowControls& controls() const { return c_; }
    MessageWindowModel& model() { return *model_; }
    // The width chosen in Cb_tnum and the font size in Cb_size.
    int wrap_width() const;
    int font_size() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void layout_list();
    // The list's font at the size chosen in Cb_size.
    void apply_font_size();
    void choose_program();
    void show_polling(bool polling);
    void show_messages(const QList<MessageRecord>& newest_first);
    void ring();

    InstantMessageWindowSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    std::unique_ptr<MessageWindowModel> model_;
    InstantMessageWindowControls c_;
    bool closing_ = false;
};

}  // namespace kavo
