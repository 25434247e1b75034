/*
 * Checks how item texts are split and how a line is added to an item file on disk. The read test
 * hands texts straight to read_items and compares lists, while the append tests put bytes in a
 * temporary folder, call append_file_line and compare the whole file afterwards. Comparing whole
 * files shows two things at once: the old items come back in the quoted one-per-line form, and a
 * refused append has changed no byte.
 */
#include "platform/item_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using kavo::append_file_line;
using kavo::CodePage;
using kavo::read_items;

namespace {

// A file that cannot be opened gives the marker <missing>, so a comparison can tell it from a file
// that is there but empty.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
// calling test runs on with whatever the path held before.
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(ItemFileRead, Items) {
    struct Case {
        const char* what;
        const char* text;
        QStringList items;
    };
    const Case cases[] = {
        {"quoted lines", "\"a\"\r\n\"b\"\r\n", {"a", "b"}},
        {"an unquoted line holds two items", "1,2\r\n", {"1", "2"}},
        {"blanks before an item go, inside quotes they stay", "  \" x y \" ,  z  \r\n", {" x y ", "z"}},
        {"an empty quoted item", "\"\"\r\n\"5\"\r\n", {"", "5"}},
        {"a comma inside quotes", "\"1,2\"\r\n", {"1,2"}},
        {"text after the closing quote goes", "\"a\"junk,b\r\n", {"a", "b"}},
        {"an unclosed quote runs to the end", "\"open\r\nmore", {"open\r\nmore"}},
        {"an empty line is an empty item", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"line feeds alone end lines", "a\nb", {"a", "b"}},
        {"blanks after the last line are no item", "a\r\n  ", {"a"}},
        {"an empty text", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_items(QString::fromUtf8(c.text)), c.items) << c.what;
    }
    // The limit of 2 gives three items and leaves the 4 unread. The surplus item lets a caller see
    // that a text holds more than the limit without reading it to its end.
    EXPECT_EQ(read_items(u"1,2,3,4", 2), (QStringList{"1", "2", "3"})) << "stops after one item more than the limit";
}

class ItemFileAppend : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CodePage big5 = CodePage::big5();
    QString path() const { return dir.filePath("items.txt"); }
};

TEST_F(ItemFileAppend, CreatesAMissingFileAndNormalisesAnOldOne) {
    ASSERT_TRUE(append_file_line(path(), "first", big5).ok());
    EXPECT_EQ(file_bytes(path()), QByteArray("\"first\"\r\n"));

    put(path(), "1,2\r\n");
    ASSERT_TRUE(append_file_line(path(), "abc", big5).ok());
    EXPECT_EQ(file_bytes(path()), QByteArray("\"1\"\r\n\"2\"\r\n\"abc\"\r\n"));

    ASSERT_TRUE(append_file_line(path(), "", big5).ok());
    EXPECT_EQ(file_bytes(path()), QByteArray("\"1\"\r\n\"2\"\r\n\"abc\"\r\n\"\"\r\n"));
}

TEST_F(ItemFileAppend, WritesTheCodePage) {
    put(path(), *big5.encode(QStringLiteral("\"台指\"\r\n")));
    ASSERT_TRUE(append_file_line(path(), QStringLiteral("價格"), big5).ok());
    EXPECT_EQ(file_bytes(path()), *big5.encode(QStringLiteral("\"台指\"\r\n\"價格\"\r\n")));

    // A value the code page cannot hold leaves the file as it was.
    const QByteArray before = file_bytes(path());
    EXPECT_FALSE(append_file_line(path(), QStringLiteral("😀"), big5).ok());
    EXPECT_EQ(file_bytes(path()), before);
}

TEST_F(ItemFileAppend, A2000ItemFileTakesOneMoreAndThenNoMore) {
    QByteArray text;
    // The lines are written in the form the append itself produces, so the result can be compared
    // with this text plus one line.
    for (int i = 1; i <= 2000; ++i) text += "\"" + QByteArray::number(i) + "\"\r\n";
    put(path(), text);
    ASSERT_TRUE(append_file_line(path(), "2001", big5).ok());
    const QByteArray full = file_bytes(path());
    EXPECT_EQ(full, text + "\"2001\"\r\n");

    // The file now holds 2001 items, one above the 2000 that still took a line, so this append
    // must fail and leave the bytes alone.
    EXPECT_FALSE(append_file_line(path(), "2002", big5).ok());
    EXPECT_EQ(file_bytes(path()), full);
}

TEST_F(ItemFileAppend, FailuresLeaveEverythingAsItWas) {
    // No folder to create the file in.
    EXPECT_FALSE(append_file_line(dir.filePath("none/items.txt"), "x", big5).ok());
    EXPECT_FALSE(QFile::exists(dir.filePath("none/items.txt")));
    EXPECT_FALSE(append_file_line(QString(), "x", big5).ok());

    // Bytes that are no Big5 text are not rewritten as something else.
    put(path(), QByteArray("\"a\"\r\n\x81\x20\r\n"));
    EXPECT_FALSE(append_file_line(path(), "x", big5).ok());
    EXPECT_EQ(file_bytes(path()), QByteArray("\"a\"\r\n\x81\x20\r\n"));
}

TEST_F(ItemFileAppend, AFileThatCannotBeReadIsNotReplacedByOneThatLostItsItems) {
    put(path(), "\"kept\"\r\n");
    QFile::setPermissions(path(), QFileDevice::Permissions());
    QFile probe(path());
    // Some users, root among them, read a file whatever its permission bits say. The failure
    // cannot be provoked then, so the test is skipped.
    if (probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "this user reads files without permission";
    EXPECT_FALSE(append_file_line(path(), "x", big5).ok());
    // Reading has to be allowed again before the comparison, otherwise file_bytes would return its
    // <missing> marker even though the item is still there.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(file_bytes(path()), QByteArray("\"kept\"\r\n"));
}

}  // namespace
