/*
 * Checks the wrapper around encrypted SQLite files: opening with a key, the reuse of connections
 * and statements, transactions, and how errors come back. Database::open() hands out a cached
 * connection for a file it already has open, so a test that wants to read the disk again calls
 * close_cached() first. Statements come from prepare(), take their values through bind() and run
 * through step() or run(). A failed bind is not reported where it happens but by the next step or
 * run, and it stays until reset().
 */
#include "platform/database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

using kavo::db::Database;

namespace {

// Both keys are 64 hex digits, so kOtherKey has the right form and is merely the wrong key. The
// passphrase tried below does not have the form at all.
const QString kKey = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
const QString kOtherKey = QStringLiteral("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Runs before the members of the fixture are destroyed, so the connections are closed by the
    // time QTemporaryDir removes their files.
    void TearDown() override { Database::close_cached(); }
    QString path(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    // Creates the file with one table t, whose column v falls back to 0 when an insert leaves it
    // out. It uses EXPECT because ASSERT can stand only in functions that return nothing.
    Database make(const char* name, const QString& key = kKey) {
        auto db = Database::open(path(name), key, Database::Mode::Create);
        EXPECT_TRUE(db.ok()) << db.error().toStdString();
        EXPECT_TRUE(db->create_table(QStringLiteral("t"), {{QStringLiteral("k"), QStringLiteral("TEXT"), {}},
                                                          {QStringLiteral("v"), QStringLiteral("REAL"), QStringLiteral("0")}})
                        .ok());
        return *db;
    }
    QTemporaryDir dir;
};

// Sixteen bytes are the length of the mark at the start of a plain SQLite file.
QByteArray head(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.read(16);
}

}  // namespace

TEST_F(DatabaseTest, EncryptedOnDiskAndReadableWithTheKey) {
    Database db = make("a.fan");
    auto insert = db.prepare(QStringLiteral("INSERT INTO t (k, v) VALUES (?, ?)"));
    ASSERT_TRUE(insert.ok());
    // Parameters are counted from 1, the columns read further down from 0.
    insert->bind(1, QStringLiteral("台指期")).bind(2, 1.5);
    ASSERT_TRUE(insert->run().ok());
    // Without this the second open would get the live connection back, and the key would not be
    // tried against the file.
    Database::close_cached();

    // The length is given because the mark includes its closing zero byte: 15 characters and the
    // zero make 16.
    EXPECT_NE(head(path("a.fan")), QByteArray("SQLite format 3\0", 16));
    auto again = Database::open(path("a.fan"), kKey);
    ASSERT_TRUE(again.ok()) << again.error().toStdString();
    auto select = again->prepare(QStringLiteral("SELECT k, v FROM t"));
    ASSERT_TRUE(select.ok());
    // step() gives a result around a bool: the outer part says whether it worked, the inner
    // whether there is a row.
    ASSERT_TRUE(*select->step());
    EXPECT_EQ(select->text(0), QStringLiteral("台指期"));
    EXPECT_DOUBLE_EQ(select->real(1), 1.5);
}

TEST_F(DatabaseTest, BadFilesFailWithTheirName) {
    make("good.fan");
    // The file has to be complete on disk before it is copied, and the wrong-key cases have to
    // meet the file, not a connection already opened with kKey.
    Database::close_cached();
    {
        // The inner scope closes the file, which writes out its bytes before the data base opens
        // it.
        QFile junk(path("junk.fan"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'x'));
    }
    {   // A real data base whose pages were overwritten.
        QFile::copy(path("good.fan"), path("damaged.fan"));
        QFile damaged(path("damaged.fan"));
        // ReadWrite keeps the rest of the file; WriteOnly would cut it to nothing, and only the 64
        // new bytes would be left.
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        damaged.write(QByteArray(64, '\x5a'));
    }
    struct Case {
        const char* file;
        QString key;
        kavo::ErrorKind kind;  // a file that is there but does not open is told from a missing one
    };
    const Case cases[] = {{"good.fan", kOtherKey, kavo::ErrorKind::Unreadable},
                          {"good.fan", QStringLiteral("a passphrase"), kavo::ErrorKind::Unreadable},
                          {"junk.fan", kKey, kavo::ErrorKind::Unreadable},
                          {"damaged.fan", kKey, kavo::ErrorKind::Unreadable},
                          {"missing.fan", kKey, kavo::ErrorKind::General}};
    for (const Case& c : cases) {
        // Remembers how the file starts, to show below that a failed open did not write over it.
        const QByteArray before = QFile::exists(path(c.file)) ? head(path(c.file)) : QByteArray();
        // The last argument is the name shown to the user. The error has to carry it, although the
        // file really lies in the temporary folder.
        auto db = Database::open(path(c.file), c.key, Database::Mode::Existing, QStringLiteral("c:\\mirvap\\%1").arg(QLatin1String(c.file)));
        ASSERT_FALSE(db.ok()) << c.file;
        EXPECT_EQ(db.kind(), c.kind) << c.file;
        EXPECT_TRUE(db.error().contains(QStringLiteral("c:\\mirvap\\%1").arg(QLatin1String(c.file)))) << db.error().toStdString();
        EXPECT_EQ(QFile::exists(path(c.file)) ? head(path(c.file)) : QByteArray(), before) << c.file << " was changed";
    }
    // Mode::Existing must not leave a new, empty file behind for a name that was not there.
    EXPECT_FALSE(QFile::exists(path("missing.fan")));
}

TEST_F(DatabaseTest, ConnectionIsReusedUntilTheFileIsReplaced) {
    Database first = make("r.fan");
    auto second = Database::open(path("r.fan"), kKey);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(first.handle(), second->handle());

    // On Linux an open file lives on after its removal, so a connection kept by path alone would
    // go on working with the removed file.
    QFile::remove(path("r.fan"));
    Database replaced = make("r.fan");
    EXPECT_NE(replaced.handle(), first.handle());
    auto count = replaced.prepare(QStringLiteral("SELECT count(*) FROM t"));
    ASSERT_TRUE(count.ok() && *count->step());
    EXPECT_EQ(count->integer(0), 0);
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted) {
    Database db = make("tx.fan");
    // Prepares afresh for each row and lets the statement go before the transaction ends. The
    // column v is left out, so it gets its default.
    auto insert = [&](const char* k) {
        auto st = db.prepare(QStringLiteral("INSERT INTO t (k) VALUES (?)"));
        st->bind(1, k);
        return st->run();
    };
    {
        // tx goes out of scope without a commit, and that alone has to undo the insert.
        auto tx = db.begin();
        ASSERT_TRUE(tx.ok());
        ASSERT_TRUE(insert("dropped").ok());
    }
    {
        auto tx = db.begin();
        ASSERT_TRUE(insert("kept").ok());
        ASSERT_TRUE(tx->commit().ok());
    }
    auto rows = db.prepare(QStringLiteral("SELECT k, v FROM t"));
    ASSERT_TRUE(*rows->step());
    EXPECT_EQ(rows->text(0), QStringLiteral("kept"));
    EXPECT_DOUBLE_EQ(rows->real(1), 0.0);  // the column default
    // A second row would be the one that was rolled back.
    EXPECT_FALSE(*rows->step());
}

TEST_F(DatabaseTest, ValuesAreBoundNotSpliced) {
    Database db = make("b.fan");
    // Pasted between quotes in the INSERT, this text would close the value and the bracket, drop t
    // and comment out the rest. Bound, it is nothing but a value, so it is found again by equality
    // and t is still there.
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    auto insert = db.prepare(QStringLiteral("INSERT INTO t (k) VALUES (?)"));
    insert->bind(1, hostile);
    ASSERT_TRUE(insert->run().ok());
    auto select = db.prepare(QStringLiteral("SELECT k FROM t WHERE k = ?"));
    select->bind(1, hostile);
    ASSERT_TRUE(*select->step());
    EXPECT_EQ(select->text(0), hostile);
    EXPECT_TRUE(*db.table_exists(QStringLiteral("t")));
}

// A short ASCII text is widened into the caller's buffer, anything else decoded; either way the
// view reads as text() does, a NULL as a null text.
TEST_F(DatabaseTest, TextViewsReadAsTheTexts) {
    Database db = make("views.fan");
    const std::vector<QString> texts = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("1150305"),
        QString(32, u'9'),            // fills the buffer
        QString(33, u'9'),            // one more than it holds
        QStringLiteral("08\u00e945"),  // not ASCII
        QStringLiteral("台指期"),
    };
    for (const QString& text : texts) {
        auto insert = db.prepare(QStringLiteral("INSERT INTO t (k) VALUES (?)"));
        // The test is for null, not for empty, so that "" is stored as an empty text and not as
        // NULL.
        if (text.isNull()) insert->bind_null(1);
        else insert->bind(1, text);
        ASSERT_TRUE(insert->run().ok());
    }
    // In the order of the inserts, so the rows line up with the list.
    auto select = db.prepare(QStringLiteral("SELECT k FROM t ORDER BY rowid"));
    // One buffer serves all the rows. A view may point into it, so each view is compared before
    // the next row is read.
    kavo::db::Statement::TextBuffer buffer;
    for (const QString& text : texts) {
        ASSERT_TRUE(*select->step());
        const QStringView view = select->text_view(0, buffer);
        EXPECT_EQ(view, text) << text.toStdString();
        // Qt compares a null and an empty string as equal, so the line above cannot tell them
        // apart.
        EXPECT_EQ(view.isNull(), text.isNull()) << text.toStdString();
        EXPECT_EQ(view, select->text(0));
    }
}

