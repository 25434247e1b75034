/*
 * Checks what a running strategy writes, shows, sends and plays through the main window. The first
 * tests call the stamping and file functions alone; the others go through the window's strategy
 * panel. Those begin with start(), which saves the alarm switches, opens the window and then
 * replaces the panel's clock and SMS sender. From there a test moves time by changing now, finds
 * texted messages in sms and reads what the user was told from notifier. Order files are compared
 * as raw Big5 bytes.
 */
#include "orders/order_log.h"

#include "platform/settings_table.h"
#include "app/ui/debug_panel.h"
#include "app/ui/main_window.h"
#include "app/ui/strategy_panel.h"
#include "chart/ui/chart_area.h"
#include "common/roc_date.h"
#include "support/file_size_limit.h"
#include "support/main_window_fixture.h"
#include "platform/item_file.h"
#include "support/qt_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>

namespace {

// The main window of a fresh installation, with the alarm switches of setting errstr.
class RunOutputsTest : public MainWindowFixture {
protected:
    // The switches are saved in an inner scope, so the table is closed before the window starts.
    // The replacements come last because the panel exists only once the window does.
    void start(const char* alarms = "0000000") {
        {
            kavo::SettingsTable table(open("qupon.fan"));
            ASSERT_TRUE(table.save(QStringLiteral("errstr"), {QLatin1String(alarms), {}, {}, {}}).ok());
        }
        start_window();
        // A failed ASSERT inside start_window() returns only from that function; without this
        // check the next line could use a panel that does not exist.
        if (HasFatalFailure()) return;
        // The lambda reads now at each call, so a test that changes now moves the panel's time
        // without a new clock.
        panel().outputs.clock = [this] { return now; };
        panel().outputs.send_system_sms = [this](const QString& text) { sms << text; };
    }
    kavo::StrategyPanel& panel() { return *window->strategy_panel(); }
    kavo::StrategyPanel& host() { return panel(); }
    QString order_file() const { return folder() + QStringLiteral("/OrderInfo1_1130314.txt"); }

    QDateTime now{QDate(2024, 3, 14), QTime(9, 5, 7)};
    QStringList sms;
};

QByteArray read_all(const QString& path) {
    // A missing file and an empty one both come back as no bytes, so a test that needs the file to
    // exist must check that separately.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(OrderLog, DayStampAndFileName) {
    struct Case {
        QDate date;
        const char* day;
    };
    // The year is counted from 1911 and not padded: 2024 - 1911 = 113 gives 1130314, while 2010
    // gives 99 and a stamp of six digits. The cases stand on both sides of that change in length.
    const Case cases[] = {
        {QDate(2024, 3, 14), "1130314"},
        {QDate(2011, 12, 1), "1001201"},
        {QDate(2010, 1, 9), "990109"},
        {QDate(1999, 10, 31), "881031"},
    };
    for (const Case& c : cases) EXPECT_EQ(kavo::roc_emmdd(c.date), QLatin1String(c.day)) << c.day;
    EXPECT_EQ(kavo::order_log_file(QStringLiteral("c:\\mirvap"), QStringLiteral("2"), QDate(2024, 3, 14)),
              QStringLiteral("c:\\mirvap\\OrderInfo2_1130314.txt"));
    EXPECT_EQ(kavo::stamp_order_line(QTime(21, 0, 9), QStringLiteral("X")), QStringLiteral("21:00:09 X"));
}

TEST(OrderLog, TopRowFromTheNineteenthEntry) {
    // -1 means there is no top row to set. From 19 entries on the top index is the count less 17,
    // so 19 gives 2 and 100 gives 83.
    const std::pair<int, int> cases[] = {{0, -1}, {1, -1}, {17, -1}, {18, -1}, {19, 2}, {20, 3}, {100, 83}};
    for (const auto& [count, top] : cases) EXPECT_EQ(kavo::order_list_top_index(count), top) << count;
}

TEST(OrderLog, QuotedLinesAppendAndWhatCannotReadBackIsRefused) {
    QTemporaryDir dir;
    const kavo::DriveMapper drives(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("c")));
    const QString file = QStringLiteral("c:\\o.txt");
    ASSERT_TRUE(kavo::append_quoted_line(drives, file, QStringLiteral("09:05:07 多單"), kavo::CodePage::big5()).ok());
    ASSERT_TRUE(kavo::append_quoted_line(drives, file, QStringLiteral("09:05:08 b"), kavo::CodePage::big5()).ok());
    // A quote would end the quoted text early, a line break would split the record, and the
    // snowman has no Big5 code.
    for (const char* bad : {"a\"b", "a\nb", "a\rb", "☃"}) {
        EXPECT_FALSE(kavo::append_quoted_line(drives, file, QString::fromUtf8(bad), kavo::CodePage::big5()).ok()) << bad;
    }
    const QByteArray expected = "\"09:05:07 " + *kavo::CodePage::big5().encode(QStringLiteral("多單")) + "\"\r\n\"09:05:08 b\"\r\n";
    EXPECT_EQ(read_all(dir.path() + QStringLiteral("/c/o.txt")), expected);
    EXPECT_FALSE(kavo::append_quoted_line(drives, QStringLiteral("c:\\..\\..\\x.txt"), QStringLiteral("a"),
                                          kavo::CodePage::big5()).ok());
}

