#include "kavo-quote-server/quote_items.h"

#include "marketdata/products.h"

namespace kavo {

QList<QuoteItem> quote_items(QuoteFeed& feed) {
    QList<QuoteItem> items;
    items.reserve(kProductCount * 8);
    for (const ProductInfo& product : kProducts) {
        const QString code = QLatin1String(product.code);
        const std::optional<FeedBar> bar = feed.latest_bar(code);
        if (!bar) continue;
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
        add("time", QString::number(bar->time).rightJustified(4, u'0'));
        add("date", QString::number(bar->date));
    }
    return items;
}

}  // namespace kavo
