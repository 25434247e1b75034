/*
 * Starts real main windows over a test installation and checks what stage two and closing leave
 * behind in the bars, the chart widgets, the settings table and the backup file. A test changes
 * the databases first, then calls start(), which loads the window and runs stage two, and reads
 * the tables or files again after close(). What the window reports goes to a notifier shared by
 * all windows of one test, so an empty list means a start without complaint. The last two tests
 * call plain functions and need no window.
 */
#include "app/ui/main_window.h"

#include "app/stage_two.h"
#include "app/ui/debug_panel.h"
#include "chart/ui/chart_area.h"
#include "common/basic_number.h"
#include "common/text_file.h"
#include "installation_fixture.h"
#include "qt_app.h"

#include <QComboBox>
#include <QLabel>

namespace {

class RecordingNotifier : public kavo::Notifier {
public:
    void message(const QString& text, const QString&) override { messages << text; }
    QStringList messages;
};

class MainWindowTest : public InstallationFixture {
protected:
    kavo::SettingsTable table() { return kavo::SettingsTable(open("qupon.fan")); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; a failed load
    // is recorded and stage two is still tried.
    std::unique_ptr<kavo::MainWindow> start() {
        auto window = std::make_unique<kavo::MainWindow>(root.path(), config, notifier);
        EXPECT_TRUE(window->load());
        window->start_stage_two();
        return window;
    }
    // The window takes this at construction. Windows are locals of the test bodies, so they are
    // gone before this member is.
    RecordingNotifier notifier;
};

}  // namespace

TEST_F(MainWindowTest, StageTwoLoadsTheBarsOfThisCopy) {
    auto window = start();
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window->bars().base_bars.count, 120);
    EXPECT_EQ(window->bars().display_bars.count, 120);
    EXPECT_EQ(window->bars().view.view_last_bar, 120);
    EXPECT_EQ(window->product().code, QStringLiteral("TX"));
    // The label is the caption without its code, and the space after the code stays in front.
    EXPECT_EQ(window->chart().product_label()->text(), QStringLiteral(" 台指期"));
    EXPECT_EQ(window->chart().product_combo()->count(), 12);
    EXPECT_EQ(window->chart().product_combo()->currentText(), QStringLiteral("TX 台指期"));
    // isVisibleTo asks whether the label would show if the window did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("L_starting"))->isVisibleTo(window.get()));
    // The copy's product row is added on its first start.
    auto row = table().read(QStringLiteral("prod1"));
    ASSERT_TRUE(row->has_value());
    EXPECT_EQ((*row)->username, QStringLiteral("TX 台指期"));
}

TEST_F(MainWindowTest, MissingServerBaseClosesTheWindow) {
    for (const char* key : {"site1", "site2"}) {
        SCOPED_TRACE(key);
        auto db = open("qupon.fan");
        auto del = db.prepare(QStringLiteral("DELETE FROM url WHERE site_no = ?"));
        del->bind(1, key);
        ASSERT_TRUE(del->run().ok());
        // Both rounds share the notifier, and the exact comparison below would fail on a message
        // left from the first.
        notifier.messages.clear();
        auto window = start();
        EXPECT_EQ(notifier.messages, QStringList{QStringLiteral("網址資料庫錯誤，請聯絡服務人員!!")});
        EXPECT_EQ(window->bars().base_bars.count, 0);
        // Puts the row back, so the second round lacks only site2.
        ASSERT_TRUE(table().save(QLatin1String(key), {QStringLiteral("http://127.0.0.1:1/"), {}, {}, {}}).ok());
    }
}

TEST_F(MainWindowTest, ClosingSavesThePaneCodesAndTheBackup) {
    // Differs from the 000102 that a window without this row leaves, so the value read after
    // closing is the one set here.
    ASSERT_TRUE(table().save(QStringLiteral("pt"), {QStringLiteral("010313"), {}, {}, {}}).ok());
    ASSERT_TRUE(table().save(QStringLiteral("ksave"), {QStringLiteral("Y"), {}, {}, {}}).ok());
    {
        // The block ends the use of this database before the window starts. Three bars remain,
        // which fixes the size of the backup.
        auto db = open("qupon1.fan");
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM ts5 WHERE rowid > 3")).ok());
    }
    auto window = start();
    window->close();
    EXPECT_EQ((*table().read(QStringLiteral("pt")))->url, QStringLiteral("010313"));
    const auto lines = kavo::read_values(folder() + QStringLiteral("/ksave5TX.dat"), kavo::CodePage::big5());
    ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
    // Three bars in 24 lines make eight values for each bar.
    ASSERT_EQ(lines->size(), 24);
    // Newest first: the third bar's time leads.
    auto db = open("qupon1.fan");
    auto newest = db.prepare(QStringLiteral("SELECT stk_date, stk_hhmm, stk_c FROM ts5 ORDER BY stk_date DESC, stk_hhmm DESC"));
    ASSERT_TRUE(*newest->step());
    EXPECT_EQ(lines->at(0), newest->text(0));
    EXPECT_EQ(lines->at(1), newest->text(1));
    // The column is read as a double and narrowed to float first, because the file holds the
    // digits of single precision.
    EXPECT_EQ(lines->at(5), kavo::single_text(float(newest->real(2))));
}

// The test sets neither ksave nor pt, so this is how an untouched installation closes.
TEST_F(MainWindowTest, ClosingWithoutBackupWritesNone) {
    auto window = start();
    window->close();
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/ksave5TX.dat")));
    EXPECT_EQ((*table().read(QStringLiteral("pt")))->url, QStringLiteral("000102"));
}

TEST(StageTwo, ProductRows) {
    struct Case {
        const char* code;
        const char* caption;
        const char* label;
    };
    const Case cases[] = {
        {"TX", "TX 台指期", " 台指期"},
        {"TXA", "TXA 台指期A", " 台指期A"},
        {"NK", "NK 日經225", " 日經225"},
        {"tx", "tx", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kavo::product_label(QLatin1String(c.code), QString::fromUtf8(c.caption)), QString::fromUtf8(c.label));
    }
    const QStringList items = kavo::full_product_items();
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[3], QStringLiteral("MTX 小台指期"));
    EXPECT_EQ(items[4], QStringLiteral("TXA 台指期A"));
    EXPECT_EQ(items[11], QStringLiteral("DAX 德國指數"));
    // Without its code the caption still has 12 characters, the leading space included; the label
    // is cut to 10.
    EXPECT_EQ(kavo::product_label(QStringLiteral("DJ"), QStringLiteral("DJ 小道瓊與其他很長的名稱")).size(), 10);
}

TEST(EndOfDay, OnlyTheSecondOfSix) {
    // The arguments are hour, minute and second: one case shares the minute but not the second,
    // and 18:00 rules out a twelve-hour reading.
    EXPECT_TRUE(kavo::is_end_of_day(6, 0, 0));
    EXPECT_FALSE(kavo::is_end_of_day(5, 59, 59));
    EXPECT_FALSE(kavo::is_end_of_day(6, 0, 59));
    EXPECT_FALSE(kavo::is_end_of_day(18, 0, 0));
}
