/*
 * Runs the ODBC wrapper against a real PostgreSQL server: opening a connection, preparing and
 * binding a statement, reading its rows, and failing at each of these stages. The fixture fills
 * the server's connection pattern with a host and a quoted password, and its tests open their
 * connections from that string. Failures come back as results with a message, so the tests look
 * inside the message both for the reason and for a password that must not be there. The login test
 * needs no database, because it plays a mute server with a bare socket.
 */
#include "platform/odbc.h"

#include "support/pg_server.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using kavo::odbc::Connection;
using kavo::odbc::connection_value;
using kavo::odbc::Trim;
using pg_test::PgServer;

namespace {

class OdbcTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a server that did not start is
    // reported with its own error.
    void SetUp() override { ASSERT_TRUE(server.ok()) << server.error().toStdString(); }

    QString connection_string(const QString& password, int port = 0) const {
        QString text = server.connection_pattern(port);
        text.replace(QStringLiteral("{host}"), QStringLiteral("127.0.0.1"));
        // The password goes in last, after the host, so a password that happened to contain {host}
        // would not be altered. It is quoted because a bare semicolon would end the PWD entry.
        text.replace(QStringLiteral("{password}"), connection_value(password));
        return text;
    }
    kavo::Result<Connection> connect() const { return Connection::open(connection_string(server.password())); }

    const PgServer& server = PgServer::get();
};

