#pragma once
// DDE between programs of one desktop, over local sockets. A publishing program listens on the
// local socket named after its DDE application; a client opens one conversation per item and is
// sent the item's text at once and again whenever it changes. One message per line, UTF-8,
// fields separated by a tab:
//   client:    "ADVISE\t<topic>\t<item>"
//   publisher: "OK\t<text>" or "NO", then "DATA\t<text>" at each change.
// A line that breaks these rules, or one longer than kDdeMaxLine bytes, ends the conversation.

#include "common/result.h"

#include <QObject>
#include <QString>
#include <memory>

class QLocalSocket;

namespace kavo {

inline constexpr int kDdeAnswerMs = 2000;
inline constexpr int kDdeMaxLine = 4096;

// The local socket name under which an application publishes. DDE names ignore case; every byte
// of the UTF-8 outside [a-z0-9_-] is percent-encoded, so that no name reaches outside the folder
// of the sockets and no two names meet.
QString dde_server_name(const QString& application);

// The folder of the sockets, one that no other user may enter, so that none can publish under
// our names: $XDG_RUNTIME_DIR when it is ours with mode 0700, otherwise "dde" under the data
// root, made with mode 0700 when missing and make_folder is set (a missing one is returned as it
// is: no one publishes there). A folder of another user, or one that group or others may enter,
// is refused (ErrorKind::Foreign).
Result<QString> dde_socket_folder(bool make_folder = false);
// The socket of an application in that folder.
Result<QString> dde_socket_path(const QString& application, bool make_folder = false);

// The link of one text box to one item. In automatic mode (open) the text follows the item.
class DdeLink : public QObject {
    Q_OBJECT
public:
    explicit DdeLink(QObject* parent = nullptr);
    ~DdeLink() override;

    // "application|topic" and the item; they take effect at the next open.
    void set_topic(const QString& topic);
    void set_item(const QString& item);
    QString topic() const;
    QString item() const;

    // Automatic mode: connects to the application and advises the item, waiting up to answer_ms
    // for the publisher's answer. Fails, and stays closed, when no program publishes the
    // application, when it refuses the topic or item, or when it does not answer in time; and,
    // with ErrorKind::Foreign, when the socket is another user's or its folder is not private.
    // Opening an open link closes it first. The wait blocks this thread: a publisher on it never
    // answers.
    Status open(int answer_ms = kDdeAnswerMs);
    // Mode none: the conversation ends; the text stays as it was.
    void close();
    bool is_open() const;

    // The item's latest text: the text of the answer, then of each change.
    QString text() const;

signals:
    void text_changed(const QString& text);
    // The publisher went away or broke the protocol; the link is closed.
    void lost();

private:
    void read_conversation();
    void lose();
    void set_text(const QString& text);

    struct State;
    std::unique_ptr<State> state_;
};

// The publishing side, for the quote simulator and for tests: items by topic and item, sent to
// every conversation that advises them. An item never published is refused.
class DdePublisher : public QObject {
    Q_OBJECT
public:
    explicit DdePublisher(QObject* parent = nullptr);
    ~DdePublisher() override;

    // Listens under the application's name; fails when another publisher holds it, and with
    // ErrorKind::Foreign when another user's socket does. A socket file of ours that no one
    // listens on, as a killed publisher leaves it, is taken over.
    Status listen(const QString& application);
    // Stops listening and ends every conversation; the items keep their texts.
    void close();
    // Sets an item's text; the conversations on it are sent the new text when it differs. A text
    // that one line cannot carry (a CR or LF, or too long) is refused and the old one stays.
    void publish(const QString& topic, const QString& item, const QString& text);
    // The conversations advising an item.
    int conversation_count() const;

private:
    void accept_connections();
    void read_peer(QLocalSocket* socket);
    void drop_peer(QLocalSocket* socket);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kavo
