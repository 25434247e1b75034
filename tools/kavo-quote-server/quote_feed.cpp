/*
 * Builds a made-up but repeatable price series per product and cuts quotes and HTML pages from it.
 * A series is created on first request from a fixed seed: first the history, then live days that
 * are generated as the clock reaches them. Each public query looks up the series, turns the clock
 * into a Moment, lets advance() bring the series to that day, and only then reads bars, because
 * forming_bar() indexes the day that advance() has generated. The walk is kept at one raw level
 * and scaled to the product's level and tick when bars are handed out.
 */
#include "kavo-quote-server/quote_feed.h"

#include "common/roc_date.h"
#include "marketdata/bar_page.h"
#include "marketdata/products.h"
#include "marketdata/sample_bars.h"
#include "marketdata/table_cells.h"

#include <QElapsedTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

namespace kavo {

namespace {

// The tick is the price step that Series::on_tick rounds to, in the same unit as level.
struct ProductPlan {
    const char* code;
    double level;  // where its walk starts
    double tick;
};

// In the order of kProducts.
constexpr ProductPlan kPlans[] = {
    {"TX", 17000, 1},    {"TE", 700, 0.05},   {"TF", 1800, 0.2}, {"MTX", 17000, 1}, {"A50", 13000, 1},
    {"DJ", 39000, 1},    {"NAS", 18000, 0.25}, {"SP", 5200, 0.25}, {"NK", 38000, 5}, {"GC", 2000, 0.1},
    {"PYS", 75, 0.01},   {"DAX", 18000, 0.5}, {"TXA", 17000, 1},
};
// plan_of() runs to kProductCount, so a shorter table would be read past its end.
static_assert(std::size(kPlans) == kProductCount);

// The sample walk moves at TX's level; other products are that walk scaled to their own.
const SampleBarPlan kWalk{};
// Live days that are generated after a long pause at most; older ones are skipped, the price
// carrying on from where it stood.
constexpr qint64 kCatchUpDays = 300;
// Completed bars kept per product: more than a bar table holds.
constexpr qsizetype kKeptBars = kBarCapacity + 4 * kFeedBarsPerDay;

// The byte lengths of head and tail are taken off the character limit in bar_page_reply(), so a
// change here changes the room for rows.
constexpr char kPageHead[] = "<html><table>\r\n";
constexpr char kPageTail[] = "</table></html>";

bool weekday(const QDate& d) { return d.dayOfWeek() <= 5; }

// Strictly after d, even when d is a weekday itself.
QDate next_weekday(QDate d) {
    do d = d.addDays(1);
    while (!weekday(d));
    return d;
}

// Whole weeks are jumped and the rest is stepped, so the cost does not grow with n. first must be
// a weekday and counts as number 0: from a Thursday, n = 7 jumps one week to the next Thursday,
// then steps over Friday to Monday.
QDate nth_weekday(const QDate& first, qint64 n) {
    QDate d = first.addDays((n / 5) * 7);
    for (qint64 i = 0; i < n % 5; ++i) d = next_weekday(d);
    return d;
}

QByteArray row_html(const FeedBar& b) {
    QByteArray row = "<tr>";
    auto cell = [&row](const QByteArray& text) { row += "<td>" + text + "</td>"; };
    cell(roc_date_text(b.date).value_or(QString()).toLatin1());
    // Padded to four digits, as 850 must read 0850.
    cell(QByteArray::number(b.time).rightJustified(4, '0'));
    for (double v : {b.open, b.high, b.low, b.close, b.change, b.volume}) cell(feed_number_text(v));
    cell(QByteArray::number(b.sequence));
    return row + "</tr>\r\n";
}

// A path of raw prices from the bar's open (step 0) to its close (the last step) that touches
// its high and low on the way, so that a forming bar ends as the completed one.
std::vector<double> tick_path(const SampleBar& bar, int ticks, std::seed_seq& seed) {
    // The generator starts anew from the seed on each call, so the same bar gives the same path
    // however often it is asked for.
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    std::vector<double> walk(size_t(ticks) + 1, 0.0);
    for (int i = 1; i <= ticks; ++i) walk[i] = walk[i - 1] + step(rng);
    double span = 0;
    for (int i = 0; i <= ticks; ++i) {
        // Taking off a linear share of the final value brings the noise to 0 at both ends, leaving
        // open and close to the trend alone. walk[ticks] changes only in the last pass, so the
        // earlier passes still subtract the original value.
        walk[i] -= walk[ticks] * i / ticks;
        span = std::max(span, std::abs(walk[i]));
    }
    // The widest swing of the noise becomes half the bar's range; the clamp below catches what
    // trend and noise together push outside it.
    const double half_range = (double(bar.high) - double(bar.low)) / 2;
    std::vector<double> path(size_t(ticks) + 1);
    for (int i = 0; i <= ticks; ++i) {
        const double trend = bar.open + (double(bar.close) - bar.open) * i / ticks;
        const double noise = span > 0 ? walk[i] / span * half_range : 0.0;
        path[i] = std::clamp(std::round(trend + noise), double(bar.low), double(bar.high));
    }
    path.front() = bar.open;
    path.back() = bar.close;
    // Both extremes go to different inner steps, so they never overwrite open or close. This needs
    // ticks >= 3: with 2 there is one inner step and the loop below would not end. The
    // constructor's lower bound on ticks_per_bar_ ensures it.
    std::uniform_int_distribution<int> inner(1, ticks - 1);
    const int high_at = inner(rng);
    int low_at = inner(rng);
    while (low_at == high_at) low_at = inner(rng);
    path[high_at] = bar.high;
    path[low_at] = bar.low;
    return path;
}

// Matches in any case. index is written only on a match; series() derives the product's seed from
// it, so reordering kPlans changes the generated prices.
const ProductPlan* plan_of(const QString& code, int* index) {
    for (int i = 0; i < kProductCount; ++i) {
        if (code.compare(QLatin1String(kPlans[i].code), Qt::CaseInsensitive) == 0) {
            *index = i;
            return &kPlans[i];
        }
    }
    return nullptr;
}

// The digit check comes before toInt(), which would also accept signs and blanks. 0000 to 2359
// pass; 2400 and 0860 do not.
std::optional<int> clock_time(const QString& text) {
    if (text.size() != 4) return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
    }
    const int hhmm = text.toInt();
    if (hhmm / 100 > 23 || hhmm % 100 > 59) return std::nullopt;
    return hhmm;
}

// The plus signs are replaced before decoding, so that an encoded %2B survives as a real plus.
QString query_value(const QString& raw) {
    QString plus_as_space = raw;
    plus_as_space.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(plus_as_space.toUtf8());
}

}  // namespace

