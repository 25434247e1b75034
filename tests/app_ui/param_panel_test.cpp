/*
 * Tests the parameter panel at two levels: first its model, then its view inside the main window.
 * Opening a pane's panel reads the row of the chosen indicator from the settings table, or adds a
 * default one, and fills the text boxes and the pane's entries in a shared parameter array.
 * Storing goes the other way, from the boxes to the array and the row, and is refused as a whole
 * when a visible box does not fit. The chooser and the runner's set_params, reached through
 * ChartSide, work on the same array and rows, so their effect on the panel is tested too.
 */
#include "settings/param_panel.h"

#include "app/chart_side.h"
#include "app/ui/main_window.h"
#include "chart/ui/chart_area.h"
#include "settings/ui/param_panel_view.h"
#include "support/main_window_fixture.h"
#include "support/qt_app.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Params = std::array<int16_t, 9>;

// The panel's model over the settings of a fresh installation, every pane on KD first.
class ParamPanelTest : public InstallationFixture {
protected:
    // Keeps a missing row (nullopt) apart from a row with empty text, a difference several tests
    // rely on. The value is in the row's first field.
    std::optional<QString> row(const QString& key) {
        auto found = *table()->read(key);
        if (!found) return std::nullopt;
        return found->url;
    }
    void put(const char* key, const char* value) { ASSERT_TRUE(table()->save(QLatin1String(key), {QLatin1String(value), {}, {}, {}}).ok()); }

    void SetUp() override {
        InstallationFixture::SetUp();
        // The table is made here and not with the other members, because the installation has to
        // be set up before its database can be opened.
        settings.emplace(open("qupon.fan"));
    }
    kavo::SettingsTable* table() { return &*settings; }

    std::optional<kavo::SettingsTable> settings;
    // The panel is built over codes and params and keeps working on them: tests change codes
    // afterwards and read the results in params. Both must therefore be declared before the panel.
    std::array<int16_t, 3> codes{1, 1, 1};
    // Nine entries, three for each pane, at index field * 3 + pane. MACD's 6, 6 and 9 in pane 2
    // thus land at 2, 5 and 8.
    Params params{};
    kavo::ParamPanel panel{codes, params};
};

}  // namespace

