// Stands in for the server hosts of the demo installation (settings rows site1 and site2) and its
// data site on 127.0.0.1, so that online mode in the demo shows a chart that moves, its practice
// and examinations can be tried and its message, report and bulletin panels show something, and
// publishes the forming bars as DDE items for the text boxes linked to a quote program and for
// the quote intake of every DDE quote source.
#include "kavo-quote-server/host_state.h"
#include "kavo-quote-server/quote_dde.h"
#include "kavo-quote-server/quote_http.h"
#include "kavo-quote-server/quote_items.h"
#include "platform/virtual_drive.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace kavo;

// A connection not answered and closed by then is dropped, so a stalled client holds nothing long.
constexpr int kConnectionMs = 15000;
// Shared by all ports together, since main keeps one count for every server. A connection beyond
// it is aborted without a reply.
constexpr int kMaxConnections = 128;
constexpr int kLoggedTarget = 300;

// One port: its pages' data, and the file that keeps them across a restart.
struct Host {
    ExamStore exams;
    MessageStore messages;
    QString state_path;
    // The revisions the state file already holds. main sets both after a restore, so a host that
    // only answers reads writes nothing.
    quint64 saved_exams = 0;
    quint64 saved_messages = 0;

    // After each request: written before the reply goes, so that an "ok" is on the disk.
    void save_when_changed() {
        // Both counters still at the last written values means the file is current, so the request
        // costs no write.
        if (exams.revision() == saved_exams && messages.revision() == saved_messages) return;
        // When the write fails, the saved revisions stay behind, so the next request on this port
        // tries again even if it changes nothing itself.
        if (Status done = write_host_state(state_path, host_state(exams, messages)); !done) {
            std::fprintf(stderr, "kavo-quote-server: cannot save %s: %s\n", qUtf8Printable(state_path),
                         qUtf8Printable(done.error()));
            return;
        }
        saved_exams = exams.revision();
        saved_messages = messages.revision();
    }
};

// One request, one reply, then the close. The object is a child of its socket and is deleted with
// it, so nobody keeps a pointer to it. The feed, the host and the counter are held by reference
// and must outlive every socket.
class Connection : public QObject {
public:
    Connection(QTcpSocket* socket, QuoteFeed& feed, Host& host, bool verbose, int& open_count)
        : QObject(socket), socket_(socket), feed_(feed), host_(host), verbose_(verbose), open_count_(open_count) {
        // Counted here and uncounted in the destructor, so a connection keeps its place until its
        // socket is really deleted, not just closed.
        ++open_count_;
        // Qt stops reading from the peer once this much waits; the reader refuses long before.
        socket->setReadBufferSize(kMaxRequestLine + kMaxHeaderBytes + 4096);
        connect(socket, &QTcpSocket::readyRead, this, [this] { read(); });
        // Deleting the socket deletes this object too, as its child. The deletion is deferred
        // because the signal comes from inside the socket's own code.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] {
            // abort() throws away unsent bytes and closes at once, where disconnectFromHost()
            // would go on waiting for a client that does not read. A second deleteLater() through
            // the disconnected signal does no harm.
            socket_->abort();
            socket_->deleteLater();
        });
        // Started once and not renewed by arriving data, so a client sending a byte at a time
        // still has 15 seconds in all. The time covers sending the reply as well.
        deadline_.start(kConnectionMs);
    }
    ~Connection() override { --open_count_; }

