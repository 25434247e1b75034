/*
 * Checks the panel that chooses a pane's indicator and the panel that edits six moving averages.
 * The first tests drive the models alone, on plain variables and a settings table, and the later
 * ones click through the same panels in a real window. Both panels work on values they share with
 * the rest of the program, so the tests look at memory as well as at the stored row. A recurring
 * rule is the order of an OK: check the input, write the row, and only then change the averages in
 * memory. Opening a panel reads its row, and the same button closes it again.
 */
#include "settings/display_panels.h"

#include "app/ui/main_window.h"
#include "chart/ui/chart_area.h"
#include "settings/settings.h"
#include "settings/ui/display_panels.h"
#include "support/main_window_fixture.h"
#include "support/qt_app.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <optional>

using kavo::IndicatorChooser;
using kavo::MaPanelModel;
using kavo::SettingsTable;

namespace {

// Six groups of five digits and one final digit. A group holds shown, EMA and a period of three
// digits: 10010 is a shown simple average over 10 bars, 00120 a hidden one over 120. The final
// digit is the switch that hides all averages.
constexpr const char* kDefault = "1001000020000300006000090001200";

// Shown panes are placed from the bottom up, so the last one ends three pane heights below the
// chart whatever their number. Pane 1 of 2 gives 5755 + 3 * 1200 - 1900 = 7455, and pane 0 of 3
// gives 5755 + 1200 - 1900 = 5055. For a pane that is not shown there is no new top, yet the
// chooser opens and remembers the pane.
TEST(IndicatorChooserTest, OpensBesideAShownPaneAndKeepsItsPlaceForAHiddenOne) {
    struct Case {
        int index;
        int pane_count;
        std::optional<int> top;
    };
    const int ch = 5755, ph = 1200;
    const Case cases[] = {
        {1, 2, ch + 3 * ph - 1900},
        {0, 3, ch + ph - 1900},
        {2, 3, ch + 3 * ph - 1900},
        {0, 1, ch + 3 * ph - 1900},
        {2, 2, std::nullopt},
        {0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pane " << c.index << " of " << c.pane_count);
        // The chooser keeps the chosen pane in this outside variable, with -1 for none.
        int16_t pane = -1;
        IndicatorChooser chooser(pane);
        EXPECT_EQ(chooser.ana_click(c.index, c.pane_count, ch, ph), c.top);
        EXPECT_TRUE(chooser.open());
        EXPECT_EQ(pane, c.index);
    }
}

TEST(IndicatorChooserTest, ForgetsThePaneWheneverItCloses) {
    int16_t pane = -1;
    IndicatorChooser chooser(pane);
    chooser.ana_click(0, 3, 5755, 1200);
    // Any pane's button on an open chooser closes it without choosing.
    EXPECT_EQ(chooser.ana_click(2, 3, 5755, 1200), std::nullopt);
    EXPECT_FALSE(chooser.open());
    EXPECT_EQ(pane, -1);
    chooser.ana_click(2, 3, 5755, 1200);
    EXPECT_EQ(pane, 2);
    chooser.close();
    EXPECT_FALSE(chooser.open());
    EXPECT_EQ(pane, -1);
    chooser.ana_click(1, 3, 5755, 1200);
    // A choice has two steps. begin_choice() closes the chooser and returns the pane but leaves it
    // set, since the code that applies the indicator still reads it. finish() then resets it to
    // -1.
    EXPECT_EQ(chooser.begin_choice(), 1);
    EXPECT_FALSE(chooser.open());
    EXPECT_EQ(pane, 1) << "the choice still needs the pane";
    chooser.finish();
    EXPECT_EQ(pane, -1);
}

// Runs the averages model against the real ma3n row, without any widgets. Each helper takes its
// own table object, so what a test reads back comes from the data base and not from the model.
class MaPanelModelTest : public InstallationFixture {
protected:
    SettingsTable table() { return SettingsTable(open("qupon.fan")); }
    // Deletes first, so nullopt means a missing row, whatever the installation came with.
    void put_row(const std::optional<QString>& text) {
        auto db = open("qupon.fan");
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM url WHERE site_no = 'ma3n'")).ok());
        if (text) {
            ASSERT_TRUE(table().save(QStringLiteral("ma3n"), {*text, {}, {}, {}}).ok());
        }
    }
    std::optional<QString> row() {
        auto found = table().read(QStringLiteral("ma3n"));
        EXPECT_TRUE(found.ok());
        if (!found.ok() || !found->has_value()) return std::nullopt;
        return (**found).url;
    }
    // Only for a closed panel: on an open one setup_click() would close it, and the last assertion
    // would fail.
    void open_panel() {
        SettingsTable t = table();
        const kavo::Status opened = model.setup_click(t);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        ASSERT_TRUE(model.open());
    }
    kavo::Status press_ok() {
        SettingsTable t = table();
        return model.ok_click(t);
    }

    // Declared before the model, which is constructed on it and writes into it. Members are
    // initialised in the order of their declaration.
    kavo::MaSettings settings;
    MaPanelModel model{settings};
};

// The added text ends in 0, which would mean that nothing is hidden. Both switches were set to
// true beforehand and stay so, which shows that adding a missing row does not apply that last
// digit.
TEST_F(MaPanelModelTest, AMissingRowIsAddedWithTheDefaultAndTheHideSwitchStays) {
    put_row(std::nullopt);
    settings.hidden = true;
    model.fields.hide = true;
    open_panel();
    EXPECT_EQ(row(), QLatin1String(kDefault));
    const char* periods[] = {"10", "20", "30", "60", "90", "120"};
    for (int a = 0; a < 6; ++a) {
        EXPECT_EQ(model.fields.shown[a], a == 0) << a;
        EXPECT_EQ(model.fields.period[a], QLatin1String(periods[a])) << a;
        EXPECT_FALSE(model.fields.ema[a]) << a;
        EXPECT_EQ(settings.averages[a].period, QString::fromLatin1(periods[a]).toInt()) << a;
    }
    EXPECT_TRUE(settings.hidden);
    EXPECT_TRUE(model.fields.hide);
}

// Follows one edit through the whole round: fields to row, row to a freshly loaded Settings, and
// row back to the fields. In the second case the third group turns from 00030 into 11005. In the
// last case the period 0 is allowed, 999 fills its three digits, and the typed 007 is stored as
// group 00007.
TEST_F(MaPanelModelTest, TicksAndPeriodsAreStoredAsTheRowsTextAndReadBackAtStart) {
    struct Case {
        const char* name;
        std::function<void(kavo::MaPanelFields&)> edit;
        const char* stored;
    };
    const Case cases[] = {
        {"as opened", [](kavo::MaPanelFields&) {}, kDefault},
        {"average 3 ticked, EMA, period 5",
         [](kavo::MaPanelFields& f) {
             f.shown[2] = true;
             f.ema[2] = true;
             f.period[2] = QStringLiteral("5");
         },
         "1001000020110050006000090001200"},
        {"hide all", [](kavo::MaPanelFields& f) { f.hide = true; }, "1001000020000300006000090001201"},
        {"edges of the period",
         [](kavo::MaPanelFields& f) {
             f.shown[0] = false;
             f.period[0] = QStringLiteral("0");
             f.shown[5] = true;
             f.ema[5] = true;
             f.period[5] = QStringLiteral("999");
             f.period[3] = QStringLiteral("007");
         },
         "0000000020000300000700090119990"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_row(QString::fromLatin1(kDefault));
        // Clears what the previous case left in memory, so the comparison below sees only this
        // case.
        settings = {};
        open_panel();
        c.edit(model.fields);
        const kavo::Status saved = press_ok();
        ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
        EXPECT_FALSE(model.open());
        EXPECT_EQ(row(), QLatin1String(c.stored));

        // A restart reads the same averages that the panel left in memory.
        SettingsTable t = table();
        // A separate object, so the loader cannot pass by finding the values the panel has just
        // set.
        kavo::Settings loaded;
        kavo::SettingsLoader loader(t, config, loaded);
        ASSERT_TRUE(loader.ma3n().ok());
        for (int a = 0; a < 6; ++a) {
            EXPECT_EQ(loaded.ma_settings.averages[a].shown, settings.averages[a].shown) << a;
            EXPECT_EQ(loaded.ma_settings.averages[a].ema, settings.averages[a].ema) << a;
            EXPECT_EQ(loaded.ma_settings.averages[a].period, settings.averages[a].period) << a;
        }
        EXPECT_EQ(loaded.ma_settings.hidden, QLatin1String(c.stored).back() == QLatin1Char('1'));

        // The panel shows again what is stored.
        const kavo::MaPanelFields before = model.fields;
        open_panel();
        for (int a = 0; a < 6; ++a) {
            EXPECT_EQ(model.fields.shown[a], before.shown[a]) << a;
            // Compared as numbers, because the text read back need not keep typed leading zeros
            // such as 007.
            EXPECT_EQ(model.fields.period[a].toInt(), before.period[a].toInt()) << a;
            EXPECT_EQ(model.fields.ema[a], before.ema[a]) << a;
        }
        EXPECT_EQ(model.fields.hide, before.hide);
        // The panel has to be closed here, or open_panel() in the next case would close it instead
        // of opening it.
        model.cancel_click();
    }
}

TEST_F(MaPanelModelTest, APeriodThatDoesNotFitThreeDigitsIsRefusedWithItsMessage) {
    struct Case {
        int average;
        const char* text;
    };
    // Covers empty and blank text, letters, a sign, a fraction and one number too long. Even +5 is
    // refused, so a sign is never accepted.
    const Case cases[] = {{0, ""}, {1, "abc"}, {2, "-1"}, {3, "1000"}, {4, "1.5"}, {5, "  "}, {5, "+5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        put_row(QString::fromLatin1(kDefault));
        open_panel();
        // A valid edit next to the bad period. It must not reach memory or the row, which shows
        // that an OK is all or nothing.
        model.fields.shown[1] = true;
        model.fields.period[size_t(c.average)] = QLatin1String(c.text);
        const kavo::Status saved = press_ok();
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), MaPanelModel::bad_period_message(c.average));
        // Averages count from 0 in the code but from 1 in the message, so index 0 is reported as
        // 均線1.
        EXPECT_EQ(saved.error(), QStringLiteral("均線%1的週期須為0到999的整數").arg(c.average + 1));
        EXPECT_TRUE(model.open()) << "the panel stays for a correction";
        EXPECT_EQ(row(), QLatin1String(kDefault));
        EXPECT_EQ(settings.averages[1].shown, 0) << "nothing reaches memory either";
        model.cancel_click();
    }
}

// The hide switch is the one field that takes effect before OK. hide_click() writes to the
// settings straight away and a cancel does not take it back. The row still ends in 0, so the next
// opening turns the switch off again.
TEST_F(MaPanelModelTest, HidingThenCancellingHoldsUntilThePanelReadsTheRowAgain) {
    put_row(QString::fromLatin1(kDefault));
    open_panel();
    model.hide_click(true);
    EXPECT_TRUE(settings.hidden);
    model.cancel_click();
    EXPECT_FALSE(model.open());
    EXPECT_TRUE(settings.hidden);
    EXPECT_EQ(row(), QLatin1String(kDefault));
    open_panel();
    EXPECT_FALSE(settings.hidden);
    EXPECT_FALSE(model.fields.hide);
    // C_ma_setup on the open panel closes it and stores nothing.
    model.fields.period[0] = QStringLiteral("77");
    SettingsTable t = table();
    ASSERT_TRUE(model.setup_click(t).ok());
    EXPECT_FALSE(model.open());
    EXPECT_EQ(row(), QLatin1String(kDefault));
}

// The row holds a single group instead of the full 31 digits. The error quotes key and text, and
// the average set to period 44 beforehand is left alone, so the text is checked before anything is
// taken over.
TEST_F(MaPanelModelTest, ARowNotOfTheFormatLeavesThePanelClosed) {
    put_row(QStringLiteral("10010"));
    settings.averages[0] = {1, 0, 44};
    SettingsTable t = table();
    const kavo::Status opened = model.setup_click(t);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), QStringLiteral("設定值錯誤：ma3n = \"10010\""));
    EXPECT_FALSE(model.open());
    EXPECT_EQ(settings.averages[0].period, 44);
}

