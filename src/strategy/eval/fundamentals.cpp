#include "strategy/eval/fundamentals.h"

#include "common/basic_number.h"
#include "common/roc_date.h"
#include "platform/database.h"
#include "platform/virtual_drive.h"
#include "strategy/eval/calc_frame.h"

#include <cmath>

namespace kavo {

namespace {

// The ladder's tick at a price: going up a boundary price takes the band above it, going down
// the band below it, so that a step never jumps over a level.
double tick_up(double p) {
    if (p < 10) return 0.01;
    if (p < 50) return 0.05;
    if (p < 100) return 0.1;
    if (p < 500) return 0.5;
    return 1;
}
double tick_down(double p) {
    if (p <= 10) return 0.01;
    if (p <= 50) return 0.05;
    if (p <= 100) return 0.1;
    if (p <= 500) return 0.5;
    return 1;
}
// The small lift keeps a sum such as 9.99 + 0.01 from falling a cent short of 10.00.
double cut_to_cents(double p) { return std::floor((p + 0.001) * 100) / 100; }

// The lookups pass the data base's own text on and keep its kind, so that the run's failure
// line says which file failed and why.
Error lookup_error(const QString& what, const Error& cause) { return Error{what + QStringLiteral(": ") + cause.message, cause.kind}; }

class InstalledReferenceData final : public ReferenceData {
public:
    InstalledReferenceData(const DriveMapper& drives, QString base_folder, QString db_key)
        : drives_(drives), base_folder_(std::move(base_folder)), db_key_(std::move(db_key)) {}

    Result<std::optional<float>> trade_concentration(const QString& stock_symbol, double price) const override {
        Result<db::Database> comb = open(QStringLiteral("comb.fan"));
        if (!comb) return comb.failure();
        // The column holds singles: 9.99 is stored as 9.98999977..., so both sides compare in
        // whole cents.
        Result<db::Statement> select = comb->prepare(
            QStringLiteral("SELECT wt FROM pres WHERE stk_no = ? AND round(price * 100) = ? ORDER BY rowid LIMIT 1"));
        if (!select) return select.failure();
        select->bind(1, stock_symbol).bind(2, qint64(std::llround(price * 100)));
        Result<bool> row = select->step();
        if (!row) return row.failure();
        if (!*row) return std::optional<float>();
        const std::optional<double> weight = select->number(0);
        if (!weight) return run_error(RunFault::TypeMismatch, QStringLiteral("pres.wt of %1 at %2 is no number").arg(stock_symbol).arg(price));
        return std::optional<float>(calc::single(*weight));
    }

    Result<std::vector<float>> index_changes(const QString& date_bound, int rows) const override {
        Result<db::Database> user = open(QStringLiteral("user.fan"));
        if (!user) return user.failure();
        Result<QString> table = db::quoted_identifier(QStringLiteral("000"));
        if (!table) return table.failure();
        Result<db::Statement> select = user->prepare(
            QStringLiteral("SELECT stk_diff FROM %1 WHERE stk_date <= ? ORDER BY stk_date DESC LIMIT ?").arg(*table));
        if (!select) return select.failure();
        select->bind(1, date_bound).bind(2, qint64(rows < 0 ? -1 : rows));  // SQLite reads a negative limit as none
        std::vector<float> changes;
        for (;;) {
            Result<bool> row = select->step();
            if (!row) return row.failure();
            if (!*row) break;
            const std::optional<double> change = select->number(0);
            if (!change) return run_error(RunFault::TypeMismatch, QStringLiteral("000.stk_diff is no number"));
            changes.push_back(calc::single(*change));
        }
        return changes;
    }

    Result<std::optional<float>> share_capital(const QString& stock_symbol) const override {
        Result<db::Database> comb = open(QStringLiteral("comb.fan"));
        if (!comb) return comb.failure();
        Result<db::Statement> select = comb->prepare(QStringLiteral("SELECT fd1 FROM profile WHERE stk_no = ? LIMIT 1"));
        if (!select) return select.failure();
        select->bind(1, stock_symbol);
        Result<bool> row = select->step();
        if (!row) return row.failure();
        if (!*row) return std::optional<float>();
        const std::optional<double> capital = select->number(0);
        if (!capital) return run_error(RunFault::TypeMismatch, QStringLiteral("profile.fd1 of %1 is no number").arg(stock_symbol));
        return std::optional<float>(calc::single(*capital));
    }

