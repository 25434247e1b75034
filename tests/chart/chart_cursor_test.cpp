/*
 * Drives the chart's cursor with made-up mouse moves, presses and releases and checks what each
 * answer tells the painter to draw, erase or report. The fixture holds one table, view and context
 * with round numbers, so expected coordinates can be worked out by hand, while the cursor carries
 * its state from call to call. A move stores the snapped point and a later press in line-drawing
 * mode places that stored point, so the order of the two matters. Other tests call the free
 * functions directly: panning, stretching a line across the picture and repainting stored lines.
 * XOR shapes are checked in sequence, because drawing the old shape again is what removes it.
 */
#include "chart/chart_cursor.h"

#include "chart/figure_recorder.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using kavo::ChartCursor;
using kavo::CursorButton;
using kavo::CursorResponse;
using kavo::CursorSegment;
using Tips = std::array<QString, 3>;

// The sizes are doubles on purpose: (kH - 1050) / 20 must give 235.25, where integers would cut it
// to 235.
constexpr double kW = 11655, kH = 5755, kPaneH = 1200;
// Serves both as the size of the table and as the last bar in view, so the chart starts at its
// newest bar. A pan towards later bars can then only widen the right margin.
constexpr int kLast = 200;

// The chart of 200 bars at a pitch of 140 twips, four empty slots right of bar 200; slot s holds
// bar 205 - s. Prices map at 20 twips a point above 200, pane 1 (the volume) at 10 a unit.
class ChartCursorTest : public ::testing::Test {
protected:
    // Bars are numbered from 1. Prices rise by one a bar and differ within a bar, so an expected
    // price names both its bar and its column: bar 199 opens at 294, peaks at 299, bottoms at 289
    // and closes at 295.
    void SetUp() override {
        bars.count = kLast;
        for (int i = 1; i <= kLast; ++i) {
            auto& r = bars.row(i);
            r[kavo::kBarOpen] = 95.0f + i;
            r[kavo::kBarHigh] = 100.0f + i;
            r[kavo::kBarLow] = 90.0f + i;
            r[kavo::kBarClose] = 96.0f + i;
            r[kavo::kBarVolume] = float(50 + i % 10);
        }
        // A price p lies at kH - (p - 200) x 20, so 294 comes out at 5755 - 1880 = 3875. The
        // chart's scale is stored twice, as the view's price scale and as entry 0 of the pane
        // arrays, and the two must agree.
        view.view_price_scale = view.pane_scale[0] = 20;
        view.view_price_base = view.pane_base[0] = 200;
        view.pane_scale[1] = 10;
        view.pane_base[1] = 0;
        // The context points at the fixture's view and table, so a test may change either after
        // SetUp and the next event works with the new values.
        c.view = &view;
        c.bars = &bars;
        c.last_bar = kLast;
        c.width = kW;
        // Index 0 is the chart and 1 to 3 are the panes, the same numbering as the area argument
        // and the scale arrays.
        c.height = {kH, kPaneH, kPaneH, kPaneH};
        c.line_colour = 0x00ff00;
    }
    // The middle of slot s, and the centre of its bar where the cursor snaps.
    static double slot_x(int s) { return kW - 80 - 140.0 * s + 70; }

    // No move here reports a held button, not even during a drag: the press starts the drag, and
    // the cursor remembers it until the release.
    CursorResponse move(int area, double x, double y) { return cursor.move(c, area, CursorButton::Other, 0, x, y); }
    // x and y may stay 0 where a press places a line point, since the point of the last move is
    // used. The start of a pan does read x.
    CursorResponse press(int area, CursorButton b, int keys, double x = 0, double y = 0) {
        return cursor.press(c, area, b, keys, x, y);
    }
    // The position matters here: the end of a pan and the bar of a projection both come from the x
    // of the release itself.
    CursorResponse release(int area, CursorButton b, int keys, double x = 0, double y = 0) {
        return cursor.release(c, area, b, keys, x, y);
    }

    kavo::BarTable bars{400};
    kavo::ChartView view;
    kavo::CursorContext c;
    // The framework builds a new fixture for each test, so locks, pending points and stored lines
    // do not leak from one test to the next.
    ChartCursor cursor;
};

