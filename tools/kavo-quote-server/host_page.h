#pragma once
// What the pages of the demo's hosts share: their queries read as the workstation sends them, and
// their replies as tables of cells in the installation's code page.

#include "common/result.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavo {

struct PageReply {
    QByteArray html;  // in the installation's code page
    QString note;     // for the log: what was done, or why nothing was; never a password
};

// Why the workstation could not read `text` back as it went out: it reads the replies in its code
// page and takes "<" for the start of a tag, so either would change the text or shift every cell
// after it. Nothing when the text goes through.
std::optional<QString> uncarried(const QString& text);
Status carried(const QString& what, const QString& text);

// Decimal digits only, as the workstation writes its numbers.
std::optional<int> whole_number(const QString& text);

// The keys of a query, names in any case, percent-decoded as UTF-8 (the workstation encodes its
// texts so); the first of a name counts.
class PageQuery {
public:
    explicit PageQuery(const QString& query_string);

    // The values of `names`, in their order; fails on the first missing or not carried.
    Result<QStringList> take(const QStringList& names) const;
    // The same for keys whose values no page gives back: any text that came is taken.
    Result<QStringList> take_as_sent(const QStringList& names) const;
    QString value(const QString& name) const { return values_.value(name); }

private:
    QMap<QString, QString> values_;
};

// A reply's table, a row per record; the workstation reads the cells in order.
class PageTable {
public:
    void row(const QStringList& cells);
    PageReply reply(QString note) const;

private:
    QString text_;
};

// The empty table a page answers when it cannot serve the query.
PageReply refused_page(const QString& why);
// The one cell "ok" of a page that did what it was asked.
PageReply done_page(const QString& note);

}  // namespace kavo
