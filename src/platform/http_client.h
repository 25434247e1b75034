#pragma once
// The program's one way onto HTTP: GET only, HTTP/1.1, never answered from a cache.
// A waited GET runs a nested event loop until its reply, its time limit or cancel(); one waits
// at a time per client, a GET meanwhile (from an event run by the wait) is refused. A sent GET
// is fire and forget: nothing waits for or reads its reply.

#include <QByteArray>
#include <QString>
#include <memory>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace kavo {

struct HttpReply {
    enum class End {
        Finished,   // the request ended by itself: see status and network_error
        Busy,       // refused, another GET of the client was waiting
        Timeout,
        TooLarge,   // the body grew beyond the byte limit
        Cancelled,  // cancel(), or the reply was deleted under the wait
        Gone,       // the client was destroyed during the wait
    };
    End end = End::Finished;
    int status = 0;         // the HTTP status, 0 when no answer came
    QString reason;         // its reason phrase
    int network_error = 0;  // a QNetworkReply::NetworkError, 0 for none; set for every End but Busy and Gone
    QString error_text;     // the network's text for it
    QByteArray body;
};

class HttpClient {
public:
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr qint64 kDefaultByteLimit = 16 * 1024 * 1024;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Read when a waited GET starts.
    void set_timeout_ms(int ms) { timeout_ms_ = ms; }
    int timeout_ms() const { return timeout_ms_; }
    // A broken server could send without end.
    void set_byte_limit(qint64 bytes) { byte_limit_ = bytes; }
    qint64 byte_limit() const { return byte_limit_; }

    // True while a waited GET waits.
    bool busy() const { return busy_; }

    // Events run while it waits. With End::Gone the client no longer exists: touch nothing of
    // it, nor of what owned it.
    HttpReply get(const QUrl& url);
    // Gives up the waiting GET, which then ends Cancelled.
    void cancel();

    // Returns at once; the reply is dropped when it finishes.
    void send(const QUrl& url);
    // Sent requests whose replies have not finished yet.
    int pending_sends() const { return *pending_sends_; }

private:
    QNetworkAccessManager& manager();
    void abort_waiting(HttpReply::End why);

    std::unique_ptr<QNetworkAccessManager> manager_;
    int timeout_ms_ = kDefaultTimeoutMs;
    qint64 byte_limit_ = kDefaultByteLimit;
    bool busy_ = false;
    HttpReply::End end_ = HttpReply::End::Finished;
    QNetworkReply* waiting_ = nullptr;
    QEventLoop* loop_ = nullptr;
    // Cleared by the destructor, so that a wait whose client went away meanwhile touches nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Shared with the reply handlers, so that a reply finishing after the client is gone
    // touches nothing freed.
    std::shared_ptr<int> pending_sends_ = std::make_shared<int>(0);
};

}  // namespace kavo