// The slot is found from the mouse and its bar's centre then replaces x: 10805 lies in slot 6,
// which runs from 10735 to 10875. Only x snaps; y stays where the mouse is.
TEST_F(ChartCursorTest, TheReadOutSnapsToTheBarUnderTheMouse) {
    cursor.toggle_crosshair();
    CursorResponse r = move(0, slot_x(6), 1000);
    EXPECT_EQ(r.bar, 199);
    EXPECT_EQ(r.slot, 6);
    // 11575 - 6 x 140 + 52.5 rounds to the even 10788.
    ASSERT_TRUE(r.column_x);
    EXPECT_EQ(*r.column_x, 10788);
    EXPECT_EQ(cursor.cursor_point_x, 10788);
    EXPECT_EQ(cursor.cursor_point_y, 1000);
    EXPECT_EQ(r.row_y, 1000);
    EXPECT_EQ(r.label_top, 920);

    // Right of the right-most slot the slot is 1 and the bar the one of slot 0; the header reads
    // the newest bar in view.
    r = move(0, kW - 40, 1000);
    EXPECT_EQ(r.slot, 1);
    EXPECT_EQ(r.bar, 205);
    // bar and readout_bar differ on purpose. Bar 205 is plain slot arithmetic and lies beyond the
    // 200 filled rows, so whatever reads prices from the table has to use readout_bar.
    EXPECT_EQ(r.readout_bar, kLast);

    // A pane's line lies 20 above the point, and it takes the only visible horizontal line.
    r = move(2, slot_x(6), 600);
    EXPECT_EQ(r.row_y, 580);
    // The answer names the line that was showing before, here the chart's, so that the painter can
    // hide it. Parked lines sit at -80, outside the picture.
    EXPECT_EQ(r.parked_rows, std::vector<int>{0});
    EXPECT_EQ(cursor.crosshair_y, (std::array<int, 4>{-80, -80, 580, -80}));
    EXPECT_TRUE(move(0, slot_x(6), 600).parked_rows == std::vector<int>{2});

    // Without the cross-hair a move reads nothing.
    cursor.toggle_crosshair();
    EXPECT_FALSE(move(0, slot_x(6), 1000).readout);
    // Switching the cross-hair off has already put the position back to its parked values, and the
    // ignored move must not disturb them.
    EXPECT_EQ(cursor.crosshair_x, -80);
    EXPECT_EQ(cursor.cursor_slot, 1);
}

TEST_F(ChartCursorTest, TheValueLabelDropsTheDecimalsAboveAThousand) {
    cursor.toggle_crosshair();
    struct Case {
        double value;
        const char* text;
    };
    // The limit goes by magnitude and excludes 1000 itself: 1000 keeps its decimals, 1234.4 and
    // -1500.4 lose them. Below one the leading zero is left out, also after a minus sign.
    const Case cases[] = {{200, "200.00"}, {0.5, ".50"}, {1000, "1000.00"}, {1234.4, "1234"}, {-1500.4, "-1500"}, {-0.25, "-.25"}};
    for (const Case& k : cases) {
        // Inverts the view's mapping, so the label has to find the value again. 1234.4 gives y =
        // -14933, far above the picture, which shows that a move does not clamp y to the chart.
        const double y = kH - (k.value - 200) * 20;
        EXPECT_EQ(move(0, slot_x(6), y).label_text, QLatin1String(k.text)) << k.value;
    }
    view.pane_scale[3] = 0;
    EXPECT_EQ(move(3, slot_x(6), 300).label_text, QStringLiteral(".00"));  // a pane without a scale shows 0
}

