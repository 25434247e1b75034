/*
 * Follows a finished report to a printer, a PDF or a chosen save path, with real files in
 * temporary folders. The printing tests hand a drawn image to print_report together with a
 * FakeReportDialogs, whose fields decide what the user answers and whose lists keep what was
 * asked, and a RecordingNotifier that keeps the messages. The resulting PDF is read back as bytes
 * and searched with patterns. The save dialog test uses the real QtReportDialogs instead, with a
 * DialogHost answering its file dialog.
 */
#include "backtest/ui/report_outputs.h"

#include "backtest/ui/performance_report_painter.h"
#include "support/dialog_host.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "report_dialogs_fake.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

using kavo::ImageCanvas;
using kavo::draw_report_frame;
using kavo::report_image;
using kavo::with_suffix;

namespace {

// A file that cannot be opened gives an empty array, so a missing PDF shows up as 0 pages in the
// caller's comparison.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lookahead keeps /Type /Pages, the node that holds the page list, out of the count. Latin-1
// turns each byte into one character, so the binary parts of the PDF do not upset the search.
int pdf_pages(const QByteArray& pdf) {
    return int(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

// The page's width and height in points, from its MediaBox.
QSizeF pdf_page_size(const QByteArray& pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"))
                                          .match(QString::fromLatin1(pdf));
    // Without a match the size is the invalid QSizeF, -1 by -1, which fails the landscape check
    // because its width is not greater than its height.
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// Frame and captions without values are enough here: these tests look at where the picture goes,
// not at its figures.
QImage drawn_report() {
    QImage image = report_image(Qt::white);
    ImageCanvas canvas(image, Qt::white);
    draw_report_frame(canvas);
    return image;
}

class ReportPrinting : public ::testing::Test {
protected:
    // Regular files only: a folder such as taken.pdf is not listed, while a partly written file
    // left behind under a visible name would be.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files); }
    QTemporaryDir dir;
    FakeReportDialogs dialogs;
    RecordingNotifier notifier;
};

TEST_F(ReportPrinting, WithoutAPrinterTheReportGoesToTheChosenPdfOnOneLandscapePage) {
    // The path is given without a suffix, yet the file expected below is 績效報表.pdf, so print_report
    // has to add it.
    dialogs.save_to = dir.filePath(u("績效報表"));
    print_report(drawn_report(), dialogs, notifier);
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'\n').toStdString();
    EXPECT_EQ(dialogs.asked, QStringList{u("列印績效報表 | 績效報表.pdf | PDF (*.pdf)")});
    EXPECT_EQ(files(), QStringList{u("績效報表.pdf")});
    const QByteArray pdf = contents(dir.filePath(u("績效報表.pdf")));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf_pages(pdf), 1);
    const QSizeF page = pdf_page_size(pdf);
    EXPECT_GT(page.width(), page.height());
    // The picture is drawn into the page: an image object of the report's pixels.
    EXPECT_TRUE(pdf.contains("/Subtype /Image"));
    EXPECT_TRUE(pdf.contains("/Width 1025"));
}

TEST_F(ReportPrinting, APrinterChosenInThePrintDialogGetsThePage) {
    dialogs.printer_set_up = true;
    // The fake sends the chosen printer's output to this file, which lets the printed page be read
    // back like a saved PDF.
    dialogs.print_to = dir.filePath(u("printer.pdf"));
    print_report(drawn_report(), dialogs, notifier);
    EXPECT_EQ(dialogs.asked, QStringList{u("printer")});
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_EQ(pdf_pages(contents(dialogs.print_to)), 1);
}

TEST_F(ReportPrinting, CancelledDialogsPrintNothing) {
    // No printer and an empty save_to: the save dialog is asked and cancelled. The second call has
    // a printer and an empty print_to, so the print dialog is cancelled. Two questions in total
    // show that neither cancel falls back to the other dialog.
    print_report(drawn_report(), dialogs, notifier);
    dialogs.printer_set_up = true;
    print_report(drawn_report(), dialogs, notifier);
    EXPECT_EQ(dialogs.asked.size(), 2);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(ReportPrinting, APdfThatCannotBeWrittenIsToldAndLeavesNoFile) {
    dialogs.save_to = dir.filePath(u("missing/績效報表.pdf"));
    print_report(drawn_report(), dialogs, notifier);
    ASSERT_EQ(notifier.messages.size(), 1);
    EXPECT_TRUE(notifier.messages[0].startsWith(u("無法寫入檔案："))) << notifier.messages[0].toStdString();
    EXPECT_TRUE(notifier.messages[0].contains(u("績效報表.pdf")));

    QFile plain(dir.filePath(u("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Here the parent of the path is a regular file, so the folder could not even be created.
    dialogs.save_to = dir.filePath(u("plain/績效報表.pdf"));
    print_report(drawn_report(), dialogs, notifier);
    EXPECT_EQ(notifier.messages.size(), 2);
    // A folder where the file should be: the page is written, then cannot take its place.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u("taken.pdf/inner"))));
    // The path already ends in .pdf, so no suffix is added and it stays the path of the folder.
    dialogs.save_to = dir.filePath(u("taken.pdf"));
    print_report(drawn_report(), dialogs, notifier);
    EXPECT_EQ(notifier.messages.size(), 3);
    EXPECT_EQ(files(), QStringList{u("plain")});
}

// The suffix is compared without regard to case and at the end of the name only: a.PDF stays as it
// is, while a.xlsx.bak ends in .bak and gets .xlsx after it.
TEST(ReportOutputs, SuffixesAreAddedOnce) {
    EXPECT_EQ(with_suffix(u("/tmp/a"), u(".pdf")), u("/tmp/a.pdf"));
    EXPECT_EQ(with_suffix(u("/tmp/a.PDF"), u(".pdf")), u("/tmp/a.PDF"));
    EXPECT_EQ(with_suffix(u("/tmp/a.xlsx.bak"), u(".xlsx")), u("/tmp/a.xlsx.bak.xlsx"));
}

TEST(WrittenFiles, AFileNoProgramOpensIsToldWhereItWasSaved) {
    FakeReportDialogs dialogs;
    RecordingNotifier notifier;
    // The path need not exist, as the fake records it and returns its opens flag without touching
    // the disk.
    kavo::show_written_file(u("/tmp/報表/績效報表.xlsx"), dialogs, notifier);
    EXPECT_EQ(dialogs.opened, QStringList{u("/tmp/報表/績效報表.xlsx")});
    EXPECT_TRUE(notifier.messages.isEmpty());

    dialogs.opens = false;
    kavo::show_written_file(u("/tmp/報表/績效報表.xlsx"), dialogs, notifier);
    EXPECT_EQ(notifier.messages, QStringList{u("已儲存至：/tmp/報表/績效報表.xlsx")});
    EXPECT_EQ(notifier.captions, QStringList{u("注意")});
}


// The workbooks and PDFs are saved where every other file of the system is: the dialog opens in
// the install folder, offers the drives, and a file chosen off them is refused with a message.
TEST(ReportSaveDialog, OpensInTheInstallFolderAndTakesFilesOnTheDrivesOnly) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(u("c/mirvap")));
    ASSERT_TRUE(QDir(root.path()).mkpath(u("d")));
    QTemporaryDir elsewhere;
    const kavo::DriveMapper drives(root.path());
    RecordingNotifier notifier;
    // The dialogs are given the address of drives, which is declared earlier and therefore
    // destroyed later.
    kavo::QtReportDialogs dialogs(nullptr, {&drives, u("c:\\mirvap")}, notifier);
    const QString install = QDir(root.path()).filePath(u("c/mirvap"));
    const QString off_drives = QDir(elsewhere.path()).filePath(u("績效報表.xlsx"));
    const QString on_drive_d = QDir(root.path()).filePath(u("d/績效報表.xlsx"));

    DialogHost host;
    QStringList opened_in;
    QList<QList<QUrl>> offered;
    // Queues one answer for the file dialog. The file is captured by value because the lambda runs
    // after choose() has returned; the lists it fills outlive it.
    const auto choose = [&](const QString& file) {
        host.answer([&, file](QFileDialog& d) {
            // Canonical paths are compared because a temporary folder may be reached through a
            // symbolic link.
            opened_in << QDir(d.directory()).canonicalPath();
            offered << d.sidebarUrls();
            d.selectFile(file);
            // QFileDialog declares accept() protected and QDialog declares it public. The cast
            // gets past the access check, and the virtual call still reaches QFileDialog's
            // version.
            static_cast<QDialog&>(d).accept();
        });
    };
    choose(off_drives);
    choose(on_drive_d);
    // One call uses up both answers: the file off the drives is refused, then the dialog opens
    // again and takes the one on d.
    const QString chosen = dialogs.save_path(u("報表輸出至Excel"), u("績效報表.xlsx"), u("Excel 活頁簿 (*.xlsx)"));

    EXPECT_EQ(chosen, on_drive_d);
    EXPECT_EQ(notifier.messages, QStringList{kavo::off_the_drives_message(off_drives)});
    EXPECT_EQ(opened_in, (QStringList{QDir(install).canonicalPath(), QDir(install).canonicalPath()}))
        << "after a refusal it opens in the install folder again";
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0], (QList<QUrl>{QUrl::fromLocalFile(drives.drive_folder(u'c')), QUrl::fromLocalFile(drives.drive_folder(u'd'))}));

    // Cancel gives nothing and says nothing.
    notifier.clear();
    host.reject();
    EXPECT_TRUE(dialogs.save_path(u("報表輸出至Excel"), u("績效報表.xlsx"), u("Excel 活頁簿 (*.xlsx)")).isEmpty());
    EXPECT_TRUE(notifier.messages.isEmpty());
}

}  // namespace
