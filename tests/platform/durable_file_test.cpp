#include "platform/durable_file.h"

#include "common/replace_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QStringList entries(const QTemporaryDir& dir) {
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

void put(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("left");
}

// The private files and the files a library writes by name go through the same temporary files
// as the text files: what a killed write of the file left goes with its next write, and a pending
// file is never taken for a leftover.
TEST(DurableFile, TheNextWriteRemovesAKilledOnesFileAndAPendingFileIsHeld) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("kavo.ini"));
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    put(ini + QStringLiteral(".tmp-0000abcd"));
    put(pdf + QStringLiteral(".tmp-0000abcd"));

    ASSERT_TRUE(kavo::write_private_file(ini, "[db]\n").ok());
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("kavo.ini"), QStringLiteral("out.pdf.tmp-0000abcd")}));

    kavo::Result<kavo::PendingFile> pending = kavo::PendingFile::create(pdf);
    ASSERT_TRUE(pending.ok()) << pending.error().toStdString();
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".tmp-0000abcd")));
    EXPECT_EQ(kavo::remove_left_replacements(dir.path()), 0);
    EXPECT_TRUE(QFile::exists(pending->temp_path()));
    ASSERT_TRUE(pending->commit().ok());
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("kavo.ini"), QStringLiteral("out.pdf")}));
}

}  // namespace