// Opens each indicator once and checks title, visible boxes, row and parameters together.
TEST_F(ParamPanelTest, OpeningShowsTheIndicatorsFieldsAndLoadsOrAddsItsRow) {
    struct Case {
        int pane;
        int code;
        const char* stored;  // the row before, nullptr when missing
        const char16_t* title;
        std::array<const char16_t*, 3> captions;  // nullptr: hidden
        std::array<const char*, 3> boxes;         // after the load; the hidden ones stay "10"
        const char* key;                          // nullptr: none read or added
        const char* row_after;
        Params params_after;
    };
    // A row with several parameters has three digits for each: "009015" in pane 1 fills the boxes
    // with 9 and 15 and sets entries 1 and 4. A row with one parameter is shown as it stands, so
    // "014" stays "014" in the box while the entry becomes 14. Digits beyond the visible fields
    // are ignored, as wRSI's trailing "010" shows.
    const Case cases[] = {
        {2, 2, nullptr, u"MACD參數設定", {u"MACD", u"快速線", u"慢速線"}, {"6", "6", "9"}, "macd2", "006006009",
         {0, 0, 6, 0, 0, 6, 0, 0, 9}},
        {0, 1, "14", u"KD參數設定", {u"參數", nullptr, nullptr}, {"14", "10", "10"}, "kd0", "14", {14}},
        {0, 0, "014", u"成交量參數設定", {u"均量線", nullptr, nullptr}, {"014", "10", "10"}, "qty0", "014", {14}},
        {1, 3, nullptr, u"RSI參數設定", {u"指標1", u"指標2", nullptr}, {"9", "15", "10"}, "rsin1", "009015",
         {0, 9, 0, 0, 15}},
        {1, 4, "007021010", u"wRSI參數設定", {u"指標1", u"指標2", nullptr}, {"7", "21", "10"}, "wrsin1", "007021010",
         {0, 7, 0, 0, 21}},
        {0, 7, nullptr, u"MTM參數設定", {u"MTM", u"均線", nullptr}, {"15", "10", "10"}, "mtm0", "015010", {15, 0, 0, 10}},
        {2, 5, nullptr, u"W%R參數設定", {u"參數", nullptr, nullptr}, {"9", "10", "10"}, "wr2", "9", {0, 0, 9}},
        {2, 6, nullptr, u"BIAS參數設定", {u"參數", nullptr, nullptr}, {"9", "10", "10"}, "bias2", "9", {0, 0, 9}},
        {1, 9, nullptr, u"PSY參數設定", {u"參數", nullptr, nullptr}, {"10", "10", "10"}, "psy1", "10", {0, 10}},
        {1, 10, nullptr, u"DMI參數設定", {u"參數", nullptr, nullptr}, {"15", "10", "10"}, "dmi1", "15", {0, 15}},
        {1, 11, nullptr, u"VK參數設定", {u"參數", nullptr, nullptr}, {"9", "10", "10"}, "vk1", "9", {0, 9}},
        {1, 12, nullptr, u"CCI參數設定", {u"參數", nullptr, nullptr}, {"9", "10", "10"}, "cci1", "9", {0, 9}},
        {1, 8, nullptr, u"OBV參數設定", {nullptr, nullptr, nullptr}, {"10", "10", "10"}, nullptr, nullptr, {}},
        {1, 13, nullptr, u"程式參數設定", {nullptr, nullptr, nullptr}, {"10", "10", "10"}, nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new panel for each case puts the boxes back to "10", which the hidden ones must still
        // show afterwards. It reads code and parameters only on opening, so both may be set after
        // it is built.
        kavo::ParamPanel fresh{codes, params};
        params = {};
        codes[size_t(c.pane)] = int16_t(c.code);
        // Without a stored row, opening has to add the default one. No key occurs twice in the
        // table above, so an earlier case cannot supply the row.
        if (c.stored) put(c.key, c.stored);
        ASSERT_TRUE(fresh.toggle(c.pane, table()).ok());
        EXPECT_TRUE(fresh.open);
        EXPECT_EQ(fresh.pane, c.pane);
        EXPECT_EQ(fresh.boxes.title, QString::fromUtf16(c.title));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(fresh.boxes.shown[size_t(k)], c.captions[size_t(k)] != nullptr) << k;
            if (c.captions[size_t(k)]) {
                EXPECT_EQ(fresh.boxes.captions[size_t(k)], QString::fromUtf16(c.captions[size_t(k)])) << k;
            }
            EXPECT_EQ(fresh.boxes.texts[size_t(k)], QLatin1String(c.boxes[size_t(k)])) << k;
        }
        if (c.key) {
            EXPECT_EQ(row(QLatin1String(c.key)), QLatin1String(c.row_after));
        }
        // Compares all nine entries, so a value written to another pane or to a hidden field is
        // caught.
        EXPECT_EQ(params, c.params_after);
    }
    // OBV has no parameters, so opening it must not leave a row behind.
    EXPECT_FALSE(row(QStringLiteral("obv1")).has_value());
}

