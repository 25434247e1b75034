/*
 * Builds the list of DDE items, each with its current text, from the feed's latest quotes.
 * intake_items walks products, sources and fields, splits each link into application, topic and
 * item, and has intake_field_text write the value in the form that source expects.
 */
#include "kavo-quote-server/intake_items.h"

#include <QSet>

namespace kavo {

QString intake_field_text(int source, IntakeField field, const FeedQuote& quote) {
    if (field == kPriceField) return QString::fromLatin1(feed_number_text(quote.bar.close));
    if (field == kVolumeField) return QString::fromLatin1(feed_number_text(quote.day_volume));
    // The clock is a number, so an hour before ten has lost its leading zero: 84500 is padded to
    // "084500" and becomes "08:45:00" with colons.
    const QString digits = QString::number(quote.clock).rightJustified(6, u'0');
    const QString colons = digits.left(2) + u':' + digits.mid(2, 2) + u':' + digits.mid(4, 2);
    switch (source) {
    case 1:
    case 8:
    case 10: return colons;
    // Its reading drops the first character and the last three.
    case 3: return u'T' + colons + QStringLiteral(".00");
    default: return digits;
    }
}

QList<IntakeItem> intake_items(QuoteFeed& feed, const QDate& today) {
    const ContractMonth contract = near_month_contract(today);
    QList<IntakeItem> items;
    QSet<QString> seen;  // application in lower case, topic and item
    for (const char* code : kIntakeProducts) {
        const std::optional<FeedQuote> quote = feed.latest_quote(QLatin1String(code));
        // A product without a quote adds no items at all, rather than items with empty texts.
        if (!quote) continue;
        for (const int source : kIntakeDdeSources) {
            const IntakeLinks links = intake_links(source, QLatin1String(code), contract);
            for (int field = 0; field < kIntakeFieldCount; ++field) {
                const FieldLink& link = links[size_t(field)];
                if (link.mode == LinkMode::None) continue;
                // Only the first bar splits: "A|B|C" gives application "A" and topic "B|C".
                const qsizetype bar = link.topic.indexOf(u'|');
                IntakeItem item;
                item.application = bar < 0 ? link.topic : link.topic.left(bar);
                item.topic = bar < 0 ? QString() : link.topic.mid(bar + 1);
                item.item = link.item;
                const QString key = item.application.toLower() + u'\t' + item.topic + u'\t' + item.item;
                // Links may share an address across sources and products; the first one met
                // decides the text. Applications that differ only in case count as the same, while
                // topic and item are compared exactly.
                if (seen.contains(key)) continue;
                seen.insert(key);
                item.text = intake_field_text(source, IntakeField(field), *quote);
                items.append(std::move(item));
            }
        }
    }
    return items;
}

}  // namespace kavo
