#pragma once
// Runtimes with known variables and bars, and expressions written with the operators' symbols.

#include "strategy/eval/expression.h"
#include "strategy/eval/value_functions.h"
#include "strategy/runtime/run_error.h"
#include "strategy/runtime/strategy_runtime.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kavo::testing {

// Words separated by blanks: operator symbols, "(" and ")", Va..Vz, S1$..S10$, numbers (025),
// "text" (223), #name (270), P<n> (326), and @<token> for a token as it stands ("@" alone is an
// empty token).
QStringList expr(const char* words);

// Up to `max_operands` operands joined by operators; a group opens before an operand one time in
// `group_odds` (a third of them "Not ("), and closes after one at random.
QStringList random_expression(std::mt19937& random, const QStringList& operands, const QStringList& operators,
                              int group_odds, int max_operands);

// Va 2.5, Vb -3.5, Vc 3.5, Vd 2.5, Ve -1, Vf -7, Vg 1.26, Vh -2.5, Vz 5; S1$ "12", S2$ "abc";
// named price 100, up 7.5, n250 250, n251 251, big 40000, a 10, b 20; parameters "10" and "x".
// Five-minute window (D): 20 bars, the newest with close 120 (close 100 + k for bar k),
// open close - 0.5, high close + 1, low close - 1, change 1, volume 1000 + k.
// E: closes 0 and 5; F: closes 100 and 103; M: closes 300, 301, 302.
// Day window: 5 days, newest last: volume 5000 + d, turnover 60 + d, foreign 10 x d,
// trusts -d, bid volume 130 + d, limit states 0, 0, 0, 2, 4.
void fill_runtime(StrategyRuntime& rt);

struct Runtimes {
    Runtimes() {
        fill_runtime(main);
        fill_runtime(backtest);
    }
    StrategyRuntime main{RuntimeKind::Main};
    StrategyRuntime backtest{RuntimeKind::Backtest};
    StrategyRuntime& of(RuntimeKind kind) { return kind == RuntimeKind::Main ? main : backtest; }
};

inline constexpr RunFault kSubscript = RunFault::Subscript;

// The positions of a full window.
inline constexpr int kBars = 250;

// What an evaluation gives: a value and the text left in string_result, or a fault.
struct Outcome {
    bool failed = false;
    RunFault fault = RunFault::TypeMismatch;
    float value = 0;
    QString text;
};
inline Outcome num(float v) { return {false, RunFault::TypeMismatch, v, {}}; }
inline Outcome txt(const QString& t) { return {false, RunFault::TypeMismatch, 0, t}; }
inline Outcome err(RunFault f) { return {true, f, 0, {}}; }
inline Outcome both(float v, const QString& t) { return {false, RunFault::TypeMismatch, v, t}; }

std::string describe(const Outcome& o);
::testing::AssertionResult same_outcome(const Outcome& expected, const Result<float>& got, const QString& string_result);

// A value code against its calculator called directly: the token and what the call gives on a
// runtime filled as fill_runtime fills it.
using Expected = std::function<Outcome(StrategyRuntime&)>;
template <class T>
Outcome of(const Result<T>& r) {
    if (!r.ok()) return err(RunFault(r.kind()));
    return num(float(*r));
}
struct CodeCase {
    const char* token;
    Expected expected;
};
// Each token against its direct call, in both runtimes, each from a freshly filled runtime so
// that the stores start alike.
inline void expect_calls(const std::vector<CodeCase>& cases) {
    for (const CodeCase& c : cases) {
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            Runtimes direct, evaluated;
            const Outcome expected = c.expected(direct.of(kind));
            const Result<float> got = evaluate_operand(evaluated.of(kind), u(c.token));
            EXPECT_TRUE(same_outcome(expected, got, {})) << c.token;
        }
    }
}

}  // namespace kavo::testing