// Types into the boxes, stores, and opens again to see the same numbers come back.
TEST_F(ParamPanelTest, StoringWritesEachIndicatorsRowForm) {
    struct Case {
        int pane;
        int code;
        std::array<const char*, 3> typed;  // into the boxes after opening; nullptr keeps the box
        const char* key;
        const char* stored;  // nullptr: no row
        Params params_after;
    };
    // Storing also takes the hidden boxes, which hold "10". KD therefore sets entries 3 and 6 to
    // 10 beside its own value, and RSI and MTM write all three fields: 7, 21 and the hidden 10
    // become "007021010". A single parameter is kept as typed, "014" included. OBV writes no row,
    // yet its entries still take the 10s.
    const Case cases[] = {
        {0, 1, {"5", nullptr, nullptr}, "kd0", "5", {5, 0, 0, 10, 0, 0, 10}},
        {0, 1, {"014", nullptr, nullptr}, "kd0", "014", {14, 0, 0, 10, 0, 0, 10}},
        {1, 3, {"7", "21", "10"}, "rsin1", "007021010", {0, 7, 0, 0, 21, 0, 0, 10}},
        {2, 2, {"12", "26", "999"}, "macd2", "012026999", {0, 0, 12, 0, 0, 26, 0, 0, 999}},
        {0, 7, {"0", "5", nullptr}, "mtm0", "000005010", {0, 0, 0, 5, 0, 0, 10}},
        {2, 9, {"32767", nullptr, nullptr}, "psy2", "32767", {0, 0, 32767, 0, 0, 10, 0, 0, 10}},
        {1, 8, {nullptr, nullptr, nullptr}, nullptr, nullptr, {0, 10, 0, 0, 10, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        params = {};
        codes[size_t(c.pane)] = int16_t(c.code);
        kavo::ParamPanel fresh{codes, params};
        ASSERT_TRUE(fresh.toggle(c.pane, table()).ok());
        // Boxes without a typed text keep what the opening has loaded.
        for (int k = 0; k < 3; ++k)
            if (c.typed[size_t(k)]) fresh.boxes.texts[size_t(k)] = QLatin1String(c.typed[size_t(k)]);
        ASSERT_TRUE(fresh.store(table()).ok());
        EXPECT_FALSE(fresh.open);
        EXPECT_EQ(fresh.pane, -1);
        EXPECT_EQ(params, c.params_after);
        if (c.key) {
            EXPECT_EQ(row(QLatin1String(c.key)), QLatin1String(c.stored));
        }
        // Opening again shows what was stored.
        ASSERT_TRUE(fresh.toggle(c.pane, table()).ok());
        // Compared as numbers, because leading zeros may be lost on the way: a field stored as
        // "007" comes back as "7". Hidden boxes are skipped, as opening does not fill them.
        for (int k = 0; k < 3; ++k) {
            if (c.typed[size_t(k)] && fresh.boxes.shown[size_t(k)]) {
                EXPECT_EQ(fresh.boxes.texts[size_t(k)].toInt(), QString::fromLatin1(c.typed[size_t(k)]).toInt()) << k;
            }
        }
    }
    EXPECT_FALSE(row(QStringLiteral("obv1")).has_value());
}

// A refused store must change nothing: the panel stays open, and parameters and row remain as the
// opening left them.
TEST_F(ParamPanelTest, ABoxThatTheRowCannotKeepIsRefusedWithItsFieldAndNothingIsStored) {
    struct Case {
        int code;
        int box;
        const char* typed;
        const char* message;
    };
    // The limit follows the row's form. A three-digit field holds 0 to 999, while a row with a
    // single parameter may go up to 32767, the largest int16_t. Signs, exponents, blanks and an
    // empty box are refused too, and the message begins with the caption of the box at fault.
    const Case cases[] = {
        {2, 1, "1000", "快速線：參數須為 0 到 999 的整數"},
        {2, 0, "-5", "MACD：參數須為 0 到 999 的整數"},
        {3, 1, "", "指標2：參數須為 0 到 999 的整數"},
        {7, 0, "1e2", "MTM：參數須為 0 到 999 的整數"},
        {1, 0, "40000", "參數：參數須為 0 到 32767 的整數"},
        {0, 0, "abc", "均量線：參數須為 0 到 32767 的整數"},
        {0, 0, " 9", "均量線：參數須為 0 到 32767 的整數"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        codes[1] = int16_t(c.code);
        ASSERT_TRUE(panel.toggle(1, table()).ok());
        const Params loaded = params;
        // The row's key is the indicator's stem followed by the pane number, for example "macd1".
        const auto key = QString::fromLatin1(kavo::pane_indicator_info(c.code)->stem) + u'1';
        // Read after the opening, which may itself have added the default row; only a change made
        // by store should count.
        const std::optional<QString> before = row(key);
        panel.boxes.texts[size_t(c.box)] = QLatin1String(c.typed);
        const kavo::Status done = panel.store(table());
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(), QString::fromUtf8(c.message));
        EXPECT_TRUE(panel.open) << "the user corrects the box";
        EXPECT_EQ(panel.pane, 1);
        EXPECT_EQ(params, loaded);
        EXPECT_EQ(row(key), before);
        // Without closing, the next case's toggle would close the panel instead of opening it.
        panel.close();
    }
}

TEST_F(ParamPanelTest, AHiddenBoxWithoutANumberKeepsThePanesEntry) {
    // Typed into MACD's third box, then given up: RSI's hidden third box still holds it.
    codes[0] = 2;
    // Opening MACD without a row loads 6, 6 and 9, so the pane's third entry, params[6], is now 9.
    ASSERT_TRUE(panel.toggle(0, table()).ok());
    panel.boxes.texts[2] = QStringLiteral("x");
    panel.close();
    codes[0] = 3;
    ASSERT_TRUE(panel.toggle(0, table()).ok());
    ASSERT_TRUE(panel.store(table()).ok());
    // RSI's defaults give 9 and 15. The hidden box holds "x", so the third field is taken from
    // params[6], which still has MACD's 9, and the row becomes "009015009".
    EXPECT_EQ(row(QStringLiteral("rsin0")), QStringLiteral("009015009"));
    EXPECT_EQ(params[6], 9);
}

TEST_F(ParamPanelTest, ARowShorterThanItsFieldsOpensWithTheDefaultAndSaysSo) {
    // MACD needs nine digits for its three fields, so six are too few; the empty row of KD is the
    // same case for a single parameter.
    put("macd1", "006006");
    put("kd2", "");
    codes = {1, 2, 1};
    // Filled with ones so that entries of other panes which must not change can be told from
    // cleared ones.
    params = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The failed status is a report here, not a refusal: the panel opens all the same, with the
    // default values in its boxes and in the pane's entries.
    kavo::Status done = panel.toggle(1, table());
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), QStringLiteral("參數設定 macd1 的內容不正確：\"006006\"，改用預設值"));
    EXPECT_TRUE(panel.open);
    EXPECT_EQ(panel.boxes.texts, (std::array<QString, 3>{"6", "6", "9"}));
    EXPECT_EQ(params, (Params{1, 6, 1, 1, 6, 1, 1, 9, 1}));
    EXPECT_EQ(row(QStringLiteral("macd1")), QStringLiteral("006006")) << "left for the next store";
    // Storing the untouched boxes replaces the short row with a complete one.
    ASSERT_TRUE(panel.store(table()).ok());
    EXPECT_EQ(row(QStringLiteral("macd1")), QStringLiteral("006006009"));

    done = panel.toggle(2, table());
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(panel.boxes.texts[0], QStringLiteral("9"));
    EXPECT_EQ(params[2], 9);
}

