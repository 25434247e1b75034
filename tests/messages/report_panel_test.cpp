// The report panel's logic: the values and the grid a data reply becomes, the two pages' keys,
// and the panel against the in-test page server: switching, choosing, the refresh with one
// request at a time, failures and replies it cannot use.
#include "messages/report_panel.h"

#include "support/loopback_http_server.h"
#include "support/pump.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace report_panel_test {

using namespace kavo;

// A page of cells as the server writes them, in the installation's code page.
QByteArray cells_page(const QStringList& cells) {
    QString html = QStringLiteral("<html><table><tr>");
    for (const QString& c : cells) html += QStringLiteral("<td>") + c + QStringLiteral("</td>");
    html += QStringLiteral("</tr></table></html>");
    return *CodePage::big5().encode(html);
}

QString numbered_values(int count) {
    QStringList v;
    for (int i = 1; i <= count; ++i) v << QString::number(i);
    return v.join(u'^');
}

TEST(SplitReportValues, OneValueMoreThanCarets) {
    struct Case {
        const char* text;
        QStringList values;
    };
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a^b^c", {"a", "b", "c"}},
        {"a^^", {"a", "", ""}},
        {"^", {"", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_report_values(u(c.text)), c.values) << c.text;
}

TEST(ReportTableOf, GridShapes) {
    struct Case {
        const char* n;
        QString values;
        int columns;
        int rows;
        QList<QStringList> first_rows;  // the grid's rows from row 0, each of `columns` texts
    };
    const Case cases[] = {
        // Three to a row on the least grid: the fourth column and rows 2 to 17 stay empty.
        {"3", numbered_values(6), 4, 18, {{"1", "2", "3", ""}, {"4", "5", "6", ""}, {"", "", "", ""}}},
        // Ten values, four to a row: the third row is half filled.
        {"4", numbered_values(10), 4, 18, {{"1", "2", "3", "4"}, {"5", "6", "7", "8"}, {"9", "10", "", ""}}},
        // Fewer values than one row.
        {"4", "a^b^c", 4, 18, {{"a", "b", "c", ""}, {"", "", "", ""}}},
        // No "^": one value, top left.
        {"5", "only", 5, 18, {{"only", "", "", "", ""}}},
        // 150 values, six to a row: 25 rows, more than the least grid.
        {"6", numbered_values(150), 6, 25, {{"1", "2", "3", "4", "5", "6"}}},
        // The count as Basic's whole-number conversion reads it.
        {" 2 ", "x^y^z", 4, 18, {{"x", "y", "", ""}, {"z", "", "", ""}}},
    };
    for (const Case& c : cases) {
        const std::optional<ReportTable> t = report_table_of(u(c.n), c.values);
        ASSERT_TRUE(t.has_value()) << c.n;
        EXPECT_EQ(t->columns, c.columns) << c.n;
        EXPECT_EQ(t->rows, c.rows) << c.n;
        EXPECT_EQ(t->cells.size(), qsizetype(c.columns) * c.rows) << c.n;
        for (int row = 0; row < int(c.first_rows.size()); ++row) {
            QStringList shown;
            for (int column = 0; column < c.columns; ++column) shown << t->text(row, column);
            EXPECT_EQ(shown, c.first_rows[row]) << c.n << " row " << row;
        }
    }
    const std::optional<ReportTable> last = report_table_of("6", numbered_values(150));
    EXPECT_EQ(last->text(24, 5), "150");
}

TEST(ReportTableOf, RefusesCountsAndValueListsItCannotHold) {
    struct Case {
        const char* n;
        QString values;
    };
    const Case cases[] = {
        {"0", "a^b"},  {"-3", "a^b"},  {"abc", "a"}, {"", "a"},
        // Beyond a 16-bit whole number, and more columns than a report has values.
        {"40000", "a"}, {"1e9", "a"}, {"201", "a"},
        // 201 values: the list holds 200.
        {"4", numbered_values(201)},
    };
    for (const Case& c : cases) EXPECT_FALSE(report_table_of(u(c.n), c.values).has_value()) << c.n;
    EXPECT_TRUE(report_table_of("200", numbered_values(200)).has_value());
    EXPECT_TRUE(report_table_of("1", numbered_values(200)).has_value());
}

TEST(ReportAddresses, KeysInOrderWithoutRandomKeys) {
    const QDate day(2026, 3, 5);
    EXPECT_EQ(report_names_address("http://h1/", day, "demo"), "http://h1/onfm_name.asp?dte=20260305&trd=demo");
    EXPECT_EQ(report_names_address("http://h1/", day, ""), "http://h1/onfm_name.asp?dte=20260305&trd=-");
    EXPECT_EQ(report_data_address("http://d/", day, "demo", u("日報 A&B")),
              "http://d/onfm_data.asp?dte=20260305&trd=demo&fm=%E6%97%A5%E5%A0%B1%20A%26B");
    EXPECT_EQ(report_data_address("http://d/", day, "", "r1"), "http://d/onfm_data.asp?dte=20260305&trd=&fm=r1");
}

// What the view would show, with the lamp's changes in order.
struct RecordingScreen : ReportPanelScreen {
    void show_switch(bool on) override { switches << on; }
    void show_lamp(bool running) override { lamps << running; }
    void show_names(const QStringList& entries) override { names = entries; }
    void show_table(const ReportTable& t) override {
        table = t;
        ++tables;
    }
    void set_refresh_interval(int ms) override { interval = ms; }

    QList<bool> switches;
    QList<bool> lamps;
    QStringList names;
    ReportTable table;
    int tables = 0;
    int interval = -1;
};

class ReportPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        make_panel();
    }
    void make_panel() {
        ReportPanelSetup s;
        s.server_base1 = [this] { return server.base() + "h1/"; };
        s.data_site = server.base() + "data/";
        s.loaded_program_name = [this] { return program; };
        s.today = [] { return QDate(2026, 3, 5); };
        s.notifier = &notifier;
        panel = std::make_unique<ReportPanelModel>(s, screen);
    }
    void serve_names(const QStringList& names) { server.serve("h1/onfm_name.asp", FixturePage::ok(cells_page(names))); }
    void serve_data(const QString& n, const QString& values) {
        server.serve("data/onfm_data.asp", FixturePage::ok(cells_page({n, values})));
    }
    // Switched on with the names listed, then `name` chosen.
    void choose(const QString& name) {
        panel->switch_clicked();
        panel->report_chosen(name);
    }

    LoopbackHttpServer server;
    RecordingNotifier notifier;
    RecordingScreen screen;
    QString program = "demo";
    std::unique_ptr<ReportPanelModel> panel;
};