// Each Ctrl click advances a step kept for the area. The first four clicks return no tip
// themselves; the tip and the locked row come with the next move. The fifth click ends the cycle
// and answers at once.
TEST_F(ChartCursorTest, FiveCtrlClicksOnTheChartLockOpenHighLowCloseAndRelease) {
    EXPECT_EQ(cursor.toggle_crosshair(), (Tips{"可按住CTRL,再點", "滑鼠左鍵,進行鎖點", "切換"}));
    struct Step {
        const char* tip;
        float price;  // of bar 199
    };
    // The mouse stays at y 1000 throughout, yet the row follows the locked price of bar 199: 3875
    // for the open, 3775 for the high, 3975 for the low and 3855 for the close.
    const Step steps[] = {{"鎖開盤價", 294}, {"鎖最高價", 299}, {"鎖最低價", 289}, {"鎖收盤價", 295}};
    for (const Step& s : steps) {
        EXPECT_FALSE(press(0, CursorButton::Left, kavo::kCtrlKey).tips);
        const CursorResponse r = move(0, slot_x(6), 1000);
        ASSERT_TRUE(r.tips) << s.tip;
        EXPECT_EQ(*r.tips, (Tips{s.tip, "", ""}));
        EXPECT_DOUBLE_EQ(r.row_y, kH - (s.price - 200) * 20) << s.tip;
        EXPECT_EQ(r.label_text, QString::number(s.price) + ".00");
    }
    const CursorResponse off = press(0, CursorButton::Left, kavo::kCtrlKey);
    ASSERT_TRUE(off.tips);
    EXPECT_EQ(*off.tips, (Tips{"取消鎖點", "", ""}));
    EXPECT_FALSE(cursor.lock_on[0]);
    // The step is back at 0 as well, so a new cycle would begin with the open. unlock() behaves
    // differently and keeps the step.
    EXPECT_EQ(cursor.lock_kind[0], 0);
    EXPECT_EQ(move(0, slot_x(6), 1000).row_y, 1000);

    // Shift-Ctrl is not Ctrl; and without the cross-hair Ctrl locks nothing.
    press(0, CursorButton::Left, kavo::kCtrlKey | kavo::kShiftKey);
    EXPECT_FALSE(cursor.lock_on[0]);
}

TEST_F(ChartCursorTest, FourCtrlClicksInAPaneStepThroughItsOutputs) {
    cursor.toggle_crosshair();
    std::vector<std::pair<int, int>> asked;
    // Records who asks and returns ten times the output number, so the locked row shows which
    // output was used. The slot handed over is the snapped one, not a bar number.
    c.pane_value = [&](int area, int output, int slot) -> std::optional<float> {
        asked.push_back({area, output});
        EXPECT_EQ(slot, 6);
        return 10.0f * output;
    };
    view.pane_scale[2] = 20;
    view.pane_base[2] = 0;
    for (int area : {1, 2}) {
        for (int step = 1; step <= 3; ++step) {
            press(area, CursorButton::Left, kavo::kCtrlKey);
            const CursorResponse r = move(area, slot_x(6), 300);
            ASSERT_TRUE(r.tips);
            EXPECT_EQ(*r.tips, (Tips{QStringLiteral("鎖點%1").arg(step), "", ""}));
            // The first pane follows the bar's volume whatever the step: 59 at bar 199.
            const double y = area == 1 ? kPaneH - 59 * 10 : kPaneH - 10.0 * step * 20;
            // The mouse's 300 plays no part. In pane 1 the volume 59 lies at 1200 - 590 = 610,
            // giving row 590; in pane 2 the outputs 10, 20 and 30 lie at 1000, 800 and 600, giving
            // rows 980, 780 and 580.
            EXPECT_DOUBLE_EQ(r.row_y, y - 20) << area << " " << step;
            EXPECT_EQ(r.label_text, area == 1 ? QStringLiteral("59.00") : QString::number(10 * step) + ".00");
        }
        const CursorResponse off = press(area, CursorButton::Left, kavo::kCtrlKey);
        ASSERT_TRUE(off.tips);
        EXPECT_EQ((*off.tips)[0], QStringLiteral("取消鎖點"));
        EXPECT_FALSE(cursor.lock_on[size_t(area)]);
    }
    // The exact list shows that pane 1 does not use the callback, that a locked move in pane 2
    // asks once, and that the presses ask nothing.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}, {2, 3}}));
}

