#pragma once
// A small HTTP server on 127.0.0.1 for the tests of the server pages. It serves fixture pages by
// path and, page by page, slow replies (at most 2 s late), connections closed without a reply,
// bodies cut short of their Content-Length and HTTP errors. It answers while the code under test
// waits in its event loop, on the same thread.

#include "support/pump.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

struct FixturePage {
    enum class Mode { Normal, Slow, Close, Truncated };

    int status = 200;
    QByteArray body;
    Mode mode = Mode::Normal;
    int delay_ms = 0;  // Slow only

    static FixturePage ok(const QByteArray& body) { return {200, body, Mode::Normal, 0}; }
    static FixturePage error(int status) { return {status, QByteArray("<html>error</html>"), Mode::Normal, 0}; }
    static FixturePage slow(const QByteArray& body, int delay_ms) { return {200, body, Mode::Slow, delay_ms}; }
    static FixturePage closed() { return {200, {}, Mode::Close, 0}; }
    static FixturePage truncated(const QByteArray& body) { return {200, body, Mode::Truncated, 0}; }
};

class LoopbackHttpServer {
public:
    static constexpr int kMaxDelayMs = 2000;

    LoopbackHttpServer() {
        listening_ = server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }

    bool listening() const { return listening_; }
    // "http://127.0.0.1:<port>/"; pages are served under it by their path.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }

    // `path` without the leading "/" and without a query ("h1/qupon11.asp").
    void serve(const QString& path, const FixturePage& page) { pages_[path] = page; }

    // Every request as "path?query", without the leading "/", in order of arrival.
    QStringList requests;

    // A base on which nothing listens: requests to it are refused.
    static QString refused_base() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1/").arg(port);
    }

private:
    static QByteArray reason(int status) {
        switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
        }
    }

    static QByteArray response(int status, const QByteArray& body, qsizetype announced) {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
               "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(announced) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QObject::destroyed, &server_, [this, socket] { buffers_.remove(socket); });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffers_.remove(socket);
        QString target = first.size() >= 2 ? QString::fromLatin1(first[1]) : QString();
        if (target.startsWith(QLatin1Char('/'))) target.remove(0, 1);
        requests << target;
        respond(socket, target.section(QLatin1Char('?'), 0, 0));
    }

    void respond(QTcpSocket* socket, const QString& path) {
        const auto found = pages_.constFind(path);
        if (found == pages_.constEnd()) {
            const QByteArray body("<html>not found</html>");
            socket->write(response(404, body, body.size()));
            socket->disconnectFromHost();
            return;
        }
        const FixturePage page = *found;
        switch (page.mode) {
        case FixturePage::Mode::Normal:
            socket->write(response(page.status, page.body, page.body.size()));
            socket->disconnectFromHost();
            return;
        case FixturePage::Mode::Slow: {
            QPointer<QTcpSocket> later(socket);
            QTimer::singleShot(std::clamp(page.delay_ms, 0, kMaxDelayMs), socket, [later, page] {
                if (!later || later->state() != QAbstractSocket::ConnectedState) return;
                later->write(response(page.status, page.body, page.body.size()));
                later->disconnectFromHost();
            });
            return;
        }
        case FixturePage::Mode::Close:
            socket->abort();
            socket->deleteLater();
            return;
        case FixturePage::Mode::Truncated:
            socket->write(response(page.status, page.body, page.body.size() + 100));
            socket->disconnectFromHost();
            return;
        }
    }

    bool app_ = (ensure_core_application(), true);
    QTcpServer server_;
    bool listening_ = false;
    QMap<QString, FixturePage> pages_;
    QMap<QTcpSocket*, QByteArray> buffers_;
};

// A bar page as the server sends it: one table row of nine cells per bar.
inline QByteArray bar_page(const QList<QStringList>& bars) {
    QByteArray html = "<html><table>\r\n";
    for (const QStringList& bar : bars) {
        html += "<tr>";
        for (const QString& cell : bar) html += "<td>" + cell.toUtf8() + "</td>";
        html += "</tr>\r\n";
    }
    return html + "</table></html>";
}

inline QStringList bar(const char* date, const char* time, const char* close) {
    return {QLatin1String(date), QLatin1String(time), QLatin1String(close), QLatin1String(close),
            QLatin1String(close), QLatin1String(close), "0", "5", "1"};
}
