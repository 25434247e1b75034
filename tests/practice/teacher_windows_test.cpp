// The teacher's windows over two loopback hosts: the login window's boxes, Enter keys and button
// during and after a login, closing it during the wait; the menu's name line, buttons and
// signals; the identity and password windows it opens, their boxes and Enter keys.
#include "practice/ui/new_identity_dialog.h"
#include "practice/ui/teacher_login_dialog.h"
#include "practice/ui/teacher_menu_window.h"
#include "practice/ui/teacher_password_dialog.h"

#include "practice/practice_session.h"
#include "support/dialog_host.h"
#include "support/label_fit.h"
#include "support/loopback_http_server.h"
#include "support/program_look.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace kavo;

namespace teacher_windows_test {

// The page is encoded as Big5, so names in the cells also test the decoding on their way to the
// exam state. Cells are not escaped.
QByteArray reply_page(const QStringList& cells) {
    QString html = "<html><table><tr>";
    for (const QString& c : cells) html += "<td>" + c + "</td>";
    return CodePage::big5().encode(html + "</tr></table></html>").value();
}

// Sends the key straight to the widget, whether or not it has the focus. sendEvent returns after
// the handler has finished, and that includes a whole login started by the key, so results can be
// checked on the next line.
void press_enter(QWidget* target) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
}

// Shown and active, so that the boxes can take the focus.
void show_active(QWidget& w) {
    // hasFocus() is false in a window that is not active, so tests that follow the focus need this
    // first. A failed ASSERT leaves this helper alone and the test goes on.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(pump_until([&] { return QApplication::activeWindow() == &w; }));
}

// Starts with t01 recorded, which gives the menu and password windows a name to show and lets the
// login tests see that a refused or closed login keeps the earlier teacher.
class TeacherWindowsTest : public ::testing::Test {
protected:
    TeacherWindowsTest() {
        exam.teacher_id = "t01";
        exam.teacher_name = u("王老師");
    }
    // The windows get pointers to the fixture's exam state and notifier, and callbacks bound to
    // the fixture, so they share one state and must not outlive the test. The bases are the
    // servers' real addresses; failing hosts are left to the account tests.
    TeacherWindowSetup setup() {
        TeacherWindowSetup s;
        s.exam = &exam;
        s.hosts.base1 = host1.base();
        s.hosts.base2 = host2.base();
        s.hosts.quote_source = [this] { return source; };
        s.hosts.choose_quote_source = [this](int option) { source = option; };
        s.notifier = &notifier;
        return s;
    }

    LoopbackHttpServer host1, host2;
    int source = kQuoteSourceHost1;
    ExamState exam;
    RecordingNotifier notifier;
};

