/*
 * Writes and reads real files through the text, line and value functions, with Big5 as the code
 * page. The fixture puts bytes on disk and fetches them without the functions being tested, so a
 * writer and a reader that share a mistake cannot cover for each other. Refused writes and failed
 * reads are judged by their messages, and the folder listing shows whether a write left anything
 * besides its target. Failures common to the three readers run through one table of readers.
 */
#include "common/text_file.h"

#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <vector>

namespace kavo {
namespace {

class TextFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("file.txt")) const { return dir_.filePath(name); }

    // Returns void because gtest's ASSERT macros need it. The file is closed when `file` goes out
    // of scope, so the bytes are on disk before a reader opens it.
    void put(const QByteArray& bytes, const QString& name = QStringLiteral("file.txt")) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A file that cannot be opened gives a marker instead of an empty array, so a missing file
    // does not pass for an empty one.
    QByteArray bytes(const QString& name = QStringLiteral("file.txt")) const {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
        return file.readAll();
    }

    // Hidden entries are listed too, so a temporary file with a leading dot would show up as a
    // leftover.
    QStringList entries() const { return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    const CodePage big5_ = CodePage::big5();
    QTemporaryDir dir_;
};

TEST_F(TextFileTest, WholeTextRoundTripsByteForByte) {
    const struct {
        const char* text;
        QByteArray on_disk;
    } cases[] = {
        {"TX 台指期", QByteArray("TX \xA5\x78\xAB\xFC\xB4\xC1")},
        {"～", QByteArray("\xA1\xE3")},
        {"", QByteArray()},
        // Whole text is stored as given: no line endings are added or changed.
        {"a\r\nb\nc\r", QByteArray("a\r\nb\nc\r")},
    };
    // The cases write to one file in turn, so the empty text also proves that the bytes of the
    // case before it are cut away.
    for (const auto& c : cases) {
        ASSERT_TRUE(write_text_file(path(), u(c.text), big5_).ok()) << c.text;
        EXPECT_EQ(bytes(), c.on_disk) << c.text;
        const Result<QString> back = read_text_file(path(), big5_);
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        EXPECT_EQ(*back, u(c.text));
    }
    EXPECT_EQ(entries(), QStringList{QStringLiteral("file.txt")});
}

TEST_F(TextFileTest, LinesAreWrittenWithCrLfAndReadBack) {
    // Each line gets its own CR LF, the last one included. That keeps no lines (an empty file)
    // apart from one empty line (a lone CR LF).
    const struct {
        QStringList lines;
        QByteArray on_disk;
    } cases[] = {
        {{u("TX 台指期"), u("～")}, QByteArray("TX \xA5\x78\xAB\xFC\xB4\xC1\r\n\xA1\xE3\r\n")},
        {{}, QByteArray()},
        {{QString()}, QByteArray("\r\n")},
        {{QString(), u("12.5"), QString()}, QByteArray("\r\n12.5\r\n\r\n")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(write_lines(path(), c.lines, big5_).ok());
        EXPECT_EQ(bytes(), c.on_disk);
        const Result<QStringList> back = read_lines(path(), big5_);
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        EXPECT_EQ(*back, c.lines);
    }
}

TEST_F(TextFileTest, ReadsLinesEndedByCrLfLfOrCr) {
    // A CR directly before an LF forms one line end with it; any other CR or LF ends a line by
    // itself. In a CR CR LF b the first CR ends "a" and the pair ends an empty line. A last line
    // without an end still counts, but an end that closes the file opens no further line.
    const struct {
        QByteArray on_disk;
        QStringList lines;
    } cases[] = {
        {QByteArray("a\nb\n"), {u("a"), u("b")}},
        {QByteArray("a\rb\r"), {u("a"), u("b")}},
        {QByteArray("a\r\nb"), {u("a"), u("b")}},
        {QByteArray("\xA5\x78\n\xA1\xE3"), {u("台"), u("～")}},
        {QByteArray("a\r\r\nb"), {u("a"), QString(), u("b")}},
        {QByteArray("a\n\r b"), {u("a"), QString(), u(" b")}},
        {QByteArray("a\n\nb\n\n"), {u("a"), QString(), u("b"), QString()}},
        {QByteArray("\n"), {QString()}},
        {QByteArray(), {}},
    };
    for (const auto& c : cases) {
        put(c.on_disk);
        const Result<QStringList> lines = read_lines(path(), big5_);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        EXPECT_EQ(*lines, c.lines) << c.on_disk.toHex(' ').toStdString();
    }
}

TEST_F(TextFileTest, ValuesAreQuotedTextOrBareNumbers) {
    // Text goes out between quotes and numbers go out bare, so an empty text is written as two
    // quotes. Reading gives plain strings back without their kind, and the quotes preserve the
    // outer spaces of " a, b ".
    const QList<FileValue> values = {FileValue::text_value(u("TX 台指期")), FileValue::number(u("12.5")),
                                     FileValue::text_value(QString()), FileValue::text_value(u("～")),
                                     FileValue::number(u("-3")), FileValue::text_value(u(" a, b "))};
    ASSERT_TRUE(write_values(path(), values, big5_).ok());
    EXPECT_EQ(bytes(), QByteArray("\"TX \xA5\x78\xAB\xFC\xB4\xC1\"\r\n12.5\r\n\"\"\r\n\"\xA1\xE3\"\r\n-3\r\n\" a, b \"\r\n"));
    const Result<QStringList> back = read_values(path(), big5_);
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    EXPECT_EQ(*back, (QStringList{u("TX 台指期"), u("12.5"), QString(), u("～"), u("-3"), u(" a, b ")}));
}

TEST_F(TextFileTest, ReadsValuesWrittenElsewhere) {
    // Blanks before an opening quote are skipped and whatever follows the closing quote is
    // dropped. Without a closing quote the value runs to the line end, trailing blank included. A
    // value that starts with no quote is trimmed and keeps later quotes as ordinary characters. An
    // empty line is an empty value, so the values after it keep their places.
    const struct {
        QByteArray on_disk;
        QStringList values;
    } cases[] = {
        {QByteArray("  \"abc\"  \r\n"), {u("abc")}},
        {QByteArray("\t\"a b\"\tjunk\r\n"), {u("a b")}},
        {QByteArray("\"no closing quote \r\n"), {u("no closing quote ")}},
        {QByteArray(" 12.5 \t\r\n"), {u("12.5")}},
        {QByteArray("x \"y\"\r\n"), {u("x \"y\"")}},
        {QByteArray("\"a\"\r\n\r\n\"b\"\r\n"), {u("a"), QString(), u("b")}},
        {QByteArray("\"a\"\n12\r\"\xA5\x78\""), {u("a"), u("12"), u("台")}},
        {QByteArray("\r\n"), {QString()}},
        {QByteArray(), {}},
    };
    for (const auto& c : cases) {
        put(c.on_disk);
        const Result<QStringList> values = read_values(path(), big5_);
        ASSERT_TRUE(values.ok()) << values.error().toStdString();
        EXPECT_EQ(*values, c.values) << c.on_disk.toHex(' ').toStdString();
    }
}

// One write that must fail. The call is held as a function so that writers with different
// arguments fit one table.
struct Refusal {
    const char* what;
    std::function<Status(const QString& path, const CodePage& cp)> write;
    QString reason;  // expected inside the message, after the path
};

TEST_F(TextFileTest, RefusedWritesLeaveTheOldFileUntouched) {
    // The messages count lines, values and characters from 1. In "台指期 café" the é is character 8,
    // after three characters, a space and c, a, f. The emoji takes two UTF-16 units but is
    // reported whole, as character 2.
    const std::vector<Refusal> cases = {
        {"text with a quote",
         [](const QString& p, const CodePage& cp) {
             return write_values(p, {FileValue::number(u("1")), FileValue::text_value(u("say \"hi\""))}, cp);
         },
         u("第 2 個值含有雙引號")},
        {"text with LF",
         [](const QString& p, const CodePage& cp) { return write_values(p, {FileValue::text_value(u("a\nb"))}, cp); },
         u("第 1 個值含有換行")},
        {"text with CR",
         [](const QString& p, const CodePage& cp) { return write_values(p, {FileValue::text_value(u("a\rb"))}, cp); },
         u("第 1 個值含有換行")},
        {"line with a line break",
         [](const QString& p, const CodePage& cp) { return write_lines(p, {u("a"), u("b\r\nc")}, cp); },
         u("第 2 行含有換行字元")},
        {"whole text not in Big5",
         [](const QString& p, const CodePage& cp) { return write_text_file(p, u("台指期 café"), cp); },
         u("文字含有無法以 Big5 儲存的字元「é」(第 8 字)")},
        {"line not in Big5",
         [](const QString& p, const CodePage& cp) { return write_lines(p, {u("ok"), u("简体")}, cp); },
         u("第 2 行：文字含有無法以 Big5 儲存的字元「简」(第 1 字)")},
        {"value not in Big5",
         [](const QString& p, const CodePage& cp) {
             return write_values(p, {FileValue::text_value(u("ok")), FileValue::number(u("1")),
                                     FileValue::text_value(u("x😀"))}, cp);
         },
         u("第 3 個值：文字含有無法以 Big5 儲存的字元「😀」(第 2 字)")},
    };
    // Put back for each case. Several cases have good items before the bad one, so a writer that
    // stored those first would change these bytes and be caught.
    const QByteArray old_bytes("\"old\"\r\n\xA5\x78\r\n");
    for (const Refusal& c : cases) {
        put(old_bytes);
        const Status status = c.write(path(), big5_);
        ASSERT_FALSE(status.ok()) << c.what;
        EXPECT_TRUE(status.error().startsWith(u("無法寫入檔案：") + path())) << status.error().toStdString();
        EXPECT_TRUE(status.error().contains(c.reason)) << status.error().toStdString();
        EXPECT_EQ(bytes(), old_bytes) << c.what;
        // A refused write must not leave a temporary file beside the old one either.
        EXPECT_EQ(entries(), QStringList{QStringLiteral("file.txt")}) << c.what;
    }
}

TEST_F(TextFileTest, WriteIntoMissingFolderFailsNamingTheFile) {
    const QString target = path(QStringLiteral("no-such-folder/file.txt"));
    for (const Status& status : {write_text_file(target, u("a"), big5_), write_lines(target, {u("a")}, big5_),
                                 write_values(target, {FileValue::number(u("1"))}, big5_)}) {
        ASSERT_FALSE(status.ok());
        // The whole message is compared: nothing follows the path here, unlike the refusals above,
        // which add a reason.
        EXPECT_EQ(status.error(), u("無法寫入檔案：") + target);
    }
}

// A file is replaced as itself: a link keeps linking to it, its permissions stay, and one made
// read-only is not replaced at all.
TEST_F(TextFileTest, ReplacingKeepsALinkThePermissionsAndAReadOnlyFile) {
    put("old", QStringLiteral("real.txt"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real.txt")), path(QStringLiteral("link.txt"))));
    // Renaming a new file over link.txt would turn the link into a plain file and leave "old" in
    // real.txt; the two checks below catch both.
    ASSERT_TRUE(write_text_file(path(QStringLiteral("link.txt")), u("new"), big5_).ok());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.txt"))).isSymLink());
    EXPECT_EQ(bytes(QStringLiteral("real.txt")), QByteArray("new"));

    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("real.txt")), shared));
    ASSERT_TRUE(write_lines(path(QStringLiteral("real.txt")), {u("a")}, big5_).ok());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("real.txt"))).constData(), &info), 0);
    // The mask drops the file type bits. Read and write for the owner (0600), read for the group
    // (0040) and read for others (0004) make 0644.
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // The super-user may write any file.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("real.txt")), QFile::ReadOwner));
        EXPECT_FALSE(write_text_file(path(QStringLiteral("real.txt")), u("x"), big5_).ok());
        EXPECT_EQ(bytes(QStringLiteral("real.txt")), QByteArray("a\r\n"));
    }
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("link.txt"), QStringLiteral("real.txt")}));
}

