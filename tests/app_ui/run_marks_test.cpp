/*
 * Checks how the records logged by a strategy run turn into marks, and how the chart paints them.
 * Table tests hand single records to bar_mark_of_record and compare the mark's fields, or expect
 * no mark. The painter tests log records on a fixed set of 120 bars, send them through
 * bar_marks_of_log to ChartArea::paint_marks, and read pixels at places worked out from the view's
 * own scale. Further tests cover plot entries in a pane and the text read-out of shown values.
 * Colours are numbers with red in the low byte, then green, then blue, so 16711680 is expected as
 * QColor(0, 0, 255).
 */
#include "strategy/runner/run_marks.h"

#include "chart/ui/chart_area.h"
#include "strategy/program/function_codes.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"

#include <limits>
#include <optional>

namespace {

using kavo::BarMark;
using kavo::FigureRecord;

kavo::MarkNumber N(float v) { return kavo::MarkNumber(v); }

// The colour goes in as a number here, while bar_colours passes its colours as text; the two forms
// are read differently, and the first table below covers both.
kavo::ActionRecord text_mark(int32_t colour, char16_t position, const char* text) {
    return kavo::TextMarkRecord{kavo::MarkColour::of_number(colour), QChar(position), QString::fromUtf8(text)};
}

// Everything is text, so a test can pass a colour that does not read as a number, such as "bad".
// The outline switch is text as well, and "1" turns it on.
kavo::ActionRecord bar_colours(const char* body, const char* outline, const char* outline_colour, const char* wick) {
    auto colour = [](const char* t) { return kavo::MarkColour::of_text(QString::fromUtf8(t)); };
    return kavo::BarColourRecord{colour(body), QString::fromUtf8(outline), colour(outline_colour), colour(wick)};
}

// 120 bars of a fixed shape: open 100, close 104 (rising) or 96, high 110, low 90.
class MarkPainterTest : public ::testing::Test {
protected:
    // The bars must be filled and the display bars built before the chart area is made and drawn,
    // because the view's first and last bar are read from the result. An ASSERT that fails in
    // SetUp keeps the test body from running, so the tests can use area without a null check.
    void SetUp() override {
        style.fill(QStringLiteral("16777215"));
        bars.base_bars.count = 120;
        for (int i = 1; i <= 120; ++i) {
            auto& r = bars.base_bars.row(i);
            // Integer division puts 60 bars on each date: bars 1 to 60 get 1150301 and bars 61 to
            // 120 get 1150302.
            r[kavo::kBarDate] = float(1150301 + (i - 1) / 60);
            r[kavo::kBarTime] = float(((i - 1) % 60 * 5 / 60) * 100 + (i - 1) % 60 * 5 % 60 + 850);
            // The i % 5 term shifts the whole bar, so neighbours differ while the shape stays the
            // same. Bar 7 has open 102, close 98, high 112 and low 92; bar 8 has open 103 and
            // close 107.
            r[kavo::kBarOpen] = 100 + float(i % 5);
            r[kavo::kBarClose] = i % 2 ? 96 + float(i % 5) : 104 + float(i % 5);
            r[kavo::kBarHigh] = 110 + float(i % 5);
            r[kavo::kBarLow] = 90 + float(i % 5);
            r[kavo::kBarVolume] = 100;
        }
        ASSERT_TRUE(bars.build_display_bars().ok());
        area = std::make_unique<kavo::ChartArea>(bars, runner, style);
        area->resize(1024, 720);
        area->redraw_all();
        last = bars.view.view_last_bar;
        first = area->view().view_first_bar;
        // Tests place marks and sample pixels as far back as last - 10, so at least that many bars
        // must be in view.
        ASSERT_GT(last - first, 10);
    }

