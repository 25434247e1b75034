// F_inp8 over the question list: its form and grid, questions through the settings dialog, the
// grid's selection, the confirmation and the saving on two page servers, and the preview.
#include "practice/ui/test_authoring_window.h"

#include "practice/ui/practice_settings_dialog.h"

#include "practice/teacher_account.h"

#include "common/code_page.h"
#include "support/dialog_host.h"
#include "support/label_fit.h"
#include "support/loopback_http_server.h"
#include "support/program_look.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

using namespace kavo;

namespace authoring_window_test {

// Builds the page a server sends for a test: a first row with the answer word and the description,
// then one row of twelve cells for each question.
QByteArray reply_page(const QString& answer, const QString& description, int questions) {
    QString html = QStringLiteral("<html><table><tr><td>") + answer + QStringLiteral("</td><td>") + description +
                   QStringLiteral("</td></tr>");
    for (int i = 1; i <= questions; ++i) {
        // Both places of %1 take the question's number, the first cell and the fifth. Question 21
        // thus shows 21 in two grid columns, which lets a test see that the rows did not get mixed
        // up.
        html += QStringLiteral("<tr><td>%1</td><td>A10801</td><td>0850</td><td>TX5 台指期五分線</td><td>%1</td>"
                               "<td>60</td><td>0</td><td>0</td><td>0</td><td>0</td><td>9999</td><td>0</td></tr>")
                    .arg(i);
    }
    // The page is sent in Big5 and not in UTF-8, so the window has to decode the Chinese text
    // before it can show it.
    return *CodePage::big5().encode(html + QStringLiteral("</table></html>"));
}

QString query_value(const QString& request, const QString& key) {
    // The key is compared as it stands in the request and only the value is decoded. The value is
    // everything after the first equals sign, and a key that is absent gives a null string.
    for (const QString& pair : request.section(u'?', 1).split(u'&'))
        if (pair.section(u'=', 0, 0) == key) return QUrl::fromPercentEncoding(pair.section(u'=', 1).toLatin1());
    return {};
}

// Runs the window against one loopback server whose folders h1 and h2 play the two page servers.
// Dialogs are answered by prepared functions, and messages and previews are recorded for the
// checks.
class AuthoringWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        exam.teacher_id = QStringLiteral("T01");
        exam.teacher_name = QStringLiteral("王老師");
        // By default both servers answer "create", that is, a new test without questions. Tests
        // that need another answer serve the page again under the same name.
        server.serve("h1/test75.asp", FixturePage::ok(reply_page("create", "", 0)));
        server.serve("h2/test75.asp", FixturePage::ok(reply_page("create", "", 0)));
        server.serve("h1/test76.asp", FixturePage::ok("<html></html>"));
        server.serve("h2/test76.asp", FixturePage::ok("<html></html>"));
        TestAuthoringSetup& s = authoring;
        // The setup holds pointers to members of the fixture, so these must live longer than the
        // window; TearDown deletes the window while they still exist.
        s.exam = &exam;
        s.hosts.base1 = server.base() + QStringLiteral("h1/");
        s.hosts.base2 = server.base() + QStringLiteral("h2/");
        s.notifier = &notifier;
        s.settings = &settings;
        s.pick_date = [] { return QString(); };
        // Keeps a copy of the settings at the time of the preview, so later changes do not alter
        // what was recorded.
        s.preview = [this](const PracticeSettings& p) { previews.push_back(p); };
        window = new TestAuthoringWindow(s);
    }
    // The pointer is null when a test has already deleted the window, and deleting null does
    // nothing.
    void TearDown() override { delete window.data(); }

    const TestAuthoringControls& c() const { return window->controls(); }
    // Row 0 holds the headings, so question n is in row n. A cell without an item reads as empty
    // text.
    QString cell(int row, int column) const {
        QTableWidgetItem* item = c().MSF1->item(row, column);
        return item ? item->text() : QString();
    }
    // The cell must have an item, as this does not check for one the way cell() does.
    QColor back(int row, int column) const { return c().MSF1->item(row, column)->background().color(); }
    // Sends the grid's signal directly, without a mouse event. The column is 3 so that tests can
    // see the whole row react and not just the first cell.
    void click_row(int row) { emit c().MSF1->cellClicked(row, 3); }
    // The dialog answered with its boxes changed by `fill` and 確定.
    void confirm_dialog(std::function<void(const PracticeSettingsControls&)> fill) {
        // This must be called before the click that opens the dialog, because the answer is run
        // once the dialog is up. The function is captured by value since it runs after this call
        // has returned; an empty one accepts the dialog as it stands.
        dialogs.answer([fill](PracticeSettingsDialog& d) {
            if (fill) fill(d.controls());
            d.controls().C_ok->click();
        });
    }

    TestAuthoringSetup authoring;
    ExamState exam;
    RecordingNotifier notifier;
    PracticeSettings settings;
    std::vector<PracticeSettings> previews;
    LoopbackHttpServer server;
    DialogHost dialogs;
    // Becomes null by itself when the window is deleted, which lets a test find out whether the
    // window is still there.
    QPointer<TestAuthoringWindow> window;
};

