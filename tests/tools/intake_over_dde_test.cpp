// The simulator's quotes reach the quote intake through the real sockets and build today's slot
// bars as the feed's forming bar moves: automatic links (sources 0 and 1) and manual ones (3).

#include "online/quote_intake_window.h"
#include "support/dde_peer.h"
#include "feed_fixture.h"
#include "support/slot_of_minute_table.h"
#include "kavo-quote-server/quote_dde.h"
#include "kavo-quote-server/quote_items.h"
#include "support/loopback_http_server.h"

#include <QTemporaryDir>
#include <set>

namespace {

using kavo::testing::PeerThread;

class IntakeOverDde : public FeedFixture {
protected:
    void SetUp() override {
        ensure_core_application();
        ASSERT_TRUE(sockets_.isValid());
        had_runtime_dir_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        old_runtime_dir_ = qgetenv("XDG_RUNTIME_DIR");
        // The server listens under the quote programs' own names: a socket folder of its own.
        qputenv("XDG_RUNTIME_DIR", sockets_.path().toLocal8Bit());
        peer.run([this] {
            at(20 * kBarMs + 3000);
            server = std::make_unique<kavo::QuoteDdeServer>(feed, QStringLiteral("KAVOQ"), [this] { return today; });
            failures = server->start(kavo::kQuoteDdeRefreshMs);
        });
        ASSERT_EQ(failures, QStringList());
    }
    void TearDown() override {
        peer.run([this] { server.reset(); });
        if (had_runtime_dir_) qputenv("XDG_RUNTIME_DIR", old_runtime_dir_);
        else qunsetenv("XDG_RUNTIME_DIR");
    }

    // Moves the feed and publishes the new texts at once; the quote of TX at that moment.
    kavo::FeedQuote move_to(qint64 ms) {
        kavo::FeedQuote quote;
        peer.run([&] {
            at(ms);
            server->refresh();
            quote = *feed.latest_quote(QStringLiteral("TX"));
        });
        return quote;
    }

    const QDate today{2026, 3, 13};
    const kavo::SlotOfMinuteTable& slot_of_minute = kavo::testing::slot_of_minute_table();
    QTemporaryDir sockets_;
    bool had_runtime_dir_ = false;
    QByteArray old_runtime_dir_;
    PeerThread peer;
    std::unique_ptr<kavo::QuoteDdeServer> server;
    QStringList failures;
};

TEST_F(IntakeOverDde, TheSimulatorsTicksBuildTheSlotBarsOfEveryLinkingKind) {
    for (int source : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "source " << source);
        kavo::SlotBarTable bars;
        bool failed = false;
        kavo::QuoteIntakeWindow window(bars, slot_of_minute, failed);
        window.today = [this] { return today; };
        int folds = 0;
        window.fold = [&folds](int source, const auto& fields, auto& state, auto& slot_bars, const auto& minutes) {
            ++folds;
            return kavo::fold_quote(source, fields, state, slot_bars, minutes);
        };
        kavo::IntakeSetup setup;
        setup.source = source;
        setup.product = QStringLiteral("TX");
        const kavo::Status opened = window.open(setup);
        ASSERT_TRUE(opened) << opened.error().toStdString();

        // Across three bars of the feed. A quote lands in its slot with its close and day volume,
        // except the first of a slot that jumps more than 15 points from the last folded price,
        // which the jump filter holds back until the slot's next quote.
        std::set<int> folded;
        std::set<int> seen;
        for (qint64 ms = 21 * kBarMs + 1000; ms <= 24 * kBarMs - 1000; ms += 1500) {
            const kavo::FeedQuote quote = move_to(ms);
            const int slot = slot_of_minute[size_t(quote.clock / 100)];
            seen.insert(slot);
            ASSERT_TRUE(pump_until([&] {
                return failed || (bars.current_slot == slot &&
                                  window.field(kavo::kVolumeField) == kavo::feed_number_text(quote.day_volume));
            })) << "at " << ms << " ms the intake never read slot " << slot;
            ASSERT_FALSE(failed);
            // The next tick folds what the fields hold.
            const int folds_read = folds;
            ASSERT_TRUE(pump_until([&] { return failed || folds > folds_read; })) << "no tick after " << ms << " ms";
            if (bars(slot, kavo::kSlotOpen) == 0) continue;
            folded.insert(slot);
            EXPECT_EQ(bars(slot, kavo::kSlotClose), float(quote.bar.close)) << ms;
            EXPECT_EQ(bars(slot, kavo::kSlotDayVolume), float(quote.day_volume)) << ms;
            EXPECT_EQ(bars(slot, kavo::kSlotTime), float(quote.bar.time)) << ms;
        }
        EXPECT_EQ(folded, seen);
        window.close();
    }
}

}  // namespace