TEST_F(ChartCursorTest, UnlockKeepsTheStepSoTheNextCtrlClickContinues) {
    cursor.toggle_crosshair();
    press(0, CursorButton::Left, kavo::kCtrlKey);
    press(0, CursorButton::Left, kavo::kCtrlKey);
    // Two clicks had reached the high. unlock() frees the row but leaves the step at the high, so
    // the third click goes on to the low instead of starting again at the open.
    EXPECT_EQ(cursor.unlock(), (Tips{"取消鎖點", "", ""}));
    EXPECT_EQ(move(0, slot_x(6), 1000).row_y, 1000);
    press(0, CursorButton::Left, kavo::kCtrlKey);
    EXPECT_EQ((*move(0, slot_x(6), 1000).tips)[0], QStringLiteral("鎖最低價"));
}

// The drag is turned into whole pitches of 140. To the left, later bars come first and the rest
// widens the margin: from 198, five pitches reach 200 after two and add three to the margin, 4 + 3
// = 7. To the right the margin goes first: five pitches use up its 4 and then move bar 150 to 149.
TEST_F(ChartCursorTest, PanDragsMoveTheViewByWholePitches) {
    struct Case {
        const char* name;
        int last, margin, count, d;
        bool moved;
        int new_last, new_margin;
    };
    const Case cases[] = {
        {"shorter than a pitch", 190, 4, 200, 139, false, 190, 4},
        {"left, later bars", 190, 4, 200, -420, true, 193, 4},
        {"just over a pitch left is two, as Int rounds down", 190, 4, 200, -141, true, 192, 4},
        {"left past the newest bar", 198, 4, 200, -700, true, 200, 7},
        {"the margin is cut to 50 / scale", 200, 38, 200, -700, true, 200, 40},
        {"right eats the margin first", 150, 4, 200, 700, true, 149, 0},
        {"right within the margin", 150, 4, 200, 420, true, 150, 1},
        {"right without a margin", 100, 0, 200, 420, true, 97, 0},
        {"never below bar 15", 17, 0, 200, 700, true, 15, 0},
        {"never below bar 15 after the margin", 17, 2, 200, 1400, true, 15, 0},
    };
    for (const Case& k : cases) {
        // pan_view takes the margin from the view, so it has to be set anew for each case. The cap
        // also depends on the view: at scale 1.25 it is 50 / 1.25 = 40, which cuts 38 + 5 to 40.
        view.view_right_margin = int16_t(k.margin);
        const kavo::PanMove m = kavo::pan_view(1000, 1000 + k.d, view, k.last, k.count);
        EXPECT_EQ(m.moved, k.moved) << k.name;
        EXPECT_EQ(m.last_bar, k.new_last) << k.name;
        EXPECT_EQ(m.right_margin, k.new_margin) << k.name;
    }
}

TEST_F(ChartCursorTest, APanDragShowsItsBandAndEndsOnTheRelease) {
    // The start is rounded to a whole twip, which is why the band below begins at 5000 and not at
    // 5000.4.
    CursorResponse r = press(0, CursorButton::Left, kavo::kNoKey, 5000.4, 100);
    EXPECT_TRUE(cursor.pan_drag);
    EXPECT_EQ(*r.tips, (Tips{"畫面平移", "點1", ""}));
    r = move(0, 4000, 100);
    // The parked band is drawn again, then the new one.
    ASSERT_EQ(r.xor_bands.size(), 2u);
    // The parked band lies left of the picture, so drawing it again changes nothing visible and
    // the first move of a drag needs no case of its own.
    EXPECT_EQ(r.xor_bands[0].x_from, -80);
    EXPECT_EQ(r.xor_bands[0].x_to, -100);
    EXPECT_EQ(r.xor_bands[1].x_from, 5000);
    EXPECT_EQ(r.xor_bands[1].x_to, 4000);
    r = move(0, 3000, 100);
    EXPECT_EQ(r.xor_bands[0].x_to, 4000);

    r = release(0, CursorButton::Left, kavo::kNoKey, 4580, 100);
    EXPECT_FALSE(cursor.pan_drag);
    ASSERT_TRUE(r.pan_ended);
    // The last band drawn is the parked one, which leaves the next drag the same starting state.
    EXPECT_EQ(r.xor_bands.back().x_from, -80);
    EXPECT_TRUE(r.pan.moved);  // 420 twips left: three bars later
    EXPECT_EQ(r.pan.last_bar, 200);
    // The newest bar was already in view, so all three pitches go into the margin: 4 + 3 = 7.
    EXPECT_EQ(r.pan.right_margin, 7);
    EXPECT_EQ(*r.tips, (Tips{"畫面平移", "", ""}));

    // In line-drawing mode a press places a point instead; a release without a drag pans nothing.
    cursor.toggle_line_drawing();
    press(0, CursorButton::Left, kavo::kNoKey, 5000, 100);
    EXPECT_FALSE(cursor.pan_drag);
    EXPECT_FALSE(release(0, CursorButton::Left, kavo::kNoKey, 3000, 100).pan_ended);
}

