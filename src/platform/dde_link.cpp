#include "platform/dde_link.h"

#include "platform/virtual_drive.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kavo {

namespace {

// Connecting to a live local socket takes no time; this only bounds a full backlog.
constexpr int kProbeMs = 1000;

// The user a connected socket's other end ran as when it listened or connected.
std::optional<uid_t> peer_uid(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return std::nullopt;
    return peer.uid;
}

Error folder_failure(const QString& folder, const QString& reason) {
    return fail(QStringLiteral("DDE 通訊端資料夾 %1 不可用: %2").arg(folder, reason), ErrorKind::Foreign);
}

// Ours and closed to everyone else.
Status check_private_folder(const QString& folder, const struct stat& st) {
    if (!S_ISDIR(st.st_mode)) return folder_failure(folder, QStringLiteral("不是資料夾"));
    if (st.st_uid != ::geteuid()) {
        return folder_failure(folder, QStringLiteral("屬於另一個使用者 (uid %1)").arg(st.st_uid));
    }
    if ((st.st_mode & 077) != 0) {
        return folder_failure(folder, QStringLiteral("群組或其他使用者可進入 (權限 %1)").arg(st.st_mode & 0777, 3, 8, QLatin1Char('0')));
    }
    return {};
}

QString errno_text() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool breaks_a_field(const QString& text) {
    return text.contains(u'\t') || text.contains(u'\r') || text.contains(u'\n');
}

// The lines of one peer as they arrive. Complete lines are taken from a read position and the
// buffer is compacted once per read, so that a read of many short lines costs no more than its size.
class LineReader {
public:
    enum class Next { Line, Wait, TooLong };

    void add(const QByteArray& bytes) { buffer_ += bytes; }

    Next next(QByteArray& line) {
        const qsizetype end = buffer_.indexOf('\n', start_);
        if (end < 0) {
            buffer_.remove(0, start_);
            start_ = 0;
            return buffer_.size() > kDdeMaxLine ? Next::TooLong : Next::Wait;
        }
        if (end - start_ > kDdeMaxLine) return Next::TooLong;
        line = buffer_.mid(start_, end - start_);
        start_ = end + 1;
        return Next::Line;
    }

private:
    QByteArray buffer_;
    qsizetype start_ = 0;
};

}  // namespace

QString dde_server_name(const QString& application) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString name = QStringLiteral("kavo-dde-");
    for (const char c : application.toLower().toUtf8()) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            name += QLatin1Char(c);
        } else {
            name += QLatin1Char('%');
            name += QLatin1Char(kHex[uchar(c) >> 4]);
            name += QLatin1Char(kHex[uchar(c) & 15]);
        }
    }
    return name;
}

Result<QString> dde_socket_folder(bool make_folder) {
    struct stat st {};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && ::stat(QFile::encodeName(runtime).constData(), &st) == 0 &&
        S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700) {
        return QDir::cleanPath(runtime);
    }
    const QString root = DriveMapper::default_root();
    const QString folder = root + QStringLiteral("/dde");
    const QByteArray native = QFile::encodeName(folder);
    // lstat: a link there could be turned elsewhere after the look.
    if (::lstat(native.constData(), &st) != 0) {
        if (errno != ENOENT) return folder_failure(folder, errno_text());
        if (!make_folder) return folder;
        if (!QDir().mkpath(root)) return folder_failure(folder, QStringLiteral("無法建立資料根目錄"));
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return folder_failure(folder, errno_text());
        if (::lstat(native.constData(), &st) != 0) return folder_failure(folder, errno_text());
        // The umask may have taken the owner's bits too.
        if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) != 0700) {
            if (::chmod(native.constData(), 0700) != 0) return folder_failure(folder, errno_text());
            st.st_mode = (st.st_mode & ~mode_t(0777)) | 0700;
        }
    }
    if (Status private_folder = check_private_folder(folder, st); !private_folder) return private_folder.failure();
    return folder;
}

