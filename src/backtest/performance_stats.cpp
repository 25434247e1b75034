/*
 * Turns closed trades into 25 figures for all, long and short trades, and the figures into texts
 * and spreadsheet numbers. compute_statistics picks the rows of a kind and month and hands them to
 * run_pass, which gathers totals, streaks and overlapping positions in one loop and derives
 * averages, ratios and percentages afterwards. The figure number ties the parts together: it
 * indexes the results, the captions and the forms that decide how a value is shown.
 */
#include "backtest/performance_stats.h"

#include "common/basic_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace kavo {

namespace {

// Indexed by figure number, so the order must follow the enum in namespace figure; the empty first
// entry keeps index and number equal.
constexpr std::array<FigureInfo, kStatsFigures + 1> kFigures{{
    {u"", FigureForm::whole},
    {u"總淨利金額", FigureForm::money},
    {u"總淨利點數", FigureForm::decimal},
    {u"總獲利金額", FigureForm::money},
    {u"總獲利點數", FigureForm::decimal},
    {u"總虧損金額", FigureForm::money},
    {u"總虧損點數", FigureForm::decimal},
    {u"交易次數", FigureForm::whole},
    {u"獲利次數", FigureForm::whole},
    {u"虧損次數", FigureForm::whole},
    {u"獲利交易百分比", FigureForm::percent},
    {u"最大連續獲利點數", FigureForm::decimal},
    {u"最大連續虧損點數", FigureForm::decimal},
    {u"最大連續獲利次數", FigureForm::whole},
    {u"最大連續虧損次數", FigureForm::whole},
    {u"平均每次交易點數", FigureForm::decimal},
    {u"平均每次獲利點數", FigureForm::decimal},
    {u"平均每次虧損點數", FigureForm::decimal},
    {u"平均盈虧比例", FigureForm::decimal},
    {u"總淨利百分比", FigureForm::percent},
    {u"總獲利百分比", FigureForm::percent},
    {u"總虧損百分比", FigureForm::percent},
    {u"最大部位口數", FigureForm::whole},
    {u"總口數", FigureForm::whole},
    {u"獲利因子", FigureForm::decimal},
    {u"資金需求量", FigureForm::money},
}};

Result<float> read_setting(const QString& text, const char16_t* label) {
    const std::optional<double> v = read_number(text);
    const std::optional<float> single = v ? checked_single(*v) : std::nullopt;
    if (!single)
        return fail(QStringLiteral("%1不是數字：\"%2\"").arg(QString::fromUtf16(label), text), ErrorKind::InvalidArgument);
    return *single;
}

// A run of winning or of losing rows.
struct Run {
    float sum = 0;
    int32_t count = 0;
};

// The rows open at one exit bar; bar 0 marks a free place.
struct ExitPlace {
    int32_t bar = 0;
    int32_t count = 0;
};

// One pass over the rows of one kind, into f[1..25].
Status run_pass(const std::vector<const BacktestTrade*>& rows, const StatsSettings& s,
                std::array<double, kStatsFigures + 1>& f) {
    using namespace figure;
    Run win;
    Run loss;
    // A place counts the rows entered no later than its exit bar, starting with the row that took
    // the place; the highest count becomes figure 22. With rows in 5 out 10, in 7 out 12 and in 11
    // out 15, place 10 reaches 2 and is freed by the third row, since 10 < 11; place 12 then
    // reaches 2 and place 15 reaches 1, so the figure is 2.
    std::array<ExitPlace, 10> places{};
    double& max_lots = f[max_position_lots];
    const auto offer = [&](ExitPlace& p) { max_lots = std::max(max_lots, double(p.count)); };
    // Points and count are separate maxima and may come from different runs: a win of 30, a loss,
    // then wins of 5, 5 and 5 give 30 points and 3 trades.
    const auto end_win = [&] {
        if (win.count == 0) return;
        f[max_win_streak_points] = std::max(f[max_win_streak_points], double(win.sum));
        f[max_win_streak_count] = std::max(f[max_win_streak_count], double(win.count));
        win = {};
    };
    const auto end_loss = [&] {
        if (loss.count == 0) return;
        f[max_loss_streak_points] = std::min(f[max_loss_streak_points], double(loss.sum));
        f[max_loss_streak_count] = std::max(f[max_loss_streak_count], double(loss.count));
        loss = {};
    };

    for (const BacktestTrade* r : rows) {
        const std::optional<float> net =
            checked_single(double(r->profit) - double(r->qty) * double(s.cost_per_lot));
        if (!net) return fail(QStringLiteral("交易 %1 的淨點數超出範圍").arg(r->seq), ErrorKind::Overflow);
        const float n = *net;
        f[net_profit_points] += n;
        f[trade_count] += 1;
        f[total_lots] += r->qty;

        // Only ten exit bars are followed at once; an eleventh goes unrecorded.
        const int32_t x = r->out_k;
        const double e = r->in_k;
        // An out_k of 0 equals the mark of a free place and so is not followed. The search comes
        // before the counting loop, so a place freed by this row can first serve the next one.
        if (std::none_of(places.begin(), places.end(), [&](const ExitPlace& p) { return p.bar == x; })) {
            auto free = std::find_if(places.begin(), places.end(), [](const ExitPlace& p) { return p.bar == 0; });
            if (free != places.end()) free->bar = x;
        }
        for (ExitPlace& p : places) {
            if (p.bar == 0) continue;
            if (double(p.bar) >= e) {
                ++p.count;
            } else {
                offer(p);
                p = {};
            }
        }

        // A net of exactly 0 takes neither branch: it counts as a trade but neither joins a run
        // nor ends one.
        if (n > 0) {
            f[gross_profit_points] += n;
            f[winning_trades] += 1;
            // Streak sums are rounded to single precision after each addition, while the totals in
            // f add up in double, so the two can differ in the last digits even when one run
            // covers all rows.
            win.sum = to_single(double(win.sum) + double(n));
            ++win.count;
            end_loss();
        } else if (n < 0) {
            f[gross_loss_points] += n;
            f[losing_trades] += 1;
            loss.sum = to_single(double(loss.sum) + double(n));
            ++loss.count;
            end_win();
        }
    }
    // A run ends when a row of the opposite sign arrives, so the last one is still open here, as
    // are places that no later row has freed.
    end_loss();
    end_win();
    for (ExitPlace& p : places) {
        if (p.bar != 0) offer(p);
    }

    const double M = s.money_per_point;
    const double G = s.margin;
    f[net_profit_money] = f[net_profit_points] * M;
    f[gross_profit_money] = f[gross_profit_points] * M;
    f[gross_loss_money] = f[gross_loss_points] * M;
    // floor goes toward minus infinity, so a loss average grows in size: -10 points over 3 trades
    // give -3.3334. The averages must be set before the ratio, which divides them as already cut
    // to four decimals: 5 / 3.3334 gives 1.4999, not 1.5. Without trades they stay 0.
    if (f[trade_count] > 0) f[avg_trade_points] = std::floor(f[net_profit_points] / f[trade_count] * 10000) / 10000;
    if (f[winning_trades] > 0) f[avg_win_points] = std::floor(f[gross_profit_points] / f[winning_trades] * 10000) / 10000;
    if (f[losing_trades] > 0) f[avg_loss_points] = std::floor(f[gross_loss_points] / f[losing_trades] * 10000) / 10000;
    if (f[avg_loss_points] != 0)
        f[win_loss_ratio] = std::floor(f[avg_win_points] / std::abs(f[avg_loss_points]) * 10000) / 10000;
    // Leaves a percentage cut to two decimals: 12345 on a margin of 100000 gives floor(1234.5) /
    // 100 = 12.34. G must not be 0, which StatsSettings::read ensures for settings it returns.
    f[net_profit_pct] = std::floor(f[net_profit_money] / G * 10000) / 100;
    f[gross_profit_pct] = std::floor(f[gross_profit_money] / G * 10000) / 100;
    f[gross_loss_pct] = std::floor(f[gross_loss_money] / G * 10000) / 100;
    f[capital_required] = std::abs(f[max_loss_streak_points]) * M + G;
    // Without rows the win rate is 100, and without losing points the profit factor is 100;
    // neither case reaches its division by zero.
    f[win_rate_pct] = f[trade_count] == 0 ? 100 : std::floor(f[winning_trades] / f[trade_count] * 10000) / 100;
    f[profit_factor] =
        f[gross_loss_points] == 0 ? 100 : std::floor(f[gross_profit_points] / std::abs(f[gross_loss_points]) * 100) / 100;
    return {};
}

// As read_perform_rows returns it, a signal has a profit of 0 and would count as a trade that lost
// its costs, so a single one refuses the whole list.
Status refuse_signals(const std::vector<BacktestTrade>& rows) {
    if (std::any_of(rows.begin(), rows.end(), [](const BacktestTrade& r) { return r.signal; }))
        return fail(QStringLiteral("回測資料是訊號評估的訊號，不是交易"), ErrorKind::InvalidArgument);
    return {};
}

}  // namespace