using Reader = std::function<QString(const QString& path, const CodePage& cp)>;

// Each reader gives its error, or an empty string when it succeeded.
const std::vector<std::pair<const char*, Reader>>& readers() {
    static const std::vector<std::pair<const char*, Reader>> all = {
        {"read_text_file", [](const QString& p, const CodePage& cp) { return read_text_file(p, cp).error(); }},
        {"read_lines", [](const QString& p, const CodePage& cp) { return read_lines(p, cp).error(); }},
        {"read_values", [](const QString& p, const CodePage& cp) { return read_values(p, cp).error(); }},
    };
    return all;
}

TEST_F(TextFileTest, MissingFileGivesAMessageNamingIt) {
    const QString missing = path(QStringLiteral("missing.txt"));
    for (const auto& [name, read] : readers()) EXPECT_EQ(read(missing, big5_), u("無法開啟檔案：") + missing) << name;
}

TEST_F(TextFileTest, FileInAnotherEncodingFailsWithTheCodePageMessage) {
    // The quote, T, X and the space take four bytes that read the same in both encodings, so the
    // first wrong byte is the fifth. There 台 begins in UTF-8 as E5 8F, and 8F cannot be the second
    // byte of a Big5 character.
    put(u("\"TX 台指期\"\r\n").toUtf8());
    for (const auto& [name, read] : readers()) {
        EXPECT_EQ(read(path(), big5_),
                  u("無法讀取檔案：%1（文字不是 Big5 編碼，第 5 位元組起的「E5 8F」無法解讀）").arg(path()))
            << name;
    }
}

}  // namespace
}  // namespace kavo
