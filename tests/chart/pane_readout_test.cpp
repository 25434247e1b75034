// The panes' read-out: the names and values of a pane's outputs at a bar, from the value store.

#include "chart/pane_readout.h"
#include "chart/ui/chart_area.h"

#include "pane_colours.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"

#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

// Pane 1 (columns 3, 4, 5 and 10) after a paint of five rows whose last is bar 40's; bar 39 is
// row 4, read against row 3.
struct Store {
    PaneValues values;
    BarTable bars{60};
    Store() {
        bars.count = 40;
        for (int b = 1; b <= 40; ++b) bars(b, kBarVolume) = float(1000 + b);
        values.set_row_count(3, 5);
        values.set_row_count(4, 5);
        const float rows[][4] = {{50, 50, 0, 0}, {60, 55, 1, 1}, {70, 60, 2, 2}, {80.25f, 70, 12, 5}, {81.5f, 70, 11.004f, 6}, {90, 80, 3, 3}};
        for (int r = 0; r <= 5; ++r) {
            for (int k = 0; k < 3; ++k) values.at(3 + k, r) = rows[r][k];
            values.at(10, r) = rows[r][3];
        }
    }
    PaneReadout at(int code, int bar = 39, std::array<int16_t, 3> params = {9, 3, 0}) const {
        return pane_readout(1, code, params, values, &bars, bar, 40);
    }
};

// One pair as the table expects it: "" for a property left as it was, visibility S, H or '-'.
struct Pair {
    const char* name;
    const char* value;
    char visible;
    uint32_t colour;  // 0: left
};

void expect_pair(const ReadoutPair& got, const Pair& want, int k) {
    SCOPED_TRACE(k + 1);
    if (*want.name) {
        ASSERT_TRUE(got.name);
        EXPECT_EQ(*got.name, QString::fromUtf8(want.name));
    } else {
        EXPECT_FALSE(got.name);
    }
    if (*want.value) {
        ASSERT_TRUE(got.value);
        EXPECT_EQ(*got.value, QString::fromUtf8(want.value));
    } else {
        EXPECT_FALSE(got.value);
    }
    if (want.visible == '-') EXPECT_FALSE(got.visible);
    else EXPECT_EQ(got.visible, std::optional<bool>(want.visible == 'S'));
    if (want.colour) EXPECT_EQ(got.name_colour, std::optional<uint32_t>(want.colour));
    else EXPECT_FALSE(got.name_colour);
}

// The name colour of the panes that read out one value.
constexpr uint32_t kReadoutOrange = rgb(255, 100, 25);