TEST(OdbcConnectionValue, QuotesWhatTheStringWouldSplit) {
    // Braces go around a value with a semicolon, a brace or outer blanks, and only a closing brace
    // inside is doubled: a}b{ becomes {a}}b{}, where the last brace closes the quoting.
    const struct {
        QString value;
        QString written;
    } cases[] = {
        {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("a;b"), QStringLiteral("{a;b}")},
        {QStringLiteral("a}b{"), QStringLiteral("{a}}b{}")},
        {QStringLiteral(" pad "), QStringLiteral("{ pad }")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(connection_value(c.value), c.written) << c.value.toStdString();
}

TEST_F(OdbcTest, OpensWithAPasswordThatNeedsQuoting) {
    // Without both characters in the password the test would pass and prove nothing about quoting.
    ASSERT_TRUE(server.password().contains(u';') && server.password().contains(u'}'));
    auto c = Connection::open(connection_string(server.password()));
    ASSERT_TRUE(c.ok()) << c.error().toStdString();
    EXPECT_TRUE(c->is_open());
    c->close();
    EXPECT_FALSE(c->is_open());
    // A closed connection answers prepare with a failed result.
    EXPECT_FALSE(c->prepare(QStringLiteral("select 1")).ok());
}

TEST_F(OdbcTest, FailuresCarryTheDiagnosticsButNoPassword) {
    QString echoed = connection_string(server.password());
    // The user name is replaced by the password, so the server's refusal repeats the password as a
    // user name. The message must then show *** in its place.
    echoed.replace(QStringLiteral("UID=%1").arg(server.user()), QStringLiteral("UID=") + connection_value(server.password()));
    const struct {
        const char* name;
        QString connection;
        QString secret;
        const char* reason;
    } cases[] = {
        {"wrong password", connection_string(QStringLiteral("not;the}pw")), QStringLiteral("not;the}pw"),
         "password authentication failed"},
        {"closed port", connection_string(server.password(), pg_test::free_port()), server.password(), "refused"},
        {"missing driver", QStringLiteral("Driver=/nonexistent/psqlodbcw.so;Server=127.0.0.1;PWD=") +
                               connection_value(server.password()),
         server.password(), "/nonexistent/psqlodbcw.so"},
        // The server names the user it refused: here a user name that is the password.
        {"password echoed by the server", echoed, server.password(), "***"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto opened = Connection::open(c.connection);
        ASSERT_FALSE(opened.ok());
        const QString& message = opened.error();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << message.toStdString();
        EXPECT_FALSE(message.contains(c.secret)) << message.toStdString();
        // The quoted form needs its own check: not;the}pw is written {not;the}}pw}, and with the
        // brace doubled the plain password is no longer a part of that text.
        EXPECT_FALSE(message.contains(connection_value(c.secret))) << message.toStdString();
    }
}

// A host that takes the TCP connection but never answers the login.
TEST(OdbcLogin, ASilentHostFailsAtTheLoginTimeout) {
    const QString driver = pg_test::psqlodbc_driver();
    ASSERT_FALSE(driver.isEmpty()) << "psqlodbcw.so is not installed; run scripts/install-deps";
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is still zero here, so the system picks a free one. getsockname
    // below reads it back for the connection string.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening is enough for a client to connect, as the kernel completes the TCP handshake
    // itself. Nothing calls accept or sends a byte, so the login waits for an answer.
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    // Should the time-out be ignored, closing the listener ends the wait with another error.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        // The condition is tested before waiting too, so a login that ends before this thread gets
        // here does not cost the 20 seconds.
        done.wait_for(lock, std::chrono::seconds(20), [&] { return finished; });
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
    });
    const QString connection = QStringLiteral("Driver=%1;Server=127.0.0.1;Port=%2;Database=online;UID=u;PWD=p")
                                   .arg(driver)
                                   .arg(ntohs(address.sin_port));
    auto opened = Connection::open(connection, 1);
    {
        const std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_one();
    // The join comes before the assertions because a failing ASSERT returns at once, and
    // destroying a thread that is still joinable ends the whole process.
    guard.join();

    ASSERT_FALSE(opened.ok());
    EXPECT_TRUE(opened.error().contains(QLatin1String("timeout"))) << opened.error().toStdString();
}

TEST_F(OdbcTest, BoundTextSelectsRowsThatAreReadForwardOnly) {
    ASSERT_EQ(server.exec(QStringLiteral(
                  "CREATE TABLE dbo.odbc_rows (k text, v text, n numeric);"
                  "INSERT INTO dbo.odbc_rows VALUES ('O''Neil', '  padded  ', 45.678),"
                  " ('台指期', repeat('期', 3000), NULL), ('other', 'x', 1), ('empty', '', -0.5);")),
              QString());
    auto c = connect();
    ASSERT_TRUE(c.ok()) << c.error().toStdString();
    // The cluster sorts by bytes: "台" > "e" > "O".
    auto st = c->prepare(QStringLiteral("select K, v, n from dbo.odbc_rows where k in (?, ?, ?, ?) order by k desc"));
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    // Parameters count from 1, columns from 0. The third value is SQL text that would select the
    // row other as well if it were pasted into the query; bound, it is compared as a plain string
    // and matches nothing.
    st->bind(1, QStringLiteral("O'Neil"))
        .bind(2, QStringLiteral("台指期"))
        .bind(3, QStringLiteral("x' or '1'='1"))
        .bind(4, QStringLiteral("empty"));
    const auto executed = st->execute();
    ASSERT_TRUE(executed.ok()) << executed.error().toStdString();

    ASSERT_EQ(st->column_count(), 3);
    EXPECT_EQ(st->column_name(0), QStringLiteral("k"));
    EXPECT_EQ(*st->column(QStringLiteral("N")), 2);
    EXPECT_FALSE(st->column(QStringLiteral("missing")).ok());

    ASSERT_TRUE(*st->fetch());
    EXPECT_EQ(st->text(0), QStringLiteral("台指期"));
    // 3000 characters of three bytes each in UTF-8 show that a long value arrives whole.
    EXPECT_EQ(st->text(1), QString(3000, QChar(u'期')));
    EXPECT_TRUE(st->is_null(2));
    EXPECT_EQ(st->text(2), QString());
    const auto null_number = st->number(2);
    // A NULL has no number to give, so number fails and names the column instead of returning 0.
    // As text it reads as empty, and only is_null tells it from a real empty string.
    ASSERT_FALSE(null_number.ok());
    EXPECT_TRUE(null_number.error().contains(QStringLiteral("欄位 n"))) << null_number.error().toStdString();
    EXPECT_FALSE(st->number(1).ok());

    ASSERT_TRUE(*st->fetch());
    EXPECT_EQ(st->text(0), QStringLiteral("empty"));
    EXPECT_FALSE(st->is_null(1));
    EXPECT_EQ(st->text(1), QString());
    EXPECT_EQ(*st->number(2), -0.5);

    ASSERT_TRUE(*st->fetch());
    EXPECT_EQ(st->text(0), QStringLiteral("O'Neil"));
    EXPECT_EQ(st->text(1), QStringLiteral("  padded  "));
    EXPECT_EQ(st->text(1, Trim::Yes), QStringLiteral("padded"));
    EXPECT_EQ(*st->number(2), 45.678);

    // The end of the rows is a successful result holding false, and asking once more gives the
    // same answer.
    EXPECT_FALSE(*st->fetch());
    EXPECT_FALSE(*st->fetch());

    // The same statement again with other values.
    st->bind(1, QStringLiteral("other")).bind(2, QString()).bind(3, QString()).bind(4, QString());
    ASSERT_TRUE(st->execute().ok());
    ASSERT_TRUE(*st->fetch());
    EXPECT_EQ(st->text(0), QStringLiteral("other"));
    EXPECT_FALSE(*st->fetch());
}

TEST_F(OdbcTest, AFailingQueryCarriesTheServersReason) {
    auto c = connect();
    ASSERT_TRUE(c.ok()) << c.error().toStdString();
    auto st = c->prepare(QStringLiteral("select * from dbo.no_such_table where k = ?"));
    // The unknown table may be reported by prepare or not until execute, so the message is taken
    // from whichever of the two fails.
    QString message = st.ok() ? QString() : st.error();
    if (st.ok()) {
        st->bind(1, QStringLiteral("x"));
        const auto executed = st->execute();
        ASSERT_FALSE(executed.ok());
        message = executed.error();
    }
    EXPECT_TRUE(message.contains(QLatin1String("no_such_table"))) << message.toStdString();
}

}  // namespace