TEST_F(MaPanelModelTest, AFailedWriteLeavesTheAveragesAsTheyWereForTheCancel) {
    put_row(QString::fromLatin1(kDefault));
    open_panel();
    // A copy, because the model works on settings itself and a reference would always compare
    // equal.
    const kavo::MaSettings before = settings;
    model.fields.shown[2] = true;
    model.fields.period[0] = QStringLiteral("44");
    // A data base without table url: the row cannot be written.
    auto empty = kavo::db::Database::open(root.path() + QStringLiteral("/empty.fan"), config.db_key,
                                          kavo::db::Database::Mode::Create);
    ASSERT_TRUE(empty.ok()) << empty.error().toStdString();
    SettingsTable broken(*empty);
    // The input is valid, so only the write can fail. The panel stays open and the averages keep
    // their old values, as they are changed only after a successful write.
    EXPECT_FALSE(model.ok_click(broken).ok());
    EXPECT_TRUE(model.open());
    model.cancel_click();
    for (int a = 0; a < 6; ++a) {
        EXPECT_EQ(settings.averages[a].shown, before.averages[a].shown) << a;
        EXPECT_EQ(settings.averages[a].period, before.averages[a].period) << a;
    }
    EXPECT_EQ(row(), QLatin1String(kDefault));
}

