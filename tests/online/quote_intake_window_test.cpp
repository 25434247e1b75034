/*
 * Drives a quote intake window through its public calls and checks the three field texts it hands
 * on at each tick. The window's clock, date and fold step are replaced by hooks, so times are
 * predictable and every fold is recorded instead of building bars. One group of tests feeds the
 * window from a DDE publisher on another thread, the other from a replayed broker library that
 * calls back into it. The window and the tests share one failure flag by reference: a failed
 * set-up or fold raises it, and a tick that finds it raised closes the window without folding.
 */
#include "online/quote_intake_window.h"

#include "marketdata/replay_quote_library.h"
#include "platform/database.h"
#include "platform/dde_link.h"

#include "support/dde_peer.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "support/qt_printers.h"

namespace {

using kavo::BrokerQuoteLibrary;
using kavo::CustomDdeSource;
using kavo::DdePublisher;
using kavo::FieldLink;
using kavo::IntakeLinks;
using kavo::IntakeSetup;
using kavo::LinkMode;
using kavo::QuoteIntakeWindow;
using kavo::testing::PeerPublisher;
using kavo::testing::PeerThread;
using kavo::testing::unique_application;
using Fields = std::array<QString, kavo::kIntakeFieldCount>;

// Shows up as the text "102030" wherever the window fills in the time itself; no publisher or
// replay in these tests sends that time, so the text tells the source of the time apart.
const QTime kClock(10, 20, 30);

// Holds the tables and the flag the window works on, along with a record of what it folded. The
// window is declared last, so it is built after the members passed to it and destroyed before
// them.
class IntakeFixture : public ::testing::Test {
protected:
    // Qt needs an application object for event delivery, so one has to exist before a test pumps
    // events.
    static void SetUpTestSuite() { ensure_core_application(); }

    void SetUp() override {
        window.now = [] { return kClock; };
        window.today = [] { return QDate(2026, 3, 13); };
        window.fold = [this](int source, const Fields& fields, kavo::IntakeState&, kavo::SlotBarTable&,
                             const kavo::SlotOfMinuteTable&) -> kavo::Status {
            // The fields are recorded before the failure check, so a fold told to fail still
            // counts in folded.
            folded.push_back(fields);
            folded_source = source;
            if (fold_fails) return kavo::fail(QStringLiteral("unreadable"));
            return kavo::Status{};
        };
    }

    std::vector<Fields> folded;
    int folded_source = -1;
    bool fold_fails = false;
    kavo::SlotBarTable slot_bars;
    kavo::SlotOfMinuteTable slot_of_minute{};
    // Passed to the window by reference: tests both read it to see a failure and set it to play a
    // failure raised elsewhere.
    bool failed = false;
    QuoteIntakeWindow window{slot_bars, slot_of_minute, failed};
};

// A quote program on a thread of its own, publishing under a name of this test only.
class DdeIntakeTest : public IntakeFixture {
protected:
    void SetUp() override {
        // The base hooks are set first; the three items are then published before any test opens a
        // link, so a link finds a value to read at once.
        IntakeFixture::SetUp();
        start_publisher();
        publish(QStringLiteral("TX.price"), QStringLiteral("17000"));
        publish(QStringLiteral("TX.total_volume"), QStringLiteral("120"));
        publish(QStringLiteral("TX.clock"), QStringLiteral("084501"));
    }
    void TearDown() override {
        // The window lets go of its links while the publisher still runs, so an ordinary end of
        // test is not seen as the program going away.
        window.close();
        stop_publisher();
    }

    void start_publisher() {
        const kavo::Status listening = publisher.start(app);
        // A fatal failure returns from this helper only, but GoogleTest skips the test body once
        // one is recorded during SetUp.
        ASSERT_TRUE(listening) << listening.error().toStdString();
    }
    void stop_publisher() { publisher.stop(); }
    void publish(const QString& item, const QString& text) { publisher.publish(QStringLiteral("QUOTE"), item, text); }

    QString topic() const { return app + QStringLiteral("|QUOTE"); }