QByteArray feed_number_text(double v) {
    // Values that six decimals would show as zero return early, which also avoids a "-0".
    if (std::abs(v) < 5e-7) return "0";
    // Fixed notation with six decimals always has a point, and that point stops the zero trimming:
    // 17000.000000 becomes "17000." and then "17000", not "17".
    QByteArray t = QByteArray::number(v, 'f', 6);
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith('.')) t.chop(1);
    return t;
}

// A row has nine cells, and one cell of the capacity is left unused.
int max_page_bars() { return std::min(kPageRowCapacity, (kBarPageCellCapacity - 1) / 9); }

Result<BarPageQuery> read_bar_page_query(const QString& query_string) {
    std::optional<QString> dte, tme, prod;
    for (const QString& pair : query_string.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        const QString name = (eq < 0 ? pair : pair.left(eq)).toLower();
        std::optional<QString>* slot = name == u"dte" ? &dte : name == u"tme" ? &tme : name == u"prod" ? &prod : nullptr;
        // The first occurrence of a repeated key wins. A key without "=" counts as present but
        // empty, so it fails later as a bad value rather than as a missing one. Unknown keys are
        // ignored.
        if (slot && !*slot) *slot = eq < 0 ? QString() : query_value(pair.mid(eq + 1));
    }
    if (!prod || prod->trimmed().isEmpty()) return fail(QStringLiteral("no prod"));
    if (!dte) return fail(QStringLiteral("no dte"));
    BarPageQuery query;
    query.product = prod->trimmed();
    // Returns before tme is looked at; date and time stay 0 and have no meaning when all is set.
    if (dte->trimmed() == u"999999") {
        query.all = true;
        return query;
    }
    const std::optional<int> date = roc_date_from_text(*dte);
    if (!date) return fail(QStringLiteral("dte \"%1\" is no date").arg(*dte));
    if (!tme) return fail(QStringLiteral("no tme"));
    const std::optional<int> time = clock_time(*tme);
    if (!time) return fail(QStringLiteral("tme \"%1\" is no hhmm").arg(*tme));
    query.date = *date;
    query.time = *time;
    return query;
}

