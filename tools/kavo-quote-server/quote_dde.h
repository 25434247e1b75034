#pragma once
// The DDE side of the quote simulator: the quote items under its own application, and the items
// that the intake of each DDE quote source links, each under that source's application. Sources
// whose applications differ only in case share one publisher, as DDE names ignore case.

#include "kavo-quote-server/quote_feed.h"
#include "platform/dde_link.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

namespace kavo {

class QuoteDdeServer : public QObject {
public:
    // today: the day whose near-month contract the links name; empty: the system date.
    QuoteDdeServer(QuoteFeed& feed, QString quote_application, std::function<QDate()> today = {},
                   QObject* parent = nullptr);
    ~QuoteDdeServer() override;

    // Publishes every item at once and then at each refresh. An application that another program
    // already publishes is left out; the returned lines say which and why.
    QStringList start(int refresh_ms);
    // The applications listened under, as first named.
    QStringList applications() const;
    void refresh();

private:
    DdePublisher* publisher_of(const QString& application);

    QuoteFeed& feed_;
    QString quote_application_;
    std::function<QDate()> today_;
    QTimer timer_;
    struct Listener {
        QString name;
        std::unique_ptr<DdePublisher> publisher;  // empty when the name was taken
    };
    std::map<QString, Listener> listeners_;  // by application in lower case
    QStringList failures_;
};

}  // namespace kavo
