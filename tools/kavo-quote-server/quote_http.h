#pragma once
// The HTTP side of the quote server without sockets: a request head read from bytes as they
// arrive, and the reply to it. Every connection carries one request and is closed after the reply.

#include "kavo-quote-server/exam_store.h"
#include "kavo-quote-server/message_store.h"
#include "kavo-quote-server/quote_feed.h"

#include <QByteArray>
#include <QString>

namespace kavo {

inline constexpr int kMaxRequestLine = 8 * 1024;
inline constexpr int kMaxHeaderBytes = 8 * 1024;  // all header lines together

struct HttpRequest {
    QByteArray method;
    QByteArray target;   // as sent: "/qupon11.asp?dte=..."
    QByteArray version;  // "HTTP/1.0" or "HTTP/1.1"
};

class HttpRequestReader {
public:
    enum class State { Reading, Complete, Refused };

    // Takes the next bytes; once Complete or Refused, further bytes are ignored. Bare LF ends a
    // line as CRLF does; empty lines before the request line are passed over.
    State add(const QByteArray& bytes);

    State state() const { return state_; }
    const HttpRequest& request() const { return request_; }
    // 400 malformed, 414 request line too long, 431 header too long, 505 another HTTP version.
    int refusal_status() const { return refusal_; }

private:
    State refuse(int status);
    State read_request_line(const QByteArray& line);

    State state_ = State::Reading;
    QByteArray buffer_;
    bool have_request_line_ = false;
    qsizetype header_bytes_ = 0;
    HttpRequest request_;
    int refusal_ = 0;
};

// What the server sends back (the workstation's own HttpReply is another type, linked beside it).
struct HttpAnswer {
    int status = 200;
    QByteArray body;
    bool head_only = false;  // HEAD: the headers of the page, no body
    QString note;            // for the log: bars sent, or why none
};

// GET and HEAD of /qupon11.asp and /qupon13.asp (the path in any case), both for every product:
// the workstation's reload asks qupon11.asp for A50 too when the source is host 1 or 2. Also the
// practice scenario /test712.asp, the examination pages of `exams` (test72.asp to test84.asp,
// the training site's test80.asp among them), whose order reports go into the log too, and the
// message, report and bulletin pages of `messages` (the data site's onfm_data.asp among them).
// 404 for another path, 405 for another method, 400 for a target that is no path.
HttpAnswer answer_request(QuoteFeed& feed, ExamStore& exams, MessageStore& messages, const HttpRequest& request);
// The reply to a refused request head.
HttpAnswer refusal_reply(int status);

// A request's target as the log shows it: the values of password keys masked, cut after
// `limit` characters.
QByteArray logged_target(const QByteArray& target, int limit);

// Status line, Content-Type, Content-Length, Connection: close, and the body.
QByteArray http_reply_bytes(const HttpAnswer& reply);

}  // namespace kavo