    // The links a source makes, pointed at this test's quote program.
    void link_source(LinkMode mode, bool time_linked, const QString& time_item = QStringLiteral("TX.clock")) {
        IntakeLinks links;
        links[kavo::kPriceField] = {topic(), QStringLiteral("TX.price"), mode};
        links[kavo::kVolumeField] = {topic(), QStringLiteral("TX.total_volume"), mode};
        if (time_linked) links[kavo::kTimeField] = {topic(), time_item, mode};
        // The links are captured by value because the hook is called after this function has
        // returned. Its arguments are ignored, so the source number has no say in the link mode
        // here.
        window.links = [links](int, const QString&, const kavo::ContractMonth&, const CustomDdeSource&) { return links; };
        // Must agree with the time link above: with false, the window takes the time from its own
        // clock.
        window.time_requested = [time_linked](int, const CustomDdeSource&) { return time_linked; };
    }

    kavo::Status open(int source) {
        IntakeSetup setup;
        setup.source = source;
        setup.product = QStringLiteral("TX");
        return window.open(setup);
    }

    // A fresh name for each test object keeps tests from answering each other's links.
    const QString app = unique_application();
    PeerThread peer;
    // Built on the peer thread, so it is declared after it and destroyed before it.
    PeerPublisher publisher{peer};
};

// One parameter set: the source number handed to the window, and the links the test makes for it.
struct SourceCase {
    const char* name;
    int source;
    LinkMode mode;
    bool time_linked;
};

class DdeSourceTest : public DdeIntakeTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(DdeSourceTest, TheFieldsFollowTheQuoteProgramAndEveryTickFoldsThem) {
    const SourceCase& c = GetParam();
    link_source(c.mode, c.time_linked);
    const kavo::Status opened = open(c.source);
    ASSERT_TRUE(opened) << opened.error().toStdString();
    EXPECT_FALSE(failed);
    // With a time link the published "084501" is expected and stays put; without one it is the
    // fixed clock, 10:20:30 written as "102030".
    const QString time = c.time_linked ? QStringLiteral("084501") : QStringLiteral("102030");

    window.tick();
    ASSERT_EQ(folded.size(), 1u);
    EXPECT_EQ(folded_source, c.source);
    EXPECT_EQ(folded[0], (Fields{QStringLiteral("17000"), QStringLiteral("120"), time}));

