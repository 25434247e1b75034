#pragma once
// Compiling the generator's settings and grids for the tests, and the check that every compiled
// program passes the runner's line and block checks and runs.

#include "generator/generator_settings.h"
#include "generator/strategy_compile.h"
#include "runner_fixture.h"

#include <gtest/gtest.h>

#include <QList>
#include <functional>
#include <string>
#include <vector>

namespace kavo::testing {

// The settings after 開新檔案 (the system route), with a sound file named.
inline GeneratorSettings plain_settings() { return new_file_generator_settings(QStringLiteral("ding.wav")); }

// Grid rows written as words (support/program_words.h).
inline QList<TokenLine> rows(const std::vector<std::string>& words) {
    QList<TokenLine> out;
    for (const std::string& w : words) out << line(w);
    return out;
}

inline int period_index_of(const GeneratorSettings& s) { return period_file_number_of(s.general.period).toInt() - 100; }

inline StrategyProgram program_from(const QList<TokenLine>& lines, int period_index) {
    StrategyProgram p;
    p.line_count = int(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) p.program_lines[i] = lines[i];
    p.program_period = period_index;
    return p;
}

// Loaded into the chart's runner and run over a day of bars: no line or block fault is shown and
// the run ends normally.
inline void expect_runner_accepts(const QList<TokenLine>& lines, int period_index) {
    RunnerFixture f(1);
    f.use_drives();
    f.book.period_index = int16_t(period_index);
    (void)f.book.fold_base_bars();
    f.load(program_from(lines, period_index));
    track_bars(f);
    f.view(1, f.book.display_bars.count);
    f.run_fresh();
    EXPECT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    for (const auto& [text, caption] : f.host.messages) ADD_FAILURE() << caption.toStdString() << ": " << text.toStdString();
}

// The compiled lines, which the runner has accepted; none when the compile refused.
inline QList<TokenLine> compiled(const GeneratorSettings& s, const GeneratorGridLines& grids) {
    const Result<QList<TokenLine>> lines = compile_strategy(s, grids);
    if (!lines) {
        ADD_FAILURE() << "refused: " << lines.error().toStdString();
        return {};
    }
    expect_runner_accepts(*lines, period_index_of(s));
    return *lines;
}

struct Prices {
    float open, high, low, close;
};

// Bars 1 onwards of the fixture's day take these prices.
inline void set_bars(RunnerFixture& f, const std::vector<Prices>& bars) {
    for (size_t i = 0; i < bars.size(); ++i) {
        auto& r = f.book.base_bars.row(int(i) + 1);
        r[kBarOpen] = bars[i].open;
        r[kBarHigh] = bars[i].high;
        r[kBarLow] = bars[i].low;
        r[kBarClose] = bars[i].close;
    }
    ASSERT_TRUE(f.book.fold_base_bars().ok());
}

// The lines of the section whose comment is `comment`, up to the next blank line or comment.
inline std::vector<std::string> section_of(const QList<TokenLine>& lines, const std::string& comment) {
    const QString start = QStringLiteral("114") + QString::fromStdString(comment);
    std::vector<std::string> out;
    bool in = false;
    for (const TokenLine& l : lines) {
        if (l == start) {
            in = true;
        } else if (in && (l.isEmpty() || l.startsWith(QStringLiteral("114")))) {
            break;
        }
        if (in) out.push_back(l.toStdString());
    }
    return out;
}

}  // namespace kavo::testing