TEST_F(RunOutputsTest, OrderLinesAreStampedListedScrolledAndSavedOnlyWhenTicked) {
    start();
    QListWidget* list = window->order_list();
    ASSERT_NE(list, nullptr);
    // The stamp goes in front even though the text already starts with a date and time.
    EXPECT_EQ(host().log_order(QStringLiteral("2024/03/14 09:05:07 1 收盤價")), QStringLiteral("09:05:07 2024/03/14 09:05:07 1 收盤價"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("09:05:07 2024/03/14 09:05:07 1 收盤價"));
    EXPECT_FALSE(QFile::exists(order_file()));

    window->save_orders_box()->setChecked(true);
    EXPECT_EQ(host().log_order(QStringLiteral("全數")), QStringLiteral("09:05:07 全數"));
    now = now.addSecs(1);
    host().log_order(QStringLiteral("X"));
    const kavo::CodePage big5 = kavo::CodePage::big5();
    EXPECT_EQ(read_all(order_file()), *big5.encode(QStringLiteral("\"09:05:07 全數\"\r\n\"09:05:08 X\"\r\n")));
    // A new day writes its own file.
    now = QDateTime(QDate(2024, 3, 15), QTime(8, 45, 0));
    host().log_order(QStringLiteral("Y"));
    EXPECT_EQ(read_all(folder() + QStringLiteral("/OrderInfo1_1130315.txt")), QByteArray("\"08:45:00 Y\"\r\n"));

    // In a list of 17 rows: up to 18 entries it stays at its top; from the 19th the newest 17
    // show from the top.
    window->save_orders_box()->setChecked(false);
    window->show();  // a hidden list keeps its old viewport
    QCoreApplication::processEvents();
    const QRect placed = list->geometry();
    // Wide enough for its longest line: no scroll bar across takes a row.
    list->resize(2 * placed.width(), 17 * list->visualItemRect(list->item(0)).height() + 2 * list->frameWidth());
    QCoreApplication::processEvents();
    // Four lines are listed by now, so this adds 5 to 18.
    for (int n = list->count() + 1; n <= 18; ++n) host().log_order(QString::number(n));
    ASSERT_EQ(list->count(), 18);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    host().log_order(QStringLiteral("19"));
    EXPECT_EQ(list->verticalScrollBar()->value(), 2);
    for (int n = 20; n <= 30; ++n) host().log_order(QString::number(n));
    EXPECT_EQ(list->verticalScrollBar()->value(), 30 - 17);
    EXPECT_EQ(list->item(29)->text(), QStringLiteral("08:45:00 30"));

    // The window's list, under the message controls, holds fewer rows: the newest stays in view.
    list->setGeometry(placed);
    QCoreApplication::processEvents();
    host().log_order(QStringLiteral("31"));
    // Entry 31 has index 30. A top row of 31 - 17 = 14 would not do here, because fewer than 17
    // rows fit below it.
    const QRect newest = list->visualItemRect(list->item(30));
    // In view from top to bottom; across, the list scrolls to the end of its longest line.
    EXPECT_TRUE(newest.top() >= 0 && newest.bottom() < list->viewport()->height())
        << newest.y() << " in " << list->viewport()->height();
}

// A full disk: the order file keeps no part of the line, and the user is told once, not at every
// order; again only after a line was saved since.
TEST_F(RunOutputsTest, AnOrderLineThatCannotBeSavedIsToldOnceAndLeavesTheFileAsItWas) {
    start();
    window->save_orders_box()->setChecked(true);
    host().log_order(QStringLiteral("多單"));
    const QByteArray before = read_all(order_file());
    ASSERT_FALSE(before.isEmpty());
    // The limit lasts until the lambda returns, so each call fails to save on its own and there is
    // room again afterwards.
    auto full_disk_order = [&](const QString& line) {
        // The first line takes 17 bytes: two quotes, nine for the stamp and its space, four of
        // Big5 and two for the line end. The cap is then 20, so three bytes of the next line fit
        // and have to be taken back.
        FileSizeLimit full(rlim_t(before.size() + 3));
        ASSERT_TRUE(full.active());
        EXPECT_EQ(host().log_order(line), QStringLiteral("09:05:07 ") + line);
    };
    full_disk_order(QStringLiteral("空單"));
    full_disk_order(QStringLiteral("平倉"));
    EXPECT_EQ(read_all(order_file()), before);
    ASSERT_EQ(notifier.messages.size(), 1);
    EXPECT_TRUE(notifier.messages[0].startsWith(QStringLiteral("下單資訊無法存檔，無法寫入檔案：c:\\mirvap\\OrderInfo1_1130314.txt")))
        << notifier.messages[0].toStdString();
    // The list shows every line all the same.
    EXPECT_EQ(window->order_list()->count(), 3);

    // With room again the next line stands on its own; a later failure is told again.
    host().log_order(QStringLiteral("X"));
    EXPECT_EQ(read_all(order_file()), before + "\"09:05:07 X\"\r\n");
    const QByteArray after = read_all(order_file());
    {
        FileSizeLimit full(rlim_t(after.size()));
        host().log_order(QStringLiteral("Y"));
    }
    EXPECT_EQ(read_all(order_file()), after);
    EXPECT_EQ(notifier.messages.size(), 2);
}

TEST_F(RunOutputsTest, ARefusalShowsInTheErrorLabelAndWithoutTheAlarmSendsNothing) {
    start("0000000");
    // A broker is set so that the empty SMS list comes from the switch being off and not from a
    // missing name.
    window->broker_box()->setEditText(QStringLiteral("凱基"));
    host().position_refused(QStringLiteral("1130314 905多單建倉有誤，因目前部位仍有多單!!"));
    QLabel* label = window->chart().error_label();
    EXPECT_EQ(label->text(), QStringLiteral("1130314 905多單建倉有誤，因目前部位仍有多單!!"));
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(sms.isEmpty());
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(RunOutputsTest, WithTheOperationAlarmTheRefusalGoesBySmsAfterTheBroker) {
    start("0001000");
    window->broker_box()->setEditText(QStringLiteral("凱基"));
    host().position_refused(QStringLiteral("1130314 905空單加碼價位17000有誤!!"));
    EXPECT_EQ(sms, QStringList{QStringLiteral("凱基-1130314 905空單加碼價位17000有誤!!")});
}

TEST_F(RunOutputsTest, EveryOtherAlarmLeavesTheRefusalOutOfTheSms) {
    // Only the fourth switch is off, the one that was on alone in the test before, so none of the
    // others sends a refusal in its place.
    start("1110111");
    host().position_refused(QStringLiteral("x"));
    EXPECT_TRUE(sms.isEmpty());
    EXPECT_EQ(window->chart().error_label()->text(), QStringLiteral("x"));
}

TEST_F(RunOutputsTest, SoundsPlayFromTheWavFolderAndAMissingOneIsSilent) {
    start();
    host().play_wav(QStringLiteral("NOSUCH.WAV"));
    EXPECT_TRUE(panel().last_sound().isEmpty());
    host().play_wav(QStringLiteral("..\\..\\..\\etc\\passwd"));
    EXPECT_TRUE(panel().last_sound().isEmpty());
    host().play_wav(QStringLiteral("charge.wav"));  // names ignore case, as on the original system
    EXPECT_TRUE(panel().last_sound().endsWith(QStringLiteral("/wav/CHARGE.WAV"))) << panel().last_sound().toStdString();
    // A missing file after a played one ends the old sound and plays nothing.
    host().play_wav(QStringLiteral("NOSUCH.WAV"));
    EXPECT_TRUE(panel().last_sound().isEmpty());
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(RunOutputsTest, ClosingTheWindowEndsAWait) {
    start();
    bool ticked = false;
    // A timer of 0 fires when events are next handled, which is inside delay(), so the close
    // happens during the wait.
    QTimer::singleShot(0, window.get(), [&] {
        ticked = true;  // events keep flowing during the wait
        window->close();
    });
    // The call returns early only because the window closes; otherwise the test would sit here for
    // the whole wait.
    host().delay(600000);
    EXPECT_TRUE(ticked);
    // A closed window starts no further wait.
    host().delay(600000);
}

TEST_F(RunOutputsTest, NotesGoToTheDebugPanelAndTheBackgroundToTheNextRepaint) {
    start();
    host().debug_note(QStringLiteral("輸出熱鍵：沒有 X 顯示"));
    ASSERT_NE(window->debug_panel(), nullptr);
    EXPECT_EQ(window->debug_panel()->note(), QStringLiteral("輸出熱鍵：沒有 X 顯示"));

    host().set_chart_back_colour(128);  // dark red
    kavo::ChartArea& chart = window->chart();
    // The colour is only stored until redraw_all(); the buffer still holds the old background.
    EXPECT_NE(chart.back_buffer().pixelColor(2, 2), QColor(128, 0, 0));
    chart.redraw_all();
    EXPECT_EQ(chart.back_buffer().pixelColor(2, 2), QColor(128, 0, 0));
}

TEST_F(RunOutputsTest, ProgramsStartOnlyFromTheDrives) {
    start();
    // This path names no drive and is refused for that. The path on drive c: gets further and
    // fails because its file is missing, so the two errors differ.
    const kavo::Status refused = host().start_program(QStringLiteral("/bin/true"));
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(QStringLiteral("系統磁碟")));
    const kavo::Status missing = host().start_program(QStringLiteral("c:\\mirvap\\order.exe"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains(QStringLiteral("不存在")));
}
