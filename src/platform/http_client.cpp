/*
 * Fetches URLs over HTTP: get() waits for its reply in a nested event loop, while send() returns
 * at once and discards the reply. Timeout, size limit and cancel() all go through abort_waiting(),
 * which leaves the reason in end_ for get() to read after the loop. Other code runs during that
 * wait, so busy_ turns away a second get() and alive_ tells whether the client was destroyed
 * meanwhile.
 */
#include "platform/http_client.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace kavo {

namespace {

QNetworkRequest request_for(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    *alive_ = false;
    if (loop_) loop_->quit();
    // Gone before the other members, so that a reply torn down with it finds them still there.
    waiting_ = nullptr;
    manager_.reset();
}

QNetworkAccessManager& HttpClient::manager() {
    if (!manager_) manager_ = std::make_unique<QNetworkAccessManager>();
    return *manager_;
}

void HttpClient::abort_waiting(HttpReply::End why) {
    if (!waiting_) return;
    end_ = why;
    waiting_->abort();
}

void HttpClient::cancel() { abort_waiting(HttpReply::End::Cancelled); }

HttpReply HttpClient::get(const QUrl& url) {
    using End = HttpReply::End;
    HttpReply out;
    if (busy_) {
        out.end = End::Busy;
        return out;
    }

    busy_ = true;
    end_ = End::Finished;
    // Guarded because the reply can be deleted during the wait; destroyed then ends the loop, and
    // the null pointer is reported as Cancelled.
    QPointer<QNetworkReply> reply = manager().get(request_for(url));
    waiting_ = reply;
    QEventLoop loop;
    loop_ = &loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [this] { abort_waiting(End::Timeout); });
    // A body of exactly byte_limit_ bytes still passes.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [this](qint64 received, qint64) {
        if (received > byte_limit_) abort_waiting(End::TooLarge);
    });
    timer.start(timeout_ms_);

    // This copy outlives the client: once it reads false, no member may be touched.
    const std::shared_ptr<bool> alive = alive_;
    // A quit() issued before exec() has no effect, so a reply already finished must skip the loop.
    if (!reply->isFinished()) loop.exec();
    if (!*alive) {
        out.end = End::Gone;
        return out;
    }
    timer.stop();
    loop_ = nullptr;
    waiting_ = nullptr;
    busy_ = false;
    if (!reply) {
        out.end = End::Cancelled;
        out.network_error = QNetworkReply::OperationCanceledError;
        return out;
    }
    reply->deleteLater();

    out.end = end_;
    switch (end_) {
    case End::Timeout: out.network_error = QNetworkReply::TimeoutError; break;
    case End::Cancelled: out.network_error = QNetworkReply::OperationCanceledError; break;
    case End::TooLarge: out.network_error = QNetworkReply::UnknownContentError; break;
    // HTTP errors land here too: a 404 keeps End::Finished with status 404 and its body, while a
    // failed connection gives status 0.
    default:
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.reason = QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        out.network_error = reply->error();
        out.body = reply->readAll();
        break;
    }
    out.error_text = reply->errorString();
    return out;
}

// Neither busy_, the timeout nor the byte limit applies here. The handler captures the counter
// instead of this, so it never reaches into the client.
void HttpClient::send(const QUrl& url) {
    QNetworkReply* reply = manager().get(request_for(url));
    ++*pending_sends_;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, pending = pending_sends_] {
        --*pending;
        reply->deleteLater();
    });
}

}  // namespace kavo
