#include "platform/spreadsheet.h"

#include "platform/durable_file.h"
#include "qt_printers.h"
#include "support/utf8.h"
#include "xlsx_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using kavo::PendingFile;
using kavo::Result;
using kavo::Status;
using kavo::Workbook;
using kavo::Worksheet;
using kavo::column_letters;
using kavo::parse_cell_address;
using kavo::testing::read_xlsx;
using kavo::testing::sheet_names;

namespace {

TEST(Spreadsheet, CellAddressesAndColumnLetters) {
    struct Case {
        const char* address;
        int row;
        int column;
    };
    for (const Case& c : {Case{"A1", 0, 0}, Case{"b12", 11, 1}, Case{"Z3", 2, 25}, Case{"AA1", 0, 26}, Case{"AZ9", 8, 51},
                          Case{"XFD1048576", 1048575, 16383}}) {
        const auto at = parse_cell_address(u(c.address));
        ASSERT_TRUE(at.has_value()) << c.address;
        EXPECT_EQ(at->row, c.row) << c.address;
        EXPECT_EQ(at->column, c.column) << c.address;
        EXPECT_EQ(column_letters(c.column), u(c.address).toUpper().remove(QRegularExpression(QStringLiteral("[0-9]"))));
    }
    for (const char* bad : {"", "A", "1", "A0", "A01", "XFE1", "A1048577", "A1B", "1A", "A-1", "ÄA1"})
        EXPECT_FALSE(parse_cell_address(u(bad)).has_value()) << bad;
}

TEST(Spreadsheet, SheetNamesTheSpreadsheetProgramRefuses) {
    Workbook book;
    ASSERT_TRUE(book.add_sheet(u("全部")).ok());
    ASSERT_TRUE(book.add_sheet(u("Sheet")).ok());
    for (const char* bad : {"", "全部", "sheet", "a[1]", "a:b", "a*", "a?", "a/b", "a\\b", "1234567890123456789012345678901x"})
        EXPECT_FALSE(book.add_sheet(u(bad)).ok()) << bad;
    EXPECT_TRUE(book.add_sheet(u("123456789012345678901234567890x")).ok());  // 31 characters
    // Each new sheet goes first.
    QStringList names;
    for (const Worksheet& s : book.sheets()) names << s.name();
    EXPECT_EQ(names, (QStringList{u("123456789012345678901234567890x"), u("Sheet"), u("全部")}));
}

TEST(Spreadsheet, AWorkbookReadsBackWithItsSheetsCellsAndWidths) {
    QTemporaryDir dir;
    Workbook book;
    Worksheet& older = **book.add_sheet(u("11502"));
    ASSERT_TRUE(older.set(u"A1", u("回測程式 : demo.rda")).ok());
    Worksheet& newer = **book.add_sheet(u("11503"));
    ASSERT_TRUE(newer.set(u"A1", u("總淨利金額")).ok());
    ASSERT_TRUE(newer.set(u"B1", u("$-1,234.50")).ok());
    ASSERT_TRUE(newer.set(u"C2", 1150202.0).ok());
    ASSERT_TRUE(newer.set(u"D3", -2.5).ok());
    ASSERT_TRUE(newer.set(u"D4", u("gone")).ok());
    ASSERT_TRUE(newer.set(u"D4", QString()).ok());  // an empty value blanks the cell
    EXPECT_FALSE(newer.set(u"4D", u("x")).ok());
    ASSERT_TRUE(newer.fit_columns(u"A:D").ok());
    EXPECT_FALSE(newer.fit_columns(u"D:A").ok());

    const QString path = dir.filePath(u("報表.xlsx"));
    const Status written = book.write(path);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(2), QByteArray("PK"));

    const auto sheets = read_xlsx(path);
    ASSERT_EQ(sheet_names(sheets), (QStringList{u("11503"), u("11502")}));
    const auto& s = sheets[0];
    EXPECT_EQ(s.cells.at(u("A1")), u("總淨利金額"));
    EXPECT_EQ(s.cells.at(u("B1")), u("$-1,234.50"));
    EXPECT_EQ(s.types.at(u("B1")), u("s"));
    EXPECT_EQ(s.cells.at(u("C2")), u("1150202"));
    EXPECT_EQ(s.types.at(u("C2")), u("n"));
    EXPECT_EQ(s.cells.at(u("D3")), u("-2.5"));
    EXPECT_EQ(s.cells.count(u("D4")), 0u);
    EXPECT_EQ(sheets[1].cells.at(u("A1")), u("回測程式 : demo.rda"));
    // Five wide characters take the room of ten narrow ones, more than the seven of 1150202.
    ASSERT_EQ(s.widths.count(1), 1u);
    ASSERT_EQ(s.widths.count(3), 1u);
    EXPECT_GT(s.widths.at(1), s.widths.at(3));
    EXPECT_GT(s.widths.at(1), 10.0);
    EXPECT_GT(s.widths.at(3), 7.0);
    EXPECT_EQ(sheets[1].widths.count(1), 0u);  // never fitted
}

TEST(Spreadsheet, AWorkbookThatCannotBeWrittenLeavesNoFileBehind) {
    QTemporaryDir dir;
    Workbook book;
    ASSERT_TRUE((*book.add_sheet(u("全部")))->set(u"A1", u("new")).ok());
    QFile plain(dir.filePath(u("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u("taken/報表.xlsx/inner"))));

    // No folder, a file where the folder should be, and a folder where the file should be: the
    // last fails only when the written workbook is to take its place.
    for (const char* target : {"no/such/folder/報表.xlsx", "plain/報表.xlsx", "taken/報表.xlsx"}) {
        SCOPED_TRACE(target);
        const Status written = book.write(dir.filePath(u(target)));
        EXPECT_FALSE(written.ok());
        EXPECT_TRUE(written.error().startsWith(u("無法寫入檔案："))) << written.error().toStdString();
        EXPECT_TRUE(written.error().contains(u("報表.xlsx")));
    }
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
    EXPECT_EQ(read_xlsx(path).at(0).cells.at(u("A1")), u("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u("報表.xlsx")});
}

TEST(Spreadsheet, APendingFileTakesThePlaceOfTheTargetOnlyWhenCommitted) {
    QTemporaryDir dir;
    const QString target = dir.filePath(u("out.pdf"));
    {
        Result<PendingFile> pending = PendingFile::create(target);
        ASSERT_TRUE(pending.ok()) << pending.error().toStdString();
        EXPECT_TRUE(QFile::exists(pending->temp_path()));
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    {
        Result<PendingFile> pending = PendingFile::create(target);
        ASSERT_TRUE(pending.ok());
        QFile f(pending->temp_path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
        f.close();
        ASSERT_TRUE(pending->commit().ok());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u("out.pdf")});
}

}  // namespace