TEST_F(TeacherWindowsTest, LoginWindowHasItsBoxesWithThePasswordHidden) {
    TeacherLoginDialog d(setup());
    const TeacherLoginControls& c = d.controls();
    EXPECT_EQ(d.objectName(), "F_inp4");
    EXPECT_EQ(d.windowTitle(), u("教師身份驗證"));
    // Qt::Tool is made of several bits and testFlag asks for all of them, so an ordinary dialog
    // window would not pass.
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(c.Label1->text(), "ID");
    EXPECT_EQ(c.Label2->text(), "Password");
    EXPECT_EQ(c.C_ok->text(), "Log In");
    // The mask leaves the vertical part of the alignment out of the comparison.
    for (QLineEdit* box : {c.T_id, c.T_pass}) EXPECT_EQ(box->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(c.T_id->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(c.T_pass->echoMode(), QLineEdit::Password);
}

// The windows and their controls keep their form names, which tools and test messages print.
TEST_F(TeacherWindowsTest, TheWindowsAndTheirControlsKeepTheirFormNames) {
    TeacherLoginDialog login(setup());
    TeacherMenuWindow menu(setup());
    NewIdentityDialog identity(setup());
    TeacherPasswordDialog password(setup());
    const TeacherLoginControls& l = login.controls();
    const TeacherMenuControls& m = menu.controls();
    const NewIdentityControls& i = identity.controls();
    const TeacherPasswordControls& p = password.controls();
    // Names are unique within a window but not across them: Label1, T_id and C_ok occur in more
    // than one, so a lookup by name has to start from the right window.
    const std::pair<const QObject*, const char*> names[] = {
        {&login, "F_inp4"}, {l.Label1, "Label1"}, {l.T_id, "T_id"}, {l.Label2, "Label2"}, {l.T_pass, "T_pass"}, {l.C_ok, "C_ok"},
        {&menu, "F_inp5"}, {m.L_name, "L_name"}, {m.C_newID, "C_newID"}, {m.C_chgPW, "C_chgPW"}, {m.C_test, "C_test"},
        {m.C_view, "C_view"}, {m.C_download, "C_download"}, {m.Label1, "Label1"},
        {&identity, "F_inp6"}, {i.T_name, "T_name"}, {i.T_id, "T_id"}, {i.T_pass1, "T_pass1"}, {i.T_pass2, "T_pass2"}, {i.C_ok, "C_ok"},
        {&password, "F_inp7"}, {p.T_pass0, "T_pass0"}, {p.T_pass1, "T_pass1"}, {p.T_pass2, "T_pass2"}, {p.C_ok, "C_ok"},
    };
    for (const auto& [object, name] : names) EXPECT_EQ(object->objectName(), QLatin1String(name));
}

// In the program's own face, with the longest names the name lines show.
TEST_F(TeacherWindowsTest, EveryLabelOfTheLoginMenuIdentityAndPasswordWindowsShowsWhole) {
    // Has to exist before the windows are built and stay until the last one is measured, because
    // label widths depend on the look in force.
    ProgramLook look;
    // The name is set before the windows are built, as the menu and the password window fill their
    // name line on construction. They are built anew for each name.
    for (const QString& name : long_teacher_names()) {
        SCOPED_TRACE(name.toStdString());
        exam.teacher_name = name;
        TeacherLoginDialog login(setup());
        expect_labels_whole(login);
        TeacherMenuWindow menu(setup());
        EXPECT_EQ(menu.controls().L_name->text(), teacher_name_line(name));
        expect_labels_whole(menu);
        NewIdentityDialog identity(setup());
        expect_labels_whole(identity);
        TeacherPasswordDialog password(setup());
        EXPECT_EQ(password.controls().L_name->text(), teacher_name_line(name));
        expect_labels_whole(password);
    }
}

// Covers the route by keyboard alone: the first Enter moves the focus and must not send, the
// second logs in and closes the window as accepted.
TEST_F(TeacherWindowsTest, EnterInTheIdBoxMovesOnAndInThePasswordBoxLogsIn) {
    host1.serve("test72.asp", FixturePage::ok(reply_page({"adm", u("陳主任")})));
    TeacherLoginDialog d(setup());
    show_active(d);
    const TeacherLoginControls& c = d.controls();
    c.T_id->setFocus();
    c.T_id->setText("a01");
    press_enter(c.T_id);
    EXPECT_TRUE(c.T_pass->hasFocus());
    EXPECT_TRUE(host1.requests.isEmpty());
    EXPECT_TRUE(d.isVisible());

    c.T_pass->setText("pw");
    press_enter(c.T_pass);
    // The login is already over here, since press_enter returns after the key's handler and the
    // wait inside it.
    EXPECT_EQ(host1.requests.size(), 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(exam.exam_state, "5");
    EXPECT_EQ(exam.teacher_id, "a01");
    EXPECT_EQ(exam.teacher_name, u("陳主任"));
}

// The slow refusal leaves time to look at the window in mid-wait. Afterwards the button must come
// back and the boxes keep their text, so the teacher can correct a typing error.
TEST_F(TeacherWindowsTest, LogInIsOffDuringTheWaitAndARefusalLeavesTheWindowOpen) {
    host1.serve("test72.asp", FixturePage::slow(reply_page({"no"}), 300));
    TeacherLoginDialog d(setup());
    show_active(d);
    const TeacherLoginControls& c = d.controls();
    c.T_id->setText("t02");
    c.T_pass->setText("bad");
    // Starts as true, so false at the end proves that the button was looked at during the wait and
    // found off.
    bool enabled_during = true;
    RunWhen during([&] { return d.page_client().busy(); },
                   [&] {
                       enabled_during = c.C_ok->isEnabled();
                       // Enter in the password box does not go through the button, so switching
                       // the button off does not stop it; the login itself has to turn away a
                       // second start.
                       press_enter(c.T_pass);  // no second login
                   });
    c.C_ok->click();
    EXPECT_TRUE(during.done());
    EXPECT_FALSE(enabled_during);
    EXPECT_EQ(host1.requests.size(), 1);
    // Host 1's "no" is an answer, so the other host is not asked.
    EXPECT_TRUE(host2.requests.isEmpty());
    EXPECT_EQ(notifier.messages, QStringList{u("驗證失敗!!")});
    EXPECT_TRUE(c.C_ok->isEnabled());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(c.T_id->text(), "t02");
    EXPECT_EQ(c.T_pass->text(), "bad");
    EXPECT_EQ(exam.exam_state, "");
    EXPECT_EQ(exam.teacher_id, "t01");
}

// Closing must end the wait as well as hide the window. Host 2 would accept the login, so a wrong
// move to it would be noticed.
TEST_F(TeacherWindowsTest, ClosingTheLoginWindowDuringTheWaitGivesUp) {
    host1.serve("test72.asp", FixturePage::slow(reply_page({"tec", "x"}), 2000));
    host2.serve("test72.asp", FixturePage::ok(reply_page({"tec", "x"})));
    TeacherLoginDialog d(setup());
    show_active(d);
    d.controls().T_id->setText("t02");
    d.controls().T_pass->setText("pw");
    // The close comes once host 1 holds the request and runs from inside d.log_in(), which returns
    // after giving up.
    RunWhen during([&] { return !host1.requests.isEmpty(); }, [&] { d.close(); });
    d.log_in();
    EXPECT_TRUE(during.done());
    EXPECT_FALSE(d.isVisible());
    // Rejected, so a caller that runs the window sees the same result as when it is closed without
    // a login.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(host2.requests.isEmpty());
    // Giving up is not a failed request, so the quote source is not switched.
    EXPECT_EQ(source, kQuoteSourceHost1);
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_EQ(exam.exam_state, "");
    EXPECT_EQ(exam.teacher_id, "t01");
}

// Tests the function that opens the window and waits for it. The answer is queued beforehand
// because the call does not return until the window is closed.
TEST_F(TeacherWindowsTest, LogInTeacherTellsWhetherTheServerLetTheTeacherIn) {
    host1.serve("test72.asp", FixturePage::ok(reply_page({"tec", u("王老師")})));
    DialogHost dialogs;
    dialogs.answer([](TeacherLoginDialog& d) {
        d.controls().T_id->setText("t05");
        d.controls().T_pass->setText("pw");
        d.controls().C_ok->click();
    });
    EXPECT_TRUE(log_in_teacher(nullptr, setup()));
    EXPECT_EQ(exam.exam_state, "5");
    EXPECT_EQ(exam.teacher_id, "t05");

    // Cleared so that the check after the second call cannot pass or fail on the "5" left by the
    // first.
    exam.exam_state.clear();
    dialogs.reject();
    EXPECT_FALSE(log_in_teacher(nullptr, setup()));
    EXPECT_EQ(exam.exam_state, "");
    // Two titles show that the window was opened for both calls, so the false result came from the
    // rejected window.
    EXPECT_EQ(dialogs.titles(), (QStringList{u("教師身份驗證"), u("教師身份驗證")}));
}

class TeacherMenuTest : public TeacherWindowsTest {
protected:
    // The menu lives on the heap because it deletes itself after it is closed. The QPointer turns
    // null when that happens, so the delete in TearDown is harmless for tests that closed the menu
    // and frees it for the others.
    void SetUp() override { menu = new TeacherMenuWindow(setup()); }
    void TearDown() override { delete menu.data(); }
    QPointer<TeacherMenuWindow> menu;
};

TEST_F(TeacherMenuTest, ShowsTheTeacherAndItsButtons) {
    const TeacherMenuControls& c = menu->controls();
    EXPECT_EQ(menu->objectName(), "F_inp5");
    EXPECT_EQ(menu->windowTitle(), u("教師管理功能"));
    EXPECT_FALSE(menu->isModal());
    EXPECT_EQ(c.L_name->text(), u("登入者身份: 王老師"));
    EXPECT_EQ(c.C_newID->text(), u("建立新身份"));
    EXPECT_EQ(c.C_chgPW->text(), u("修改密碼"));
    EXPECT_EQ(c.C_test->text(), u("考試命題"));
    EXPECT_EQ(c.C_view->text(), u("查詢測驗成績"));
    EXPECT_EQ(c.C_download->text(), u("下載備份測驗資料"));
    EXPECT_EQ(c.Label1->text(), u("請定期下載測驗資料，以確保資料安全。"));
    // The window is never shown in this test, and Qt may settle a widget's style only when it is
    // polished; without this call the palette could still hold the default colour.
    c.Label1->ensurePolished();
    EXPECT_EQ(c.Label1->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    exam.teacher_name = u("李老師");
    // The name line is a copy of the text, so after a change in the shared exam state it has to be
    // refreshed by this call.
    menu->refresh_name();
    EXPECT_EQ(c.L_name->text(), u("登入者身份: 李老師"));
}

// The menu opens neither of the two test windows itself; it emits a signal and leaves the rest to
// whoever is connected. The list keeps the order, so it also shows that a button sends its signal
// once.
TEST_F(TeacherMenuTest, TheTestButtonsAskTheMainWindowAndClosingTellsIt) {
    QStringList told;
    QObject::connect(menu, &TeacherMenuWindow::authoring_requested, [&] { told << "authoring"; });
    QObject::connect(menu, &TeacherMenuWindow::test_list_requested, [&] { told << "tests"; });
    QObject::connect(menu, &TeacherMenuWindow::closed, [&] { told << "closed"; });
    menu->show();
    menu->controls().C_test->click();
    menu->controls().C_view->click();
    menu->controls().C_download->click();  // nothing
    EXPECT_EQ(told, (QStringList{"authoring", "tests"}));
    EXPECT_TRUE(host1.requests.isEmpty());

    menu->close();
    // The signal has arrived by the time close() returns, whereas the deletion checked next is
    // waited for in the event loop.
    EXPECT_EQ(told, (QStringList{"authoring", "tests", "closed"}));
    EXPECT_TRUE(pump_until([&] { return menu.isNull(); }));
    // Closing the menu does not log the teacher out.
    EXPECT_EQ(exam.teacher_id, "t01");
    EXPECT_EQ(exam.teacher_name, u("王老師"));
}

// Follows the whole route from the menu's button: the window opens, both hosts say "ok", the exam
// state takes the new teacher, and the menu's name line follows without a call from the test.
TEST_F(TeacherMenuTest, ANewIdentityWithTheSwitchRenamesTheMenu) {
    host1.serve("test73.asp", FixturePage::ok(reply_page({"ok"})));
    host2.serve("test73.asp", FixturePage::ok(reply_page({"ok"})));
    menu->show();
    DialogHost dialogs;
    // Taken as a plain QDialog and cast, so a window of another kind fails with a clear message.
    dialogs.answer([](QDialog& d) {
        auto* dialog = qobject_cast<NewIdentityDialog*>(&d);
        ASSERT_TRUE(dialog);
        const NewIdentityControls& c = dialog->controls();
        EXPECT_EQ(d.objectName(), "F_inp6");
        EXPECT_TRUE(c.Chk_chgID->isChecked());
        EXPECT_EQ(c.Chk_chgID->text(), u("建立後立即轉換新身份"));
        EXPECT_EQ(c.C_ok->text(), u("建立新身份"));
        EXPECT_EQ(c.T_name->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(c.T_id->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(c.T_pass1->echoMode(), QLineEdit::Password);
        EXPECT_EQ(c.T_pass2->echoMode(), QLineEdit::Password);
        c.T_name->setText(u("李老師"));
        c.T_id->setText("t09");
        c.T_pass1->setText("pw");
        c.T_pass2->setText("pw");
        // The click returns after both hosts have answered, so the window has finished its work
        // when the answer function ends.
        c.C_ok->click();
    });
    menu->controls().C_newID->click();
    EXPECT_EQ(dialogs.titles(), QStringList{u("建立新身份")});
    EXPECT_EQ(host2.requests.size(), 1);
    EXPECT_EQ(exam.exam_state, "6");
    EXPECT_EQ(exam.teacher_id, "t09");
    EXPECT_EQ(menu->controls().L_name->text(), u("登入者身份: 李老師"));
    // The closed window must also be gone as a child; otherwise each opening would leave one more
    // behind for as long as the menu lives.
    EXPECT_TRUE(menu->findChildren<QDialog*>().isEmpty());
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// Just the id is filled in. The two password boxes are both empty, hence equal, so the identity is
// sent; with the tick removed, state "6" is set but the teacher and the menu's name line stay.
TEST_F(TeacherMenuTest, ANewIdentityWithoutTheSwitchLeavesTheMenuAsItWas) {
    host1.serve("test73.asp", FixturePage::ok(reply_page({"ok"})));
    host2.serve("test73.asp", FixturePage::ok(reply_page({"ok"})));
    DialogHost dialogs;
    dialogs.answer([](NewIdentityDialog& d) {
        d.controls().Chk_chgID->setChecked(false);
        d.controls().T_id->setText("t09");
        d.controls().C_ok->click();
    });
    menu->open_new_identity();
    EXPECT_EQ(exam.exam_state, "6");
    EXPECT_EQ(exam.teacher_id, "t01");
    EXPECT_EQ(menu->controls().L_name->text(), u("登入者身份: 王老師"));
}

// The hardest order of events: the menu is closed while its own button click is still running,
// with the identity window open inside that click and a request pending inside that window.
TEST_F(TeacherMenuTest, ClosingTheMenuDuringTheIdentitysWaitClosesBothAndChangesNothing) {
    host1.serve("test73.asp", FixturePage::slow(reply_page({"ok"}), 2000));
    bool closed = false;
    QObject::connect(menu, &TeacherMenuWindow::closed, [&] { closed = true; });
    menu->show();
    DialogHost dialogs;
    dialogs.answer([&](NewIdentityDialog& d) {
        d.controls().T_id->setText("t09");
        // Declared inside the answer function so that it is alive during the click below, where
        // the wait takes place.
        RunWhen during([&] { return !host1.requests.isEmpty(); }, [&] { menu->close(); });
        d.controls().C_ok->click();
        EXPECT_TRUE(during.done());
    });
    menu->controls().C_newID->click();
    EXPECT_TRUE(closed);
    // Checked after the outer click has returned: until then the menu's code is still on the call
    // stack, and deleting the menu would pull the object away beneath it.
    EXPECT_TRUE(pump_until([&] { return menu.isNull(); }));
    // Host 1 had not answered yet, so the second write never starts.
    EXPECT_TRUE(host2.requests.isEmpty());
    EXPECT_EQ(exam.exam_state, "");
    EXPECT_EQ(exam.teacher_id, "t01");
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// Success is reported by message and the window closes afterwards; the test fixes that order as
// well as the result.
TEST_F(TeacherMenuTest, ThePasswordWindowShowsTheTeacherAndSaysWhenChanged) {
    host1.serve("test74.asp", FixturePage::ok(reply_page({"ok"})));
    host2.serve("test74.asp", FixturePage::ok(reply_page({"ok"})));
    DialogHost dialogs;
    bool visible_at_message = false;
    dialogs.answer([&](TeacherPasswordDialog& d) {
        const TeacherPasswordControls& c = d.controls();
        EXPECT_EQ(d.objectName(), "F_inp7");
        EXPECT_EQ(c.L_name->text(), u("登入者身份: 王老師"));
        EXPECT_EQ(c.Label3->text(), u("原本密碼"));
        EXPECT_EQ(c.Label4->text(), u("新密碼"));
        EXPECT_EQ(c.Label1->text(), u("確認密碼"));
        EXPECT_EQ(c.C_ok->text(), u("修改"));
        for (QLineEdit* box : {c.T_pass0, c.T_pass1, c.T_pass2}) EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        c.T_pass0->setText("old");
        c.T_pass1->setText("new");
        c.T_pass2->setText("new");
        // The hook runs at the moment of the message, the one point where the order can be seen;
        // after the click the window is closed either way. The flag starts as false, so it also
        // fails if no message comes.
        notifier.after = [&] { visible_at_message = d.isVisible(); };
        c.C_ok->click();
    });
    menu->controls().C_chgPW->click();
    EXPECT_EQ(notifier.messages, QStringList{u("變更成功!!")});
    EXPECT_TRUE(visible_at_message);  // still up when the message came
    EXPECT_EQ(exam.exam_state, "7");
    EXPECT_TRUE(menu->findChildren<QDialog*>().isEmpty());
}

// Enter leads from name to id to the first and then the second password box, where it sends.
// Moving on does not check the boxes: they are all empty on the way.
TEST_F(TeacherWindowsTest, TheIdentityWindowsEnterKeysWalkTheBoxesAndTheLastOneSends) {
    NewIdentityDialog d(setup());
    show_active(d);
    const NewIdentityControls& c = d.controls();
    c.T_name->setFocus();
    press_enter(c.T_name);
    EXPECT_TRUE(c.T_id->hasFocus());
    press_enter(c.T_id);
    EXPECT_TRUE(c.T_pass1->hasFocus());
    press_enter(c.T_pass1);
    EXPECT_TRUE(c.T_pass2->hasFocus());
    c.T_pass1->setText("a");
    c.T_pass2->setText("b");
    press_enter(c.T_pass2);
    EXPECT_EQ(notifier.messages, QStringList{u("密碼與確認密碼不同!!")});
    // After a mismatch the focus goes back to the first of the two passwords, so both can be typed
    // again.
    EXPECT_TRUE(c.T_pass1->hasFocus());
    EXPECT_TRUE(host1.requests.isEmpty());
    EXPECT_TRUE(d.isVisible());

    // Served only now, since nothing may have been sent before this point.
    host1.serve("test73.asp", FixturePage::ok(reply_page({"no"})));
    c.T_pass2->setText("a");
    // The name and id boxes are still empty here and the request goes out all the same; the
    // passwords are what the window compares.
    press_enter(c.T_pass2);
    EXPECT_EQ(host1.requests.size(), 1);
    EXPECT_TRUE(host2.requests.isEmpty());
    // The list still holds the mismatch message from before, so the newest entry is compared.
    EXPECT_EQ(notifier.messages.last(), u("註冊失敗!!"));
    EXPECT_TRUE(d.isVisible());
}

TEST_F(TeacherWindowsTest, ThePasswordWindowsEnterKeysWalkTheBoxesAndTheLastOneSends) {
    TeacherPasswordDialog d(setup());
    show_active(d);
    const TeacherPasswordControls& c = d.controls();
    c.T_pass0->setFocus();
    press_enter(c.T_pass0);
    EXPECT_TRUE(c.T_pass1->hasFocus());
    press_enter(c.T_pass1);
    EXPECT_TRUE(c.T_pass2->hasFocus());
    // The confirmation box stays empty, so "a" against nothing counts as different.
    c.T_pass1->setText("a");
    press_enter(c.T_pass2);
    EXPECT_EQ(notifier.messages, QStringList{u("新密碼與確認密碼不同!!")});
    EXPECT_TRUE(c.T_pass1->hasFocus());
    EXPECT_TRUE(host1.requests.isEmpty());

    host1.serve("test74.asp", FixturePage::ok(reply_page({"ok"})));
    // Host 2 answers in capitals, which is not an "ok": the change is reported as failed although
    // host 1 accepted, the window stays open and no state is recorded.
    host2.serve("test74.asp", FixturePage::ok(reply_page({"OK"})));
    c.T_pass2->setText("a");
    press_enter(c.T_pass2);
    EXPECT_EQ(host2.requests.size(), 1);
    EXPECT_EQ(notifier.messages.last(), u("變更失敗!!"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(exam.exam_state, "");
}

// Here the window is closed between the two writes, after host 1's "ok". The signal for a switched
// identity must not be sent, or the menu would be told of a teacher who was never recorded.
TEST_F(TeacherWindowsTest, ClosingTheIdentityWindowDuringTheWaitGivesUp) {
    host1.serve("test73.asp", FixturePage::ok(reply_page({"ok"})));
    host2.serve("test73.asp", FixturePage::slow(reply_page({"ok"}), 2000));
    NewIdentityDialog d(setup());
    show_active(d);
    bool switched = false;
    QObject::connect(&d, &NewIdentityDialog::identity_switched, [&] { switched = true; });
    RunWhen during([&] { return !host2.requests.isEmpty(); }, [&] { d.close(); });
    // Called directly with the name, id and password boxes empty; equal empty passwords pass the
    // comparison, so the requests go out.
    d.create();
    EXPECT_TRUE(during.done());
    EXPECT_FALSE(switched);
    EXPECT_EQ(exam.exam_state, "");
    EXPECT_EQ(exam.teacher_id, "t01");
    EXPECT_TRUE(notifier.messages.isEmpty());
}

}  // namespace teacher_windows_test
