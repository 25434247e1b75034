/*
 * Builds workbooks through the public classes, writes them to a temporary folder and reads them
 * back with the support reader, so what counts is the content of the file and not the state in
 * memory. An address is parsed first, then a value, number format or fill goes into the sheet,
 * columns are fitted to the shown text, and the book is written last. Refusals come back as a
 * Status or Result, and the tests also check that a refused call left nothing behind. The last
 * test covers the pending file that is renamed into place on commit.
 */
#include "platform/spreadsheet.h"

#include "platform/durable_file.h"
#include "support/qt_printers.h"
#include "support/utf8.h"
#include "support/xlsx_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using kavo::ErrorKind;
using kavo::PendingFile;
using kavo::Result;
using kavo::Status;
using kavo::Workbook;
using kavo::Worksheet;
using kavo::column_letters;
using kavo::formatted_number;
using kavo::palette_colour;
using kavo::parse_cell_address;
using kavo::text_columns;
using kavo::testing::read_xlsx;
using kavo::testing::read_xlsx_styles;
using kavo::testing::unzip_member;
using kavo::testing::sheet_names;

namespace {

// Addresses count from one and the parsed row and column from zero. Letters work as base 26 with A
// as 1: AZ is 1*26 + 26 = 52, less one gives column 51.
TEST(Spreadsheet, CellAddressesAndColumnLetters) {
    struct Case {
        const char* address;
        int row;
        int column;
    };
    // XFD1048576 is the last cell of the grid: X, F and D give 24*676 + 6*26 + 4 = 16384, so
    // column 16383. A small letter is accepted too, as b12 shows.
    for (const Case& c : {Case{"A1", 0, 0}, Case{"b12", 11, 1}, Case{"Z3", 2, 25}, Case{"AA1", 0, 26}, Case{"AZ9", 8, 51},
                          Case{"XFD1048576", 1048575, 16383}}) {
        const auto at = parse_cell_address(u(c.address));
        ASSERT_TRUE(at.has_value()) << c.address;
        EXPECT_EQ(at->row, c.row) << c.address;
        EXPECT_EQ(at->column, c.column) << c.address;
        // The way back from the column number gives capital letters, so the expected text is the
        // address in capitals without its digits: b12 becomes B.
        EXPECT_EQ(column_letters(c.column), u(c.address).toUpper().remove(QRegularExpression(QStringLiteral("[0-9]"))));
    }
    // XFE1 and A1048577 lie one step past the last column and the last row. A row may not be zero
    // or start with a zero, nothing may follow the digits, and Ä is a letter but not one of A to
    // Z.
    for (const char* bad : {"", "A", "1", "A0", "A01", "XFE1", "A1048577", "A1B", "1A", "A-1", "ÄA1"})
        EXPECT_FALSE(parse_cell_address(u(bad)).has_value()) << bad;
}

// A sheet name must not be empty, must differ from the others by more than case, may not hold [ ]
// : * ? / or \, and has at most 31 characters.
TEST(Spreadsheet, SheetNamesTheSpreadsheetProgramRefuses) {
    Workbook book;
    ASSERT_TRUE(book.add_sheet(u("全部")).ok());
    ASSERT_TRUE(book.add_sheet(u("Sheet")).ok());
    // Here "sheet" collides with the "Sheet" added above, and the last name has 32 characters, one
    // too many.
    for (const char* bad : {"", "全部", "sheet", "a[1]", "a:b", "a*", "a?", "a/b", "a\\b", "1234567890123456789012345678901x"})
        EXPECT_FALSE(book.add_sheet(u(bad)).ok()) << bad;
    EXPECT_TRUE(book.add_sheet(u("123456789012345678901234567890x")).ok());  // 31 characters
    // Each new sheet goes first.
    QStringList names;
    for (const Worksheet& s : book.sheets()) names << s.name();
    // The list also proves that the refused names added no sheet.
    EXPECT_EQ(names, (QStringList{u("123456789012345678901234567890x"), u("Sheet"), u("全部")}));
}

TEST(Spreadsheet, AWorkbookReadsBackWithItsSheetsCellsAndWidths) {
    QTemporaryDir dir;
    Workbook book;
    // The first star opens the Result and the second follows the pointer inside it. The reference
    // is to the sheet held by the book, so what is set here ends up in the written file.
    Worksheet& older = **book.add_sheet(u("11502"));
    ASSERT_TRUE(older.set(u"A1", u("回測程式 : demo.rda")).ok());
    Worksheet& newer = **book.add_sheet(u("11503"));
    ASSERT_TRUE(newer.set(u"A1", u("總淨利金額")).ok());
    ASSERT_TRUE(newer.set(u"B1", u("$-1,234.50")).ok());
    // A double is stored as a number and a string as text, even when the string looks like an
    // amount, as B1 does. The types read back below keep the two apart.
    ASSERT_TRUE(newer.set(u"C2", 1150202.0).ok());
    ASSERT_TRUE(newer.set(u"D3", -2.5).ok());
    ASSERT_TRUE(newer.set(u"D4", u("gone")).ok());
    ASSERT_TRUE(newer.set(u"D4", QString()).ok());  // an empty value blanks the cell
    // Both forms of set must check the address, the one for text and the one for a number with a
    // format.
    EXPECT_FALSE(newer.set(u"4D", u("x")).ok());
    EXPECT_FALSE(newer.set(u"4D", 1.0, u("0.00")).ok());
    ASSERT_TRUE(newer.fit_columns(u"A:D").ok());
    // A range has to run from left to right; a reversed one is refused and not turned round.
    EXPECT_FALSE(newer.fit_columns(u"D:A").ok());

    const QString path = dir.filePath(u("報表.xlsx"));
    const Status written = book.write(path);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An xlsx file is a zip archive, and those begin with the letters PK.
    EXPECT_EQ(file.read(2), QByteArray("PK"));

    const auto sheets = read_xlsx(path);
    ASSERT_EQ(sheet_names(sheets), (QStringList{u("11503"), u("11502")}));
    const auto& s = sheets[0];
    EXPECT_EQ(s.cells.at(u("A1")), u("總淨利金額"));
    EXPECT_EQ(s.cells.at(u("B1")), u("$-1,234.50"));
    // "s" marks a string and "n" a number. The money text of B1 must stay a string, or its dollar
    // sign and comma would be lost to a number.
    EXPECT_EQ(s.types.at(u("B1")), u("s"));
    EXPECT_EQ(s.cells.at(u("C2")), u("1150202"));
    EXPECT_EQ(s.types.at(u("C2")), u("n"));
    EXPECT_EQ(s.cells.at(u("D3")), u("-2.5"));
    EXPECT_EQ(s.cells.count(u("D4")), 0u);
    EXPECT_EQ(sheets[1].cells.at(u("A1")), u("回測程式 : demo.rda"));
    // Five wide characters take the room of ten narrow ones, more than the seven of 1150202.
    ASSERT_EQ(s.widths.count(1), 1u);
    // Columns in the file count from one, so 1 is A and 3 is C, while widths() of a Worksheet
    // counts from zero.
    ASSERT_EQ(s.widths.count(3), 1u);
    EXPECT_GT(s.widths.at(1), s.widths.at(3));
    EXPECT_GT(s.widths.at(1), 10.0);
    EXPECT_GT(s.widths.at(3), 7.0);
    EXPECT_EQ(sheets[1].widths.count(1), 0u);  // never fitted
}

TEST(Spreadsheet, FillColoursOfTheDefaultPalette) {
    struct Case {
        int index;
        uint32_t rgb;
    };
    // Indexes start at one and the colour is packed as 0xRRGGBB, so index 3 is pure red, 0xFF0000.
    // The cases include both ends of the range, 1 and 56.
    for (const Case& c : {Case{1, 0x000000}, Case{2, 0xFFFFFF}, Case{3, 0xFF0000}, Case{4, 0x00FF00}, Case{15, 0xC0C0C0},
                          Case{26, 0xFF00FF}, Case{35, 0xCCFFCC}, Case{38, 0xFF99CC}, Case{46, 0xFF6600},
                          Case{56, 0x333333}}) {
        const Result<uint32_t> rgb = palette_colour(c.index);
        ASSERT_TRUE(rgb.ok()) << c.index;
        EXPECT_EQ(*rgb, c.rgb) << c.index;
    }
    Worksheet sheet(u("Sheet1"));
    // 0 and 57 are the nearest values outside 1 to 56. The index is checked both when a colour is
    // looked up and when a cell is filled.
    for (int bad : {0, -1, 57, 255}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(palette_colour(bad).kind(), ErrorKind::InvalidArgument);
        const Status refused = sheet.set_fill(u"A1", bad);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.kind(), ErrorKind::InvalidArgument);
    }
    // A refused fill must not leave an empty cell entry behind, since that would count as a cell
    // of the sheet.
    EXPECT_TRUE(sheet.cells().empty());
    // The colour is good here and the address is not, so this refusal comes from the address
    // alone.
    EXPECT_FALSE(sheet.set_fill(u"1A", 2).ok());
}

