// The message windows offscreen against an in-test page server: F_msg's controls, its program
// choice, its list in the chosen width and size, the doorbell and its closing while it waits;
// F_cust's controls and its send; the main window's panel in P_msg.
#include "messages/ui/instant_message_window.h"
#include "messages/ui/message_lamp.h"
#include "messages/ui/message_panel_view.h"
#include "messages/ui/message_sender_window.h"

#include "message_fixture.h"
#include "strategy/program/program_file.h"
#include "support/dialog_host.h"
#include "support/loopback_http_server.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/scripted_answers.h"
#include "support/utf8.h"
#include "support/window_click.h"
#include "widgets/twips.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

using namespace kavo;
using message_fixture::kToday;
using message_fixture::kTodayKey;
using message_fixture::message_page;
using message_fixture::query_of;
using message_fixture::WorkingBase;

namespace message_windows_test {

// Drives two message windows and a panel through the controls they expose, against a loopback
// server that answers with pages the test has prepared. Each fixture fills a setup struct with
// pointers and lambdas into its own members, so a test sets a member before a click and reads what
// the click left in it afterwards. A page has to be served before the click that asks for it. A
// plain click returns once its request is finished, so results are checked right after it; tests
// that act during the wait pair a slow page with RunWhen.
const QString kDownload = u("msg_download.asp");

QStringList list_lines(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

QStringList combo_items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// The demo's messages of a day: the longest runs over several lines of either list.
QList<QStringList> demo_messages() {
    return {{u("1"), u("08:45:00"), u("早安！均線交叉範例今日照常運作，開盤前請確認報價連線正常。")},
            {u("2"), u("09:05:00"), u("5 根均線向上穿越 20 根均線，策略轉為多單，停損 30 點。")},
            {u("3"), u("10:30:00"),
             u("盤中震盪加劇，均線可能反覆交叉，策略會在短時間內多空來回進出；若今日已連續停損兩次，"
               "建議先暫停自動下單，收盤後再檢討參數，明早開盤前會再發送通知。")}};
}

// A line shows whole when its text, at the list's font and with the item's margins, is no wider
// than the list's viewport.
int line_width(const QListWidget* list, const QString& line) {
    // Qt's common style draws item text PM_FocusFrameHMargin plus one pixel in from each side,
    // hence the doubling: a metric of 2 gives 2 * (2 + 1) = 6 pixels. Without it a line could pass
    // as whole while its last character is cut.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    return QFontMetrics(list->font()).horizontalAdvance(line) + margins;
}

// Picks an entry as a user would. setCurrentText changes the index but does not emit activated,
// which Qt sends only for a user's choice, so the signal is emitted by hand after the index is
// set.
void choose(QComboBox* box, const QString& text) {
    box->setCurrentText(text);
    emit box->activated(box->currentIndex());
}

// Holds everything the window's setup points at, so these members must outlive the window. A test
// adjusts them, own_boxes above all, before it calls open(), which reads that flag once.
class InstantMessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        // The demo program on the mapped drive. The "5A-1" written here comes back as the mem key
        // of the polling request, and the file's name as its prg key.
        ASSERT_TRUE(write_program_file(base.drives, u("c:\\mirvap\\demo.rda"), QString(), u("102"), {u("017")}, u("5A-1"),
                                       CodePage::big5())
                        .ok());
    }
    // The window goes before the members it points to. If it has already deleted itself the
    // QPointer is null, and deleting null does nothing.
    void TearDown() override { delete window.data(); }
    void open() {
        InstantMessageWindowSetup s;
        s.drives = &base.drives;
        s.base_folder = u("c:\\mirvap");
        s.server_base1 = server.base();
        s.open_working = base.opener();
        s.flags = &flags;
        s.doorbell = [this] { ++rings; };
        s.notifier = own_boxes ? nullptr : &notifier;
        s.today = [] { return kToday; };
        // Stands in for the file dialog. It reads picked at the moment of the click, so a test can
        // change the choice between clicks; an empty string is a cancelled dialog.
        s.pick_program = [this](QWidget*) { return picked; };
        s.placement_refused = [this](const QString& why) { refusals << why; };
        window = new InstantMessageWindow(s);
    }
    const InstantMessageWindowControls& c() const { return window->controls(); }

