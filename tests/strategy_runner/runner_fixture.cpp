#include "runner_fixture.h"

#include <QDir>
#include <QMap>

namespace kavo::testing {

namespace {

QString token_of(const QString& w) {
    static const QMap<QString, QString> fixed = {
        {"+", "000"},     {"-", "001"},      {"*", "002"},     {"/", "003"},     {"\\", "004"},  {"Mod", "005"},
        {"(", "006"},     {")", "007"},      {"=", "008"},     {">", "009"},     {">=", "010"},  {"<", "011"},
        {"<=", "012"},    {"<>", "013"},     {"And", "014"},   {"Or", "015"},    {"Not", "016"}, {"^", "120"},
        {"Xor", "121"},   {"If", "017"},     {"ElseIf", "018"}, {"Else", "019"},  {"EndIf", "020"}, {"Then", "021"},
        {"Exit", "023"},  {"Next", "119"},   {"ExitFor", "122"}, {"EndSub", "116"}, {"ExitSub", "123"},
    };
    if (auto it = fixed.find(w); it != fixed.end()) return *it;
    if (w.startsWith(u'@')) return w.mid(1);
    if (w.startsWith(u"Goto:")) return "022" + w.mid(5);
    if (w.startsWith(u"Sub:")) return "115" + w.mid(4);
    if (w.startsWith(u"GoSub:")) return "117" + w.mid(6);
    if (w.startsWith(u"For:")) {
        const QStringList parts = w.split(u':');
        return "118" + QString::number(100 + (parts[1][0].unicode() - u'a')) + parts[2];
    }
    if (w.size() == 2 && w[0] == u'V' && w[1] >= u'a' && w[1] <= u'z') {
        const int slot = w[1].unicode() - u'a';
        return QString::number(slot <= 11 ? 100 + slot : 300 + slot);
    }
    if (w.startsWith(u'S') && w.endsWith(u'$')) return QString::number(300 + w.mid(1, w.size() - 2).toInt() - 1);
    if (w.startsWith(u'#')) return "270" + w.mid(1);
    if (w.startsWith(u'"')) return "223^" + w.mid(1, w.size() - 2);
    return "025" + w;
}

}  // namespace

QString line(const std::string& words) {
    QStringList tokens;
    for (const QString& w : QString::fromStdString(words).split(u' ', Qt::SkipEmptyParts)) tokens << token_of(w);
    return tokens.join(u'|');
}

StrategyProgram program_of(const std::vector<std::string>& lines, int period_index) {
    StrategyProgram p;
    p.line_count = int(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) p.program_lines[qsizetype(i)] = line(lines[i]);
    p.program_period = period_index;
    return p;
}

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
            r[kBarTime] = float((minutes / 60) * 100 + minutes % 60);
            r[kBarOpen] = close - 0.5f;
            r[kBarHigh] = close + 1;
            r[kBarLow] = close - 1;
            r[kBarClose] = close;
            r[kBarChange] = 1;
            r[kBarVolume] = float(1000 + row);
        }
    }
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
    runner.run(host);
}

void RunnerFixture::run_again() {
    flags.fresh_run = false;
    runner.run(host);
}

void RunnerFixture::use_drives() {
    root_ = std::make_unique<QTemporaryDir>();
    drives_ = std::make_unique<DriveMapper>(root_->path());
    QDir().mkpath(drives_->drive_folder(u'c') + QStringLiteral("/mirvap"));
    runner.drives = drives_.get();
    runner.base_folder = u("c:\\mirvap");
}

QString RunnerFixture::host_path(const QString& windows_path) const {
    auto path = drives_->host_path(windows_path);
    return path ? *path : QString();
}

float RunnerFixture::history(char letter, int back) const {
    auto v = runner.runtime.history.numeric(letter - 'a', back);
    return v ? *v : -99999.0f;
}

}  // namespace kavo::testing
