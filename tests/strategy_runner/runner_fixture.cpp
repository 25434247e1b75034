/*
 * Sets up synthetic bars, a strategy runner and a fake host, and drives runs over them for the
 * tests. The constructor fills the base bars and folds them; a test then loads a program, picks
 * the bars in view and starts a fresh or a repeated run, which differ only in the shared flag they
 * set first. Results are read back from the runner's history or from files, and file paths need
 * use_drives beforehand.
 */
#include "runner_fixture.h"

#include "common/code_page.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace kavo::testing {

RunnerFixture::RunnerFixture(int days) : book(standard_session_times(), standard_period_steps(), flags) {
    book.product_index = 1;
    book.build_period_boundaries(1);
    int row = 0;
    for (int d = 0; d < days; ++d) {
        int minutes = 8 * 60 + 50;
        for (int k = 0; k < kBarsPerDay; ++k, minutes += 5) {
            auto& r = book.base_bars.row(++row);
            const float close = float(100 + row);
            r[kBarDate] = float(1150302 + d);
            // Hours and minutes are packed as decimal digits: 530 minutes gives 850, and two bars
            // later 540 gives 900, not 860.
            r[kBarTime] = float((minutes / 60) * 100 + minutes % 60);
            r[kBarOpen] = close - 0.5f;
            r[kBarHigh] = close + 1;
            r[kBarLow] = close - 1;
            r[kBarClose] = close;
            r[kBarChange] = 1;
            r[kBarVolume] = float(1000 + row);
        }
    }
    // The 16-bit count holds at most 32767 rows, which is 546 whole days of 60 bars.
    book.base_bars.count = int16_t(row);
    book.period_index = 2;
    book.build_day_index();
    (void)book.fold_base_bars();
    host.run_view.picture_width = 12000;
}

void RunnerFixture::load(const StrategyProgram& program) {
    runner.load_program(program, u("c:\\mirvap\\test.rda"));
    runner.clear_stores();
    runner.ask_parameters = true;
}

void RunnerFixture::view(int first, int last) {
    host.run_view.view_first_bar = first;
    host.run_view.view_last_bar = last;
}

void RunnerFixture::run_fresh() {
    flags.fresh_run = true;
    runner.run(host.hosts());
}

void RunnerFixture::run_again() {
    flags.fresh_run = false;
    runner.run(host.hosts());
}

void RunnerFixture::use_drives() {
    root_ = std::make_unique<QTemporaryDir>();
    drives_ = std::make_unique<DriveMapper>(root_->path());
    QDir().mkpath(drives_->drive_folder(u'c') + QStringLiteral("/mirvap"));
    // The runner gets a bare pointer; the fixture keeps ownership.
    runner.drives = drives_.get();
    runner.base_folder = u("c:\\mirvap");
}

QString RunnerFixture::host_path(const QString& windows_path) const {
    auto path = drives_->host_path(windows_path);
    return path ? *path : QString();
}

float RunnerFixture::history(char letter, int back) const {
    // Letters count from 'a', so 'c' asks for index 2.
    auto v = runner.runtime.history.numeric(letter - 'a', back);
    return v ? *v : -99999.0f;
}

void track_bars(RunnerFixture& f) {
    // The hook replaces any earlier on_view and refers to f, so f must outlive its runs.
    f.host.on_view = [&f] { f.runner.runtime.variables.numeric[size_t('x' - 'a')] = float(f.runner.run_bar); };
}

void run_fresh_over(RunnerFixture& f, const Lines& program, int last_bar) {
    f.load(program_of(program));
    track_bars(f);
    f.view(1, last_bar);
    f.run_fresh();
}

QByteArray file_bytes(const QString& host_path) {
    QFile file(host_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

QByteArray big5(const char* utf8) { return *CodePage::big5().encode(u(utf8)); }

}  // namespace kavo::testing