Result<QString> dde_socket_path(const QString& application, bool make_folder) {
    Result<QString> folder = dde_socket_folder(make_folder);
    if (!folder) return folder.failure();
    return *folder + QLatin1Char('/') + dde_server_name(application);
}

struct DdeLink::State {
    QString topic, item, text;
    QLocalSocket* socket = nullptr;  // of the open conversation; a child, so the link moves whole
    LineReader lines;
    // Counts opens, so that a handler outliving its conversation leaves the next one alone.
    quint64 conversation = 0;
};

DdeLink::DdeLink(QObject* parent) : QObject(parent), state_(std::make_unique<State>()) {}
DdeLink::~DdeLink() { close(); }

void DdeLink::set_topic(const QString& topic) { state_->topic = topic; }
void DdeLink::set_item(const QString& item) { state_->item = item; }
QString DdeLink::topic() const { return state_->topic; }
QString DdeLink::item() const { return state_->item; }
bool DdeLink::is_open() const { return state_->socket != nullptr; }
QString DdeLink::text() const { return state_->text; }

Status DdeLink::open(int answer_ms) {
    close();
    State& s = *state_;
    const qsizetype bar = s.topic.indexOf(u'|');
    const QString application = bar < 0 ? s.topic : s.topic.left(bar);
    const QString topic = bar < 0 ? QString() : s.topic.mid(bar + 1);
    auto failure = [&](const QString& reason, ErrorKind kind = ErrorKind::General) {
        return fail(QStringLiteral("DDE 連結失敗: %1 %2 (%3)").arg(s.topic, s.item, reason), kind);
    };
    if (breaks_a_field(topic) || breaks_a_field(s.item)) return failure(QStringLiteral("主題或項目含有定位字元或換行"));
    const Result<QString> path = dde_socket_path(application);
    if (!path) return failure(path.error(), path.kind());

    const QDeadlineTimer deadline(std::max(answer_ms, 0));
    // No handler is connected before the answer, so a failure just drops the socket.
    auto* socket = new QLocalSocket(this);
    auto give_up = [&](const QString& reason, ErrorKind kind = ErrorKind::General) {
        socket->abort();
        delete socket;
        return failure(reason, kind);
    };
    const QString late = QStringLiteral("對方未及時回應");
    const QString gone = QStringLiteral("對方中斷連線");
    const QString garbled = QStringLiteral("對方的回應無法辨識");
    socket->connectToServer(*path);
    if (!socket->waitForConnected(int(deadline.remainingTime()))) {
        return give_up(socket->error() == QLocalSocket::SocketTimeoutError
                           ? late
                           : QStringLiteral("沒有程式發佈 %1").arg(application));
    }
    // Another user's listener would feed us quotes of its own: nothing is asked of it.
    const std::optional<uid_t> owner = peer_uid(socket->socketDescriptor());
    if (!owner) return give_up(QStringLiteral("無法確認發佈 %1 的使用者").arg(application), ErrorKind::Foreign);
    if (*owner != ::geteuid()) {
        return give_up(QStringLiteral("發佈 %1 的是另一個使用者 (uid %2)，不予連結").arg(application, QString::number(*owner)),
                       ErrorKind::Foreign);
    }
    socket->write("ADVISE\t" + topic.toUtf8() + '\t' + s.item.toUtf8() + '\n');
    socket->flush();

    LineReader lines;
    QByteArray line;
    for (;;) {
        const LineReader::Next next = lines.next(line);
        if (next == LineReader::Next::Line) break;
        if (next == LineReader::Next::TooLong) return give_up(garbled);
        // What a closed socket still holds is read before its end counts.
        if (const QByteArray more = socket->readAll(); !more.isEmpty()) {
            lines.add(more);
            continue;
        }
        if (socket->state() != QLocalSocket::ConnectedState) return give_up(gone);
        if (deadline.hasExpired()) return give_up(late);
        if (!socket->waitForReadyRead(int(deadline.remainingTime())) && socket->bytesAvailable() == 0) {
            return give_up(socket->state() == QLocalSocket::ConnectedState ? late : gone);
        }
    }
    if (line == "NO") return give_up(QStringLiteral("對方拒絕此主題或項目"));
    if (!line.startsWith("OK\t")) return give_up(garbled);

    s.socket = socket;
    s.lines = std::move(lines);
    const quint64 id = ++s.conversation;
    connect(socket, &QLocalSocket::readyRead, this, &DdeLink::read_conversation);
    connect(socket, &QLocalSocket::disconnected, this, &DdeLink::read_conversation);
    // Lines that came with the answer, or an end that came during the wait, signal nothing more;
    // they are taken as the next read would, from the event loop, so open() itself never loses.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (state_->socket && state_->conversation == id) read_conversation();
        },
        Qt::QueuedConnection);
    set_text(QString::fromUtf8(line.mid(3)));
    return {};
}