TEST_F(ParamPanelTest, TheButtonClosesAnOpenPanelAndCancelKeepsWhatTheOpeningLoaded) {
    put("kd0", "14");
    ASSERT_TRUE(panel.toggle(0, table()).ok());
    // The panel is open for pane 0, so the click for pane 2 only closes it. It neither opens there
    // nor adds a row, which the missing kd2 proves.
    ASSERT_TRUE(panel.toggle(2, table()).ok());
    EXPECT_FALSE(panel.open) << "any pane's button closes";
    EXPECT_EQ(panel.pane, -1);
    EXPECT_FALSE(row(QStringLiteral("kd2")).has_value());
    ASSERT_TRUE(panel.toggle(0, table()).ok());
    // The typed 3 is dropped by closing; entry and row keep the 14 that the opening loaded.
    panel.boxes.texts[0] = QStringLiteral("3");
    panel.close();
    EXPECT_FALSE(panel.open);
    EXPECT_EQ(params[0], 14);
    EXPECT_EQ(row(QStringLiteral("kd0")), QStringLiteral("14"));
}

TEST_F(ParamPanelTest, TheChooserLoadsTheBoxesAndSwitchingBackRestoresTheOldRow) {
    // The chart side works on the same codes and parameters as the panel and is given its boxes,
    // so choosing an indicator fills them even while the panel is closed.
    kavo::ChartSide side(codes, params);
    side.param_boxes = &panel.boxes;
    put("kd0", "14");
    ASSERT_TRUE(side.choose_indicator(0, 5, table()).ok());
    EXPECT_EQ(panel.boxes.title, QStringLiteral("W%R參數設定"));
    EXPECT_EQ(panel.boxes.texts[0], QStringLiteral("9"));
    ASSERT_TRUE(panel.toggle(0, table()).ok());
    panel.boxes.texts[0] = QStringLiteral("21");
    ASSERT_TRUE(panel.store(table()).ok());
    // Each indicator has a row of its own in the pane. The 21 went to wr0, so returning to KD
    // reads 14 from the untouched kd0.
    ASSERT_TRUE(side.choose_indicator(0, 1, table()).ok());
    EXPECT_EQ(panel.boxes.title, QStringLiteral("KD參數設定"));
    EXPECT_EQ(panel.boxes.texts[0], QStringLiteral("14"));
    EXPECT_EQ(params[0], 14);
    EXPECT_EQ(row(QStringLiteral("wr0")), QStringLiteral("21"));
    EXPECT_EQ(row(QStringLiteral("kd0")), QStringLiteral("14"));
}

TEST_F(ParamPanelTest, TheRunnersValuesBeyondThreeDigitsStayOutOfAFieldRow) {
    kavo::ChartSide side(codes, params);
    codes[1] = 2;
    put("macd1", "006006009");
    // The values 12, 26 and 9 go to entries 1, 4 and 7 of pane 1 and to the row as "012026009".
    ASSERT_TRUE(side.set_params(1, 12, 26, 9, table()).ok());
    EXPECT_EQ(row(QStringLiteral("macd1")), QStringLiteral("012026009"));
    EXPECT_EQ(params, (Params{0, 12, 0, 0, 26, 0, 0, 9, 0}));
    // 1000 needs four digits and would shift the fields behind it. The parameters take the value
    // anyway; only the row is left as it was, and the status says so.
    const kavo::Status done = side.set_params(1, 1000, 26, 9, table());
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), QStringLiteral("參數 1000 超出 0 到 999，未存入 macd1"));
    EXPECT_EQ(params[1], 1000) << "the pane still computes with it";
    EXPECT_EQ(row(QStringLiteral("macd1")), QStringLiteral("012026009"));
    codes[0] = 1;
    put("kd0", "9");
    // KD's row holds one number without fixed width, so the same 1000 is stored there.
    ASSERT_TRUE(side.set_params(0, 1000, 0, 0, table()).ok());
    EXPECT_EQ(row(QStringLiteral("kd0")), QStringLiteral("1000"));
}