    LoopbackHttpServer server;
    WorkingBase base;
    RecordingNotifier notifier;
    bool own_boxes = false;  // the window's own message boxes instead of the notifier
    FileDialogFlags flags;
    QString picked;
    int rings = 0;
    QStringList refusals;
    // Becomes null by itself when the window is destroyed, which is how the closing tests see that
    // the window has gone.
    QPointer<InstantMessageWindow> window;
};

TEST_F(InstantMessageWindowTest, DesignValuesAndPlace) {
    open();
    EXPECT_EQ(window->objectName(), u("F_msg"));
    EXPECT_EQ(window->windowTitle(), u("即時訊息"));
    EXPECT_EQ(combo_items(c().Cb_size), (QStringList{u("9"), u("10"), u("11"), u("12"), u("14"), u("16"), u("18"), u("20")}));
    EXPECT_EQ(c().Cb_size->currentText(), u("10"));
    EXPECT_EQ(combo_items(c().Cb_tnum), (QStringList{u("20"), u("30"), u("40"), u("50"), u("60"), u("70"), u("80")}));
    EXPECT_EQ(c().Cb_tnum->currentText(), u("50"));
    EXPECT_EQ(c().C_start->text(), u("開始"));
    EXPECT_EQ(c().C_open->text(), u(".."));
    EXPECT_EQ(c().Label1->text(), u("策略程式"));
    EXPECT_EQ(c().Label2->text(), u("字體"));
    EXPECT_EQ(c().Label3->text(), u("折行"));
    EXPECT_FALSE(c().Timer1->isActive());
    EXPECT_EQ(c().Shp1->fill(), QColor(255, 255, 255));
    const std::pair<const QObject*, const char*> names[] = {
        {c().T_prg, "T_prg"}, {c().List1, "List1"}, {c().Cb_tnum, "Cb_tnum"}, {c().Shp1, "Shp1"}};
    for (const auto& [object, name] : names) EXPECT_EQ(object->objectName(), u(name));
    EXPECT_EQ(c().List1->geometry().top(), to_pixels(360));
    // QRect's bottom() is top + height - 1, so one is added to compare it with a height: a list
    // that ends at the edge of a 400 pixel window has bottom() 399.
    EXPECT_EQ(c().List1->geometry().bottom() + 1, window->height());
    window->show();
    // The list has to follow the window in both directions, keeping its top and reaching the new
    // right and bottom edges.
    window->resize(800, 400);
    EXPECT_EQ(c().List1->width(), 800);
    EXPECT_EQ(c().List1->geometry().bottom() + 1, 400);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The place is compared only when the window reported no refusal through placement_refused,
    // since a refused placement may leave it elsewhere.
    if (refusals.isEmpty()) {
        EXPECT_EQ(window->pos(), kInstantMessageScreenPlace);
    }
}

// The list's sideways extent once made its scroll bar come and go for ever, and the window stopped
// answering as soon as it showed.
TEST_F(InstantMessageWindowTest, TheShownListSettles) {
    open();
    window->show();
    // The condition can only be met if control returns to the test between events, so a list that
    // lays itself out endlessly fails here.
    EXPECT_TRUE(pump_until([&] { return c().List1->horizontalScrollBar()->isVisible(); }));
    // The bar's maximum plus the viewport's width is the list's whole extent. The check asks for
    // an extent of at least 1000 pixels: with a viewport of 600 the maximum must be 400 or more.
    EXPECT_GE(c().List1->horizontalScrollBar()->maximum(), 1000 - c().List1->viewport()->width());
}