private:
    // Runs for each batch of bytes. The reader gathers them until the head is complete or refused,
    // and only the batch that settles it leads to a reply.
    void read() {
        // Read before the check below, so that bytes arriving after the answer are taken out of
        // the buffer and dropped.
        const QByteArray bytes = socket_->readAll();
        if (answered_) return;
        const HttpRequestReader::State state = reader_.add(bytes);
        // More has to come; the next readyRead carries on and the deadline limits the wait.
        if (state == HttpRequestReader::State::Reading) return;
        // From here on further input is ignored, so one connection cannot get a second reply.
        answered_ = true;
        const HttpAnswer reply = state == HttpRequestReader::State::Complete
                                     ? answer_request(feed_, host_.exams, host_.messages, reader_.request())
                                     : refusal_reply(reader_.refusal_status());
        host_.save_when_changed();
        socket_->write(http_reply_bytes(reply));
        if (verbose_) log(state, reply);
        // Closes only after the reply's pending bytes are written; the disconnected signal then
        // deletes the socket and this object.
        socket_->disconnectFromHost();
    }

    void log(HttpRequestReader::State state, const HttpAnswer& reply) const {
        // Kept for a refused request, since the reader's request is used only once it is complete.
        QByteArray request = "(refused head)";
        if (state == HttpRequestReader::State::Complete) {
            const HttpRequest& r = reader_.request();
            request = r.method + ' ' + logged_target(r.target, kLoggedTarget);
        }
        std::printf("%s :%u %s %d %s\n", qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)),
                    unsigned(socket_->localPort()), request.constData(), reply.status, qUtf8Printable(reply.note));
        // Output to a pipe or a file is buffered in blocks; without the flush the lines would show
        // up late.
        std::fflush(stdout);
    }

    // Also this object's parent, so it is never deleted from here directly.
    QTcpSocket* socket_;
    QuoteFeed& feed_;
    Host& host_;
    bool verbose_;
    int& open_count_;
    QTimer deadline_;
    HttpRequestReader reader_;
    bool answered_ = false;
};

// Returns the exit code, so that main can return the call itself. 2 stands for options that cannot
// be used; a port, state file or DDE name that fails gives 1.
int fail_usage(const QString& text) {
    std::fprintf(stderr, "kavo-quote-server: %s\n", qUtf8Printable(text));
    return 2;
}

}  // namespace