TEST(Spreadsheet, ANumberIsShownAndFittedAsItsFormatShowsIt) {
    struct Case {
        double number;
        const char* format;
        const char* shown;
    };
    // A percent format shows the number times 100, and the minus sign stands before the dollar
    // sign. Halves round away from zero: 2.5 and 3.125 are exact in binary, and rounding to even
    // would give 2 and 3.12 in place of 3 and 3.13.
    for (const Case& c : {Case{36000, "$#,##0.00", "$36,000.00"}, Case{-1234.5, "$#,##0.00", "-$1,234.50"},
                          Case{0.55, "0.00%", "55.00%"}, Case{1234567, "#,##0", "1,234,567"}, Case{2.5, "#,##0", "3"},
                          Case{12.345, "#,##0.00", "12.35"}, Case{3.125, "0.00", "3.13"}, Case{1150202, "", "1150202"},
                          Case{0.1, "General", "0.1"}}) {
        EXPECT_EQ(formatted_number(c.number, u(c.format)), u(c.shown)) << c.format;
    }

    // The raw 36000 would take five characters, its money text ten.
    Worksheet sheet(u("Sheet1"));
    ASSERT_TRUE(sheet.set(u"A1", 36000.0, u("$#,##0.00")).ok());
    ASSERT_TRUE(sheet.set(u"B1", 36000.0).ok());
    ASSERT_TRUE(sheet.fit_columns(u"A:B").ok());
    // Widths follow the formatted text plus one column of room: $36,000.00 gives 10 + 1 = 11, and
    // the plain 36000 in B gives 5 + 1 = 6.
    EXPECT_EQ(sheet.widths().at(0), text_columns(u("$36,000.00")) + 1);
    EXPECT_EQ(sheet.widths().at(1), text_columns(u("36000")) + 1);
}