TEST_F(AuthoringWindowTest, OpensWithAnEmptyGridOfTwentyRows) {
    EXPECT_EQ(window->objectName(), "F_inp8");
    EXPECT_EQ(window->windowTitle(), "考試命題系統");
    EXPECT_EQ(window->size(), twips(0, 0, 16035, 8370).size());
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(c().L_name->text(), "登入者身份: 王老師");
    EXPECT_EQ(c().T_testPass->echoMode(), QLineEdit::Password);
    // The save button stays hidden until a test is confirmed. isVisibleTo asks about the button's
    // own state, so the answer holds even if the window is not on screen.
    EXPECT_FALSE(c().C_save->isVisibleTo(window));
    EXPECT_TRUE(c().C_ok->isVisibleTo(window));

    QTableWidget* grid = c().MSF1;
    // One row of headings and twenty for questions, there even while the list is empty.
    EXPECT_EQ(grid->rowCount(), 21);
    EXPECT_EQ(grid->columnCount(), 12);
    EXPECT_EQ(cell(0, 0), "NO.");
    EXPECT_EQ(cell(0, 11), "可執行策略");
    EXPECT_EQ(grid->columnWidth(3), to_pixels(1800));
    EXPECT_EQ(grid->rowHeight(20), to_pixels(370));
    EXPECT_EQ(cell(1, 0), "");
}

TEST_F(AuthoringWindowTest, AddsAQuestionThroughTheDialogAndNothingWhenCancelled) {
    settings.practice_date = QStringLiteral("A40512");  // not shown: a new question starts afresh
    confirm_dialog([](const PracticeSettingsControls& d) {
        EXPECT_EQ(d.T_day->text(), "1010801");
        d.T_pre->setText("300");
        d.Chk_max->setChecked(true);
        d.T_max->setText("5");
    });
    c().C_add->click();
    ASSERT_EQ(window->questions().count(), 1);
    // The stored date A10801 has A for 10, so it is year 101 and shows as 101/08/01, and the
    // dialog writes it 1010801. Boxes left unticked show Ｘ, and 60 is the number of trade bars the
    // dialog starts with.
    const QStringList row1 = {"1", "101/08/01", "08:50", "TX5 台指期五分線", "300", "60", "5", "Ｘ", "Ｘ", "Ｘ", "Ｘ", "Ｘ"};
    for (int col = 0; col < 12; ++col) EXPECT_EQ(cell(1, col), row1[col]) << col;

    dialogs.reject();
    c().C_add->click();
    EXPECT_EQ(window->questions().count(), 1);
    // The date set at the start of the test is gone although the last dialog was cancelled:
    // starting a new question clears it before the dialog is shown.
    EXPECT_TRUE(settings.practice_date.isEmpty());

    confirm_dialog([](const PracticeSettingsControls& d) { d.Chk_rnd->setChecked(true); });
    c().C_add->click();
    ASSERT_EQ(window->questions().count(), 2);
    EXPECT_EQ(cell(2, 1), "隨機");
    // Zero means no selection, since questions count from one. Adding a question does not select
    // it.
    EXPECT_EQ(window->questions().selected(), 0);
}

