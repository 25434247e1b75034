/*
 * Drives the chart's bar controller through its user actions: reload, product switch at start,
 * pick in the product box and copy of history. One loopback server plays three hosts under the
 * path prefixes h1, h2 and data, and the window and chart fakes append to one shared list, so the
 * order of signals and painting can be compared. Each action is judged by the requests made, the
 * rows in ts5, the book in memory and the product. A failed download must leave the last three as
 * they were. Downloads wait in an event loop, which lets zero-delay timers click again or destroy
 * the controller in mid-call.
 */
#include "marketdata/chart_bars.h"

#include "support/slot_of_minute_table.h"
#include "support/chart_painter_fake.h"
#include "support/installation_fixture.h"
#include "support/loopback_http_server.h"
#include "marketdata/server_page.h"

#include <QMap>
#include <QRegularExpression>
#include <QTimer>
#include <optional>

namespace {

using kavo::ChartBarsController;
using Page = FixturePage;

// Answers what the bar buttons ask and records what they tell.
class FakeWindow {
public:
    // The lambdas read the members at the time of the question, so a change of source or running
    // state during an action is seen by the controller.
    kavo::ChartBarsQueries queries() {
        return {[this] { return source; }, [this] { return running; }};
    }
    // The connections have no receiver object and last until the controller is destroyed. They
    // capture this, so the window must outlive the controller.
    void listen(ChartBarsController& c) {
        QObject::connect(&c, &ChartBarsController::online_mode_left,
                         [this](bool reset_picture) { calls << (reset_picture ? "offline+picture" : "offline"); });
        QObject::connect(&c, &ChartBarsController::progress_shown,
                         [this](bool shown) { calls << (shown ? "progress" : "no progress"); });
        QObject::connect(&c, &ChartBarsController::quote_source_selected, [this](int option) {
            calls << QStringLiteral("source %1").arg(option);
            // Acts like the real selection: the controller's next question for the source gets the
            // new value, and tests can read which host was chosen last.
            source = option;
        });
        QObject::connect(&c, &ChartBarsController::rerun_requested, [this] { calls << "rerun"; });
        QObject::connect(&c, &ChartBarsController::chart_focus_requested, [this] { calls << "focus"; });
    }

    int source = 4;
    bool running = false;
    QStringList calls;
};

// Returns the stored choice without a dialog. A choice left at its default counts as cancelled.
class FakeRangePicker : public kavo::DateRangePicker {
public:
    kavo::DateRangeChoice pick_date_range() override { return choice; }
    kavo::DateRangeChoice choice;
};

const QByteArray kThreeBars = bar_page({bar("B50312", "1345", "100"), bar("B50313", "0850", "101"), bar("B50313", "0855", "102")});
const QByteArray kTwoBarPage = bar_page({bar("A50715", "0850", "7"), bar("A50715", "0855", "8")});
// The bad cell is the second bar's open, 9 + 3 = 12, which is the number the expected errors name.
const QByteArray kBadRow = bar_page({bar("B50313", "0850", "101"), bar("B50313", "0855", "x")});
// The second bar without its open: its cells and the third bar's shift by one.
const QByteArray kMissingCell = [] {
    QStringList shifted = bar("B50313", "0850", "101");
    shifted.removeAt(2);
    return bar_page({bar("B50312", "1345", "100"), shifted, bar("B50313", "0855", "102")});
}();
// With the open gone, the remaining prices of the flat bar, 101 each, move up and still look
// right; the change of 0 lands in the close. The check of low against close is therefore the one
// that fails.
const QString kMissingCellError = QStringLiteral("K線網頁資料錯誤：第 10 格起的K線 B50313 0850 最低價 101 高於收盤價 0");

class ChartBarsTest : public InstallationFixture {
protected:
    // The base fixture has to come first because it provides the databases opened below. The book
    // is loaded before the controller exists, so every test starts with the stored bars in memory.
    void SetUp() override {
        InstallationFixture::SetUp();
        ASSERT_TRUE(server.listening());
        pages.set_timeout_ms(300);
        kavo::db::Database working = open("qupon1.fan");
        ASSERT_TRUE(book.load_bars(working).ok());
        kavo::ChartBarsSetup setup{working,
                                   open("qupon.fan"),
                                   kavo::DriveMapper(root.path()),
                                   kavo::CodePage::big5(),
                                   QStringLiteral("c:\\mirvap"),
                                   server.base() + QStringLiteral("h1/"),
                                   server.base() + QStringLiteral("h2/"),
                                   server.base() + QStringLiteral("data/")};
        controller = std::make_unique<ChartBarsController>(setup, book, runner, pages, window.queries(), chart, picker);
        window.listen(*controller);
        controller->slot_bars = &slot_bars;
        controller->slot_of_minute = &slot_of_minute;
        // Fixes the day: 2026 - 1911 = 115, so this is 1150313, the date written "B50313" in the
        // pages. Slot seeding would depend on the real date otherwise.
        controller->today = [] { return QDate(2026, 3, 13); };
    }