Result<ScenarioQuery> read_scenario_query(const QString& query_string) {
    std::optional<QString> dte, tme, prod, pre, len;
    for (const QString& pair : query_string.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        const QString name = (eq < 0 ? pair : pair.left(eq)).toLower();
        std::optional<QString>* slot = name == u"dte"    ? &dte
                                       : name == u"tme"  ? &tme
                                       : name == u"prod" ? &prod
                                       : name == u"pre"  ? &pre
                                       : name == u"len"  ? &len
                                                         : nullptr;
        if (slot && !*slot) *slot = eq < 0 ? QString() : query_value(pair.mid(eq + 1));
    }
    ScenarioQuery query;
    if (!prod || prod->trimmed().isEmpty()) return fail(QStringLiteral("no prod"));
    query.product = prod->trimmed();
    // "tx5" becomes "tx", while a lone "5" stays. No code in kPlans ends in 5, so a plain code
    // loses nothing; A50 ends in 0.
    if (query.product.size() > 1 && query.product.endsWith(u'5')) query.product.chop(1);
    const std::optional<int> date = dte ? roc_date_from_text(*dte) : std::nullopt;
    if (!date) return fail(QStringLiteral("dte \"%1\" is no date").arg(dte.value_or(QString())));
    const std::optional<int> time = tme ? clock_time(*tme) : std::nullopt;
    if (!time) return fail(QStringLiteral("tme \"%1\" is no hhmm").arg(tme.value_or(QString())));
    bool pre_ok = false, len_ok = false;
    // A missing pre or len leaves its ok flag false and is refused below just like text that is no
    // number; neither has a default.
    query.pre = pre ? pre->trimmed().toInt(&pre_ok) : 0;
    query.len = len ? len->trimmed().toInt(&len_ok) : 0;
    if (!pre_ok || query.pre < 0) return fail(QStringLiteral("pre \"%1\" is no count").arg(pre.value_or(QString())));
    if (!len_ok || query.len < 0) return fail(QStringLiteral("len \"%1\" is no count").arg(len.value_or(QString())));
    query.date = *date;
    query.time = *time;
    return query;
}

// Has no sequence cell, unlike row_html(), so the two row layouts must stay separate.
QByteArray scenario_page_html(const QList<FeedBar>& bars) {
    QByteArray html = kPageHead;
    for (const FeedBar& b : bars) {
        html += "<tr>";
        auto cell = [&html](const QByteArray& text) { html += "<td>" + text + "</td>"; };
        cell(roc_date_text(b.date).value_or(QString()).toLatin1());
        cell(QByteArray::number(b.time).rightJustified(4, '0'));
        for (double v : {b.open, b.high, b.low, b.close, b.change, b.volume}) cell(feed_number_text(v));
        html += "</tr>\r\n";
    }
    return html + kPageTail;
}

