/*
 * Checks the window that draws the running result of a trade table, by looking for colours in its
 * picture at the places the chart's scale gives, and then the printing of a picture to a PDF page.
 * The window gets callbacks into the test object: it reads the table when it draws, not when it
 * opens, and hands its picture to the print callback. The tests call draw() themselves instead of
 * waiting for the 200 ms timer, and the fixture's counter and lists show which callbacks ran.
 */
#include "backtest/ui/equity_chart_window.h"

#include "backtest/equity_chart.h"
#include "backtest/ui/picture_print.h"
#include "chart/ui/picture_box.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/equity_trade.h"
#include "support/recording_notifier.h"

#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using kavo::BacktestTrade;

class EquityChartWindowTest : public ::testing::Test {
protected:
    // The callbacks hold the fixture, so the window must not outlive it; the tests keep it in a
    // local. A change to rows or read_error after this call still reaches the first drawing.
    std::unique_ptr<kavo::EquityChartWindow> open(std::vector<BacktestTrade> table, QString month = QStringLiteral("全部")) {
        rows = std::move(table);
        kavo::EquityChartSetup setup;
        setup.read_rows = [this]() -> kavo::Result<std::vector<BacktestTrade>> {
            ++reads;
            if (!read_error.isEmpty()) return kavo::fail(read_error);
            return rows;
        };
        setup.report_month = std::move(month);
        // One money unit a point and no cost make the curve the plain running sum: 100, -300 and
        // 500 give 100, -200 and 300.
        setup.money_per_point = 1;
        setup.cost_per_lot = 0;
        setup.notifier = &notifier;
        setup.print = [this](const QImage& image) -> kavo::Result<QString> {
            printed.push_back(image);
            return QString();
        };
        auto window = std::make_unique<kavo::EquityChartWindow>(std::move(setup));
        window->show();
        return window;
    }

    // Whether the colour lies within a pixel of the place given in twips.
    static bool near(const QImage& image, double x, double y, QColor colour) {
        // The nine pixels around the truncated place are tried, which takes up rounding between
        // this division and the drawing. The colour has to match exactly, so this suits lines and
        // squares but not smoothed text.
        const int px = int(x / kavo::kTwipsPerPixel), py = int(y / kavo::kTwipsPerPixel);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixelColor(px + dx, py + dy) == colour) return true;
        return false;
    }
    static int count(const QImage& image, QRect area, QColor colour) {
        int n = 0;
        // bottom() and right() of a QRect lie inside it, hence the <=: a top of 40 and a height of
        // 380 cover rows 40 to 419.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += image.pixelColor(x, y) == colour;
        return n;
    }
    // Text is smoothed into the grey background: pixels tinted far enough toward a colour.
    template <class Tinted>
    static int count_tinted(const QImage& image, QRect area, Tinted tinted) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += tinted(image.pixelColor(x, y));
        return n;
    }
    // Any grey has equal parts and gives differences of 0. Magenta fails here because its red and
    // blue are equal, and pure red fails magentaish because its blue is no higher than its green.
    static bool reddish(QColor c) { return c.red() - c.green() > 60 && c.red() - c.blue() > 60; }
    static bool magentaish(QColor c) { return c.red() - c.green() > 60 && c.blue() - c.green() > 60; }

    std::vector<BacktestTrade> rows;
    QString read_error;
    int reads = 0;
    RecordingNotifier notifier;
    std::vector<QImage> printed;
};

const QColor kDarkGrey(48, 48, 48);
const QColor kCurve(0, 80, 160);
// Squares and month lines have two different purples, which only an exact comparison keeps apart.
const QColor kNewHigh(192, 0, 192);
const QColor kMagenta(255, 0, 255);

