/*
 * Checks the rules behind the file dialogs without opening a window. A FileDialogModel works on a
 * temporary folder tree that a DriveMapper presents as drives c: and d:, and it puts its overwrite
 * question to a callback that notes the text and gives a prepared answer. A test calls confirm
 * with the text of the boxes, learns from the result whether the dialog would close, and then
 * reads choice, or refusal when a name was turned down. Deleting, listing and walking through
 * folders are checked against the same tree.
 */
#include "program_files/file_dialogs.h"

#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace kavo {
namespace {

class FileDialogsTest : public ::testing::Test {
protected:
    // The names probe the filters: Alpha.RDA has its extension in capitals, and x.rda.bak contains
    // .rda without ending in it. cmd.txt lies in the root, where the command file chooser starts.
    void SetUp() override {
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("c/mirvap/sub")));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("d")));
        for (const char* name : {"demo.rda", "Alpha.RDA", "b.rda", "notes.txt", "g.sda", "s.qda", "x.rda.bak"}) put(name);
        QFile root_txt(dir_.path() + QStringLiteral("/c/cmd.txt"));
        ASSERT_TRUE(root_txt.open(QIODevice::WriteOnly));
    }
    // Opening for writing creates the file, so the folder must exist first. A failed ASSERT leaves
    // this helper but not its caller, though the test still counts as failed.
    void put(const char* name) {
        QFile f(dir_.path() + QStringLiteral("/c/mirvap/") + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Looks at the disk directly, so that a deletion is not judged by the model's own list.
    bool on_disk(const char* name) const { return QFile::exists(dir_.path() + QStringLiteral("/c/mirvap/") + QString::fromUtf8(name)); }
    FileDialogModel model(FileDialogMember member, bool open_mode) {
        // The callback holds this, so a model must not outlive the fixture. It reads answer_yes
        // when the question comes, not when the model is built, and joins text and caption with a
        // bar so that one comparison covers both.
        return FileDialogModel(member, drives_, u("c:\\mirvap"), open_mode, [this](const QString& text, const QString& caption) {
            questions.push_back(text + u'|' + caption);
            return answer_yes;
        });
    }

    QTemporaryDir dir_;
    // Reads the path of dir_, so it must be declared after it.
    DriveMapper drives_{dir_.path()};
    std::vector<QString> questions;
    bool answer_yes = false;
};

// The name is only cut here, not checked: "*abc.txt*" stops at the dot and keeps its star as
// "*abc". A blank or dot in first place leaves nothing.
TEST(TypedName, UpToTheFirstBlankOrDot) {
    const struct { const char* box; const char* name; } cases[] = {
        {"abc.rda", "abc"}, {"my prog", "my"}, {".x", ""}, {" abc", ""}, {"", ""}, {"*abc.txt*", "*abc"}, {"策略一", "策略一"}};
    for (const auto& c : cases) EXPECT_EQ(typed_name(u(c.box)), u(c.name)) << c.box;
}

TEST_F(FileDialogsTest, ListsTheMembersFilesSortedIgnoringCase) {
    // Sorting by character code would also put Alpha.RDA first, but a filter that minds case would
    // lose it. x.rda.bak must not appear.
    EXPECT_EQ(model(FileDialogMember::OpenProgram, true).files(), (QStringList{u("Alpha.RDA"), u("b.rda"), u("demo.rda")}));
    EXPECT_EQ(model(FileDialogMember::SaveText, false).files(), QStringList{u("notes.txt")});
    EXPECT_EQ(model(FileDialogMember::OpenGeneratorSettings, false).files(), QStringList{u("g.sda")});
    EXPECT_EQ(model(FileDialogMember::SaveSniperSettings, false).files(), QStringList{u("s.qda")});
    // For these members a click gives the bare file name; the command file chooser gives a full
    // path instead.
    EXPECT_EQ(model(FileDialogMember::OpenProgram, true).clicked(u("b.rda")), u("b.rda"));
}

TEST_F(FileDialogsTest, OkGivesThePathAndAsksWhereTheMemberDoes) {
    using M = FileDialogMember;
    // yes is the answer the callback would give, and asked tells whether it is called at all.
    // closes is what confirm returns; path stays empty when that is false.
    struct Case {
        const char* name;
        M member;
        bool open_mode;
        const char* box;
        bool yes;
        bool closes;
        const char* path;
        bool asked;
        const char* refusal = "";  // what the dialog tells when it stays open
    };
    // Save members cut the typed name and add their own extension, so "my prog" is saved as
    // my.rda. OpenProgram keeps the text whole, so "my prog" stays "my prog". A name with a
    // forbidden character is refused before any question: "*abc.txt*" has yes set, yet asked is
    // false.
    const Case cases[] = {
        {"save: abc.txt", M::SaveProgram, false, "abc.txt", false, true, "c:\\mirvap\\abc.rda", false},
        {"save: my prog", M::SaveProgram, false, "my prog", false, true, "c:\\mirvap\\my.rda", false},
        {"save: empty", M::SaveProgram, false, "", false, false, "", false},
        {"save: .x", M::SaveProgram, false, ".x", false, false, "", false, "檔名不可以空白或「.」開頭!!"},
        {"save: ..\\c", M::SaveProgram, false, "..\\c", false, false, "", false, "檔名不可以空白或「.」開頭!!"},
        {"save: leading blank", M::SaveProgram, false, " abc", false, false, "", false, "檔名不可以空白或「.」開頭!!"},
        {"save: *abc.txt*", M::SaveProgram, false, "*abc.txt*", true, false, "", false, "檔名「*abc」含有不能用於檔名的字元!!"},
        {"save: a\"b", M::SaveProgram, false, "a\"b", false, false, "", false, "檔名「a\"b」含有不能用於檔名的字元!!"},
        {"open: a<b.rda", M::OpenProgram, true, "a<b.rda", false, false, "", false, "檔名「a<b.rda」含有不能用於檔名的字元!!"},
        {"save: existing, No", M::SaveProgram, false, "demo.rda", false, false, "", true},
        {"save: existing, Yes", M::SaveProgram, false, "demo", true, true, "c:\\mirvap\\demo.rda", true},
        {"save: existing in open mode", M::SaveProgram, true, "demo", false, true, "c:\\mirvap\\demo.rda", false},
        {"text: existing asks in open mode too", M::SaveText, true, "notes", false, false, "", true},
        {"text: new", M::SaveText, true, "out.rda", false, true, "c:\\mirvap\\out.txt", false},
        {"settings save: existing", M::SaveGeneratorSettings, false, "g", true, true, "c:\\mirvap\\g.sda", true},
        {"sniper save", M::SaveSniperSettings, true, "s", false, true, "c:\\mirvap\\s.qda", false},
        {"open: my prog whole", M::OpenProgram, true, "my prog", false, true, "c:\\mirvap\\my prog", false},
        {"open: my.prog unchanged", M::OpenProgram, true, "my.prog", false, true, "c:\\mirvap\\my.prog", false},
        {"open: empty", M::OpenProgram, true, "", false, false, "", false},
        {"open outside open mode asks", M::OpenProgram, false, "demo.rda", false, false, "", true},
        {"settings open never asks", M::OpenGeneratorSettings, false, "g.sda", false, true, "c:\\mirvap\\g.sda", false},
        {"sniper open", M::OpenSniperSettings, false, "s.qda", false, true, "c:\\mirvap\\s.qda", false},
    };
    for (const Case& c : cases) {
        // The list of questions belongs to the fixture and would grow from case to case, spoiling
        // the count below.
        questions.clear();
        answer_yes = c.yes;
        FileDialogModel m = model(c.member, c.open_mode);
        EXPECT_EQ(m.confirm(u(c.box), u("t")), c.closes) << c.name;
        EXPECT_EQ(m.choice().path, u(c.path)) << c.name;
        EXPECT_EQ(questions.size(), c.asked ? 1u : 0u) << c.name;
        // An empty box and a No to the question also keep the dialog open, but without a refusal
        // text.
        EXPECT_EQ(m.refusal(), u(c.refusal)) << c.name;
        if (c.asked) { EXPECT_EQ(questions[0], u("檔案已存在，是否覆蓋?|注意")) << c.name; }
    }
    FileDialogModel save = model(M::SaveProgram, true);
    ASSERT_TRUE(save.confirm(u("abc.txt"), QString::fromUtf16(kDefaultProgramTitle)));
    EXPECT_EQ(save.choice().file_name, u("abc.rda"));
    EXPECT_EQ(save.choice().title, u("WLN程式交易策略平台 "));
}

TEST_F(FileDialogsTest, DeleteTakesTheNameAsTyped) {
    FileDialogModel m = model(FileDialogMember::SaveProgram, false);
    // Here "demo" is not completed to demo.rda as it would be on saving, so no file matches and
    // nothing is deleted.
    EXPECT_FALSE(m.remove(u("demo")));  // no extension is added
    EXPECT_TRUE(on_disk("demo.rda"));
    EXPECT_TRUE(m.remove(u("demo.rda")));
    EXPECT_FALSE(on_disk("demo.rda"));
    // Neither an empty name nor a path leading up and over to d: deletes anything; the list below
    // has lost demo.rda alone.
    EXPECT_FALSE(m.remove(QString()));
    EXPECT_FALSE(m.remove(u("..\\..\\d\\x")));
    EXPECT_EQ(m.files(), (QStringList{u("Alpha.RDA"), u("b.rda")}));
}

TEST_F(FileDialogsTest, CommandFileChooserWalksTheDrivesAndKeepsAnUnreadableOne) {
    FileDialogModel m = model(FileDialogMember::ChooseCommandFile, false);
    // The model was given c:\mirvap, but this member begins at the root of that drive.
    EXPECT_EQ(m.folder(), u("c:\\"));
    // The drives are the one-letter folders c and d that SetUp made.
    EXPECT_EQ(m.drives(), (QList<QChar>{u'c', u'd'}));
    EXPECT_EQ(m.files(), QStringList{u("cmd.txt")});
    EXPECT_EQ(m.clicked(u("cmd.txt")), u("c:\\cmd.txt"));
    EXPECT_EQ(m.folders(), QStringList{u("mirvap")});
    EXPECT_FALSE(m.choose_drive(u'x'));  // no such drive: the folder stays
    EXPECT_EQ(m.folder(), u("c:\\"));
    ASSERT_TRUE(m.open_folder(u("mirvap")));
    EXPECT_EQ(m.folder(), u("c:\\mirvap"));
    EXPECT_EQ(m.clicked(u("notes.txt")), u("c:\\mirvap\\notes.txt"));
    // A folder that cannot be opened leaves the model where it was, so the dialog never shows a
    // place that is not there.
    EXPECT_FALSE(m.open_folder(u("nowhere")));
    EXPECT_EQ(m.folder(), u("c:\\mirvap"));
    ASSERT_TRUE(m.open_folder(u("..")));
    EXPECT_EQ(m.folder(), u("c:\\"));
    EXPECT_FALSE(m.open_folder(u("..")));  // nothing above a drive
    ASSERT_TRUE(m.choose_drive(u'd'));
    EXPECT_EQ(m.folder(), u("d:\\"));
    // 確定 gives the path box as it stands, empty too.
    EXPECT_TRUE(m.confirm(QString()));
    EXPECT_EQ(m.choice().path, QString());
    // The model now stands on d:, yet a path on c: is taken: the box is not tied to the folder on
    // show.
    EXPECT_TRUE(m.confirm(u("c:\\cmd.txt")));
    EXPECT_EQ(m.choice().path, u("c:\\cmd.txt"));
}

}  // namespace
}  // namespace kavo