TEST_F(ReportPanelTest, SwitchingOnListsTheNamesInReplyOrderAfterAnEmptyEntry) {
    serve_names({"日報", "", "週報"});
    panel->switch_clicked();

    EXPECT_TRUE(panel->receiving());
    EXPECT_EQ(screen.switches, QList<bool>{true});
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0], "h1/onfm_name.asp?dte=20260305&trd=demo");
    EXPECT_EQ(screen.names, (QStringList{"", u("日報"), u("週報")}));
    EXPECT_EQ(panel->chosen(), "");
    EXPECT_EQ(screen.lamps, (QList<bool>{true, false}));
    // Switching on does not start the refresh, a report has to be chosen first.
    EXPECT_EQ(panel->refresh_interval(), 0);
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(ReportPanelTest, ANameReplyWithoutCellsLeavesTheEmptyEntry) {
    server.serve("h1/onfm_name.asp", FixturePage::ok("<html>none today</html>"));
    panel->switch_clicked();
    EXPECT_EQ(screen.names, QStringList{""});
}

TEST_F(ReportPanelTest, WithoutAProgramTheNameListAsksForADashAndTheDataPageForNothing) {
    program.clear();
    serve_names({"r1"});
    serve_data("1", "x");
    choose("r1");
    EXPECT_EQ(server.requests, (QStringList{"h1/onfm_name.asp?dte=20260305&trd=-",
                                            "data/onfm_data.asp?dte=20260305&trd=&fm=r1"}));
}

TEST_F(ReportPanelTest, AChosenReportIsShownAtOnceAndFetchedOnEveryTick) {
    serve_names({u("日報")});
    serve_data("3", numbered_values(6));
    choose(u("日報"));

    EXPECT_EQ(panel->refresh_interval(), kReportRefreshMs);
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1], "data/onfm_data.asp?dte=20260305&trd=demo&fm=%E6%97%A5%E5%A0%B1");
    EXPECT_EQ(screen.table.columns, 4);
    EXPECT_EQ(screen.table.rows, 18);
    EXPECT_EQ(screen.table.text(1, 2), "6");
    EXPECT_FALSE(panel->lamp_running());

    // The next program's name goes with the next tick; the refresh goes on.
    program = "other";
    serve_data("2", "a^b^c");
    panel->refresh_tick();
    ASSERT_EQ(server.requests.size(), 3);
    EXPECT_EQ(server.requests[2], "data/onfm_data.asp?dte=20260305&trd=other&fm=%E6%97%A5%E5%A0%B1");
    EXPECT_EQ(screen.table.text(1, 0), "c");
}

