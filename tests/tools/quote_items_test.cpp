/*
 * Checks the named text items the server makes from the feed, such as TX.close, against the
 * forming bar of each product. items_of() gathers them into a map for one moment of the test
 * clock, and expect_items_of_forming_bars() compares that map with feed.bars(). Both have to be
 * called at the same clock time, or the items and the bars would be of different ticks.
 */
#include "kavo-quote-server/quote_items.h"

#include "feed_fixture.h"
#include "marketdata/products.h"

#include <QRegularExpression>
#include <map>

namespace {

using kavo::FeedBar;

using QuoteItemsTest = FeedFixture;

// A map would silently drop a second item of the same name, so a failed emplace is reported here.
// Otherwise the size check in the tests could miss a duplicate.
std::map<QString, QString> items_of(kavo::QuoteFeed& feed) {
    std::map<QString, QString> items;
    for (const kavo::QuoteItem& q : kavo::quote_items(feed)) {
        EXPECT_TRUE(items.emplace(q.item, q.text).second) << "twice: " << q.item.toStdString();
    }
    return items;
}

// Each product's items are its forming bar's fields, numbers as plain decimal text.
void expect_items_of_forming_bars(kavo::QuoteFeed& feed, const std::map<QString, QString>& items) {
    // Allows 0, 701.35 and -12.5, but no exponent as in 1e+06, no leading zeros and no trailing
    // ones as in 701.350.
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));
    for (const kavo::ProductInfo& product : kavo::kProducts) {
        const QString code = QLatin1String(product.symbol);
        SCOPED_TRACE(product.symbol);
        // Copied, because the list that bars() returns is gone after this statement.
        const FeedBar bar = feed.bars(code).last();
        const std::pair<const char*, double> numbers[] = {{"open", bar.open},     {"high", bar.high},
                                                          {"low", bar.low},       {"close", bar.close},
                                                          {"volume", bar.volume}, {"change", bar.change}};
        for (const auto& [field, value] : numbers) {
            SCOPED_TRACE(field);
            const auto found = items.find(code + '.' + field);
            ASSERT_NE(found, items.end());
            EXPECT_TRUE(plain.match(found->second).hasMatch()) << found->second.toStdString();
            EXPECT_DOUBLE_EQ(found->second.toDouble(), value);
        }
        // The count comes first because at() throws on a missing key; the assertion names the item
        // instead.
        ASSERT_EQ(items.count(code + ".time"), 1u);
        ASSERT_EQ(items.count(code + ".date"), 1u);
        EXPECT_EQ(items.at(code + ".time"), QString::number(bar.time).rightJustified(4, u'0'));
        EXPECT_EQ(items.at(code + ".date"), QString::number(bar.date));
        // The quote: the last price, the day's volume so far and a time inside the bar.
        ASSERT_EQ(items.count(code + ".price"), 1u);
        ASSERT_EQ(items.count(code + ".total_volume"), 1u);
        ASSERT_EQ(items.count(code + ".clock"), 1u);
        EXPECT_EQ(items.at(code + ".price"), items.at(code + ".close"));
        double day_volume = 0;
        // Adds up the bars of the forming bar's date, the forming one included.
        for (const FeedBar& b : feed.bars(code)) day_volume += b.date == bar.date ? b.volume : 0;
        EXPECT_TRUE(plain.match(items.at(code + ".total_volume")).hasMatch());
        EXPECT_DOUBLE_EQ(items.at(code + ".total_volume").toDouble(), day_volume);
        const QString clock = items.at(code + ".clock");
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(clock).hasMatch()) << clock.toStdString();
        // A bar is named by its end, in minutes here: 1030 gives 630. The clock must lie from 625
        // * 60 = 37500 up to but not including 37800 seconds; 102630 is 37590.
        const int end = bar.time / 100 * 60 + bar.time % 100;
        const int seconds = clock.left(2).toInt() * 3600 + clock.mid(2, 2).toInt() * 60 + clock.mid(4).toInt();
        EXPECT_GE(seconds, (end - 5) * 60);
        EXPECT_LT(seconds, end * 60);
    }
}

TEST_F(QuoteItemsTest, EveryProductHasTheFieldsOfItsFormingBar) {
    at(20 * kBarMs + 3000);  // Friday's 10:30 bar forming
    const std::map<QString, QString> items = items_of(feed);
    // Eleven is the six numbers plus time, date, price, total_volume and clock. As the helper
    // finds each of them for every product, an equal size also rules out items it does not know.
    EXPECT_EQ(items.size(), size_t(kavo::kProductCount * 11));
    expect_items_of_forming_bars(feed, items);
    EXPECT_EQ(items.at("TX.time"), "1030");
    EXPECT_EQ(items.at("TXA.date"), "1150313");
    EXPECT_EQ(items.at("TX.clock"), "102630");  // the fourth of ten ticks, 90 s into the bar
    // Prices off whole numbers keep their decimals.
    bool fractional = false;
    for (const char* field : {"open", "high", "low", "close"}) fractional |= items.at(QStringLiteral("TE.") + field).contains('.');
    EXPECT_TRUE(fractional);
}

TEST_F(QuoteItemsTest, TheItemsFollowTheClock) {
    const std::map<QString, QString> first = items_of(feed);
    EXPECT_EQ(first.at("TX.time"), "0850");
    EXPECT_EQ(first.at("TX.date"), "1150313");
    at(kavo::kFeedBarsPerDay * kBarMs + kBarMs - 1);  // Monday's first bar, all but done
    const std::map<QString, QString> later = items_of(feed);
    EXPECT_EQ(later.at("DAX.time"), "0850");
    EXPECT_EQ(later.at("DAX.date"), "1150316");
    expect_items_of_forming_bars(feed, later);
}

// Every tick of the forming bar adds to the day's volume and moves the clock on, across bars;
// a new day starts again from its first bar.
TEST_F(QuoteItemsTest, TheDayVolumeGrowsWithEveryTick) {
    // One step per tick: the strict growth checked below needs every step to land in a new tick.
    const qint64 tick_ms = kBarMs / feed.ticks_per_bar();
    QString date;
    double volume = 0;
    int clock = 0;
    int new_days = 0;
    // Three bars more than a day, so the loop passes from Friday into Monday.
    for (qint64 ms = 0; ms < (kavo::kFeedBarsPerDay + 3) * kBarMs; ms += tick_ms) {
        at(ms);
        const std::map<QString, QString> items = items_of(feed);
        SCOPED_TRACE(testing::Message() << items.at("MTX.date").toStdString() << " " << items.at("MTX.clock").toStdString());
        const double now_volume = items.at("MTX.total_volume").toDouble();
        const int now_clock = items.at("MTX.clock").toInt();
        // The empty date at the start makes the first pass a new day as well, hence two new days
        // at the end. On such a tick the day's volume is just the forming bar's own, and the clock
        // stands at the bar's start, five minutes before 08:50.
        if (items.at("MTX.date") != date) {
            ++new_days;
            EXPECT_DOUBLE_EQ(now_volume, items.at("MTX.volume").toDouble());
            EXPECT_EQ(items.at("MTX.clock"), "084500");
        } else {
            EXPECT_GT(now_volume, volume);
            // Clocks compare as plain numbers, 84500 before 84530, which keeps their order within
            // one day.
            EXPECT_GT(now_clock, clock);
        }
        date = items.at("MTX.date");
        volume = now_volume;
        clock = now_clock;
    }
    EXPECT_EQ(new_days, 2);
}

}  // namespace