// The comparison is between the height and the width of the span in twips. A flatter line is cut
// at x 50 and W - 80 and given from left to right; a steeper one is cut at y 40 and at the bottom
// edge and given from top to bottom.
TEST(CursorLines, ThePreviewCrossesThePictureLevelOrUpright) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        CursorSegment ends;
    };
    const Case cases[] = {
        // yL = 2000 - 950 / 4 = 1762.5 and yR = 2000 + 10575 / 4 = 4643.75, halves to even.
        {"flatter than 45 degrees", 1000, 2000, 3000, 2500, {50, 1762, 11575, 4644}},
        // xT = 10228 + 1960 x 0.7 = 11600 and xB = 10228 - 3755 x 0.7 = 7599.5.
        {"steeper", 10228, 2000, 10928, 1000, {11600, 40, 7600, 5755}},
        {"exactly 45 degrees is upright", 1000, 1000, 2000, 2000, {40, 40, 5755, 5755}},
        {"level", 1000, 700, 5000, 700, {50, 700, 11575, 700}},
    };
    for (const Case& k : cases) {
        const auto across = kavo::line_across(k.x1, k.y1, k.x2, k.y2, kW, kH);
        ASSERT_TRUE(across) << k.name;
        EXPECT_EQ(*across, k.ends) << k.name << ": " << across->x1 << "," << across->y1 << " " << across->x2 << ","
                                   << across->y2;
    }
    // Coinciding points have no direction, so there is no line to return and a caller has to
    // handle the empty result.
    EXPECT_FALSE(kavo::line_across(300, 300, 300, 300, kW, kH));
}

