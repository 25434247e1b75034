#pragma once
// The DDE items that the quote intake of each DDE quote source links to, served from the feed:
// for each source's application, topic and item, the text its quote program would write there.

#include "kavo-quote-server/quote_feed.h"
#include "marketdata/quote_intake.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>

namespace kavo {

// The sources whose intake links DDE items of a quote program, and the products they link.
inline constexpr std::array<int, 8> kIntakeDdeSources = {0, 1, 2, 3, 6, 8, 10, 11};
inline constexpr std::array<const char*, 4> kIntakeProducts = {"TX", "TE", "TF", "MTX"};

struct IntakeItem {
    QString application;  // the part of the link's topic before "|"
    QString topic;        // the part after it
    QString item;
    QString text;
};

// A field of a quote as the source's quote program writes it, so that the source's reading of
// the field gives the quote back.
QString intake_field_text(int source, IntakeField field, const FeedQuote& quote);

// Every field that intake_links links for a DDE source and product, on the near-month contract
// of today, at the feed's moment. An item that two sources link appears once.
QList<IntakeItem> intake_items(QuoteFeed& feed, const QDate& today);

}  // namespace kavo
