/*
 * Drives the system panel and checks its widgets against the url rows of qupon.fan and the
 * settings in memory. Most tests write rows, set the settings, build a panel that takes its first
 * texts from those settings, act on it as a user would, then read the rows back through a table of
 * their own. The default-program fields are stored when the panel closes, while the DDE texts are
 * stored when a box loses the focus. The last two tests go through a whole main window, where the
 * panel is built at its first opening and going online locks the quote sources.
 */
#include "app/ui/main_window.h"
#include "chart/ui/chart_area.h"
#include "online/online_mode.h"
#include "settings/system_settings.h"
#include "settings/ui/system_panel.h"
#include "support/installation_fixture.h"
#include "support/loopback_http_server.h"
#include "support/qt_app.h"
#include "support/recording_notifier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using kavo::SettingsTable;
using kavo::SystemPanel;

namespace {

using Rows = QMap<QString, std::optional<QString>>;  // nullopt: the row is missing

// A panel over the installation's settings, as start-up fills it.
class SystemPanelTest : public InstallationFixture {
protected:
    // The base set-up has to run first, since the reset already writes to the installation's
    // database.
    void SetUp() override {
        InstallationFixture::SetUp();
        reset_default_programs();
    }
    // Row defprg1 is the switch; copy i, counted from 0, has its product in defprg(2i+2) and its
    // file in defprg(2i+3). So product_box(0) goes with defprg2, file_box(1) with defprg5 and
    // file_box(2) with defprg7.
    void reset_default_programs() {
        set_rows({{"defprg1", u"N"_s}, {"defprg2", u"TX"_s}, {"defprg3", u"1001.rda"_s}, {"defprg4", u"TF"_s},
                  {"defprg5", u"b.rda"_s}, {"defprg6", u"MTX"_s}, {"defprg7", u"c.rda"_s}});
    }

    // Opens the database again at each call, so a check reads what is stored and not what a panel
    // holds.
    SettingsTable table() { return SettingsTable(open("qupon.fan")); }

    // Makes the named rows exactly as given and leaves the others alone. Each is deleted first and
    // saved again only if it has a value, so nullopt ends as a missing row and an empty QString as
    // a row that exists with no text. A failed ASSERT leaves this method only, not the test that
    // called it.
    void set_rows(const Rows& rows) {
        auto db = open("qupon.fan");
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            auto del = db.prepare(QStringLiteral("DELETE FROM url WHERE site_no = ?"));
            del->bind(1, it.key());
            ASSERT_TRUE(del->run().ok());
            if (it.value()) {
                ASSERT_TRUE(table().save(it.key(), {*it.value(), {}, {}, {}}).ok());
            }
        }
    }
    // Gives nullopt for a missing row and for a failed read, but the failed read also fails the
    // test, so an error cannot pass for a row expected to be missing.
    std::optional<QString> row(const QString& key) {
        auto found = table().read(key);
        if (!found.ok()) {
            ADD_FAILURE() << found.error().toStdString();
            return std::nullopt;
        }
        if (!found->has_value()) return std::nullopt;
        return (**found).url;
    }

    // The settings must be set before this call, because fill() puts them in the fields. The hooks
    // capture the fixture and look at its members when they run, so a test can change
    // database_fails on a panel that is already built.
    std::unique_ptr<SystemPanel> make_panel() {
        SystemPanel::Hooks hooks;
        hooks.settings_table = [this]() -> kavo::Result<SettingsTable> {
            if (database_fails) return kavo::fail(QStringLiteral("no data base"));
            return table();
        };
        hooks.select_quote_source = [this](int option) { selected << option; };
        auto panel = std::make_unique<SystemPanel>(settings, std::move(hooks));
        panel->fill(product_items);
        return panel;
    }

    // Sends the event straight to the box, so the box need not really have the focus. sendEvent
    // returns after the event is handled, so the rows can be checked at once; it does not take
    // ownership, so the event may live on the stack.
    static void leave(QWidget* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }

    // The panel works on this object, not on a copy: tests read here what opening, closing and
    // leaving a box changed.
    kavo::Settings settings;
    std::array<QStringList, 3> product_items{QStringList{u"TX"_s, u"TE"_s, u"TF"_s, u"MTX"_s},
                                             QStringList{u"TX"_s, u"TE"_s, u"TF"_s, u"MTX"_s},
                                             QStringList{u"TX"_s, u"TE"_s, u"TF"_s, u"MTX"_s}};
    // Cuts off the panel's hook alone; row() and set_rows() open the database directly and go on
    // working.
    bool database_fails = false;
    // The options the panel reported through its hook, in order of the clicks.
    QList<int> selected;
};

TEST_F(SystemPanelTest, OpeningShowsTheStoredRowsAndClosingStoresTheFields) {
    struct Case {
        const char* name;
        // Laid over the rows of reset_default_programs(), so a case names just what differs from
        // them.
        Rows before;
        std::function<void(SystemPanel&)> edit;  // while the panel is open
        bool by_arrow;                            // closed by "↓" instead of C_sys
        bool shown_on;                            // the switch as opening shows it
        QString shown_product0;
        QString shown_file1;
        // Compared for the rows named here; the others need only exist after closing.
        Rows after;
        bool on_after;
    };
    auto retype_file1 = [](SystemPanel& p) { p.file_box(1)->setText(u"new.rda"_s); };
    // Closing updates a row that exists from its field but adds a missing one with a fixed value:
    // N for the switch, TX for the product, empty for the file. With defprg2 missing, the combo
    // keeps TE from start-up, the edit makes it MTX, and the row is still added as TX.
    const Case cases[] = {
        {"on, with TE for the first copy", {{"defprg1", u"Y"_s}, {"defprg2", u"TE"_s}}, nullptr, false, true, u"TE"_s,
         u"b.rda"_s, {{"defprg1", u"Y"_s}, {"defprg2", u"TE"_s}, {"defprg3", u"1001.rda"_s}}, true},
        {"a new file name closed by the arrow", {}, retype_file1, true, false, u"TX"_s, u"b.rda"_s,
         {{"defprg1", u"N"_s}, {"defprg2", u"TX"_s}, {"defprg3", u"1001.rda"_s}, {"defprg4", u"TF"_s},
          {"defprg5", u"new.rda"_s}, {"defprg6", u"MTX"_s}, {"defprg7", u"c.rda"_s}},
         false},
        {"a missing file row is added empty, not with the field", {{"defprg5", std::nullopt}}, retype_file1, true, false,
         u"TX"_s, u"start.rda"_s, {{"defprg5", QString()}, {"defprg4", u"TF"_s}}, false},
        {"a missing switch row is added off though ticked", {{"defprg1", std::nullopt}},
         [](SystemPanel& p) { p.default_program_box()->setChecked(true); }, false, false, u"TX"_s, u"b.rda"_s,
         {{"defprg1", u"N"_s}}, false},
        {"a missing product row keeps the combo and is added as TX",
         {{"defprg2", std::nullopt}, {"defprg1", u"Y"_s}},
         [](SystemPanel& p) { p.product_box(0)->setCurrentText(u"MTX"_s); }, false, true, u"TE"_s, u"b.rda"_s,
         {{"defprg2", u"TX"_s}, {"defprg1", u"Y"_s}}, true},
        {"a switch turned off is stored off", {{"defprg1", u"Y"_s}},
         [](SystemPanel& p) { p.default_program_box()->setChecked(false); }, true, true, u"TX"_s, u"b.rda"_s,
         {{"defprg1", u"N"_s}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows outlive a round of the loop, so what the case before stored must be put back
        // first.
        reset_default_programs();
        set_rows(c.before);
        // What start-up put in the fields: the open panel shows the rows over it where they exist.
        settings.default_program_on = false;
        // TE and start.rda differ from the reset rows, so a field shows where its text came from:
        // TX means the row was read, TE with defprg2 missing means the start-up text stayed.
        settings.default_program_products = {u"TE"_s, u"TE"_s, u"TE"_s};
        settings.default_program_files = {u"start.rda"_s, u"start.rda"_s, u"start.rda"_s};
        auto panel = make_panel();
        ASSERT_FALSE(panel->panel_open());

        // The same call opens a closed panel and closes an open one, storing the fields on the way
        // out.
        panel->c_sys_click();
        ASSERT_TRUE(panel->panel_open());
        EXPECT_FALSE(panel->isHidden());
        EXPECT_EQ(panel->default_program_box()->isChecked(), c.shown_on);
        // Opening also brings the switch in memory into line with its row: false was set above,
        // and a stored Y turns it to true.
        EXPECT_EQ(settings.default_program_on, c.shown_on);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(panel->product_box(i)->isEnabled(), c.shown_on) << i;
            EXPECT_EQ(panel->file_box(i)->isEnabled(), c.shown_on) << i;
        }
        EXPECT_EQ(panel->product_box(0)->currentText(), c.shown_product0);
        EXPECT_EQ(panel->file_box(1)->text(), c.shown_file1);

        if (c.edit) c.edit(*panel);
        if (c.by_arrow) panel->close_button()->click();
        else panel->c_sys_click();
        EXPECT_FALSE(panel->panel_open());
        EXPECT_TRUE(panel->isHidden());
        // Rows that the case deleted must be back too, whatever value they were added with.
        for (int n = 1; n <= 7; ++n) EXPECT_TRUE(row(u"defprg%1"_s.arg(n)).has_value()) << n;
        for (auto it = c.after.begin(); it != c.after.end(); ++it) EXPECT_EQ(row(it.key()), it.value()) << it.key().toStdString();
        // The switch in memory follows the stored row rather than the tick: with defprg1 missing
        // and the box ticked, N is stored and this is false.
        EXPECT_EQ(settings.default_program_on, c.on_after);
    }
}

// The reset rows hold N, so the panel opens with the switch off; the first click turns it on and
// the second off again.
TEST_F(SystemPanelTest, TheSwitchEnablesTheSixFieldsWithoutStoringAnything) {
    auto panel = make_panel();
    panel->c_sys_click();
    panel->default_program_box()->click();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(panel->product_box(i)->isEnabled() && panel->file_box(i)->isEnabled()) << i;
    EXPECT_EQ(row(u"defprg1"_s), u"N"_s);  // stored only when the panel closes
    panel->default_program_box()->click();
    // The negated || fails if even one box of a copy stays enabled.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(panel->product_box(i)->isEnabled() || panel->file_box(i)->isEnabled()) << i;
}

// A panel that cannot read its rows stays closed, but an open one must never be stuck: it closes
// without the database and the edit is dropped.
TEST_F(SystemPanelTest, WithoutTheDataBaseTheButtonDoesNothingAndTheArrowStillCloses) {
    auto panel = make_panel();
    database_fails = true;
    panel->c_sys_click();
    EXPECT_FALSE(panel->panel_open());
    EXPECT_TRUE(panel->isHidden());

    database_fails = false;
    panel->c_sys_click();
    ASSERT_TRUE(panel->panel_open());
    panel->file_box(0)->setText(u"lost.rda"_s);
    database_fails = true;
    panel->close_button()->click();
    EXPECT_FALSE(panel->panel_open());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(row(u"defprg3"_s), u"1001.rda"_s);
}

TEST_F(SystemPanelTest, LeavingAnyDdeBoxRewritesAllFourRows) {
    struct Case {
        const char* name;
        Rows before;
        // In the order of the rows dde1 to dde4, which is also the order of boxes[] below.
        std::array<QString, 4> texts;  // T_topic, T_itm(0) to T_itm(2)
        int left;                      // 0: T_topic, else T_itm(left - 1)
    };
    const Case cases[] = {
        {"a cleared time item is stored empty", {}, {u"KAVOQ|QUOTE"_s, u"TX.price"_s, u"TX.total_volume"_s, QString()}, 3},
        {"an unchanged topic still rewrites every row",
         {{"dde1", u"OLD|T"_s}, {"dde2", u"a"_s}, {"dde3", u"b"_s}, {"dde4", u"c"_s}},
         {u"OLD|T"_s, u"p"_s, u"v"_s, u"t"_s}, 0},
        {"missing rows are added with the texts as typed",
         {{"dde1", std::nullopt}, {"dde2", std::nullopt}, {"dde3", std::nullopt}, {"dde4", std::nullopt}},
         {u" XQ | Q "_s, u"價"_s, QString(), u"x.y"_s}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_rows(c.before);
        // The four boxes are enabled for this source alone.
        settings.quote_source = kavo::kCustomDdeSource;
        auto panel = make_panel();
        QLineEdit* boxes[] = {panel->topic_box(), panel->item_box(0), panel->item_box(1), panel->item_box(2)};
        // Taken before typing; it is nullopt in the case whose rows are missing, so typing must
        // not add a row either.
        const std::optional<QString> stored = row(u"dde2"_s);
        for (int i = 0; i < 4; ++i) boxes[i]->setText(c.texts[size_t(i)]);
        EXPECT_EQ(row(u"dde2"_s), stored);  // typing alone stores nothing
        // One box loses the focus, yet the texts of the other three must be stored with it. With
        // left = 3 that is item_box(2), whose row is dde4.
        leave(boxes[c.left]);
        // Texts are stored as typed: the blanks in " XQ | Q " stay, and a cleared box gives an
        // empty row, not a missing one.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(row(u"dde%1"_s.arg(i + 1)), c.texts[size_t(i)]) << i;
        EXPECT_EQ(settings.dde_topic, c.texts[0]);
        EXPECT_EQ(settings.dde_items[2], c.texts[3]);
    }
}

// The rows are common to all copies: a box that only loses the focus to another window (perhaps
// another copy, which stores its own texts) or to its menu writes nothing.
TEST_F(SystemPanelTest, ADdeBoxLosingTheFocusToAnotherWindowStoresNothing) {
    // Differs from the text typed below, so a write of any kind would show.
    set_rows({{"dde1", u"OTHER|COPY"_s}});
    settings.quote_source = kavo::kCustomDdeSource;
    auto panel = make_panel();
    panel->topic_box()->setText(u"THIS|COPY"_s);
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(panel->topic_box(), &out);
        EXPECT_EQ(row(u"dde1"_s), u"OTHER|COPY"_s) << int(reason);
    }
    // The same box left by Tab does store, which shows that the focus reason alone held the write
    // back above.
    leave(panel->topic_box());
    EXPECT_EQ(row(u"dde1"_s), u"THIS|COPY"_s);
}

TEST_F(SystemPanelTest, OnlyTheCustomDdeOptionEnablesTheFourBoxes) {
    auto panel = make_panel();
    // Checks that the three item boxes agree with the topic box, then gives the state they share.
    auto boxes_enabled = [&] {
        const bool topic = panel->topic_box()->isEnabled();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(panel->item_box(i)->isEnabled(), topic) << i;
        return topic;
    };
    EXPECT_TRUE(panel->source_option(4)->isChecked());  // row serv's default
    EXPECT_FALSE(boxes_enabled());
    // Goes to the custom source and away from it twice, and also between two others, where the
    // boxes must stay disabled.
    for (int option : {12, 0, 7, 12, 13, 15}) {
        SCOPED_TRACE(option);
        panel->source_option(option)->click();
        EXPECT_EQ(selected.last(), option);
        EXPECT_TRUE(panel->source_option(option)->isChecked());
        EXPECT_EQ(boxes_enabled(), option == kavo::kCustomDdeSource);
    }
    // One report for each click: the option that a click turns off is not reported.
    EXPECT_EQ(selected.size(), 6);

    // A source chosen elsewhere shows, and writes nothing through the panel.
    panel->show_source(12);
    EXPECT_TRUE(panel->source_option(12)->isChecked());
    EXPECT_TRUE(boxes_enabled());
    // The last click left 15 chosen, so showing 12 was a real change, and still the hook was not
    // called.
    EXPECT_EQ(selected.size(), 6);

    panel->enable_source_options(false);
    for (int i = 0; i < kavo::kQuoteSourceCount; ++i) EXPECT_FALSE(panel->source_option(i)->isEnabled()) << i;
    panel->enable_source_options(true);
    for (int i = 0; i < kavo::kQuoteSourceCount; ++i) EXPECT_TRUE(panel->source_option(i)->isEnabled()) << i;
}

// The panel is never opened here, so what the fields show comes from load_settings() and fill()
// alone.
TEST_F(SystemPanelTest, StartUpFillsTheBoxesFromTheRowsItRead) {
    for (int source : {12, 3}) {
        SCOPED_TRACE(source);
        set_rows({{"serv", QString::number(source)}, {"dde3", std::nullopt}, {"defprg1", u"Y"_s}, {"defprg6", u"MTX"_s}});
        // Clears what the round before loaded, so that nothing checked below can be left over from
        // it.
        settings = {};
        SettingsTable t = table();
        ASSERT_TRUE(kavo::load_settings(t, config, u"c:\\"_s, settings, nullptr).ok());
        auto panel = make_panel();
        EXPECT_TRUE(panel->source_option(source)->isChecked());
        EXPECT_EQ(panel->topic_box()->isEnabled(), source == 12);
        // The demo installation's custom rows; the missing one leaves its box empty.
        EXPECT_EQ(panel->topic_box()->text(), u"KAVOQ|QUOTE"_s);
        EXPECT_EQ(panel->item_box(0)->text(), u"TX.price"_s);
        EXPECT_EQ(panel->item_box(1)->text(), QString());
        EXPECT_EQ(panel->item_box(2)->text(), u"TX.clock"_s);
        EXPECT_TRUE(panel->default_program_box()->isChecked());
        // Enabled already at start-up, because the loaded switch is on.
        EXPECT_TRUE(panel->product_box(2)->isEnabled());
        EXPECT_EQ(panel->product_box(2)->currentText(), u"MTX"_s);
        // The stored MTX is picked from the four items and not added as a fifth.
        EXPECT_EQ(panel->product_box(2)->count(), 4);
        EXPECT_EQ(panel->file_box(1)->text(), u"b.rda"_s);
    }
}

TEST_F(SystemPanelTest, StoredRowsReadBackThroughTheSettingsLoader) {
    // Has an empty file name and one with a blank and characters beyond ASCII, which must come
    // back unchanged.
    kavo::DefaultProgramFields fields{true, {u"TE"_s, u"MTX"_s, u"TF"_s}, {u"a.rda"_s, QString(), u"長 名.rda"_s}};
    // Set by the save; it starts as false so that the true below must come from there.
    bool on = false;
    SettingsTable t = table();
    ASSERT_TRUE(kavo::save_default_programs(t, fields, on).ok());
    EXPECT_TRUE(on);
    const kavo::CustomDdeFields dde{u"SRV|TOPIC"_s, u"p"_s, u"v"_s, QString()};
    ASSERT_TRUE(kavo::save_custom_dde(t, dde).ok());

    kavo::Settings loaded;
    ASSERT_TRUE(kavo::load_settings(t, config, u"c:\\"_s, loaded, nullptr).ok());
    EXPECT_TRUE(loaded.default_program_on);
    EXPECT_EQ(loaded.default_program_products, fields.products);
    EXPECT_EQ(loaded.default_program_files, fields.files);
    EXPECT_EQ(loaded.dde_topic, dde[0]);
    // dde holds the topic first, so the items are shifted by one: dde[1], "p", comes back as
    // dde_items[0].
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(loaded.dde_items[i], dde[i + 1]) << i;

    // The second way to read the rows, into a fresh object, must agree with the full loader.
    kavo::DefaultProgramFields read;
    bool read_on = false;
    ASSERT_TRUE(kavo::load_default_programs(t, read, read_on).ok());
    EXPECT_TRUE(read_on);
    EXPECT_EQ(read.products, fields.products);
    EXPECT_EQ(read.files, fields.files);
}

TEST_F(SystemPanelTest, TheWindowsSettingsButtonOpensAndClosesThePanel) {
    RecordingNotifier notifier;
    // The window works on the fixture's installation, so row() sees what it stores. The notifier
    // is declared before it and so outlives it.
    auto window = std::make_unique<kavo::MainWindow>(root.path(), config, notifier);
    ASSERT_TRUE(window->load());
    QPushButton* button = window->chart().tools().settings;
    ASSERT_TRUE(button->isEnabled());
    button->click();
    // Fetched after the click, since the panel does not exist before the first opening.
    SystemPanel* panel = window->system_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->topic_box()->text(), u"KAVOQ|QUOTE"_s);
    EXPECT_TRUE(panel->panel_open());
    EXPECT_FALSE(panel->isHidden());
    panel->file_box(2)->setText(u"third.rda"_s);
    button->click();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(row(u"defprg7"_s), u"third.rda"_s);

    // The option goes through the window: row serv and the source in memory.
    panel->source_option(12)->click();
    EXPECT_EQ(row(u"serv"_s), u"12"_s);
    EXPECT_EQ(window->state().settings.quote_source, 12);
    EXPECT_TRUE(panel->topic_box()->isEnabled());
}