QByteArray bar_page_html(const QList<FeedBar>& bars) {
    QByteArray html = kPageHead;
    for (const FeedBar& b : bars) html += row_html(b);
    return html + kPageTail;
}

// Computed afresh by moment() for each query and never stored.
struct QuoteFeed::Moment {
    qint64 day = 0;  // live day, 0 the first
    int slot = 0;    // forming bar of that day
    int tick = 1;    // steps of the forming bar done, 1 .. ticks_per_bar
};

// done holds the bars before the live day, and day_raw and day_bars hold that day in full,
// including bars the clock has not reached. Readers must therefore cut day_bars at Moment::slot. A
// day of -1 means that no live day exists yet.
struct QuoteFeed::Series {
    uint32_t seed = 0;
    double scale = 1;
    double tick = 1;
    QList<FeedBar> done;       // completed bars before the live day, oldest first
    qint64 day = -1;           // live day of day_raw
    QList<SampleBar> day_raw;  // its bars at the walk's level
    QList<FeedBar> day_bars;   // the same, completed, on the product's level
    // At the walk's raw level, not the product's, as it becomes first_price of the next generated
    // day.
    float close_before_day = 0;

    // With a tick of 0.05, a scaled price of 700.03 is 14000.6 ticks, rounds to 14001 and gives
    // 700.05.
    double on_tick(double raw) const { return std::round(raw * scale / tick) * tick; }

    FeedBar scaled(const SampleBar& raw, int sequence) const {
        // The previous close is recovered from the raw close and change and rounded by itself, so
        // that change is the difference of two prices as the product shows them. Scaling the raw
        // change directly could be a tick off.
        const double previous_close = on_tick(double(raw.close) - double(raw.change));
        FeedBar b{raw.date, raw.time, on_tick(raw.open), on_tick(raw.high), on_tick(raw.low), on_tick(raw.close),
                  0, double(raw.volume), sequence};
        // Rounded once more, as the difference of two multiples of a fractional tick carries
        // binary residue.
        b.change = std::round((b.close - previous_close) / tick) * tick;
        return b;
    }
};

// bar_seconds_ is declared before ticks_per_bar_ and so is set first, which the second initializer
// relies on. Even a one-second bar has 3 ticks, and long bars stop at 600.
QuoteFeed::QuoteFeed(QuoteFeedOptions options)
    : bar_seconds_(std::clamp(options.bar_seconds, 1, kMaxBarSeconds)),
      ticks_per_bar_(std::clamp(bar_seconds_, 3, 600)),
      clock_(std::move(options.clock)) {
    if (!clock_) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        clock_ = [timer] { return timer->elapsed(); };
    }
    // Only differences from this reading are used, so the clock's origin does not matter.
    start_ms_ = latest_ms_ = clock_();
    const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
    // For a Monday the history ends on the Friday before and the live days start that Monday; for
    // a Saturday or Sunday they start on the next Monday.
    history_last_day_ = today.addDays(-1);
    while (!weekday(history_last_day_)) history_last_day_ = history_last_day_.addDays(-1);
    first_live_day_ = next_weekday(history_last_day_);
}

QuoteFeed::~QuoteFeed() = default;

// Null for an unknown code. The Series is owned through a unique_ptr in the map, so the pointer
// stays good when other products are added.
QuoteFeed::Series* QuoteFeed::series(const QString& product_symbol) {
    int index = 0;
    const ProductPlan* plan = plan_of(product_symbol, &index);
    if (!plan) return nullptr;
    // Keyed by the table's spelling, so "tx" and "TX" share one series.
    std::unique_ptr<Series>& s = series_[QLatin1String(plan->code)];
    if (s) return s.get();
    s = std::make_unique<Series>();
    // TX walks as the demo installation's sample bars, so that its chart carries on without a seam.
    s->seed = kWalk.seed + 1009u * uint32_t(index);
    s->scale = plan->level / double(kWalk.first_price);
    s->tick = plan->tick;
    SampleBarPlan history = kWalk;
    history.last_day = history_last_day_;
    history.seed = s->seed;
    const QList<SampleBar> raw = generate_sample_bars(history);
    s->done.reserve(raw.size());
    // Completed bars carry the full tick count as their sequence, the same number a forming bar
    // reaches at its last tick.
    for (const SampleBar& b : raw) s->done.append(s->scaled(b, ticks_per_bar_));
    s->close_before_day = raw.isEmpty() ? kWalk.first_price : raw.last().close;
    return s.get();
}

