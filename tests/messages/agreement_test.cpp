// The usage agreement: anno.inf's values, the window F_anno that follows them, and the text.
#include "messages/agreement_file.h"
#include "messages/agreement_text.h"
#include "messages/ui/agreement_window.h"

#include "common/regular_file.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

namespace agreement_test {

using namespace kavo;

class AgreementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("c/mirvap"));
    }
    // The QPointer is null when the window has already gone, and deleting null does nothing.
    // TearDown runs before the members are destroyed, so a window still open goes before the
    // drives and notifier it points to.
    void TearDown() override { delete window.data(); }

    QString host_file() const { return root.path() + "/c/mirvap/anno.inf"; }
    // WriteOnly truncates, so a later call leaves none of the earlier bytes. QFile closes and
    // flushes as f leaves scope, so the bytes are on disk when put() returns.
    void put(const QByteArray& bytes) {
        QFile f(host_file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray held() const {
        const Result<QByteArray> bytes = read_regular_file(host_file());
        return bytes ? *bytes : QByteArray("<none>");
    }
    AgreementFile file() const { return AgreementFile(drives, "c:\\mirvap", CodePage::big5()); }
    // Hands out pointers into the fixture, so a window built from it must not outlive the test
    // object.
    AgreementWindowSetup setup(const QString& folder = "c:\\mirvap") {
        AgreementWindowSetup s;
        s.drives = &drives;
        s.base_folder = folder;
        s.notifier = &notifier;
        return s;
    }

    QTemporaryDir root;
    DriveMapper drives{root.path()};
    RecordingNotifier notifier;
    // Clears itself when the window is deleted, which is how the tests see that it has closed.
    QPointer<AgreementWindow> window;
};

TEST_F(AgreementTest, TheFirstValueDecides) {
    struct Case {
        const char* what;
        QByteArray bytes;
        AgreementChoice choice;
    };
    const Case cases[] = {
        {"show", "\"1\"\r\n", AgreementChoice::Show},
        {"hide", "\"0\"\r\n", AgreementChoice::Hide},
        {"hide, unquoted", "0\r\n", AgreementChoice::Hide},
        {"hide, then more", "\"0\"\r\n\"1\"\r\n", AgreementChoice::Hide},
        {"a third value", "\"2\"\r\n", AgreementChoice::Other},
        {"an empty file", "", AgreementChoice::Other},
        {"bytes that are no Big5", "\x81\x30\r\n", AgreementChoice::Other},
    };
    for (const Case& c : cases) {
        put(c.bytes);
        const AgreementLoad load = file().load();
        EXPECT_EQ(load.choice, c.choice) << c.what;
        EXPECT_TRUE(load.created.ok()) << c.what;
        EXPECT_EQ(held(), c.bytes) << c.what;  // reading never writes
    }
}

TEST_F(AgreementTest, AMissingFileIsCreatedWithOne) {
    const AgreementLoad load = file().load();
    EXPECT_EQ(load.choice, AgreementChoice::Show);
    EXPECT_TRUE(load.created.ok());
    EXPECT_EQ(held(), "\"1\"\r\n");

    // The argument is the state of the box, the opposite of what the file holds: true (do not show
    // again) writes "0", false writes "1".
    ASSERT_TRUE(file().store(true).ok());
    EXPECT_EQ(held(), "\"0\"\r\n");
    ASSERT_TRUE(file().store(false).ok());
    EXPECT_EQ(held(), "\"1\"\r\n");
}

TEST_F(AgreementTest, TheWindowShowsUntilTheBoxIsTicked) {
    window = AgreementWindow::open(setup());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u("軟體使用協議書"));
    EXPECT_EQ(window->objectName(), "F_anno");
    const AgreementControls& c = window->controls();
    EXPECT_FALSE(c.Chk_anno->isChecked());
    EXPECT_EQ(c.Chk_anno->text(), u("下次啟動系統時，不再顯示本聲明。"));
    EXPECT_EQ(c.C_exit->text(), u("關閉視窗"));
    EXPECT_EQ(held(), "\"1\"\r\n");

    c.Chk_anno->click();
    EXPECT_EQ(held(), "\"0\"\r\n");
    c.Chk_anno->click();
    EXPECT_EQ(held(), "\"1\"\r\n");
    // The third click leaves the box ticked and "0" in the file, which the reopening below depends
    // on.
    c.Chk_anno->click();
    c.C_exit->click();
    ASSERT_TRUE(pump_until([this] { return window.isNull(); }));

    // "0": the next load closes it before it shows.
    window = AgreementWindow::open(setup());
    EXPECT_TRUE(window.isNull());
    // open() gives back no window for a file holding "0", so this one is constructed directly to
    // look at its box and at closes_at_load().
    AgreementWindow loaded(setup());
    EXPECT_TRUE(loaded.closes_at_load());
    EXPECT_TRUE(loaded.controls().Chk_anno->isChecked());
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(AgreementTest, AThirdValueShowsTheWindowAndStaysUntilTheBoxIsClicked) {
    // "yes" is neither 0 nor 1. Opening must leave it as it is, and the first click goes from
    // unticked to ticked, so it writes "0".
    put("\"yes\"\r\n");
    window = AgreementWindow::open(setup());
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->controls().Chk_anno->isChecked());
    EXPECT_EQ(held(), "\"yes\"\r\n");
    window->controls().Chk_anno->click();
    EXPECT_EQ(held(), "\"0\"\r\n");
}

