#pragma once
// A private PostgreSQL cluster for the tests of one test executable: made with initdb in a fresh
// temporary folder on first use, listening on a free loopback port, stopped and removed when the
// process ends. It holds the database "online" with the tables dbo.min5 and dbo.min5s and a login
// whose password needs quoting in a connection string. PostgreSQL refuses to run as root, so as
// root the server runs as the user "postgres". A cluster left by a crashed test process is
// removed by the next one.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace pg_test {

// A loopback TCP port that was free a moment ago; nothing listens on it.
inline int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// The psqlODBC Unicode driver where the package installs it; empty when it is not there.
inline QString psqlodbc_driver() {
    QStringList folders{QStringLiteral("/usr/lib/odbc")};
    for (const QString& d : QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs))
        folders << QStringLiteral("/usr/lib/%1/odbc").arg(d);
    for (const QString& f : folders) {
        if (QFile::exists(f + QStringLiteral("/psqlodbcw.so"))) return f + QStringLiteral("/psqlodbcw.so");
    }
    return {};
}

// Runs a program with its output in `output`; the exit code, or -1 when it did not run.
inline int run(const QStringList& arguments, QString* output = nullptr) {
    char out_template[] = "/tmp/kavo-pg-out-XXXXXX";
    const int out = ::mkstemp(out_template);
    if (out < 0) return -1;
    std::vector<QByteArray> bytes;
    for (const QString& a : arguments) bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, out, 2);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned == 0) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(out);
    QFile file(QString::fromLocal8Bit(out_template));
    if (output && file.open(QIODevice::ReadOnly)) *output = QString::fromLocal8Bit(file.readAll()).trimmed();
    file.remove();
    if (spawned != 0) {
        if (output) *output = QStringLiteral("cannot run %1").arg(arguments.value(0));
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PgServer {
public:
    static constexpr const char* kUser = "kavo_reader";

    // The one cluster of this process.
    static PgServer& get() {
        static PgServer server;
        return server;
    }

    // Why the server is not there; empty when it runs.
    const QString& error() const { return error_; }
    bool ok() const { return error_.isEmpty(); }
    int port() const { return port_; }
    QString user() const { return QLatin1String(kUser); }
    // ";", "{" and "}" make it need quoting in a connection string.
    QString password() const { return QStringLiteral("Kv;9}x{q=7"); }
    const QString& driver() const { return driver_; }

    // An ODBC connection string pattern with "{host}" and "{password}" for this server, or for
    // another port on the same host.
    QString connection_pattern(int port = 0) const {
        return QStringLiteral("Driver=%1;Server={host};Port=%2;Database=online;UID=%3;PWD={password};SSLmode=disable")
            .arg(driver_)
            .arg(port ? port : port_)
            .arg(user());
    }

    // Runs SQL as the superuser in the database "online"; empty on success, else psql's output.
    QString exec(const QString& sql) const { return psql(QStringLiteral("online"), sql); }

    PgServer(const PgServer&) = delete;
    ~PgServer() {
        if (started_) run(as_server({bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data(), QStringLiteral("-s"),
                                     QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")}));
        if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
    }

private:
    PgServer() { error_ = start(); }

    QString data() const { return folder_ + QStringLiteral("/data"); }

    QStringList as_server(QStringList arguments) const {
        if (::geteuid() == 0) arguments = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + arguments;
        return arguments;
    }

    QString psql(const QString& database, const QString& sql) const {
        QString output;
        const int rc = run({bin_ + QStringLiteral("/psql"), QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), folder_, QStringLiteral("-p"),
                            QString::number(port_), QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"),
                            database, QStringLiteral("-c"), sql},
                           &output);
        return rc == 0 ? QString() : QStringLiteral("psql failed (%1): %2").arg(rc).arg(output);
    }

    static QString find_bin() {
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
        for (const QString& v : versions) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
            if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")) &&
                QFile::exists(bin + QStringLiteral("/psql")))
                return bin;
        }
        return {};
    }

    // Clusters whose test process is gone (a crash skips the destructor).
    void remove_stale() const {
        const QDir temp(QDir::tempPath());
        for (const QString& name : temp.entryList({QStringLiteral("kavo-pg-cluster-*")}, QDir::Dirs)) {
            const QString folder = temp.filePath(name);
            QFile owner(folder + QStringLiteral("/owner"));
            if (!owner.open(QIODevice::ReadOnly)) continue;
            const pid_t pid = owner.readAll().trimmed().toInt();
            owner.close();
            if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
            run(as_server({bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), folder + QStringLiteral("/data"),
                           QStringLiteral("-s"), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")}));
            QDir(folder).removeRecursively();
        }
    }

    QString start() {
        bin_ = find_bin();
        if (bin_.isEmpty()) return QStringLiteral("PostgreSQL is not installed (no initdb under /usr/lib/postgresql/*/bin); run scripts/install-deps");
        driver_ = psqlodbc_driver();
        if (driver_.isEmpty()) return QStringLiteral("the psqlODBC driver psqlodbcw.so is not installed; run scripts/install-deps");
        remove_stale();

        QByteArray folder_template = QDir::tempPath().toLocal8Bit() + "/kavo-pg-cluster-XXXXXX";
        if (!::mkdtemp(folder_template.data())) return QStringLiteral("cannot make a temporary folder");
        folder_ = QString::fromLocal8Bit(folder_template);
        QFile owner(folder_ + QStringLiteral("/owner"));
        if (!owner.open(QIODevice::WriteOnly) || owner.write(QByteArray::number(qint64(::getpid()))) < 0)
            return QStringLiteral("cannot write %1").arg(owner.fileName());
        owner.close();
        if (::geteuid() == 0) {
            const passwd* pg = ::getpwnam("postgres");
            if (!pg) return QStringLiteral("running as root, but there is no user \"postgres\" to run the server");
            if (::chown(folder_template.constData(), pg->pw_uid, pg->pw_gid) != 0)
                return QStringLiteral("cannot give %1 to the user postgres").arg(folder_);
        }

        QString output;
        if (run(as_server({bin_ + QStringLiteral("/initdb"), QStringLiteral("-D"), data(), QStringLiteral("-U"),
                           QStringLiteral("postgres"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
                           QStringLiteral("--no-sync"), QStringLiteral("--no-instructions"), QStringLiteral("--auth-local=trust"),
                           QStringLiteral("--auth-host=scram-sha-256")}),
                &output) != 0)
            return QStringLiteral("initdb failed: %1").arg(output);

        // A port taken between the probe and the start: try another.
        for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
            port_ = free_port();
            if (port_ == 0) return QStringLiteral("no free loopback port");
            const QString options = QStringLiteral(
                                        "-c listen_addresses=127.0.0.1 -p %1 -k %2 -c fsync=off -c synchronous_commit=off "
                                        "-c full_page_writes=off -c shared_buffers=16MB -c max_connections=30")
                                        .arg(port_)
                                        .arg(folder_);
            started_ = run(as_server({bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data(), QStringLiteral("-l"),
                                      folder_ + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("-t"),
                                      QStringLiteral("60"), QStringLiteral("-s"), QStringLiteral("-o"), options,
                                      QStringLiteral("start")}),
                           &output) == 0;
        }
        if (!started_) {
            QFile log(folder_ + QStringLiteral("/server.log"));
            const QString tail = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000)) : QString();
            return QStringLiteral("pg_ctl start failed: %1 %2").arg(output, tail);
        }

        if (QString e = psql(QStringLiteral("postgres"),
                             QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(user(), password()));
            !e.isEmpty())
            return e;
        if (QString e = psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE online")); !e.isEmpty()) return e;
        return exec(QStringLiteral(
                        "CREATE SCHEMA dbo;"
                        "CREATE TABLE dbo.min5 (stk_no text, stk_date text, stk_hhmm text, stk_o numeric, stk_h numeric,"
                        " stk_l numeric, stk_c numeric, stk_qty numeric);"
                        "CREATE TABLE dbo.min5s (LIKE dbo.min5);"
                        "GRANT USAGE ON SCHEMA dbo TO %1;"
                        "GRANT SELECT ON ALL TABLES IN SCHEMA dbo TO %1;"
                        "ALTER DEFAULT PRIVILEGES IN SCHEMA dbo GRANT SELECT ON TABLES TO %1;")
                        .arg(user()));
    }

    QString bin_;
    QString driver_;
    QString folder_;
    int port_ = 0;
    bool started_ = false;
    QString error_;
};

}  // namespace pg_test