QuoteFeed::Moment QuoteFeed::moment() {
    // Keeping the largest reading means time never runs backwards, so a Series is never asked for
    // a day before the one it holds.
    latest_ms_ = std::max(latest_ms_, clock_());
    const qint64 elapsed = latest_ms_ - start_ms_;
    const qint64 bar_ms = qint64(bar_seconds_) * 1000;
    const qint64 bars = elapsed / bar_ms;
    Moment at;
    at.day = bars / kFeedBarsPerDay;
    at.slot = int(bars % kFeedBarsPerDay);
    // With 10-second bars and 10 ticks, 605000 ms is 60 whole bars and 5000 ms: day 1, slot 0,
    // tick 5 + 1 = 6. The added 1 makes a bar start with its first tick done.
    at.tick = int((elapsed % bar_ms) * ticks_per_bar_ / bar_ms) + 1;
    return at;
}

// Must run before day_raw or day_bars is read. Calls within the same live day cost nothing.
void QuoteFeed::advance(Series& s, const Moment& at) {
    if (s.day == at.day) return;
    // Counts the days strictly between the held day and the wanted one. From day 10 to day 1000
    // that is 989, so the held day is set to 699 and the loop generates 700 to 1000, which is 300
    // days and the current one.
    if (at.day - s.day - 1 > kCatchUpDays) {
        if (s.day >= 0) {
            s.done.append(s.day_bars);
            s.close_before_day = s.day_raw.last().close;
        }
        s.day = at.day - kCatchUpDays - 1;
        // The held day has just been moved to done; left in place, the loop's first pass would
        // append it a second time.
        s.day_raw.clear();
        s.day_bars.clear();
    }
    while (s.day < at.day) {
        // The finished day goes to done before the next is generated, and its last raw close
        // becomes the start of the new one, so the days join up.
        if (!s.day_raw.isEmpty()) {
            s.done.append(s.day_bars);
            s.close_before_day = s.day_raw.last().close;
        }
        ++s.day;
        SampleBarPlan plan;
        plan.count = kFeedBarsPerDay;
        // Dates come from the day number, so skipped days leave a gap in the dates and later ones
        // still fall where the clock puts them.
        plan.last_day = nth_weekday(first_live_day_, s.day);
        // The day number is mixed in so that days differ; the + 1 keeps day 0 off the seed that
        // the history used.
        plan.seed = s.seed + 7919u * uint32_t(s.day + 1);
        plan.first_price = s.close_before_day;
        s.day_raw = generate_sample_bars(plan);
        s.day_bars.clear();
        for (const SampleBar& b : s.day_raw) s.day_bars.append(s.scaled(b, ticks_per_bar_));
    }
    // Drops the oldest bars, so a series that runs for long keeps a bounded size.
    if (s.done.size() > kKeptBars) s.done.remove(0, s.done.size() - kKeptBars);
}

namespace {

// The bars of one moment without copying the stored ones: completed, then the forming bar.
class BarView {
public:
    // Holds references to the two lists, so a view must not be used after the next advance() on
    // that series or beyond the series' life.
    BarView(const QList<FeedBar>& done, const QList<FeedBar>& today, int completed_today, FeedBar forming)
        : done_(done), today_(today), completed_today_(completed_today), forming_(forming) {}

