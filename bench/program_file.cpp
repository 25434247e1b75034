// Program files are read at every program load and at the start of every back-test run, and
// every line is split and checked at every run.
#include "common/text_file.h"
#include "strategy/program/container.h"
#include "strategy/program/line_check.h"
#include "strategy/program/program_file.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

using namespace kavo;

struct NoWindow : ProgramWindow {
    void show_program_title(const QString&) override {}
    void enable_message_buttons(bool) override {}
};

// If Not ( Va + 1 + ... ) Then, n tokens (n even, at least 6).
TokenLine condition_line(int n) {
    QStringList tokens{QStringLiteral("017"), QStringLiteral("016"), QStringLiteral("006"), QStringLiteral("100")};
    while (tokens.size() < n - 2) tokens << QStringLiteral("000") << QStringLiteral("0251");
    tokens << QStringLiteral("007") << QStringLiteral("021");
    return tokens.join(u'|');
}

struct Files {
    Files() : drives(dir.path()) {
        QDir(dir.path()).mkpath(QStringLiteral("c/mirvap"));
        // The largest 2000-line program the container holds: 2000 lines of 200 tokens are
        // 402000 items, far beyond its 25000 items and 5000 body lines.
        for (int n = 40; n >= 6; n -= 2) {
            const QList<TokenLine> lines(kMaxProgramLines, condition_line(n));
            if (write_program_file(drives, largest, QString(), QStringLiteral("102"), lines, QString(), big5).ok()) {
                largest_tokens = n;
                break;
            }
        }
        // A file of 2000 lines of 200 tokens, written without the writer's limits.
        QStringList items{QStringLiteral("102")};
        const QStringList line = condition_line(200).split(u'|');
        for (int i = 0; i < kMaxProgramLines; ++i) items << QString::number(line.size()) << line;
        QRandomGenerator random(1);
        QStringList container = *encode_container(QString(), items, QString(), random);
        for (QString& text : container) text = u'"' + text + u'"';
        (void)write_lines(*drives.host_path(oversized), container, big5);
    }

    QTemporaryDir dir;
    DriveMapper drives;
    CodePage big5 = CodePage::big5();
    QString largest = QStringLiteral("c:\\mirvap\\largest.rda");
    QString oversized = QStringLiteral("c:\\mirvap\\oversized.rda");
    int largest_tokens = 0;
};

Files& files() {
    static Files f;
    return f;
}

void BM_ReadLargestProgramFile(benchmark::State& state) {
    Files& f = files();
    NoWindow window;
    for (auto _ : state) {
        StrategyProgram program;
        if (!read_program_file(f.drives, f.largest, f.big5, program, window).ok()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(program.line_count);
    }
    state.counters["tokens_per_line"] = f.largest_tokens;
}
BENCHMARK(BM_ReadLargestProgramFile)->Unit(benchmark::kMillisecond);

void BM_ReadAndRefuse2000x200File(benchmark::State& state) {
    Files& f = files();
    NoWindow window;
    for (auto _ : state) {
        StrategyProgram program;
        if (read_program_file(f.drives, f.oversized, f.big5, program, window).ok()) state.SkipWithError("read passed");
        benchmark::DoNotOptimize(program.line_count);
    }
}
BENCHMARK(BM_ReadAndRefuse2000x200File)->Unit(benchmark::kMillisecond);

// What a run does before its first bar: split and check every line of 2000 lines of 200 tokens.
void BM_SplitAndCheck2000x200(benchmark::State& state) {
    StrategyProgram program;
    for (TokenLine& line : program.program_lines) line = condition_line(200);
    program.line_count = kMaxProgramLines;
    TokenBuffer buffer;
    for (auto _ : state) {
        int faults = 0;
        for (int i = 1; i <= program.line_count; ++i) {
            if (!split_line(program, i, buffer).ok()) state.SkipWithError("split failed");
            faults += line_fault(buffer.tokens, LineChecker::Runner, i).has_value();
        }
        benchmark::DoNotOptimize(faults);
    }
}
BENCHMARK(BM_SplitAndCheck2000x200)->Unit(benchmark::kMillisecond);

}  // namespace

