/*
 * Checks the performance report as a list of drawing calls and then as pixels. RecordingCanvas
 * stands in for the image so that positions, texts, colours and sizes can be compared exactly, in
 * twips; the last test draws through ImageCanvas and counts pixels by tint. draw_report draws the
 * frame itself, so the test of values counts the frame's texts as well. Both tests of values share
 * one set of statistics, with a negative, a positive and a zero net profit.
 */
#include "backtest/ui/performance_report_painter.h"

#include "chart/ui/picture_box.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using kavo::ImageCanvas;
using kavo::PerformanceStats;
using kavo::PerformanceTexts;
using kavo::ReportCanvas;
using kavo::ReportHeader;
using kavo::all_trades;
using kavo::draw_report;
using kavo::draw_report_frame;
using kavo::kReportWidthTwips;
using kavo::kStatsFigures;
using kavo::kStatsKinds;
using kavo::long_trades;
using kavo::performance_texts;
using kavo::report_column;
using kavo::report_image;
using kavo::report_row;
using kavo::short_trades;
using kavo::to_pixels;
namespace figure = kavo::figure;

namespace {

// One text() call with its arguments as the painter gave them.
struct Drawn {
    double x;
    double y;
    QString text;
    QColor colour;
    bool bold;
    int size;
};

class RecordingCanvas : public ReportCanvas {
public:
    double width_twips() const override { return kReportWidthTwips; }
    // Drops what was recorded so far, as clearing an image would, but keeps the count of clears. A
    // second clear after the frame would therefore show both in clears and in the number of texts.
    void clear() override {
        ++clears;
        texts.clear();
        fills.clear();
    }
    void fill(const QRectF& twips, const QColor& colour) override { fills.push_back({twips, colour}); }
    void text(double x, double y, const QString& text, const QColor& colour, bool bold, int size) override {
        texts.push_back({x, y, text, colour, bold, size});
    }
    // Compares the doubles exactly, so a text must be drawn at the very position asked for. The
    // first match wins, and nullptr means nothing was drawn there. The pointer is good until the
    // next text() or clear(), which may move or drop the elements.
    const Drawn* at(double x, double y) const {
        for (const Drawn& d : texts) {
            if (d.x == x && d.y == y) return &d;
        }
        return nullptr;
    }

    int clears = 0;
    std::vector<std::pair<QRectF, QColor>> fills;
    std::vector<Drawn> texts;
};

const QColor kCaption(0, 64, 128);
const QColor kValue(48, 48, 48);
const QColor kRed(192, 0, 0);

ReportHeader header(const char* month) {
    ReportHeader h;
    h.program = u("demo_backtest.rda");
    // The leading blank is kept on purpose: the value test expects the product name to be drawn
    // with it.
    h.product_name = u(" 台指期");
    h.cost = u("3");
    h.first_date = u("1150202");
    h.last_date = u("1150313");
    h.month = u(month);
    return h;
}

// All trades lost 12 points a trade in money; long trades won; short trades broke even.
PerformanceStats stats_with_signs() {
    // Figures not set here stay at zero, which the tests rely on: the net profit of the short
    // trades has to come out as $0.00.
    PerformanceStats s;
    s.at(all_trades, figure::net_profit_money) = -2400;
    s.at(all_trades, figure::gross_loss_points) = -12;
    s.at(long_trades, figure::net_profit_money) = 1200;
    s.at(all_trades, figure::capital_required) = 100000;
    return s;
}

TEST(ReportPainter, TheFrameHasTheTitleBarCaptionsAndColumnHeadsInTheirPlaces) {
    RecordingCanvas canvas;
    draw_report_frame(canvas);
    EXPECT_EQ(canvas.clears, 1);
    ASSERT_EQ(canvas.fills.size(), 1u);
    // The bar is 300 twips high, which is 20 pixels on the image at 15 twips to the pixel; the
    // pixel test checks rows 19 and 20 for that edge.
    EXPECT_EQ(canvas.fills[0].first, QRectF(0, 0, kReportWidthTwips, 300));
    EXPECT_EQ(canvas.fills[0].second, QColor(0, 128, 255));

    struct Case {
        double x, y;
        const char* text;
        bool bold;
        int size;
    };
    // The column heads stand at 4400, 8100 and 11800, 400 twips to the right of where their values
    // begin at 4000, 7700 and 11400.
    for (const Case& c : {Case{6200, 30, "KAVO Performance Summary", true, 12}, Case{200, 500, "回測程式 : ", false, 10},
                          Case{4000, 500, "商品 : ", false, 10}, Case{6700, 500, "交易手續費用 : ", false, 10},
                          Case{200, 800, "回測期間 : ", false, 10}, Case{4400, 1100, "全部", true, 10},
                          Case{8100, 1100, "多單", true, 10}, Case{11800, 1100, "空單", true, 10},
                          Case{200, 1500, "總淨利金額", false, 10}, Case{200, 4200, "獲利交易百分比", false, 10},
                          Case{200, 4800, "最大連續獲利點數", false, 10}, Case{200, 5700, "最大連續虧損次數", false, 10},
                          Case{200, 6300, "平均每次交易點數", false, 10}, Case{200, 8100, "總虧損百分比", false, 10},
                          Case{200, 8700, "最大部位口數", false, 10}, Case{200, 9600, "資金需求量", false, 10}}) {
        SCOPED_TRACE(c.text);
        const Drawn* d = canvas.at(c.x, c.y);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->text, u(c.text));
        EXPECT_EQ(d->bold, c.bold);
        EXPECT_EQ(d->size, c.size);
        // The title is the one text of size 12 and lies on the blue bar, hence white; the others
        // have the caption colour.
        EXPECT_EQ(d->colour, c.size == 12 ? QColor(Qt::white) : kCaption);
    }
    // The eight are the title, four header captions and three column heads. Each figure adds one
    // caption.
    EXPECT_EQ(canvas.texts.size(), 8u + kStatsFigures);
}

