/*
 * Reads an HTTP request head from bytes that may arrive in pieces, maps its path to a page and
 * writes out the reply. HttpRequestReader::add() collects lines until the head is Complete or
 * Refused. A complete request suits answer_request(), which hands the query to the feed, the exams
 * or the messages; a refused one has a status for refusal_reply(). Both give an HttpAnswer, which
 * http_reply_bytes() turns into the bytes to send.
 */
#include "kavo-quote-server/quote_http.h"

#include <QUrl>
#include <algorithm>

namespace kavo {

namespace {

bool is_token_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Where char is signed, bytes from 0x80 up are negative and fail as well.
bool is_visible(char c) { return c > ' ' && c != '\x7f'; }

QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
    }
}

HttpAnswer error_reply(int status) {
    HttpAnswer reply;
    reply.status = status;
    reply.body = "<html>" + QByteArray::number(status) + ' ' + reason(status) + "</html>";
    return reply;
}

}  // namespace

// Final: add() ignores further bytes once the state has left Reading, so the buffer can go.
HttpRequestReader::State HttpRequestReader::refuse(int status) {
    refusal_ = status;
    buffer_.clear();
    return state_ = State::Refused;
}

HttpRequestReader::State HttpRequestReader::read_request_line(const QByteArray& line) {
    if (line.size() > kMaxRequestLine) return refuse(414);
    // Two spaces in a row produce an empty part and so a count other than 3, which is refused.
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3) return refuse(400);
    const QByteArray& method = parts[0];
    const QByteArray& target = parts[1];
    const QByteArray& version = parts[2];
    if (method.isEmpty() || !std::all_of(method.begin(), method.end(), is_token_char)) return refuse(400);
    if (target.isEmpty() || !std::all_of(target.begin(), target.end(), is_visible)) return refuse(400);
    // Tells a malformed version from an unsupported one: "HTTP/2" is too short and gets 400, while
    // "HTTP/2.0" has the right shape and gets 505 below.
    if (!version.startsWith("HTTP/") || version.size() != 8 || version[6] != '.') return refuse(400);
    if (version != "HTTP/1.0" && version != "HTTP/1.1") return refuse(505);
    request_ = {method, target, version};
    have_request_line_ = true;
    return state_;
}

// May be called with pieces of any size; a line split between two calls waits in buffer_ for its
// end.
HttpRequestReader::State HttpRequestReader::add(const QByteArray& bytes) {
    if (state_ != State::Reading) return state_;
    buffer_ += bytes;
    for (;;) {
        const qsizetype end = buffer_.indexOf('\n');
        if (end < 0) {
            // A line still open already too long: refused now, not when it ends.
            if (!have_request_line_ && buffer_.size() > kMaxRequestLine + 1) return refuse(414);
            // The closed header lines and the open one count together, so a header that never ends
            // cannot grow the buffer without limit.
            if (have_request_line_ && header_bytes_ + buffer_.size() > kMaxHeaderBytes) return refuse(431);
            return state_;
        }
        QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        // A bare line feed ends a line as well as CR LF does.
        if (line.endsWith('\r')) line.chop(1);
        if (!have_request_line_) {
            // Empty lines before the request line are skipped; after it, an empty line ends the
            // head.
            if (line.isEmpty()) continue;
            if (read_request_line(line) != State::Reading) return state_;
            continue;
        }
        // end + 1 is the line's full length on the wire: "Host: a" with CR LF counts 9.
        header_bytes_ += end + 1;
        if (header_bytes_ > kMaxHeaderBytes) return refuse(431);
        if (line.isEmpty()) {
            // Bytes after the head, such as a body, are dropped.
            buffer_.clear();
            return state_ = State::Complete;
        }
        const bool folded = line.startsWith(' ') || line.startsWith('\t');
        // A colon at position 0 means a header without a name, so it is refused like a missing
        // one. Folded lines continue the previous header and need no colon. Header contents are
        // checked for form but not kept.
        if (!folded && line.indexOf(':') <= 0) return refuse(400);
    }
}

HttpAnswer answer_request(QuoteFeed& feed, ExamStore& exams, MessageStore& messages, const HttpRequest& request) {
    QByteArray target = request.target;
    // The absolute form a proxy sends: the path starts after the host.
    if (target.startsWith("http://") || target.startsWith("https://")) {
        // The search starts behind the "//", so that the slashes of the scheme are not taken for
        // the path. Without a later slash the path is "/".
        const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    if (!target.startsWith('/')) return error_reply(400);
    if (const qsizetype hash = target.indexOf('#'); hash >= 0) target.truncate(hash);
    const qsizetype question = target.indexOf('?');
    // Split before decoding, so an encoded %3F stays part of the path. The query is passed on
    // still encoded, as the feed's query readers split it at "&" before they decode the values.
    const QString path = QUrl::fromPercentEncoding(question < 0 ? target : target.left(question));
    const QString query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));

    const bool bar_page = path.compare(u"/qupon11.asp", Qt::CaseInsensitive) == 0 ||
                          path.compare(u"/qupon13.asp", Qt::CaseInsensitive) == 0;
    const bool scenario_page = path.compare(u"/test712.asp", Qt::CaseInsensitive) == 0;
    const bool exam_page = ExamStore::serves(path);
    const bool message_page = MessageStore::serves(path);
    // Paths are checked before methods: an unknown path gets 404 whatever its method, and 405 is
    // left for pages that exist.
    if (!bar_page && !scenario_page && !exam_page && !message_page) return error_reply(404);
    // HEAD builds the whole page like GET, so that its Content-Length is the true one; only the
    // body is held back when the bytes are written.
    const bool head = request.method == "HEAD";
    if (request.method != "GET" && !head) return error_reply(405);

    HttpAnswer reply;
    reply.head_only = head;
    if (exam_page || message_page) {
        PageReply page = exam_page ? exams.answer(path, query) : messages.answer(path, query);
        reply.body = std::move(page.html);
        reply.note = std::move(page.note);
        return reply;
    }
    BarPageReply page = scenario_page ? feed.scenario_page_reply(query) : feed.bar_page_reply(query);
    reply.body = std::move(page.html);
    reply.note = page.refusal.isEmpty() ? QStringLiteral("%1 bars").arg(page.bar_count)
                                        : QStringLiteral("no bars: %1").arg(page.refusal);
    return reply;
}

// Masks the query alone; the path is shown as received. The limit does not count the three dots
// added after a cut.
QByteArray logged_target(const QByteArray& target, int limit) {
    QByteArray shown = target;
    if (const qsizetype question = target.indexOf('?'); question >= 0) {
        shown = target.left(question + 1) + masked_query(QString::fromLatin1(target.mid(question + 1))).toLatin1();
    }
    // Masked first, so that a cut never leaves part of a password.
    return shown.size() > limit ? shown.left(limit) + "..." : shown;
}

HttpAnswer refusal_reply(int status) { return error_reply(status); }

QByteArray http_reply_bytes(const HttpAnswer& reply) {
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    bytes += "Content-Type: text/html\r\n";
    // Taken from the body even when head_only keeps it from being sent.
    bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    // HTTP requires a 405 reply to name the methods that are allowed.
    if (reply.status == 405) bytes += "Allow: GET, HEAD\r\n";
    bytes += "Cache-Control: no-cache\r\nConnection: close\r\n\r\n";
    if (!reply.head_only) bytes += reply.body;
    return bytes;
}

}  // namespace kavo