// Opening needs the settings table but closing does not. If the second click asked for the table,
// the hook would fail and the failure would appear in reports.
TEST_F(MaPanelModelTest, TheSetupButtonClosesTheOpenPanelWithoutTheDataBase) {
    put_row(QString::fromLatin1(kDefault));
    bool reachable = true;
    QStringList reports;
    kavo::MaPanel::Hooks hooks;
    // The hooks capture the locals by reference. That is why reachable can be switched between the
    // two clicks, and why the locals have to outlive the panel.
    hooks.settings_table = [&]() -> kavo::Result<SettingsTable> {
        if (reachable) return table();
        return kavo::fail(QStringLiteral("no data base"));
    };
    hooks.report = [&](const kavo::Status& done) {
        if (!done) reports << done.error();
    };
    kavo::MaPanel panel(model, std::move(hooks));
    panel.setup_click();
    ASSERT_FALSE(panel.isHidden());
    panel.period_box(0)->setText(QStringLiteral("44"));
    reachable = false;
    panel.setup_click();
    EXPECT_TRUE(panel.isHidden());
    EXPECT_FALSE(model.open());
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'|').toStdString();
    // The 44 typed into the box is dropped: closing with the setup button acts like a cancel, and
    // memory keeps the 10 that was read from the row.
    EXPECT_EQ(settings.averages[0].period, 10);
    EXPECT_EQ(row(), QLatin1String(kDefault));
}