TEST(ReportPainter, ValuesInTheirColumnsNegativesInRedAndThePeriodWithTheMonth) {
    RecordingCanvas canvas;
    const PerformanceStats stats = stats_with_signs();
    const PerformanceTexts texts = performance_texts(stats);
    draw_report(canvas, header("11503"), stats, texts);
    EXPECT_EQ(canvas.clears, 1);  // the frame first
    // On top of the frame come four header values (program, product, cost and period) and one text
    // per figure in each of the three columns. An extra or missing text breaks the sum even if the
    // positions below are right.
    EXPECT_EQ(canvas.texts.size(), 8u + kStatsFigures + 4 + 3 * kStatsFigures);

    struct Case {
        double x, y;
        const char* text;
        QColor colour;
    };
    // The cost 3 is drawn as "3 點", and the month 11503 is appended to the period. The sign of a
    // negative amount follows the dollar sign: -2400 becomes $-2,400.00, while points carry no
    // dollar sign and -12 becomes -12.00.
    for (const Case& c : {Case{1200, 500, "demo_backtest.rda", kValue}, Case{4600, 500, " 台指期", kValue},
                          Case{8100, 500, "3 點", kValue}, Case{1200, 800, "1150202 ~ 1150313  (11503月份分報表)", kValue},
                          Case{4000, 1500, "$-2,400.00", kRed}, Case{7700, 1500, "$1,200.00", kValue},
                          Case{11400, 1500, "$0.00", kValue}, Case{4000, 3000, "-12.00", kRed},
                          Case{4000, 9600, "$100,000.00", kValue}, Case{11400, 9600, "$0.00", kValue}}) {
        SCOPED_TRACE(c.text);
        const Drawn* d = canvas.at(c.x, c.y);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->text, u(c.text));
        EXPECT_EQ(d->colour, c.colour);
        EXPECT_TRUE(d->bold);
        EXPECT_EQ(d->size, 10);
    }
    // Figures count from 1 and kinds from 0, for the positions as well as for the texts array.
    for (int fig = 1; fig <= kStatsFigures; ++fig) {
        for (int kind = 0; kind < kStatsKinds; ++kind) {
            const Drawn* d = canvas.at(report_column(kind), report_row(fig));
            ASSERT_NE(d, nullptr) << fig << " " << kind;
            EXPECT_EQ(d->text, texts[kind][fig]);
        }
    }

    RecordingCanvas all;
    // With 全部 as the month the period stands alone, without the brackets that 11503 gets.
    draw_report(all, header("全部"), stats, texts);
    ASSERT_NE(all.at(1200, 800), nullptr);
    EXPECT_EQ(all.at(1200, 800)->text, u("1150202 ~ 1150313"));
}

