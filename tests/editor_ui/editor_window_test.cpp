// The editor's windows: the palette, keys reaching the model, F_input10, F_input40 and colours.
#include "editor/ui/copy_range_dialog.h"
#include "editor/ui/editor_window.h"
#include "editor/ui/keyword_picker.h"

#include "strategy/program/function_codes.h"
#include "support/dialog_host.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <set>

using namespace kavo;

namespace {

// Drives the editor window and two of its dialogs through their real widgets, then checks the
// model, the colours and the values the dialogs return. The fixture gathers the setup from its own
// members, and a test adjusts that setup or the catalogue before it builds a window. Keys are sent
// synchronously as a press without a release, so their effect can be checked on the next line.
// Answers to a dialog are queued in a DialogHost before the call that opens it, because that call
// returns the dialog's outcome.
void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &down);
}

struct Catalogue : PaletteCatalogue {
    bool has_member(int code) const override { return codes.count(code) > 0; }
    // Builds a token without opening a dialog: the code padded to three digits, then the preset.
    // Code 25 with preset "7" gives "0257".
    std::optional<Composed> ask(int code, const QString& preset) override {
        return Composed{QStringLiteral("%1").arg(code, 3, 10, QChar(u'0')) + preset, {}};
    }
    // Empty unless a test fills it, so has_member is then false for any code.
    std::set<int> codes;
};

class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes, under the temporary root, the folder that the setup names as c:\mirvap.
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("c/mirvap")));
        setup_.drives = &drives_;
        setup_.base_folder = u("c:\\mirvap");
        setup_.notifier = &notifier_;
        setup_.catalogue = &catalogue_;
    }

    // Has to be declared before drives_, whose initializer reads its path.
    QTemporaryDir dir_;
    DriveMapper drives_{dir_.path()};
    RecordingNotifier notifier_;
    Catalogue catalogue_;
    EditorWindowSetup setup_;
};

TEST_F(EditorWindowTest, PaletteButtonsWaitForTheirMembers) {
    // Va is left out on purpose: its button must exist but be disabled, unlike Print, which has no
    // button.
    catalogue_.codes = {fn::Number, fn::OpenParen, fn::Plus, fn::Times};
    EditorWindow window(setup_);
    EXPECT_EQ(window.windowTitle(), u("策略編輯器"));
    ASSERT_NE(window.palette_button(fn::Plus), nullptr);
    EXPECT_TRUE(window.palette_button(fn::Plus)->isEnabled());
    EXPECT_FALSE(window.palette_button(fn::Va)->isEnabled());
    EXPECT_EQ(window.palette_button(fn::Va)->text(), u("Va"));
    EXPECT_EQ(window.palette_button(fn::Print), nullptr);  // only its key inserts it
    // No show_generator callback is set here; the next test sets one and finds this button
    // enabled.
    EXPECT_FALSE(window.button("C_multi3")->isEnabled());
    EXPECT_EQ(window.findChild<QPushButton*>(u("C_refresh"))->text(), u("程  式  編  輯  區 - [未命名]"));

    // Keypad 7, Shift+9 as "(", Shift+8 as "*" (nothing), keypad *, and a click on +.
    ProgramArea* area = window.program_area();
    press(area, Qt::Key_7, Qt::KeypadModifier, u("7"));
    press(area, Qt::Key_ParenLeft, Qt::ShiftModifier, u("("));
    press(area, Qt::Key_Asterisk, Qt::ShiftModifier, u("*"));
    press(area, Qt::Key_Asterisk, Qt::KeypadModifier, u("*"));
    window.palette_button(fn::Plus)->click();
    // Five inputs leave four tokens, since Shift+8 adds none. The 7 is carried inside its own
    // token, 0257.
    EXPECT_EQ(window.model().program().program_lines[0], u("0257|006|002|000"));
    EXPECT_TRUE(window.model().program().display_rows[0][0].startsWith(u("  10　7　(　*　+　")))
        << window.model().program().display_rows[0][0].toStdString();
}