TEST_F(AgreementTest, AFileThatCannotBeWrittenIsToldAndTheAgreementShows) {
    // The install folder is missing: the file cannot be created there.
    window = AgreementWindow::open(setup("c:\\gone"));
    ASSERT_TRUE(window);
    // The first message comes from the failed creation during open(). The click below tries to
    // write again and brings the second, and the window stays open both times.
    ASSERT_EQ(notifier.messages.size(), 1);
    window->controls().Chk_anno->click();
    EXPECT_EQ(notifier.messages.size(), 2);
    EXPECT_TRUE(window);
}

TEST_F(AgreementTest, ClosesWhenItLosesTheFocus) {
    window = AgreementWindow::open(setup());
    // The window has to be active first, or showing another one would take no focus from it.
    window->activateWindow();
    ASSERT_TRUE(pump_until([this] { return window->isActiveWindow(); }));
    QWidget other;
    other.show();
    other.activateWindow();
    EXPECT_TRUE(pump_until([this] { return window.isNull(); }));
}

TEST(AgreementText, SevenClausesInBig5AsBoldTenPointRichText) {
    const QStringList paragraphs = agreement_paragraphs();
    const QStringList numbers{u("一、"), u("二、"), u("三、"), u("四、"), u("五、"), u("六、"), u("七、")};
    QStringList clauses;
    // A clause starts with a numeral and the mark 、, two characters, so left(2) is enough to
    // recognise it.
    for (const QString& p : paragraphs)
        if (numbers.contains(p.left(2))) clauses << p.left(2);
    EXPECT_EQ(clauses, numbers);
    for (const QString& p : paragraphs) EXPECT_TRUE(CodePage::big5().encode(p).ok()) << p.toStdString();

    AgreementWindowSetup none;  // no file: the text alone
    AgreementWindow window(none);
    QTextEdit& box = *window.controls().RTB_1;
    EXPECT_EQ(box.objectName(), "RTB_1");
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_TRUE(box.toPlainText().contains(paragraphs.last()));
    // charFormat() describes the character before the cursor. Moving to the next block and then
    // one character on therefore reads the first character of the second paragraph.
    QTextCursor at(box.document());
    at.movePosition(QTextCursor::NextBlock);
    at.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(at.charFormat().fontPointSize(), 10.0);
    EXPECT_TRUE(at.charFormat().fontFamilies().toStringList().contains(u("新細明體")));
}

}  // namespace agreement_test