TEST_F(EquityChartWindowTest, DrawsOnceFromTheTimer) {
    auto w = open({trade(100, 1141230), trade(-300, 1141231), trade(500, 1150105)});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("回測績效走勢圖"));
    EXPECT_EQ(w->size(), QSize(753, 497));
    EXPECT_EQ(w->timer()->interval(), 200);
    EXPECT_TRUE(w->timer()->isSingleShot());
    EXPECT_TRUE(w->timer()->isActive());
    // Opening only starts the timer; the table is not read before the drawing.
    EXPECT_EQ(reads, 0);

    w->draw();
    EXPECT_FALSE(w->timer()->isActive());
    EXPECT_EQ(reads, 1);
    // A copy and not a reference, as the picture is compared with it after the second draw().
    const QImage image = w->picture()->image();
    EXPECT_EQ(image.size(), w->size());

    // A later tick or a new table changes nothing.
    rows = {trade(1, 1150105), trade(2, 1150105)};
    w->draw();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(w->picture()->image(), image);
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(EquityChartWindowTest, AxesCurveHighsAndMonths) {
    // E: 100, -200, 300, 350.
    auto w = open({trade(100, 1141230), trade(-300, 1141231), trade(500, 1150105), trade(50, 1150106)});
    w->draw();
    const QImage& image = w->picture()->image();
    // Lays out the same rows with the month, money and cost given to the window, so the expected
    // places come from the scale and not from fixed pixels.
    const std::optional<kavo::EquityChart> chart = kavo::lay_out_equity_chart(kavo::equity_series(rows, QStringLiteral("全部"), 1, 0));
    ASSERT_TRUE(chart);
    const kavo::EquityScale& s = chart->scale;

    // Both axes.
    EXPECT_TRUE(near(image, 1500, 2000, kDarkGrey));
    EXPECT_TRUE(near(image, 8000, 6500, kDarkGrey));
    // The squares of the new highs at trades 1 and 3, none at trade 2.
    EXPECT_TRUE(near(image, s.x(1), s.y(100), kNewHigh));
    EXPECT_TRUE(near(image, s.x(3), s.y(300), kNewHigh));
    // Trade 4 is a new high too, as 350 passes 300.
    EXPECT_TRUE(near(image, s.x(4), s.y(350), kNewHigh));
    EXPECT_FALSE(near(image, s.x(2), s.y(-200), kNewHigh));
    EXPECT_TRUE(near(image, s.x(2), s.y(-200), kCurve));
    // Halfway along the line from trade 1 to 2.
    EXPECT_TRUE(near(image, (s.x(1) + s.x(2)) / 2, (s.y(100) + s.y(-200)) / 2, kCurve));
    // The month line at trade 3, where 11501 follows 11412, and none at trade 1.
    const int x3 = int(s.x(3) / kavo::kTwipsPerPixel);
    // The strip is three pixels wide to take up rounding. More than 40 pixels in it need a tall
    // line: a mark 13 pixels high fills at most 39.
    EXPECT_GT(count(image, QRect(x3 - 1, 40, 3, 380), kMagenta), 40);
    const int x1 = int(s.x(1) / kavo::kTwipsPerPixel);
    EXPECT_EQ(count(image, QRect(x1 - 1, 40, 3, 380), kMagenta), 0);
    // Its label "115/01" above the plot.
    EXPECT_GT(count_tinted(image, QRect(x3 - 14, 16, 44, 16), magentaish), 10);
    // Labels of the values below zero in dark red, left of the value axis, only below zero.
    const int zero = int(s.y(0) / kavo::kTwipsPerPixel);
    // Ten pixels on either side of the zero line are left out, so a label at the line itself
    // counts for neither half.
    EXPECT_GT(count_tinted(image, QRect(0, zero + 10, 98, 430 - zero), reddish), 20);
    EXPECT_EQ(count_tinted(image, QRect(0, 0, 98, zero - 10), reddish), 0);
}

// A curve needs two trades in the chosen month. The third case has three in its table but only one
// in 11501, so it is refused like the others.
TEST_F(EquityChartWindowTest, TooFewTradesCloseWithAMessage) {
    struct Case {
        std::vector<BacktestTrade> table;
        QString month;
    };
    const Case cases[] = {
        {{}, QStringLiteral("全部")},
        {{trade(100, 1150105)}, QStringLiteral("全部")},
        {{trade(100, 1150105), trade(5, 1150201), trade(6, 1150202)}, QStringLiteral("11501")},
    };
    for (const Case& c : cases) {
        notifier.clear();
        auto w = open(c.table, c.month);
        const QImage before = w->picture()->image();
        w->draw();
        EXPECT_EQ(notifier.messages, QStringList{QStringLiteral("無回測資料")});
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->picture()->image(), before);
    }
    read_error = QStringLiteral("qupon1.fan: no such file");
    auto w = open({trade(1, 1150105), trade(2, 1150105)});
    w->draw();
    // The list still holds the message of the last case above, so the read error is the second
    // entry.
    ASSERT_EQ(notifier.messages.size(), 2);
    EXPECT_TRUE(notifier.messages[1].contains(read_error));
    EXPECT_FALSE(w->isVisible());
}

TEST_F(EquityChartWindowTest, PrintTakesTheDrawnPicture) {
    auto w = open({trade(100, 1141230), trade(-300, 1141231), trade(500, 1150105)});
    w->draw();
    EXPECT_EQ(w->print_button()->text(), QStringLiteral("列印"));
    EXPECT_EQ(w->print_button()->geometry(), QRect(4, 476, 53, 17));
    w->print_button()->click();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], w->picture()->image());
}

TEST(PicturePrint, OnePageOfThePictureInAPdf) {
    QTemporaryDir dir;
    QImage image(753, 497, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("chart.pdf")));
    ASSERT_TRUE(kavo::print_picture(image, printer).ok());
    QFile pdf(dir.filePath(QStringLiteral("chart.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after Page is part of each pattern, so the page tree's "/Type /Pages" is not
    // counted as a page.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1) << bytes.left(2000).toStdString();
}

}  // namespace