    QStringList ts5() {
        kavo::db::Database working = open("qupon1.fan");
        // Sorting the text gives the order of dates, since digits sort before letters: "991231"
        // comes before "A50715", and that before "B50313".
        auto st = working.prepare(QStringLiteral("SELECT stk_date, stk_hhmm, stk_c FROM ts5 ORDER BY stk_date, stk_hhmm"));
        EXPECT_TRUE(st.ok());
        QStringList rows;
        while (*st->step()) rows << QStringLiteral("%1 %2 %3").arg(st->text(0), st->text(1)).arg(st->real(2));
        return rows;
    }

    // Paths asked of the server, without their queries.
    QStringList asked() const {
        QStringList paths;
        for (const QString& r : server.requests) paths << r.section(QLatin1Char('?'), 0, 0);
        return paths;
    }

    LoopbackHttpServer server;
    kavo::ServerPageClient pages;
    kavo::RunnerFlags runner;
    kavo::BarBook book{kavo::standard_session_times(), kavo::standard_period_steps(), runner};
    FakeWindow window;
    // Shares the window's list, so painting and signals are recorded in one sequence.
    RecordingChart chart{window.calls};
    FakeRangePicker picker;
    kavo::SlotBarTable slot_bars;
    const kavo::SlotOfMinuteTable& slot_of_minute = kavo::testing::slot_of_minute_table();
    // Declared last and so destroyed first, while the book, pages, window and chart it refers to
    // still exist.
    std::unique_ptr<ChartBarsController> controller;
};

// In a failing case ts5 stays empty and error is set. source_after is checked either way, since
// the switch to the other host remains even when that host fails too.
struct ReloadCase {
    const char* name;
    int source;
    const char16_t* combo;
    QMap<QString, Page> pages;
    QStringList asked;          // paths, in order
    QStringList ts5;            // empty: the bars stay as they were
    QString error;
    int source_after;
};

void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

class Reload : public ChartBarsTest, public ::testing::WithParamInterface<ReloadCase> {};

const QStringList kThreeRows{"B50312 1345 100", "B50313 0850 101", "B50313 0855 102"};

// Checks first what holds for success and failure alike: leaving online mode comes first, the
// progress display is shown and hidden once however many hosts are asked, and the focus request
// comes last.
TEST_P(Reload, DownloadsTheBarsOrKeepsTheOldOnes) {
    const ReloadCase& c = GetParam();
    for (auto it = c.pages.begin(); it != c.pages.end(); ++it) server.serve(it.key(), it.value());
    window.source = c.source;
    const QStringList before = ts5();
    // Makes sure there are old bars, or finding them unchanged would prove nothing.
    ASSERT_EQ(before.size(), bar_count());

    const kavo::Status done = controller->c_reload_click(QString::fromUtf16(c.combo));

    EXPECT_EQ(asked(), c.asked);
    EXPECT_EQ(window.source, c.source_after);
    EXPECT_EQ(window.calls.first(), QStringLiteral("offline+picture"));
    EXPECT_EQ(window.calls.count(QStringLiteral("progress")), 1);
    EXPECT_EQ(window.calls.count(QStringLiteral("no progress")), 1);
    EXPECT_EQ(window.calls.last(), QStringLiteral("focus"));
    if (!c.error.isEmpty()) {
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(), c.error);
        EXPECT_EQ(ts5(), before);
        // Database and memory have to agree after a failure, so the book is checked as well as
        // ts5, and the product must still be the old one.
        EXPECT_EQ(book.base_bars.count, bar_count());
        EXPECT_EQ(book.display_bars.count, bar_count());
        EXPECT_EQ(controller->product.code, QStringLiteral("TX"));
        EXPECT_FALSE(window.calls.contains(QStringLiteral("present")));
        return;
    }
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    EXPECT_EQ(ts5(), c.ts5);
    EXPECT_EQ(book.base_bars.count, c.ts5.size());
    EXPECT_EQ(book.display_bars.count, c.ts5.size());
    EXPECT_TRUE(runner.fresh_run);
    // The progress display goes away between redraw and present. Other entries are filtered out so
    // that only this order is compared.
    const QStringList painted = window.calls.filter(QRegularExpression(QStringLiteral("^(redraw|present|no progress)$")));
    EXPECT_EQ(painted, (QStringList{"redraw", "no progress", "present"}));
}