    // The view's scale works in twips, so the picture's pixel size is converted before it is
    // passed to x_left and y. The results must be divided by kTwipsPerPixel again before they
    // address a pixel.
    double width() const { return area->back_buffer().width() * kavo::kTwipsPerPixel; }
    double height() const { return area->back_buffer().height() * kavo::kTwipsPerPixel; }
    double x_left(int bar) const { return area->view().x_left(bar, last, width()); }
    // Grows downwards like the picture's rows: a higher price gives a smaller y. Places above a
    // bar are therefore found by subtracting, and the top of a body is the smaller of y(open) and
    // y(close).
    double y(float price) const { return area->view().y(price, height()); }
    // Truncates to one exact pixel, which suits the inside of a filled area. Edges and small
    // points are better tested with near.
    QColor at(double x_twips, double y_twips) const {
        return area->back_buffer().pixelColor(int(x_twips / kavo::kTwipsPerPixel), int(y_twips / kavo::kTwipsPerPixel));
    }
    // Whether the colour is within a pixel of the place (the painter rounds twips to pixels).
    bool near(double x_twips, double y_twips, QColor colour) const {
        // Looks at the 3 by 3 block of pixels around the truncated place, and one exact match is
        // enough.
        const int px = int(x_twips / kavo::kTwipsPerPixel), py = int(y_twips / kavo::kTwipsPerPixel);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (area->back_buffer().pixelColor(px + dx, py + dy) == colour) return true;
            }
        }
        return false;
    }
    // Counts exact matches only; an antialiased pixel blended with its background is not counted.
    int count(QColor colour) const {
        const QImage& img = area->back_buffer();
        int n = 0;
        for (int yy = 0; yy < img.height(); ++yy) {
            for (int xx = 0; xx < img.width(); ++xx) n += img.pixelColor(xx, yy) == colour;
        }
        return n;
    }
    // Reads the display bars, which are what the chart draws, and not the base bars filled in
    // SetUp.
    float bar_value(int bar, int field) const { return bars.display_bars(bar, field); }

    // Asks for marks from the first visible bar on, so a record left of the view is outside the
    // range. A test that needs such a record has to call paint_marks itself with a lower first
    // bar.
    void paint(const kavo::ActionLog& log, const std::vector<kavo::PriceMarker>& markers = {}) {
        area->paint_marks(kavo::bar_marks_of_log(log, area->view().view_first_bar, last), kavo::price_levels_of(markers));
    }

    // The declaration order matters. Members are initialised from top to bottom and bars takes
    // runner in its initialiser; area is built from bars, runner and style, so it comes after them
    // and is destroyed before them.
    kavo::RunnerFlags runner;
    kavo::BarBook bars{kavo::standard_session_times(), kavo::standard_period_steps(), runner};
    std::array<QString, 50> style;
    std::unique_ptr<kavo::ChartArea> area;
    // Taken once in SetUp. After a zoom or a change of size, first no longer has to match the
    // view.
    int first = 0, last = 0;
};

}  // namespace