    // The forming bar always counts, so a view is never empty.
    qsizetype size() const { return done_.size() + completed_today_ + 1; }
    const FeedBar& operator[](qsizetype i) const {
        // With 3 stored bars and 2 completed today, indexes 0 to 2 read done_, 3 and 4 read
        // today_, and 5 is the forming bar.
        if (i < done_.size()) return done_[i];
        i -= done_.size();
        return i < completed_today_ ? today_[i] : forming_;
    }
    // The first bar at or after (date, time).
    qsizetype lower_bound(int date, int time) const {
        // Relies on the three parts together being oldest first. Gives size() when every bar is
        // earlier, which callers must check before indexing.
        qsizetype lo = 0, hi = size();
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            const FeedBar& b = (*this)[mid];
            if (b.date < date || (b.date == date && b.time < time)) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    }

private:
    const QList<FeedBar>& done_;
    const QList<FeedBar>& today_;
    int completed_today_;
    FeedBar forming_;
};

}  // namespace

FeedBar QuoteFeed::forming_bar(const Series& s, const Moment& at) const {
    const SampleBar& raw = s.day_raw[at.slot];
    // Day and slot are part of the seed, so each bar has its own path and queries at different
    // ticks see the same one. High and low can therefore only widen as the bar forms.
    std::seed_seq seed{s.seed, uint32_t(at.day), uint32_t(at.slot)};
    const std::vector<double> path = tick_path(raw, ticks_per_bar_, seed);
    // One past the current tick, so the range covers step 0, the open, up to and including
    // at.tick.
    const auto seen_end = path.begin() + at.tick + 1;
    SampleBar forming = raw;
    forming.high = float(*std::max_element(path.begin(), seen_end));
    forming.low = float(*std::min_element(path.begin(), seen_end));
    forming.close = float(path[at.tick]);
    // raw.close less raw.change is the previous close; the change is measured from it to the price
    // of this tick.
    forming.change = float(path[at.tick] - (double(raw.close) - double(raw.change)));
    // Volume grows in proportion to the ticks: 300 at tick 3 of 10 shows 90, and the last tick
    // shows it whole.
    forming.volume = float(std::round(double(raw.volume) * at.tick / ticks_per_bar_));
    return s.scaled(forming, at.tick);
}

std::optional<FeedBar> QuoteFeed::latest_bar(const QString& product_symbol) {
    Series* s = series(product_symbol);
    if (!s) return std::nullopt;
    const Moment at = moment();
    advance(*s, at);
    return forming_bar(*s, at);
}

std::optional<FeedQuote> QuoteFeed::latest_quote(const QString& product_symbol) {
    Series* s = series(product_symbol);
    if (!s) return std::nullopt;
    const Moment at = moment();
    advance(*s, at);
    FeedQuote quote;
    quote.bar = forming_bar(*s, at);
    // Stops before at.slot, whose share so far is added from the forming bar instead of its
    // completed volume.
    for (int i = 0; i < at.slot; ++i) quote.day_volume += s->day_bars[i].volume;
    quote.day_volume += quote.bar.volume;
    // The ticks spread over the bar's five minutes, the first at its start.
    const int end_minutes = (quote.bar.time / 100) * 60 + quote.bar.time % 100;
    // A bar ending 0850 starts at 525 minutes, or 31500 s. Tick 6 of 10 adds 5 * 300 / 10 = 150 s,
    // which gives 84730. The last tick stays short of the bar's end.
    const int seconds = (end_minutes - 5) * 60 + (at.tick - 1) * 300 / ticks_per_bar_;
    quote.clock = (seconds / 3600) * 10000 + (seconds / 60 % 60) * 100 + seconds % 60;
    return quote;
}

QList<FeedBar> QuoteFeed::bars(const QString& product_symbol) {
    Series* s = series(product_symbol);
    if (!s) return {};
    const Moment at = moment();
    advance(*s, at);
    QList<FeedBar> all = s->done;
    // The rest of day_bars lies ahead of the clock and must not be given out.
    all.append(s->day_bars.mid(0, at.slot));
    all.append(forming_bar(*s, at));
    return all;
}