// Source 4 asks host 1 first and source 5 host 2; a failed, late or empty reply moves on to the
// other and selects it. A50 asks its own page at host 2 first and leaves the source alone. The
// other sources here use the data page, asked a second time after a failure. If both hosts fail,
// the first error is told: 500 from host 1, not 503 from host 2. The slow reply takes 1500 ms
// against a timeout of 300 ms.
INSTANTIATE_TEST_SUITE_P(
    Sources, Reload,
    ::testing::Values(
        ReloadCase{"Host1", 4, u"TX 台指期", {{"h1/qupon11.asp", Page::ok(kThreeBars)}},
                   {"h1/qupon11.asp"}, kThreeRows, {}, 4},
        ReloadCase{"Host1EmptyGoesToHost2", 4, u"TX 台指期",
                   {{"h1/qupon11.asp", Page::ok("")}, {"h2/qupon11.asp", Page::ok(kThreeBars)}},
                   {"h1/qupon11.asp", "h2/qupon11.asp"}, kThreeRows, {}, 5},
        ReloadCase{"Host1FailingGoesToHost2", 4, u"TX 台指期",
                   {{"h1/qupon11.asp", Page::error(500)}, {"h2/qupon11.asp", Page::ok(kThreeBars)}},
                   {"h1/qupon11.asp", "h2/qupon11.asp"}, kThreeRows, {}, 5},
        ReloadCase{"Host2SlowGoesToHost1", 5, u"TX 台指期",
                   {{"h2/qupon11.asp", Page::slow(kTwoBarPage, 1500)}, {"h1/qupon11.asp", Page::ok(kTwoBarPage)}},
                   {"h2/qupon11.asp", "h1/qupon11.asp"}, {"A50715 0850 7", "A50715 0855 8"}, {}, 4},
        ReloadCase{"A50AsksItsOwnPageOfHost2ThenHost1", 0, u"A50",
                   {{"h1/qupon13.asp", Page::ok(kTwoBarPage)}},
                   {"h2/qupon13.asp", "h1/qupon13.asp"}, {"A50715 0850 7", "A50715 0855 8"}, {}, 0},
        ReloadCase{"OtherSourcesTakeTheDataPage", 9, u"TE 電子期", {{"data/te.htm", Page::ok(kThreeBars)}},
                   {"data/te.htm"}, kThreeRows, {}, 9},
        ReloadCase{"BothHostsFailing", 4, u"TE 電子期",
                   {{"h1/qupon11.asp", Page::error(500)}, {"h2/qupon11.asp", Page::error(503)}},
                   {"h1/qupon11.asp", "h2/qupon11.asp"}, {}, QStringLiteral("Error: 500: Internal Server Error"), 5},
        ReloadCase{"BothHostsEmpty", 5, u"TE 電子期",
                   {{"h1/qupon11.asp", Page::ok("<td>Error</td>")}, {"h2/qupon11.asp", Page::ok("")}},
                   {"h2/qupon11.asp", "h1/qupon11.asp"}, {}, QString::fromUtf16(kavo::kNoBarsDownloaded), 4},
        ReloadCase{"ABadRowStoresNothing", 4, u"TX 台指期",
                   {{"h1/qupon11.asp", Page::ok(kBadRow)}, {"h2/qupon11.asp", Page::truncated(kThreeBars)}},
                   {"h1/qupon11.asp", "h2/qupon11.asp"}, {},
                   QStringLiteral("K線網頁資料錯誤：第 12 格 \"x\" 不是數字"), 5},
        ReloadCase{"APageMissingACellStoresNothing", 4, u"TX 台指期",
                   {{"h1/qupon11.asp", Page::ok(kMissingCell)}, {"h2/qupon11.asp", Page::error(500)}},
                   {"h1/qupon11.asp", "h2/qupon11.asp"}, {}, kMissingCellError, 5},
        ReloadCase{"DataPageTwiceThenNothing", 0, u"NK 日經225", {{"data/nk.htm", Page::truncated("<td>B5")}},
                   {"data/nk.htm", "data/nk.htm"}, {}, QStringLiteral("Error: 2: Connection closed"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The label is the caption without its code, leading blank included. Seeding happens once, after
// which the flag is cleared: today's bars of 08:50 and 08:55 fill slots 106 and 107, and the bar
// of the day before fills none.
TEST_F(ChartBarsTest, ReloadTakesTheNewProductAndSeedsTodaysSlots) {
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::ok(kThreeBars));
    controller->seed_slot_bars = true;
    ASSERT_TRUE(controller->c_reload_click(QStringLiteral("TE 電子期")).ok());
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].startsWith(QStringLiteral("h1/qupon11.asp?dte=999999&tme=0900&prod=TE&NoCache=")));
    EXPECT_EQ(controller->product.code, QStringLiteral("TE"));
    EXPECT_EQ(controller->product.caption, QStringLiteral("TE 電子期"));
    EXPECT_EQ(controller->product.label, QStringLiteral(" 電子期"));
    EXPECT_EQ(controller->product.product_index, 2);
    EXPECT_EQ(book.product_index, 2);
    EXPECT_FALSE(controller->seed_slot_bars);
    EXPECT_EQ(slot_bars(106, kavo::kSlotClose), 101);
    EXPECT_EQ(slot_bars(107, kavo::kSlotClose), 102);
    EXPECT_EQ(slot_bars.current_slot, 107);
}

// The code is the part before the blank and is checked before any request goes out.
TEST_F(ChartBarsTest, AnUnknownProductAsksNothing) {
    const kavo::Status done = controller->c_reload_click(QStringLiteral("XYZ 不明"));
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), QStringLiteral("商品代碼錯誤：XYZ"));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(ts5().size(), bar_count());
}

