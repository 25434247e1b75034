/*
 * Builds a throwaway installation for back-test tests and reads back what a run leaves in it.
 * Set-up makes a drive root in a temporary folder, a history and a working database, and one
 * engine that serves the whole test, so a second run meets the state left by the first. A test
 * stores bars, then hands over program words, which are written to a program file and run with the
 * shared request. Helpers then fetch the result rows, the debug text and single bars.
 */
#include "backtest_fixture.h"

#include "common/code_page.h"
#include "common/text_file.h"
#include "install/installation.h"
#include "marketdata/history_tables.h"
#include "platform/item_file.h"
#include "strategy/program/program_file.h"

#include <QDir>
#include <QFile>
#include <iomanip>

namespace kavo {

// Googletest finds this by argument-dependent lookup, so it stays in the namespace of
// BacktestTrade. Nine significant digits are enough to tell any two floats apart.
void PrintTo(const BacktestTrade& r, std::ostream* os) {
    *os << std::setprecision(9) << "{seq " << r.seq << ", kind " << r.kind << ", in " << r.in_date << ' ' << r.in_tme << " bar " << r.in_k << " @"
        << r.in_prc << ", out " << r.out_date << ' ' << r.out_tme << " bar " << r.out_k << " @" << r.out_prc << ", qty "
        << r.qty << ", profit " << r.profit << (r.signal ? ", signal}" : "}");
}

}  // namespace kavo

namespace kavo::testing {

std::vector<HistoryBar> history_days(const std::vector<QString>& dates) {
    std::vector<HistoryBar> bars;
    double close = 1000;
    int qty = 1;
    for (const QString& date : dates) {
        // Minutes since midnight, both ends included: 530 to 825. Close and quantity run on across
        // dates, so the second day starts with close 1061 and quantity 61.
        for (int m = 8 * 60 + 50; m <= 13 * 60 + 45; m += 5) {
            close += 1;
            const QString time = QStringLiteral("%1%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
            bars.push_back({date, time, close - 0.5, close + 2, close - 3, close, 1, qty++});
        }
    }
    return bars;
}

std::vector<QString> july_days(int from, int to) {
    std::vector<QString> dates;
    for (int d = from; d <= to; ++d) dates.push_back(QStringLiteral("A507%1").arg(d, 2, 10, QLatin1Char('0')));
    return dates;
}

void BacktestFixture::SetUp() {
    ASSERT_TRUE(root.isValid());
    // Must exist before the first host_path call, which dereferences it.
    drives = std::make_unique<DriveMapper>(root.path());
    ASSERT_TRUE(QDir().mkpath(host_path(u("c:\\mirvap"))));
    auto settings = db::Database::open(host_path(u("c:\\mirvap\\qupon.fan")), u("test key"), db::Database::Mode::Create);
    ASSERT_TRUE(settings.ok()) << settings.error().toStdString();
    history = std::make_unique<db::Database>(*settings);
    ASSERT_TRUE(create_history_table(*history, u("tx5")).ok());
    auto work = db::Database::open(host_path(u("c:\\mirvap\\qupon1.fan")), u("test key"), db::Database::Mode::Create);
    ASSERT_TRUE(work.ok()) << work.error().toStdString();
    working = std::make_unique<db::Database>(*work);
    ASSERT_TRUE(create_perform_table(*working).ok());
    engine = std::make_unique<BacktestEngine>(*drives, CodePage::big5(), u("c:\\mirvap"));
    request.product = u("TX");
    request.first_date = u("1050705");
    request.last_date = u("1050710");
}

// The engine and both database handles are released before the cached connections are closed; the
// temporary folder goes last, with the fixture object.
void BacktestFixture::TearDown() {
    engine.reset();
    history.reset();
    working.reset();
    db::Database::close_cached();
}

QString BacktestFixture::host_path(const QString& windows_path) const { return *drives->host_path(windows_path); }

// All bars go in as one transaction through one prepared statement, which is reset after each row
// so that it can be bound again.
void BacktestFixture::store_history(const std::vector<HistoryBar>& bars) {
    auto t = history->begin();
    ASSERT_TRUE(t.ok());
    auto st = history->prepare(
        u("INSERT INTO tx5 (stk_date, stk_hhmm, stk_o, stk_h, stk_l, stk_c, stk_diff, stk_qty) VALUES (?,?,?,?,?,?,?,?)"));
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    for (const HistoryBar& b : bars) {
        st->bind(1, b.date).bind(2, b.time).bind(3, b.open).bind(4, b.high).bind(5, b.low).bind(6, b.close);
        st->bind(7, b.diff).bind(8, b.qty);
        ASSERT_TRUE(st->run().ok());
        st->reset();
    }
    ASSERT_TRUE(t->commit().ok());
}

QString BacktestFixture::write_program(const std::vector<std::string>& lines, int period_index, const QString& name) {
    const StrategyProgram p = program_of(lines, period_index);
    QList<TokenLine> body;
    // Program lines count from 1, so the last index is line_count itself.
    for (int i = 1; i <= p.line_count; ++i) body << p.line(i);
    const QString path = u("c:\\mirvap\\") + name;
    const Status written = write_program_file(*drives, path, u("回測"), QString::number(100 + period_index), body, QString(),
                                              CodePage::big5());
    // An ASSERT cannot be used here, since it needs a function returning void.
    EXPECT_TRUE(written.ok()) << written.error().toStdString();
    return path;
}

BacktestOutcome BacktestFixture::run(const std::vector<std::string>& lines, BacktestMode mode) {
    return run_file(write_program(lines), mode);
}

BacktestOutcome BacktestFixture::run_file(const QString& program_path, BacktestMode mode) {
    // Only mode and path are replaced; other request fields keep what the test set.
    request.mode = mode;
    request.program_path = program_path;
    PerformTable table(*working);
    return engine->run(host, request, history.get(), table);
}

std::vector<BacktestTrade> BacktestFixture::rows() {
    auto read = read_perform_rows(*working);
    EXPECT_TRUE(read.ok()) << read.error().toStdString();
    // A failed read returns an empty list too, but the expectation above has then already failed
    // the test.
    return read ? *read : std::vector<BacktestTrade>{};
}

void BacktestFixture::earlier_rows(int count) {
    for (int k = 1; k <= count; ++k) {
        auto st = working->prepare(u("INSERT INTO perform (seq, kind, qty, profit, out_date) VALUES (?, 1, 1, 7, 1040101)"));
        ASSERT_TRUE(st.ok());
        st->bind(1, k);
        ASSERT_TRUE(st->run().ok());
    }
}

std::optional<QStringList> BacktestFixture::debug_lines() {
    QFile f(host_path(u("c:\\mirvap\\Debug_perform.txt")));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    auto text = CodePage::big5().decode(f.readAll());
    // Text that does not decode as Big5 gives the same empty result as an absent file.
    if (!text) return std::nullopt;
    return read_items(*text);
}

BarAt bar_at(const BacktestEngine& engine, int bar) {
    // Reads the engine's current table, so call it after a run.
    const BarTable& b = engine.bars.bars;
    return {b(bar, kBarDate), b(bar, kBarTime), b(bar, kBarOpen), b(bar, kBarHigh), b(bar, kBarLow), b(bar, kBarClose)};
}

}  // namespace kavo::testing
