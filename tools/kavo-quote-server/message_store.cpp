/*
 * Answers the message, report and bulletin pages from lists in memory and built-in samples.
 * answer() picks the page by path, checks its query fields and returns a table. Download and
 * upload both reach their list through messages_of(), so a key of today gets the samples whichever
 * comes first. An upload raises the revision, by which the host knows to write saved() to disk;
 * restore() puts such a state back after a restart. The reports share one wandering price, which
 * is not saved.
 */
#include "kavo-quote-server/message_store.h"

#include "kavo-quote-server/host_state.h"

#include <QJsonArray>
#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace kavo {

namespace {

// Carries no number: messages_of() numbers the samples from 1 in table order, so they must stand
// in the order they are to be shown.
struct SampleMessage {
    const char* time;
    const char16_t* text;
};

// What the author of the demo cross program tells its users during a day; the last is longer
// than a line of the message window.
constexpr SampleMessage kSampleMessages[] = {
    {"08:45:00", u"早安！均線交叉範例今日照常運作，開盤前請確認報價連線正常。"},
    {"09:05:00", u"5 根均線向上穿越 20 根均線，策略轉為多單，停損 30 點。"},
    {"10:30:00", u"盤中震盪加劇，均線可能反覆交叉，策略會在短時間內多空來回進出；若今日已連續停損兩次，"
                 u"建議先暫停自動下單，收盤後再檢討參數，明早開盤前會再發送通知。"},
};

// The date is counted back from the day of the request, so the board stays current however long
// the server runs. With days_ago 7, a request on 10 May gets a bulletin of 3 May.
struct SampleBulletin {
    int days_ago;
    int seq;
    const char16_t* text;
};

// By date, then number, as the board lists them.
constexpr SampleBulletin kSampleBulletins[] = {
    {7, 1, u"歡迎使用示範安裝：報價、練習、考試、即時訊息、報表與公告頁面均由本機的示範伺服器提供。"},
    {0, 1, u"今日收盤後 15:00 至 15:30 進行系統維護，期間報表資料暫停更新。"},
    {0, 2, u"均線交叉範例的作者盤中會發送即時訊息，請在「即時訊息」視窗選擇程式後按「開始」接收。"},
};

// The demo position the reports show: one TX long, two MTX short.
constexpr int kStartPrice = 17240;
// So the price runs from 17180 to 17300.
constexpr int kPriceRange = 60;  // the price stays this near its start
// At the start price of 17240 the long is 5 points up and the two shorts together 40 points up.
constexpr int kLongCost = 17235;
constexpr int kShortCost = 17260;
constexpr int kShortLots = 2;

// The same form as the dte field of the queries, which is compared with it as text.
QString message_day_key(const QDate& day) { return day.toString(QStringLiteral("yyyyMMdd")); }

QString number_text(int n) { return QString::number(n); }

}  // namespace

// The walk is seeded at random, so the report numbers differ from run to run.
MessageStore::MessageStore(std::function<QDateTime()> now)
    : now_(std::move(now)), walk_(QRandomGenerator::global()->generate()), price_(kStartPrice) {
    // Tests the member, since the parameter has been moved from by now.
    if (!now_) now_ = [] { return QDateTime::currentDateTime(); };
}

// Ignores case, as answer() does by lowering the path; a page added to one must be added to the
// other.
bool MessageStore::serves(const QString& path) {
    static const QStringList pages = {QStringLiteral("/msg_download.asp"), QStringLiteral("/msg_upload.asp"),
                                      QStringLiteral("/onfm_name.asp"), QStringLiteral("/onfm_data.asp"),
                                      QStringLiteral("/qup_board_wln.asp")};
    return pages.contains(path, Qt::CaseInsensitive);
}

