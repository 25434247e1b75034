#pragma once
// A working data base with table msg in a temporary data root, the day the polls take, and the
// message pages as the server sends them.

#include "common/code_page.h"
#include "messages/message_store.h"
#include "platform/database.h"
#include "platform/virtual_drive.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace message_fixture {

inline const QDate kToday(2026, 3, 13);
inline const QString kTodayKey = QStringLiteral("20260313");
inline const QString kWorkingFile = QStringLiteral("c:\\mirvap\\qupon1.fan");
inline const QString kDbKey = QStringLiteral("test key");

// Must outlive the openers it gives out, as they hold its address.
class WorkingBase {
public:
    // `with_key`: as start-up leaves it, the unique key added.
    explicit WorkingBase(bool with_key = true) {
        EXPECT_TRUE(root.isValid());
        QDir().mkpath(root.path() + QStringLiteral("/c/mirvap"));
        auto db = kavo::db::Database::open(host(), kDbKey, kavo::db::Database::Mode::Create, kWorkingFile);
        EXPECT_TRUE(db.ok()) << db.error().toStdString();
        const auto text = QStringLiteral("TEXT");
        const kavo::Status made = db->create_table(
            QStringLiteral("msg"), {{QStringLiteral("auth_str"), text, {}}, {QStringLiteral("prg"), text, {}},
                                    {QStringLiteral("dte"), text, {}}, {QStringLiteral("seq"), QStringLiteral("SMALLINT"), {}},
                                    {QStringLiteral("tme"), text, {}}, {QStringLiteral("msg"), text, {}}});
        EXPECT_TRUE(made.ok()) << made.error().toStdString();
        if (with_key) {
            const kavo::Status keyed = kavo::add_message_key(*db);
            EXPECT_TRUE(keyed.ok()) << keyed.error().toStdString();
        }
    }
    // The body runs before the members are destroyed, so the cached data base is closed before
    // root deletes the folder.
    ~WorkingBase() { kavo::db::Database::close_cached(); }
    // A copy would share the file, while existing openers would still point to the first object.
    WorkingBase(const WorkingBase&) = delete;
    WorkingBase& operator=(const WorkingBase&) = delete;

    QString host() const { return *drives.host_path(kWorkingFile); }
    // Existing mode never creates the file, so it relies on the constructor having done so. The
    // counter is raised before the attempt and thus includes failed ones; it is mutable so that
    // const readers can count too.
    kavo::Result<kavo::db::Database> open() const {
        ++opens;
        return kavo::db::Database::open(host(), kDbKey, kavo::db::Database::Mode::Existing, kWorkingFile);
    }
    std::function<kavo::Result<kavo::db::Database>()> opener() const {
        return [this] { return open(); };
    }
    // Takes the result without a check, so it suits tests in which the file is expected to open.
    kavo::db::Database db() const { return *open(); }

    // Every row, in the order stored.
    QList<kavo::MessageRecord> rows() const {
        QList<kavo::MessageRecord> out;
        kavo::db::Database d = db();
        // Sorting by rowid shows whether a row was replaced in its place or moved to the end.
        auto q = d.prepare(QStringLiteral("SELECT auth_str, prg, dte, seq, tme, msg FROM msg ORDER BY rowid"));
        EXPECT_TRUE(q.ok());
        while (q->step().value()) {
            out << kavo::MessageRecord{q->text(0), q->text(1), q->text(2), int16_t(q->integer(3)), q->text(4), q->text(5)};
        }
        return out;
    }
    // A failed ASSERT leaves add() but not the calling test, which goes on with the failure
    // recorded.
    void add(const QString& auth, const QString& prg, const QString& dte, int seq, const QString& tme, const QString& msg) {
        kavo::db::Database d = db();
        auto q = d.prepare(QStringLiteral("INSERT INTO msg (auth_str, prg, dte, seq, tme, msg) VALUES (?, ?, ?, ?, ?, ?)"));
        ASSERT_TRUE(q.ok());
        q->bind(1, auth).bind(2, prg).bind(3, dte).bind(4, seq).bind(5, tme).bind(6, msg);
        ASSERT_TRUE(q->run().ok());
    }

    QTemporaryDir root;
    kavo::DriveMapper drives{root.path()};
    mutable int opens = 0;
};

// A reply page: one table row per message, each cell given; Big5 bytes as the server sends them.
inline QByteArray message_page(const QList<QStringList>& rows) {
    QString html = QStringLiteral("<html><body><table>\r\n");
    for (const QStringList& row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : row) html += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\r\n");
    }
    html += QStringLiteral("</table></body></html>");
    return kavo::CodePage::big5().encode(html).value();
}

// n messages numbered from `first`.
inline QList<QStringList> numbered_messages(int n, int first = 1) {
    QList<QStringList> rows;
    for (int i = 0; i < n; ++i) {
        // The minutes wrap after 60 and are padded to two digits: i = 5 and i = 65 both give
        // "0905". Times can therefore repeat, while the numbers in the first cell do not.
        rows << QStringList{QString::number(first + i), QStringLiteral("09%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                            QStringLiteral("m%1").arg(first + i)};
    }
    return rows;
}

// The query of a request, its keys and values as sent.
inline QString query_of(const QString& request) { return request.section(u'?', 1); }

}  // namespace message_fixture