TEST_F(ChartCursorTest, TwoClicksStoreALineAndShiftMakesItASegment) {
    struct Case {
        int keys;
        int kind;
    };
    // A segment needs Shift alone. Shift together with Ctrl counts as another key state and gives
    // the full line, so the keys are compared as a whole and not bit by bit.
    for (const Case& k : {Case{kavo::kShiftKey, 0}, Case{kavo::kNoKey, 1}, Case{kavo::kShiftKey | kavo::kCtrlKey, 1}}) {
        ChartCursor fresh;
        // Starting from an unused cursor keeps the count and the number of the new line at 1 in
        // each round.
        cursor = fresh;
        cursor.toggle_line_drawing();
        EXPECT_TRUE(cursor.crosshair_on);
        move(0, slot_x(10), 2000);  // bar 195, snapped to x 10228
        // The press carries 0, 0; the point placed is the snapped 10228, 2000 left by the move.
        CursorResponse r = press(0, CursorButton::Left, kavo::kNoKey);
        EXPECT_EQ(*r.tips, (Tips{"畫線模式", "點1", "可按右鍵取消"}));
        r = move(0, slot_x(5), 1000);  // bar 200, x 10928
        // The parked preview is drawn again, then the new one through the picture.
        ASSERT_EQ(r.xor_lines.size(), 2u);
        EXPECT_EQ(r.xor_lines[0].line, CursorSegment{});
        EXPECT_EQ(r.xor_lines[1].line, (CursorSegment{11600, 40, 7600, 5755}));
        // The same snapped point draws the same line again over the erased one.
        r = move(0, slot_x(5) + 10, 1000);
        ASSERT_EQ(r.xor_lines.size(), 2u);
        EXPECT_EQ(r.xor_lines[0].line, r.xor_lines[1].line);

        r = press(0, CursorButton::Left, k.keys);
        EXPECT_EQ(*r.tips, (Tips{"畫線模式", "", ""}));
        ASSERT_EQ(cursor.drawn_lines.count, 1) << k.keys;
        // Rows start at 1, matching the number painted beside the line. Points are kept as bar and
        // price rather than twips, so draw_user_lines can place them again under another zoom or
        // scroll.
        const kavo::ChartDrawnLine& line = cursor.drawn_lines.rows[1];
        EXPECT_EQ(line.kind, k.kind);
        EXPECT_EQ(line.bar1, 195);
        EXPECT_FLOAT_EQ(line.price1, 387.75f);  // (5755 - 2000) / 20 + 200
        EXPECT_EQ(line.bar2, 200);
        EXPECT_FLOAT_EQ(line.price2, 437.75f);
        EXPECT_EQ(line.colour, 0x00ff00);
        // The preview goes, and the line is drawn for good with its number.
        ASSERT_FALSE(r.xor_lines.empty());
        EXPECT_EQ(r.xor_lines.back().line, (CursorSegment{11600, 40, 7600, 5755}));
        EXPECT_EQ(cursor.preview_ends[0], CursorSegment{});
        EXPECT_EQ(cursor.line_state[0], 0);
        ASSERT_TRUE(r.stroke);
        EXPECT_EQ(r.stroke->number, 1);
        if (k.kind == 0) {
            EXPECT_EQ(r.stroke->line, (CursorSegment{10228, 2000, 10928, 1000}));
            // The number of a fresh segment goes 50 to the right of its second end. The repaint
            // through draw_user_lines uses another place, 200 to the left and 50 below.
            EXPECT_EQ(r.stroke->number_at, QPointF(10978, 1000));
        } else {
            EXPECT_EQ(r.stroke->line, (CursorSegment{11600, 40, 7600, 5755}));
            EXPECT_EQ(r.stroke->number_at, QPointF(7400, kH - 220));
        }
    }
}

TEST_F(ChartCursorTest, ARightClickCancelsThePendingPointAndTogglesThePanel) {
    cursor.toggle_line_drawing();
    move(0, slot_x(10), 2000);
    press(0, CursorButton::Left, kavo::kNoKey);
    move(0, slot_x(5), 1000);
    CursorResponse r = press(0, CursorButton::Right, kavo::kNoKey);
    EXPECT_TRUE(r.debug_panel_toggled);
    EXPECT_EQ(*r.tips, (Tips{"取消畫線", "", ""}));
    EXPECT_EQ(cursor.line_state[0], 0);
    ASSERT_FALSE(r.xor_lines.empty());
    // The preview must be drawn once more before its ends are forgotten, otherwise the XOR line
    // would stay on the screen.
    EXPECT_EQ(r.xor_lines[0].line, (CursorSegment{11600, 40, 7600, 5755}));  // erased
    EXPECT_EQ(cursor.drawn_lines.count, 0);
    // With Shift the right click only toggles the panel.
    press(0, CursorButton::Left, kavo::kNoKey);
    r = press(0, CursorButton::Right, kavo::kShiftKey);
    EXPECT_TRUE(r.debug_panel_toggled);
    // State 1 means that the first point is placed and the second is awaited, so the pending line
    // survives this click.
    EXPECT_EQ(cursor.line_state[0], 1);
}

