#pragma once
// The performance report on the back-test window's picture P_rep: the frame with its fixed texts,
// then the header and the 25 figures of all, long and short trades. Positions are in twips.

#include "backtest/performance_report.h"
#include "backtest/performance_stats.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

namespace kavo {

inline constexpr double kReportWidthTwips = 15375;
inline constexpr double kReportHeightTwips = 10095;

// The texts of the report and of the optimisation summary: captions, figures, figures below 0.
inline const QColor kReportCaption(0, 64, 128);
inline const QColor kReportValue(48, 48, 48);
inline const QColor kReportNegative(192, 0, 0);

// Where the report is drawn; the painter only fills boxes and places texts by their top-left corner.
class ReportCanvas {
public:
    virtual ~ReportCanvas() = default;
    virtual double width_twips() const = 0;
    virtual void clear() = 0;
    virtual void fill(const QRectF& twips, const QColor& colour) = 0;
    virtual void text(double x, double y, const QString& text, const QColor& colour, bool bold, int point_size) = 0;
};

// A QImage at 15 twips a pixel.
class ImageCanvas : public ReportCanvas {
public:
    ImageCanvas(QImage& image, const QColor& background) : image_(image), background_(background) {}
    double width_twips() const override;
    void clear() override;
    void fill(const QRectF& twips, const QColor& colour) override;
    void text(double x, double y, const QString& text, const QColor& colour, bool bold, int point_size) override;

private:
    QImage& image_;
    QColor background_;
};

// The top of figure k's line: 1500 to 4200 for figures 1 to 10, then 4800, 6300 and 8700 for the
// groups from figures 11, 15 and 22.
double report_row(int fig);
// The x of the values of all, long and short trades.
double report_column(int kind);

// Empties the picture and draws the title bar, the captions and the column heads.
// Where a frame puts its title and its long and short column heads, and how far down a figure
// row lies: the back-test report's and the optimisation summary's frames differ only there.
struct ReportFrameLayout {
    double title_x = 6200;
    double long_x = 8100;
    double short_x = 11800;
    double (*row)(int fig) = report_row;
};
void draw_report_frame(ReportCanvas& canvas, const ReportFrameLayout& layout = {});
// The frame, then the header and every figure's text, a negative one in red.
void draw_report(ReportCanvas& canvas, const ReportHeader& header, const PerformanceStats& stats,
                 const PerformanceTexts& texts);

// A blank image of the report's size.
QImage report_image(const QColor& background);

}  // namespace kavo
