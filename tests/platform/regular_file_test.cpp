// The readers and appenders of the drives and the data root open regular files only, and the line
// appender leaves a file as it was when the disk is full.

#include "common/regular_file.h"

#include "support/blocking_guard.h"
#include "common/text_file.h"
#include "support/file_size_limit.h"
#include "platform/install_config.h"
#include "platform/item_file.h"
#include "platform/virtual_drive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

namespace kavo {
namespace {

const CodePage kBig5 = CodePage::big5();

QByteArray bytes_of(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// lstat looks at the entry itself and does not follow a link. A path with nothing there gives 0,
// which matches neither a pipe nor a folder.
mode_t type_of(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & S_IFMT;
}

// The guard itself: a plain blocking open of a pipe without a writer is freed, and told.
TEST(BlockingGuard, FreesAnOpenThatWaitsForAWriter) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("p"));
    ASSERT_TRUE(make_fifo(fifo));
    int fd = -1;
    // Opening a pipe for reading blocks until somebody opens it for writing. After 100
    // milliseconds the guard frees the call, so the open still yields a descriptor, but the result
    // is false because it had to wait.
    EXPECT_FALSE(returns_without_waiting(
        fifo, [&] { fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_CLOEXEC); },
        std::chrono::milliseconds(100)));
    EXPECT_GE(fd, 0);
    if (fd >= 0) ::close(fd);
}

// Each reader or appender, on whatever stands at c:\x (host <root>/c/x) or, for the installation
// config, at <root>/kavo.ini: the error it gives, or none when it succeeded.
struct FileUser {
    const char* name;
    const char* target;  // relative to the data root
    // Gets the data root, not the target, since some of the calls take a drive path and build
    // their own DriveMapper from the root.
    std::function<std::optional<QString>(const QString& root)> use;
};

// The calls return results of different types. This brings them to one form, so that a single loop
// can check them: no value for success, otherwise the error text.
template <class R>
std::optional<QString> error_of(const R& result) {
    if (result.ok()) return std::nullopt;
    return result.error();
}

const std::vector<FileUser>& file_users() {
    static const std::vector<FileUser> all = {
        {"read_regular_file", "c/x", [](const QString& r) { return error_of(read_regular_file(r + "/c/x")); }},
        {"read_text_file", "c/x", [](const QString& r) { return error_of(read_text_file(r + "/c/x", kBig5)); }},
        {"read_lines", "c/x", [](const QString& r) { return error_of(read_lines(r + "/c/x", kBig5)); }},
        {"read_values", "c/x", [](const QString& r) { return error_of(read_values(r + "/c/x", kBig5)); }},
        {"read_item_file", "c/x", [](const QString& r) { return error_of(read_item_file(r + "/c/x", kBig5)); }},
        {"append_file_line (127)", "c/x", [](const QString& r) { return error_of(append_file_line(r + "/c/x", "v", kBig5)); }},
        {"append_quoted_line", "c/x",
         [](const QString& r) { return error_of(append_quoted_line(DriveMapper(r), "c:\\x", "line", kBig5)); }},
        {"append_regular_file", "c/x", [](const QString& r) { return error_of(append_regular_file(r + "/c/x", "b")); }},
        {"file_exists", "c/x",
         [](const QString& r) -> std::optional<QString> {
             // file_exists answers yes or no without a message, so a no is given a text with the
             // words the test looks for in the other errors.
             if (file_exists(DriveMapper(r), "c:\\x")) return std::nullopt;
             return QStringLiteral("不是一般檔案: no file");
         }},
        {"InstallConfig::load", "kavo.ini", [](const QString& r) { return error_of(InstallConfig::load(r)); }},
    };
    return all;
}

