// The file dialogs' windows: each member's caption, list, boxes and buttons.
#include "program_files/ui/strategy_file_dialog.h"

#include "support/dialog_host.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/utf8.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kavo;

namespace {

// Gives each test its own temporary folder, whose subfolder c plays drive c: through the
// DriveMapper. A dialog can therefore show and return paths such as c:\mirvap\b.rda while the real
// files lie under dir_.
class FileDialogWindowTest : public ::testing::Test {
protected:
    // The files are empty because the dialogs go by their names. The set holds two .rda files and
    // one for each other extension, so a list that filters wrongly shows a stranger.
    void SetUp() override {
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("c/mirvap")));
        for (const char* name : {"demo.rda", "b.rda", "notes.txt", "g.sda", "s.qda"}) {
            QFile f(dir_.path() + QStringLiteral("/c/mirvap/") + QString::fromUtf8(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    // The result comes back only when the dialog has closed, so a test must hand its answer to a
    // DialogHost before calling this.
    FileChoice show(FileDialogMember member, bool open_mode = false) {
        return show_file_dialog(nullptr, {member, &drives_, u("c:\\mirvap"), open_mode});
    }
    static QStringList items(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }

    QTemporaryDir dir_;
    // Has to stay below dir_: members are built in the order they are declared, and this one reads
    // the path of dir_.
    DriveMapper drives_{dir_.path()};
};

TEST_F(FileDialogWindowTest, EveryListMemberTakesANameAndGivesItsPath) {
    using M = FileDialogMember;
    // Either click or typed is set, never both: the name comes from the list or from the keyboard.
    // title says whether the member has the extra T_title box.
    struct Case { M member; const char* form; const char* caption; const char* click; const char* typed; const char* path; bool title; };
    const Case cases[] = {
        {M::OpenProgram, "F_save_pattern3", "檔案管理", "b.rda", nullptr, "c:\\mirvap\\b.rda", false},
        {M::SaveText, "F_save_pattern4", "儲存檔案", nullptr, "out", "c:\\mirvap\\out.txt", false},
        {M::SaveProgram, "F_save_pattern5", "檔案管理", nullptr, "abc.txt", "c:\\mirvap\\abc.rda", true},
        {M::SaveGeneratorSettings, "F_save_pattern6", "檔案管理", nullptr, "new", "c:\\mirvap\\new.sda", true},
        {M::OpenGeneratorSettings, "F_save_pattern7", "檔案管理", "g.sda", nullptr, "c:\\mirvap\\g.sda", false},
        {M::SaveSniperSettings, "F_save_pattern9", "檔案管理", nullptr, "q", "c:\\mirvap\\q.qda", true},
        {M::OpenSniperSettings, "F_save_pattern10", "檔案管理", "s.qda", nullptr, "c:\\mirvap\\s.qda", false},
    };
    for (const Case& c : cases) {
        DialogHost dialogs;
        dialogs.answer([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), u(c.form));
            EXPECT_EQ(d.windowTitle(), u(c.caption));
            auto* name = d.findChild<QLineEdit*>(u("Text1"));
            auto* list = d.findChild<QListWidget*>(u("File1"));
            // A failed ASSERT here leaves the lambda, not the test, but that is enough to keep the
            // null pointers below from being used.
            ASSERT_TRUE(name && list);
            EXPECT_TRUE(name->text().isEmpty());
            EXPECT_EQ(d.findChild<QLineEdit*>(u("T_title")) != nullptr, c.title) << c.form;
            if (c.title) { EXPECT_EQ(d.findChild<QLineEdit*>(u("T_title"))->text(), u("WLN程式交易策略平台 ")); }
            if (c.click) {
                const QList<QListWidgetItem*> found = list->findItems(u(c.click), Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1) << c.form;
                // Emitting the signal stands in for a mouse click and runs the dialog's handler
                // without needing the item's position on screen.
                emit list->itemClicked(found[0]);
                EXPECT_EQ(name->text(), u(c.click));
            } else {
                // What is typed need not carry the right extension: "abc.txt" in the SaveProgram
                // case comes back as abc.rda, and "out" in the SaveText case as out.txt.
                name->setText(u(c.typed));
            }
            // Enter in the name box is 確定.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // sendEvent delivers the key before it returns, so the dialog has already acted on
            // Enter when the lambda ends.
            QCoreApplication::sendEvent(name, &enter);
        });
        // Open mode matters for OpenProgram, which would otherwise ask about overwriting the
        // existing b.rda. The names typed for the save members are new, so they raise no question
        // either.
        const FileChoice choice = show(c.member, true);
        EXPECT_EQ(choice.path, u(c.path)) << c.form;
        if (c.title) { EXPECT_EQ(choice.title, u("WLN程式交易策略平台 ")) << c.form; }
    }
}

TEST_F(FileDialogWindowTest, ANameNoFileCanCarryIsToldAndKeptInTheBox) {
    DialogHost dialogs;
    dialogs.answer([&](QDialog& d) {
        auto* name = d.findChild<QLineEdit*>(u("Text1"));
        name->setText(u("a\"b"));
        // The message box opens while click() below is still running, so its answer needs a host
        // of its own, set up before the click.
        DialogHost inner;
        inner.answer([](QMessageBox& box) {
            EXPECT_EQ(box.text(), u("檔名「a\"b」含有不能用於檔名的字元!!"));
            EXPECT_EQ(box.windowTitle(), u("注意"));
            box.accept();
        });
        d.findChild<QPushButton*>(u("Command1"))->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(name->text(), u("a\"b")) << "what was typed stays to be mended";
        // An empty box keeps the dialog open without a word.
        name->clear();
        d.findChild<QPushButton*>(u("Command1"))->click();
        EXPECT_TRUE(d.isVisible());
        // Both refusals left the dialog open, so the test has to close it or show() would not
        // return. A rejected dialog gives an empty path.
        d.reject();
    });
    EXPECT_TRUE(show(FileDialogMember::SaveProgram, true).path.isEmpty());
}

TEST_F(FileDialogWindowTest, OverwriteNoKeepsTheDialogOpenAndCancelReturnsNothing) {
    DialogHost dialogs;
    dialogs.answer([&](QDialog& d) {
        // "demo" becomes demo.rda, which SetUp created, and outside open mode that brings up the
        // overwrite question.
        d.findChild<QLineEdit*>(u("Text1"))->setText(u("demo"));
        DialogHost inner;  // the question over the dialog
        inner.answer([](QMessageBox& box) {
            EXPECT_EQ(box.text(), u("檔案已存在，是否覆蓋?"));
            EXPECT_EQ(box.windowTitle(), u("注意"));
            // Rejecting the box counts as No: the dialog must stay open with nothing chosen, so
            // that another name can be tried.
            box.reject();
        });
        d.findChild<QPushButton*>(u("Command1"))->click();
        EXPECT_TRUE(d.isVisible());
        // Command2 is the cancel button. It closes the dialog for good, and show() then returns an
        // empty path.
        d.findChild<QPushButton*>(u("Command2"))->click();
    });
    EXPECT_TRUE(show(FileDialogMember::SaveProgram, false).path.isEmpty());

    // 刪除 after a click on a file deletes it and the list follows.
    dialogs.answer([&](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(u("File1"));
        EXPECT_EQ(items(list), (QStringList{u("b.rda"), u("demo.rda")}));
        // Item 0 is b.rda, as the list is sorted. The click picks the name that C_kill then
        // deletes.
        emit list->itemClicked(list->item(0));
        d.findChild<QPushButton*>(u("C_kill"))->click();
        EXPECT_EQ(items(list), QStringList{u("demo.rda")});
        d.reject();
    });
    EXPECT_TRUE(show(FileDialogMember::OpenProgram, true).path.isEmpty());
    // The list could drop the name by itself, so the disk is asked too.
    EXPECT_FALSE(QFile::exists(dir_.path() + u("/c/mirvap/b.rda")));
}

TEST_F(FileDialogWindowTest, CommandFileChooserFollowsDriveAndFolder) {
    DialogHost dialogs;
    dialogs.answer([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), u("F_save_pattern11"));
        EXPECT_EQ(d.windowTitle(), u("選擇檔案"));
        EXPECT_EQ(d.findChild<QPushButton*>(u("Command2")), nullptr);
        EXPECT_EQ(d.findChild<QPushButton*>(u("C_kill")), nullptr);
        auto* folders = d.findChild<QListWidget*>(u("Dir1"));
        auto* files = d.findChild<QListWidget*>(u("File1"));
        // The chooser starts at the root of the drive, although show() passes c:\mirvap. The root
        // is the first entry and subfolders stand in brackets, so item 1 is mirvap.
        EXPECT_EQ(items(folders), (QStringList{u("c:\\"), u("[mirvap]")}));
        emit folders->itemDoubleClicked(folders->item(1));
        // Of the five files in the folder the chooser lists just the .txt one.
        EXPECT_EQ(items(files), QStringList{u("notes.txt")});
        emit files->itemClicked(files->item(0));
        // Unlike the other members' name box, this one takes the whole path, and the button
        // returns it as it stands.
        EXPECT_EQ(d.findChild<QLineEdit*>(u("T_file"))->text(), u("c:\\mirvap\\notes.txt"));
        d.findChild<QPushButton*>(u("Command1"))->click();
    });
    EXPECT_EQ(show(FileDialogMember::ChooseCommandFile).path, u("c:\\mirvap\\notes.txt"));
    dialogs.reject();  // the close box
    EXPECT_TRUE(show(FileDialogMember::ChooseCommandFile).path.isEmpty());
}

}  // namespace
