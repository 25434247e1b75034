/*
 * Checks what happens to temporary files when a file is saved by replacing it. A save writes next
 * to its target under a temporary name; if the process is killed, that file stays behind, and the
 * next save of the same target or a sweep of the folder removes it. The tests create such
 * leftovers by hand or with a forked child, run a save or a sweep, and compare the complete folder
 * listing with the expected one. Files that are locked, or that do not match the naming exactly,
 * must survive.
 */
#include "common/replace_file.h"

#include "common/text_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kavo {
namespace {

// Each test gets its own temporary folder, so the listings contain only what the test put there.
class ReplaceFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Meant for leftovers, where only the name matters, hence the default content. An ASSERT here
    // ends the helper, not the calling test.
    void put(const QString& name, const QByteArray& bytes = "left") const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QStringList entries() const {
        // Hidden is needed to see ".tmp-0123abcd", and System to list links whose target does not
        // exist. Without them a wrongly deleted or leftover entry could go unnoticed.
        QStringList names = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        // Expected lists are sorted by the same call, so both sides use one order.
        names.sort();
        return names;
    }

    // A save of `target` that is killed once its temporary file is written: the process ends
    // without a word, as a kill ends it.
    void killed_save(const QString& target) const {
        // The child leaves through _exit, which runs no destructors. The temporary file therefore
        // stays, as after a kill, and the test folder is not removed from under the parent. The
        // exit code tells the parent whether the file could be created at all.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Result<ReplacementFile> file = ReplacementFile::create(target, 0666);
            if (file) (void)!::write(file->fd(), "half", 4);
            ::_exit(file ? 0 : 1);
        }
        int status = 0;
        // Waits for the child to end, so its descriptors are closed and any lock that came with
        // them is gone before the next step.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    QTemporaryDir dir_;
};

TEST_F(ReplaceFileTest, TheNextSaveOfAFileRemovesWhatAKilledSaveOfItLeft) {
    put(QStringLiteral("killed.sda"), "old");
    killed_save(path(QStringLiteral("killed.sda")));
    const QStringList first = entries();
    ASSERT_EQ(first.size(), 2);
    // A killed save removed the first one's before it left its own.
    killed_save(path(QStringLiteral("killed.sda")));
    ASSERT_EQ(entries().size(), 2);
    // Two entries would also be found if the first leftover had stayed and no new one had
    // appeared; a changed listing shows that one took the other's place.
    EXPECT_NE(entries(), first);

    ASSERT_TRUE(write_text_file(path(QStringLiteral("killed.sda")), QStringLiteral("new"), CodePage::big5()).ok());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("killed.sda")});
    QFile saved(path(QStringLiteral("killed.sda")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("new"));
}

TEST_F(ReplaceFileTest, OnlyTheProgramsOwnUnheldTemporaryFilesAreRemoved) {
    // Left by killed saves: of this file and of another one.
    put(QStringLiteral("a.sda.tmp-0123abcd"));
    put(QStringLiteral("b.qda.tmp-89abcdef"));
    // Not the program's, or not a file it left.
    const QStringList kept = {
        QStringLiteral("a.sda"),              QStringLiteral("a.sda.zsaSBl"),        QStringLiteral("a.sda.bak"),
        QStringLiteral("a.sda.tmp-0123ABCD"), QStringLiteral("a.sda.tmp-0123abc"),   QStringLiteral("a.sda.tmp-0123abcde"),
        QStringLiteral(".tmp-0123abcd"),      QStringLiteral("a.sda.tmp-0123abcg"),  QStringLiteral("xa.sda.tmp-01234567x"),
    };
    for (const QString& name : kept) put(name);
    // A folder and a symbolic link bear fully matching names, yet only regular files may be
    // removed.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("a.sda.tmp-00000000")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("a.sda")), path(QStringLiteral("a.sda.tmp-11111111"))));
    // A save under way, of this process or another, holds its file.
    put(QStringLiteral("a.sda.tmp-22222222"));
    // An flock lock belongs to the open file, not to the process. A lock taken here thus blocks a
    // second open within this same test, as it would block another process.
    const int held = ::open(QFile::encodeName(path(QStringLiteral("a.sda.tmp-22222222"))).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(write_text_file(path(QStringLiteral("a.sda")), QStringLiteral("x"), CodePage::big5()).ok());
    QStringList expected = kept;
    expected << QStringLiteral("a.sda.tmp-00000000") << QStringLiteral("a.sda.tmp-11111111")
             << QStringLiteral("a.sda.tmp-22222222") << QStringLiteral("b.qda.tmp-89abcdef");
    expected.sort();
    EXPECT_EQ(entries(), expected) << "a save removes only its own file's";

    // Returns the number of files removed. The held one is passed over without being counted, and
    // the next sweep takes it once the lock is gone.
    EXPECT_EQ(remove_left_replacements(dir_.path()), 1);
    expected.removeOne(QStringLiteral("b.qda.tmp-89abcdef"));
    EXPECT_EQ(entries(), expected) << "the folder's sweep removes every file's";

    ::close(held);
    EXPECT_EQ(remove_left_replacements(dir_.path()), 1);
    expected.removeOne(QStringLiteral("a.sda.tmp-22222222"));
    EXPECT_EQ(entries(), expected);
}

TEST_F(ReplaceFileTest, AFailedSaveLeavesNothingAndTheOldFile) {
    put(QStringLiteral("a.txt"), "old");
    {
        // The inner block ends without the replacement being completed, so its destructor has to
        // delete the temporary file and leave the target alone.
        Result<ReplacementFile> file = ReplacementFile::create(path(QStringLiteral("a.txt")), 0666);
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        EXPECT_TRUE(is_replacement_of(QFileInfo(file->path()).fileName(), QStringLiteral("a.txt")));
        EXPECT_EQ(entries().size(), 2);
    }
    EXPECT_EQ(entries(), QStringList{QStringLiteral("a.txt")});
    QFile old(path(QStringLiteral("a.txt")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

}  // namespace
}  // namespace kavo