void DdeLink::read_conversation() {
    const QPointer<DdeLink> self(this);
    const quint64 id = state_->conversation;
    // A handler of text_changed may close, reopen or delete the link.
    auto still_here = [&] { return self && state_->socket && state_->conversation == id; };
    QByteArray line;
    while (still_here()) {
        State& s = *state_;
        switch (s.lines.next(line)) {
        case LineReader::Next::Line:
            if (!line.startsWith("DATA\t")) return lose();
            set_text(QString::fromUtf8(line.mid(5)));
            break;
        case LineReader::Next::TooLong:
            return lose();
        case LineReader::Next::Wait:
            if (const QByteArray more = s.socket->readAll(); !more.isEmpty()) {
                s.lines.add(more);
                break;
            }
            if (s.socket->state() != QLocalSocket::ConnectedState) return lose();
            return;
        }
    }
}

void DdeLink::lose() {
    close();
    emit lost();
}

void DdeLink::set_text(const QString& text) {
    if (text == state_->text) return;
    state_->text = text;
    emit text_changed(text);
}

void DdeLink::close() {
    State& s = *state_;
    QLocalSocket* socket = std::exchange(s.socket, nullptr);
    if (!socket) return;
    s.lines = {};
    socket->disconnect(this);
    socket->abort();
    // It may be the sender of the signal being handled.
    socket->deleteLater();
}

struct DdePublisher::State {
    struct Peer {
        LineReader lines;
        bool advised = false;
        QString topic, item;
    };
    using Key = std::pair<QString, QString>;  // topic, item

    QLocalServer* server = nullptr;  // a child, with the sockets under it, so the publisher moves whole
    std::map<QLocalSocket*, Peer> peers;
    std::map<Key, QString> items;
};

DdePublisher::DdePublisher(QObject* parent) : QObject(parent), state_(std::make_unique<State>()) {}
DdePublisher::~DdePublisher() { close(); }

Status DdePublisher::listen(const QString& application) {
    close();
    auto failure = [&](const QString& reason, ErrorKind kind = ErrorKind::General) {
        return fail(QStringLiteral("DDE 發佈失敗: %1 (%2)").arg(application, reason), kind);
    };
    const Result<QString> path = dde_socket_path(application, true);
    if (!path) return failure(path.error(), path.kind());
    const QString& name = *path;
    {
        // The server takes the name over rather than fail on it, so a live holder is asked first;
        // a file that no one answers on is what a killed publisher left.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(kProbeMs)) {
            const std::optional<uid_t> owner = peer_uid(probe.socketDescriptor());
            probe.abort();
            if (owner && *owner == ::geteuid()) return failure(QStringLiteral("另一個程式正在發佈此應用程式"));
            return failure(QStringLiteral("另一個使用者 (uid %1) 佔用此名稱").arg(owner ? QString::number(*owner) : QStringLiteral("?")),
                           ErrorKind::Foreign);
        }
    }
    struct stat st {};
    if (::lstat(QFile::encodeName(name).constData(), &st) == 0) {
        // Only our own leftovers go: another user's file is theirs to remove.
        if (st.st_uid != ::geteuid()) {
            return failure(QStringLiteral("另一個使用者 (uid %1) 的通訊端檔 %2 佔用此名稱").arg(QString::number(st.st_uid), name),
                           ErrorKind::Foreign);
        }
        if (!S_ISSOCK(st.st_mode)) return failure(QStringLiteral("%1 不是通訊端檔").arg(name));
        QLocalServer::removeServer(name);
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        const QString why = server->errorString();
        delete server;
        return failure(why);
    }
    connect(server, &QLocalServer::newConnection, this, &DdePublisher::accept_connections);
    state_->server = server;
    return {};
}

