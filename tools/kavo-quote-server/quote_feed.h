#pragma once
// A stand-in for the server hosts of the bar pages: per product a reproducible series of
// five-minute bars, whose days after the history are released over real time at a quicker pace,
// and the pages the workstation asks for. One thread asks it; it holds no sockets.

#include "common/result.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kavo {

inline constexpr int kFeedBarsPerDay = 60;  // ending 08:50 .. 13:45
inline constexpr int kMaxBarSeconds = 3600;

// One bar as a page reports it, prices on the product's tick.
struct FeedBar {
    int date = 0;  // ROC yyymmdd
    int time = 0;  // hhmm at the bar's end
    double open = 0, high = 0, low = 0, close = 0;
    double change = 0;  // close against the previous day's last close
    double volume = 0;
    int sequence = 0;   // grows while the bar forms; a completed bar has ticks_per_bar()
};

// The latest quote of a product: its forming bar, the day's volume so far and the quote's time.
struct FeedQuote {
    FeedBar bar;
    double day_volume = 0;  // the day's completed bars and the forming one
    int clock = 0;          // hhmmss, inside the forming bar's five minutes
};

struct QuoteFeedOptions {
    int bar_seconds = 10;  // real seconds per live five-minute bar, 1 .. kMaxBarSeconds
    // The history ends on the weekday before this day, as a new installation's sample bars do,
    // and the live days start on the weekday after the history. Invalid: the system date.
    QDate today;
    // Milliseconds from any origin. Empty: a monotonic clock. A clock that goes back holds still.
    std::function<qint64()> clock;
};

// A number as the pages and the DDE items write it: plain decimal, without exponent, thousands
// separators or trailing zeros.
QByteArray feed_number_text(double v);

// The most bars one page carries: beyond it the workstation refuses the whole page (its cell,
// row and character limits).
int max_page_bars();

// A request's keys: all bars ("dte=999999"), or those from (date, time) on.
struct BarPageQuery {
    QString product;
    bool all = false;
    int date = 0;  // ROC yyymmdd
    int time = 0;  // hhmm
};

// The keys of "dte=..&tme=..&prod=..&NoCache=..&dmp=..", percent-decoded, names in any case.
// Fails on a missing key, a date that the date codec does not read, or a time that is not
// four digits of a clock time (tme is not needed with dte=999999).
Result<BarPageQuery> read_bar_page_query(const QString& query_string);

// The page holding the bars, one table row of nine cells each.
QByteArray bar_page_html(const QList<FeedBar>& bars);

// test712.asp's keys: the practice scenario of `pre` bars before (date, time) and `len` bars from
// it on. The product may carry the five-minute suffix ("tx5").
struct ScenarioQuery {
    QString product;
    int date = 0;  // ROC yyymmdd
    int time = 0;  // hhmm
    int pre = 0;
    int len = 0;
};
Result<ScenarioQuery> read_scenario_query(const QString& query_string);

// The most bars a scenario page carries: the workstation reads at most 40000 cells, the one
// after the last bar among them.
inline constexpr int kMaxScenarioBars = (40000 - 1) / 8;

// The scenario page: one table row of eight cells a bar (date, time, open, high, low, close,
// change, volume), oldest first.
QByteArray scenario_page_html(const QList<FeedBar>& bars);

struct BarPageReply {
    QByteArray html;
    int bar_count = 0;
    QString refusal;  // why the table is empty, for the log; empty when the query was sound
};

class QuoteFeed {
public:
    explicit QuoteFeed(QuoteFeedOptions options = {});
    ~QuoteFeed();
    QuoteFeed(const QuoteFeed&) = delete;
    QuoteFeed& operator=(const QuoteFeed&) = delete;

    // The page for a request's query. An unknown product or a malformed query gives an empty
    // table. All bars are the newest that fit one page; bars from a given one are the oldest that
    // fit, so that a client asking on from its last bar catches up without a gap.
    BarPageReply bar_page_reply(const QString& query_string);
    // The scenario of a test712.asp query from the completed bars; fewer bars when the series
    // holds fewer around the start, none for a start after the newest completed bar.
    BarPageReply scenario_page_reply(const QString& query_string);

    // Every bar of a product at the clock's moment, oldest first, the forming bar last; empty for
    // a code that is not one of the thirteen.
    QList<FeedBar> bars(const QString& product_symbol);
    // The last of those, the forming bar, without copying the others.
    std::optional<FeedBar> latest_bar(const QString& product_symbol);
    // The forming bar as a quote program shows it, tick by tick.
    std::optional<FeedQuote> latest_quote(const QString& product_symbol);

    QDate history_last_day() const { return history_last_day_; }
    QDate first_live_day() const { return first_live_day_; }
    int bar_seconds() const { return bar_seconds_; }
    // Steps of a forming bar: about one a second.
    int ticks_per_bar() const { return ticks_per_bar_; }

private:
    struct Series;
    struct Moment;

    Series* series(const QString& product_symbol);
    Moment moment();
    void advance(Series& s, const Moment& at);
    FeedBar forming_bar(const Series& s, const Moment& at) const;

    int bar_seconds_;
    int ticks_per_bar_;
    QDate history_last_day_;
    QDate first_live_day_;
    std::function<qint64()> clock_;
    qint64 start_ms_ = 0;
    qint64 latest_ms_ = 0;
    std::map<QString, std::unique_ptr<Series>> series_;
};

}  // namespace kavo