    // A probe on the same item shows when the program has sent the change.
    kavo::DdeLink probe;
    probe.set_topic(topic());
    probe.set_item(QStringLiteral("TX.price"));
    // Opened before the new values are published, so reading 17005 here means the change itself
    // has travelled through the link.
    ASSERT_TRUE(probe.open());
    publish(QStringLiteral("TX.price"), QStringLiteral("17005"));
    publish(QStringLiteral("TX.total_volume"), QStringLiteral("125"));
    ASSERT_TRUE(pump_until([&] { return probe.text() == QStringLiteral("17005"); }));
    // An automatic link has to move the fields by events alone, so no tick is made in this branch.
    // Volume is awaited first because it was published after the price, which is then expected to
    // be there.
    if (c.mode == LinkMode::Automatic) {
        ASSERT_TRUE(pump_until([&] { return window.field(kavo::kVolumeField) == QStringLiteral("125"); }));
        EXPECT_EQ(window.field(kavo::kPriceField), QStringLiteral("17005"));
    } else {
        // Up to the tick that reads the new price, every look between events finds the old one.
        bool moved_without_a_tick = false;
        ASSERT_TRUE(pump_until([&] {
            // Looks before ticking. On each pass the field must still read 17000; the tick that
            // brings in 17005 also ends the loop, so the look does not run again after a rightful
            // change.
            moved_without_a_tick |= window.field(kavo::kPriceField) != QStringLiteral("17000");
            window.tick();
            return folded.back()[kavo::kPriceField] == QStringLiteral("17005");
        }));
        EXPECT_FALSE(moved_without_a_tick) << "a manual field waits for the tick";
    }
    // The probe vouches only for the price. The volume was published after it and may still be on
    // its way, so ticks go on until a fold carries 125.
    ASSERT_TRUE(pump_until([&] {
        window.tick();
        return folded.back()[kavo::kVolumeField] == QStringLiteral("125");
    }));
    EXPECT_EQ(folded.back(), (Fields{QStringLiteral("17005"), QStringLiteral("125"), time}));
    EXPECT_TRUE(window.is_open());
    EXPECT_FALSE(failed);
}

INSTANTIATE_TEST_SUITE_P(Sources, DdeSourceTest,
                         ::testing::Values(SourceCase{"Automatic", 0, LinkMode::Automatic, true},
                                           SourceCase{"Manual", 3, LinkMode::Manual, true},
                                           SourceCase{"TimeFromTheClock", 2, LinkMode::Automatic, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed set-up still leaves the window open with the flag raised; it is the next tick that
// closes it, and that tick must not fold. The first case uses a name nothing was started under,
// the second a live topic with an item that was not published.
TEST_F(DdeIntakeTest, ALinkNoProgramAnswersFailsTheSetUpAndTheFirstTickCloses) {
    struct Case {
        const char* name;
        QString topic;
        QString item;
    };
    const std::vector<Case> cases = {
        {"no program", unique_application() + QStringLiteral("|QUOTE"), QStringLiteral("TX.price")},
        {"unknown item", topic(), QStringLiteral("TX.nothing")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag and the record outlive each case, so both are reset; otherwise the second case
        // could pass on what the first left behind.
        failed = false;
        folded.clear();
        IntakeLinks links;
        links[kavo::kPriceField] = {c.topic, c.item, LinkMode::Automatic};
        window.links = [links](int, const QString&, const kavo::ContractMonth&, const CustomDdeSource&) { return links; };
        EXPECT_FALSE(open(0));
        EXPECT_TRUE(failed);
        EXPECT_TRUE(window.is_open());
        window.tick();
        EXPECT_FALSE(window.is_open());
        EXPECT_TRUE(folded.empty());
    }
}

TEST_F(DdeIntakeTest, TheProgramGoingAwaySetsTheFailureAndTheWindowCloses) {
    link_source(LinkMode::Automatic, true);
    ASSERT_TRUE(open(0));
    window.tick();
    ASSERT_EQ(folded.size(), 1u);
    stop_publisher();
    // The loss may take a few ticks to show, and those ticks may still fold, so the count is taken
    // only after the window has closed. One more tick must then leave it unchanged.
    ASSERT_TRUE(pump_until([&] {
        window.tick();
        return !window.is_open();
    }));
    EXPECT_TRUE(failed);
    const size_t seen = folded.size();
    window.tick();
    EXPECT_EQ(folded.size(), seen);
}

// Checks both sides of the fold. A flag raised beforehand stops the tick before it folds, so
// nothing is recorded; a fold that fails is recorded once, then raises the flag and closes the
// window. The same window is reopened in between, once the flag is lowered.
TEST_F(DdeIntakeTest, AFlagSetElsewhereOrAFailedFoldClosesTheWindow) {
    link_source(LinkMode::Automatic, true);
    ASSERT_TRUE(open(0));
    failed = true;
    window.tick();
    EXPECT_FALSE(window.is_open());
    EXPECT_TRUE(folded.empty());

    failed = false;
    ASSERT_TRUE(open(0));
    fold_fails = true;
    window.tick();
    EXPECT_EQ(folded.size(), 1u);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(window.is_open());
}

// The user-defined source reads its topic and items from rows dde1 to dde4.
TEST_F(DdeIntakeTest, TheCustomSourceLinksTheItemsOfItsSettingsRows) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("qupon.fan"));
    {
        auto db = kavo::db::Database::open(file, QStringLiteral("key"), kavo::db::Database::Mode::Create);
        ASSERT_TRUE(db) << db.error().toStdString();
        ASSERT_TRUE(kavo::SettingsTable::create(*db));
    }
    // Opens the table anew on each call. The window gets this same function, so it reads rows
    // saved up to the moment it asks.
    const auto settings = [&]() -> kavo::Result<kavo::SettingsTable> {
        auto db = kavo::db::Database::open(file, QStringLiteral("key"));
        if (!db) return db.failure();
        return kavo::SettingsTable(*db);
    };
    const auto save = [&](const char* key, const QString& url) {
        auto table = settings();
        ASSERT_TRUE(table);
        // The text goes in the first of the row's four values; the other three stay empty.
        ASSERT_TRUE(table->save(QLatin1String(key), {url, {}, {}, {}}));
    };
    save("dde1", topic());
    save("dde2", QStringLiteral("TX.price"));
    save("dde3", QStringLiteral("TX.total_volume"));

    // As the source's links are made from the rows: automatic, the time only with its item.
    std::optional<CustomDdeSource> handed;
    window.links = [&handed](int, const QString&, const kavo::ContractMonth&, const CustomDdeSource& custom) {
        handed = custom;
        IntakeLinks links;
        for (int f = 0; f < kavo::kIntakeFieldCount; ++f) {
            if (!custom.items[size_t(f)].isEmpty()) links[size_t(f)] = {custom.topic, custom.items[size_t(f)], LinkMode::Automatic};
        }
        return links;
    };
    window.time_requested = [](int, const CustomDdeSource& custom) { return !custom.items[kavo::kTimeField].isEmpty(); };

    IntakeSetup setup;
    setup.source = kavo::kCustomDdeSource;
    // The links come from the rows and not from the product, so an unrelated product still
    // receives the TX values.
    setup.product = QStringLiteral("ZZ");
    setup.settings = settings;
    ASSERT_TRUE(window.open(setup));
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->topic, topic());
    // No dde4 row is saved yet, so the third item is empty, no time link is made, and the fold
    // below gets the clock's "102030".
    EXPECT_EQ(handed->items, (Fields{QStringLiteral("TX.price"), QStringLiteral("TX.total_volume"), QString()}));
    window.tick();
    ASSERT_EQ(folded.size(), 1u);
    EXPECT_EQ(folded[0], (Fields{QStringLiteral("17000"), QStringLiteral("120"), QStringLiteral("102030")}));

    save("dde4", QStringLiteral("TX.clock"));
    // Opened again with the same setup and without a close: the new row is picked up because
    // settings are read at each open, and the time changes from "102030" to the linked "084501".
    ASSERT_TRUE(window.open(setup));
    EXPECT_EQ(handed->items[kavo::kTimeField], QStringLiteral("TX.clock"));
    window.tick();
    EXPECT_EQ(folded.back(), (Fields{QStringLiteral("17000"), QStringLiteral("120"), QStringLiteral("084501")}));
    window.close();
    // Done while the directory still exists: QTemporaryDir deletes it at the end of the test, and
    // Windows refuses to delete a file that is open.
    kavo::db::Database::close_cached();
}

// The replay library behind a recorder of the calls the intake makes.
class RecordingLibrary : public BrokerQuoteLibrary {
public:
    explicit RecordingLibrary(BrokerQuoteLibrary& inner) : inner_(inner) {}

    int initialize(const QByteArray& user, const QByteArray& password) override {
        calls << QStringLiteral("initialize");
        account = {user, password};
        return inner_.initialize(user, password);
    }
    int attach_connection_callback(ConnectionCallback callback) override {
        calls << QStringLiteral("attach connection");
        return inner_.attach_connection_callback(std::move(callback));
    }
    int attach_quote_callback(QuoteCallback callback) override {
        calls << QStringLiteral("attach quote");
        return inner_.attach_quote_callback(std::move(callback));
    }
    int attach_ticks_callback(TicksCallback callback) override {
        calls << QStringLiteral("attach ticks");
        const int attached = inner_.attach_ticks_callback(std::move(callback));
        // The real attach happens either way; a nonzero ticks_attach_result only replaces the code
        // the caller sees, while zero passes the real one through.
        return ticks_attach_result ? ticks_attach_result : attached;
    }
    int enter_monitor() override {
        calls << QStringLiteral("enter monitor");
        return inner_.enter_monitor();
    }
    int request_ticks(int16_t& market_no, const QByteArray& stock) override {
        calls << QStringLiteral("request ticks");
        // Noted before the call is passed on, since market_no is a reference the inner library
        // could change.
        requests.push_back({market_no, stock});
        return inner_.request_ticks(market_no, stock);
    }
    int get_stock_by_index(int32_t market, int32_t stock_index, kavo::QuoteStockRecord& record) override {
        // The lookups here and in get_tick are not logged, so the tests can compare calls exactly
        // however many records the window reads.
        return inner_.get_stock_by_index(market, stock_index, record);
    }
    int get_tick(int32_t market, int32_t stock_index, int32_t tick, kavo::QuoteTickRecord& record) override {
        return inner_.get_tick(market, stock_index, tick, record);
    }
    int leave_monitor() override {
        calls << QStringLiteral("leave monitor");
        return inner_.leave_monitor();
    }

    QStringList calls;
    QPair<QByteArray, QByteArray> account;
    std::vector<QPair<int16_t, QByteArray>> requests;
    int ticks_attach_result = 0;

private:
    // Not owned; the wrapped library must outlive this recorder.
    BrokerQuoteLibrary& inner_;
};

class LibraryIntakeTest : public IntakeFixture {
protected:
    void SetUp() override {
        IntakeFixture::SetUp();
        // Two stored days; the replay trades through the last one.
        const std::vector<std::pair<float, float>> days = {{1150312, 16000}, {1150313, 12345}, {1150313, 12345.5f}};
        for (const auto& [date, close] : days) {
            // Rows count from one, so the count is raised first and then used as the index of the
            // new row.
            ++bars.count;
            bars(bars.count, kavo::kBarDate) = date;
            bars(bars.count, kavo::kBarClose) = close;
            bars(bars.count, kavo::kBarVolume) = 40;
        }
        replay = std::make_unique<kavo::ReplayQuoteLibrary>(bars);
        // Differs from the window's 10:20:30 so that a time field of "091530" can only have come
        // from the library.
        replay->now = [] { return QTime(9, 15, 30); };
        library = std::make_unique<RecordingLibrary>(*replay);
        // Stands in for the pause during set-up and logs it, which places the wait among the
        // library calls.
        window.settle_library = [this] { library->calls << QStringLiteral("wait"); };
    }

    kavo::Status open() {
        IntakeSetup setup;
        setup.source = kavo::kBrokerLibrarySource;
        setup.product = QStringLiteral("TX");
        setup.library = library.get();
        // Passed as a pointer, so the number lives on in the fixture between one open and the
        // next.
        setup.market_no = &market_no;
        setup.library_user = QStringLiteral("A123");
        setup.library_password = QStringLiteral("secret");
        return window.open(setup);
    }

    kavo::BarTable bars{16};
    std::unique_ptr<kavo::ReplayQuoteLibrary> replay;
    // Refers to *replay, so it is declared after it and destroyed first.
    std::unique_ptr<RecordingLibrary> library;
    int16_t market_no = -1;
};

TEST_F(LibraryIntakeTest, TheSetUpCallsTheLibraryInOrderAndRequestsTheProductsTicks) {
    ASSERT_TRUE(open());
    // The callbacks are attached before the monitor is entered, and ticks are requested only after
    // the wait. The list is compared whole, so an extra, missing or swapped call fails.
    EXPECT_EQ(library->calls, (QStringList{"initialize", "attach connection", "attach quote", "attach ticks",
                                           "enter monitor", "wait", "request ticks"}));
    EXPECT_EQ(library->account, (QPair<QByteArray, QByteArray>{"A123", "secret"}));
    ASSERT_EQ(library->requests.size(), 1u);
    EXPECT_EQ(library->requests[0].second, QByteArray("TX00"));
    EXPECT_TRUE(replay->trading());
    EXPECT_FALSE(failed);
    EXPECT_EQ(window.field(kavo::kTimeField), QStringLiteral("0")) << "no clock where the library writes the time";
}

TEST_F(LibraryIntakeTest, ARefusedTicksCallbackFailsTheSetUpBeforeTheMonitor) {
    // Any nonzero code would do. The attach is still logged, so the list ends there, with no
    // monitor, wait or request after it.
    library->ticks_attach_result = 3;
    EXPECT_FALSE(open());
    EXPECT_EQ(library->calls, (QStringList{"initialize", "attach connection", "attach quote", "attach ticks"}));
    EXPECT_TRUE(failed);
    window.tick();
    EXPECT_FALSE(window.is_open());
    EXPECT_TRUE(folded.empty());
}

TEST_F(LibraryIntakeTest, TheCallbacksWriteTheFieldsAndTheTicksLeaveThem) {
    ASSERT_TRUE(open());
    replay->trade();
    EXPECT_EQ(window.field(kavo::kPriceField), QStringLiteral("12345"));
    EXPECT_EQ(window.field(kavo::kTimeField), QStringLiteral("091530"));
    const int first_volume = window.field(kavo::kVolumeField).toInt();
    EXPECT_GT(first_volume, 0);
    // The window's clock reads 10:20:30, yet the fold must carry "091530": for this source a tick
    // passes the callback's time on and does not write its own.
    window.tick();
    ASSERT_EQ(folded.size(), 1u);
    EXPECT_EQ(folded[0], (Fields{QStringLiteral("12345"), QString::number(first_volume), QStringLiteral("091530")}));

    replay->now = [] { return QTime(13, 4, 5); };
    replay->trade();
    EXPECT_EQ(window.field(kavo::kPriceField), QStringLiteral("12345.5"));
    EXPECT_EQ(window.field(kavo::kTimeField), QStringLiteral("130405"));
    // Volume is only required to grow, because its exact size is left to the replay.
    EXPECT_GT(window.field(kavo::kVolumeField).toInt(), first_volume);

    // Closed, the window ignores what the library still sends.
    const Fields before = {window.field(0), window.field(1), window.field(2)};
    window.close();
    replay->trade();
    EXPECT_EQ((Fields{window.field(0), window.field(1), window.field(2)}), before);
}

TEST_F(LibraryIntakeTest, LeavingTheLibraryMakesTheNextRequestWithMarketOne) {
    ASSERT_TRUE(open());
    window.close();
    // Called after the window has closed. It leaves the monitor and sets the number to 1, so the
    // second request goes out with 1 where the first went with -1.
    kavo::leave_broker_library(library.get(), market_no);
    EXPECT_EQ(market_no, 1);
    EXPECT_EQ(library->calls.last(), QStringLiteral("leave monitor"));
    EXPECT_FALSE(replay->trading());
    ASSERT_TRUE(open());
    ASSERT_EQ(library->requests.size(), 2u);
    EXPECT_EQ(library->requests[0].first, -1);
    EXPECT_EQ(library->requests[1].first, 1);
}

// The same integer is read two ways. As a price it is in hundredths with trailing zeros dropped:
// 1234550 gives 12345.5 and 5 gives 0.05. As a time it is padded with zeros to six digits, so
// 91530 gives 091530, while a seven-digit value is kept whole.
TEST(LibraryFieldTexts, PricesAndTimesAsTheFieldsShowThem) {
    struct Case {
        int32_t value;
        const char* price;
        const char* time;
    };
    for (const Case& c : {Case{1234500, "12345", "1234500"}, Case{1234550, "12345.5", "1234550"},
                          Case{91530, "915.3", "091530"}, Case{1000000, "10000", "1000000"}, Case{5, "0.05", "000005"}}) {
        EXPECT_EQ(kavo::library_price_text(c.value), QLatin1String(c.price)) << c.value;
        EXPECT_EQ(kavo::library_time_text(c.value), QLatin1String(c.time)) << c.value;
    }
}

}  // namespace
