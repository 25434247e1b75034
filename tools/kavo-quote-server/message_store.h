#pragma once
// The message, report and bulletin pages of the demo's server hosts, kept in memory: the instant
// messages an author sends to the users of a program, the report tables of the report panel and
// the bulletins of the bulletin board. Like the examination pages, each host keeps its own.

#include "kavo-quote-server/host_page.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <functional>
#include <map>
#include <tuple>

namespace kavo {

// The pages take the number 999 for "nothing new", so no message carries it or any above.
inline constexpr int kMaxMessageSeq = 998;
// The message windows hold no more triples of one reply; the rest come with the next poll.
inline constexpr int kMaxMessagesPerReply = 200;

inline constexpr const char16_t* kDemoReportNames[] = {u"今日交易統計", u"持倉明細"};

struct HostMessage {
    int seq = 0;
    QString time;  // "hh:mm:ss"
    QString text;
};

class MessageStore {
public:
    // `now` is the server's clock: today's keys start with the sample messages and today alone
    // has reports; a message sent is timed by it. Empty: the system clock.
    explicit MessageStore(std::function<QDateTime()> now = {});

    // "/msg_download.asp", "/msg_upload.asp", "/onfm_name.asp", "/onfm_data.asp" and
    // "/qup_board_wln.asp", in any case.
    static bool serves(const QString& path);
    // A missing key, or a text the pages could not give back as it came, is refused with an
    // empty table, which the workstation takes for a failed send or for nothing to show.
    PageReply answer(const QString& path, const QString& query_string);

    // Counts the messages taken, so that the host saves its state after each one.
    quint64 revision() const { return revision_; }
    // The messages of every key, for the host's state file; restore() takes them back whole, or
    // fails on one the pages would not have stored and changes nothing.
    QJsonObject saved() const;
    Status restore(const QJsonObject& saved);

private:
    using MessageKey = std::tuple<QString, QString, QString>;  // mem, prg, dte
    QList<HostMessage>& messages_of(const MessageKey& key);
    QString report_values(int report, int& columns);

    std::function<QDateTime()> now_;
    std::map<MessageKey, QList<HostMessage>> messages_;
    QRandomGenerator walk_;
    int price_ = 0;  // the demo position's last price, moved by every report asked
    quint64 revision_ = 0;
};

}  // namespace kavo
