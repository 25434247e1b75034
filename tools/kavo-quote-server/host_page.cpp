/*
 * Reads a page's query into named values and writes its answer as an HTML table in Big5. A page
 * builds a PageQuery from the query string, takes its values by name, and sends its cells back
 * through PageTable, or answers with refused_page or done_page. uncarried is the one test of what
 * a cell may hold: take applies it to incoming values, so that encoding the finished table should
 * not fail.
 */
#include "kavo-quote-server/host_page.h"

#include "common/code_page.h"

#include <QUrl>

namespace kavo {

namespace {

constexpr char kHostPageHead[] = "<html><table>\r\n";
constexpr char kHostPageTail[] = "</table></html>";

}  // namespace

std::optional<QString> uncarried(const QString& text) {
    if (text.contains(u'<')) return QStringLiteral("holds \"<\"");
    if (!CodePage::big5().encode(text)) return QStringLiteral("holds a character outside %1").arg(CodePage::big5().name());
    return std::nullopt;
}

Status carried(const QString& what, const QString& text) {
    if (const std::optional<QString> why = uncarried(text)) return fail(what + u' ' + *why);
    return {};
}

// The limit of nine digits keeps the value at 999999999 or below, so toInt cannot overflow. A
// sign, a space or an empty text gives nothing, while leading zeros pass: "007" is 7.
std::optional<int> whole_number(const QString& text) {
    if (text.isEmpty() || text.size() > 9) return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
    }
    return text.toInt();
}

// Names are stored in lower case, so the lookups must ask for them in lower case too. Splitting
// comes before decoding, which lets a value hold an encoded "&" or "=".
PageQuery::PageQuery(const QString& query_string) {
    for (const QString& pair : query_string.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        const QString name = (eq < 0 ? pair : pair.left(eq)).toLower();
        if (values_.contains(name)) continue;
        QString raw = eq < 0 ? QString() : pair.mid(eq + 1);
        // Must come before the percent-decoding, or an encoded plus would turn into a space:
        // "a+b%2Bc" gives "a b+c".
        raw.replace(u'+', u' ');
        values_.insert(name, QUrl::fromPercentEncoding(raw.toUtf8()));
    }
}

Result<QStringList> PageQuery::take(const QStringList& names) const {
    Result<QStringList> got = take_as_sent(names);
    if (!got) return got;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The message names the key and leaves out its value, since the text may end up in the
        // log.
        if (const std::optional<QString> why = uncarried(got->at(i))) return fail(names[i] + u' ' + *why);
    }
    return got;
}

Result<QStringList> PageQuery::take_as_sent(const QStringList& names) const {
    QStringList got;
    for (const QString& name : names) {
        const auto it = values_.constFind(name);
        if (it == values_.cend()) return fail(QStringLiteral("no %1").arg(name));
        got.append(*it);
    }
    return got;
}

// Cells go in unescaped, so a caller must pass only texts that uncarried lets through.
void PageTable::row(const QStringList& cells) {
    text_ += QStringLiteral("<tr>");
    for (const QString& c : cells) text_ += QStringLiteral("<td>") + c + QStringLiteral("</td>");
    text_ += QStringLiteral("</tr>\r\n");
}

PageReply PageTable::reply(QString note) const {
    const Result<QByteArray> bytes = CodePage::big5().encode(text_);
    // Every stored text was checked on its way in; this only guards the check.
    if (!bytes) return {kHostPageHead + QByteArray(kHostPageTail), QStringLiteral("refused: ") + bytes.error()};
    return {kHostPageHead + *bytes + kHostPageTail, std::move(note)};
}

PageReply refused_page(const QString& why) { return PageTable().reply(QStringLiteral("refused: ") + why); }

PageReply done_page(const QString& note) {
    PageTable table;
    table.row({QStringLiteral("ok")});
    return table.reply(note);
}

}  // namespace kavo