TEST_F(AuthoringWindowTest, ARefusedAddShowsNoDialog) {
    // The list is filled directly through the model, which saves one dialog for each question.
    for (int i = 0; i < kQuestionCapacity; ++i) ASSERT_TRUE(window->model().list().add(ExamQuestion{}).ok());
    c().C_add->click();
    EXPECT_EQ(notifier.messages, QStringList({QString::fromUtf16(kQuestionListFullMessage)}));
    // The capacity is checked before the dialog opens, so nobody fills in a question that cannot
    // be kept.
    EXPECT_TRUE(dialogs.titles().isEmpty());
}

TEST_F(AuthoringWindowTest, ModifiesTheSelectedQuestionOnlyThroughConfirm) {
    confirm_dialog({});
    c().C_add->click();
    confirm_dialog({});
    c().C_add->click();
    c().C_mod->click();  // nothing selected: no dialog
    // Still the two dialogs of the adds above, so the click without a selection opened none.
    EXPECT_EQ(dialogs.titles().size(), 2);

    click_row(2);
    // The boxes are changed before the cancel, so a dialog that wrote straight into the question
    // would show up in the checks below.
    dialogs.answer([](PracticeSettingsDialog& dialog) {
        const PracticeSettingsControls& d = dialog.controls();
        EXPECT_EQ(d.T_day->text(), "1010801");
        d.T_pre->setText("999");
        d.C_cancle->click();
    });
    c().C_mod->click();
    EXPECT_EQ(window->questions().question(2).start_date, "A10801");
    EXPECT_EQ(window->questions().question(2).pre_bars, "600");

    dialogs.answer([](QDialog& d) { d.reject(); });  // the close box
    c().C_mod->click();
    EXPECT_EQ(window->questions().question(2).pre_bars, "600");

    confirm_dialog([](const PracticeSettingsControls& d) {
        d.T_pre->setText("999");
        d.Chk_end->setChecked(true);
    });
    c().C_mod->click();
    EXPECT_EQ(window->questions().question(2).pre_bars, "999");
    // The date goes from A10801 to 1010801 for the dialog and back again on confirm, and must come
    // out the same.
    EXPECT_EQ(window->questions().question(2).start_date, "A10801");
    EXPECT_EQ(cell(2, 4), "999");
    // Ticking the end box puts a closing time in column 10, where an unticked one shows Ｘ.
    EXPECT_EQ(cell(2, 10), "13:45");
    EXPECT_EQ(window->questions().question(1).pre_bars, "600");
    EXPECT_EQ(window->questions().selected(), 2);
}

TEST_F(AuthoringWindowTest, ClickingARowShowsTheSelectionColour) {
    for (int i = 0; i < 3; ++i) {
        confirm_dialog({});
        c().C_add->click();
    }
    const QColor blue(190, 230, 250);
    click_row(2);
    EXPECT_EQ(window->questions().selected(), 2);
    for (int col = 0; col < 12; ++col) EXPECT_EQ(back(2, col), blue) << col;
    EXPECT_EQ(back(1, 0), QColor(Qt::white));
    // The click came in column 3, yet the current cell is the first one of the row.
    EXPECT_EQ(c().MSF1->currentRow(), 2);
    EXPECT_EQ(c().MSF1->currentColumn(), 0);

    c().C_down->click();
    // The colour has to follow the selection, with the row it leaves turned white again.
    EXPECT_EQ(back(3, 0), blue);
    EXPECT_EQ(back(2, 0), QColor(Qt::white));

    // A click on the row that is already selected takes the selection away, so the row must be
    // clicked again before the delete.
    click_row(3);
    EXPECT_EQ(window->questions().selected(), 0);
    EXPECT_EQ(back(3, 0), QColor(Qt::white));

    click_row(3);
    c().C_del->click();
    EXPECT_EQ(window->questions().count(), 2);
    // With two questions left, the third row is emptied and no row keeps the selection colour.
    EXPECT_EQ(cell(3, 0), "");
    for (int r = 1; r <= 2; ++r) EXPECT_EQ(back(r, 0), QColor(Qt::white));
}