TEST_F(ChartCursorTest, PaneLinesAreDrawnButNotStored) {
    cursor.toggle_line_drawing();
    move(1, slot_x(10), 300);
    press(1, CursorButton::Left, kavo::kNoKey);
    move(1, slot_x(20), 600);
    // A Shift click places no point in a pane.
    EXPECT_FALSE(press(1, CursorButton::Left, kavo::kShiftKey).stroke);
    // The Shift click has left the first point pending, so this plain click still completes the
    // line begun at 10228.
    const CursorResponse r = press(1, CursorButton::Left, kavo::kNoKey);
    ASSERT_TRUE(r.stroke);
    EXPECT_EQ(r.stroke->area, 1);
    EXPECT_FALSE(r.stroke->number);
    // From 10228 to 8828 the line falls 300: flatter, so it runs across the picture.
    EXPECT_EQ(r.stroke->line.x1, 50);
    EXPECT_EQ(r.stroke->line.x2, 11575);
    EXPECT_EQ(cursor.drawn_lines.count, 0);
}

TEST_F(ChartCursorTest, CoincidingPointsStoreALineThatDrawsNothing) {
    cursor.toggle_line_drawing();
    move(0, slot_x(10), 2000);
    press(0, CursorButton::Left, kavo::kNoKey);
    // No move comes between the two presses, so both place the same point.
    const CursorResponse r = press(0, CursorButton::Left, kavo::kNoKey);
    ASSERT_EQ(cursor.drawn_lines.count, 1);
    EXPECT_EQ(cursor.drawn_lines.rows[1].bar1, cursor.drawn_lines.rows[1].bar2);
    ASSERT_TRUE(r.stroke);
    EXPECT_EQ(r.stroke->line, CursorSegment{});  // parked, off the picture

    kavo::testing::RecordingCanvas canvas;
    kavo::draw_user_lines(canvas, cursor.drawn_lines, view, kLast, kW, kH);
    // The stored line has no direction to draw in, and its number is left out as well.
    EXPECT_TRUE(canvas.calls.isEmpty()) << canvas.calls.join(u'|').toStdString();
}

TEST_F(ChartCursorTest, TheFiftyFirstLineIsRefused) {
    cursor.toggle_line_drawing();
    for (int n = 1; n <= 51; ++n) {
        move(0, slot_x(10), 2000);
        press(0, CursorButton::Left, kavo::kNoKey);
        // Each line gets its own second y, so a row shows which round filled it.
        move(0, slot_x(5), 1000 + n);
        const CursorResponse r = press(0, CursorButton::Left, kavo::kNoKey);
        if (n <= 50) continue;
        EXPECT_TRUE(r.line_refused);
        EXPECT_FALSE(r.stroke);
        EXPECT_EQ(*r.tips, (Tips{"畫線已達50條", "", ""}));
        // The refusal also drops the pending point, so the next click begins a new line.
        EXPECT_EQ(cursor.line_state[0], 0);
    }
    EXPECT_EQ(cursor.drawn_lines.count, 50);
    // Row 50 still holds round 50, whose y 1050 is the price 235.25 + 200 = 435.25; the refused
    // line has not overwritten it.
    EXPECT_EQ(cursor.drawn_lines.rows[50].price2, (kH - 1050) / 20 + 200);
}

TEST_F(ChartCursorTest, TheChartPaintsEachLineWithItsNumberNearTheSecondEnd) {
    kavo::ChartDrawnLines lines;
    lines.count = 3;
    // Bar 195 has its centre at 11575 - 10 x 140 + 52.5.
    lines.rows[1] = {0, 195, 387.75f, 200, 437.75f, 0xff};
    lines.rows[2] = {1, 195, 387.75f, 200, 437.75f, 0xff00};
    // Price 500.5 lies at 5755 - 300.5 x 20 = -255. The line keeps that end, but its number is
    // held at y 50, as 50 below the end would still be off the picture.
    lines.rows[3] = {0, 190, 300, 195, 500.5f, 0xff0000};  // the second end above the top
    kavo::testing::RecordingCanvas canvas;
    kavo::draw_user_lines(canvas, lines, view, kLast, kW, kH);
    EXPECT_EQ(canvas.calls, (QStringList{
                                "line 10228.0,2000.0 10928.0,1000.0 w1 s0 c255",
                                "text 10728.0,1050.0 \"1\"  8 c255",
                                "line 11600.0,40.0 7600.0,5755.0 w1 s0 c65280",
                                "text 7400.0,5535.0 \"2\"  8 c65280",
                                "line 9528.0,3755.0 10228.0,-255.0 w1 s0 c16711680",
                                "text 10028.0,50.0 \"3\"  8 c16711680",
                            }));
}

