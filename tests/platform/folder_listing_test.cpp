// The files of a folder on the virtual drives, as the sound lists and file dialogs show them.
#include "platform/virtual_drive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using kavo::DriveMapper;

namespace folder_listing {

// Creates an empty file. A failed ASSERT_TRUE returns from this helper alone, so the calling test
// goes on with the file missing.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
}

TEST(FolderListing, OrderPatternAndDrives) {
    QTemporaryDir root;
    QTemporaryDir outside;
    ASSERT_TRUE(root.isValid() && outside.isValid());
    const QString wav = root.path() + "/c/mirvap/wav";
    ASSERT_TRUE(QDir().mkpath(wav + "/sub.wav"));  // a folder is no file
    for (const char* name : {"doorbel2.WAV", "CHARGE.WAV", "alarm.wav", "b.txt", "Zed.wav"}) touch(wav + "/" + name);
    touch(outside.path() + "/secret.wav");
    // The link matches *.wav by name but leads outside the root, so none of the lists below names
    // it.
    ASSERT_TRUE(QFile::link(outside.path() + "/secret.wav", wav + "/link.wav"));
    touch(outside.path() + "/x.wav");
    // There is an x.wav behind this folder link, so a refusal of c:\out cannot be confused with an
    // empty folder.
    ASSERT_TRUE(QFile::link(outside.path(), root.path() + "/c/out"));
    const DriveMapper drives(root.path());

    struct Case {
        const char* folder;
        const char* pattern;
        QStringList names;  // empty and refused: the folder is refused
        bool refused = false;
    };
    // Names sort without regard to case: by byte value CHARGE.WAV and Zed.wav would come before
    // alarm.wav. A folder that does not exist gives an empty list and no error, while three steps
    // up from c/mirvap/wav reach the root above the drive and are refused.
    const Case cases[] = {
        {"c:\\mirvap\\wav", "*", {"alarm.wav", "b.txt", "CHARGE.WAV", "doorbel2.WAV", "Zed.wav"}},
        {"C:/MIRVAP/WAV", "*.wav", {"alarm.wav", "CHARGE.WAV", "doorbel2.WAV", "Zed.wav"}},
        {"c:\\mirvap\\wav", "*.txt", {"b.txt"}},
        {"c:\\mirvap\\none", "*", {}},
        {"c:\\mirvap\\wav\\..\\..\\..", "*", {}, true},
        {"c:\\out", "*", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto listed = drives.list_files(QString::fromUtf8(c.folder), QString::fromUtf8(c.pattern));
        EXPECT_EQ(!listed.ok(), c.refused);
        if (listed) { EXPECT_EQ(*listed, c.names); }
    }
}

}  // namespace folder_listing
