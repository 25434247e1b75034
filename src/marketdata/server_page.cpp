#include "marketdata/server_page.h"

#include "app/notifier.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <thread>

namespace kavo {

namespace {

QString error_message(qint64 code, const QString& text) {
    return QStringLiteral("Error: %1: %2").arg(code).arg(text);
}

}  // namespace

int16_t nocache_number() { return int16_t(QRandomGenerator::global()->bounded(1, 101)); }

QString dmp_number() { return QString::number(QRandomGenerator::global()->bounded(1, 100001)); }

QString page_address(const QString& page_url, const QList<QueryKey>& keys) {
    QString address = page_url;
    QChar separator = u'?';
    for (const QueryKey& k : keys) {
        address += separator + k.key + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(k.value));
        separator = u'&';
    }
    address += separator + QStringLiteral("NoCache=") + QString::number(nocache_number());
    address += QStringLiteral("&dmp=") + dmp_number();
    return address;
}


void wait_seconds(float seconds) {
    QElapsedTimer clock;
    clock.start();
    const double limit_ms = double(seconds) * 1000.0;
    while (double(clock.nsecsElapsed()) / 1e6 <= limit_ms) {
        const double left = limit_ms - double(clock.nsecsElapsed()) / 1e6;
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(std::max(left, 0.0) * 1000.0) + 1));
    }
}

ServerPageClient::ServerPageClient() = default;

ServerPageClient::~ServerPageClient() {
    *alive_ = false;
    if (loop_) loop_->quit();
}

void ServerPageClient::abort_pending(End why) {
    if (!pending_) return;
    end_ = why;
    pending_->abort();
}

void ServerPageClient::cancel() { abort_pending(End::Cancelled); }

Result<QByteArray> ServerPageClient::get(const QString& address) {
    if (busy_) return fail(QString::fromUtf16(kPageBusyMessage));
    const QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        return fail(QStringLiteral("網址錯誤：%1").arg(address));
    }
    if (!manager_) manager_ = std::make_unique<QNetworkAccessManager>();

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    busy_ = true;
    end_ = End::Reply;
    QPointer<QNetworkReply> reply = manager_->get(request);
    pending_ = reply;
    QEventLoop loop;
    loop_ = &loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [this] { abort_pending(End::Timeout); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [this](qint64 received, qint64) {
        if (received > byte_limit_) abort_pending(End::TooLarge);
    });
    timer.start(timeout_ms_);

    const std::shared_ptr<bool> alive = alive_;
    if (!reply->isFinished()) loop.exec();
    if (!*alive) return fail(QString::fromUtf16(kPageCancelledText));
    timer.stop();
    loop_ = nullptr;
    pending_ = nullptr;
    busy_ = false;
    if (!reply) return fail(error_message(QNetworkReply::OperationCanceledError, QString::fromUtf16(kPageCancelledText)));
    reply->deleteLater();

    switch (end_) {
    case End::Timeout:
        return fail(error_message(QNetworkReply::TimeoutError, QString::fromUtf16(kPageTimeoutText)));
    case End::Cancelled:
        return fail(error_message(QNetworkReply::OperationCanceledError, QString::fromUtf16(kPageCancelledText)));
    case End::TooLarge:
        return fail(error_message(QNetworkReply::UnknownContentError,
                                  QStringLiteral("網頁回應超過 %1 位元組").arg(byte_limit_)));
    case End::Reply:
        break;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        QString reason = QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        if (reason.isEmpty()) reason = reply->errorString();
        return fail(error_message(status, reason));
    }
    if (reply->error() != QNetworkReply::NoError) return fail(error_message(reply->error(), reply->errorString()));
    return reply->readAll();
}

Status request_and_discard(ServerPageClient& client, const QString& address, Notifier& notifier) {
    Result<QByteArray> reply = client.get(address);
    if (reply) return {};
    notifier.message(reply.error());
    return reply.failure();
}

}  // namespace kavo
