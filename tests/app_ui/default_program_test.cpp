/*
 * Checks how a starting window picks its default program: it may switch the product, fetch that
 * product's bars, load the file and start it. Settings rows are written before start(), because
 * the window reads them while it comes up. A loopback server stands in for the bar hosts and
 * records each request, which shows whether bars were fetched and for which product. The results
 * are then read from the window, the strategy runner, the notifier and the stored rows.
 */
#include "app/strategy_control.h"
#include "app/ui/main_window.h"
#include "app/ui/strategy_panel.h"
#include "chart/ui/chart_area.h"
#include "support/main_window_fixture.h"
#include "support/loopback_http_server.h"
#include "support/qt_app.h"

#include <QLabel>
#include <QLineEdit>
#include <optional>

namespace {

// Just two bars, against the 120 of the sample history, so the bar count tells which source a
// program ran on.
const QByteArray kBarsOfTwoDays = bar_page({bar("B50312", "1345", "100"), bar("B50313", "0850", "101")});

// Stage two of a copy whose server bases are the loopback server, with the default-program rows given.
class DefaultProgramTest : public MainWindowFixture {
protected:
    // The site rows point both hosts at the loopback server. Host h1 has a page in every test,
    // while h2 is served only by the tests that want it.
    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(server.listening());
        put(QStringLiteral("site1"), server.base() + QStringLiteral("h1/"));
        put(QStringLiteral("site2"), server.base() + QStringLiteral("h2/"));
        server.serve(QStringLiteral("h1/qupon11.asp"), FixturePage::ok(kBarsOfTwoDays));
    }

    void put(const QString& key, const QString& value) {
        ASSERT_TRUE(kavo::SettingsTable(open("qupon.fan")).save(key, {value, {}, {}, {}}).ok());
    }
    // Rows defprg1 to defprg7: the switch, then product and file of slots 1 to 3.
    void default_programs(bool on, const std::array<std::pair<const char*, const char*>, 3>& programs) {
        put(QStringLiteral("defprg1"), on ? QStringLiteral("Y") : QStringLiteral("N"));
        // Slot i uses rows 2 + 2 * i and 3 + 2 * i: slot 0 fills defprg2 and defprg3, slot 2 fills
        // defprg6 and defprg7.
        for (int i = 0; i < 3; ++i) {
            put(QStringLiteral("defprg%1").arg(2 + 2 * i), QLatin1String(programs[i].first));
            put(QStringLiteral("defprg%1").arg(3 + 2 * i), QLatin1String(programs[i].second));
        }
    }

    // The hook puts its answers into the strategy panel so that no dialog waits for a user. The
    // start question is counted and answered with yes, and the prompt gets 10 in its first box.
    void start() {
        start_window([this](kavo::MainWindow& w) {
            w.strategy_panel()->answer_start_question = [this] {
                ++questions;
                return true;
            };
            w.strategy_panel()->answer_prompt = [](std::array<QLineEdit*, 8>& boxes) { boxes[0]->setText("10"); };
        });
    }

    // Cuts off the query, which leaves host folder and page in the order of the requests.
    QStringList asked() const {
        QStringList paths;
        for (const QString& r : server.requests) paths << r.section(QLatin1Char('?'), 0, 0);
        return paths;
    }
    std::optional<kavo::SettingRow> row(const QString& key) { return *kavo::SettingsTable(open("qupon.fan")).read(key); }

    LoopbackHttpServer server;
    int questions = 0;
};

// One start of the first copy with its slot filled from product and file. The fields from asked
// onwards are the expected outcome; product_after is the product the window must show at the end.
struct DefaultCase {
    const char* name;
    bool on;
    const char* product;
    const char* file;
    std::optional<FixturePage> host2;  // the bar page of the switch
    QStringList asked;
    const char* product_after;
    bool started;
    QStringList messages;
};

// Lets GoogleTest print a failing case by its name instead of dumping its bytes.
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }

class DefaultProgram : public DefaultProgramTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultProgram, SwitchesLoadsAndStartsOrLeavesAlone) {
    const DefaultCase& c = GetParam();
    if (c.host2) server.serve(QStringLiteral("h2/qupon11.asp"), *c.host2);
    // Slots 2 and 3 name another file, so a program taken from the wrong slot would fail the name
    // check below.
    default_programs(c.on, {{{c.product, c.file}, {"DJ", "other.rda"}, {"NK", "other.rda"}}});
    start();
    ASSERT_TRUE(window->stage_two_done());