const std::array<FigureInfo, kStatsFigures + 1>& figure_table() { return kFigures; }

Result<StatsSettings> StatsSettings::read(const QString& margin, const QString& money_per_point,
                                          const QString& cost_per_lot) {
    StatsSettings s;
    Result<float> g = read_setting(margin, u"每口保證金");
    if (!g) return g.failure();
    Result<float> m = read_setting(money_per_point, u"每一點金額");
    if (!m) return m.failure();
    Result<float> c = read_setting(cost_per_lot, u"預設交易手續費用");
    if (!c) return c.failure();
    if (*g == 0) return fail(QStringLiteral("每口保證金不可為 0"), ErrorKind::InvalidArgument);
    s.margin = *g;
    s.money_per_point = *m;
    s.cost_per_lot = *c;
    return s;
}

Result<PerformanceStats> compute_statistics(const std::vector<BacktestTrade>& rows, const StatsSettings& settings,
                                            const QString& month) {
    if (Status ok = refuse_signals(rows); !ok) return ok.failure();
    double first = 0;
    double last = 0;
    const bool all_months = month == QStringView(kAllMonths);
    if (!all_months) {
        const std::optional<double> lo = read_number(month + QStringLiteral("01"));
        const std::optional<double> hi = read_number(month + QStringLiteral("31"));
        if (!lo || !hi) return fail(QStringLiteral("月份不對：\"%1\"").arg(month), ErrorKind::InvalidArgument);
        first = *lo;
        last = *hi;
    }

    PerformanceStats stats;
    // Streaks depend on the rows a pass sees: two long wins with a short loss between them are one
    // run in the long pass but two in the pass over all trades. A failure in one pass discards the
    // figures of the others.
    for (int kind = 0; kind < kStatsKinds; ++kind) {
        std::vector<const BacktestTrade*> pass;
        for (const BacktestTrade& r : rows) {
            if (kind == long_trades && r.kind != 1) continue;
            if (kind == short_trades && r.kind != -1) continue;
            if (!all_months && (double(r.out_date) < first || double(r.out_date) > last)) continue;
            pass.push_back(&r);
        }
        if (Status ok = run_pass(pass, settings, stats.values[kind]); !ok) return ok.failure();
    }
    return stats;
}

