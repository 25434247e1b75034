/*
 * Runs a list of program lines once in a runner fixture and once in a back-test fixture, and fails
 * the current test when either reports an unreadable payload. Each engine has its own scope, so
 * the runner's fixture is gone before the back-test sets up.
 */
#include "run_check.h"

#include "backtest_fixture.h"
#include "runner_fixture.h"

#include <gtest/gtest.h>

namespace kavo::testing_catalogue {

namespace {

StrategyProgram program_of_lines(const QList<TokenLine>& lines) {
    StrategyProgram p;
    p.line_count = int(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) p.program_lines[i] = lines[i];
    p.program_period = 2;
    return p;
}

// A payload the runner could not read is the one fault a composed token must never meet; the
// others (a file not there, a bar beyond the history) belong to the fixture.
void expect_no_payload_fault(bool failed, ErrorKind kind, const QString& detail, const char* where) {
    if (failed) { EXPECT_NE(kind, ErrorKind::InvalidArgument) << where << ": " << detail.toStdString(); }
}

// GoogleTest keeps SetUp and TearDown protected and TestBody pure virtual; the using lines and the
// empty body let expect_runs create and drive the fixture itself.
class BacktestOnce : public kavo::testing::BacktestFixture {
public:
    void TestBody() override {}
    using BacktestFixture::SetUp;
    using BacktestFixture::TearDown;
    using BacktestFixture::store_history;
    using BacktestFixture::write_program;
    using BacktestFixture::run_file;
};

}  // namespace

void expect_runs(const QList<TokenLine>& lines) {
    SCOPED_TRACE(lines.join(u'\n').toStdString());
    {
        kavo::testing::RunnerFixture f;
        f.use_drives();
        f.load(program_of_lines(lines));
        f.view(1, 2 * kavo::testing::kBarsPerDay);
        f.run_fresh();
        const RunEnd end = f.runner.last_end();
        // These ends mean the program did not load, which the failure kind checked below would not
        // show.
        EXPECT_TRUE(end != RunEnd::FailedCheck && end != RunEnd::Refused && end != RunEnd::NoProgram)
            << "runner: the program did not load: " << f.runner.last_failure().toStdString();
        expect_no_payload_fault(f.runner.last_end() == RunEnd::RunFailure, f.runner.last_failure_kind(),
                                f.runner.last_failure(), "runner");
    }
    {
        BacktestOnce b;
        b.SetUp();
        // A failed ASSERT inside SetUp leaves only SetUp, so it has to be asked for here.
        if (::testing::Test::HasFatalFailure()) return;
        b.store_history(kavo::testing::history_days(kavo::testing::july_days(1, 10)));
        std::vector<std::string> words;
        for (const TokenLine& line : lines) {
            std::string w;
            // 100|008 becomes @100 @008, with a blank after each token.
            for (const QString& token : line.split(kTokenSeparator)) w += "@" + token.toStdString() + " ";
            words.push_back(w);
        }
        const QString path = b.write_program(words);
        const BacktestOutcome out = b.run_file(path);
        expect_no_payload_fault(!out.ok(), out.failure.kind, out.failure.message, "back-test");
        b.TearDown();
    }
}

}  // namespace kavo::testing_catalogue