void DdePublisher::close() {
    State& s = *state_;
    for (auto& [socket, peer] : s.peers) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    s.peers.clear();
    if (QLocalServer* server = std::exchange(s.server, nullptr)) {
        server->disconnect(this);
        server->close();
        server->deleteLater();
    }
}

void DdePublisher::publish(const QString& topic, const QString& item, const QString& text) {
    const QByteArray line = "DATA\t" + text.toUtf8();
    if (text.contains(u'\r') || text.contains(u'\n') || line.size() > kDdeMaxLine) {
        qWarning().noquote() << "DDE item" << topic << item << "not published: its text holds a line break"
                             << "or its line is over" << kDdeMaxLine << "bytes";
        return;
    }
    State& s = *state_;
    const auto [at, added] = s.items.try_emplace(State::Key(topic, item), text);
    if (added) return;  // no one can be advising an item before it is published
    if (at->second == text) return;
    at->second = text;
    for (auto& [socket, peer] : s.peers) {
        if (peer.advised && peer.topic == topic && peer.item == item) socket->write(line + '\n');
    }
}

int DdePublisher::conversation_count() const {
    int count = 0;
    for (const auto& [socket, peer] : state_->peers) count += peer.advised ? 1 : 0;
    return count;
}

void DdePublisher::accept_connections() {
    while (QLocalSocket* socket = state_->server->nextPendingConnection()) {
        state_->peers.try_emplace(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_peer(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop_peer(socket); });
        if (socket->bytesAvailable() > 0) read_peer(socket);
    }
}

void DdePublisher::read_peer(QLocalSocket* socket) {
    const auto found = state_->peers.find(socket);
    if (found == state_->peers.end()) return;
    State::Peer& peer = found->second;
    peer.lines.add(socket->readAll());
    QByteArray line;
    for (;;) {
        switch (peer.lines.next(line)) {
        case LineReader::Next::Wait:
            return;
        case LineReader::Next::TooLong:
            return drop_peer(socket);
        case LineReader::Next::Line:
            break;
        }
        // A client says one thing: which item it follows.
        const QList<QByteArray> fields = line.split('\t');
        if (peer.advised || fields.size() != 3 || fields[0] != "ADVISE") return drop_peer(socket);
        const QString topic = QString::fromUtf8(fields[1]);
        const QString item = QString::fromUtf8(fields[2]);
        const auto known = state_->items.find(State::Key(topic, item));
        if (known == state_->items.end()) {
            socket->write("NO\n");
            return drop_peer(socket);
        }
        peer.advised = true;
        peer.topic = topic;
        peer.item = item;
        socket->write("OK\t" + known->second.toUtf8() + '\n');
    }
}

void DdePublisher::drop_peer(QLocalSocket* socket) {
    if (state_->peers.erase(socket) == 0) return;
    socket->disconnect(this);
    // What was answered before the end still goes out.
    socket->flush();
    socket->disconnectFromServer();
    // It may be the sender of the signal being handled.
    socket->deleteLater();
}

}  // namespace kavo
