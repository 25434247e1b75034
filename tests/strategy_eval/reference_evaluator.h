#pragma once
// The evaluator as the algorithm describes it, word for word: the token range is copied, groups
// are folded into literal tokens by rewriting the list, and every list is scanned as texts. The
// decoded evaluator must give the same value, text and fault on every expression.

#include "common/result.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kavo::testing {

class ReferenceEvaluator {
public:
    explicit ReferenceEvaluator(StrategyRuntime& rt) : rt_(rt) {}
    Result<float> evaluate_expression(const QStringList& tokens);

private:
    struct Entry {
        std::optional<QString> text;  // nothing: never filled
        int level = 0;
    };
    Result<float> evaluate_flat(int from, int to);

    StrategyRuntime& rt_;
    QStringList work_;  // position i is entry i; entry 0 unused
    QString flat_text_;
};

}  // namespace kavo::testing