TEST(RegularFilesOnly, APipeOrAFolderInAFilesPlaceIsRefusedWithoutWaiting) {
    struct Place {
        const char* what;
        mode_t type;
    };
    const Place places[] = {{"a named pipe without a writer", S_IFIFO}, {"a folder", S_IFDIR}};
    for (const Place& place : places) {
        for (const FileUser& user : file_users()) {
            SCOPED_TRACE(std::string(place.what) + " read by " + user.name);
            // A new root for each pair of place and call keeps whatever one call did from reaching
            // the next.
            QTemporaryDir root;
            ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("c")));
            const QString target = root.filePath(QLatin1String(user.target));
            if (place.type == S_IFIFO) {
                ASSERT_TRUE(make_fifo(target));
            } else {
                ASSERT_TRUE(QDir().mkpath(target));
            }
            std::optional<QString> error;
            // The target goes along so that the guard can free a call stuck on the pipe. The test
            // then fails with a message instead of hanging.
            EXPECT_TRUE(returns_without_waiting(target, [&] { error = user.use(root.path()); }))
                << "the call waited on the pipe";
            EXPECT_TRUE(error.has_value()) << "taken as a file";
            // The expectation above does not stop the test, so the error may be absent here, and
            // value_or avoids reading a value that is not there.
            EXPECT_TRUE(error.value_or(QString()).contains(QStringLiteral("不是一般檔案"))) << error.value_or(QString()).toStdString();
            // An appender could also get past the obstacle by putting a new file in its place,
            // which this comparison of types would show.
            EXPECT_EQ(type_of(target), place.type) << "what stood there stays";
        }
    }
}

TEST(RegularFilesOnly, ARegularFileAndALinkToOneRead) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("c")));
    put(root.filePath("c/real.txt"), "\"a\"\r\n");
    // What counts is the file a link leads to: c/x is itself a link, yet it reads like the file
    // behind it and file_exists says yes.
    ASSERT_TRUE(QFile::link(root.filePath("c/real.txt"), root.filePath("c/x")));
    const Result<QByteArray> read = read_regular_file(root.filePath("c/x"));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(*read, QByteArray("\"a\"\r\n"));
    EXPECT_TRUE(file_exists(DriveMapper(root.path()), "c:\\x"));
    // A missing file has an error of its own, apart from the one for something that is not a
    // regular file.
    EXPECT_EQ(read_regular_file(root.filePath("c/none")).error(), QStringLiteral("無法開啟檔案：") + root.filePath("c/none"));
    EXPECT_FALSE(file_exists(DriveMapper(root.path()), "c:\\none"));
}

// ---- a full disk ----

TEST(LineAppend, AFullDiskLeavesTheFileAsItWasAndTheNextLineWhole) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("c")));
    const DriveMapper drives(root.path());
    const QString file = root.filePath("c/log.txt");
    const QByteArray before = "\"09:05:07 first\"\r\n";
    const QString line = QStringLiteral("09:05:08 second line");  // 24 bytes with its quotes and CR LF
    struct Case {
        const char* what;
        rlim_t room;  // bytes the file may grow to
    };
    // The old line has 18 bytes, so the limits are 18, 19, 30, 40 and 41, all short of the 42
    // needed. At 30 the write could get as far as the opening quote and 11 characters, which must
    // be taken back out.
    const Case cases[] = {
        {"no room at all", rlim_t(before.size())},
        {"room for one byte", rlim_t(before.size() + 1)},
        {"room for half the line", rlim_t(before.size() + 12)},
        {"room for all but the line end", rlim_t(before.size() + 22)},
        {"room for all but the last byte", rlim_t(before.size() + 23)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round ends with a third line in the file, so the start is written again before the
        // limit is set.
        put(file, before);
        Status appended;
        {
            // The inner block ends the limit before the file is read and the next line appended.
            // The status is declared outside it to outlast the limit.
            FileSizeLimit full(c.room);
            // Without a limit in force the append would succeed, and the failure would be blamed
            // on the wrong thing.
            ASSERT_TRUE(full.active());
            appended = append_quoted_line(drives, "c:\\log.txt", line, kBig5);
        }
        ASSERT_FALSE(appended.ok());
        // A part of the line left behind would also spoil the next append, which would continue on
        // the broken line.
        EXPECT_EQ(bytes_of(file), before);
        // The message names the file as the system does, and says it could not be written.
        EXPECT_TRUE(appended.error().startsWith(QStringLiteral("無法寫入檔案：c:\\log.txt"))) << appended.error().toStdString();
        // With room again the next line stands on its own.
        ASSERT_TRUE(append_quoted_line(drives, "c:\\log.txt", "third", kBig5).ok());
        EXPECT_EQ(bytes_of(file), before + "\"third\"\r\n");
    }
    // Room for exactly the line: it goes in.
    put(file, before);
    {
        // 18 and 24 make 42 bytes, exactly the size of the finished file, so an append that wanted
        // spare room would fail here.
        FileSizeLimit full(rlim_t(before.size() + 24));
        ASSERT_TRUE(append_quoted_line(drives, "c:\\log.txt", line, kBig5).ok());
    }
    EXPECT_EQ(bytes_of(file), before + "\"09:05:08 second line\"\r\n");
}

}  // namespace
}  // namespace kavo
