#pragma once
// The polls of msg_download.asp: one poll reads the highest seq stored for its key, asks the
// server for what came after it, stores the reply in table msg and lists the key's rows again.
// MessageWindowModel drives the message window's polls, MessagePanelModel the main window's
// panel; each holds its own page client, one request in flight, and a 9 s timer.

#include "common/code_page.h"
#include "common/notifier.h"
#include "common/result.h"
#include "marketdata/outage_notice.h"
#include "marketdata/server_page.h"
#include "messages/message_pages.h"
#include "messages/message_store.h"
#include "platform/database.h"
#include "platform/virtual_drive.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace kavo {

inline constexpr int kMessagePollMs = 9000;

// A poll's timer that outlives its owner until the event loop runs again: the owner may go while
// a poll the timer started waits for its reply.
class MessagePollTimer {
public:
    explicit MessagePollTimer(const char* name);
    ~MessagePollTimer();
    MessagePollTimer(const MessagePollTimer&) = delete;
    MessagePollTimer& operator=(const MessagePollTimer&) = delete;
    QTimer& operator*() const { return *timer_; }
    QTimer* operator->() const { return timer_; }

private:
    QPointer<QTimer> timer_;
};

struct MessagePollSetup {
    // server_base1, read at each poll: the main window knows it only once start-up has read it.
    std::function<QString()> server_base1;
    CodePage code_page = CodePage::big5();
    // The instance's working data base qupon<N>.fan, opened anew for each use.
    std::function<Result<db::Database>()> open_working;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    Notifier* notifier = nullptr;
};

// One poll at a time with its own page client. What fails is told as a notice, which the poll does
// not wait for: a server that does not answer once an outage, a working data base that does not
// open, read or store once until it worked, a reply cut or refused for its size once until a
// reply fits.
class MessagePoll {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void poll_lamp(bool requesting) = 0;
        virtual void poll_listed(const QList<MessageRecord>& newest_first) = 0;
        virtual void poll_doorbell() = 0;
    };
    enum class End {
        Skipped,  // a poll was under way
        Done,
        Gone,     // the owner went away during a wait: touch nothing
    };

    MessagePoll(MessagePollSetup setup, Listener& listener);
    ~MessagePoll();
    MessagePoll(const MessagePoll&) = delete;
    MessagePoll& operator=(const MessagePoll&) = delete;

    // From the lamp's red to its white: the request, the boxes, the store and the list.
    bool busy() const { return busy_; }
    // The day's key of an author code and a program name ("-" when empty).
    MessageKey key(const QString& author_code, const QString& program_name) const;
    End poll(const MessageKey& key);
    // The key's rows to the listener, without a request.
    End list(const MessageKey& key);
    // The owner closes: the request in flight is given up and ends without a box.
    void abandon();
    // The owner's polling was switched off: the poll in flight goes on but tells nothing.
    void hush() { hushed_ = busy_; }

    ServerPageClient& client() { return client_; }

private:
    // Told unless the poll was hushed; false when the poll went away meanwhile.
    bool tell(OutageNotice& outage, const QString& text);
    bool database_failed(const Error& error) { return tell(database_outage_, error.message); }
    Result<db::Database> open_working() const;

    MessagePollSetup setup_;
    Listener& listener_;
    ServerPageClient client_;
    bool busy_ = false;
    bool abandoned_ = false;
    bool hushed_ = false;
    OutageNotice server_outage_;
    OutageNotice database_outage_;
    OutageNotice size_outage_;
    // Cleared when the poll goes, so that a wait that outlives it touches nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// F_msg: the chosen program's author code read at 開始, a poll at once and one per tick while
// polling, the list again on a change of font or width.
class MessageWindowModel : public QObject, private MessagePoll::Listener {
    Q_OBJECT
public:
    struct Setup {
        MessagePollSetup poll;
        const DriveMapper* drives = nullptr;
        QString base_folder;
    };
    explicit MessageWindowModel(Setup setup, QObject* parent = nullptr);
    ~MessageWindowModel() override;

    bool polling() const { return polling_; }
    bool requesting() const { return poll_.busy(); }
    const QString& author_code() const { return author_code_; }
    // T_prg's text; the program key is it, or "-".
    void set_program_name(const QString& name) { program_name_ = name; }
    const QString& program_name() const { return program_name_; }
    // C_open: the file chosen; the name it shows comes back for T_prg.
    QString choose_program_file(const QString& path);
    // The file 開始 reads the author code from: the chosen one while T_prg shows its name, else
    // the file the typed name stands for.
    QString program_file() const;

    // C_start. A stop lets the poll in flight finish, without a word of its failures.
    void start_or_stop();
    // Timer1.
    void tick();
    // Cb_size and Cb_tnum: the list again from the table.
    void relist();
    // The window closes: polling ends, the request in flight is given up.
    void close();

    QTimer& timer() { return *timer_; }
    MessagePoll& poll() { return poll_; }

signals:
    void polling_changed(bool polling);
    void lamp_changed(bool requesting);
    void messages_listed(const QList<MessageRecord>& newest_first);
    void doorbell();

private:
    void poll_lamp(bool requesting) override { emit lamp_changed(requesting); }
    void poll_listed(const QList<MessageRecord>& rows) override { emit messages_listed(rows); }
    void poll_doorbell() override { emit doorbell(); }
    MessageKey key() const { return poll_.key(author_code_, program_name_); }

    Setup setup_;
    MessagePoll poll_;
    MessagePollTimer timer_;
    bool polling_ = false;
    QString author_code_;
    QString program_name_;
    QString chosen_file_;
    QString chosen_name_;
};

// P_msg: the loaded program's author code and name read at every poll; receiving polls once at
// once and then once a tick.
class MessagePanelModel : public QObject, private MessagePoll::Listener {
    Q_OBJECT
public:
    struct Setup {
        MessagePollSetup poll;
        // author_code and loaded_program_name of the main window.
        std::function<QString()> author_code;
        std::function<QString()> program_name;
    };
    explicit MessagePanelModel(Setup setup, QObject* parent = nullptr);
    ~MessagePanelModel() override;

    bool receiving() const { return receiving_; }
    bool requesting() const { return poll_.busy(); }
    // C_start. Off lets the poll in flight finish, without a word of its failures.
    void switch_receiving();
    // Timer5.
    void tick();
    // The main window closes.
    void close();

    QTimer& timer() { return *timer_; }
    MessagePoll& poll() { return poll_; }

signals:
    void receiving_changed(bool receiving);
    void lamp_changed(bool requesting);
    void messages_listed(const QList<MessageRecord>& newest_first);
    void doorbell();

private:
    void poll_lamp(bool requesting) override { emit lamp_changed(requesting); }
    void poll_listed(const QList<MessageRecord>& rows) override { emit messages_listed(rows); }
    void poll_doorbell() override { emit doorbell(); }
    MessagePoll::End poll_now();

    Setup setup_;
    MessagePoll poll_;
    MessagePollTimer timer_;
    bool receiving_ = false;
};

}  // namespace kavo
