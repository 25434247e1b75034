/*
 * Checks the text side of the server pages, without a network: read_table_cells, which turns the
 * text of a page into a list of cells, and page_address, which builds the address to ask for. The
 * cell cases are a table of small pages, each with the list it must give. The remaining tests
 * cover the cell limit, the encoding of values and the two random numbers that end every address.
 */
#include "marketdata/server_page.h"
#include "marketdata/table_cells.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "support/qt_printers.h"

namespace {

struct CellCase {
    const char* name;
    const char16_t* page;
    QStringList cells;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class TableCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(TableCells, ReadsTheCellsInPageOrder) {
    const CellCase& c = GetParam();
    // The limit of 100 is far above the cells of any case, so it plays no part here.
    const kavo::Result<QStringList> cells = kavo::read_table_cells(QString::fromUtf16(c.page), 100);
    ASSERT_TRUE(cells.ok()) << cells.error().toStdString();
    EXPECT_EQ(*cells, c.cells);
}

// Line breaks go before tags are recognised, so a tag split over two lines still counts. Blanks
// around a cell are trimmed but tabs stay. In UnclosedCell the second tag ends the cell with 5,
// the text 6 then lies outside any cell, and reading resumes at 7.
INSTANTIATE_TEST_SUITE_P(
    Pages, TableCells,
    ::testing::Values(
        // A page always yields one further cell: the text after its last cell.
        CellCase{"Empty", u"", {""}},
        CellCase{"NoCells", u"<html><body>沒有資料</body></html>", {""}},
        CellCase{"CountIsCellsPlusOne", u"<td>1</td><td>2</td>", {"1", "2", ""}},
        CellCase{"CapitalTags", u"<TD>1</TD><TD>2</TD>", {"1", "2", ""}},
        CellCase{"MixedCaseIsNoCell", u"<Td>1</Td><tD>2</tD>", {""}},
        CellCase{"Attributes", u"<td align=right>  12 </td><TD class=x>3</TD>", {"12", "3", ""}},
        CellCase{"OneLetterTagsDropped", u"<td>1<b>2</b>3</td>", {"123", ""}},
        CellCase{"TwoLetterTagsDropped", u"<td>1<br>2</td>", {"12", ""}},
        CellCase{"LongerTagsDropped", u"<td><font color=red>7</font></td>", {"7", ""}},
        CellCase{"LineBreaksDropped", u"<td>1\r\n2\n3\r</td>", {"123", ""}},
        CellCase{"LineBreakInsideTheTag", u"<\r\ntd>9</t\nd><t\r\nd>8</td>", {"9", "8", ""}},
        CellCase{"ReferencesAndTabsStay", u"<td>&nbsp;</td><td>\t5 </td>", {"&nbsp;", "\t5", ""}},
        // A cell tag that closes an unclosed cell: the cell it opens is skipped.
        CellCase{"UnclosedCell", u"<td>5<td>6</td><td>7</td>", {"5", "7", ""}},
        CellCase{"HeadersAndRowsAreNoCells",
                 u"<table><tr><th>日期</th></tr><tr><td>1</td><td>2</td></tr>\r\n<tr><td>3</td></tr></table>",
                 {"1", "2", "3", ""}},
        CellCase{"Big5Text", u"<td>台指期</td>", {"台指期", ""}},
        // A reply cut off inside a cell ends with that cell.
        CellCase{"Truncated", u"<td>1</td><td>23", {"1", "23"}},
        CellCase{"TruncatedInTheTag", u"<td>1</td><td", {"1", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two cells and the text after them make three entries, so a limit of 3 is enough and a limit of 2
// is not. Going over fails the whole read and does not return a shortened list.
TEST(TableCellsCapacity, TheCellAfterTheLastCounts) {
    const QString page = QStringLiteral("<td>1</td><td>2</td>");
    EXPECT_TRUE(kavo::read_table_cells(page, 3).ok());
    const kavo::Result<QStringList> over = kavo::read_table_cells(page, 2);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), QStringLiteral("網頁的表格超過 2 格"));
}

TEST(PageAddress, EncodesEveryValueAndEndsWithTheRandomKeys) {
    const QString address = kavo::page_address(
        QStringLiteral("http://127.0.0.1:1/qupon11.asp"),
        {{QStringLiteral("dte"), QStringLiteral("999999")}, {QStringLiteral("prod"), QStringLiteral("a&b c/台=")}});
    // The values keep the order they were given in. A space becomes %20 and not +, and 台 becomes
    // its three UTF-8 bytes. The anchors make sure that nothing follows the dmp number.
    const QRegularExpression form(QStringLiteral(
        R"(^http://127\.0\.0\.1:1/qupon11\.asp\?dte=999999&prod=a%26b%20c%2F%E5%8F%B0%3D&NoCache=\d+&dmp=\d+$)"));
    EXPECT_TRUE(form.match(address).hasMatch()) << address.toStdString();

    // Without values the first random key comes straight after the question mark, with no stray &
    // between them.
    const QString bare = kavo::page_address(QStringLiteral("http://h/ts.htm"), {});
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^http://h/ts\.htm\?NoCache=\d+&dmp=\d+$)")).match(bare).hasMatch())
        << bare.toStdString();
}

TEST(RandomKeys, StayInTheirRanges) {
    for (int i = 0; i < 5000; ++i) {
        const int n = kavo::nocache_number();
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 100);
        const QString d = kavo::dmp_number();
        bool ok = false;
        const int v = d.toInt(&ok);
        // The number arrives as text, and comparing it with its own reprint rules out leading
        // zeros, a sign and blanks: "007" would parse as 7 but fail.
        ASSERT_TRUE(ok && v >= 1 && v <= 100000 && d == QString::number(v)) << d.toStdString();
    }
}

}  // namespace
