/*
 * Puts a picture on one page at a fixed physical size. The overload with a path picks the default
 * printer or, where there is none, a PDF file, and both ways end in the overload that paints.
 */
#include "backtest/ui/picture_print.h"

#include "platform/virtual_drive.h"
#include "widgets/twips.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace kavo {

Status print_picture(const QImage& image, QPrinter& printer) {
    // The paper's corner, not the printable area's, is the picture's (0, 0).
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) return fail(QStringLiteral("列印失敗"));
    // Printer dots for each picture pixel, with 1440 twips to the inch: at 15 twips a pixel and
    // 1200 dots an inch, 1200 * 15 / 1440 = 12.5.
    const double scale = printer.resolution() * kTwipsPerPixel / 1440.0;
    painter.drawImage(QRectF(0, 0, image.width() * scale, image.height() * scale), image);
    if (!painter.end()) return fail(QStringLiteral("列印失敗"));
    return {};
}

Result<QString> print_picture(const QImage& image, const DriveMapper& drives, const QString& pdf_path) {
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        QPrinter printer(QPrinter::HighResolution);
        if (Status printed = print_picture(image, printer); !printed) return printed.failure();
        return QString();
    }
    // The PDF writer needs the host's path, while the caller gets back the system's form it passed
    // in.
    Result<QString> host = drives.host_path(pdf_path);
    if (!host) return host.failure();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*host);
    if (Status printed = print_picture(image, printer); !printed) return fail(QStringLiteral("無法寫入 %1").arg(pdf_path));
    return pdf_path;
}

}  // namespace kavo
