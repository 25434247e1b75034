/*
 * Turns lists of table cells into bar rows, folds those rows into a bar table, and runs whole
 * pages through both steps, from a string or from a loopback server. The helpers build a page as
 * nine cells per bar, so an expected error can name its cell by counting: bar two starts at cell
 * 10. Data flows from cells to PageRow values, then through an optional backup file into the
 * table. A page that fails at any cell or at the backup must leave the table as it was, which is
 * why several cases fill the table first and compare it afterwards.
 */
#include "marketdata/bar_page.h"

#include "common/text_file.h"
#include "support/loopback_http_server.h"
#include "marketdata/server_page.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/qt_printers.h"

namespace {

using kavo::BarTable;
using kavo::PageRow;

// One bar of a page: date, time, open, high, low, close, change, volume, sequence.
QStringList group(const char* date, const char* time, double open, double high, double low, double close,
                  double change, double volume, const char* sequence) {
    QStringList cells{QLatin1String(date), QLatin1String(time)};
    // QString::number writes a double with six significant digits at most, so 100 becomes "100"
    // and 49.5 becomes "49.5". Test prices and volumes must fit in that or the page would carry a
    // rounded number.
    for (double v : {open, high, low, close, change, volume}) cells << QString::number(v);
    return cells << QLatin1String(sequence);
}

// Takes the list by value, so the caller's group stays whole. The index counts from zero within
// one bar: 2 is the open, 7 the volume, 8 the sequence.
QStringList without(QStringList cells, int index) {
    cells.removeAt(index);
    return cells;
}

// The cells a reader gives for the groups: the trailing empty cell included.
QStringList page_cells(const QList<QStringList>& groups) {
    QStringList cells;
    for (const QStringList& g : groups) cells << g;
    return cells << QString();
}

// Wraps the cells in table rows of nine. The empty cell that page_cells appends is written as
// well, so two bars give 19 cells and a third table row holding one empty cell.
QByteArray page_html(const QStringList& cells) {
    QByteArray html = "<html><body><table>\r\n";
    for (qsizetype i = 0; i < cells.size(); i += 9) {
        html += "<tr>";
        // The last table row may be short, so the inner loop stops at the end of the list: with 19
        // cells and i = 18 it writes just cell 18.
        for (qsizetype k = i; k < std::min(i + 9, cells.size()); ++k) html += "<td>" + cells[k].toUtf8() + "</td>";
        html += "</tr>\r\n";
    }
    return html + "</table></body></html>";
}

// One input with its result. An empty error means the cells must be accepted and give exactly
// these rows; otherwise the rows are ignored and the error text must match in full.
struct RowCase {
    const char* name;
    QStringList cells;
    QList<PageRow> rows;
    QString error;
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class PageRows : public ::testing::TestWithParam<RowCase> {};

// Runs each case through the row builder alone, with no table and no backup, so a failure here
// lies in reading the cells or in folding repeated bars.
TEST_P(PageRows, FoldRepeatedReportsOfABar) {
    const RowCase& c = GetParam();
    const kavo::Result<QList<PageRow>> rows = kavo::build_page_rows(c.cells, 1);
    if (!c.error.isEmpty()) {
        ASSERT_FALSE(rows.ok());
        EXPECT_EQ(rows.error(), c.error);
        return;
    }
    ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
    // Fatal on purpose: the loop indexes both lists with one counter, so their lengths must agree
    // first.
    ASSERT_EQ(rows->size(), c.rows.size());
    for (qsizetype i = 0; i < rows->size(); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i + 1);
        const PageRow& got = rows->at(i);
        const PageRow& want = c.rows[i];
        EXPECT_EQ(got.date, want.date);
        EXPECT_EQ(got.time, want.time);
        // Exact comparison is sound because the prices in these cases are whole or end in .5,
        // which a float holds without rounding.
        EXPECT_EQ(got.open, want.open);
        EXPECT_EQ(got.high, want.high);
        EXPECT_EQ(got.low, want.low);
        EXPECT_EQ(got.close, want.close);
        EXPECT_EQ(got.change, want.change);
        EXPECT_EQ(got.volume, want.volume);
        EXPECT_EQ(got.sequence, want.sequence);
    }
}

// Nine headings fill one whole group, so the bar after them still starts on a group boundary. The
// first heading has two characters, too short for a date, and that is what makes the group
// skippable.
QStringList titles() {
    return {QStringLiteral("日期"), QStringLiteral("時間"), QStringLiteral("開"), QStringLiteral("高"), QStringLiteral("低"),
            QStringLiteral("收"), QStringLiteral("漲跌"), QStringLiteral("量"), QStringLiteral("序")};
}

// Repeated reports keep the first open and widen high and low; close, change and volume follow a
// strictly higher sequence. Sequences 1 and 2 with highs 105 and 107 and lows 99 and 98 give 107,
// 98 and the second close, while equal sequences keep the first close yet still take the lower
// low. Folding goes by the date as written, so "A50715" and "1050715" stay two rows although both
// read as 1050715. Cell numbers in errors count from 1: "abc" is the fourth cell of the second
// bar, 9 + 4 = 13.
INSTANTIATE_TEST_SUITE_P(
    Groups, PageRows,
    ::testing::Values(
        RowCase{"LaterReportWins",
                page_cells({group("A50715", "0850", 100, 105, 99, 102, 2, 10, "1"),
                            group("A50715", "0850", 101, 107, 98, 103, 3, 12, "2")}),
                {{1050715, 850, 100, 107, 98, 103, 3, 12, 2}},
                {}},
        RowCase{"TieKeepsTheFirst",
                page_cells({group("A50715", "0850", 100, 105, 99, 102, 2, 10, "1"),
                            group("A50715", "0850", 101, 104, 97, 103, 3, 12, "1")}),
                {{1050715, 850, 100, 105, 97, 102, 2, 10, 1}},
                {}},
        RowCase{"SequenceThatIsNoNumberCountsZero",
                page_cells({group("990105", "1345", 50, 51, 49, 50.5, -1, 7, "n/a"),
                            group("990105", "1345", 50, 51, 49, 49.5, -2, 9, "1")}),
                {{990105, 1345, 50, 51, 49, 49.5, -2, 9, 1}},
                {}},
        RowCase{"LetterAndSevenDigitFormsAreTwoRows",
                page_cells({group("A50715", "0850", 1, 1, 1, 1, 0, 1, "1"), group("1050715", "0850", 2, 2, 2, 2, 0, 2, "2")}),
                {{1050715, 850, 1, 1, 1, 1, 0, 1, 1}, {1050715, 850, 2, 2, 2, 2, 0, 2, 2}},
                {}},
        RowCase{"LaterDecadesReadByTheirLetter",
                page_cells({group("B50314", "0905", 3, 4, 2, 3, 0, 5, "1")}),
                {{1150314, 905, 3, 4, 2, 3, 0, 5, 1}},
                {}},
        RowCase{"ShortFirstCellSkipsTheWholeGroup",
                page_cells({titles(), group("A50715", "0850", 1, 2, 0.5, 1.5, 0.5, 3, "1")}),
                {{1050715, 850, 1, 2, 0.5f, 1.5f, 0.5f, 3, 1}},
                {}},
        RowCase{"GroupCutByTheEndIsRefused",
                page_cells({group("A50715", "0850", 1, 1, 1, 1, 0, 1, "1"), {"A50715", "0855", "2", "2"}}),
                {},
                QStringLiteral("K線網頁資料錯誤：第 10 格起只剩 4 格，不足一根K線")},
        // The open missing: high, low, close and change move up one cell, and the next bar's date
        // becomes this one's sequence.
        RowCase{"MissingCellGivesAnImpossibleBar",
                page_cells({group("A50715", "0850", 100, 105, 99, 102, 2, 10, "1"),
                            without(group("A50715", "0855", 102, 103, 101, 101, -1, 4, "1"), 2),
                            group("A50715", "0900", 101, 104, 100, 103, 2, 6, "1")}),
                {},
                QStringLiteral("K線網頁資料錯誤：第 10 格起的K線 A50715 0855 最高價 101 低於開盤價 103")},
        // A flat bar reads as a bar even shifted; the group after it starts at a time.
        RowCase{"MissingCellShiftsTheNextGroup",
                page_cells({group("A50715", "0850", 5, 5, 5, 5, 0, 1, "1"),
                            without(group("A50715", "0855", 5, 5, 5, 5, 0, 1, "1"), 7),
                            group("A50715", "0900", 5, 5, 5, 5, 0, 1, "1"),
                            group("A50715", "0905", 5, 5, 5, 5, 0, 1, "1")}),
                {},
                QStringLiteral("K線網頁資料錯誤：第 19 格 \"0900\" 應是日期，K線的格數不對")},
        RowCase{"MissingCellOfTheOnlyBar",
                page_cells({without(group("A50715", "0850", 5, 6, 4, 5, 0, 1, "1"), 8)}),
                {},
                QStringLiteral("K線網頁資料錯誤：第 1 格起只剩 8 格，不足一根K線")},
        RowCase{"ExtraCellBetweenBars",
                page_cells({group("A50715", "0850", 5, 6, 4, 5, 0, 1, "1"), {"7"},
                            group("A50715", "0855", 5, 6, 4, 5, 0, 1, "1")}),
                {},
                QStringLiteral("K線網頁資料錯誤：第 10 格 \"7\" 應是日期，K線的格數不對")},
        RowCase{"ExtraCellAfterTheBars",
                page_cells({group("A50715", "0850", 5, 6, 4, 5, 0, 1, "1"), {"7"}}),
                {},
                QStringLiteral("K線網頁資料錯誤：第 10 格起只剩 1 格，不足一根K線")},
        RowCase{"EmptyCellsAfterTheBarsAreNoBar",
                page_cells({group("A50715", "0850", 5, 6, 4, 5, 0, 1, "1"), {"", ""}}),
                {{1050715, 850, 5, 6, 4, 5, 0, 1, 1}},
                {}},
        RowCase{"HighBelowTheOpen",
                page_cells({group("A50715", "0850", 5, 6, 4, 5, 0, 1, "1"), group("A50715", "0855", 104, 103, 101, 102, 0, 1, "1")}),
                {},
                QStringLiteral("K線網頁資料錯誤：第 10 格起的K線 A50715 0855 最高價 103 低於開盤價 104")},
        RowCase{"HighBelowTheClose",
                page_cells({group("A50715", "0855", 102, 103, 101, 104, 0, 1, "1")}),
                {},
                QStringLiteral("K線網頁資料錯誤：第 1 格起的K線 A50715 0855 最高價 103 低於收盤價 104")},
        RowCase{"LowAboveTheOpen",
                page_cells({group("A50715", "0855", 100, 103, 101, 102, 0, 1, "1")}),
                {},
                QStringLiteral("K線網頁資料錯誤：第 1 格起的K線 A50715 0855 最低價 101 高於開盤價 100")},
        RowCase{"LowAboveTheClose",
                page_cells({group("A50715", "0855", 102, 103, 101, 100, 0, 1, "1")}),
                {},
                QStringLiteral("K線網頁資料錯誤：第 1 格起的K線 A50715 0855 最低價 101 高於收盤價 100")},
        // A later report of a bar is checked before it folds into the row.
        RowCase{"LaterReportOutOfOrder",
                page_cells({group("A50715", "0850", 100, 105, 99, 102, 2, 10, "1"),
                            group("A50715", "0850", 100, 105, 99, 106, 3, 12, "2")}),
                {},
                QStringLiteral("K線網頁資料錯誤：第 10 格起的K線 A50715 0850 最高價 105 低於收盤價 106")},
        RowCase{"NumberCellThatIsNoNumber",
                page_cells({group("A50715", "0850", 1, 1, 1, 1, 0, 1, "1"),
                            {"A50715", "0855", "2", "abc", "2", "2", "0", "1", "1"}}),
                {},
                QStringLiteral("K線網頁資料錯誤：第 13 格 \"abc\" 不是數字")},
        RowCase{"DateCellThatIsNoDate",
                page_cells({{"ABCDEF", "0855", "2", "2", "2", "2", "0", "1", "1"}}),
                {},
                QStringLiteral("K線網頁資料錯誤：第 1 格 \"ABCDEF\" 不是日期")},
        RowCase{"ErrorPage", QStringList{QStringLiteral("Server error"), QString()}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageRowsCapacity, MoreThanTenThousandRowsFail) {
    QList<QStringList> groups;
    // The bound is inclusive, so this builds one group more than the capacity. Each gets its own
    // time, a plain counter, because groups of the same date and time would fold into one row and
    // stay below the limit.
    for (int i = 0; i <= kavo::kPageRowCapacity; ++i) {
        const QByteArray time = QByteArray::number(i);
        groups << group("A50715", time.constData(), 1, 1, 1, 1, 0, 1, "1");
    }
    const kavo::Result<QList<PageRow>> rows = kavo::build_page_rows(page_cells(groups), 1);
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.error(), QStringLiteral("K線網頁超過 10000 筆"));
}

// ---- merge --------------------------------------------------------------------------------

struct DatedClose {
    // Dates are compared exactly as floats. That works because a seven-digit date such as 1150313
    // lies below 2^24 = 16777216, up to which a float holds every whole number.
    float date, time, close;
};

// Fills date, time and close and leaves the other columns as they are. The table counts its bars
// from 1, hence i + 1, and holds the count in 16 bits.
void set_bars(BarTable& table, const QList<DatedClose>& bars) {
    table.count = int16_t(bars.size());
    for (int i = 0; i < bars.size(); ++i) {
        table(i + 1, kavo::kBarDate) = bars[i].date;
        table(i + 1, kavo::kBarTime) = bars[i].time;
        table(i + 1, kavo::kBarClose) = bars[i].close;
    }
}

// Reads back rows 1 to count. Whatever lies beyond the count is not seen, so two tables can
// compare equal here while differing in leftover rows or in the columns not copied.
QList<DatedClose> bars_of(const BarTable& table) {
    QList<DatedClose> bars;
    for (int i = 1; i <= table.count; ++i) {
        bars.append({table(i, kavo::kBarDate), table(i, kavo::kBarTime), table(i, kavo::kBarClose)});
    }
    return bars;
}

// Needed for comparing whole lists of DatedClose; it sits in the same namespace as the struct so
// that the list's own comparison can find it.
bool operator==(const DatedClose& a, const DatedClose& b) { return a.date == b.date && a.time == b.time && a.close == b.close; }
void PrintTo(const DatedClose& b, std::ostream* os) { *os << "(" << b.date << " " << b.time << " " << b.close << ")"; }

// A flat bar: the close serves as open, high and low too, so one number tells which page row ended
// up in the table.
PageRow row(float date, float time, float close) { return PageRow{date, time, close, close, close, close, 0, 1, 0}; }

// The table before, the page rows merged into it, and the table after. The order of the bars in
// after counts, since lists are compared.
struct MergeCase {
    const char* name;
    QList<DatedClose> before;
    QList<PageRow> rows;
    QList<DatedClose> after;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeRows : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeRows, ByDateAndTime) {
    const MergeCase& c = GetParam();
    auto table = std::make_unique<BarTable>();
    set_bars(*table, c.before);
    kavo::merge_page_rows(*table, c.rows);
    EXPECT_EQ(bars_of(*table), c.after);
}

// A row matching a bar's date and time overwrites it in place. One without a match is appended if
// its date is not older than the table's last: 1050714 is dropped against 1050715, while 08:50 of
// the last date is added even though 09:00 is already there. It goes to the end, so times within
// the last date need not ascend.
INSTANTIATE_TEST_SUITE_P(
    Rows, MergeRows,
    ::testing::Values(
        MergeCase{"EmptyTableTakesEveryRow", {}, {row(1050714, 1345, 1), row(1050715, 850, 2)},
                  {{1050714, 1345, 1}, {1050715, 850, 2}}},
        MergeCase{"SameBarIsOverwritten", {{1050715, 850, 1}, {1050715, 855, 2}}, {row(1050715, 850, 9)},
                  {{1050715, 850, 9}, {1050715, 855, 2}}},
        MergeCase{"OlderDateTheTableLacksIsDropped", {{1050715, 850, 1}}, {row(1050714, 1345, 9)}, {{1050715, 850, 1}}},
        MergeCase{"EarlierTimeOfTheLastDateIsAdded", {{1050715, 900, 1}}, {row(1050715, 850, 9)},
                  {{1050715, 900, 1}, {1050715, 850, 9}}},
        MergeCase{"NewerBarsAreAppended", {{1050715, 850, 1}}, {row(1050715, 850, 2), row(1050715, 855, 3)},
                  {{1050715, 850, 2}, {1050715, 855, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A full table gives way at its old end for every row that needs a new bar, however many come.
TEST(MergeRowsFull, TheOldestBarsMakeRoomForEveryNewOne) {
    const struct {
        const char* name;
        int new_bars;
    } cases[] = {{"one", 1}, {"more than the room kept", 65}, {"a night's gap", 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = std::make_unique<BarTable>();
        table->count = kavo::kBarCapacity;
        // Each old bar's time is its own row number, so after the merge the time found in row 1
        // tells how many bars were dropped from the front.
        for (int i = 1; i <= kavo::kBarCapacity; ++i) {
            (*table)(i, kavo::kBarDate) = 1050715;
            (*table)(i, kavo::kBarTime) = float(i);
            (*table)(i, kavo::kBarClose) = float(i);
        }
        // This row has the date and time of the last old bar, so it replaces that bar and needs no
        // room. Its close of 7 marks the bar later on.
        QList<kavo::PageRow> rows = {row(1050715, float(kavo::kBarCapacity), 7)};  // the newest bar again
        for (int k = 1; k <= c.new_bars; ++k) rows.append(row(1050716, float(k), float(100 + k)));
        kavo::merge_page_rows(*table, rows);
        const int count = table->count;
        ASSERT_LE(count, kavo::kBarCapacity);
        // At least one old bar has to survive, or old_kept below would be zero and the row it
        // points at would not be an old bar.
        ASSERT_GT(count, c.new_bars);
        for (int k = 1; k <= c.new_bars; ++k) {
            // The new bars must fill the end of the table in page order: with 65 of them, k = 1
            // sits at count - 64 and k = 65 at count.
            const int at = count - c.new_bars + k;
            ASSERT_EQ((*table)(at, kavo::kBarDate), 1050716.0f) << k;
            ASSERT_EQ((*table)(at, kavo::kBarClose), float(100 + k)) << k;
        }
        // The old bars that stay are the newest ones, in order, up to the bar the page replaced.
        const int old_kept = count - c.new_bars;
        EXPECT_EQ((*table)(old_kept, kavo::kBarClose), 7.0f);
        // If K old bars stay out of C, they are those with times C - K + 1 to C. For K = 3 the
        // first row must therefore hold time C - 2.
        EXPECT_EQ((*table)(1, kavo::kBarTime), float(kavo::kBarCapacity - old_kept + 1));
        // The table was filled with dates to its capacity beforehand, so a zero date just past the
        // count shows that the row was cleared and not left holding an old bar.
        EXPECT_EQ((*table)(count + 1, kavo::kBarDate), 0.0f);
    }
}

// ---- whole pages ------------------------------------------------------------------------------

class BarPageTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. The backup path is set for every
    // test, but the file does not exist until write_backup makes it, and its option stays off
    // until a test turns it on.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        context.bars = bars.get();
        context.backup_file = dir.path() + QStringLiteral("/ksave5TX.dat");
        client.set_timeout_ms(300);
    }

    // The assertion leaves this helper only, not the calling test, though the test is still marked
    // as failed.
    void write_backup(const QList<kavo::FileValue>& values) {
        ASSERT_TRUE(kavo::write_values(context.backup_file, values, kavo::CodePage::big5()).ok());
    }

    // A complete backup bar is eight values: date and time as text, then open, high, low, close,
    // change and volume as numbers. Unlike a page's bar it has no sequence.
    static QList<kavo::FileValue> backup_bar(const char* date, const char* time, QList<const char*> numbers) {
        QList<kavo::FileValue> values{kavo::FileValue::text_value(QLatin1String(date)),
                                      kavo::FileValue::text_value(QLatin1String(time))};
        for (const char* n : numbers) values << kavo::FileValue::number(QLatin1String(n));
        return values;
    }

    QTemporaryDir dir;
    // Owned here and lent to the context as a plain pointer. It is declared before the context, so
    // it is destroyed after it.
    std::unique_ptr<BarTable> bars = std::make_unique<BarTable>();
    kavo::BarPageContext context;
    LoopbackHttpServer server;
    kavo::ServerPageClient client;
};

// Cells 0 to 8 are the 08:50 bar and 9 to 17 the 08:55 bar, followed by the empty cell. Tests that
// remove a cell by index rely on this layout.
const QStringList kTwoBars = page_cells({group("A50715", "0850", 100, 105, 99, 102, 2, 10, "1"),
                                         group("A50715", "0855", 102, 103, 101, 101, -1, 4, "1")});

// The backup holds 08:55, which the page has too, and 08:45, which it lacks. The first replaces
// the page's values, turning close 101 into 201.5; the second must add nothing, so the table ends
// with two bars and not three.
TEST_F(BarPageTest, TheBackupFileOverlaysTheBarsItHolds) {
    QList<kavo::FileValue> values = backup_bar("A50715", "0855", {"202", "203", "201", "201.5", "-0.5", "44"});
    values << backup_bar("A50715", "0845", {"1", "1", "1", "1", "0", "1"});
    write_backup(values);
    context.bar_backup_on = true;
    const kavo::Result<kavo::PageParse> parse = kavo::parse_bar_page(QString::fromUtf8(page_html(kTwoBars)), context);
    ASSERT_TRUE(parse.ok()) << parse.error().toStdString();
    // The count is that of the page, so the backup bar without a match is not in it.
    EXPECT_EQ(parse->page_bar_count, 2);
    ASSERT_EQ(bars->count, 2);
    EXPECT_EQ(bars_of(*bars), (QList<DatedClose>{{1050715, 850, 102}, {1050715, 855, 201.5f}}));
    EXPECT_EQ((*bars)(2, kavo::kBarOpen), 202);
    EXPECT_EQ((*bars)(2, kavo::kBarVolume), 44);
}

// Same file as a working overlay, but the option keeps its default. The close stays at the page's
// 101 where the overlay would give 201.5.
TEST_F(BarPageTest, TheBackupCountsOnlyWithItsOptionOn) {
    write_backup(backup_bar("A50715", "0855", {"202", "203", "201", "201.5", "-0.5", "44"}));
    ASSERT_TRUE(kavo::parse_bar_page(QString::fromUtf8(page_html(kTwoBars)), context).ok());
    EXPECT_EQ((*bars)(2, kavo::kBarClose), 101);
}

// The backup is read before any bar is merged, so a bad file leaves the table with its one old bar
// although the page itself is good. Seven of eight values are written, so the eighth line is the
// one reported.
TEST_F(BarPageTest, ABrokenBackupStopsThePageBeforeTheMerge) {
    set_bars(*bars, {{1050714, 1345, 7}});
    QList<kavo::FileValue> values = backup_bar("A50715", "0855", {"202", "203", "201", "201.5", "-0.5"});
    write_backup(values);
    context.bar_backup_on = true;
    const kavo::Result<kavo::PageParse> parse = kavo::parse_bar_page(QString::fromUtf8(page_html(kTwoBars)), context);
    ASSERT_FALSE(parse.ok());
    EXPECT_EQ(parse.error(), QStringLiteral("K線備份檔不完整：ksave5TX.dat 第 8 行"));
    EXPECT_EQ(bars_of(*bars), (QList<DatedClose>{{1050714, 1345, 7}}));

    values << kavo::FileValue::text_value(QStringLiteral("x"));
    write_backup(values);
    const kavo::Result<kavo::PageParse> bad = kavo::parse_bar_page(QString::fromUtf8(page_html(kTwoBars)), context);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), QStringLiteral("K線備份檔資料錯誤：ksave5TX.dat 第 8 行"));
}

// One missing cell refuses the page whichever parser reads it; the bars and the seeding wait.
TEST_F(BarPageTest, APageMissingACellLeavesTheBarsAsTheyWere) {
    QStringList cells = kTwoBars;
    // Without the high, the open of 102 is followed by 101, 101 and -1. The low is then read as
    // the high, and 101 below 102 gives the error.
    cells.removeAt(12);  // the second bar's high
    const QByteArray page = page_html(cells);
    kavo::SlotBarTable slot_bars;
    kavo::SlotOfMinuteTable slot_of_minute;
    slot_of_minute.fill(1);
    bool pending = true;
    // The context keeps pointers to these locals, so they must live as long as it is used. The
    // seeding date is the page's own day, which means bars to seed from would be there if the page
    // were accepted.
    context.seeding = {&slot_bars, &slot_of_minute, 1050715, &pending};
    const QString error = QStringLiteral("K線網頁資料錯誤：第 10 格起的K線 A50715 0855 最高價 101 低於開盤價 102");
    for (const bool data_page : {false, true}) {
        SCOPED_TRACE(data_page ? "data page" : "bar page");
        // Refilled on each pass, so the second parser starts from the same bars as the first.
        set_bars(*bars, {{1050714, 1345, 7}, {1050715, 850, 8}});
        const kavo::Result<kavo::PageParse> parse =
            data_page ? kavo::parse_data_page(page, context) : kavo::parse_bar_page(QString::fromUtf8(page), context);
        ASSERT_FALSE(parse.ok());
        EXPECT_EQ(parse.error(), error);
        EXPECT_EQ(bars_of(*bars), (QList<DatedClose>{{1050714, 1345, 7}, {1050715, 850, 8}}));
        // Row 2 has the date and time of the page's intact first bar. A merge that began before
        // the whole page was checked would have written its open of 100 here.
        EXPECT_EQ((*bars)(2, kavo::kBarOpen), 0);
        EXPECT_TRUE(pending);
    }
}

struct DataPageCase {
    const char* name;
    QByteArray page;
    int first_date;  // of the one bar expected; 0 for a failed page
};

void PrintTo(const DataPageCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because BarPageTest already derives from the GoogleTest base class;
// TestWithParam would bring that base in a second time.
class DataPages : public BarPageTest, public ::testing::WithParamInterface<DataPageCase> {};

// The table starts with a much older bar. A page that is read correctly appends its single bar
// behind it, and a failed one must leave it alone.
TEST_P(DataPages, FindTheirFirstGroup) {
    const DataPageCase& c = GetParam();
    set_bars(*bars, {{1000101, 850, 1}});
    const kavo::Result<kavo::PageParse> parse = kavo::parse_data_page(c.page, context);
    if (c.first_date == 0) {
        EXPECT_FALSE(parse.ok());
        EXPECT_EQ(bars_of(*bars), (QList<DatedClose>{{1000101, 850, 1}}));
        return;
    }
    ASSERT_TRUE(parse.ok()) << parse.error().toStdString();
    EXPECT_EQ(parse->page_bar_count, 1);
    EXPECT_EQ(bars_of(*bars), (QList<DatedClose>{{1000101, 850, 1}, {float(c.first_date), 900, 5}}));
}

// The text must be encodable in Big5, since the encoder's result is dereferenced at once.
QByteArray big5(const QString& text) { return *kavo::CodePage::big5().encode(text); }

// The first group starts at the first cell of six characters among the first nine; if none has
// six, reading starts at the tenth cell. Eight one-letter titles put the date at cell 9, nine put
// it at cell 10, and both are found. Lengths are counted in bytes before decoding, so a
// three-character Big5 title counts as six and is taken for a date.
INSTANTIATE_TEST_SUITE_P(
    Pages, DataPages,
    ::testing::Values(
        DataPageCase{"BarsFromTheFirstCell", page_html(page_cells({group("A50715", "0900", 5, 5, 5, 5, 0, 1, "1")})),
                     1050715},
        DataPageCase{"EightTitleCellsBefore",
                     page_html(QStringList{"a", "b", "c", "d", "e", "f", "g", "h"} +
                               page_cells({group("A50716", "0900", 5, 5, 5, 5, 0, 1, "1")})),
                     1050716},
        DataPageCase{"NoSixCharactersAmongTheFirstNine",
                     page_html(QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i"} +
                               page_cells({group("A50717", "0900", 5, 5, 5, 5, 0, 1, "1")})),
                     1050717},
        // Bytes count as characters: three Big5 characters are six, and start a group that fails.
        DataPageCase{"DoubleByteTitleTakenForADate",
                     "<td>" + big5(QStringLiteral("台指期")) + "</td><td>" + big5(QStringLiteral("時間")) + "</td>" +
                         page_html(page_cells({group("A50717", "0900", 5, 5, 5, 5, 0, 1, "1")})),
                     0}),
    [](const auto& info) { return std::string(info.param.name); });

// Goes the whole way from address to table, using one server for a bar page, two pages without
// bars and a data page.
TEST_F(BarPageTest, DownloadsFromTheServer) {
    ASSERT_TRUE(server.listening());
    server.serve(QStringLiteral("qupon11.asp"), FixturePage::ok(page_html(kTwoBars)));
    server.serve(QStringLiteral("empty.asp"), FixturePage::ok(""));
    server.serve(QStringLiteral("garbage.asp"), FixturePage::ok("<td>x<td>y</td><TD>&nbsp;</TD>"));
    // One title cell shifts the bars by one, so reading in fixed groups of nine from the first
    // cell would fail; the data page parser has to find where they start.
    server.serve(QStringLiteral("ts.htm"), FixturePage::ok(page_html(QStringList{"t"} + kTwoBars)));

    const kavo::Result<kavo::PageParse> page = kavo::download_bar_page(
        client, kavo::bar_page_address(server.base(), QStringLiteral("qupon11.asp"), QStringLiteral("999999"),
                                       QStringLiteral("0900"), QStringLiteral("TX")),
        context);
    ASSERT_TRUE(page.ok()) << page.error().toStdString();
    EXPECT_EQ(page->page_bar_count, 2);
    // Only the start of the request is compared because the NoCache value after it changes from
    // call to call.
    EXPECT_TRUE(server.requests.last().startsWith(QStringLiteral("qupon11.asp?dte=999999&tme=0900&prod=TX&NoCache=")));
    const QList<DatedClose> two{{1050715, 850, 102}, {1050715, 855, 101}};
    EXPECT_EQ(bars_of(*bars), two);

    // A reply without bars is a success with a count of zero, not an error. Callers have to look
    // at page_bar_count to tell that nothing came.
    for (const char* name : {"empty.asp", "garbage.asp"}) {
        const kavo::Result<kavo::PageParse> nothing = kavo::download_bar_page(client, server.base() + QLatin1String(name), context);
        ASSERT_TRUE(nothing.ok()) << name;
        EXPECT_EQ(nothing->page_bar_count, 0) << name;
        EXPECT_EQ(bars_of(*bars), two) << name;
    }

    // Empties the table by its count alone. Without this the table would still hold the two bars
    // from before, and the comparison below would pass even if the data page merged nothing.
    bars->count = 0;
    const kavo::Result<kavo::PageParse> data =
        kavo::download_history_page(client, kavo::page_address(server.base() + QStringLiteral("ts.htm"), {}),
                                    kavo::kDataPageKind, context);
    ASSERT_TRUE(data.ok()) << data.error().toStdString();
    EXPECT_EQ(bars_of(*bars), two);

    // The page exists and would parse as a data page, so the refusal comes from the kind 11 alone.
    const kavo::Result<kavo::PageParse> other = kavo::download_history_page(client, server.base() + QStringLiteral("ts.htm"), 11, context);
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error(), QStringLiteral("不支援的下載種類：11"));
}

TEST_F(BarPageTest, ABarPageBeyondItsChunksIsRefused) {
    // One character over the limit. The content is only blanks, which would otherwise count as a
    // page without bars, so the error can come from nothing but the length.
    server.serve(QStringLiteral("long.asp"), FixturePage::ok(QByteArray(kavo::kBarPageCharacterLimit + 1, ' ')));
    const kavo::Result<kavo::PageParse> page = kavo::download_bar_page(client, server.base() + QStringLiteral("long.asp"), context);
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(page.error(), QStringLiteral("網頁回應超過 512000 字元"));
}

}  // namespace