TEST(ParamPanelPlace, TheTopFollowsThePaneAmongThoseShown) {
    struct Case {
        int pane, pane_count;
        std::optional<int> top;
    };
    // In these cases the last pane shown has the same top whatever the count: 5755 + 3 * 1200 -
    // 900 = 8455. The first of three lies two pane heights above it, at 6055. A pane number not
    // below the count is not shown and gives no top.
    const Case cases[] = {{0, 3, 5755 + 1200 - 900}, {2, 3, 5755 + 3 * 1200 - 900}, {0, 1, 5755 + 3 * 1200 - 900},
                          {1, 2, 5755 + 3 * 1200 - 900}, {2, 2, std::nullopt}, {0, 0, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(kavo::param_panel_top(c.pane, c.pane_count, 5755, 1200), c.top) << c.pane << c.pane_count;
}

// The panel in the window: its buttons, its repaint and its rows across a restart.
class ParamPanelWindowTest : public MainWindowFixture {
protected:
    // The view belongs to the window, so it is fetched again at each start.
    void start() {
        start_window();
        window->resize(1200, 800);
        window->chart().redraw_all();
        view = window->param_panel();
    }
    // The old window has to go before the cached connections are closed; the new one then reads
    // its settings from the file. Until start() has run, view points to a destroyed object.
    void restart() {
        window.reset();
        kavo::db::Database::close_cached();
        start();
    }
    kavo::ParamPanelView* view = nullptr;
};

TEST_F(ParamPanelWindowTest, StoredParametersRepaintThePaneAndOutliveARestart) {
    start();
    ASSERT_NE(view, nullptr);
    auto* button = window->chart().findChild<QPushButton*>(QStringLiteral("C_d1_2"));
    ASSERT_NE(button, nullptr);
    // The parent's name confirms that this button sits in the frame of pane 2.
    EXPECT_EQ(button->parentWidget()->objectName(), QStringLiteral("P_d1_r_2"));
    button->click();
    ASSERT_TRUE(view->isVisibleTo(&window->chart()));
    EXPECT_EQ(view->caption()->text(), QStringLiteral("MACD參數設定"));
    EXPECT_EQ(view->label(1)->text(), QStringLiteral("快速線"));
    view->box(0)->setText(QStringLiteral("12"));
    // One box fits and one does not. The message must name the second box, and the panel must stay
    // open for the correction.
    view->box(1)->setText(QStringLiteral("1000"));
    view->ok_button()->click();
    EXPECT_TRUE(notifier.messages.contains(QStringLiteral("快速線：參數須為 0 到 999 的整數"))) << notifier.messages.join(u'|').toStdString();
    EXPECT_TRUE(view->isVisibleTo(&window->chart()));
    view->box(1)->setText(QStringLiteral("26"));
    // Read after the refused attempt and just before the valid one, so a difference can come only
    // from the accepted periods.
    const QString before = window->chart().pane_output_label(2, 0)->text();
    view->ok_button()->click();
    EXPECT_FALSE(view->isVisibleTo(&window->chart()));
    EXPECT_NE(window->chart().pane_output_label(2, 0)->text(), before) << "the pane computes with the new periods";
    restart();
    const auto& p = window->state().settings.pane_params;
    // Pane 2 has entries 2, 5 and 8. The first two were typed, and the third is the default 9 that
    // was stored along with them.
    EXPECT_EQ(p[2], 12);
    EXPECT_EQ(p[5], 26);
    EXPECT_EQ(p[8], 9);
    // The button is looked up again, because the earlier pointer belongs to the window destroyed
    // by the restart.
    window->chart().findChild<QPushButton*>(QStringLiteral("C_d1_2"))->click();
    EXPECT_EQ(view->box(0)->text(), QStringLiteral("12"));
    EXPECT_EQ(view->box(1)->text(), QStringLiteral("26"));
    EXPECT_TRUE(view->box(2)->isVisibleTo(view));
    view->cancel_button()->click();
    EXPECT_FALSE(view->isVisibleTo(&window->chart()));
}