TEST_F(ChartBarsTest, ASecondClickWhileOneWaitsIsRefused) {
    // The delay keeps the first click waiting long enough for the timer to fire, and the longer
    // timeout makes sure the reply still counts.
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::slow(kThreeBars, 100));
    pages.set_timeout_ms(1000);
    QString nested;
    // Runs inside the event loop of the waiting download. The second click must be turned away at
    // once without disturbing the first, which still stores its three bars.
    QTimer::singleShot(0, [&] {
        const kavo::Status again = controller->c_hist_click();
        nested = again.ok() ? QStringLiteral("ok") : again.error();
    });
    ASSERT_TRUE(controller->c_reload_click(QStringLiteral("TX 台指期")).ok());
    EXPECT_EQ(nested, QString::fromUtf16(kavo::kPageBusyMessage));
    EXPECT_EQ(ts5(), kThreeRows);
}

TEST_F(ChartBarsTest, ClosingTheWindowDuringTheWaitChangesNothing) {
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::slow(kThreeBars, 100));
    pages.set_timeout_ms(1000);
    const QStringList before = ts5();
    // The owner is emptied during the call, so the call goes through a plain pointer. After the
    // timer fires it points to a destroyed object and must not be used again; only the returned
    // status is read.
    ChartBarsController* running = controller.get();
    QTimer::singleShot(0, [&] {
        controller.reset();
        window.calls << "closed";
    });
    const kavo::Status done = running->c_reload_click(QStringLiteral("TX 台指期"));
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), QString::fromUtf16(kavo::kPageCancelledText));
    EXPECT_EQ(done.kind(), kavo::ErrorKind::Cancelled);
    // Nothing is signalled or painted after the controller is gone. The method has to return
    // straight after the wait without touching its members.
    EXPECT_EQ(window.calls.last(), QStringLiteral("closed"));
    EXPECT_EQ(ts5(), before);
    EXPECT_EQ(book.base_bars.count, bar_count());
}

// ---- product switch at start --------------------------------------------------------------------

class ProductSwitch : public ChartBarsTest {
protected:
    void SetUp() override {
        ChartBarsTest::SetUp();
        controller->instance_no = QStringLiteral("1");
        // A doubled row of this copy and the row of another copy.
        add_row("prod1", "TX", "TX 台指期");
        add_row("prod1", "TX", "TX 台指期");
        add_row("prod2", "NK", "NK 日經225");
    }
    // In the url table site_no holds the key of the copy, url the product code and username the
    // caption.
    void add_row(const char* key, const char* code, const char* caption) {
        auto st = open("qupon.fan").prepare(QStringLiteral("INSERT INTO url (site_no, url, username) VALUES (?, ?, ?)"));
        ASSERT_TRUE(st.ok());
        st->bind(1, key).bind(2, code).bind(3, QString::fromUtf8(caption));
        ASSERT_TRUE(st->run().ok());
    }
    // "code|caption" of every row of the key.
    QStringList rows(const QString& key) {
        auto st = open("qupon.fan").prepare(QStringLiteral("SELECT url, username FROM url WHERE site_no = ? ORDER BY rowid"));
        EXPECT_TRUE(st.ok());
        st->bind(1, key);
        QStringList found;
        while (*st->step()) found << st->text(0) + u'|' + st->text(1);
        return found;
    }
};

