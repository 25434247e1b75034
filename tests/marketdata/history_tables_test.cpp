/*
 * Drives monthly bar history from an HTML page into a database table, then into a stored date
 * range and its caption. Helpers build the pages, and the fixture reads tables and range rows
 * back. The parser tests call parse_history_page directly; the download tests run a whole click
 * against a loopback server, with fakes that supply the month and record the window calls. ROC
 * dates change spelling on the way: 1080102 on a page is A80102 in a table, A standing for 10, and
 * 1080102 again in the range row.
 */
#include "marketdata/history_tables.h"

#include "platform/settings_table.h"
#include "common/code_page.h"
#include "support/installation_fixture.h"
#include "support/loopback_http_server.h"
#include "marketdata/server_page.h"
#include "support/recording_notifier.h"

namespace {

using kavo::HistoryDownloader;

// A history page in the system code page: optional heading cells, then 8 cells per bar.
QByteArray history_page(const QStringList& headings, const QList<QStringList>& bars) {
    QByteArray html = "<html><table><tr>";
    for (const QString& h : headings) html += "<td>" + *kavo::CodePage::big5().encode(h) + "</td>";
    html += "</tr>\r\n";
    for (const QStringList& bar : bars) {
        html += "<tr>";
        for (const QString& cell : bar) html += "<td>" + cell.toUtf8() + "</td>";
        html += "</tr>\r\n";
    }
    return html + "</table></html>";
}

// `count` bars of one day from 08:50, five minutes apart, closes from `close` up.
QList<QStringList> day_bars(const char* date, int count, int close = 100) {
    QList<QStringList> bars;
    int hhmm = 850;
    for (int i = 0; i < count; ++i) {
        const QString c = QString::number(close + i);
        // The cells are date, time, open, high, low, close, change and volume. Four equal prices
        // keep a bar consistent until a test spoils one.
        bars.append({QLatin1String(date), QStringLiteral("%1").arg(hhmm, 4, 10, QLatin1Char('0')), c, c, c, c, "1", "3"});
        hhmm += 5;
        // Times are clock digits, not minutes: 855 plus 5 gives 860, and 40 more makes it 900.
        // Thirteen bars thus run from 0850 to 0950.
        if (hhmm % 100 == 60) hhmm += 40;
    }
    return bars;
}

class HistoryTablesTest : public InstallationFixture {
protected:
    kavo::db::Database settings() { return open("qupon.fan"); }

    // Text order is date order in the letter form, since 99 sorts before A8 and A9 before B5.
    // Passing `from` leaves out earlier bars that the installation already holds.
    QStringList rows(const char* table, const char* from = "") {
        auto st = settings().prepare(QStringLiteral("SELECT stk_date, stk_hhmm, stk_c, stk_qty FROM %1 WHERE stk_date >= ? "
                                                    "ORDER BY stk_date, stk_hhmm")
                                         .arg(QLatin1String(table)));
        EXPECT_TRUE(st.ok());
        st->bind(1, QLatin1String(from));
        QStringList out;
        while (*st->step()) out << QStringLiteral("%1 %2 %3 %4").arg(st->text(0), st->text(1)).arg(st->real(2)).arg(st->integer(3));
        return out;
    }

    // A range row borrows the fields of a settings row: username holds the oldest date, password
    // the newest. Tests dereference the result at once, so the row must exist by then.
    std::optional<kavo::SettingRow> range_row(const char* key) {
        kavo::SettingsTable table(settings());
        return *table.read(QLatin1String(key));
    }

    void set_range_row(const char* key, const char* oldest, const char* newest) {
        kavo::SettingsTable table(settings());
        // The fields are filled by position, newest second and oldest last, the reverse of the
        // parameter order.
        ASSERT_TRUE(table.save(QLatin1String(key), {QString(), QLatin1String(newest), {}, QLatin1String(oldest)}).ok());
    }

    void empty_table(const char* table) {
        ASSERT_TRUE(settings().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))).ok());
    }
};