// At its first size the window shows each line of the default wrap width and size whole; for a
// wider choice the list scrolls sideways to the end of the longest.
TEST_F(InstantMessageWindowTest, TheLinesShowWholeAtTheFirstSizeAndScrollToTheirEndWhenWider) {
    open();
    window->show();
    server.serve(kDownload, FixturePage::ok(message_page(demo_messages())));
    c().C_start->click();
    // Three messages make four lines at width 50: the first two fit on one line each, the third
    // has 73 characters and is cut into 50 and 23. The assertion stops the test here, as the width
    // checks below would pass on an empty list.
    ASSERT_TRUE(pump_until([&] { return c().List1->count() == 4; })) << c().List1->count();
    EXPECT_EQ(c().List1->font().pointSize(), 10);
    EXPECT_GE(window->width(), to_pixels(8025 - 130));
    for (const QString& line : list_lines(c().List1)) {
        EXPECT_LE(line_width(c().List1, line), c().List1->viewport()->width()) << line.toStdString();
    }
    // At 80 the third message's 73 characters fit on one line, and size 20 then makes that line
    // wider than the window.
    choose(c().Cb_tnum, u("80"));
    choose(c().Cb_size, u("20"));
    QScrollBar* across = c().List1->horizontalScrollBar();
    int widest = 0;
    EXPECT_TRUE(pump_until([&] {
        // Measured afresh on each pass, because the width depends on the list's current font and
        // lines. The far end is reachable when maximum plus viewport width covers the widest line:
        // a 1500 pixel line in a 500 pixel viewport needs a maximum of at least 1000.
        widest = 0;
        for (const QString& line : list_lines(c().List1)) widest = std::max(widest, line_width(c().List1, line));
        return across->isVisible() && across->maximum() + c().List1->viewport()->width() >= widest;
    })) << across->maximum() << " " << widest;
    // Shows that scrolling was really needed; with a line that fits, the condition above would say
    // little about reaching its end.
    EXPECT_GT(widest, c().List1->viewport()->width());
}

TEST_F(InstantMessageWindowTest, TheChosenFileShowsItsNameCutToFortySix) {
    open();
    // Sixty characters before the extension: the extension is dropped and the first 46 characters
    // of the name are kept.
    picked = u("c:\\mirvap\\") + QString(60, u'n') + u(".rda");
    c().C_open->click();
    EXPECT_TRUE(flags.open_mode);
    EXPECT_EQ(c().T_prg->text(), QString(46, u'n'));
    // A name typed in the dialog without an extension.
    picked = u("c:\\mirvap\\ab");
    c().C_open->click();
    EXPECT_EQ(c().T_prg->text(), u("ab"));
    // A cancelled dialog leaves the earlier name in T_prg instead of clearing it.
    picked.clear();
    c().C_open->click();
    EXPECT_EQ(c().T_prg->text(), u("ab"));
}