const QStringList kTxRows{"TX|TX 台指期", "TX|TX 台指期"};
const QStringList kNkRow{"NK|NK 日經225"};

// Without a page the switch has to be refused, or found needless, before the server is asked. The
// error decides between the two outcomes, and label and row apply to success only.
struct SwitchCase {
    const char* name;
    const char* code;
    const char* instance;
    std::optional<Page> page;  // of h2/qupon11.asp; none: nothing may be asked
    QString error;
    QString label;              // after a switch
    QString row;                // the copy's one row after a switch
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SwitchProduct : public ProductSwitch, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchProduct, TakesTheBarsOfHost2OrKeepsEverything) {
    const SwitchCase& c = GetParam();
    if (c.page) server.serve(QStringLiteral("h2/qupon11.asp"), *c.page);
    // Host 1 is ready with good bars, so a switch that wrongly fell back to it would show up in
    // the requests and in ts5. Unlike a reload, this switch asks host 2 only.
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::ok(kTwoBarPage));
    controller->instance_no = QLatin1String(c.instance);
    const QStringList before = ts5();
    const QString code = QLatin1String(c.code);

    const kavo::Status done = controller->switch_product(code);

    EXPECT_EQ(asked(), c.page ? QStringList{"h2/qupon11.asp"} : QStringList{});
    // The session and the product index stay those of the copy's product.
    EXPECT_EQ(controller->product.product_index, 1);
    EXPECT_EQ(book.product_index, 1);
    EXPECT_EQ(controller->product.caption, QStringLiteral("TX 台指期"));
    // Looks at the rows of the other copy, which must not change. With an empty instance the first
    // character is the terminating zero, so copy 2 is the one checked.
    EXPECT_EQ(rows(QStringLiteral("prod%1").arg(c.instance[0] == '2' ? 1 : 2)),
              c.instance[0] == '2' ? kTxRows : kNkRow);
    if (!c.error.isEmpty()) {
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(), c.error);
        EXPECT_EQ(ts5(), before);
        EXPECT_EQ(book.base_bars.count, bar_count());
        EXPECT_EQ(controller->product.code, QStringLiteral("TX"));
        EXPECT_EQ(controller->product.label, QStringLiteral(" 台指期"));
        EXPECT_EQ(rows(QStringLiteral("prod1")), kTxRows);
        // A refusal before the request gives no signal whatever; a failed download still hides the
        // progress display and returns the focus.
        EXPECT_EQ(window.calls, c.page ? (QStringList{"progress", "no progress", "focus"}) : QStringList{});
        return;
    }
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    // NoCache and dmp change with each call and are matched as digits. value(0) gives an empty
    // string if no request came, so the check fails without an index error.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^h2/qupon11\\.asp\\?dte=999999&tme=0900&prod=%1&NoCache=\\d+&dmp=\\d+$")
                                       .arg(code))
                    .match(server.requests.value(0))
                    .hasMatch())
        << server.requests.value(0).toStdString();
    EXPECT_EQ(ts5(), kThreeRows);
    EXPECT_EQ(book.base_bars.count, 3);
    EXPECT_EQ(book.display_bars.count, 3);
    EXPECT_EQ(controller->product.code, code);
    EXPECT_EQ(controller->product.label, c.label);
    // The two old rows of the copy have to be replaced by one, not joined by a third.
    EXPECT_EQ(rows(QStringLiteral("prod") + QLatin1String(c.instance)), QStringList{c.row});
    EXPECT_EQ(window.calls, (QStringList{"progress", "redraw", "no progress", "present", "focus"}));
}

