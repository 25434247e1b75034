/*
 * Checks the HTTP side of the quote server in two stages without opening a socket. The request
 * reader takes the bytes of a head in chunks of any size and stays Reading until it settles on
 * Complete or Refused. A request is then passed to answer_request(), and its answer is turned into
 * bytes and split again by read_reply(), so the checks see what a client would receive. The error
 * statuses that the reader cases expect are those that refusal_reply() is asked for in the last
 * test.
 */
#include "kavo-quote-server/quote_http.h"

#include "feed_fixture.h"

namespace {

using kavo::HttpRequestReader;
using State = HttpRequestReader::State;

// One request head and the outcome expected of it. The defaults let a row leave out what its state
// does not use: status matters only when refused, target only when complete.
struct ReaderCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits only.
    const char* name;
    QList<QByteArray> chunks;
    State state;
    int status = 0;            // Refused
    QByteArray target = "/q";  // Complete
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ReaderCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

// Splits the head at every position, so each line end and the closing empty line arrive in pieces.
QList<QByteArray> bytewise(const QByteArray& text) {
    QList<QByteArray> chunks;
    for (char c : text) chunks << QByteArray(1, c);
    return chunks;
}

// The 14 is 4 bytes for "GET ", 9 for " HTTP/1.1" and 1 for the slash, which makes the request
// line exactly kMaxRequestLine long without its line end. The case that adds one more x is
// therefore the shortest line to be refused.
const QByteArray kLongTarget = "/" + QByteArray(kavo::kMaxRequestLine - 14, 'x');  // "GET " .. " HTTP/1.1"

// Has to come after kLongTarget, since objects of one source file are initialized in the order
// they are written. The Binary case passes its length because its text begins with a zero byte,
// where a plain string would end. ManySmallHeaders shows that the header limit is on the sum: 2000
// lines of 6 bytes are 12000, though each is tiny.
const ReaderCase kReaderCases[] = {
    {"Get", {"GET /q HTTP/1.1\r\nHost: a\r\n\r\n"}, State::Complete},
    {"ByteByByte", bytewise("GET /q HTTP/1.1\r\nHost: a\r\nAccept: */*\r\n\r\n"), State::Complete},
    {"BareLineFeeds", {"GET /q HTTP/1.0\n\n"}, State::Complete},
    {"EmptyLinesFirst", {"\r\n\r\nGET /q HTTP/1.1\r\n\r\n"}, State::Complete},
    {"FoldedHeader", {"GET /q HTTP/1.1\r\nX: a\r\n b\r\n\r\n"}, State::Complete},
    {"BytesAfterTheHeadIgnored", {"GET /q HTTP/1.1\r\n\r\nGARBAGE", "\x00\x01"}, State::Complete},
    {"RequestLineOfTheLimit", {"GET " + kLongTarget + " HTTP/1.1\r\n\r\n"}, State::Complete, 0, kLongTarget},
    {"HeadNotEnded", {"GET /q HTTP/1.1\r\nHost: a\r\n"}, State::Reading},
    {"RequestLineOverTheLimit", {"GET " + kLongTarget + "x HTTP/1.1\r\n\r\n"}, State::Refused, 414},
    // Refused before the line ends: an endless line is not buffered.
    {"EndlessRequestLine", {"GET /" + QByteArray(kavo::kMaxRequestLine + 10, 'x')}, State::Refused, 414},
    {"HeaderOverTheLimit", {"GET /q HTTP/1.1\r\nX: " + QByteArray(kavo::kMaxHeaderBytes, 'y') + "\r\n\r\n"}, State::Refused, 431},
    {"EndlessHeaders", {"GET /q HTTP/1.1\r\n", QByteArray(kavo::kMaxHeaderBytes / 8, 'z').repeated(9)}, State::Refused, 431},
    {"ManySmallHeaders", {"GET /q HTTP/1.1\r\n" + QByteArray("A: b\r\n").repeated(2000) + "\r\n"}, State::Refused, 431},
    {"Binary", {QByteArray("\x00\xff\x13\x10\n\n", 6)}, State::Refused, 400},
    {"NoVersion", {"GET /q\r\n\r\n"}, State::Refused, 400},
    {"DoubleSpace", {"GET  /q HTTP/1.1\r\n\r\n"}, State::Refused, 400},
    {"ControlInTarget", {"GET /q\x01 HTTP/1.1\r\n\r\n"}, State::Refused, 400},
    {"OtherProtocol", {"GET /q FTP/1.1\r\n\r\n"}, State::Refused, 400},
    {"OtherVersion", {"GET /q HTTP/2.0\r\n\r\n"}, State::Refused, 505},
    {"HeaderWithoutColon", {"GET /q HTTP/1.1\r\nnonsense\r\n\r\n"}, State::Refused, 400},
};

class RequestReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(RequestReader, TakesOrRefusesTheHead) {
    const ReaderCase& c = GetParam();
    HttpRequestReader reader;
    // Goes on adding after the reader has decided, as a connection may deliver more bytes than the
    // head needs.
    for (const QByteArray& chunk : c.chunks) reader.add(chunk);
    ASSERT_EQ(reader.state(), c.state);
    if (c.state == State::Refused) {
        EXPECT_EQ(reader.refusal_status(), c.status);
    }
    if (c.state == State::Complete) {
        EXPECT_EQ(reader.request().method, "GET");
        EXPECT_EQ(reader.request().target, c.target);
    }
    // Once decided, nothing more changes it.
    if (c.state != State::Reading) {
        EXPECT_EQ(reader.add("GET /other HTTP/1.1\r\n\r\n"), c.state);
    }
}

INSTANTIATE_TEST_SUITE_P(Heads, RequestReader, ::testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Reply {
    int status = 0;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

Reply read_reply(const QByteArray& bytes) {
    Reply reply;
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) return reply;
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    reply.status = lines[0].split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        reply.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    reply.body = bytes.mid(end + 4);
    return reply;
}

using QuoteHttpTest = FeedFixture;

// The path is compared whole, after percent-decoding and in any case: /qupon%31%31.asp is
// /qupon11.asp, while a folder before it or /x after it gives 404. A bad query on a right path is
// still 200, with an empty page. A target that is neither a path nor a full address gives 400.
TEST_F(QuoteHttpTest, AnswersTheBarPagesAndNothingElse) {
    struct Case {
        const char* method;
        const char* target;
        int status;
        bool bars;
    };
    const Case cases[] = {
        {"GET", "/qupon11.asp?dte=999999&tme=0900&prod=TX&NoCache=3&dmp=9", 200, true},
        {"GET", "/QUPON11.ASP?dte=999999&tme=0900&prod=TX", 200, true},
        {"GET", "/qupon13.asp?dte=999999&tme=0900&prod=A50&NoCache=3&dmp=9", 200, true},
        // The reload button of hosts 1 and 2 asks the other page for A50.
        {"GET", "/qupon11.asp?dte=999999&tme=0900&prod=A50", 200, true},
        {"GET", "/qupon%31%31.asp?dte=999999&prod=TE", 200, true},
        {"GET", "http://127.0.0.1:18081/qupon11.asp?dte=999999&prod=TX", 200, true},
        {"GET", "/qupon11.asp?dte=999999&prod=TX#here", 200, true},
        {"GET", "/qupon11.asp", 200, false},
        {"GET", "/qupon11.asp?dte=B51399&tme=0900&prod=TX", 200, false},
        {"GET", "/", 404, false},
        {"GET", "/qupon12.asp?dte=999999&prod=TX", 404, false},
        {"GET", "/h1/qupon11.asp?dte=999999&prod=TX", 404, false},
        {"GET", "/qupon11.asp/x?dte=999999&prod=TX", 404, false},
        {"POST", "/qupon11.asp?dte=999999&prod=TX", 405, false},
        {"GET", "*", 400, false},
        {"GET", "qupon11.asp", 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << c.target);
        const kavo::HttpAnswer answer = kavo::answer_request(feed, exams, messages, {c.method, c.target, "HTTP/1.1"});
        const Reply reply = read_reply(kavo::http_reply_bytes(answer));
        ASSERT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.headers.value("content-length").toInt(), reply.body.size());
        EXPECT_EQ(reply.headers.value("connection"), "close");
        // HTTP requires a 405 to name the methods that are allowed.
        if (c.status == 405) {
            EXPECT_EQ(reply.headers.value("allow"), "GET, HEAD");
        }
        // Only a 200 carries a bar page; the bodies of the errors are not parsed.
        if (c.status != 200) continue;
        const ParsedPage parsed = parse_page(reply.body);
        ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
        EXPECT_EQ(parsed.count() > 0, c.bars);
    }
}

// A HEAD reply announces the length of the body that GET would send, but sends none. The clock
// stands still between the two, so both are about the same page.
TEST_F(QuoteHttpTest, HeadGivesTheHeadersOfThePage) {
    const QByteArray target = "/qupon13.asp?dte=999999&tme=0900&prod=A50";
    auto ask = [&](const QByteArray& method) {
        return read_reply(kavo::http_reply_bytes(kavo::answer_request(feed, exams, messages, {method, target, "HTTP/1.0"})));
    };
    const Reply get = ask("GET");
    const Reply head = ask("HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_EQ(head.headers.value("content-length").toInt(), get.body.size());
}

TEST_F(QuoteHttpTest, RefusalsAreCompleteReplies) {
    for (const int status : {400, 414, 431, 505}) {
        SCOPED_TRACE(status);
        const Reply reply = read_reply(kavo::http_reply_bytes(kavo::refusal_reply(status)));
        EXPECT_EQ(reply.status, status);
        EXPECT_EQ(reply.headers.value("content-length").toInt(), reply.body.size());
        EXPECT_EQ(reply.headers.value("connection"), "close");
    }
}

}  // namespace