TEST_F(InstantMessageWindowTest, PollingListsRingsAndLocksTheProgram) {
    open();
    picked = u("c:\\mirvap\\demo.rda");
    c().C_open->click();
    // 120 characters with a different letter in each stretch, so that a cut in the wrong place
    // shows in the expected lines.
    const QString long_text = QString(50, u'x') + QString(50, u'y') + QString(20, u'z');
    server.serve(kDownload, FixturePage::ok(message_page({{u("1"), u("0901"), u("短")}, {u("2"), u("0902"), long_text}})));
    c().C_start->click();
    ASSERT_EQ(server.requests.size(), 1);
    // seq=0 goes out while the table holds no message yet. The program's name is sent without
    // folder or extension.
    EXPECT_EQ(query_of(server.requests[0]), u("mem=5A-1&prg=demo&dte=") + kTodayKey + u("&seq=0"));
    EXPECT_EQ(c().C_start->text(), u("中止"));
    // While polling runs the program can be neither picked nor typed, so the requests keep to the
    // one they started with; stopping enables both again.
    EXPECT_FALSE(c().C_open->isEnabled());
    EXPECT_FALSE(c().T_prg->isEnabled());
    EXPECT_TRUE(c().Timer1->isActive());
    // One ring for the reply, although it brought two messages.
    EXPECT_EQ(rings, 1);
    // The newest message comes first, but the pieces of one message stay in reading order. The 120
    // characters are cut into 50, 50 and 20, and the pieces after the first are set in by eight
    // blanks.
    EXPECT_EQ(list_lines(c().List1), (QStringList{u("#2  0902  ") + QString(50, u'x'), u("        ") + QString(50, u'y'),
                                                  u("        ") + QString(20, u'z'), u("#1  0901  短")}));
    EXPECT_EQ(c().List1->font().pointSize(), 10);

    // Another width and size: the list again from the table, without a request.
    choose(c().Cb_tnum, u("80"));
    choose(c().Cb_size, u("14"));
    EXPECT_EQ(server.requests.size(), 1);
    // At width 80 the first line takes all 50 x and 30 y, which leaves 20 y and 20 z for the
    // second.
    EXPECT_EQ(list_lines(c().List1), (QStringList{u("#2  0902  ") + QString(50, u'x') + QString(30, u'y'),
                                                  u("        ") + QString(20, u'y') + QString(20, u'z'), u("#1  0901  短")}));
    EXPECT_EQ(c().List1->font().pointSize(), 14);

    c().C_start->click();
    EXPECT_EQ(c().C_start->text(), u("開始"));
    EXPECT_TRUE(c().C_open->isEnabled());
    EXPECT_TRUE(c().T_prg->isEnabled());
    EXPECT_FALSE(c().Timer1->isActive());
    // Stopping ends the polls but keeps the three lines on show.
    EXPECT_EQ(c().List1->count(), 3);
}

TEST_F(InstantMessageWindowTest, AnOutageIsOneNoticeOverTheWindowWhileThePollsAndClicksGoOn) {
    DialogHost dialogs;  // a modal box would fail the test here instead of waiting
    own_boxes = true;
    open();
    window->show();
    server.serve(kDownload, FixturePage::error(503));
    c().C_start->click();
    // The click has already returned with the box still up, so the notice does not hold its
    // caller. Looking among the window's children also shows that the box belongs to this window.
    const QList<QMessageBox*> notices = window->findChildren<QMessageBox*>();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0]->isVisible());
    EXPECT_EQ(notices[0]->text(), u("Error: 503: Service Unavailable"));
    EXPECT_FALSE(window->model().requesting());

    // The tick is called directly so that the test need not wait for the timer. With the request
    // of the first click the two ticks make three requests, all refused, and still one box.
    window->model().tick();  // Timer1
    window->model().tick();  // Timer1
    EXPECT_EQ(server.requests.size(), 3);
    EXPECT_EQ(window->findChildren<QMessageBox*>().size(), 1);
    // QPushButton::click() would reach the button even behind a modal box, so it could not show
    // that the window still takes clicks.
    window_click(*c().C_start);
    EXPECT_EQ(c().C_start->text(), u("開始"));
}

TEST_F(InstantMessageWindowTest, TheLampIsRedWhileARequestWaits) {
    open();
    // A reply with the single record 999 brings no message, so the doorbell stays silent.
    server.serve(kDownload, FixturePage::slow(message_page({{u("999"), u(""), u("")}}), 300));
    QColor during;
    // Has to exist before the click, which does not return until the reply is in. The lamp's
    // colour is taken while the request is out; if that never happened, during would stay an
    // invalid colour and the comparison would fail.
    RunWhen look([&] { return server.requests.size() == 1; }, [&] { during = c().Shp1->fill(); });
    c().C_start->click();
    EXPECT_TRUE(look.done());
    EXPECT_EQ(during, QColor(255, 0, 0));
    EXPECT_EQ(c().Shp1->fill(), QColor(255, 255, 255));
    EXPECT_EQ(rings, 0);
}