TEST_F(HistoryTablesTest, APageStoresEachBarOnceUnderItsKey) {
    auto db = settings();
    const QByteArray page = history_page({"日期", "時間", "開盤", "最高", "最低", "收盤", "漲跌", "成交"},
                                         day_bars("1080102", 13));
    for (int pass = 0; pass < 2; ++pass) {
        const kavo::Result<kavo::HistoryPageResult> stored = kavo::parse_history_page(db, QStringLiteral("te"), page);
        ASSERT_TRUE(stored.ok()) << stored.error().toStdString();
        // The count includes overwritten bars, so the second pass reports 13 again.
        EXPECT_EQ(stored->stored, 13);
        EXPECT_EQ(stored->newest_date, 1080102);
    }
    const QStringList te5 = rows("te5");
    ASSERT_EQ(te5.size(), 13);  // the headings are no bars; the second pass overwrote the first
    EXPECT_EQ(te5.first(), QStringLiteral("A80102 0850 100 3"));
    EXPECT_EQ(te5.last(), QStringLiteral("A80102 0950 112 3"));
}

TEST_F(HistoryTablesTest, PagesThatHoldNoMonthStoreNothing) {
    auto db = settings();
    struct Case {
        const char* name;
        QByteArray page;
        QString error;
    };
    QList<QStringList> bad = day_bars("1080102", 13);
    // Bar 5, cell 7, both from zero, is 5 * 8 + 7 = 47; the message counts from 1 and names cell
    // 48.
    bad[5][7] = QStringLiteral("3.5e12");
    // The sixth bar without its open: the seventh bar's date becomes its volume.
    QList<QStringList> missing = day_bars("1080102", 13);
    // The later cells move left by one, so the sixth bar takes the change, 1, as its close. Its
    // low of 105 is then above its close, reported at the bar's first cell, 5 * 8 + 1 = 41.
    missing[5].removeAt(2);
    QList<QStringList> cut = day_bars("1080102", 13);
    cut.append({"1080102", "1000", "113"});
    QList<QStringList> high_below_open = day_bars("1080102", 13);
    high_below_open[5][2] = QStringLiteral("106");
    // An empty error means success with nothing stored: 96 cells are too few for a month, while 13
    // bars, 104 cells, are imported. The four broken pages hold more than 96 cells, so they get as
    // far as the bar checks.
    const Case cases[] = {
        {"twelve bars are 96 cells", history_page({}, day_bars("1080102", 12)), {}},
        {"error page", "<html>404 Not Found</html>", {}},
        {"a volume beyond the column", history_page({}, bad), QStringLiteral("歷史資料錯誤：第 48 格 \"3.5e12\"")},
        {"a missing cell", history_page({}, missing),
         QStringLiteral("歷史資料錯誤：第 41 格起的K線 1080102 0915 最低價 105 高於收盤價 1")},
        {"a bar cut by the end", history_page({}, cut), QStringLiteral("歷史資料錯誤：第 105 格起只剩 3 格，不足一根K線")},
        {"a high below the open", history_page({}, high_below_open),
         QStringLiteral("歷史資料錯誤：第 41 格起的K線 1080102 0915 最高價 105 低於開盤價 106")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kavo::Result<kavo::HistoryPageResult> stored = kavo::parse_history_page(db, QStringLiteral("tf"), c.page);
        if (c.error.isEmpty()) {
            ASSERT_TRUE(stored.ok()) << stored.error().toStdString();
            EXPECT_EQ(stored->stored, 0);
        } else {
            ASSERT_FALSE(stored.ok());
            EXPECT_EQ(stored.error(), c.error);
        }
        // The broken pages begin with at least five good bars, so the table stays empty only if a
        // refused page leaves none of them behind.
        EXPECT_TRUE(rows("tf5").isEmpty());
    }
}

TEST_F(HistoryTablesTest, TheRangeRowsNewestDateMovesOnlyForward) {
    auto db = settings();
    set_range_row("TE5", "1080102", "1080102");
    ASSERT_TRUE(kavo::parse_history_page(db, QStringLiteral("te"), history_page({}, day_bars("A80301", 13))).ok());
    EXPECT_EQ(range_row("TE5")->password, QStringLiteral("1080301"));
    // An older month, written in six digits, is no later date whatever its text.
    ASSERT_TRUE(kavo::parse_history_page(db, QStringLiteral("te"), history_page({}, day_bars("991201", 13))).ok());
    EXPECT_EQ(range_row("TE5")->password, QStringLiteral("1080301"));
    EXPECT_EQ(range_row("TE5")->username, QStringLiteral("1080102"));
}

struct RangeCase {
    const char* name;
    const char* oldest;  // nullptr: no range row
    const char* newest;
    const char* product;
    QString caption;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class HistoryRange : public HistoryTablesTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(HistoryRange, CaptionsTheStoredDates) {
    const RangeCase& c = GetParam();
    if (c.oldest) set_range_row((QByteArray(c.product) + "5").constData(), c.oldest, c.newest);
    auto db = settings();
    const kavo::Result<QString> caption = kavo::show_history_range(db, QLatin1String(c.product));
    ASSERT_TRUE(caption.ok()) << caption.error().toStdString();
    EXPECT_EQ(*caption, c.caption);
}

// ROC years add 1911, so 950102 is 2006/01/02, and 1090105 and A90105 are both 2020/01/05. A row
// with 800101 twice marks an empty range. The last two cases write no row, so the caption comes
// from the table: tx5 has installed bars, mtx5 has none.
INSTANTIATE_TEST_SUITE_P(
    Rows, HistoryRange,
    ::testing::Values(
        RangeCase{"EmptyMarks", "800101", "800101", "TX", QString::fromUtf16(kavo::kNoHistoryText)},
        RangeCase{"SixAndSevenDigits", "950102", "1090105", "TX", QStringLiteral("2006/01/02 ~ 2020/01/05")},
        RangeCase{"SixDigitsAndLetterForm", "950102", "A90105", "TX", QStringLiteral("2006/01/02 ~ 2020/01/05")},
        RangeCase{"FromTheTableWhenMissing", nullptr, nullptr, "TX", QStringLiteral("2026/03/12 ~ 2026/03/13")},
        RangeCase{"EmptyTableWhenMissing", nullptr, nullptr, "MTX", QString::fromUtf16(kavo::kNoHistoryText)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryTablesTest, AMissingRangeRowIsMadeFromTheTable) {
    auto db = settings();
    ASSERT_TRUE(kavo::show_history_range(db, QStringLiteral("TX")).ok());
    ASSERT_TRUE(kavo::show_history_range(db, QStringLiteral("TF")).ok());
    EXPECT_EQ(range_row("TX5")->username, QStringLiteral("1150312"));
    EXPECT_EQ(range_row("TX5")->password, QStringLiteral("1150313"));
    // An empty table still gets a row, with 800101 in both fields, the pair that is captioned as
    // no history.
    EXPECT_EQ(range_row("TF5")->username, QStringLiteral("800101"));
    EXPECT_EQ(range_row("TF5")->password, QStringLiteral("800101"));
}

// ---- the download ----------------------------------------------------------------------------

class FakeMonthPicker : public kavo::HistoryMonthPicker {
public:
    kavo::HistoryMonthChoice pick_history_month() override { return choice; }
    // A default value is a cancelled pick; otherwise it holds the ROC year, the month and the
    // autofill flag.
    kavo::HistoryMonthChoice choice;
};

class FakeHistoryWindow : public kavo::HistoryWindow {
public:
    void show_download_status(const QString& text) override { calls << QStringLiteral("down ") + text; }
    void hide_download_status() override { calls << QStringLiteral("hide"); }
    void show_history_range(const QString& caption) override { calls << QStringLiteral("range ") + caption; }
    QStringList calls;
};

class HistoryDownload : public HistoryTablesTest {
protected:
    void SetUp() override {
        HistoryTablesTest::SetUp();
        ASSERT_TRUE(server.listening());
        // Well under the 1500 ms that the slow page takes in the timeout test, and short enough to
        // keep that test quick.
        pages.set_timeout_ms(300);
        downloader = std::make_unique<HistoryDownloader>(settings(), pages, server.base(), picker, window, notifier);
        downloader->pause_ms = 0;
    }

    LoopbackHttpServer server;
    kavo::ServerPageClient pages;
    FakeMonthPicker picker;
    FakeHistoryWindow window;
    RecordingNotifier notifier;
    // Declared last, so it is destroyed before the client, picker, window and notifier it was
    // built with.
    std::unique_ptr<HistoryDownloader> downloader;
};

TEST_F(HistoryDownload, OneMonthFillsTheTableAndTheRangeRow) {
    auto db = settings();
    // Makes the TX5 row from the installed bars. The download then moves only its newest date, so
    // the final caption still begins at 2026/03/12.
    ASSERT_TRUE(kavo::show_history_range(db, QStringLiteral("TX")).ok());  // as the window's load does
    server.serve(QStringLiteral("hst11504.htm"), FixturePage::ok(history_page({}, day_bars("B50401", 13, 200))));
    picker.choice = {QStringLiteral("115"), QStringLiteral("04"), false};

    ASSERT_TRUE(downloader->c_hist_click(QDate(2026, 4, 20)).ok());

    // The products are asked in a fixed order, and TX has no product in its page name. Only its
    // page is served here; the other three answers store no bars but do not count as failures, as
    // the done message shows.
    EXPECT_EQ(server.requests, (QStringList{"hst11504.htm", "hstte11504.htm", "hsttf11504.htm", "hstmtx11504.htm"}));
    EXPECT_EQ(rows("tx5", "B50401").size(), 13);
    EXPECT_EQ(rows("tx5", "B50401").first(), QStringLiteral("B50401 0850 200 3"));
    EXPECT_EQ(range_row("TX5")->password, QStringLiteral("1150401"));
    EXPECT_EQ(window.calls, (QStringList{"down ", "down 下載TX11504歷史資料...", "down 下載TE11504歷史資料...",
                                         "down 下載TF11504歷史資料...", "down 下載MTX11504歷史資料...", "hide",
                                         "range 2026/03/12 ~ 2026/04/01"}));
    EXPECT_EQ(notifier.messages, QStringList{QString::fromUtf16(kavo::kHistoryDoneMessage)});
}

TEST_F(HistoryDownload, AutofillAsksEveryMonthFromTheNewestStoredOne) {
    // The installed tx5 bars reach March 2026 and have to go before A90105 can be the newest date.
    empty_table("tx5");
    auto db = settings();
    ASSERT_TRUE(kavo::parse_history_page(db, QStringLiteral("tx"), history_page({}, day_bars("A90105", 13))).ok());
    ASSERT_TRUE(kavo::parse_history_page(db, QStringLiteral("tf"), history_page({}, day_bars("A90301", 13))).ok());
    ASSERT_TRUE(kavo::parse_history_page(db, QStringLiteral("mtx"), history_page({}, day_bars("A90215", 13))).ok());
    picker.choice = {QStringLiteral("109"), QStringLiteral("03"), true};  // the picker's month is not used

    // The date passed in sets the last month, ROC 109/03. The newest stored month is asked again:
    // tf, with bars in 109/03, gets one page, and mtx, with bars in 109/02, gets two.
    ASSERT_TRUE(downloader->c_hist_click(QDate(2020, 3, 5)).ok());

    QStringList expected{"hst10901.htm", "hst10902.htm", "hst10903.htm"};
    // An empty table starts at January of ROC year 93.
    for (int year = 93; year <= 109; ++year) {
        for (int month = 1; month <= 12 && (year < 109 || month <= 3); ++month) {
            expected << QStringLiteral("hstte%1%2.htm").arg(year).arg(month, 2, 10, QLatin1Char('0'));
        }
    }
    expected << "hsttf10903.htm" << "hstmtx10902.htm" << "hstmtx10903.htm";
    EXPECT_EQ(server.requests, expected);
    EXPECT_EQ(notifier.messages, QStringList{QString::fromUtf16(kavo::kHistoryDoneMessage)});
}

TEST_F(HistoryDownload, FailedPagesAreToldInsteadOfDone) {
    server.serve(QStringLiteral("hst10801.htm"), FixturePage::error(500));
    // The delay outlasts the client's 300 ms timeout, which gives a failure without an HTTP status
    // beside the 500 above.
    server.serve(QStringLiteral("hstte10801.htm"), FixturePage::slow("", 1500));
    picker.choice = {QStringLiteral("108"), QStringLiteral("01"), false};
    const kavo::Status done = downloader->c_hist_click(QDate(2026, 4, 20));
    const QString message = QStringLiteral(
        "歷史資料下載失敗：\nhst10801.htm Error: 500: Internal Server Error\nhstte10801.htm Error: 4: 等候回應逾時");
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), message);
    // One message lists both failures, a line for each page, and takes the place of the done
    // notice.
    EXPECT_EQ(notifier.messages, QStringList{message});
    EXPECT_EQ(window.calls.last(), QStringLiteral("range 2026/03/12 ~ 2026/03/13"));
}

TEST_F(HistoryDownload, CancellingAsksNothing) {
    picker.choice = {};
    ASSERT_TRUE(downloader->c_hist_click(QDate(2026, 4, 20)).ok());
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(notifier.messages.isEmpty());
    // A cancelled pick is a success without a message, yet the status is still hidden and the
    // caption shown again, the same closing steps as after a download.
    EXPECT_EQ(window.calls, (QStringList{"down ", "hide", "range 2026/03/12 ~ 2026/03/13"}));
}

}  // namespace