TEST(Spreadsheet, FormatsAndFillsReadBackAndAreSharedByTheCellsThatLookAlike) {
    QTemporaryDir dir;
    Workbook book;
    Worksheet& sheet = **book.add_sheet(u("Sheet1"));
    ASSERT_TRUE(sheet.set(u"A1", u("總淨利金額")).ok());
    ASSERT_TRUE(sheet.set(u"B1", 36000.0, u("$#,##0.00")).ok());
    ASSERT_TRUE(sheet.set(u"C1", -120.5, u("$#,##0.00")).ok());
    ASSERT_TRUE(sheet.set(u"D1", 0.55, u("0.00%")).ok());
    ASSERT_TRUE(sheet.set(u"E1", 12.0, u("#,##0")).ok());
    ASSERT_TRUE(sheet.set(u"F1", 12.25, u("#,##0.00")).ok());
    ASSERT_TRUE(sheet.set(u"G1", 1150202.0).ok());
    // The fill comes before the value here, so setting a value later must keep the fill the cell
    // already has.
    ASSERT_TRUE(sheet.set_fill(u"A2", 38).ok());
    // The leading and the doubled spaces are part of the value and must come back unchanged.
    ASSERT_TRUE(sheet.set(u"A2", u("  5   6")).ok());
    ASSERT_TRUE(sheet.set_fill(u"B2", 38).ok());
    ASSERT_TRUE(sheet.set(u"B2", u("  1   2")).ok());
    ASSERT_TRUE(sheet.set_fill(u"C2", 4).ok());  // a fill on a blank cell stays
    ASSERT_TRUE(sheet.set(u"C2", QString()).ok());
    ASSERT_TRUE(sheet.set_fill(u"D2", 35).ok());
    // A format and a fill on one cell make a single look of their own, apart from a cell with just
    // one of the two.
    ASSERT_TRUE(sheet.set(u"D2", 7.5, u("0.00")).ok());
    // A text over a number drops the number's format.
    ASSERT_TRUE(sheet.set(u"E2", 7.5, u("0.00")).ok());
    ASSERT_TRUE(sheet.set(u"E2", u("seven")).ok());
    const QString path = dir.filePath(u("styles.xlsx"));
    const Status written = book.write(path);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();

    const auto s = read_xlsx(path).at(0);
    struct Case {
        const char* address;
        const char* type;   // "" for a blank cell
        const char* value;
        const char* format;  // "" for the general format
        const char* fill;    // "" for none
    };
    for (const Case& c : {Case{"A1", "s", "總淨利金額", "", ""}, Case{"B1", "n", "36000", "$#,##0.00", ""},
                          Case{"C1", "n", "-120.5", "$#,##0.00", ""}, Case{"D1", "n", "0.55", "0.00%", ""},
                          Case{"E1", "n", "12", "#,##0", ""}, Case{"F1", "n", "12.25", "#,##0.00", ""},
                          Case{"G1", "n", "1150202", "", ""}, Case{"A2", "s", "  5   6", "", "FF99CC"},
                          Case{"B2", "s", "  1   2", "", "FF99CC"}, Case{"C2", "", "", "", "00FF00"},
                          Case{"D2", "n", "7.5", "0.00", "CCFFCC"}, Case{"E2", "s", "seven", "", ""}}) {
        SCOPED_TRACE(c.address);
        const QString at = u(c.address);
        // The maps hold no entry for what a cell lacks, so each is asked with count first. The
        // null string used then equals the "" of the table, because Qt compares null and empty
        // strings as equal.
        EXPECT_EQ(s.types.count(at) ? s.types.at(at) : QString(), u(c.type));
        EXPECT_EQ(s.cells.count(at) ? s.cells.at(at) : QString(), u(c.value));
        EXPECT_EQ(s.formats.count(at) ? s.formats.at(at) : QString(), u(c.format));
        EXPECT_EQ(s.fills.count(at) ? s.fills.at(at) : QString(), u(c.fill));
    }
    // The default style and one for each of the seven looks.
    EXPECT_EQ(read_xlsx_styles(unzip_member(path, u("xl/styles.xml"))).size(), 8u);
}