// Closing during a wait must not destroy the window under the request that is still using it. The
// window goes once that has unwound, with no message shown and nothing of the reply stored.
TEST_F(InstantMessageWindowTest, ClosedWhileARequestWaitsItGoesAfterwardsWithoutABox) {
    open();
    window->show();
    server.serve(kDownload, FixturePage::slow(message_page({{u("1"), u("0901"), u("a")}}), 2000));
    RunWhen close([&] { return server.requests.size() == 1; }, [&] { window->close(); });
    // Clicked from the event loop, as a user clicks.
    QTimer::singleShot(0, c().C_start, &QPushButton::click);
    EXPECT_TRUE(pump_until([&] { return window.isNull(); }));
    EXPECT_TRUE(close.done());
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_TRUE(base.rows().isEmpty());
}

TEST_F(InstantMessageWindowTest, ClosedIdleItGoes) {
    open();
    window->show();
    window->close();
    // Pumped rather than checked at once, since the deletion may need a turn of the event loop
    // after close() returns.
    EXPECT_TRUE(pump_until([&] { return window.isNull(); }));
}

// ---- F_cust ----------------------------------------------------------------------------------

class MessageSenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listening()); }
    void TearDown() override { delete window.data(); }
    void open() {
        MessageSenderWindowSetup s;
        s.drives = &drives;
        s.base_folder = u("c:\\mirvap");
        s.server_base1 = server.base();
        s.member_code = u("ABC-1");
        s.flags = &flags;
        s.notifier = &notifier;
        s.asker = &asker;
        s.today = [] { return kToday; };
        s.pick_program = [this](QWidget*) { return picked; };
        window = new MessageSenderWindow(s);
    }
    const MessageSenderWindowControls& c() const { return window->controls(); }

    LoopbackHttpServer server;
    QTemporaryDir root;
    // Built from root's path, so root has to stay declared before it; members are initialised in
    // the order of declaration.
    DriveMapper drives{root.path()};
    RecordingNotifier notifier;
    ScriptedAsker asker;
    FileDialogFlags flags;
    QString picked;
    QPointer<MessageSenderWindow> window;
};

