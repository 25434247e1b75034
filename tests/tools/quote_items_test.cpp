#include "kavo-quote-server/quote_items.h"

#include "feed_fixture.h"
#include "marketdata/products.h"

#include <QRegularExpression>
#include <map>

namespace {

using kavo::FeedBar;

using QuoteItemsTest = FeedFixture;

std::map<QString, QString> items_of(kavo::QuoteFeed& feed) {
    std::map<QString, QString> items;
    for (const kavo::QuoteItem& q : kavo::quote_items(feed)) {
        EXPECT_TRUE(items.emplace(q.item, q.text).second) << "twice: " << q.item.toStdString();
    }
    return items;
}

// Each product's items are its forming bar's fields, numbers as plain decimal text.
void expect_items_of_forming_bars(kavo::QuoteFeed& feed, const std::map<QString, QString>& items) {
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));
    for (const kavo::ProductInfo& product : kavo::kProducts) {
        const QString code = QLatin1String(product.code);
        SCOPED_TRACE(product.code);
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
        ASSERT_EQ(items.count(code + ".time"), 1u);
        ASSERT_EQ(items.count(code + ".date"), 1u);
        EXPECT_EQ(items.at(code + ".time"), QString::number(bar.time).rightJustified(4, u'0'));
        EXPECT_EQ(items.at(code + ".date"), QString::number(bar.date));
    }
}

TEST_F(QuoteItemsTest, EveryProductHasTheFieldsOfItsFormingBar) {
    at(20 * kBarMs + 3000);  // Friday's 10:30 bar forming
    const std::map<QString, QString> items = items_of(feed);
    EXPECT_EQ(items.size(), size_t(kavo::kProductCount * 8));
    expect_items_of_forming_bars(feed, items);
    EXPECT_EQ(items.at("TX.time"), "1030");
    EXPECT_EQ(items.at("TXA.date"), "1150313");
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

}  // namespace