    EXPECT_EQ(notifier.messages, c.messages);
    // The whole list is compared, so a fetch from h1 or a repeated fetch fails the case too.
    EXPECT_EQ(asked(), c.asked);
    const QString product = QLatin1String(c.product_after);
    EXPECT_EQ(window->product().symbol, product);
    EXPECT_EQ(window->strategy_control()->product_symbol, product);
    // The product row is expected in each case, also when the switch failed and the product stayed
    // TX.
    EXPECT_EQ(row(QStringLiteral("prod1"))->url, product);
    kavo::StrategyRunner& runner = *window->strategy();
    EXPECT_EQ(questions, c.started ? 1 : 0);
    EXPECT_EQ(runner.strategy_running, c.started);
    // Without a start not even a path may be left behind in the runner. The remaining checks need
    // a loaded program.
    if (!c.started) {
        EXPECT_TRUE(runner.program_path.isEmpty()) << runner.program_path.toStdString();
        return;
    }
    EXPECT_EQ(runner.program_name(), QStringLiteral("demo"));
    EXPECT_EQ(window->strategy_panel()->program_label()->text(), QStringLiteral("demo.rda"));
    ASSERT_EQ(runner.last_end(), kavo::RunEnd::Normal) << runner.last_failure().toStdString();
    EXPECT_GT(runner.bars_run, 0);
    // The program ran on the bars of its own product.
    EXPECT_EQ(window->bars().base_bars.count, c.asked.isEmpty() ? 120 : 2);
}

// TX is the product a fresh window shows, so the case that names it needs no bar page and runs on
// the local 120 bars. The cases without a start cover the switch at N, an empty file name, a
// server error and an unknown product. The last argument turns the case names into test names, so
// they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, DefaultProgram,
    ::testing::Values(
        DefaultCase{"AnotherProduct", true, "TE", "demo.rda", FixturePage::ok(kBarsOfTwoDays), {"h2/qupon11.asp"}, "TE", true, {}},
        DefaultCase{"ThisProductIsNotFetchedAgain", true, "TX", "demo.rda", std::nullopt, {}, "TX", true, {}},
        DefaultCase{"SwitchedOff", false, "TE", "demo.rda", FixturePage::ok(kBarsOfTwoDays), {}, "TX", false, {}},
        DefaultCase{"NoFileForThisSlot", true, "TE", "", FixturePage::ok(kBarsOfTwoDays), {}, "TX", false, {}},
        DefaultCase{"AFailedSwitchIsToldAndRunsNothing", true, "TE", "demo.rda", FixturePage::error(500),
                    {"h2/qupon11.asp"}, "TX", false, {"Error: 500: Internal Server Error"}},
        DefaultCase{"AnUnknownProductRunsNothing", true, "XYZ", "demo.rda", std::nullopt, {}, "TX", false,
                    {"商品代碼錯誤：XYZ"}}),
    [](const auto& info) { return std::string(info.param.name); });

// All three slots name the same file, so only the product reveals which slot was used: the single
// request must ask for TE.
TEST_F(DefaultProgramTest, CopyThreeTakesTheThirdSlot) {
    server.serve(QStringLiteral("h2/qupon11.asp"), FixturePage::ok(kBarsOfTwoDays));
    default_programs(true, {{{"DJ", "demo.rda"}, {"NK", "demo.rda"}, {"TE", "demo.rda"}}});
    // Keeps the first two copies alive during start(). Their handles in the rows user1 and user2
    // mark those places as taken, which makes this window number 3.
    std::vector<std::unique_ptr<LiveCopy>> copies;
    for (int k = 1; k <= 2; ++k) {
        copies.push_back(std::make_unique<LiveCopy>(root.path()));
        ASSERT_TRUE(kavo::SettingsTable(open("qupon.fan"))
                        .save(QStringLiteral("user%1").arg(k), {QString::number(copies.back()->handle), {}, k, {}})
                        .ok());
    }
    start();
    ASSERT_EQ(window->state().instance_no, QStringLiteral("3"));
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'|').toStdString();
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].startsWith(QStringLiteral("h2/qupon11.asp?dte=999999&tme=0900&prod=TE&")));
    // The product is stored under the number of the copy, so prod3 exists and prod1 must not.
    EXPECT_EQ(row(QStringLiteral("prod3"))->username, QStringLiteral("TE 電子期"));
    EXPECT_FALSE(row(QStringLiteral("prod1")).has_value());
    EXPECT_EQ(window->chart().product_label()->text(), QStringLiteral("電子期"));
    EXPECT_TRUE(window->strategy()->strategy_running);
}

}  // namespace