// The panels in the main window of a fresh installation.
class DisplayPanelsWindowTest : public MainWindowFixture {
protected:
    void start() { start_window(); }
    SettingsTable table() { return SettingsTable(open("qupon.fan")); }
    // Removes a row of the installation so that a test can watch the program add it again.
    void drop_row(const char* key) {
        auto db = open("qupon.fan");
        auto del = db.prepare(QStringLiteral("DELETE FROM url WHERE site_no = ?"));
        del->bind(1, QLatin1String(key));
        ASSERT_TRUE(del->run().ok());
    }
    std::optional<QString> row(const char* key) {
        auto found = table().read(QLatin1String(key));
        if (!found.ok() || !found->has_value()) return std::nullopt;
        return (**found).url;
    }
    // A failed read gives -1, which no real count can equal.
    int row_count() {
        auto rows = table().read_from(QString());
        return rows.ok() ? int(rows->size()) : -1;
    }
    kavo::PaneChooserPanel& chooser_panel() { return *window->pane_chooser(); }
    kavo::MaPanel& ma_panel() { return *window->ma_panel(); }
    QLabel* pane_name(int p) { return window->chart().pane_name(p); }
};

// The rsin1 row is removed before the start, so the choice has to go the long way: add the default
// row, load it, then name and paint the pane.
TEST_F(DisplayPanelsWindowTest, AChosenIndicatorShowsInItsPaneAtOnce) {
    drop_row("rsin1");
    start();
    kavo::ChartArea& chart = window->chart();
    QWidget* chooser = &chooser_panel();
    ASSERT_EQ(chart.pane_count(), 3);
    // If the pane already showed indicator 3, the comparison of the pictures at the end could not
    // succeed.
    ASSERT_NE(window->state().settings.pane_indicator[1], 3);
    // A copy of its own, which later painting in the pane cannot change.
    const QImage before = chart.pane_picture(1)->image().copy();

    chooser_panel().ana_button(1)->click();
    // Asks whether the panel would be visible if the window were, so the check does not depend on
    // the window being on screen.
    EXPECT_TRUE(chooser->isVisibleTo(window.get()));
    EXPECT_EQ(window->state().chooser_pane, 1);
    // Pane 1 of 3 ends two pane heights below the chart. The model counts in its own units, so the
    // expected value is converted to pixels before it is compared.
    EXPECT_EQ(chooser->y(), kavo::to_pixels(chart.chart_height() + 2 * chart.pane_height() - 1900));
    EXPECT_EQ(chooser_panel().indicator_button(3)->text(), QStringLiteral("RSI"));

    chooser_panel().indicator_button(3)->click();
    EXPECT_FALSE(chooser->isVisibleTo(window.get()));
    EXPECT_EQ(window->state().chooser_pane, -1);
    EXPECT_EQ(window->state().settings.pane_indicator[1], 3);
    EXPECT_EQ(chart.pane_indicator[1], 3);
    EXPECT_EQ(pane_name(1)->text(), QStringLiteral("ＲＳＩ"));
    EXPECT_EQ(row("rsin1"), QStringLiteral("009015")) << "the missing row is added with its default";
    // The text 009015 gives 9 and 15. For pane 1 these belong at indexes 1 and 4.
    EXPECT_EQ(window->state().settings.pane_params[1], 9);
    EXPECT_EQ(window->state().settings.pane_params[4], 15);
    EXPECT_NE(chart.pane_picture(1)->image(), before) << "the pane is painted with the new indicator";
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'|').toStdString();
}