TEST_F(ChartCursorTest, AShiftReleaseProjectsTheFiveBarAverage) {
    cursor.toggle_crosshair();
    EXPECT_FALSE(release(0, CursorButton::Left, kavo::kNoKey, slot_x(6), 100).projection);
    // Rising closes: the average of bars 195 to 199 is 293, the one before 292.
    CursorResponse r = release(0, CursorButton::Left, kavo::kShiftKey, slot_x(6), 100);
    ASSERT_TRUE(r.projection);
    EXPECT_FLOAT_EQ(r.projection->p, 302);  // 292 + 5 x 1 + 5
    EXPECT_FLOAT_EQ(r.projection->q, 307);
    // The projection starts at the exact centre, 10787.5, not at the cursor's rounded 10788, and
    // ends five pitches further right.
    EXPECT_DOUBLE_EQ(r.projection->x0, 11575 - 6 * 140 + 52.5);
    EXPECT_DOUBLE_EQ(r.projection->x1, 11575 - 6 * 140 + 52.5 + 700);
    EXPECT_DOUBLE_EQ(r.projection->y_p, kH - 102 * 20);
    EXPECT_EQ(r.projection->p_text, QStringLiteral("302.0"));
    EXPECT_EQ(r.projection->q_text, QStringLiteral("307.0"));

    // With falling closes the averages are 203 and, one bar earlier, 204. The slope turns
    // negative, and the extra 5 and the distance from p to q change sign with it.
    for (int i = 1; i <= kLast; ++i) bars(i, kavo::kBarClose) = 400.0f - i;
    r = release(0, CursorButton::Left, kavo::kShiftKey, slot_x(6), 100);
    ASSERT_TRUE(r.projection);
    EXPECT_FLOAT_EQ(r.projection->p, 194);  // 204 - 5 x 1 - 5
    EXPECT_FLOAT_EQ(r.projection->q, 189);

    // In line-drawing mode the Shift click places a point and its release projects as well.
    cursor.toggle_line_drawing();
    move(0, slot_x(6), 100);
    press(0, CursorButton::Left, kavo::kShiftKey);
    EXPECT_EQ(cursor.line_state[0], 1);
    EXPECT_TRUE(release(0, CursorButton::Left, kavo::kShiftKey, slot_x(6), 100).projection);
    // Without the cross-hair there is none, and none right of the newest bar.
    EXPECT_FALSE(release(0, CursorButton::Left, kavo::kShiftKey, kW - 100, 100).projection);
    cursor.toggle_crosshair();
    EXPECT_FALSE(release(0, CursorButton::Left, kavo::kShiftKey, slot_x(6), 100).projection);
}

// The two modes depend on each other in one direction: line drawing switches the cross-hair on
// because its points come from the snapped cursor, and switching the cross-hair off ends line
// drawing too.
TEST_F(ChartCursorTest, TheButtonsSwitchTheModes) {
    EXPECT_EQ(cursor.toggle_line_drawing(), (Tips{"可按住CTRL,再點", "滑鼠左鍵,進行鎖點", "切換"}));
    EXPECT_TRUE(cursor.crosshair_on && cursor.draw_line_on);
    // Line drawing off leaves the read-out on.
    EXPECT_EQ(cursor.toggle_line_drawing(), Tips{});
    EXPECT_TRUE(cursor.crosshair_on);
    EXPECT_FALSE(cursor.draw_line_on);
    cursor.toggle_line_drawing();
    move(0, slot_x(6), 1000);
    EXPECT_EQ(cursor.toggle_crosshair(), (Tips{"取消十字線", "", ""}));
    EXPECT_FALSE(cursor.crosshair_on || cursor.draw_line_on);
    EXPECT_EQ(cursor.crosshair_x, -80);
    EXPECT_EQ(cursor.crosshair_y, (std::array<int, 4>{-80, -80, -80, -80}));
    EXPECT_EQ(cursor.cursor_slot, 1);
}

}  // namespace
