#pragma once
// The DDE items of the quote simulator: under one topic, "<product symbol>.<field>" for each of the
// thirteen products, the fields of its forming bar and its latest quote as text.

#include "kavo-quote-server/quote_feed.h"

#include <QList>
#include <QString>

namespace kavo {

inline constexpr char kQuoteDdeApplication[] = "KAVOQ";
inline constexpr char kQuoteDdeTopic[] = "QUOTE";
inline constexpr int kQuoteDdeRefreshMs = 500;

struct QuoteItem {
    QString item;  // "TX.close"
    QString text;
};

// Every item at the feed's moment, products in the order of kProducts, each with the fields open,
// high, low, close, volume, change, time (hhmm) and date (ROC yyymmdd) of its forming bar, and
// the quote as a quote program shows it: price (the last), total_volume (the day's so far) and
// clock (hhmmss).
QList<QuoteItem> quote_items(QuoteFeed& feed);

}  // namespace kavo