TEST_F(DatabaseTest, TablesByName) {
    Database db = make("n.fan");
    // Table names are found in any case, as SQLite treats them.
    EXPECT_TRUE(*db.table_exists(QStringLiteral("T")));
    EXPECT_FALSE(*db.table_exists(QStringLiteral("tx5")));
    // SQL takes a name that starts with a digit only in quotes, so this works only if
    // create_table() quotes the names it accepts.
    EXPECT_TRUE(db.create_table(QStringLiteral("000"), {{QStringLiteral("a"), QStringLiteral("TEXT"), {}}}).ok());
    EXPECT_TRUE(*db.table_exists(QStringLiteral("000")));
    EXPECT_TRUE(db.create_table(QStringLiteral("tx5"), {{QStringLiteral("d"), QStringLiteral("TEXT"), {}},
                                                       {QStringLiteral("t"), QStringLiteral("TEXT"), {}}},
                                QStringLiteral("d, t"))
                    .ok());
    // A name with a blank, a semicolon or a quote is refused, and so is an empty one; the table t
    // must survive the first of them.
    for (const char* bad : {"t; DROP TABLE t", "a b", "", "x\"y"}) {
        EXPECT_FALSE(db.create_table(QString::fromUtf8(bad), {{QStringLiteral("a"), QStringLiteral("TEXT"), {}}}).ok()) << bad;
    }
    EXPECT_TRUE(*db.table_exists(QStringLiteral("t")));
}