TEST_F(AuthoringWindowTest, ALoadedTestFillsTheGridAndTheDescription) {
    // Only the first server knows the test; the second still answers "create". The loaded
    // questions must win over that answer.
    server.serve("h1/test75.asp", FixturePage::ok(reply_page("load", "第一次段考", 21)));
    c().T_testID->setText("X1");
    c().T_testPass->setText("pw");
    // Return in the password box confirms just like the button does.
    emit c().T_testPass->returnPressed();
    EXPECT_EQ(notifier.messages, QStringList({QString::fromUtf16(kTestConfirmedMessage)}));
    // 21 questions and the headings need 22 rows, one more than the grid opens with, so it has to
    // grow.
    EXPECT_EQ(c().MSF1->rowCount(), 22);
    EXPECT_EQ(cell(21, 0), "21");
    EXPECT_EQ(cell(21, 4), "21");
    EXPECT_EQ(c().T_desc->toPlainText(), "第一次段考");
    EXPECT_TRUE(c().C_save->isVisibleTo(window));
    EXPECT_EQ(exam.exam_state, QString::fromUtf16(kExamTestConfirmed));
}

TEST_F(AuthoringWindowTest, SavesUnderTheConfirmedTestWhateverTheBoxHoldsLater) {
    confirm_dialog({});
    c().C_add->click();
    c().T_testID->setText("X1");
    c().T_testPass->setText("pw");
    c().C_ok->click();
    ASSERT_TRUE(c().C_save->isVisibleTo(window));
    EXPECT_EQ(window->questions().count(), 1);  // a new test keeps what was entered

    // The box is changed after the confirmation. The requests below must still carry X1, or the
    // questions would be saved under a test whose password was never checked.
    c().T_testID->setText("Y2");
    c().T_desc->setPlainText("說明");
    // Drops the requests of the confirmation, so that what is counted below comes from the save
    // alone.
    server.requests.clear();
    notifier.clear();
    QStringList progress;
    // The click below does not return until the save is over, so the status text has to be caught
    // from within the wait. The watcher is set up first for that reason.
    RunWhen during([&] { return !server.requests.isEmpty(); }, [&] { progress << c().L_save->text(); });
    c().C_save->click();
    // One question goes to each of the two servers, which makes two requests.
    ASSERT_EQ(server.requests.size(), 2);
    for (const QString& r : server.requests) {
        EXPECT_EQ(query_value(r, "testid"), "X1");
        EXPECT_EQ(query_value(r, "ps"), "說明");
    }
    EXPECT_EQ(progress, QStringList({"正在儲存 1/1 資料.."}));
    EXPECT_EQ(c().L_save->text(), "");
    EXPECT_EQ(notifier.messages, QStringList({QString::fromUtf16(kSaveDoneMessage)}));
}

// In the program's own face: the name line with the longest names, and the status line while
// the last of a hundred questions is saved.
TEST_F(AuthoringWindowTest, EveryLabelShowsWholeWithLongNamesAndTheLastQuestionsSave) {
    ProgramLook look;
    for (const QString& name : long_teacher_names()) {
        SCOPED_TRACE(name.toStdString());
        // The window from SetUp was built with another name, so a new one is made from the same
        // setup after the name has changed.
        delete window.data();
        exam.teacher_name = name;
        window = new TestAuthoringWindow(authoring);
        EXPECT_EQ(c().L_name->text(), teacher_name_line(name));
        expect_labels_whole(*window);
    }
    // Both servers return the hundred questions, so that the status line reaches 100/100, its
    // longest text here.
    for (const char* host : {"h1/test75.asp", "h2/test75.asp"}) server.serve(host, FixturePage::ok(reply_page("load", "d", 100)));
    c().T_testID->setText("X1");
    c().C_ok->click();
    ASSERT_EQ(window->questions().count(), 100);
    bool seen = false;
    RunWhen last([&] { return c().L_save->text() == "正在儲存 100/100 資料.."; }, [&] {
        seen = true;
        expect_labels_whole(*window);
    });
    c().C_save->click();
    // Without this check the test would pass even if the status line never reached that text and
    // no label was measured.
    EXPECT_TRUE(seen);
}