// Finds or creates the list of a key, so asking for an unknown key is enough to make one. The
// samples go in only on creation, and a key of another day starts empty. The reference stays valid
// when more keys are added, because std::map does not move its elements. The revision is left
// alone.
QList<HostMessage>& MessageStore::messages_of(const MessageKey& key) {
    const auto [it, made] = messages_.try_emplace(key);
    // The demo's author code is made at setup, so today's samples are there for every author
    // and program.
    if (made && std::get<2>(key) == message_day_key(now_().date())) {
        // Three samples take 1 to 3, so the first message uploaded to a key of today gets number
        // 4.
        int seq = 0;
        for (const SampleMessage& m : kSampleMessages) {
            it->second.append({++seq, QLatin1String(m.time), QString::fromUtf16(m.text)});
        }
    }
    return it->second;
}

// Moves the price one step, then returns the cells of one report and, through columns, how many
// make a row. Both reports move the same price, so each request for either changes the numbers of
// the other.
QString MessageStore::report_values(int report, int& columns) {
    // A step of 1 to 4 points either way, back towards the start at the edge of the range.
    int step = int(walk_.bounded(1, 5));
    if (walk_.bounded(2) == 0) step = -step;
    // At 17299 a step of +4 would end 63 from the start, so it becomes -4 and gives 17295. Turned
    // this way a step cannot leave the other side, as the range is far wider than a step.
    if (std::abs(price_ + step - kStartPrice) > kPriceRange) step = -step;
    price_ += step;

    const int long_points = price_ - kLongCost;
    // A short gains as the price falls, hence the reversed difference, taken for both lots.
    const int short_points = (kShortCost - price_) * kShortLots;
    // The grid has no header row: the first row of each table names its columns.
    QStringList values;
    // Cells go into one flat list with no row marks; the reader can find the rows only by the
    // column count.
    auto row = [&values](const QStringList& cells) { values += cells; };
    if (report == 0) {
        // Must match the number of cells in each row below, or the table shifts.
        columns = 4;
        row({QStringLiteral("項目"), QStringLiteral("多單"), QStringLiteral("空單"), QStringLiteral("合計")});
        row({QStringLiteral("交易次數"), number_text(3), number_text(2), number_text(5)});
        row({QStringLiteral("已實現點數"), number_text(42), number_text(-15), number_text(27)});
        row({QStringLiteral("未實現點數"), number_text(long_points), number_text(short_points), number_text(long_points + short_points)});
        // Realised plus unrealised points. At 17240 the cells are 42 + 5 = 47, -15 + 40 = 25 and
        // 27 + 45 = 72.
        row({QStringLiteral("總點數"), number_text(42 + long_points), number_text(-15 + short_points),
             number_text(27 + long_points + short_points)});
    } else {
        columns = 6;
        row({QStringLiteral("商品"), QStringLiteral("方向"), QStringLiteral("口數"), QStringLiteral("均價"),
             QStringLiteral("現價"), QStringLiteral("損益")});
        row({QStringLiteral("TX"), QStringLiteral("多單"), number_text(1), number_text(kLongCost), number_text(price_), number_text(long_points)});
        row({QStringLiteral("MTX"), QStringLiteral("空單"), number_text(kShortLots), number_text(kShortCost), number_text(price_),
             number_text(short_points)});
    }
    return values.join(u'^');
}

// Each message is an array of number, time and text, which restore() reads by position. Keys whose
// list is empty are written too and dropped on reading.
QJsonObject MessageStore::saved() const {
    QJsonArray keys;
    for (const auto& [key, messages] : messages_) {
        QJsonArray list;
        for (const HostMessage& m : messages) list.append(QJsonArray{m.seq, m.time, m.text});
        keys.append(QJsonObject{{QStringLiteral("mem"), std::get<0>(key)},
                                {QStringLiteral("prg"), std::get<1>(key)},
                                {QStringLiteral("dte"), std::get<2>(key)},
                                {QStringLiteral("messages"), list}});
    }
    return {{QStringLiteral("keys"), keys}};
}

