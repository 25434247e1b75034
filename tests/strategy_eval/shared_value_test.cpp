// The shared-information built-in against a store of shared values.

#include "eval_fixture.h"

#include <QMap>

namespace kavo::testing {
namespace {

// Checks that a token of 281 plus a key evaluates to the number stored under that key, in both
// runtimes. An in-memory source stands behind the runtime's pointer and records the key it was
// asked for.
class FakeShared : public SharedValueSource {
public:
    Result<std::optional<QString>> read_shared_value(const QString& key) const override {
        asked = key;
        if (broken) return fail(QStringLiteral("the data base is locked"));
        // A missing key is a successful read with no value, distinct from the failure above; the
        // test expects -9999 for it.
        if (!rows.contains(key)) return std::optional<QString>();
        return std::optional<QString>(rows.value(key));
    }
    QMap<QString, QString> rows;
    bool broken = false;
    mutable QString asked;
};

TEST(SharedValue, ReadsTheNumberStoredUnderTheWholeKey) {
    FakeShared shared;
    shared.rows = {{u("k1"), u("12.5")}, {u("k 2 "), u("-3")}, {u("bulletin"), u("今日休市")}};
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        Runtimes rts;
        StrategyRuntime& rt = rts.of(kind);
        rt.shared_values = &shared;
        EXPECT_TRUE(same_outcome(num(12.5f), evaluate_operand(rt, u("281k1")), {}));
        EXPECT_TRUE(same_outcome(num(-3), evaluate_operand(rt, u("281k 2 ")), {}));
        // The trailing space must reach the source untrimmed, or the row would not be found.
        EXPECT_EQ(shared.asked, u("k 2 "));
        EXPECT_TRUE(same_outcome(num(-9999), evaluate_operand(rt, u("281k3")), {}));
        EXPECT_TRUE(same_outcome(err(RunFault::TypeMismatch), evaluate_operand(rt, u("281bulletin")), {}));
        // The token carries 102 characters after 281, yet the row stored under the first 100
        // answers.
        const QString long_key = QString(100, u'x');
        shared.rows[long_key] = u("7");
        EXPECT_TRUE(same_outcome(num(7), evaluate_operand(rt, QStringLiteral("281") + long_key + QStringLiteral("yz")), {}));
        shared.broken = true;
        EXPECT_TRUE(same_outcome(err(RunFault::InvalidArgument), evaluate_operand(rt, u("281k1")), {}));
        // The source outlives the loop pass, so the second runtime needs it working again.
        shared.broken = false;
        rt.shared_values = nullptr;
        EXPECT_TRUE(same_outcome(num(-9999), evaluate_operand(rt, u("281k1")), {}));
    }
}

}  // namespace
}  // namespace kavo::testing