// Text is smoothed against the white: its pixels are told by their tint, not their exact colour.
enum class Tint { red, grey, blue, white };
// The limits separate the report's own colours. The value colour (48, 48, 48) has no spread and is
// dark, so it is grey; white has no spread either but is too light. Caption blue (0, 64, 128)
// passes the blue test, while the bar (0, 128, 255) fails it at blue < 230.
bool tinted(const QColor& c, Tint tint) {
    const int lo = std::min({c.red(), c.green(), c.blue()});
    const int hi = std::max({c.red(), c.green(), c.blue()});
    switch (tint) {
        case Tint::red: return c.red() - std::max(c.green(), c.blue()) > 60;
        case Tint::grey: return hi - lo < 16 && hi < 170;
        case Tint::blue: return c.blue() - c.red() > 60 && c.blue() > c.green() && c.blue() < 230;
        case Tint::white: return lo > 235;
    }
    return false;
}

// Both loops include the far edge because QRect's bottom() and right() are the last row and column
// inside the box. The box must lie within the image.
int pixels_of(const QImage& image, const QRect& box, Tint tint) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) n += tinted(image.pixelColor(x, y), tint);
    }
    return n;
}

// The box in pixels of a value's text: ten points high, as wide as a money text.
QRect value_box(int kind, int fig) {
    // The width of 1800 twips stays well inside the 3700 between two columns, so a neighbouring
    // column's value is not counted.
    return QRect(to_pixels(report_column(kind)), to_pixels(report_row(fig)), to_pixels(1800), to_pixels(250));
}

TEST(ReportPainter, OnTheImageTheBarIsBlueAndOnlyNegativeValuesAreRed) {
    QImage image = report_image(Qt::white);
    // The width of 1025 is also the one the printing test looks for in the PDF.
    EXPECT_EQ(image.size(), QSize(1025, 673));
    ImageCanvas canvas(image, Qt::white);
    const PerformanceStats stats = stats_with_signs();
    draw_report(canvas, header("全部"), stats, performance_texts(stats));

    const QColor bar(0, 128, 255);
    EXPECT_EQ(image.pixelColor(0, 0), bar);
    EXPECT_EQ(image.pixelColor(image.width() - 1, 19), bar);
    EXPECT_EQ(image.pixelColor(0, 20), QColor(Qt::white));
    // The white title in the bar.
    EXPECT_GT(pixels_of(image, QRect(to_pixels(6200), 0, 200, 20), Tint::white), 20);
    // Dark text in the boxes of values, red only in those of negative ones.
    const QRect loss = value_box(all_trades, figure::net_profit_money);
    const QRect gain = value_box(long_trades, figure::net_profit_money);
    const QRect zero = value_box(short_trades, figure::net_profit_money);
    // Minimum counts, not exact ones, because the number of smoothed pixels depends on the font.
    // The shorter texts $0.00 and -12.00 get the lower minimum of 10.
    EXPECT_GT(pixels_of(image, loss, Tint::red), 20);
    // Red smoothed into white does not pass for grey: its dark pixels have a wide spread and its
    // pale ones are too light.
    EXPECT_EQ(pixels_of(image, loss, Tint::grey), 0);
    EXPECT_EQ(pixels_of(image, gain, Tint::red), 0);
    EXPECT_EQ(pixels_of(image, zero, Tint::red), 0);
    EXPECT_GT(pixels_of(image, gain, Tint::grey), 20);
    EXPECT_GT(pixels_of(image, zero, Tint::grey), 10);
    EXPECT_GT(pixels_of(image, value_box(all_trades, figure::gross_loss_points), Tint::red), 10);
    // The captions in their own colour at the left, none of it in the values.
    EXPECT_GT(pixels_of(image, QRect(to_pixels(200), to_pixels(1500), 100, 16), Tint::blue), 20);
    EXPECT_EQ(pixels_of(image, gain, Tint::blue), 0);
}

}  // namespace
