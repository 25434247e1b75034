/*
 * Sends a report image to a printer or into a PDF file and asks the user where it should go.
 * print_report takes one of the two ways, and both end in paint_report_page, which works on
 * whatever QPrinter it is given. Failures come back as a Status up to print_report, which shows
 * them in one place, while a cancelled dialog ends the run before there is a Status to show.
 */
#include "backtest/ui/report_outputs.h"

#include "platform/durable_file.h"
#include "widgets/message_box_asker.h"
#include "widgets/twips.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

namespace kavo {

bool QtReportDialogs::has_printer() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

bool QtReportDialogs::choose_printer(QPrinter& printer) {
    QPrintDialog dialog(&printer, parent_);
    return dialog.exec() == QDialog::Accepted;
}

QString off_the_drives_message(const QString& host_path) {
    return QStringLiteral("報表只能存放在系統磁碟內（如 c:\\mirvap）：%1").arg(QDir::toNativeSeparators(host_path));
}

QString QtReportDialogs::save_path(const QString& title, const QString& file_name, const QString& filter) {
    // Without drives no chosen file could be checked, so the caller gets the same empty path as
    // after a cancel.
    if (!where_.drives) return {};
    const DriveMapper& drives = *where_.drives;
    QList<QUrl> drive_folders;
    for (QChar letter : drives.drive_letters()) drive_folders << QUrl::fromLocalFile(drives.drive_folder(letter));
    const Result<QString> install = drives.host_path(where_.folder);
    // An install folder that has no host path leaves the dialog to open in the folder of drive c.
    const QString folder = install ? *install : drives.drive_folder(u'c');
    // Left only by a cancel or by a file that maps back to a system path. After a file off the
    // drives, a new dialog starts again from the same folder and file name.
    for (;;) {
        QFileDialog dialog(parent_, title, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Qt's own dialog: the desktop's would offer its own places beside the drives.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setSidebarUrls(drive_folders);
        dialog.selectFile(file_name);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        const QString chosen = dialog.selectedFiles().constFirst();
        if (drives.system_path(chosen)) return chosen;
        notifier_.message(off_the_drives_message(chosen), QStringLiteral("注意"));
    }
}

bool QtReportDialogs::ask_yes_no(const QString& text, const QString& caption) {
    return MessageBoxAsker(parent_).ask_yes_no(text, caption);
}

bool QtReportDialogs::open_file(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

void show_written_file(const QString& path, ReportDialogs& dialogs, Notifier& notifier) {
    if (!dialogs.open_file(path)) notifier.message(QStringLiteral("已儲存至：") + QDir::toNativeSeparators(path), QStringLiteral("注意"));
}

// With ".pdf", "report" becomes "report.pdf" and "report.PDF" stays as it is.
QString with_suffix(const QString& path, const QString& suffix) {
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

Status paint_report_page(QPrinter& printer, const QImage& image) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        // An output file name is set only when printing to a file, so it is tried before the
        // printer's name.
        const QString name = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        return fail(QStringLiteral("無法列印至：%1").arg(name));
    }
    // The image's own size is its size in twips on paper.
    const double dots = printer.resolution() * kTwipsPerPixel / 1440.0;
    // A picture of 1025 by 673 pixels at 600 dots an inch has dots = 6.25 and takes 6406.25 by
    // 4206.25 dots. On a printable area of 6000 by 4500 it is too wide and shrinks to 6000 by
    // about 3939.5, keeping its proportions.
    QSizeF size(image.width() * dots, image.height() * dots);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(QSizeF(page.size()), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
    if (!painter.end()) return fail(QStringLiteral("列印未完成"));
    return {};
}

Status write_report_pdf(const QImage& image, const QString& host_path) {
    Result<PendingFile> pending = PendingFile::create(host_path);
    if (!pending) return pending.failure();
    {
        // The printer lives only in this block, so it is destroyed before commit() puts the
        // temporary file in place. A painting failure returns without reaching commit().
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pending->temp_path());
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setDocName(QStringLiteral("績效報表"));
        if (Status painted = paint_report_page(printer, image); !painted)
            return fail(QStringLiteral("無法寫入檔案：%1").arg(host_path));
    }
    return pending->commit();
}

void print_report(const QImage& image, ReportDialogs& dialogs, Notifier& notifier) {
    Status done;
    if (dialogs.has_printer()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setDocName(QStringLiteral("績效報表"));
        if (!dialogs.choose_printer(printer)) return;
        done = paint_report_page(printer, image);
    } else {
        const QString path = dialogs.save_path(QStringLiteral("列印績效報表"), QStringLiteral("績效報表.pdf"),
                                               QStringLiteral("PDF (*.pdf)"));
        if (path.isEmpty()) return;
        // The suffix is added here because the dialog may return a name typed without one.
        done = write_report_pdf(image, with_suffix(path, QStringLiteral(".pdf")));
    }
    if (!done) notifier.message(done.error());
}

}  // namespace kavo