TEST(PaneReadout, EachCodeNamesItsOutputsAndReadsThemAtTheBarsRow) {
    const Store s;
    const Pair hidden{"", "", 'H', 0};
    const Pair hidden_red{"", "", 'H', kDarkRed};
    struct Case {
        int code;
        std::array<Pair, 4> pairs;
    };
    const Case cases[] = {
        // The bar's own volume; the average cut down to a whole number; no arrows.
        {kPaneVolume, {{{"成交量", "1039", 'S', kDarkRed}, {"均量9", "81", 'S', rgb(255, 100, 24)}, hidden, hidden}}},
        // J is 3K - 2D of the row (104.5 after 100.75), not the third output; D equal: no arrow.
        {kPaneKd, {{{"K9值", "81.50↑", 'S', rgb(255, 0, 0)}, {"D9值", "70.00", 'S', rgb(0, 128, 0)},
                    {"J9值", "104.50↑", 'S', rgb(255, 128, 64)}, hidden}}},
        {kPaneMacd, {{{"DIF", "81.50↑", 'S', rgb(255, 0, 0)}, {"Macd9", "70.00", 'S', rgb(0, 128, 0)},
                      {"D-M", "11.50↑", 'S', rgb(255, 128, 64)}, hidden}}},
        {kPaneMtm, {{{"MTM9", "81.50↑", 'S', rgb(255, 0, 0)}, {"Avg3", "70.00", 'S', rgb(0, 128, 0)},
                     {"M-A", "11.50↑", 'S', rgb(255, 128, 64)}, hidden}}},
        {kPaneWr, {{{"W%R9", "81.50↑", 'S', kReadoutOrange}, hidden_red, hidden, hidden}}},
        {kPaneBias, {{{"BIAS9", "81.50↑", 'S', kReadoutOrange}, hidden_red, hidden, hidden}}},
        {kPaneObv, {{{"OBV", "81.50↑", 'S', kReadoutOrange}, hidden_red, hidden, hidden}}},
        {kPanePsy, {{{"PSY9", "81.50↑", 'S', kReadoutOrange}, hidden_red, hidden, hidden}}},
        {kPaneCci, {{{"CCI9", "81.50↑", 'S', kReadoutOrange}, hidden_red, hidden, hidden}}},
        // Only DMI shows a fourth pair, from column 9 + p.
        {kPaneDmi, {{{"+DI9", "81.50↑", 'S', rgb(255, 0, 0)}, {"-DI9", "70.00", 'S', rgb(0, 128, 0)},
                     {"ADX9", "11.00↓", 'S', rgb(128, 128, 255)}, {"ADXR9", "6.00↑", 'S', rgb(0, 0, 255)}}}},
        {kPaneVk, {{{"VK9", "81.50↑", 'S', rgb(255, 0, 0)}, {"VD9", "70.00", 'S', rgb(0, 128, 0)},
                    {"J9", "11.00↓", 'S', rgb(0, 0, 255)}, hidden}}},
        // The program's own lines take the pairs' places.
        {kPaneProgram, {{hidden, hidden_red, hidden, hidden}}},
        // An unknown code shows pair 1 with its old captions and changes nothing more.
        {14, {{{"", "", 'S', 0}, {"", "", '-', kDarkRed}, {"", "", '-', 0}, {"", "", '-', 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const PaneReadout r = s.at(c.code);
        ASSERT_TRUE(r.changed);
        EXPECT_EQ(r.program, c.code == kPaneProgram);
        for (int k = 0; k < 4; ++k) expect_pair(r.pairs[size_t(k)], c.pairs[size_t(k)], k);
    }
}

TEST(PaneReadout, RowsFollowTheBarAndStartAtRowOne) {
    const Store s;
    struct Case {
        int bar;
        const char* k;
        const char* volume;
    };
    const Case cases[] = {
        {40, "90.00↑", "1040"},
        // Row 1 compares with row 0 as the calculator left it.
        {36, "60.00↑", "1036"},
        // Before the first row: row 1's values, but the volume of the bar under the cursor.
        {20, "60.00↑", "1020"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        EXPECT_EQ(*s.at(kPaneKd, c.bar).pairs[0].value, QString::fromUtf8(c.k));
        EXPECT_EQ(*s.at(kPaneVolume, c.bar).pairs[0].value, QString::fromUtf8(c.volume));
    }
    // No bar: nothing changes.
    const PaneReadout none = s.at(kPaneKd, 0);
    EXPECT_FALSE(none.changed);
    for (const ReadoutPair& p : none.pairs) EXPECT_FALSE(p.visible || p.name || p.value || p.name_colour);

    EXPECT_EQ(readout_fixed(5), QStringLiteral("5.00"));
    EXPECT_EQ(readout_fixed(-0.456f), QStringLiteral("-0.46"));
}

TEST(PaneReadout, TheSecondRsiPeriodReadsItsOwnRows) {
    Store s;
    s.values.at(4, 3) = 71;  // the second column falls into bar 39
    struct Case {
        int code;
        int16_t m;
        int second_count;
        Pair pair2;
    };
    const Case cases[] = {
        {kPaneRsi, 3, 5, {"RSI3", "70.00↓", 'S', rgb(0, 128, 255)}},
        {kPaneWrsi, 3, 5, {"wRSI3", "70.00↓", 'S', rgb(0, 128, 255)}},
        // Its own shorter count: bar 39 is its row 2.
        {kPaneRsi, 3, 3, {"RSI3", "60.00↑", 'S', rgb(0, 128, 255)}},
        // No row for the bar: the pair stays empty, also for wRSI.
        {kPaneWrsi, 3, 1, {"", "", 'S', rgb(0, 128, 255)}},
        // A second period of 0: the pair is emptied and keeps its visibility.
        {kPaneRsi, 0, 5, {"", "", '-', rgb(0, 128, 255)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " " << c.m << " " << c.second_count);
        s.values.set_row_count(4, c.second_count);
        const PaneReadout r = s.at(c.code, 39, {14, c.m, 0});
        const char* first = c.code == kPaneRsi ? "RSI14" : "wRSI14";
        expect_pair(r.pairs[0], {first, "81.50↑", 'S', kReadoutOrange}, 0);
        const Pair& want = c.pair2;
        // Emptied captions are written as empty texts.
        const ReadoutPair& got = r.pairs[1];
        ASSERT_TRUE(got.name && got.value);
        EXPECT_EQ(*got.name, QString::fromUtf8(want.name));
        EXPECT_EQ(*got.value, QString::fromUtf8(want.value));
        if (want.visible == '-') EXPECT_FALSE(got.visible);
        else EXPECT_EQ(got.visible, std::optional<bool>(true));
        EXPECT_EQ(got.name_colour, std::optional<uint32_t>(want.colour));
        EXPECT_EQ(r.pairs[2].visible, std::optional<bool>(false));
        EXPECT_EQ(r.pairs[3].visible, std::optional<bool>(false));
    }
}

// The chart's labels, the program's hooks and the cross-hair's lock over the panes.
class PaneReadoutArea : public ::testing::Test {
protected:
    void SetUp() override {
        style.fill(QStringLiteral("16777215"));
        bars.base_bars.count = 120;
        for (int i = 1; i <= 120; ++i) {
            auto& r = bars.base_bars.row(i);
            r[kBarDate] = float(1150301 + (i - 1) / 60);
            r[kBarTime] = float((i - 1) % 60 * 5 / 60 * 100 + (i - 1) % 60 * 5 % 60 + 850);
            r[kBarOpen] = 17000;
            r[kBarClose] = 17004;
            r[kBarHigh] = 17010;
            r[kBarLow] = 16990;
            r[kBarVolume] = float(i);
        }
        ASSERT_TRUE(bars.build_display_bars().ok());
        area = std::make_unique<ChartArea>(bars, runner, style);
        area->resize(1024, 720);
        area->show();
        area->redraw_all();
        area->present_chart();
        params = {9, 9, 9, 3, 3, 3, 0, 0, 0};
        area->pane_params = &params;
        area->program_rows_at = [this](int a, int b) { rows_asked.push_back({a, b}); };
        area->program_values_at = [this](int a, int b) { values_asked.push_back({a, b}); };
        last = bars.view.view_last_bar;
        // Rows 1 to 10 of every pane; row r holds 10 r in its first output, r in its second.
        for (int p = 0; p < 3; ++p) {
            area->pane_values.set_row_count(3 * p, 10);
            for (int r = 0; r <= 10; ++r) {
                area->pane_values.at(3 * p, r) = float(10 * r);
                area->pane_values.at(3 * p + 1, r) = float(r);
            }
        }
    }

    void move(QWidget* picture, int bar, int y, Qt::KeyboardModifiers keys = Qt::NoModifier, QEvent::Type type = QEvent::MouseMove) {
        const ChartView& v = area->view();
        const double x = v.x_left(bar, last, area->visible_chart()->width_twips()) + v.pitch() / 2;
        const QPointF at(x / kTwipsPerPixel, y);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, picture->mapToGlobal(at), button, Qt::MouseButtons(button), keys);
        QCoreApplication::sendEvent(picture, &event);
    }

    RunnerFlags runner;
    BarBook bars{standard_session_times(), standard_period_steps(), runner};
    std::array<QString, 50> style;
    std::array<int16_t, 9> params{};
    std::unique_ptr<ChartArea> area;
    std::vector<std::pair<int, int>> rows_asked, values_asked;
    int last = 0;
};

TEST_F(PaneReadoutArea, TheCrossHairReadsEveryPaneAtTheBarUnderIt) {
    area->pane_indicator = {kPaneKd, kPaneWr, kPaneProgram};
    area->value_label(0, 0)->show();  // left from a program run in the KD pane
    area->crosshair_on = true;
    const int bar = last - 3;  // row 7
    move(area->visible_chart(), bar, 100);

    EXPECT_EQ(area->pane_name_label(0, 0)->text(), QStringLiteral("K9值"));
    EXPECT_EQ(area->pane_output_label(0, 0)->text(), QStringLiteral("70.00↑"));
    EXPECT_EQ(area->pane_output_label(0, 2)->text(), QStringLiteral("196.00↑"));  // 3 x 70 - 2 x 7
    EXPECT_EQ(area->pane_name_label(0, 1)->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_TRUE(area->pane_output_label(0, 2)->isVisibleTo(area.get()));
    EXPECT_FALSE(area->pane_name_label(0, 3)->isVisibleTo(area.get()));
    EXPECT_FALSE(area->value_label(0, 0)->isVisibleTo(area.get()));
    EXPECT_EQ(area->pane_name_label(1, 0)->text(), QStringLiteral("W%R9"));
    EXPECT_FALSE(area->pane_name_label(1, 1)->isVisibleTo(area.get()));
    // The program pane leaves its places to the program's lines.
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(area->pane_name_label(2, k)->isVisibleTo(area.get())) << k;

    // Each pane refreshes the main chart's rows and its own; the program's values only where
    // the pane shows them, and the main chart's only after a run left some.
    using Asked = std::vector<std::pair<int, int>>;
    EXPECT_EQ(rows_asked, (Asked{{-1, bar}, {0, bar}, {-1, bar}, {1, bar}, {-1, bar}, {2, bar}}));
    EXPECT_EQ(values_asked, (Asked{{2, bar}}));
    rows_asked.clear();
    values_asked.clear();
    area->main_chart_has_program_values = [] { return true; };
    move(area->pane_picture(0), last + 2, 20);  // right of the last bar: read at the last bar
    EXPECT_EQ(area->pane_output_label(0, 0)->text(), QStringLiteral("100.00↑"));
    EXPECT_EQ(rows_asked.size(), 8u);
    EXPECT_EQ(rows_asked.back(), std::make_pair(-1, last));
    EXPECT_EQ(values_asked, (Asked{{2, last}, {-1, last}}));
}

TEST_F(PaneReadoutArea, ALockInTheSecondPaneFollowsItsOutputAtTheCursorsRow) {
    area->pane_indicator = {kPaneVolume, kPaneMacd, kPaneVolume};
    area->view().pane_scale[2] = 10;
    area->view().pane_base[2] = 0;
    area->crosshair_on = true;
    QWidget* pane = area->pane_picture(1);
    move(pane, last - 2, 20, Qt::ControlModifier, QEvent::MouseButtonPress);
    move(pane, last - 2, 20, Qt::ControlModifier, QEvent::MouseButtonRelease);
    move(pane, last - 2, 20);  // row 8 of column 3
    EXPECT_EQ(area->cross_label(2)->text(), QStringLiteral("80.00"));
    move(pane, last - 2, 20, Qt::ControlModifier, QEvent::MouseButtonPress);
    move(pane, last - 2, 20, Qt::ControlModifier, QEvent::MouseButtonRelease);
    move(pane, last - 4, 20);  // row 6 of column 4
    EXPECT_EQ(area->cross_label(2)->text(), QStringLiteral("6.00"));
}

}  // namespace
}  // namespace kavo::testing