TEST_F(ReportPanelTest, TheEmptyEntryStopsTheRefreshAndKeepsTheTable) {
    serve_names({"r1"});
    serve_data("2", "a^b");
    choose("r1");
    ASSERT_EQ(screen.tables, 1);

    panel->report_chosen("");
    EXPECT_EQ(panel->refresh_interval(), 0);
    EXPECT_EQ(server.requests.size(), 2);  // nothing asked for
    EXPECT_EQ(screen.tables, 1);
    EXPECT_EQ(screen.table.text(0, 1), "b");
    EXPECT_FALSE(panel->lamp_running());
}

TEST_F(ReportPanelTest, SwitchingOffStopsTheRefreshAndAChoiceStartsItAgain) {
    serve_names({"r1", "r2"});
    serve_data("2", "a^b");
    choose("r1");

    panel->switch_clicked();
    EXPECT_FALSE(panel->receiving());
    EXPECT_EQ(screen.switches, (QList<bool>{true, false}));
    EXPECT_EQ(panel->refresh_interval(), 0);
    EXPECT_EQ(screen.names, (QStringList{"", "r1", "r2"}));  // list and grid stay
    EXPECT_EQ(screen.table.text(0, 0), "a");

    // Still fetched and refreshed while the caption reads 接收報表資料.
    panel->report_chosen("r2");
    EXPECT_EQ(panel->refresh_interval(), kReportRefreshMs);
    EXPECT_FALSE(panel->receiving());
    EXPECT_EQ(server.requests.last(), "data/onfm_data.asp?dte=20260305&trd=demo&fm=r2");
}

TEST_F(ReportPanelTest, ATableThatCannotBeBuiltKeepsTheGridAndTheLampRed) {
    serve_names({"r1"});
    serve_data("2", "a^b");
    choose("r1");

    const char* bad_counts[] = {"x", "0", "-1", "99999"};
    for (const char* n : bad_counts) {
        serve_data(n, "p^q");
        panel->refresh_tick();
        EXPECT_TRUE(panel->lamp_running()) << n;
        EXPECT_EQ(screen.tables, 1) << n;
        EXPECT_EQ(screen.table.text(0, 0), "a") << n;
    }
    serve_data("4", numbered_values(201));
    panel->refresh_tick();
    EXPECT_TRUE(panel->lamp_running());
    EXPECT_TRUE(notifier.messages.isEmpty());

    serve_data("1", "z");
    panel->refresh_tick();
    EXPECT_FALSE(panel->lamp_running());
    EXPECT_EQ(screen.table.text(0, 0), "z");
}

TEST_F(ReportPanelTest, AFailedRequestIsToldAndKeepsWhatIsShown) {
    serve_names({"r1"});
    serve_data("2", "a^b");
    choose("r1");

    server.serve("data/onfm_data.asp", FixturePage::error(503));
    panel->refresh_tick();
    EXPECT_EQ(notifier.notices, QStringList{"Error: 503: Service Unavailable"});
    EXPECT_EQ(notifier.icons, std::vector{kavo::NoticeIcon::critical});
    EXPECT_EQ(screen.tables, 1);
    EXPECT_FALSE(panel->lamp_running());
    EXPECT_FALSE(panel->busy());
    EXPECT_EQ(panel->refresh_interval(), kReportRefreshMs);  // the next tick asks again

    // The names of an earlier reply are not listed again after a failed one; the server has not
    // answered since, so its outage is not told again.
    server.serve("h1/onfm_name.asp", FixturePage::error(500));
    panel->switch_clicked();
    panel->switch_clicked();
    EXPECT_EQ(notifier.messages.size(), 1);
    EXPECT_EQ(screen.names, QStringList{""});
}