TEST_F(AuthoringWindowTest, AFailedConfirmationKeepsTheSaveHidden) {
    // One server fails outright and the other refuses the test. The user gets a single message for
    // the two, and saving stays out of reach.
    server.serve("h1/test75.asp", FixturePage::error(500));
    server.serve("h2/test75.asp", FixturePage::ok(reply_page("error", "", 0)));
    c().C_ok->click();
    EXPECT_EQ(notifier.messages, QStringList({QString::fromUtf16(kTestRefusedMessage)}));
    EXPECT_FALSE(c().C_save->isVisibleTo(window));
}

TEST_F(AuthoringWindowTest, ClicksWhileARequestWaitsStartNoOther) {
    // The slow reply keeps the confirmation waiting, which leaves time for the further clicks made
    // by the watcher below.
    server.serve("h1/test75.asp", FixturePage::slow(reply_page("create", "", 0), 300));
    RunWhen during([&] { return !server.requests.isEmpty(); }, [&] {
        c().C_ok->click();
        emit c().T_testPass->returnPressed();
    });
    c().C_ok->click();
    // Two requests are those of the first click, one for each server. The button and the return
    // key pressed during the wait added none, and there is just one message.
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_EQ(notifier.messages, QStringList({QString::fromUtf16(kTestConfirmedMessage)}));
}

TEST_F(AuthoringWindowTest, ClosingDuringAWaitEndsTheConfirmation) {
    server.serve("h1/test75.asp", FixturePage::slow(reply_page("load", "d", 2), 300));
    // Deletes the window while its own confirm_test is still waiting further up the stack. When
    // the wait ends, the method has to notice this and return without touching its members.
    RunWhen during([&] { return !server.requests.isEmpty(); }, [&] { delete window.data(); });
    window->confirm_test();
    EXPECT_TRUE(window.isNull());
    // A reply that arrives for a closed window must not be reported.
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(AuthoringWindowTest, PreviewsTheSelectedQuestionInTheMainWindow) {
    confirm_dialog([](const PracticeSettingsControls& d) {
        d.T_tme->setText("930");
        d.T_trd->setText("45");
    });
    c().C_add->click();
    confirm_dialog([](const PracticeSettingsControls& d) { d.Chk_rnd->setChecked(true); });
    c().C_add->click();

    // Neither click may reach the preview: the first has no question selected, and question 2 has
    // a random date, so there is no fixed day to show.
    c().C_showK->click();  // nothing selected
    click_row(2);
    c().C_showK->click();  // a random date
    EXPECT_TRUE(previews.empty());

    click_row(1);
    // Set after the questions were entered, to show that the preview starts from the current
    // settings and replaces just the values the question holds.
    settings.practice_strategy_allowed = true;
    c().C_showK->click();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].practice_date, "A10801");
    // The time was typed as 930 and is filled up to four digits.
    EXPECT_EQ(previews[0].practice_time, "0930");
    EXPECT_EQ(previews[0].practice_prod, "tx5");
    EXPECT_EQ(previews[0].practice_pre_bars, 600);
    EXPECT_EQ(previews[0].practice_trade_bars, 45);
    EXPECT_TRUE(previews[0].practice_strategy_allowed);  // the other settings stay
    // The preview also changes the shared settings, not just the copy handed to the callback.
    EXPECT_EQ(settings, previews[0]);
}

}  // namespace authoring_window_test
