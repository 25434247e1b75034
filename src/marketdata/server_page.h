#pragma once
// Requests of the server pages. Each window holds one ServerPageClient: one GET at a time (its
// busy flag), waited for in a nested event loop with a time limit, the reply kept in memory.
// A failed request fails with "Error: " + code + ": " + text: the HTTP status and its reason for
// an HTTP error, the network error code and text otherwise.

#include "common/result.h"
#include "platform/http_client.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace kavo {

class Notifier;

// The random keys that keep caches from answering: NoCache 1 to 100, dmp "1" to "100000".
int16_t nocache_number();
QString dmp_number();

struct QueryKey {
    QString key;
    QString value;
};

// page_url + "?" + key=value pairs joined by "&" + "&NoCache=" n + "&dmp=" d ("?NoCache=" when
// there are no keys). Every value is percent-encoded; keys come from the code.
QString page_address(const QString& page_url, const QList<QueryKey>& keys);

// True when the host file can be opened for reading.
// Returns once more than `seconds` have passed, without letting events run.
void wait_seconds(float seconds);

inline constexpr int kDefaultReplyTimeoutMs = HttpClient::kDefaultTimeoutMs;
inline constexpr qint64 kDefaultReplyByteLimit = HttpClient::kDefaultByteLimit;

inline constexpr const char16_t* kPageBusyMessage = u"上一個網頁要求尚未完成";
inline constexpr const char16_t* kPageTimeoutText = u"等候回應逾時";
inline constexpr const char16_t* kPageCancelledText = u"要求已取消";

class ServerPageClient {
public:
    ServerPageClient();
    ~ServerPageClient();
    ServerPageClient(const ServerPageClient&) = delete;
    ServerPageClient& operator=(const ServerPageClient&) = delete;

    void set_timeout_ms(int ms) { http_.set_timeout_ms(ms); }
    int timeout_ms() const { return http_.timeout_ms(); }
    // A reply larger than this is refused (a broken server could send without end).
    void set_byte_limit(qint64 bytes) { http_.set_byte_limit(bytes); }

    // True while a request waits for its reply.
    bool busy() const { return http_.busy(); }

    // GET of an address built by page_address (or a page without keys). Events run while it
    // waits; a second request meanwhile is refused with kPageBusyMessage.
    Result<QByteArray> get(const QString& address);
    // Gives up the pending request, which then fails.
    void cancel() { http_.cancel(); }

private:
    HttpClient http_;
};

// A request whose answer is not used (order reports): a failure is shown through the notifier
// with its "Error: " message and returned.
Status request_and_discard(ServerPageClient& client, const QString& address, Notifier& notifier);

}  // namespace kavo