TEST_F(ReportPanelTest, AnOutageIsToldOnceWhileTheTicksGoOnAndAgainAfterTheServerAnswered) {
    serve_names({"r1"});
    serve_data("1", "first");
    choose("r1");
    const FixturePage down = FixturePage::error(503);
    const FixturePage up = FixturePage::ok(cells_page({"1", "again"}));
    struct Step {
        FixturePage page;
        qsizetype notices;  // told so far
    };
    const Step steps[] = {{down, 1}, {down, 1}, {down, 1}, {up, 1}, {down, 2}, {down, 2}};
    for (const Step& step : steps) {
        const qsizetype before = server.requests.size();
        server.serve("data/onfm_data.asp", step.page);
        panel->refresh_tick();
        EXPECT_EQ(server.requests.size(), before + 1) << "every tick asks, the notice up or not";
        EXPECT_EQ(notifier.notices.size(), step.notices) << before;
        EXPECT_FALSE(panel->busy());
    }
    EXPECT_EQ(notifier.messages, notifier.notices);
    EXPECT_EQ(screen.table.text(0, 0), "again");
}

TEST_F(ReportPanelTest, ARequestInFlightWhenSwitchedOffTellsNothingOfItsFailure) {
    serve_names({"r1"});
    serve_data("1", "x");
    choose("r1");
    server.serve("data/onfm_data.asp", FixturePage{503, "<html>error</html>", FixturePage::Mode::Slow, 300});
    RunWhen off([this] { return panel->busy(); }, [this] { panel->switch_clicked(); });
    panel->refresh_tick();
    EXPECT_TRUE(off.done());
    EXPECT_FALSE(panel->receiving());
    EXPECT_FALSE(panel->busy());
    EXPECT_TRUE(notifier.messages.isEmpty());

    // Said nothing, it told no outage: a report chosen while off that fails is told.
    server.serve("data/onfm_data.asp", FixturePage::error(503));
    panel->report_chosen("r1");
    EXPECT_EQ(notifier.notices, QStringList{"Error: 503: Service Unavailable"});
}

TEST_F(ReportPanelTest, MoreCellsThanTheListHoldsAreRefusedWithAMessage) {
    QStringList many;
    for (int i = 0; i < kReportCellCapacity; ++i) many << QStringLiteral("r%1").arg(i);
    serve_names(many);  // with the reader's last cell, one more than the list holds
    panel->switch_clicked();
    EXPECT_EQ(notifier.messages, QStringList{QString::fromUtf16(kReportTooManyCellsMessage)});
    EXPECT_EQ(screen.names, QStringList{""});

    many.removeLast();
    serve_names(many);
    panel->switch_clicked();
    panel->switch_clicked();
    EXPECT_EQ(screen.names.size(), kReportCellCapacity);
}

TEST_F(ReportPanelTest, OneRequestAtATimeAlsoWhileItsFailureIsTold) {
    serve_names({"r1"});
    serve_data("2", "a^b");
    choose("r1");
    const qsizetype before = server.requests.size();

    // Ticks, a second switch-on and a choice while the reply is on its way ask for nothing more.
    server.serve("data/onfm_data.asp", FixturePage::slow(cells_page({"1", "late"}), 300));
    panel->switch_clicked();  // off
    RunWhen meanwhile([this] { return panel->busy(); }, [this] {
        panel->refresh_tick();
        panel->switch_clicked();  // on would be a second request
        panel->report_chosen("r1");
    });
    panel->report_chosen("r1");
    EXPECT_TRUE(meanwhile.done());
    EXPECT_EQ(server.requests.size(), before + 1);
    EXPECT_FALSE(panel->receiving());
    EXPECT_EQ(screen.table.text(0, 0), "late");

    // A notifier whose notices wait: its box holds the next tick off until it is closed.
    server.serve("data/onfm_data.asp", FixturePage::error(503));
    notifier.notices_wait = true;
    notifier.after = [this] { panel->refresh_tick(); };
    panel->refresh_tick();
    EXPECT_EQ(server.requests.size(), before + 2);
    EXPECT_EQ(notifier.messages.size(), 1);
}

TEST_F(ReportPanelTest, APanelThatGoesWhileItWaitsLeavesNothingBehind) {
    serve_names({"r1"});
    server.serve("data/onfm_data.asp", FixturePage::slow(cells_page({"1", "late"}), 300));
    panel->switch_clicked();
    RunWhen gone([this] { return panel->busy(); }, [this] { panel.reset(); });
    panel->report_chosen("r1");
    EXPECT_TRUE(gone.done());
    EXPECT_FALSE(panel);

    // And while its failure is told by a notifier whose notices wait.
    make_panel();
    server.serve("data/onfm_data.asp", FixturePage::error(503));
    notifier.notices_wait = true;
    notifier.after = [this] { panel.reset(); };
    panel->report_chosen("r1");
    EXPECT_FALSE(panel);
}

}  // namespace report_panel_test
