/*
 * Builds the addresses of server pages, fetches them one at a time and turns each way a request
 * can end into a reply body or a worded failure. A caller makes the address with page_address,
 * hands it to ServerPageClient::get, and gets the bytes or an error whose kind tells a closed
 * window and a missing page from other failures. request_and_discard wraps get for requests where
 * just success matters.
 */
#include "marketdata/server_page.h"

#include "common/notifier.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QUrl>
#include <chrono>
#include <thread>

namespace kavo {

namespace {

constexpr int kHttpNotFound = 404;

Error request_error(qint64 code, const QString& text, ErrorKind kind = ErrorKind::Request) {
    return fail(QStringLiteral("Error: %1: %2").arg(code).arg(text), kind);
}

}  // namespace

// The upper bound of bounded is exclusive, so 101 gives 1 to 100.
int16_t nocache_number() { return int16_t(QRandomGenerator::global()->bounded(1, 101)); }

QString dmp_number() { return QString::number(QRandomGenerator::global()->bounded(1, 100001)); }

QString page_address(const QString& page_url, const QList<QueryKey>& keys) {
    QString address = page_url;
    // Stays "?" until a key is written, so without keys NoCache opens the query itself:
    // "p.asp?NoCache=57&dmp=4021".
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
    // A limit of 0 still waits for the clock to move, while a negative one returns at once.
    const double limit_ms = double(seconds) * 1000.0;
    while (double(clock.nsecsElapsed()) / 1e6 <= limit_ms) {
        // The clock is read again after the loop's test and may have passed the limit, hence the
        // floor at 0; the extra microsecond keeps the sleep from being zero long.
        const double left = limit_ms - double(clock.nsecsElapsed()) / 1e6;
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(std::max(left, 0.0) * 1000.0) + 1));
    }
}

ServerPageClient::ServerPageClient() = default;

ServerPageClient::~ServerPageClient() = default;

Result<QByteArray> ServerPageClient::get(const QString& address) {
    if (http_.busy()) return fail(QString::fromUtf16(kPageBusyMessage));
    // Strict mode makes an address with characters that should have been percent-encoded invalid
    // instead of quietly repairing it.
    const QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        return fail(QStringLiteral("網址錯誤：%1").arg(address));
    }

    const HttpReply reply = http_.get(url);
    switch (reply.end) {
    case HttpReply::End::Gone:  // the window closed during the wait: nothing of this is left
        return fail(QString::fromUtf16(kPageCancelledText), ErrorKind::Cancelled);
    case HttpReply::End::Busy:
        return fail(QString::fromUtf16(kPageBusyMessage));
    case HttpReply::End::Timeout:
        return request_error(reply.network_error, QString::fromUtf16(kPageTimeoutText));
    case HttpReply::End::Cancelled:
        return request_error(reply.network_error, QString::fromUtf16(kPageCancelledText));
    case HttpReply::End::TooLarge:
        return request_error(reply.network_error, QStringLiteral("網頁回應超過 %1 位元組").arg(http_.byte_limit()));
    case HttpReply::End::Finished:
        break;
    }
    // The status is looked at before the network error, since Qt reports an HTTP error as a
    // network error too; a 404 thus reads "Error: 404: " and its reason.
    if (reply.status >= 400)
        return request_error(reply.status, reply.reason.isEmpty() ? reply.error_text : reply.reason,
                             reply.status == kHttpNotFound ? ErrorKind::NotFound : ErrorKind::Request);
    if (reply.network_error != 0) return request_error(reply.network_error, reply.error_text);
    return reply.body;
}

Status request_and_discard(ServerPageClient& client, const QString& address, Notifier& notifier) {
    Result<QByteArray> reply = client.get(address);
    if (reply) return {};
    notifier.message_with_icon(NoticeIcon::critical, reply.error());
    return reply.failure();
}

}  // namespace kavo