TEST_F(DatabaseTest, StatementsOfTheSameTextCanBeOpenTogether) {
    Database db = make("s.fan");
    for (const char* k : {"a", "b"}) {
        auto st = db.prepare(QStringLiteral("INSERT INTO t (k) VALUES (?)"));
        st->bind(1, k);
        ASSERT_TRUE(st->run().ok());
    }
    const QString sql = QStringLiteral("SELECT k FROM t ORDER BY k");
    // Both are open with the same text. Were one statement shared, the step of inner would move
    // outer on as well, and outer would read "b" where "a" is expected.
    auto outer = db.prepare(sql);
    ASSERT_TRUE(*outer->step());
    auto inner = db.prepare(sql);
    ASSERT_TRUE(*inner->step());
    EXPECT_EQ(outer->text(0), QStringLiteral("a"));
    EXPECT_EQ(inner->text(0), QStringLiteral("a"));
    ASSERT_TRUE(*outer->step());
    EXPECT_EQ(outer->text(0), QStringLiteral("b"));
}

TEST_F(DatabaseTest, AFailedBindFailsTheStepsUntilReset) {
    Database db = make("bind.fan");
    const QString sql = QStringLiteral("INSERT INTO t (k, v) VALUES (?, ?)");
    // What the error has to start with, whichever kind of bind failed.
    const QString bind_failure = QStringLiteral("資料庫參數錯誤");
    struct Case {
        const char* what;
        // A plain function pointer, which the lambdas below fit because they capture nothing.
        void (*bind)(kavo::db::Statement&);
    };
    // Parameter 3 does not exist; the good binds around it must not hide it.
    const Case cases[] = {
        {"text", [](kavo::db::Statement& st) { st.bind(1, "a").bind(3, "x").bind(2, 1.0); }},
        {"integer", [](kavo::db::Statement& st) { st.bind(3, 7).bind(1, "a").bind(2, 1.0); }},
        {"real", [](kavo::db::Statement& st) { st.bind(1, "a").bind(2, 1.0).bind(3, 2.5); }},
        {"null", [](kavo::db::Statement& st) { st.bind(1, "a").bind_null(3).bind(2, 1.0); }},
        {"index 0", [](kavo::db::Statement& st) { st.bind(0, "a").bind(1, "a").bind(2, 1.0); }},
    };
    // Counts through a statement of its own, so that it can run while the insert is still open.
    auto count = [&] {
        auto st = db.prepare(QStringLiteral("SELECT count(*) FROM t"));
        EXPECT_TRUE(*st->step());
        return st->integer(0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 before = count();
        {
            auto insert = db.prepare(sql);
            ASSERT_TRUE(insert.ok());
            c.bind(*insert);
            // bind() returns the statement for chaining and has no way to report, so the step is
            // the first place where the failure shows.
            const kavo::Result<bool> stepped = insert->step();
            ASSERT_FALSE(stepped.ok());
            EXPECT_TRUE(stepped.error().startsWith(bind_failure)) << stepped.error().toStdString();
            const kavo::Status ran = insert->run();
            ASSERT_FALSE(ran.ok()) << "the failure stays until reset";
            EXPECT_EQ(ran.error(), stepped.error());
            EXPECT_EQ(count(), before) << "the statement did not run";

            // reset() clears the failure; both parameters are then bound anew, as the row needs
            // them.
            insert->reset();
            insert->bind(1, "b").bind(2, 2.0);
            EXPECT_TRUE(insert->run().ok());
            EXPECT_EQ(count(), before + 1);
            c.bind(*insert);  // failed again, then dropped with the statement
        }
        // The cached statement comes back without the dropped statement's failure.
        auto again = db.prepare(sql);
        again->bind(1, "c").bind(2, 3.0);
        EXPECT_TRUE(again->run().ok());
        // Two rows more than before, "b" and "c"; the failed attempts added none.
        EXPECT_EQ(count(), before + 2);
    }
}

TEST_F(DatabaseTest, ABindWhileARowIsOpenFailsTheNextStep) {
    Database db = make("open.fan");
    for (const char* k : {"a", "b"}) {
        auto st = db.prepare(QStringLiteral("INSERT INTO t (k) VALUES (?)"));
        st->bind(1, k);
        ASSERT_TRUE(st->run().ok());
    }
    // Bound to "a" this gives both rows, bound to "b" just the second, so the first row read shows
    // which value was in force.
    auto select = db.prepare(QStringLiteral("SELECT k FROM t WHERE k >= ? ORDER BY k"));
    select->bind(1, "a");
    ASSERT_TRUE(*select->step());
    select->bind(1, "b");  // refused: the statement runs until it is reset
    const kavo::Result<bool> next = select->step();
    ASSERT_FALSE(next.ok()) << "a step after a refused bind would read rows of the old value";
    EXPECT_TRUE(next.error().startsWith(QStringLiteral("資料庫參數錯誤"))) << next.error().toStdString();
    // Clears the refused bind and ends the running query, after which a bind is accepted again.
    select->reset();
    select->bind(1, "b");
    ASSERT_TRUE(*select->step());
    EXPECT_EQ(select->text(0), QStringLiteral("b"));
}

TEST_F(DatabaseTest, ARefusedCommitFailsAndRollsBack) {
    Database db = make("commit.fan");
    // SQLite checks foreign keys only when told to, and the setting has no effect inside a
    // transaction, so it comes before begin().
    ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA foreign_keys = ON")).ok());
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE parent (k TEXT PRIMARY KEY)")).ok());
    // Deferred, so the insert of an orphan succeeds and the check waits for the commit.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE child (k TEXT REFERENCES parent (k) DEFERRABLE INITIALLY DEFERRED)")).ok());
    {
        auto tx = db.begin();
        ASSERT_TRUE(tx.ok());
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO child (k) VALUES ('orphan')")).ok());
        // SQLite leaves the transaction open when a deferred check refuses the commit. It has to
        // be rolled back explicitly, or the next begin() would fail for being inside another
        // transaction.
        const kavo::Status committed = tx->commit();  // the deferred check refuses it
        ASSERT_FALSE(committed.ok());
        EXPECT_TRUE(committed.error().startsWith(QStringLiteral("資料庫存取失敗"))) << committed.error().toStdString();
    }
    // Nothing stayed, and the connection takes the next transaction.
    auto tx = db.begin();
    ASSERT_TRUE(tx.ok()) << tx.error().toStdString();
    auto count = db.prepare(QStringLiteral("SELECT count(*) FROM child"));
    ASSERT_TRUE(*count->step());
    EXPECT_EQ(count->integer(0), 0);
}
