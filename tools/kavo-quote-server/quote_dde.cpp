/*
 * Publishes the feed's quotes as DDE items, with one publisher for each application name. start()
 * runs refresh() once directly, so the failures it returns cover the names met in that round, and
 * then leaves the repeats to the timer. refresh() gets each publisher from publisher_of(), which
 * begins to listen when a name is first needed.
 */
#include "kavo-quote-server/quote_dde.h"

#include "kavo-quote-server/intake_items.h"
#include "kavo-quote-server/quote_items.h"

namespace kavo {

QuoteDdeServer::QuoteDdeServer(QuoteFeed& feed, QString quote_application, std::function<QDate()> today,
                               QObject* parent)
    : QObject(parent), feed_(feed), quote_application_(std::move(quote_application)), today_(std::move(today)) {
    if (!today_) today_ = [] { return QDate::currentDate(); };
    connect(&timer_, &QTimer::timeout, this, &QuoteDdeServer::refresh);
}

QuoteDdeServer::~QuoteDdeServer() = default;

QStringList QuoteDdeServer::start(int refresh_ms) {
    refresh();
    timer_.start(refresh_ms);
    return failures_;
}

QStringList QuoteDdeServer::applications() const {
    QStringList names;
    for (const auto& [key, listener] : listeners_) {
        if (listener.publisher) names << listener.name;
    }
    return names;
}

DdePublisher* QuoteDdeServer::publisher_of(const QString& application) {
    // Names that differ only in case share one publisher, which listens under the spelling met
    // first.
    const QString key = application.toLower();
    auto found = listeners_.find(key);
    if (found == listeners_.end()) {
        Listener listener{application, std::make_unique<DdePublisher>()};
        if (const Status listening = listener.publisher->listen(application); !listening) {
            failures_ << listening.error();
            // The entry stays without a publisher, so later rounds skip its items instead of
            // trying and reporting the name again.
            listener.publisher.reset();
        }
        found = listeners_.emplace(key, std::move(listener)).first;
    }
    return found->second.publisher.get();
}

void QuoteDdeServer::refresh() {
    if (DdePublisher* quotes = publisher_of(quote_application_)) {
        const QString topic = QLatin1String(kQuoteDdeTopic);
        for (const QuoteItem& q : quote_items(feed_)) quotes->publish(topic, q.item, q.text);
    }
    for (const IntakeItem& i : intake_items(feed_, today_())) {
        if (DdePublisher* publisher = publisher_of(i.application)) publisher->publish(i.topic, i.item, i.text);
    }
}

}  // namespace kavo