TEST(Spreadsheet, AWorkbookThatCannotBeWrittenLeavesNoFileBehind) {
    QTemporaryDir dir;
    Workbook book;
    ASSERT_TRUE((*book.add_sheet(u("全部")))->set(u"A1", u("new")).ok());
    // An ordinary file under this name makes "plain/報表.xlsx" impossible, since a path cannot lead
    // through a file.
    QFile plain(dir.filePath(u("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The folder gets an inner one so that it is not empty; a rename cannot put a file in its
    // place.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u("taken/報表.xlsx/inner"))));

    // No folder, a file where the folder should be, and a folder where the file should be: the
    // last fails only when the written workbook is to take its place.
    for (const char* target : {"no/such/folder/報表.xlsx", "plain/報表.xlsx", "taken/報表.xlsx"}) {
        SCOPED_TRACE(target);
        const Status written = book.write(dir.filePath(u(target)));
        EXPECT_FALSE(written.ok());
        // The message has a fixed start and also names the target, so the user can tell which file
        // failed.
        EXPECT_TRUE(written.error().startsWith(u("無法寫入檔案："))) << written.error().toStdString();
        EXPECT_TRUE(written.error().contains(u("報表.xlsx")));
    }
    // The listings may hold just what the test itself made: the plain file, and the folder that
    // blocked the third target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u("plain")});
    EXPECT_EQ(QDir(dir.filePath(u("taken"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u("報表.xlsx")});
}

TEST(Spreadsheet, ANewWorkbookReplacesAnOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u("報表.xlsx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    Workbook book;
    ASSERT_TRUE((*book.add_sheet(u("全部")))->set(u"A1", u("new")).ok());
    ASSERT_TRUE(book.write(path).ok());
    // The old content was not a workbook at all, so reading the cell back shows that the file was
    // replaced as a whole.
    EXPECT_EQ(read_xlsx(path).at(0).cells.at(u("A1")), u("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u("報表.xlsx")});
}

TEST(Spreadsheet, APendingFileTakesThePlaceOfTheTargetOnlyWhenCommitted) {
    QTemporaryDir dir;
    const QString target = dir.filePath(u("out.pdf"));
    {
        // This one is dropped without a commit. Its destructor runs at the closing brace and has
        // to remove the temporary file, which the empty listing after the block checks.
        Result<PendingFile> pending = PendingFile::create(target);
        ASSERT_TRUE(pending.ok()) << pending.error().toStdString();
        EXPECT_TRUE(QFile::exists(pending->temp_path()));
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    {
        Result<PendingFile> pending = PendingFile::create(target);
        ASSERT_TRUE(pending.ok());
        // The content is written through the temporary path by a separate QFile, which is closed
        // first so that its buffered bytes are on disk before the commit renames the file.
        QFile f(pending->temp_path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
        f.close();
        ASSERT_TRUE(pending->commit().ok());
    }
    // The destructor has run by now as well, and after a commit it must leave the target alone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u("out.pdf")});
}

}  // namespace