// An empty mark in a row means that the record must be skipped. Bar 7 is passed in with each
// record and must come back in the mark.
TEST(RunMarkRecords, DrawnOrSkipped) {
    struct Case {
        kavo::ActionRecord record;
        std::optional<BarMark> mark;
    };
    // Sets only what a text mark carries. The outline and wick fields stay at their defaults and
    // are still compared, so a text record that filled them would fail.
    auto text = [](uint32_t colour, bool above, const char* t) {
        BarMark m;
        m.bar = 7;
        m.colour = colour;
        m.above = above;
        m.text = QString::fromUtf8(t);
        return m;
    };
    // The counterpart for bar colours: above and text stay at their defaults and are compared too.
    auto bar_colour = [](uint32_t body, bool outline, uint32_t outline_colour, uint32_t wick) {
        BarMark m;
        m.kind = BarMark::Kind::BarColour;
        m.bar = 7;
        m.colour = body;
        m.outline = outline;
        m.outline_colour = outline_colour;
        m.wick_colour = wick;
        return m;
    };
    auto mark = [](kavo::MarkColour colour, char16_t position, const char* t) {
        return kavo::TextMarkRecord{std::move(colour), QChar(position), QString::fromUtf8(t)};
    };
    auto number = [](int32_t n) { return kavo::MarkColour::of_number(n); };
    auto written = [](const char* t) { return kavo::MarkColour::of_text(QString::fromUtf8(t)); };
    auto colours = [&](const char* body, const char* outline, const char* outline_colour, const char* wick) {
        return kavo::BarColourRecord{written(body), QString::fromUtf8(outline), written(outline_colour), written(wick)};
    };
    // A colour keeps its low 24 bits in both forms: -1 has all bits set and gives 16777215, and
    // the text "16777471" is 16777216 + 255 and gives 255. A text must be a whole number that fits
    // 32 bits, so "4294967295" is accepted, while "4294967296", "2.5", "red" and an empty text
    // drop the record. In a bar colour record, one unreadable colour drops the whole record.
    const Case cases[] = {
        {mark(number(255), u'U', "◎"), text(255, true, "◎")},
        {mark(number(65280), u'D', "多單"), text(65280, false, "多單")},
        {mark(number(0), u'X', "a"), text(0, false, "a")},        // any letter but U is below
        {mark(number(255), u'U', "a/b"), text(255, true, "a/b")},
        {mark(number(255), u'U', ""), text(255, true, "")},
        {mark(number(255), u'/', "◎"), text(255, false, "/◎")},  // a "/" for the position joins the text
        {mark(number(-1), u'U', "a"), text(16777215, true, "a")},  // the low 24 bits
        {mark(written("16777471"), u'U', "a"), text(255, true, "a")},
        {mark(written("4294967295"), u'U', "a"), text(16777215, true, "a")},
        {colours("255", "1", "65535", "16711680"), bar_colour(255, true, 65535, 16711680)},
        {colours("255", "0", "0", "0"), bar_colour(255, false, 0, 0)},
        {colours("255", "01", "0", "0"), bar_colour(255, false, 0, 0)},  // only "1" is on
        {mark(written("red"), u'U', "a"), std::nullopt},
        {mark(written("2.5"), u'U', "a"), std::nullopt},
        {mark(written(""), u'U', "a"), std::nullopt},
        {mark(written("4294967296"), u'U', "a"), std::nullopt},
        {colours("255", "1", "x", "0"), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string trace = kavo::action_record_text(c.record).toStdString();
        const std::optional<BarMark> got = kavo::bar_mark_of_record(7, c.record);
        // Must be an ASSERT, because the lines below dereference both optionals. After it, an
        // empty result means that the row expected none, and the loop moves on.
        ASSERT_EQ(got.has_value(), c.mark.has_value()) << trace;
        if (!got) continue;
        EXPECT_EQ(int(got->kind), int(c.mark->kind)) << trace;
        EXPECT_EQ(got->bar, 7) << trace;
        EXPECT_EQ(got->colour, c.mark->colour) << trace;
        EXPECT_EQ(got->above, c.mark->above) << trace;
        EXPECT_EQ(got->text, c.mark->text) << trace;
        EXPECT_EQ(got->outline, c.mark->outline) << trace;
        EXPECT_EQ(got->outline_colour, c.mark->outline_colour) << trace;
        EXPECT_EQ(got->wick_colour, c.mark->wick_colour) << trace;
    }
}

TEST_F(MarkPainterTest, BarColoursPaintWickBodyAndOutlineInRecordOrder) {
    const int bar = last - 3;
    kavo::ActionLog log;
    // The later record of the bar paints over the earlier one.
    ASSERT_TRUE(log.append(bar, bar_colours("16777215", "0", "0", "16777215")).ok());
    ASSERT_TRUE(log.append(bar, bar_colours("16711680", "1", "65535", "65280")).ok());  // blue body, yellow outline, green wick
    // The body colour does not read as a number, which must discard the three readable fields with
    // it. Had they been used, a black outline and wick would have replaced the yellow and green
    // checked below.
    ASSERT_TRUE(log.append(bar, bar_colours("bad", "1", "0", "0")).ok());               // skipped
    paint(log);
    const double body = area->view().view_body_width, x = x_left(bar);
    const float open = bar_value(bar, kavo::kBarOpen), close = bar_value(bar, kavo::kBarClose);
    // Three places are sampled: the middle of the body for its fill, the left edge at the same
    // height for the outline, and the body's centre line halfway between the high and the top of
    // the body, where only the wick runs.
    const double mid_y = (y(open) + y(close)) / 2;
    EXPECT_EQ(at(x + body / 2, mid_y), QColor(0, 0, 255));
    EXPECT_EQ(at(x + body / 2, (y(bar_value(bar, kavo::kBarHigh)) + std::min(y(open), y(close))) / 2), QColor(0, 255, 0));
    EXPECT_EQ(at(x, mid_y), QColor(255, 255, 0));
    // No white from the first record is left.
    EXPECT_EQ(count(QColor(255, 255, 255)), 0);
}

TEST_F(MarkPainterTest, TextMarksSitAboveTheHighOrBelowTheLowOfVisibleBarsOnly) {
    const int bar = last - 5;
    kavo::ActionLog log;
    ASSERT_TRUE(log.append(bar, text_mark(16711935, u'U', "█")).ok());  // magenta above
    ASSERT_TRUE(log.append(bar, text_mark(16776960, u'D', "█")).ok());  // cyan below
    // This colour, QColor(255, 128, 128), is used by no other mark of the test, so a count of zero
    // at the end shows that the mark was left out.
    ASSERT_TRUE(log.append(first - 1, text_mark(8421631, u'U', "█")).ok());  // left of the view
    paint(log);
    // The offsets are twips from the bar's centre line, its high and its low. They repeat the
    // painter's own placing and have to change with it.
    const double tx = x_left(bar) + area->view().view_body_width / 2 - 80;
    const double above = y(bar_value(bar, kavo::kBarHigh)) - 300, below = y(bar_value(bar, kavo::kBarLow)) + 250;
    // The point at the mark's place, in its colour.
    EXPECT_TRUE(near(tx, above, QColor(255, 0, 255)));
    EXPECT_TRUE(near(tx, below, QColor(0, 255, 255)));
    // The text lies right of and below the point, above the high and below the low respectively.
    auto rows_of = [&](QColor colour) {
        // Finds the first and last row holding the colour. If it is absent, the result is the
        // picture's height and -1, which the check on m_top and the one on c_bottom both refuse.
        const QImage& img = area->back_buffer();
        int top = img.height(), bottom = -1;
        for (int yy = 0; yy < img.height(); ++yy) {
            for (int xx = 0; xx < img.width(); ++xx) {
                if (img.pixelColor(xx, yy) == colour) top = std::min(top, yy), bottom = std::max(bottom, yy);
            }
        }
        return std::pair{top, bottom};
    };
    const auto [m_top, m_bottom] = rows_of(QColor(255, 0, 255));
    EXPECT_NEAR(m_top, above / kavo::kTwipsPerPixel, 1.5);
    EXPECT_LT(m_bottom, int(y(bar_value(bar, kavo::kBarHigh)) / kavo::kTwipsPerPixel));
    const auto [c_top, c_bottom] = rows_of(QColor(0, 255, 255));
    EXPECT_GT(c_top, int(y(bar_value(bar, kavo::kBarLow)) / kavo::kTwipsPerPixel));
    // The colour must span at least five rows, so a small point alone does not pass for the text.
    EXPECT_GT(c_bottom, c_top + 3);
    EXPECT_EQ(count(QColor(255, 128, 128)), 0);
}

TEST_F(MarkPainterTest, ARunAfterARunPaintsItsMarksOnce) {
    // Antialiased text painted twice over itself comes out darker at its edges.
    kavo::ActionLog log;
    ASSERT_TRUE(log.append(last - 2, text_mark(65535, u'U', "多單")).ok());
    ASSERT_TRUE(log.append(last - 2, bar_colours("16711680", "1", "65535", "65280")).ok());
    paint(log);
    // A deep copy, so that the second paint cannot alter the picture it is compared with. Equality
    // of the whole picture requires the second paint to start from a chart without the first
    // paint's marks.
    const QImage once = area->back_buffer().copy();
    paint(log);
    EXPECT_EQ(area->back_buffer(), once);
}

TEST_F(MarkPainterTest, PriceMarkersDrawTheirBlocksAndLine) {
    kavo::PriceMarker marker;
    marker.colour = 33023;  // orange: 255 + 128 * 256
    marker.line = true;
    marker.price = 100;
    kavo::PriceMarker no_line = marker;
    no_line.colour = 16711680;  // blue
    no_line.line = false;
    no_line.price = 95;
    // The log is empty, so the price markers are the only marks painted.
    paint(kavo::ActionLog{}, {marker, no_line});
    const QColor orange(255, 128, 0), blue(0, 0, 255);
    const int row = int(y(100) / kavo::kTwipsPerPixel);
    const QImage& img = area->back_buffer();
    int across = 0;
    // The scan stops at three quarters of the width to keep the blocks at the right edge out of
    // the count. In a picture 1000 pixels wide, 750 are scanned and more than 500 must be orange,
    // which leaves room for parts of the line that something else covers.
    for (int xx = 0; xx < img.width() * 3 / 4; ++xx) across += img.pixelColor(xx, row) == orange;
    EXPECT_GT(across, img.width() / 2);
    // The marker without a line has only its blocks at the right edge.
    int left_blue = 0, right_blue = 0;
    // Sorts the blue pixels by whether they lie in the last 700 twips of the width. The
    // conditional yields a reference to one of the two counters, and that counter is raised.
    for (int yy = 0; yy < img.height(); ++yy) {
        for (int xx = 0; xx < img.width(); ++xx) {
            if (img.pixelColor(xx, yy) != blue) continue;
            (xx * kavo::kTwipsPerPixel < width() - 700 ? left_blue : right_blue) += 1;
        }
    }
    EXPECT_EQ(left_blue, 0);
    EXPECT_GT(right_blue, 20);
}

namespace {

using kavo::FigureMark;

// Fields that a row leaves out fall back to the defaults in Case, which are also what the mark
// must then hold: zero coordinates, pen width 1, pen style 0 and an empty text.
TEST(RunMarkRecords, FiguresAsTheStatementsDrewThem) {
    struct Case {
        FigureRecord record;
        bool drawn;
        FigureMark::Kind kind = FigureMark::Kind::Line;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int pen_width = 1, pen_style = 0;
        uint32_t colour = 0;
        const char* text = "";
    };
    using K = FigureMark::Kind;
    namespace fn = kavo::fn;
    // Neither value has a text that reads back as a number. One such field is enough to drop a
    // record: the line loses its y1, and the circle its radius.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The coordinates are compared exactly as doubles. Values such as 105.5 survive the step from
    // float unchanged, but 1234.5678f must come back as 1234.568, the seven digits of its text and
    // not the float's own value. The colour 255 + (1 << 24) shows the cut to 24 bits for figures.
    const Case cases[] = {
        {{.code = fn::DrawLine, .x1 = N(-1), .y1 = N(100), .x2 = N(0.5), .y2 = N(105.5), .extend2 = 1, .pen_width = 2, .pen_style = 3,
          .colour = 255},
         true, K::Line, -1, 100, 0.5, 105.5, 2, 3, 255},
        {{.code = fn::DrawRectangle, .x1 = N(0), .y1 = N(100), .x2 = N(1), .y2 = N(101), .fill = 1, .pen_width = 2, .pen_style = 3,
          .colour = 65280},
         true, K::Box, 0, 100, 1, 101, 2, 3, 65280},
        {{.code = fn::DrawStepLine, .y1 = N(105), .y2 = N(104), .colour = 255}, true, K::StepLine, 0, 105, 0, 104, 1, 0, 255},
        {{.code = fn::DrawCircle, .x1 = N(0), .y1 = N(100), .radius = N(10), .angle1 = N(-0.5), .angle2 = N(-1.2), .shape = 5,
          .colour = 255},
         true, K::Circle, 0, 100, 0, 0, 1, 0, 255},
        {{.code = fn::DrawEllipse, .x1 = N(0), .y1 = N(100), .radius = N(10), .angle1 = N(0.5), .angle2 = N(1), .ratio = N(2),
          .shape = 2, .colour = 255},
         true, K::Ellipse, 0, 100, 0, 0, 1, 0, 255},
        {{.code = fn::DrawBarLine, .y1 = N(98), .y2 = N(99.5), .fill = 1, .colour = 255}, true, K::BarLine, 0, 98, 0, 99.5, 1, 0, 255},
        {{.code = fn::DrawText, .x1 = N(0.5), .y1 = N(100), .colour = 255, .font_size = 12, .bold = 1,
          .text = QStringLiteral("a/b%"), .font = QStringLiteral("細明體")},
         true, K::Text, 0.5, 100, 0, 0, 1, 0, 255, "a/b%"},
        // A number as its text read back, and a colour's low 24 bits.
        {{.code = fn::DrawLine, .x1 = N(1234.5678f), .y1 = N(-0.0f), .colour = 255 + (1 << 24)}, true, K::Line, 1234.568, 0, 0, 0, 1, 0, 255},
        // A number whose text reads as none draws nothing.
        {{.code = fn::DrawLine, .x1 = N(-1), .y1 = N(nan), .colour = 255}, false},
        {{.code = fn::DrawCircle, .radius = N(inf), .colour = 255}, false},
    };
    for (const Case& c : cases) {
        const std::string trace = kavo::action_record_text(c.record).toStdString();
        const auto got = kavo::bar_mark_of_record(7, c.record);
        ASSERT_EQ(got.has_value(), c.drawn) << trace;
        if (!got) continue;
        ASSERT_EQ(int(got->kind), int(BarMark::Kind::Figure)) << trace;
        const FigureMark& m = got->figure;
        EXPECT_EQ(m.bar, 7);
        EXPECT_EQ(int(m.kind), int(c.kind)) << trace;
        EXPECT_EQ(m.x1, c.x1) << trace;
        EXPECT_EQ(m.y1, c.y1) << trace;
        EXPECT_EQ(m.x2, c.x2) << trace;
        EXPECT_EQ(m.y2, c.y2) << trace;
        EXPECT_EQ(m.pen_width, c.pen_width) << trace;
        EXPECT_EQ(m.pen_style, c.pen_style) << trace;
        EXPECT_EQ(m.colour, c.colour) << trace;
        EXPECT_EQ(m.text, QString::fromUtf8(c.text)) << trace;
    }
    // The rows are picked by position: 3 is the circle, 6 the text, 4 the ellipse and 0 the first
    // line. A row inserted before them shifts these numbers.
    const auto sector = kavo::bar_mark_of_record(7, cases[3].record);
    EXPECT_EQ(sector->figure.angle1, -0.5);
    EXPECT_EQ(sector->figure.shape, 5);
    EXPECT_EQ(sector->figure.radius, 10);
    const auto text = kavo::bar_mark_of_record(7, cases[6].record);
    EXPECT_EQ(text->figure.font_size, 12);
    EXPECT_TRUE(text->figure.bold);
    EXPECT_FALSE(text->figure.italic);
    EXPECT_EQ(text->figure.font, QStringLiteral("細明體"));
    EXPECT_EQ(kavo::bar_mark_of_record(7, cases[4].record)->figure.ratio, 2);
    EXPECT_EQ(kavo::bar_mark_of_record(7, cases[0].record)->figure.ratio, 1) << "only an ellipse has a ratio of its own";
}

// The entries go through ProgramPlot and pane_figures_of instead of the log. The text and font are
// handed to append beside the figure and must be found inside the figure that comes back.
TEST(RunMarkRecords, PaneEntriesKeepTheProgramsAnglesAndDrawSectorsAsTheLogDoes) {
    kavo::ProgramPlot plot;
    const kavo::PlotPass pass{12, 12, true, false};
    using K = FigureMark::Kind;
    ASSERT_TRUE(plot.append(1, pass, {.kind = K::Circle, .x1 = 0, .y1 = 10, .radius = 50, .angle1 = 0.5, .angle2 = 1.2, .shape = 5,
                                      .colour = 255})
                    .ok());
    ASSERT_TRUE(plot.append(1, pass, {.kind = K::Text, .x1 = 1, .y1 = 9, .colour = 65280, .font_size = 12, .bold = true},
                            QStringLiteral("a/b"), QStringLiteral("細明體"))
                    .ok());
    ASSERT_TRUE(plot.append(1, pass, {.kind = K::Line, .x1 = -1, .y1 = 5, .x2 = 0, .y2 = 8, .extend2 = 1, .pen_width = 2, .pen_style = 3,
                                      .colour = 255})
                    .ok());
    const kavo::PaneFigures pane = kavo::pane_figures_of(plot, 1);
    ASSERT_EQ(pane.figures.size(), 3u);
    // The angles were appended as 0.5 and 1.2 and return negated. That is the sign the logged
    // circle in the table above already carries, so both routes give the painter the same sector.
    EXPECT_EQ(pane.figures[0].angle1, -0.5);
    EXPECT_EQ(pane.figures[0].angle2, -1.2);
    EXPECT_EQ(pane.figures[0].bar, 12);
    EXPECT_EQ(pane.figures[1].text, QStringLiteral("a/b"));
    EXPECT_EQ(pane.figures[1].font, QStringLiteral("細明體"));
    EXPECT_TRUE(pane.figures[1].bold);
    EXPECT_EQ(pane.figures[2].extend2, 1);
    EXPECT_EQ(pane.figures[2].extend1, 0);
    EXPECT_EQ(pane.figures[2].pen_width, 2);
    // The range covers the y values of the entries: 5 is the line's start and 10 the circle's
    // centre. The circle's radius of 50 does not widen it.
    EXPECT_EQ(pane.lowest, 5.0f);
    EXPECT_EQ(pane.highest, 10.0f);
    // The entries belong to pane 1, so pane 0 has none.
    EXPECT_TRUE(kavo::pane_figures_of(plot, 0).figures.empty());
}

TEST(ShownValueReadout, TheRowOfTheBarWithItsArrow) {
    kavo::ShownValueTable table;
    // The newest value belongs to the last bar and the earlier ones to the bars before it, so with
    // last = 50 the values 1, 2, 2 fall on bars 48, 49 and 50. Bar 49 rose from 1 to 2 and gets
    // the arrow, bar 50 is unchanged and has none, and bar 47 has no value and is hidden.
    for (float v : {1.0f, 2.0f, 2.0f}) ASSERT_TRUE(table.record(1, QStringLiteral("均"), 255, v, true).ok());
    ASSERT_TRUE(table.record(6, QStringLiteral("量"), 65280, 7, true).ok());
    const int last = 50;
    struct Case {
        int area, bar, line;
        bool visible;
        const char* text;
    };
    const Case cases[] = {
        {-1, 50, 1, true, "均  2"},  {-1, 49, 1, true, "均  2↑"}, {-1, 48, 1, true, "均  1"},
        {-1, 47, 1, false, ""},      {-1, 50, 0, false, ""},     {1, 50, 0, true, "量  7"},
        {0, 50, 1, false, ""},
    };
    for (const Case& c : cases) {
        const auto lines = kavo::shown_value_readout(table, c.area, c.bar, last);
        const kavo::ValueReadout& line = lines[size_t(c.line)];
        EXPECT_EQ(line.visible, c.visible) << c.area << " " << c.bar;
        if (c.visible) {
            EXPECT_EQ(line.text, QString::fromUtf8(c.text));
        }
        // The main chart's series keep their own colours; a pane's take the read-out's.
        if (c.visible) {
            EXPECT_EQ(line.own_colour, c.area == -1);
        }
    }
    EXPECT_EQ(kavo::shown_value_readout(table, -1, 50, last)[1].colour, 255u);
}

TEST_F(MarkPainterTest, LoggedFiguresArePaintedAndReachInFromBarsLeftOfTheView) {
    kavo::ActionLog log;
    // A yellow box over the newest bars, and a magenta line from a bar left of the view
    // carried on to the right edge.
    ASSERT_TRUE(log.append(last - 2, FigureRecord{.code = kavo::fn::DrawRectangle, .x1 = N(-1), .y1 = N(95), .x2 = N(1),
                                                  .y2 = N(98), .fill = 1, .colour = 65535})
                    .ok());
    // The two points lie at bars first - 5 and first - 4, both left of the view, so the line can
    // be seen only because extend2 carries it on past its second point.
    ASSERT_TRUE(log.append(first - 5, FigureRecord{.code = kavo::fn::DrawLine, .x1 = N(0), .y1 = N(93), .x2 = N(1), .y2 = N(93),
                                                   .extend2 = 1, .colour = 16711935})
                    .ok());
    auto paint_from_before = [&] {
        // Starts 100 bars before the view. The fixture's paint begins at the first visible bar and
        // would leave out the line's record.
        area->paint_marks(kavo::bar_marks_of_log(log, first - 100, last), {});
    };
    paint_from_before();
    const double centre = x_left(last - 2) + area->view().view_body_width / 2;
    // The bar's own low and high lie on either side of this price, so yellow here also shows that
    // the filled box is painted over the bar.
    EXPECT_EQ(at(centre, (y(95) + y(98)) / 2), QColor(255, 255, 0));
    EXPECT_TRUE(near(x_left(last - 10), y(93), QColor(255, 0, 255)));
    // Painting again after a run paints the same picture.
    const QImage once = area->back_buffer().copy();
    paint_from_before();
    EXPECT_EQ(area->back_buffer(), once);
}

TEST_F(MarkPainterTest, OutsizedPensFontsAndCirclesPaintWithinBounds) {
    kavo::ActionLog log;
    // The line runs from bar last - 8 to bar last - 3, so the column sampled below at last - 5
    // crosses it.
    ASSERT_TRUE(log.append(last - 3, FigureRecord{.code = kavo::fn::DrawLine, .x1 = N(-5), .y1 = N(95), .x2 = N(0), .y2 = N(95),
                                                  .pen_width = 32767, .colour = 65280})
                    .ok());
    ASSERT_TRUE(log.append(last - 3, FigureRecord{.code = kavo::fn::DrawCircle, .x1 = N(0), .y1 = N(100), .radius = N(1000000),
                                                  .pen_width = 32767, .colour = 16711935})
                    .ok());
    ASSERT_TRUE(log.append(last - 3, FigureRecord{.code = kavo::fn::DrawText, .x1 = N(0), .y1 = N(105), .colour = 255,
                                                  .font_size = 32767, .bold = 1, .italic = 1, .text = QStringLiteral("█"),
                                                  .font = QStringLiteral("x")})
                    .ok());
    paint(log);
    const QImage& img = area->back_buffer();
    // The line is at most its widest pen thick; the text is there, and the chart is not covered.
    int thick = 0;
    const int column = int(x_left(last - 5) / kavo::kTwipsPerPixel);
    // Counts the pure green rows in one column, which is the thickness of the level line. The
    // requested width of 32767 must come out as 64 rows at most.
    for (int yy = 0; yy < img.height(); ++yy) thick += img.pixelColor(column, yy) == QColor(0, 255, 0);
    EXPECT_GT(thick, 0);
    EXPECT_LE(thick, 64);
    EXPECT_GT(count(QColor(255, 0, 0)), 0);
    EXPECT_LT(count(QColor(255, 0, 0)), img.width() * img.height());
}

TEST_F(MarkPainterTest, AProgramPaneShowsItsFiguresOnlyWhileItShowsTheProgramIndicator) {
    kavo::ProgramPlot plot;
    const kavo::PlotPass pass{last - 1, last, true, false};
    const FigureMark green_bar{.kind = FigureMark::Kind::BarLine, .y1 = 10, .y2 = 20, .fill = 1, .colour = 65280};
    ASSERT_TRUE(plot.append(0, pass, green_bar).ok());
    // The callback holds plot by reference, so later changes to the plot reach the next redraw
    // without setting it again.
    area->pane_figures = [&](int pane) { return kavo::pane_figures_of(plot, pane); };
    auto green_in_pane = [&] {
        const QImage& img = area->pane_picture(0)->image();
        int n = 0;
        for (int yy = 0; yy < img.height(); ++yy) {
            for (int xx = 0; xx < img.width(); ++xx) n += img.pixelColor(xx, yy) == QColor(0, 255, 0);
        }
        return n;
    };
    area->show();
    // The pane needs a real height before its pixels can be measured, which the check on 40 rows
    // confirms.
    area->apply_window_size(15360, 11520);
    ASSERT_GT(area->pane_picture(0)->image().height(), 40);
    area->redraw_all();
    // The plot already holds the box, but pane 0 has not been set to the program indicator, so
    // nothing green may appear.
    EXPECT_EQ(green_in_pane(), 0);
    area->pane_indicator[0] = kavo::kProgramIndicator;
    area->redraw_all();
    // The box spans the bar's whole slot, and a pane of the range 10 to 20 nearly its height.
    const int pitch_px = int(area->view().pitch() / kavo::kTwipsPerPixel);
    const int height_px = area->pane_picture(0)->image().height();
    // With a pitch of 8 pixels and a height of 100, at least 8 * 85 = 680 pixels must be green.
    // The missing 15 percent leaves room for the margin around the range.
    EXPECT_GE(green_in_pane(), pitch_px * int(height_px * 0.85)) << pitch_px << " " << height_px;
    // The base of pane 0 is at index 1. It lies 0.5 under the lowest figure, a twentieth of the
    // span from 10 to 20.
    EXPECT_EQ(area->view().pane_base[1], float(10 - 0.5));
    // A pane showing another indicator gets the figures at each run's end; a later run's
    // figures replace them.
    area->pane_indicator[0] = 0;
    area->redraw_all();
    area->paint_program_pane(0);
    const int painted = green_in_pane();
    EXPECT_GT(painted, 0);
    plot.begin_bar(last - 1, true);  // a live rerun of the bar replaces its box by a blue step
    ASSERT_TRUE(plot.append(0, {last - 1, last, false, false},
                            {.kind = FigureMark::Kind::StepLine, .y1 = 10, .y2 = 20, .pen_width = 1, .colour = 16711680})
                    .ok());
    // One entry and not two: the rerun's step took the place of the box instead of joining it.
    ASSERT_EQ(plot.count(0), 1);
    area->paint_program_pane(0);
    // No redraw_all comes between the two paints, so paint_program_pane itself has to remove the
    // box it painted before.
    EXPECT_EQ(green_in_pane(), 0);
    area->pane_indicator[0] = kavo::kProgramIndicator;
    plot.start_fresh();
    ASSERT_TRUE(plot.append(0, pass, green_bar).ok());
    area->redraw_all();
    // Zoomed in, the same entry is wider.
    const int before = green_in_pane();
    area->zoom_in();
    EXPECT_GT(green_in_pane(), before);
}

}  // namespace
