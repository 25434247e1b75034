#pragma once
// What the back-test benchmarks share: an install folder in a temporary data root with some 16000
// five-minute sample bars of TX in qupon.fan, a working data base and one program file.

#include "backtest/backtest_run.h"
#include "install/installation.h"
#include "marketdata/history_tables.h"
#include "marketdata/sample_bars.h"
#include "platform/database.h"
#include "platform/virtual_drive.h"
#include "strategy/program/program_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace bench {

inline constexpr int kHistoryBars = 16320;  // 272 whole days
inline constexpr int kWarmupDays = 4;       // before the first date: 240 bars, of which the loader takes 200

struct HistoryInstallation {
    QTemporaryDir root;
    std::unique_ptr<kavo::DriveMapper> drives;
    std::optional<kavo::db::Database> history;
    std::optional<kavo::db::Database> working;
    QString program_path;  // c:\mirvap\<file>
    QString first_date;    // the first date after the warm-up days, and the last bar's
    QString last_date;
    QString failure;       // set when the folder could not be made

    HistoryInstallation(const QString& file, const QList<kavo::TokenLine>& program, bool optm_table = false) {
        using namespace kavo;
        drives = std::make_unique<DriveMapper>(root.path());
        const QString folder = *drives->host_path(QStringLiteral("c:\\mirvap"));
        if (!QDir().mkpath(folder)) {
            failure = QStringLiteral("no install folder");
            return;
        }
        SampleBarPlan plan;
        plan.count = kHistoryBars;
        plan.last_day = QDate(2026, 3, 13);
        const QList<SampleBar> bars = generate_sample_bars(plan);
        auto h = db::Database::open(folder + QStringLiteral("/qupon.fan"), QStringLiteral("bench key"), db::Database::Mode::Create);
        auto w = db::Database::open(folder + QStringLiteral("/qupon1.fan"), QStringLiteral("bench key"), db::Database::Mode::Create);
        if (!h || !w) {
            failure = !h ? h.error() : w.error();
            return;
        }
        history.emplace(*h);
        working.emplace(*w);
        Status made = create_history_table(*history, QStringLiteral("tx5"));
        if (made) made = insert_bars(*history, QStringLiteral("tx5"), bars);
        if (made) made = create_perform_table(*working);
        if (made && optm_table) made = create_optm_table(*working);
        program_path = QStringLiteral("c:\\mirvap\\") + file;
        if (made) made = write_program_file(*drives, program_path, file, QStringLiteral("102"), program, QString(), CodePage::big5());
        if (!made) {
            failure = made.error();
            return;
        }
        first_date = QString::number(bars[kWarmupDays * kSampleBarsPerDay].date);
        last_date = QString::number(bars.back().date);
    }
};

// A back-test host that shows nothing.
struct QuietBacktestHost : kavo::BacktestHost {
    void message(const QString&, const QString&) override {}
};

// The installation and a back-test of its program over TX from the first date after the warm-up
// days to the last bar's.
struct BacktestInstallation : HistoryInstallation {
    kavo::BacktestRequest request;
    BacktestInstallation(const QString& file, const QList<kavo::TokenLine>& program) : HistoryInstallation(file, program) {
        request.program_path = program_path;
        request.product = QStringLiteral("TX");
        request.first_date = first_date;
        request.last_date = last_date;
    }
};

}  // namespace bench