// Codes 8 and 13 have no parameters to look up, so the number of rows must be the same before and
// after the choice.
TEST_F(DisplayPanelsWindowTest, IndicatorsWithoutParametersReadNoRowAndCancelChoosesNothing) {
    start();
    const int rows = row_count();
    QWidget* chooser = &chooser_panel();
    for (int code : {8, 13}) {
        SCOPED_TRACE(code);
        chooser_panel().ana_button(0)->click();
        chooser_panel().indicator_button(code)->click();
        EXPECT_EQ(window->state().settings.pane_indicator[0], code);
        EXPECT_EQ(pane_name(0)->text(), QString::fromUtf16(kavo::pane_indicator_info(code)->label));
        EXPECT_EQ(row_count(), rows);
    }
    // Another pane's button closes the open chooser; its close button does too.
    chooser_panel().ana_button(2)->click();
    // With the chooser open for pane 2, this click only closes it. A second click would be needed
    // to open it for pane 0.
    chooser_panel().ana_button(0)->click();
    EXPECT_FALSE(chooser->isVisibleTo(window.get()));
    EXPECT_EQ(window->state().chooser_pane, -1);
    const int16_t kept = window->state().settings.pane_indicator[2];
    chooser_panel().ana_button(2)->click();
    chooser_panel().close_button()->click();
    EXPECT_FALSE(chooser->isVisibleTo(window.get()));
    EXPECT_EQ(window->state().chooser_pane, -1);
    EXPECT_EQ(window->state().settings.pane_indicator[2], kept);
}

// Goes through the panel as a user would: a refused OK, a corrected one, then a restart. The
// averages must agree in the chart, in the window's settings and in the stored row.
TEST_F(DisplayPanelsWindowTest, TheAveragesPanelStoresWhatItShowsAndARestartReadsIt) {
    start();
    ASSERT_TRUE(window->chart().tools().averages->isEnabled());
    window->chart().tools().averages->click();
    QWidget* panel = &ma_panel();
    ASSERT_TRUE(panel->isVisibleTo(window.get()));
    EXPECT_TRUE(ma_panel().shown_box(0)->isChecked());
    EXPECT_EQ(ma_panel().period_box(5)->text(), QStringLiteral("120"));

    // A bad period keeps the panel open with its message.
    ma_panel().period_box(1)->setText(QStringLiteral("x"));
    ma_panel().ok_button()->click();
    EXPECT_EQ(notifier.messages, QStringList{kavo::MaPanelModel::bad_period_message(1)});
    EXPECT_TRUE(panel->isVisibleTo(window.get()));
    EXPECT_EQ(row("ma3n"), QLatin1String(kDefault));

    // Puts the valid period back, since the refused text is still in the box of the open panel.
    ma_panel().period_box(1)->setText(QStringLiteral("20"));
    ma_panel().shown_box(2)->click();
    ma_panel().ema_box(2)->click();
    ma_panel().period_box(2)->setText(QStringLiteral("5"));
    ma_panel().hide_box()->click();
    EXPECT_TRUE(window->chart().ma_settings.hidden) << "the switch reaches the chart before OK";
    ma_panel().ok_button()->click();
    EXPECT_FALSE(panel->isVisibleTo(window.get()));
    // The third group is now 11005, for shown, EMA and period 5, and the final 1 is the hide
    // switch.
    EXPECT_EQ(row("ma3n"), QStringLiteral("1001000020110050006000090001201"));
    const kavo::MovingAverage third = window->chart().ma_settings.averages[2];
    EXPECT_EQ(third.shown, 1);
    EXPECT_EQ(third.ema, 1);
    EXPECT_EQ(third.period, 5);
    EXPECT_EQ(window->state().settings.ma_settings.averages[2].period, 5);

    // The window and the cached data base are released first, so the second start has to take the
    // averages from what was stored.
    window.reset();
    kavo::db::Database::close_cached();
    start();
    // Bound only after the new start, because the chart of the first window is gone.
    const kavo::MaSettings& again = window->chart().ma_settings;
    EXPECT_EQ(again.averages[2].shown, 1);
    EXPECT_EQ(again.averages[2].ema, 1);
    EXPECT_EQ(again.averages[2].period, 5);
    EXPECT_TRUE(again.hidden);
}

}  // namespace