// Checks the options, builds the feed and the demo test, opens and restores each port, then starts
// DDE. Requests are answered only once the event loop runs at the end, so a port may listen before
// its state is restored: early clients wait. A failure on the way ends the program.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavo-quote-server"));
    // A client that hangs up early must not end the server with a write.
    std::signal(SIGPIPE, SIG_IGN);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves the pages of the demo's two server hosts and of its data site on 127.0.0.1: the bar pages "
        "qupon11.asp and qupon13.asp, with a live day whose five-minute bars come quicker than real time; the "
        "practice scenario page test712.asp; the examination pages test72.asp to test84.asp (the training "
        "site's test80.asp among them); the instant message pages msg_download.asp and msg_upload.asp; the "
        "report pages onfm_name.asp and onfm_data.asp (the data site's page); and the bulletin page "
        "qup_board_wln.asp. Every port serves every page.\n\n"
        "Each port is a host of its own: its examination data (teachers, tests, students and their "
        "order reports) and the messages sent to it are kept for that port alone, in "
        "kavo-quote-server/host-<port>.json under the data root ($KAVO_ROOT, or ~/.local/share/kavo), "
        "so that a restart goes on where the last run stopped. A host without that file starts with a "
        "demo teacher (name 示範教師) and the demo test \"demo\" (示範測驗) of two questions on TX5 "
        "台指期五分線 from the stored history; today's messages of every author and program start with "
        "three samples; today has the reports 今日交易統計 and 持倉明細, whose numbers move with every "
        "request; and the board holds three bulletins."));
    parser.addHelpOption();
    // Has no default value here, because the three default ports are filled in below only when
    // none is given.
    const QCommandLineOption port_option(QStringLiteral("port"),
                                         QStringLiteral("Port to listen on; may be given more than once "
                                                        "(default 18081 and 18082, the server hosts, and 18083, the data site)."),
                                         QStringLiteral("P"));
    const QCommandLineOption bar_seconds_option(
        QStringLiteral("bar-seconds"),
        QStringLiteral("Real seconds per five-minute bar of the live day, 1 to %1 (default 10).").arg(kMaxBarSeconds),
        QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption verbose_option(QStringLiteral("verbose"), QStringLiteral("One line per request on stdout."));
    const QCommandLineOption dde_app_option(
        QStringLiteral("dde-app"),
        QStringLiteral("DDE application of the quote items, topic %1 (default %2).")
            .arg(QLatin1String(kQuoteDdeTopic), QLatin1String(kQuoteDdeApplication)),
        QStringLiteral("NAME"), QLatin1String(kQuoteDdeApplication));
    const QCommandLineOption no_dde_option(QStringLiteral("no-dde"), QStringLiteral("Publish no DDE items."));
    const QCommandLineOption teacher_id_option(QStringLiteral("teacher-id"),
                                               QStringLiteral("ID of the demo teacher (default teacher)."),
                                               QStringLiteral("ID"), QStringLiteral("teacher"));
    const QCommandLineOption teacher_password_option(
        QStringLiteral("teacher-password"), QStringLiteral("Password of the demo teacher (default demo)."),
        QStringLiteral("PASSWORD"), QStringLiteral("demo"));
    const QCommandLineOption test_password_option(QStringLiteral("test-password"),
                                                  QStringLiteral("Password of the demo test \"demo\" (default demo)."),
                                                  QStringLiteral("PASSWORD"), QStringLiteral("demo"));
    parser.addOption(port_option);
    parser.addOption(bar_seconds_option);
    parser.addOption(verbose_option);
    parser.addOption(dde_app_option);
    parser.addOption(no_dde_option);
    parser.addOption(teacher_id_option);
    parser.addOption(teacher_password_option);
    parser.addOption(test_password_option);
    // Ends the program itself for --help and for an unknown option.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) return fail_usage(QStringLiteral("unexpected argument ") + parser.positionalArguments().first());

    std::vector<quint16> ports;
    for (const QString& text : parser.values(port_option)) {
        bool ok = false;
        // Checked as an int before it is narrowed: 70000 is refused here, where a quint16 would
        // turn it into 4464.
        const int port = text.toInt(&ok);
        if (!ok || port < 1 || port > 65535) return fail_usage(QStringLiteral("bad port \"%1\"").arg(text));
        // A port given twice is kept once; a second listen on it would fail and stop the server.
        if (std::find(ports.begin(), ports.end(), quint16(port)) == ports.end()) ports.push_back(quint16(port));
    }
    if (ports.empty()) ports = {18081, 18082, 18083};
    bool ok = false;
    const int bar_seconds = parser.value(bar_seconds_option).toInt(&ok);
    if (!ok || bar_seconds < 1 || bar_seconds > kMaxBarSeconds) {
        return fail_usage(QStringLiteral("bad --bar-seconds \"%1\"").arg(parser.value(bar_seconds_option)));
    }
    const bool verbose = parser.isSet(verbose_option);
    const QString dde_app = parser.value(dde_app_option);
    if (dde_app.trimmed().isEmpty()) return fail_usage(QStringLiteral("empty --dde-app"));

    QuoteFeedOptions options;
    options.bar_seconds = bar_seconds;
    // One feed for all ports and for DDE, so they show the same bars. It is declared before the
    // servers and the DDE server, which use it by reference, and so outlives them.
    QuoteFeed feed(options);
    DemoExamOptions exam_options;
    exam_options.teacher_id = parser.value(teacher_id_option);
    exam_options.teacher_password = parser.value(teacher_password_option);
    exam_options.test_password = parser.value(test_password_option);
    // The message names the option, never the password given.
    const Result<ExamStore> seed = demo_exam_store(feed, exam_options);
    if (!seed) return fail_usage(QStringLiteral("cannot make the demo test: %1").arg(seed.error()));
    // One store per port: the workstation writes every change to both hosts.
    const QString data_root = DriveMapper::default_root();
    // Held by pointer because the connection handlers keep a Host* while the vector grows and
    // moves its elements.
    std::vector<std::unique_ptr<Host>> hosts;
    // Declared before the servers, like the hosts: servers are destroyed first, and the
    // connections that go with them still count down on this.
    int open_count = 0;
    std::vector<std::unique_ptr<QTcpServer>> servers;
    QStringList addresses;
    for (const quint16 port : ports) {
        auto server = std::make_unique<QTcpServer>();
        // Listening comes before the state file is read, so a port already held by another run
        // stops this one before it touches that file.
        if (!server->listen(QHostAddress::LocalHost, port)) {
            std::fprintf(stderr, "kavo-quote-server: cannot listen on 127.0.0.1:%u: %s\n", unsigned(port),
                         qUtf8Printable(server->errorString()));
            return 1;
        }
        QTcpServer* raw = server.get();
        // Starts from the demo test and an empty message store; a saved state, if there is one,
        // replaces them below.
        Host* host = hosts.emplace_back(std::make_unique<Host>(Host{*seed, MessageStore(), host_state_path(data_root, port)})).get();
        // A file that cannot be read stops the server: starting afresh would write over it.
        const Result<std::optional<QJsonObject>> state = read_host_state(host->state_path);
        // Three cases: a failed read carries its error on, an empty optional leaves the demo data
        // as they are, and an object is restored into both stores.
        Status restored = state ? Status() : state.failure();
        if (state && *state) restored = restore_host_state(**state, host->exams, host->messages);
        if (!restored) {
            std::fprintf(stderr, "kavo-quote-server: cannot take the saved state of port %u (%s): %s; move the file away "
                                 "to start that host afresh\n",
                         unsigned(port), qUtf8Printable(host->state_path), qUtf8Printable(restored.error()));
            return 1;
        }
        // What was just restored, or the untouched demo data, counts as saved, so the file is
        // first written after a real change.
        host->saved_exams = host->exams.revision();
        host->saved_messages = host->messages.revision();
        QObject::connect(raw, &QTcpServer::newConnection, raw, [raw, &feed, host, verbose, &open_count] {
            // One signal can stand for several waiting connections, so the loop takes them all.
            while (QTcpSocket* socket = raw->nextPendingConnection()) {
                if (open_count >= kMaxConnections) {
                    // No Connection is made, so the count stays as it is. The socket would
                    // otherwise remain the server's child until the server itself is destroyed.
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                // Not a leak: the socket owns it and deletes it after the disconnect.
                new Connection(socket, feed, *host, verbose, open_count);
            }
        });
        addresses << QStringLiteral("127.0.0.1:%1").arg(port);
        servers.push_back(std::move(server));
    }

    // A name that is taken stops the server: the links would meet whoever holds it, not these
    // quotes. --no-dde runs the bar pages alone.
    QuoteDdeServer dde(feed, dde_app);
    QString dde_note;
    if (!parser.isSet(no_dde_option)) {
        // start() publishes a first round at once, so names that cannot be taken are known here.
        // All of them are printed before the exit.
        const QStringList failures = dde.start(kQuoteDdeRefreshMs);
        for (const QString& failure : failures) {
            std::fprintf(stderr, "kavo-quote-server: cannot publish the DDE items: %s\n", qUtf8Printable(failure));
        }
        if (!failures.isEmpty()) return 1;
        const QStringList applications = dde.applications();
        if (!applications.isEmpty()) dde_note = QStringLiteral(", DDE items under %1").arg(applications.join(QStringLiteral(", ")));
    }
    std::fprintf(stderr,
                 "kavo-quote-server: the hosts' and the data site's pages on %s; bar pages with a bar every %d s, "
                 "live days from %s%s; "
                 "examination pages with teacher \"%s\" and test \"%s\"; message, report and bulletin pages\n",
                 qUtf8Printable(addresses.join(QStringLiteral(", "))), bar_seconds,
                 qUtf8Printable(feed.first_live_day().toString(Qt::ISODate)), qUtf8Printable(dde_note),
                 qUtf8Printable(exam_options.teacher_id), qUtf8Printable(QString::fromUtf16(kDemoTestId)));
    return app.exec();
}