// The second window is built from the same setup after the first is closed and destroyed, so the
// red text colour has to come from something that outlives a window.
TEST_F(EditorWindowTest, WindowSwitchesAndColoursSurviveReopening) {
    int mains = 0;
    int backtests = 0;
    int generators = 0;
    setup_.show_main = [&] { ++mains; };
    setup_.show_backtest = [&] { ++backtests; };
    setup_.show_generator = [&] { ++generators; };
    {
        EditorWindow window(setup_);
        EXPECT_EQ(window.colours().text, 8421376u);
        window.button("C_main")->click();
        window.button("C_perform")->click();
        ASSERT_TRUE(window.button("C_multi3")->isEnabled());
        window.button("C_multi3")->click();
        EXPECT_EQ(mains, 1);
        EXPECT_EQ(backtests, 1);
        EXPECT_EQ(generators, 1);

        DialogHost dialogs;
        // Answers are used in the order they are queued: this one serves C_fore, the rejection
        // below serves C_back.
        dialogs.answer([](QDialog& d) {
            auto* chooser = qobject_cast<QColorDialog*>(&d);
            // A failed ASSERT leaves just this lambda; the test body carries on.
            ASSERT_NE(chooser, nullptr);
            chooser->setCurrentColor(QColor(255, 0, 0));
            d.accept();
        });
        dialogs.reject();  // a cancelled chooser keeps the colour
        window.button("C_fore")->click();
        window.button("C_back")->click();
        // Pure red reads back as 255, so red occupies the lowest byte of the stored colour.
        EXPECT_EQ(window.colours().text, 255u);
        EXPECT_EQ(window.colours().background, 0u);
        window.close();
    }
    EditorWindow again(setup_);
    EXPECT_EQ(again.colours().text, 255u);
}

TEST_F(EditorWindowTest, KeywordPickerChoices) {
    // The letter selects the list, the keys are pressed in it in order, and the last key has to
    // close the dialog.
    struct Case { QChar letter; std::vector<int> keys; const char* choice; };
    // Moves count from row 0: two Downs in the comma list reach row 2, "<>". Return and Enter both
    // accept, while Escape drops the row a Down has moved to.
    const Case cases[] = {
        {u'E', {Qt::Key_Return}, "ElseIf"},
        {u',', {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, "<>"},
        {u'V', {Qt::Key_End, Qt::Key_Enter}, "Vz"},
        {u'E', {Qt::Key_Down, Qt::Key_Escape}, ""},
    };
    for (const Case& c : cases) {
        DialogHost dialogs;
        dialogs.answer([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), u("F_input10"));
            auto* list = d.findChild<QListWidget*>(u("List1"));
            ASSERT_NE(list, nullptr);
            // The key sequences rely on this starting row.
            EXPECT_EQ(list->currentRow(), 0);
            for (int key : c.keys) press(list, key);
        });
        EXPECT_EQ(pick_keyword(nullptr, c.letter), u(c.choice)) << c.choice;
    }
    DialogHost dialogs;
    // Row 0 of this list is "ElseIf" and is already current, so leaving by the button must not
    // return it.
    dialogs.answer([](QDialog& d) { d.findChild<QPushButton*>(u("C_exit"))->click(); });
    EXPECT_EQ(pick_keyword(nullptr, u'E'), QString());
}

TEST_F(EditorWindowTest, CopyRangeDialogRefusesLettersAndStaysOpen) {
    DialogHost dialogs;
    // One answer covers both the refusal and the accepted retry, because the dialog stays open
    // between the two clicks on C_ok.
    dialogs.answer([&](QDialog& d) {
        auto* first = d.findChild<QLineEdit*>(u("Text1"));
        auto* last = d.findChild<QLineEdit*>(u("Text2"));
        // Both ends start at the line passed in, so an untouched dialog covers that single line.
        EXPECT_EQ(first->text(), u("30"));
        EXPECT_EQ(last->text(), u("30"));
        first->setText(u("abc"));
        d.findChild<QPushButton*>(u("C_ok"))->click();
        EXPECT_TRUE(d.isVisible());
        // The refusal goes to the recording notifier, so it can be read here while the dialog is
        // still open.
        ASSERT_EQ(notifier_.messages.size(), 1);
        EXPECT_EQ(notifier_.messages[0], u("行號必須是數字!!"));
        first->setText(u("20"));
        last->setText(u("40"));
        d.findChild<QCheckBox*>(u("Chk_cut"))->setChecked(true);
        d.findChild<QPushButton*>(u("C_ok"))->click();
    });
    const std::optional<CopyRange> range = ask_copy_range(nullptr, u("30"), notifier_);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, u("20"));
    EXPECT_EQ(range->last, u("40"));
    EXPECT_TRUE(range->cut);

    // The first answer is used up by now, so the same host can serve a second dialog. Cancelling
    // yields no range at all.
    dialogs.answer([](QDialog& d) { d.findChild<QPushButton*>(u("C_cancle"))->click(); });
    EXPECT_FALSE(ask_copy_range(nullptr, u("10"), notifier_));
}

}  // namespace