BarPageReply QuoteFeed::bar_page_reply(const QString& query_string) {
    BarPageReply reply;
    const Result<BarPageQuery> query = read_bar_page_query(query_string);
    Series* s = query ? series(query->product) : nullptr;
    if (!s) {
        reply.html = bar_page_html({});
        reply.refusal = query ? QStringLiteral("unknown product \"%1\"").arg(query->product) : query.error();
        return reply;
    }
    const Moment at = moment();
    advance(*s, at);
    const BarView view(s->done, s->day_bars, at.slot, forming_bar(*s, at));

    // sizeof counts the literal's closing null, hence the - 1 for each.
    const qsizetype room = kBarPageCharacterLimit - qsizetype(sizeof kPageHead - 1) - qsizetype(sizeof kPageTail - 1);
    const int most = max_page_bars();
    QList<QByteArray> rows;
    qsizetype used = 0;
    // False ends the caller's loop at the first row that does not fit. Skipping it and trying
    // others would leave a hole in the page.
    auto take = [&](qsizetype i) {
        QByteArray row = row_html(view[i]);
        if (rows.size() >= most || used + row.size() > room) return false;
        used += row.size();
        rows.append(std::move(row));
        return true;
    };
    if (query->all) {
        // Walks back from the forming bar, so that the oldest bars are the ones left out; the rows
        // are turned round afterwards.
        for (qsizetype i = view.size() - 1; i >= 0 && take(i); --i) {
        }
        std::reverse(rows.begin(), rows.end());
    } else {
        for (qsizetype i = view.lower_bound(query->date, query->time); i < view.size() && take(i); ++i) {
        }
    }
    reply.html = kPageHead;
    reply.html.reserve(used + qsizetype(sizeof kPageTail));
    for (const QByteArray& row : rows) reply.html += row;
    reply.html += kPageTail;
    reply.bar_count = int(rows.size());
    return reply;
}

BarPageReply QuoteFeed::scenario_page_reply(const QString& query_string) {
    BarPageReply reply;
    const Result<ScenarioQuery> query = read_scenario_query(query_string);
    // The product is checked first, so an unknown one and a malformed query both end in the empty
    // table below.
    QList<FeedBar> all = query && series(query->product) ? bars(query->product) : QList<FeedBar>{};
    if (!query || all.isEmpty()) {
        reply.html = scenario_page_html({});
        reply.refusal = query ? QStringLiteral("unknown product \"%1\"").arg(query->product) : query.error();
        return reply;
    }
    all.removeLast();  // the forming bar is no bar of a replay yet
    const auto start = std::lower_bound(all.cbegin(), all.cend(), std::pair{query->date, query->time},
                                        [](const FeedBar& b, const std::pair<int, int>& at) {
                                            return std::pair{b.date, b.time} < at;
                                        });
    const qsizetype from = start - all.cbegin();
    // Cut off at the oldest bar: with the start at index 100, pre 30 and len 20 take 70 to 119,
    // while pre 200 would begin at 0.
    qsizetype first = std::max<qsizetype>(0, from - query->pre);
    const qsizetype end = std::min<qsizetype>(all.size(), from + query->len);
    // Too many for one page: the bars before the start give way first.
    first = std::max(first, end - kMaxScenarioBars);
    // A start after the newest completed bar gives nothing, even if pre asks for bars that exist
    // before it.
    const QList<FeedBar> taken = from < all.size() ? all.mid(first, end - first) : QList<FeedBar>{};
    reply.html = scenario_page_html(taken);
    reply.bar_count = int(taken.size());
    if (taken.isEmpty()) reply.refusal = QStringLiteral("no bars from %1 %2 on").arg(query->date).arg(query->time);
    return reply;
}

}  // namespace kavo