TEST_F(MessageSenderWindowTest, ControlsAndASendThatKeepsTheTexts) {
    open();
    EXPECT_EQ(window->objectName(), u("F_cust"));
    EXPECT_EQ(c().Label8->text(), u("----------------- 即時訊息發送 -----------------"));
    EXPECT_EQ(c().Label9->text(), u("策略程式"));
    EXPECT_EQ(c().C_prg_sel2->text(), u(".."));
    EXPECT_EQ(c().C_msg->text(), u("送出訊息"));
    EXPECT_EQ(c().C_cls->text(), u("清除內容"));
    EXPECT_EQ(c().T_msg->size(), twips(0, 0, 3255, 1935).size());
    EXPECT_EQ(c().T_msg->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    picked = u("c:\\mirvap\\趨勢.rda");
    c().C_prg_sel2->click();
    EXPECT_TRUE(flags.open_mode);
    EXPECT_EQ(c().T_prg2->text(), u("趨勢"));

    server.serve(u("msg_upload.asp"), FixturePage::ok(message_page({{u("ok")}})));
    c().T_msg->setPlainText(u("多單出場\n明日再見"));
    // The answer must be in place before the click, because the question is asked within it.
    asker.answers = {ScriptedAsker::Answer::yes};
    c().C_msg->click();
    ASSERT_EQ(server.requests.size(), 1);
    // Texts go out as percent-encoded UTF-8, three bytes for each of these characters, and the
    // line break as a single %0A without a carriage return.
    EXPECT_EQ(query_of(server.requests[0]),
              u("mem=ABC-1&prg=%E8%B6%A8%E5%8B%A2&dte=") + kTodayKey +
                  u("&msg=%E5%A4%9A%E5%96%AE%E5%87%BA%E5%A0%B4%0A%E6%98%8E%E6%97%A5%E5%86%8D%E8%A6%8B"));
    EXPECT_EQ(notifier.messages, QStringList{u("傳送完成!!")});
    EXPECT_EQ(c().T_msg->toPlainText(), u("多單出場\n明日再見"));
    EXPECT_EQ(c().T_prg2->text(), u("趨勢"));

    // Clearing empties the message only and keeps the program's name. A send with no text then
    // ends in a notice, and the request count stays at one.
    c().C_cls->click();
    EXPECT_TRUE(c().T_msg->toPlainText().isEmpty());
    EXPECT_EQ(c().T_prg2->text(), u("趨勢"));
    c().C_msg->click();
    EXPECT_EQ(notifier.messages.last(), u("無任何訊息資料!!"));
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(MessageSenderWindowTest, ClosedWhileASendWaits) {
    open();
    window->show();
    server.serve(u("msg_upload.asp"), FixturePage::slow(message_page({{u("ok")}}), 2000));
    c().T_msg->setPlainText(u("x"));
    asker.answers = {ScriptedAsker::Answer::yes};
    // Closes the window between the request's arrival and its delayed reply; the completion notice
    // of the normal send must then not appear.
    RunWhen close([&] { return server.requests.size() == 1; }, [&] { window->close(); });
    QTimer::singleShot(0, c().C_msg, &QPushButton::click);
    EXPECT_TRUE(pump_until([&] { return window.isNull(); }));
    EXPECT_TRUE(close.done());
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// ---- P_msg -----------------------------------------------------------------------------------

class MessagePanelViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        frame.setObjectName(u("P_msg"));
        frame.setGeometry(twips(0, 0, 3915, 5235, PixelFraction::dropped));
        MessagePanelSetup s;
        s.server_base1 = [this] { return server.base(); };
        s.open_working = base.opener();
        // The author code is sent as the mem key, where the message window sends the code from the
        // program file.
        s.author_code = [] { return u("9C"); };
        s.program_name = [this] { return program; };
        s.doorbell = [this] { ++rings; };
        s.notifier = &notifier;
        s.today = [] { return kToday; };
        view = std::make_unique<MessagePanelView>(s, frame);
    }
    const MessagePanelControls& c() const { return view->controls(); }

    LoopbackHttpServer server;
    WorkingBase base;
    RecordingNotifier notifier;
    QString program;
    int rings = 0;
    QFrame frame;
    // Declared last and so destroyed first, while the frame that parents its controls and the
    // notifier it points to still exist.
    std::unique_ptr<MessagePanelView> view;
};

TEST_F(MessagePanelViewTest, DesignPlacesAboveTheStrategyRows) {
    EXPECT_EQ(c().C_start->text(), u("接  收  即  時  訊  息"));
    // The start button is disabled until enable_start(true), so the tests that receive messages
    // call that before they click.
    EXPECT_FALSE(c().C_start->isEnabled());
    EXPECT_EQ(c().C_msgclr->text(), u("清除"));
    EXPECT_EQ(c().C_start->parent(), &frame);
    EXPECT_EQ(c().C_start->geometry(), twips(180, 1620, 2595, 315, PixelFraction::dropped));
    EXPECT_EQ(c().C_msgclr->geometry(), twips(2820, 1620, 615, 315, PixelFraction::dropped));
    EXPECT_EQ(c().Shp2->geometry(), twips(3540, 1680, 255, 195, PixelFraction::dropped));
    EXPECT_EQ(c().Shp2->fill(), QColor(255, 255, 255));
    EXPECT_EQ(c().List1->geometry().top(), to_pixels(1980, PixelFraction::dropped));
    EXPECT_LE(c().List1->geometry().bottom(), to_pixels(3500, PixelFraction::dropped));
    EXPECT_EQ(c().List1->width(), frame.width());
    EXPECT_FALSE(c().Timer5->isActive());
    EXPECT_EQ(c().List1->objectName(), u("List1"));
    view->enable_start(true);
    EXPECT_TRUE(c().C_start->isEnabled());
    view->enable_start(false);
    EXPECT_FALSE(c().C_start->isEnabled());
}

TEST_F(MessagePanelViewTest, ReceivingListsInThirtyEightColumnsAndClearKeepsTheTable) {
    view->enable_start(true);
    // A character of two bytes in Big5, which takes two columns: twenty of them need 40, so 19
    // fill the 38 columns and the last goes to a line of its own.
    const QChar wide(0x8A0A);
    server.serve(kDownload, FixturePage::ok(message_page({{u("1"), u("0901"), QString(40, u'a')},
                                                         {u("2"), u("0902"), QString(20, wide)}})));
    c().C_start->click();
    // With no program loaded the request carries "-" as its program, and the stored rows carry the
    // same mark.
    EXPECT_EQ(query_of(server.requests[0]), u("mem=9C&prg=-&dte=") + kTodayKey + u("&seq=0"));
    EXPECT_EQ(c().C_start->text(), u("關  閉  即  時  訊  息"));
    EXPECT_TRUE(c().Timer5->isActive());
    EXPECT_EQ(rings, 1);
    EXPECT_EQ(list_lines(c().List1),
              (QStringList{u("#2  0902"), u("      ") + QString(19, wide), u("      ") + QString(1, wide), u("#1  0901"),
                           u("      ") + QString(38, u'a'), u("      aa")}));
    ASSERT_EQ(base.rows().size(), 2);
    EXPECT_EQ(base.rows()[0].prg, u("-"));

    c().C_msgclr->click();
    EXPECT_EQ(c().List1->count(), 0);
    server.serve(kDownload, FixturePage::ok(message_page({{u("999"), u(""), u("")}})));
    // QTimer's timeout is a private signal, and the empty braces supply its private argument.
    // Emitting it runs one poll without waiting for the interval.
    c().Timer5->timeout({});
    // The reply brought nothing new, yet all six lines are back: the poll lists from the table,
    // which the clear button left alone. The doorbell does not ring for them again.
    EXPECT_EQ(c().List1->count(), 6);
    EXPECT_EQ(rings, 1);

    c().C_start->click();
    EXPECT_EQ(c().C_start->text(), u("接  收  即  時  訊  息"));
    EXPECT_FALSE(c().Timer5->isActive());
}

// The panel at its width in the main window, its list at the height that makes its vertical scroll
// bar show: every line whole, and no sideways scroll bar. The widest lines the wrap makes are among
// them: 37 single-byte characters and a double-byte one, and 38 of the widest single-byte one.
TEST_F(MessagePanelViewTest, EveryLineShowsWholeBesideTheScrollBar) {
    view->enable_start(true);
    QList<QStringList> messages = demo_messages();
    // The trailing x forces a second piece, which proves that the cut falls right after the wide
    // character. That character starts in column 38, so the piece is 39 columns wide, one more
    // than the nominal width.
    messages << QStringList{u("4"), u("11:00:00"), QString(37, u'W') + QChar(0x570B) + u("x")}
             << QStringList{u("5"), u("11:01:00"), QString(38, u'@') + u("x")};
    server.serve(kDownload, FixturePage::ok(message_page(messages)));
    // isVisible() is false for a child of a hidden parent, so without this the wait for the scroll
    // bar could not succeed.
    frame.show();
    c().C_start->click();
    EXPECT_TRUE(pump_until([&] { return c().List1->verticalScrollBar()->isVisible(); }));
    ASSERT_GT(c().List1->count(), 10);
    EXPECT_EQ(c().List1->width(), to_pixels(3915, PixelFraction::dropped));
    for (const QString& line : list_lines(c().List1)) {
        EXPECT_LE(line_width(c().List1, line), c().List1->viewport()->width()) << line.toStdString();
    }
    // A maximum of zero means that no part of the content lies outside the viewport sideways.
    EXPECT_EQ(c().List1->horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(c().List1->horizontalScrollBar()->isVisible());
    // Narrowed, not made smaller, while that does.
    EXPECT_EQ(c().List1->font().pointSize(), 9);
}

}  // namespace message_windows_test