QString figure_text(int fig, double value) {
    const FigureForm form = kFigures[fig].form;
    if (form == FigureForm::whole) return format_number(value, QStringLiteral("###,###,##0"));
    const QString text = format_number(value, QStringLiteral("###,###,##0.00"));
    if (form == FigureForm::money) return QLatin1Char('$') + text;
    if (form == FigureForm::percent) return text + QLatin1Char('%');
    return text;
}

QString figure_number_format(FigureForm form) {
    switch (form) {
    case FigureForm::whole: return QStringLiteral("#,##0");
    case FigureForm::decimal: return QStringLiteral("#,##0.00");
    case FigureForm::money: return QStringLiteral("$#,##0.00");
    case FigureForm::percent: return QStringLiteral("0.00%");
    }
    return QString();
}

// The format leaves out the commas and signs of figure_text so that the text can be read back: a
// money figure of 1234.5 passes through "1234.50".
double figure_sheet_number(int fig, double value) {
    const FigureForm form = kFigures[fig].form;
    // Rounded by the rule of the texts, so that the number and the text never differ in a digit;
    // a percentage read as the decimal number of its hundredths, as 0.4237 for "42.37%".
    const QString shown = format_number(value, form == FigureForm::whole ? QStringLiteral("0") : QStringLiteral("0.00"));
    return read_number(form == FigureForm::percent ? shown + QStringLiteral("E-2") : shown).value_or(value);
}

PerformanceTexts performance_texts(const PerformanceStats& stats) {
    PerformanceTexts texts;
    for (int kind = 0; kind < kStatsKinds; ++kind) {
        for (int fig = 1; fig <= kStatsFigures; ++fig) texts[kind][fig] = figure_text(fig, stats.at(kind, fig));
    }
    return texts;
}

// 1150202 gives 11502 and 991231 gives 9912. A float holds seven-digit dates exactly, and the text
// is trimmed because its length decides the cut.
QString month_key(float out_date) {
    const QString text = single_text(out_date).trimmed();
    return text.left(text.size() == 7 ? 5 : 4);
}

Result<QStringList> month_keys(const std::vector<BacktestTrade>& rows) {
    if (Status ok = refuse_signals(rows); !ok) return ok.failure();
    QStringList keys;
    for (const BacktestTrade& r : rows) {
        const QString key = month_key(r.out_date);
        // Compares with the previous key alone, so a month that comes back gets another key:
        // closes in 11501, 11502 and 11501 give three.
        if (!keys.isEmpty() && keys.back() == key) continue;
        if (keys.size() == kMonthButtonKeys)
            return fail(QStringLiteral("交易的月份超過 %1 個").arg(kMonthButtonKeys), ErrorKind::Subscript);
        keys.push_back(key);
    }
    return keys;
}

}  // namespace kavo