TEST_F(SystemPanelTest, GoingOnlineLocksTheSourceOptionsUntilOffline) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    // Both sites lead to the loopback server, so going online needs no outside network.
    set_rows({{"site1", server.base() + u"h1/"_s}, {"site2", server.base() + u"h2/"_s}});
    server.serve(u"h1/qupon11.asp"_s, FixturePage::ok(bar_page({bar("B50313", "1345", "100"), bar("B50316", "0850", "101")})));
    // Covers both orders: by the button the panel exists before the lock, at start it is built
    // after it.
    for (bool at_start : {false, true}) {
        SCOPED_TRACE(at_start ? "online at start" : "by the button");
        set_rows({{"defonl", at_start ? u"Y"_s : u"N"_s}});
        RecordingNotifier notifier;
        auto window = std::make_unique<kavo::MainWindow>(root.path(), config, notifier);
        ASSERT_TRUE(window->load());
        QPushButton* settings_button = window->chart().tools().settings;
        // The panel is built when first opened: by the button, closed again at once. Online at
        // start, that is after the lock, which the panel then shows too.
        auto options_enabled = [&](bool expected) {
            if (!window->system_panel()) {
                settings_button->click();
                settings_button->click();
            }
            SystemPanel* panel = window->system_panel();
            ASSERT_NE(panel, nullptr);
            for (int i = 0; i < kavo::kQuoteSourceCount; ++i) EXPECT_EQ(panel->source_option(i)->isEnabled(), expected) << i;
        };
        // The start waits for the clock window with the settings button off, then turns it on.
        int calls = 0;
        QList<bool> button_while_waiting;
        // The first two calls give 5:59:59 and the third 6:00:00, so the wait is passed through
        // and then ends without real time going by. Each call also notes the state of the settings
        // button.
        window->online_area().clock = [&] {
            button_while_waiting << settings_button->isEnabled();
            return ++calls < 3 ? QTime(5, 59, 59) : QTime(6, 0, 0);
        };
        // Must be set, like the clock, before stage two starts, because with defonl at Y that call
        // goes online by itself.
        window->online_area().answer_reload_question = [] { return 0; };
        window->start_stage_two();
        if (!at_start) {
            options_enabled(true);
            window->chart().tools().online->click();
        } else {
            // An empty list would let the next check pass without having seen any waiting.
            ASSERT_FALSE(button_while_waiting.isEmpty());
            EXPECT_FALSE(button_while_waiting.contains(true));
        }
        ASSERT_TRUE(window->online()->online());
        options_enabled(false);
        EXPECT_TRUE(settings_button->isEnabled());
        // The same button goes offline again, which must free the options.
        window->chart().tools().online->click();
        ASSERT_FALSE(window->online()->online());
        options_enabled(true);
    }
}

}  // namespace