    Result<std::vector<RevenueMonth>> revenue_months(const QString& stock_symbol, int month_bound, int rows) const override {
        Result<db::Database> comb = open(QStringLiteral("comb.fan"));
        if (!comb) return comb.failure();
        // The months compare as numbers: as text a year of three digits ("11503") would sort
        // before one of two ("9912").
        Result<db::Statement> select = comb->prepare(QStringLiteral(
            "SELECT incm_this, total_year, rate_mon, rate_year, rate_total FROM report1 WHERE stk_no = ? AND "
            "CAST(stk_ym AS INTEGER) <= ? ORDER BY CAST(stk_ym AS INTEGER) DESC, rowid LIMIT ?"));
        if (!select) return select.failure();
        select->bind(1, stock_symbol).bind(2, qint64(month_bound)).bind(3, qint64(rows));
        std::vector<RevenueMonth> months;
        for (;;) {
            Result<bool> row = select->step();
            if (!row) return row.failure();
            if (!*row) break;
            RevenueMonth month;
            for (int i = 0; i < kRevenueItems; ++i) month.items[size_t(i)] = select->number(i);
            months.push_back(month);
        }
        return months;
    }

private:
    Result<db::Database> open(const QString& file) const {
        const QString windows_path = base_folder_ + QLatin1Char('\\') + file;
        Result<QString> host = drives_.host_path(windows_path);
        if (!host) return host.failure();
        return db::Database::open(*host, db_key_, db::Database::Mode::Existing, windows_path);
    }

    const DriveMapper& drives_;
    const QString base_folder_;
    const QString db_key_;
};

}  // namespace

double concentration_price(double price, int n) {
    double p = price;
    for (int i = 0; i < -n; ++i) p = cut_to_cents(p + tick_up(p));
    for (int i = 0; i < n; ++i) p = cut_to_cents(p - tick_down(p));
    return p;
}

Result<float> read_trade_concentration(const StrategyRuntime& rt, int n) {
    if (!rt.reference_data) return 0.0f;
    const double close = rt.windows.long_window(LongWindow::Day).at(kNewestPosition, calc::kClose);
    Result<std::optional<float>> weight = rt.reference_data->trade_concentration(rt.stock_symbol, concentration_price(close, n));
    if (!weight) return lookup_error(QStringLiteral("trade concentration"), weight.failure());
    return weight->value_or(0.0f);
}

Result<float> read_index_change(const StrategyRuntime& rt, int n) {
    if (!rt.reference_data) return 0.0f;
    // The bar's own day bounds the rows, written as the date column writes dates; a bar without
    // a date bounds them by the empty text, which selects no dated row.
    const QString bound = roc_date_text(int(rt.evaluated_bar_date)).value_or(QString());
    Result<std::vector<float>> changes = rt.reference_data->index_changes(bound, n < 0 ? -1 : n + 1);
    if (!changes) return lookup_error(QStringLiteral("index change"), changes.failure());
    if (changes->empty()) return 0.0f;
    // A row beyond the selection, and the "#" offset that names no row, take the oldest one.
    return n >= 0 && size_t(n) < changes->size() ? (*changes)[size_t(n)] : changes->back();
}

Result<float> read_share_capital(const StrategyRuntime& rt) {
    if (!rt.reference_data) return 0.0f;
    Result<std::optional<float>> capital = rt.reference_data->share_capital(rt.stock_symbol);
    if (!capital) return lookup_error(QStringLiteral("share capital"), capital.failure());
    return capital->value_or(0.0f);
}

int revenue_month_bound(int bar_date) {
    int year = bar_date / 10000;
    int month = bar_date / 100 % 100 - (bar_date % 100 < 21 ? 2 : 1);
    if (month < 1) {
        month += 12;
        --year;
    }
    return year * 100 + month;
}

Result<float> read_monthly_revenue(const StrategyRuntime& rt, int months_back, std::optional<RevenueItem> item) {
    if (months_back < 1 || !rt.reference_data) return 0.0f;
    Result<std::vector<RevenueMonth>> months =
        rt.reference_data->revenue_months(rt.stock_symbol, revenue_month_bound(int(rt.evaluated_bar_date)), months_back);
    if (!months) return lookup_error(QStringLiteral("monthly revenue"), months.failure());
    if (!item) return 0.0f;
    static const char* const kColumns[kRevenueItems] = {"incm_this", "total_year", "rate_mon", "rate_year", "rate_total"};
    const QLatin1String column(kColumns[int(*item)]);
    const bool scaled = *item == RevenueItem::Revenue || *item == RevenueItem::YearTotal;
    float value = 0.0f;
    // Every month up to the one asked for is read, so that a cell that is no number fails the
    // run wherever it lies, and the oldest month stands in when there are fewer.
    for (const RevenueMonth& month : *months) {
        const std::optional<double> cell = month.items[size_t(*item)];
        if (!cell) return run_error(RunFault::TypeMismatch, QStringLiteral("report1.%1 is no number").arg(column));
        const std::optional<float> single = checked_single(scaled ? *cell / 100000 : *cell);
        if (!single) return run_error(RunFault::Overflow, QStringLiteral("report1.%1 %2 does not fit a single").arg(column, double_text(*cell)));
        value = *single;
    }
    return value;
}

std::unique_ptr<ReferenceData> installed_reference_data(const DriveMapper& drives, QString base_folder, QString db_key) {
    return std::make_unique<InstalledReferenceData>(drives, std::move(base_folder), std::move(db_key));
}

}  // namespace kavo
