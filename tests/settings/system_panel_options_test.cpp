/*
 * Drives the real widgets of the options panel and the password dialog, and checks the rows, the
 * settings, the messages shown and the number of change notices. The panel gets its table source,
 * notifier and change callback through hooks, so a click or a focus event runs the whole path from
 * box to row. Focus needs the most care, since a refused text pulls the focus back and that move
 * must not count as leaving another box.
 */
#include "settings/password_hash.h"
#include "settings/ui/password_change_dialog.h"
#include "settings/ui/system_panel.h"
#include "support/installation_fixture.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "support/recording_notifier.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

using namespace Qt::StringLiterals;
using kavo::SettingsTable;
using kavo::SystemPanel;
using kavo::SystemText;

namespace {

// The fixture owns the settings, the notifier and the counter that the panel and dialog work on.
// Both are locals of the tests and so are gone before these members are.
class SystemPanelOptionsTest : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        SettingsTable t = table();
        ASSERT_TRUE(kavo::load_settings(t, config, u"c:\\"_s, settings, nullptr).ok());
    }
    SettingsTable table() { return SettingsTable(open("qupon.fan")); }
    // Unwraps the result and then the optional without checking, so the key must have a row.
    QString row(const QString& key) { return (**table().read(key)).url; }
    std::function<kavo::Result<SettingsTable>()> source() {
        return [this]() -> kavo::Result<SettingsTable> { return table(); };
    }
    // Each change notice from the panel raises changes by one. The options are filled in before a
    // test touches any box.
    std::unique_ptr<SystemPanel> make_panel() {
        SystemPanel::Hooks hooks;
        hooks.settings_table = source();
        hooks.notifier = &notifier;
        hooks.settings_changed = [this] { ++changes; };
        auto panel = std::make_unique<SystemPanel>(settings, std::move(hooks));
        panel->fill_options({u"無"_s, u"群益API"_s, u"主機3"_s});
        return panel;
    }
    // Sends the event straight to the box, so the panel need not be shown or hold the real focus.
    static void leave(QWidget* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }

    kavo::Settings settings;
    RecordingNotifier notifier;
    int changes = 0;
};

TEST_F(SystemPanelOptionsTest, BoxesStoreTheirRowsAndARefusedTextShowsItsMessage) {
    auto panel = make_panel();
    QLineEdit* stall = panel->text_box(SystemText::StallSeconds);
    EXPECT_EQ(stall->text(), settings.stall_seconds);
    // The second character is the letter O, not a zero, so the text is no number.
    stall->setText(u"9O"_s);
    leave(stall);
    EXPECT_EQ(notifier.messages, QStringList{u"停滯秒數必須為數字!!"_s});
    EXPECT_EQ(row(u"stpsec"_s), u"120"_s);
    // A refused text sends no change notice; the accepted 90 below sends exactly one.
    EXPECT_EQ(changes, 0);
    stall->setText(u"90"_s);
    leave(stall);
    EXPECT_EQ(notifier.messages.size(), 1);
    EXPECT_EQ(row(u"stpsec"_s), u"90"_s);
    EXPECT_EQ(settings.stall_seconds, u"90"_s);
    EXPECT_EQ(changes, 1);

    // Switching windows is no leaving of the box.
    stall->setText(u"x"_s);
    // Same event as in leave() but with the window's reason. The box holds a bad text, so treating
    // this as leaving would add a second message.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(stall, &away);
    EXPECT_EQ(notifier.messages.size(), 1);

    panel->switch_box(kavo::SystemSwitch::CounterSave)->click();
    EXPECT_EQ(row(u"kcntsave"_s), u"Y"_s);
    EXPECT_TRUE(settings.counter_save_on);
    // Boxes count from 0, so box 6 is the seventh digit and alarm_flags[7].
    panel->alarm_box(6)->click();
    EXPECT_EQ(row(u"errstr"_s), u"0000001"_s);
    EXPECT_EQ(settings.alarm_flags[7], 1);
    panel->lock_box()->click();
    EXPECT_EQ((**table().read(u"password"_s)).port, 1);
    EXPECT_EQ(panel->text_box(SystemText::SmsPassword)->echoMode(), QLineEdit::Password);
}

// The stall box refuses its text and takes the focus back, which makes the limit box lose the
// focus it has just been given. The limit box holds a bad text too, so checking it then would
// raise its own message and could send the focus round again.
TEST_F(SystemPanelOptionsTest, TakingTheFocusBackIsNoLeavingOfTheBoxTheUserWentTo) {
    settings.sms_limit = u"five"_s;  // as a damaged row left it
    auto panel = make_panel();
    panel->show();
    panel->activateWindow();
    // Focus moves between boxes only in an active window, and activation may arrive later through
    // the event loop.
    ASSERT_TRUE(pump_until([&] { return panel->isActiveWindow(); }));
    QLineEdit* stall = panel->text_box(SystemText::StallSeconds);
    QLineEdit* limit = panel->text_box(SystemText::SmsLimit);
    stall->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(stall->hasFocus());
    stall->setText(u"x"_s);
    // Ends the back and forth should the boxes keep refusing each other.
    notifier.after = [&] {
        // From the sixth message on, both boxes get a valid number, so an endless exchange ends
        // and the test fails on its message list instead of hanging.
        if (notifier.messages.size() < 6) return;
        stall->setText(u"1"_s);
        limit->setText(u"1"_s);
    };
    limit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(notifier.messages, QStringList{u"停滯秒數必須為數字!!"_s});
    EXPECT_TRUE(stall->hasFocus());
    EXPECT_EQ(settings.sms_limit, u"five"_s);
}

TEST_F(SystemPanelOptionsTest, ChangeDialogClearsTheBoxesAsEachAnswerNeeds) {
    ASSERT_TRUE(table().save(u"password"_s, {u"hint"_s, kavo::hash_password(u"old"_s), 0, {}}).ok());
    // The row was saved past the settings, so hash and hint are copied over by hand before the
    // dialog is built.
    settings.startup_password = (**table().read(u"password"_s)).password;
    settings.password_hint = u"hint"_s;
    kavo::PasswordChangeDialog dialog(settings, source(), notifier);
    dialog.show();
    EXPECT_EQ(dialog.hint_box()->text(), u"hint"_s);
    struct Case {
        const char* name;
        QString old_password, new_password, confirmation;
        QString message;
        // Which of the old, new and confirmation boxes, in that order, must be empty after the
        // answer.
        std::array<bool, 3> emptied;
    };
    // The order matters: the dialog and password are shared, and the two refusals need old to be
    // in force, so the successful change comes last.
    const Case cases[] = {
        {"a wrong old password", u"od"_s, u"n"_s, u"n"_s, u"密碼錯誤!"_s, {true, false, false}},
        {"different new ones", u"old"_s, u"n"_s, u"m"_s, u"新密碼錯誤，請再輸入一次!"_s, {false, true, true}},
        {"the change", u"old"_s, u"n"_s, u"n"_s, u"密碼變更完成!"_s, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.clear();
        dialog.password_box(0)->setText(c.old_password);
        dialog.password_box(1)->setText(c.new_password);
        dialog.password_box(2)->setText(c.confirmation);
        dialog.ok_button()->click();
        EXPECT_EQ(notifier.messages, QStringList{c.message});
        for (int i = 0; i < 3; ++i) EXPECT_EQ(dialog.password_box(i)->text().isEmpty(), c.emptied[size_t(i)]) << i;
        // The dialog stays open even after a successful change; the exit button closes it.
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_TRUE(kavo::verify_password(settings.startup_password, u"n"_s).matches);
    dialog.exit_button()->click();
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