// A switch does not take the caption's blank into the label, unlike a reload, and DJ leaves the
// old label standing. Without an instance number there is no key to record the product under, so
// the switch is refused before anything is downloaded.
INSTANTIATE_TEST_SUITE_P(
    Codes, SwitchProduct,
    ::testing::Values(
        SwitchCase{"TE", "TE", "1", Page::ok(kThreeBars), {}, QStringLiteral("電子期"), QStringLiteral("TE|TE 電子期")},
        SwitchCase{"TFOfCopy2", "TF", "2", Page::ok(kThreeBars), {}, QStringLiteral("金額期"), QStringLiteral("TF|TF 金融期")},
        SwitchCase{"MTX", "MTX", "1", Page::ok(kThreeBars), {}, QStringLiteral("小台指期"),
                   QStringLiteral("MTX|MTX 小台指期")},
        SwitchCase{"DJKeepsTheLabel", "DJ", "1", Page::ok(kThreeBars), {}, QStringLiteral(" 台指期"),
                   QStringLiteral("DJ|DJ 小道瓊")},
        SwitchCase{"FailedReply", "TE", "1", Page::error(500), QStringLiteral("Error: 500: Internal Server Error"), {}, {}},
        SwitchCase{"EmptyReply", "TE", "1", Page::ok("<td>Error</td>"), QString::fromUtf16(kavo::kNoBarsDownloaded), {}, {}},
        SwitchCase{"BadRow", "TE", "1", Page::ok(kBadRow), QStringLiteral("K線網頁資料錯誤：第 12 格 \"x\" 不是數字"), {}, {}},
        SwitchCase{"MissingCell", "TE", "1", Page::ok(kMissingCell), kMissingCellError, {}, {}},
        SwitchCase{"UnknownCode", "XYZ", "1", std::nullopt, QStringLiteral("商品代碼錯誤：XYZ"), {}, {}},
        SwitchCase{"A50IsNoComboEntry", "A50", "1", std::nullopt, QStringLiteral("商品代碼錯誤：A50"), {}, {}},
        SwitchCase{"NoInstanceNumber", "TE", "", std::nullopt, QStringLiteral("沒有本程式的編號，無法記錄商品：TE"), {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The doubled rows remain as well: asking for the current product here does not tidy them, while
// picking it in the product box does.
TEST_F(ProductSwitch, TheSameCodeDoesNothing) {
    const QStringList before = ts5();
    ASSERT_TRUE(controller->switch_product(QStringLiteral("TX")).ok());
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(ts5(), before);
    EXPECT_EQ(rows(QStringLiteral("prod1")), kTxRows);
}

// An error from the switch does not mean that the old product is still there: the bars and the
// code have changed by then. The trigger rejects the new row, and the old rows are still present,
// so removing them is undone with it.
TEST_F(ProductSwitch, AFailedRowWriteIsToldAfterTheSwitch) {
    server.serve(QStringLiteral("h2/qupon11.asp"), Page::ok(kThreeBars));
    ASSERT_TRUE(open("qupon.fan").exec(QStringLiteral("CREATE TRIGGER no_rows BEFORE INSERT ON url "
                                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")).ok());
    const kavo::Status done = controller->switch_product(QStringLiteral("TE"));
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().contains(QStringLiteral("refused"))) << done.error().toStdString();
    // The bars have come; only the row stays as it was.
    EXPECT_EQ(controller->product.code, QStringLiteral("TE"));
    EXPECT_EQ(ts5(), kThreeRows);
    EXPECT_EQ(rows(QStringLiteral("prod1")), kTxRows);
}

TEST_F(ProductSwitch, AFailedLoadAndAFailedRestoreAreBothTold) {
    server.serve(QStringLiteral("h2/qupon11.asp"), Page::ok(kThreeBars));
    kavo::db::Database working = open("qupon1.fan");
    // The new bars (closes 100 to 102) bring a row the load cannot read; the chart's own bars
    // (closes of 1000 and more) cannot go back.
    ASSERT_TRUE(working.exec(QStringLiteral("CREATE TRIGGER junk AFTER INSERT ON ts5 WHEN NEW.stk_c = 102 "
                                            "BEGIN INSERT INTO ts5 (stk_date, stk_hhmm) VALUES ('x', 'y'); END")).ok());
    // Blocks the way back: the bars the chart had before all close at 1000 or more, while the new
    // ones stay below and pass.
    ASSERT_TRUE(working.exec(QStringLiteral("CREATE TRIGGER no_restore BEFORE INSERT ON ts5 WHEN NEW.stk_c >= 1000 "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")).ok());
    const int before = book.base_bars.count;
    const kavo::Status done = controller->switch_product(QStringLiteral("TE"));
    ASSERT_FALSE(done.ok());
    const QStringList told = done.error().split(u'\n');
    // One line for each failure, the load first and then the restore. The second must not hide the
    // first, which is the cause.
    ASSERT_EQ(told.size(), 2) << done.error().toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("ts5 資料錯誤"))) << done.error().toStdString();
    EXPECT_TRUE(told[1].contains(QStringLiteral("refused"))) << done.error().toStdString();
    EXPECT_EQ(controller->product.code, QStringLiteral("TX"));
    EXPECT_EQ(book.base_bars.count, before);
    EXPECT_EQ(rows(QStringLiteral("prod1")), kTxRows);
}

// As with a reload, the controller is destroyed while the reply is awaited. The product row must
// stay too, so nothing may be recorded before the bars have arrived.
TEST_F(ProductSwitch, ClosingTheWindowDuringTheWaitChangesNothing) {
    server.serve(QStringLiteral("h2/qupon11.asp"), Page::slow(kThreeBars, 100));
    pages.set_timeout_ms(1000);
    const QStringList before = ts5();
    ChartBarsController* running = controller.get();
    QTimer::singleShot(0, [&] { controller.reset(); });
    const kavo::Status done = running->switch_product(QStringLiteral("TE"));
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), QString::fromUtf16(kavo::kPageCancelledText));
    EXPECT_EQ(done.kind(), kavo::ErrorKind::Cancelled);
    EXPECT_EQ(ts5(), before);
    EXPECT_EQ(rows(QStringLiteral("prod1")), kTxRows);
}

// ---- product switch of the product box ---------------------------------------------------------

struct PickCase {
    const char* name;
    const char16_t* combo;
    bool seeding;
    bool shown;
    std::optional<Page> page;  // of h1/qupon11.asp; none: nothing may be asked
    QString error;
    QStringList row;           // of copy 1 afterwards
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class ProductPick : public ProductSwitch, public ::testing::WithParamInterface<PickCase> {};

TEST_P(ProductPick, ReloadsThenLeavesExactlyOneRow) {
    const PickCase& c = GetParam();
    if (c.page) server.serve(QStringLiteral("h1/qupon11.asp"), *c.page);
    // Host 2 fails in every case, so a good result can come from host 1 only, and an empty reply
    // from host 1 ends in this error.
    server.serve(QStringLiteral("h2/qupon11.asp"), Page::error(500));
    controller->seed_slot_bars = c.seeding;
    const QStringList before = ts5();

    const kavo::Status done = controller->cb_prod_click(QString::fromUtf16(c.combo), c.shown);

    EXPECT_EQ(rows(QStringLiteral("prod1")), c.row);
    EXPECT_EQ(rows(QStringLiteral("prod2")), kNkRow);
    if (!c.page) {
        EXPECT_TRUE(server.requests.isEmpty());
    }
    if (!c.error.isEmpty()) {
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(), c.error);
        EXPECT_EQ(ts5(), before);
        EXPECT_EQ(controller->product.code, QStringLiteral("TX"));
        return;
    }
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    // An accepted pick leaves one row, so two rows without an error can only mean that it was
    // ignored.
    if (c.row == kTxRows) {  // the pick was ignored
        EXPECT_TRUE(window.calls.isEmpty());
        EXPECT_EQ(ts5(), before);
        return;
    }
    EXPECT_EQ(ts5(), kThreeRows);
    EXPECT_EQ(controller->product.caption, QString::fromUtf16(c.combo));
    EXPECT_EQ(window.calls.first(), QStringLiteral("offline+picture"));
}

// Picking the current product is not skipped: it downloads again and reduces the doubled rows to
// one. When host 1 has no bars and host 2 fails, the failure is told instead of the lack of bars,
// and the rows stay.
INSTANTIATE_TEST_SUITE_P(
    Picks, ProductPick,
    ::testing::Values(
        PickCase{"TE", u"TE 電子期", false, true, Page::ok(kThreeBars), {}, {"TE|TE 電子期"}},
        PickCase{"MTXWhileSeedingButShown", u"MTX 小台指期", true, true, Page::ok(kThreeBars), {}, {"MTX|MTX 小台指期"}},
        PickCase{"TheSameProductTidiesTheRows", u"TX 台指期", false, false, Page::ok(kThreeBars), {}, {"TX|TX 台指期"}},
        PickCase{"HiddenWhileSeedingIsIgnored", u"TE 電子期", true, false, std::nullopt, {}, kTxRows},
        PickCase{"NoBarsKeepTheRows", u"TE 電子期", false, true, Page::ok("<td>Error</td>"),
                 QStringLiteral("Error: 500: Internal Server Error"), kTxRows},
        PickCase{"UnknownCode", u"XYZ 不明", false, true, std::nullopt, QStringLiteral("商品代碼錯誤：XYZ"), kTxRows}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- copy of the history ------------------------------------------------------------------------

class HistoryCopy : public ChartBarsTest {
protected:
    // Adds one flat bar to the history of TX, with the date in whichever form is given, so older
    // spellings can be mixed in.
    void add_history(const QString& date, const QString& time, double close) {
        kavo::db::Database settings = open("qupon.fan");
        auto st = settings.prepare(QStringLiteral(
            "INSERT INTO tx5 (stk_date, stk_hhmm, stk_o, stk_h, stk_l, stk_c, stk_diff, stk_qty) VALUES (?, ?, ?, ?, ?, ?, 0, 1)"));
        ASSERT_TRUE(st.ok());
        st->bind(1, date).bind(2, time).bind(3, close).bind(4, close).bind(5, close).bind(6, close);
        ASSERT_TRUE(st->run().ok());
    }

    // Sets the range, runs the copy and returns what ts5 holds then. It is for copies that should
    // succeed; a failure is recorded but the rows are returned all the same.
    QStringList copied(const char* from, const char* to) {
        picker.choice = {QLatin1String(from), QLatin1String(to)};
        const kavo::Status done = controller->c_hist_click();
        EXPECT_TRUE(done.ok()) << done.error().toStdString();
        return ts5();
    }
};

// The picker's choice is left empty. Online mode has been left by then, without the picture reset
// that a reload asks for, and no progress display appears.
TEST_F(HistoryCopy, CancellingOnlyLeavesOnlineMode) {
    const QStringList before = ts5();
    ASSERT_TRUE(controller->c_hist_click().ok());
    EXPECT_EQ(window.calls, (QStringList{"offline", "focus"}));
    EXPECT_EQ(ts5(), before);
}

TEST_F(HistoryCopy, ARangeGivenEndFirstCopiesBothDays) {
    // The installation's history holds the sample days 1150312 and 1150313, 60 bars each.
    const QStringList rows = copied("1150313", "1150312");
    // From 08:50 to 13:45 in steps of five minutes is 295 / 5 + 1 = 60 bars a day. The range was
    // given backwards, so its ends must have been swapped.
    ASSERT_EQ(rows.size(), 120);
    EXPECT_TRUE(rows.first().startsWith(QStringLiteral("B50312 0850 ")));
    EXPECT_EQ(book.base_bars.count, 120);
    EXPECT_EQ(book.view.shown_bar_count, 120);
    // Here the progress display is hidden after the present, while a reload hides it before.
    EXPECT_EQ(window.calls, (QStringList{"offline", "progress", "redraw", "present", "no progress", "focus"}));

    // The second copy replaces the first: 60 bars, not 180.
    EXPECT_EQ(copied("1150313", "1150313").size(), 60);
    EXPECT_EQ(book.base_bars(1, kavo::kBarDate), 1150313);
}

// As text "1050716" sorts before "991231", so comparing strings would find this range reversed or
// empty. Compared as dates it takes in 991231 to 1050716 and leaves out a day on either side. The
// seven-digit row is stored again as "A50716".
TEST_F(HistoryCopy, SixDigitToSevenDigitRangesCompareAsDates) {
    add_history(QStringLiteral("991230"), QStringLiteral("1345"), 1);
    add_history(QStringLiteral("991231"), QStringLiteral("1345"), 2);
    add_history(QStringLiteral("A50715"), QStringLiteral("0850"), 3);
    add_history(QStringLiteral("1050716"), QStringLiteral("0850"), 4);  // an older store's seven digits
    add_history(QStringLiteral("A50717"), QStringLiteral("0850"), 5);
    EXPECT_EQ(copied("991231", "1050716"), (QStringList{"991231 1345 2", "A50715 0850 3", "A50716 0850 4"}));
    EXPECT_EQ(book.base_bars(3, kavo::kBarDate), 1050716);
}

// A running strategy has to work through the new bars itself, so a rerun is requested at the point
// where the chart would otherwise be presented.
TEST_F(HistoryCopy, ARunningStrategyRunsAgainInsteadOfAPresent) {
    window.running = true;
    copied("1150313", "1150313");
    EXPECT_EQ(window.calls, (QStringList{"offline", "progress", "redraw", "rerun", "no progress", "focus"}));
}

TEST_F(HistoryCopy, NothingToCopyKeepsTheBars) {
    const QStringList before = ts5();
    struct Case {
        const char* product;
        const char* from;
        const char* to;
        QString error;
    };
    // Three reasons for having nothing: a range without bars, a product without a history table,
    // and a date with month 13 and day 41. The last error repeats the range in the order it was
    // given.
    const Case cases[] = {
        {"TX", "1000101", "1001231", QString::fromUtf16(kavo::kNoBarsInRange)},
        {"TXA", "1150313", "1150313", QStringLiteral("沒有此商品的歷史資料表：TXA")},
        {"TX", "1151341", "1150313", QStringLiteral("日期錯誤：1151341 ~ 1150313")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        controller->product.code = QLatin1String(c.product);
        picker.choice = {QLatin1String(c.from), QLatin1String(c.to)};
        const kavo::Status done = controller->c_hist_click();
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(), c.error);
        EXPECT_EQ(ts5(), before);
        EXPECT_EQ(book.base_bars.count, bar_count());
        // The calls pile up over the loop, so after the last case this covers all three.
        EXPECT_FALSE(window.calls.contains(QStringLiteral("redraw")));
    }
}

}  // namespace
