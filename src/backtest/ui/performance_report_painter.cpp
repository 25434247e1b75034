/*
 * Draws the performance report onto a canvas whose coordinates are in twips, with ImageCanvas
 * turning them into pixels of a QImage. draw_report_frame clears the canvas and writes the title
 * bar and captions, and the values go on top of it. The frame takes its column places and row
 * function from a layout, so another report with different spacing can share it.
 */
#include "backtest/ui/performance_report_painter.h"

#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QFont>
#include <QPainter>

namespace kavo {

namespace {

const QColor kTitleBar(0, 128, 255);

QFont report_font(bool bold, int point_size) {
    QFont font(QString::fromUtf16(kMingFace));
    // A point is 20 twips; pixel sizes keep the report the same on every screen.
    font.setPixelSize(std::max(1, to_pixels(point_size * 20.0)));
    font.setBold(bold);
    return font;
}

}  // namespace

// Converts back from pixels, so the title bar can span the image whatever its size.
double ImageCanvas::width_twips() const { return image_.width() * kTwipsPerPixel; }

void ImageCanvas::clear() { image_.fill(background_); }

void ImageCanvas::fill(const QRectF& area, const QColor& colour) {
    // The painter lives for this call alone; Qt allows one active painter on an image at a time,
    // so the next call can open its own.
    QPainter painter(&image_);
    painter.fillRect(kavo::twips(area.left(), area.top(), area.width(), area.height()), colour);
}

// x and y give the top left corner of the text, not its baseline. The rectangle reaches to the
// image's edges, and TextDontClip keeps a long line from being cut at the rectangle.
void ImageCanvas::text(double x, double y, const QString& text, const QColor& colour, bool bold, int point_size) {
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(report_font(bold, point_size));
    painter.setPen(colour);
    const QPoint at(to_pixels(x), to_pixels(y));
    painter.drawText(QRect(at, QSize(image_.width() - at.x(), image_.height() - at.y())),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, text);
}

// Leaves an empty line after items 10, 14 and 21. Item 10 is at 4200, item 11 at 1200 + 3300 + 300
// = 4800, and item 25 at 1200 + 7500 + 900 = 9600.
double report_row(int fig) {
    return 1200 + 300 * fig + (fig > 10 ? 300 : 0) + (fig > 14 ? 300 : 0) + (fig > 21 ? 300 : 0);
}

// Gives 4000, 7700 and 11400 twips for kinds 0, 1 and 2.
double report_column(int kind) { return 4000 + 3700 * kind; }

// Has to run before values are drawn, since it starts by clearing the canvas. The captions stand
// where layout.row puts them, so the caller must place its values with the same function.
void draw_report_frame(ReportCanvas& canvas, const ReportFrameLayout& layout) {
    canvas.clear();
    canvas.fill(QRectF(0, 0, canvas.width_twips(), 300), kTitleBar);
    canvas.text(layout.title_x, 30, QStringLiteral("KAVO Performance Summary"), Qt::white, true, 12);
    canvas.text(200, 500, QStringLiteral("回測程式 : "), kReportCaption, false, 10);
    canvas.text(4000, 500, QStringLiteral("商品 : "), kReportCaption, false, 10);
    canvas.text(6700, 500, QStringLiteral("交易手續費用 : "), kReportCaption, false, 10);
    canvas.text(200, 800, QStringLiteral("回測期間 : "), kReportCaption, false, 10);
    canvas.text(4400, 1100, QStringLiteral("全部"), kReportCaption, true, 10);
    canvas.text(layout.long_x, 1100, QStringLiteral("多單"), kReportCaption, true, 10);
    canvas.text(layout.short_x, 1100, QStringLiteral("空單"), kReportCaption, true, 10);
    for (int fig = 1; fig <= kStatsFigures; ++fig)
        canvas.text(200, layout.row(fig), QString::fromUtf16(figure_table()[size_t(fig)].caption), kReportCaption, false, 10);
}

void draw_report(ReportCanvas& canvas, const ReportHeader& header, const PerformanceStats& stats,
                 const PerformanceTexts& texts) {
    // Uses the default layout, which has to agree with report_row and report_column for captions
    // and values to line up.
    draw_report_frame(canvas);
    canvas.text(1200, 500, header.program, kReportValue, true, 10);
    canvas.text(4600, 500, header.product_name, kReportValue, true, 10);
    canvas.text(8100, 500, header.cost + QStringLiteral(" 點"), kReportValue, true, 10);
    canvas.text(1200, 800, header.period() + header.month_suffix(), kReportValue, true, 10);
    for (int fig = 1; fig <= kStatsFigures; ++fig) {
        for (int kind = 0; kind < kStatsKinds; ++kind) {
            // The colour comes from stats and the wording from texts, so both must describe the
            // same result.
            const QColor& colour = stats.at(kind, fig) < 0 ? kReportNegative : kReportValue;
            canvas.text(report_column(kind), report_row(fig), texts[size_t(kind)][size_t(fig)], colour, true, 10);
        }
    }
}

QImage report_image(const QColor& background) {
    QImage image(to_pixels(kReportWidthTwips), to_pixels(kReportHeightTwips), QImage::Format_RGB32);
    // A new QImage of this size holds undefined pixels until it is filled.
    image.fill(background);
    return image;
}

}  // namespace kavo
