/*
 * Turns the feed's latest quotes into a flat list of named text items, walking the products in
 * table order and formatting each one's bar and quote fields. Nothing is kept between calls, so
 * each call builds a new list from the feed.
 */
#include "kavo-quote-server/quote_items.h"

#include "marketdata/products.h"

namespace kavo {

QList<QuoteItem> quote_items(QuoteFeed& feed) {
    QList<QuoteItem> items;
    items.reserve(kProductCount * 11);
    for (const ProductInfo& product : kProducts) {
        const QString code = QLatin1String(product.symbol);
        const std::optional<FeedQuote> quote = feed.latest_quote(code);
        // A product without a quote adds no items, so the list can be shorter than the reserved
        // size.
        if (!quote) continue;
        const FeedBar* bar = &quote->bar;
        auto add = [&](const char* field, const QString& text) {
            items.append({code + QLatin1Char('.') + QLatin1String(field), text});
        };
        auto number = [](double v) { return QString::fromLatin1(feed_number_text(v)); };
        add("open", number(bar->open));
        add("high", number(bar->high));
        add("low", number(bar->low));
        add("close", number(bar->close));
        add("volume", number(bar->volume));
        add("change", number(bar->change));
        // Zero padding keeps the width fixed: 845 becomes "0845".
        add("time", QString::number(bar->time).rightJustified(4, u'0'));
        add("date", QString::number(bar->date));
        add("price", number(bar->close));
        add("total_volume", number(quote->day_volume));
        add("clock", QString::number(quote->clock).rightJustified(6, u'0'));
    }
    return items;
}

}  // namespace kavo