// Reads everything into a map of its own and replaces the messages only at the end, so a failure
// half way leaves the store as it was. The revision does not change.
Status MessageStore::restore(const QJsonObject& saved) {
    std::map<MessageKey, QList<HostMessage>> read;
    const Result<QJsonArray> keys = state_array(saved, "keys");
    if (!keys) return keys.failure();
    for (const QJsonValue& v : *keys) {
        const QJsonObject o = v.toObject();
        const Result<QString> mem = state_text(o, "mem"), prg = state_text(o, "prg"), dte = state_text(o, "dte");
        for (const Result<QString>* r : {&mem, &prg, &dte}) {
            if (!*r) return fail(QStringLiteral("a message key's ") + r->error());
        }
        const QString which = QStringLiteral("the messages of \"%1\" \"%2\" %3").arg(*mem, *prg, *dte);
        const Result<QJsonArray> list = state_array(o, "messages");
        if (!list) return fail(which + QStringLiteral(": ") + list.error());
        QList<HostMessage>& messages = read[{*mem, *prg, *dte}];
        // The lookup above creates the entry, so one that already holds messages means the key
        // came before.
        if (!messages.isEmpty()) return fail(which + QStringLiteral(" come twice"));
        for (const QJsonValue& m : *list) {
            const QJsonArray fields = m.toArray();
            // A missing or non-numeric number reads as 0 and an entry that is no array as an empty
            // one; the check below refuses both. Gaps are allowed: 1, 2, 5 passes, while 1, 2, 2
            // fails.
            const int seq = fields.at(0).toInt(0);
            // Numbered upwards from 1, as the upload numbers them.
            if (fields.size() != 3 || seq < 1 || seq > kMaxMessageSeq || !fields.at(1).isString() ||
                !fields.at(2).isString() || (!messages.isEmpty() && seq <= messages.last().seq)) {
                return fail(which + QStringLiteral(" hold one that is no message"));
            }
            const HostMessage message{seq, fields.at(1).toString(), fields.at(2).toString()};
            for (const QString& text : {message.time, message.text}) {
                // The upload puts its text through the same check; here the time is checked as
                // well.
                if (Status s = carried(which, text); !s) return s;
            }
            messages.append(message);
        }
        // A key without messages starts again from the samples when its day comes.
        if (messages.isEmpty()) read.erase({*mem, *prg, *dte});
    }
    messages_ = std::move(read);
    return {};
}

PageReply MessageStore::answer(const QString& path, const QString& query_string) {
    // Drops the leading slash and lowers the case, so the comparisons below need only one
    // spelling.
    const QString page = path.mid(1).toLower();
    const PageQuery query(query_string);
    const QDateTime now = now_();
    const QString today = message_day_key(now.date());

    // No page gives back a key's value, only the message text: any other text that came serves.
    auto take_as_sent = [&query](std::initializer_list<const char*> names) {
        QStringList list;
        for (const char* n : names) list.append(QLatin1String(n));
        return query.take_as_sent(list);
    };

    if (page == u"msg_download.asp") {
        const Result<QStringList> keys = take_as_sent({"mem", "prg", "dte", "seq"});
        if (!keys) return refused_page(keys.error());
        const QString& seq_text = keys->at(3);
        bool ok = false;
        // The number of the last message the client has; 0 asks for all of them.
        const int after = seq_text.toInt(&ok);
        if (!ok) return refused_page(QStringLiteral("seq \"%1\"").arg(seq_text));
        const QList<HostMessage>& messages = messages_of({keys->at(0), keys->at(1), keys->at(2)});
        PageTable table;
        int count = 0;
        for (const HostMessage& m : messages) {
            // With the three samples and seq 1, this leaves 2 and 3.
            if (m.seq <= after) continue;
            // Stopping here loses nothing, because numbers rise along the list. Of 250 new
            // messages the first reply brings 1 to 200, and a poll with seq 200 brings the rest.
            if (count == kMaxMessagesPerReply) break;
            table.row({number_text(m.seq), m.time, m.text});
            ++count;
        }
        const QString which = QStringLiteral("\"%1\" \"%2\" %3 after %4").arg(keys->at(0), keys->at(1), keys->at(2)).arg(after);
        if (count == 0) {
            // Says that nothing is new, in a row of three cells like that of a message.
            table.row({QStringLiteral("999"), QString(), QString()});
            return table.reply(QStringLiteral("no messages of %1").arg(which));
        }
        return table.reply(QStringLiteral("messages of %1: %2").arg(which).arg(count));
    }
    if (page == u"msg_upload.asp") {
        const Result<QStringList> keys = take_as_sent({"mem", "prg", "dte", "msg"});
        if (!keys) return refused_page(keys.error());
        // The text comes back in the download's reply.
        if (Status s = carried(QStringLiteral("msg"), keys->at(3)); !s) return refused_page(s.error());
        QList<HostMessage>& messages = messages_of({keys->at(0), keys->at(1), keys->at(2)});
        // Counted on from the last number, not from the list's size, since a restored list may
        // have gaps.
        const int seq = messages.isEmpty() ? 1 : messages.last().seq + 1;
        const QString which = QStringLiteral("\"%1\" \"%2\" %3").arg(keys->at(0), keys->at(1), keys->at(2));
        // 998 is the last number given out; after it every upload for this key is refused and
        // nothing is added.
        if (seq > kMaxMessageSeq) return refused_page(QStringLiteral("%1 has %2 messages").arg(which).arg(kMaxMessageSeq));
        messages.append({seq, now.time().toString(QStringLiteral("HH:mm:ss")), keys->at(3)});
        // Raised only for a stored message, so a refused upload causes no save.
        ++revision_;
        return done_page(QStringLiteral("message %1 of %2 stored").arg(seq).arg(which));
    }
    if (page == u"onfm_name.asp") {
        const Result<QStringList> keys = take_as_sent({"dte", "trd"});
        if (!keys) return refused_page(keys.error());
        PageTable table;
        // The day must match today's text exactly; for any other the table is empty, which is not
        // a refusal.
        if (keys->at(0) != today) return table.reply(QStringLiteral("no reports on %1").arg(keys->at(0)));
        for (const char16_t* name : kDemoReportNames) table.row({QString::fromUtf16(name)});
        return table.reply(QStringLiteral("report names of \"%1\"").arg(keys->at(1)));
    }
    if (page == u"onfm_data.asp") {
        const Result<QStringList> keys = take_as_sent({"dte", "trd", "fm"});
        if (!keys) return refused_page(keys.error());
        // The position of the name in the list selects the report: 0 the statistics, 1 the
        // holdings. The order of the names must therefore fit report_values().
        const auto known = std::find_if(std::begin(kDemoReportNames), std::end(kDemoReportNames),
                                        [&](const char16_t* name) { return keys->at(2) == QString::fromUtf16(name); });
        PageTable table;
        // Returns before the price is moved, so a request for an unknown report leaves the walk
        // alone.
        if (keys->at(0) != today || known == std::end(kDemoReportNames)) {
            return table.reply(QStringLiteral("no report \"%1\" on %2").arg(keys->at(2), keys->at(0)));
        }
        int columns = 0;
        const QString values = report_values(int(known - std::begin(kDemoReportNames)), columns);
        // The column count comes first, as the client needs it to cut the joined values of the
        // second row into lines.
        table.row({number_text(columns)});
        table.row({values});
        return table.reply(QStringLiteral("report \"%1\" of \"%2\"").arg(keys->at(2), keys->at(1)));
    }
    if (page == u"qup_board_wln.asp") {
        PageTable table;
        for (const SampleBulletin& b : kSampleBulletins) {
            // The board's dates have a two-digit year, unlike the day in a message key.
            table.row({now.date().addDays(-b.days_ago).toString(QStringLiteral("yyMMdd")), number_text(b.seq),
                       QString::fromUtf16(b.text)});
        }
        return table.reply(QStringLiteral("%1 bulletins").arg(std::size(kSampleBulletins)));
    }
    // Reached only with a path that serves() does not accept.
    return refused_page(QStringLiteral("no page %1").arg(path));
}

}  // namespace kavo
