#include "strategy/eval/value_functions.h"

#include "eval_fixture.h"
#include "support/qt_printers.h"
#include "strategy/eval/operand_helpers.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

struct ValueCase {
    const char* token;
    Outcome expected;
};

// Both runtimes read their own stores alike.
void run_tokens(const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases) {
        Runtimes rts;
        for (StrategyRuntime* rt : {&rts.main, &rts.backtest}) {
            const Result<float> got = evaluate_operand(*rt, u(c.token));
            EXPECT_TRUE(same_outcome(c.expected, got, {})) << c.token;
        }
    }
}

TEST(ValueFunctions, LiteralsIntAndRound) {
    run_tokens({
        {"02512.5", num(12.5f)},
        {"025 -3 ", num(-3)},
        {"025abc", err(RunFault::TypeMismatch)},
        {"025", err(RunFault::TypeMismatch)},
        {"0251E+39", err(RunFault::Overflow)},
        {"02512345678901234567890999", num(12345678901234567890.0f)},  // characters 4 to 23
        {"026", num(1)},
        {"027", num(0)},
        {"028100", num(2)},      // Int(Va 2.5)
        {"028107", num(-3)},     // Int(Vh -2.5)
        {"028up#", num(7)},
        {"028nothing#", num(0)},
        {"028", err(RunFault::InvalidArgument)},
        {"028131", err(kSubscript)},
        {"0291000", num(3)},     // Round(Va 2.5, 0): halves away from zero
        {"0291070", num(-3)},    // Round(Vh -2.5, 0)
        {"0291061", num(1.3f)},  // Round(Vg 1.26, 1)
        {"029###1[up#", num(7.5f)},
        {"029100x", err(RunFault::TypeMismatch)},
        {"029###0[", err(RunFault::InvalidArgument)},
        {"029###9[big#", err(RunFault::Overflow)},
        {"0301", num(0)},
        {"0990D", num(0)},
    });
}

TEST(ValueFunctions, PriceSeries) {
    run_tokens({
        {"0340D", num(120)},
        {"0343D", num(117)},
        {"0349D", num(111)},
        {"034cD", num(116)},  // Vc 3.5 rounds to 4
        {"034dD", num(118)},  // Vd 2.5 rounds to 2
        {"034eD", num(120)},  // Ve -1 declares an offset; no name reads as 0
        {"034fD", num(120)},  // Vf -7 gives 0
        {"034#Dnone", num(120)},
        {"034#Dn250", num(0)},  // position 0, before the window's first bar
        {"034#Dn251", err(kSubscript)},
        {"034#Dbig", err(RunFault::Overflow)},
        {"0340N", err(kSubscript)},
        {"0340M", num(302)},
        {"0340A", num(55)},
        {"0340B", num(0)},
        {"0340G", num(0)},
        {"0310D", num(119.5f)},
        {"0320D", num(121)},
        {"0330D", num(119)},
        {"0370D", num(1020)},  // minute windows: plane 7
        {"0370A", num(5005)},  // long windows: plane 5
        {"0371A", num(5004)},
        {"0350D", num(1)},
        {"0350E", num(5)},
        {"0350A", num(1)},
        {"035#Dn250", err(kSubscript)},  // the bar before position 0
        {"0360E", num(-1)},              // close before 0
        {"0360F", num(3)},
        {"0360B", num(-1)},
    });
}

TEST(ValueFunctions, MarketFiguresAndLimitStates) {
    run_tokens({
        {"0380D", num(0)},
        {"0380A", num(65)},
        {"0381A", num(64)},
        {"0380B", num(0)},
        {"038#D", num(0)},
        {"038#A", err(kSubscript)},
        {"0390D", num(135)},  // the day window whatever the letter
        {"0392M", num(133)},
        {"054外資3", num(120)},
        {"054投信10", num(-15)},  // more days than the window holds
        {"054xx3", num(-12)},
        {"054外資Vc", num(140)},  // Vc 3.5 rounds to 4
        {"054外資abc", num(50)},
        {"054外資V!", err(kSubscript)},
        {"054外資99999", err(RunFault::Overflow)},
        {"0550D", num(1)},
        {"0560D", num(0)},
        {"0581D", num(1)},
        {"0571D", num(0)},
        {"055#D", err(kSubscript)},
    });
}

TEST(ValueFunctions, MaxMinAbs) {
    run_tokens({
        {"0960002", num(3.5f)},
        {"0970002", num(2.5f)},
        {"096", num(-100000000)},
        {"097", num(100000000)},
        {"09600", num(2.5f)},
        {"096 25 ", num(5)},
        {"0960107##[nothing#", num(0)},
        {"0962630", num(0)},
        {"09631", err(kSubscript)},
        {"096-1", err(kSubscript)},
        {"097##[up#", num(7.5f)},
        {"097##", err(RunFault::InvalidArgument)},  // no names split before
        {"098101", num(3.5f)},
        {"098nothing#", num(0)},
        {"098up#", num(7.5f)},
        {"098131", err(kSubscript)},
        {"098", err(RunFault::InvalidArgument)},
    });
}

TEST(ValueFunctions, MaxAndMinLookAtNoBar) {
    Runtimes rts;
    const Result<float> before = evaluate_operand(rts.main, u("0960002"));
    rts.main.windows = PeriodWindows{};
    EXPECT_TRUE(same_outcome(num(*before), evaluate_operand(rts.main, u("0960002")), {}));
    // A "##" group without "[" takes the name that the last "#"-list left at the cursor.
    ASSERT_TRUE(evaluate_operand(rts.main, u("097##[price#up#")).ok());
    EXPECT_TRUE(same_outcome(num(100), evaluate_operand(rts.main, u("096##")), {}));
}

TEST(ValueFunctions, SystemParameterReadsItsRuntimesSweepValues) {
    struct ParameterCase {
        const char* token;
        Outcome expected;  // with the values 0, 1.5, -543, 3, 0.1, 5, 6 in place; 0 before a sweep
    };
    const std::vector<ParameterCase> cases = {
        {"2541", num(1.5f)},  {"2542", num(-543)}, {"2544", num(0.1f)}, {"2546", num(6)},
        {"2540", num(0)},     {"254 3", num(3)},   {"25403", num(3)},   {"2542.5", num(-543)},  // characters 4 and 5 only
        {"2547", err(kSubscript)}, {"25412", err(kSubscript)}, {"254-1", err(kSubscript)},
        {"254", err(RunFault::TypeMismatch)}, {"254x", err(RunFault::TypeMismatch)},
    };
    for (const ParameterCase& c : cases) {
        Runtimes rts;
        for (StrategyRuntime* rt : {&rts.main, &rts.backtest}) {
            const Result<float> before = evaluate_operand(*rt, u(c.token));
            EXPECT_TRUE(same_outcome(c.expected.failed ? c.expected : num(0), before, {})) << c.token;
        }
        // Each runtime reads its own values, the live one as the back-test one.
        rts.main.optimisation_values = {0, 1.5f, -543, 3, 0.1f, 5, 6};
        rts.backtest.optimisation_values = {0, 1.5f, -543, 3, 0.1f, 5, 6};
        for (StrategyRuntime* rt : {&rts.main, &rts.backtest}) {
            EXPECT_TRUE(same_outcome(c.expected, evaluate_operand(*rt, u(c.token)), {})) << c.token;
        }
        rts.backtest.optimisation_values.fill(0);
        EXPECT_TRUE(same_outcome(c.expected, evaluate_operand(rts.main, u(c.token)), {})) << c.token;
    }
}

TEST(ValueFunctions, CodesThatAreNoValueGiveZero) {
    Runtimes rts;
    // Codes that are no value give 0: a text variable, an unused code, a statement.
    for (const char* token : {"300", "299", "030"}) EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rts.main, u(token)), {})) << token;
    EXPECT_TRUE(same_outcome(err(RunFault::TypeMismatch), evaluate_operand(rts.main, u("x1")), {}));
}

TEST(ValueFunctions, EveryValueCodeOfTheCatalogueHasItsCalculator) {
    std::vector<int> without;
    for (int code = 0; code < 1000; ++code) {
        if (!function_code_info(code)) continue;
        if (operand_kind(code) != OperandKind::Number && operand_kind(code) != OperandKind::Text) continue;
        const ValueOperand operand = ValueOperand::decode(code_text(code) + QStringLiteral("0D010"));
        if (std::holds_alternative<ValueOperand::NotAvailable>(operand.form())) without.push_back(code);
    }
    EXPECT_EQ(without, std::vector<int>{});
}

TEST(OperandHelpers, NamedValuesAndIntegerArguments) {
    Runtimes rts;
    const VariableStore& v = rts.main.variables;
    EXPECT_EQ(*find_named_value(v, u("price#")), 100.0f);
    EXPECT_EQ(*find_named_value(v, u("price")), 0.0f);  // looks for "pric"
    EXPECT_EQ(find_named_value(v, u("")).kind(), RunFault::InvalidArgument);
    EXPECT_EQ(*find_named_int(v, u("up")), 8);  // 7.5 to even
    EXPECT_EQ(*find_named_int(v, u("nothing")), 0);
    EXPECT_EQ(find_named_int(v, u("big")).kind(), RunFault::Overflow);

    const struct {
        const char* text;
        int16_t value;
    } args[] = {{"0", 0}, {"9", 9}, {"#", -1}, {"c", 4}, {"d", 2}, {"e", -1}, {"f", 0}, {"", 0},
                {"Z", 0}, {"-7", 0}, {"-1", -1}, {"40000", 0}, {"2.5", 2}, {"{", 0}};
    for (const auto& a : args) EXPECT_EQ(int_arg(v, u(a.text)), a.value) << a.text;
}

// The pieces of a "/" list stored as a list of a value function's token holding them.
Result<int> store_pieces(StrategyRuntime& rt, const QString& pieces) {
    const Result<payload::Signal<>> list = payload::decode_list<payload::Signal<>>(code_text(fn::Signal) + pieces);
    if (!list) return list.failure();
    return store_args(rt, *list);
}

TEST(OperandHelpers, SplitsIntoTheSharedStores) {
    Runtimes rts;
    StrategyRuntime& rt = rts.main;
    ASSERT_TRUE(split_brackets(rt, u("a[b")).ok());
    EXPECT_EQ(rt.argument_parts.count, 2);
    EXPECT_EQ(rt.argument_parts.values[1], 10.0f);
    EXPECT_EQ(rt.argument_parts.values[2], 20.0f);
    ASSERT_TRUE(split_brackets(rt, u("a[[none")).ok());
    EXPECT_EQ(rt.argument_parts.count, 3);
    EXPECT_EQ(rt.argument_parts.values[2], 0.0f);

    ASSERT_TRUE(split_hashes(rt, u("x#y#z")).ok());
    EXPECT_EQ(rt.argument_parts.count, 2);
    EXPECT_EQ(rt.argument_parts.names[1], u("x#"));
    EXPECT_EQ(rt.argument_parts.names[2], u("y#"));
    EXPECT_EQ(rt.argument_parts.values[1], 10.0f);  // the other list keeps its entries
    EXPECT_FALSE(split_hashes(rt, QString(256, u'#')).ok());
    EXPECT_TRUE(split_hashes(rt, QString(255, u'#')).ok());

    rt.arg_list[4] = u("old");
    EXPECT_EQ(*store_pieces(rt, u("1/Va/abc#")), 3);
    EXPECT_EQ(rt.arg_list[2], u("Va"));
    EXPECT_EQ(rt.arg_list[4], QString());
    EXPECT_EQ(*store_pieces(rt, u("")), 1);
    EXPECT_EQ(rt.arg_list[1], QString());
    const QString nineteen = QStringList(19, u("v")).join(u'/');
    const QString twenty = QStringList(20, u("v")).join(u'/');
    EXPECT_TRUE(store_pieces(rt, nineteen).ok());
    EXPECT_FALSE(store_pieces(rt, twenty).ok());
    // The back-test copy does not empty the entry after the last piece.
    StrategyRuntime& bt = rts.backtest;
    bt.arg_list[2] = u("old");
    EXPECT_EQ(*store_pieces(bt, u("x")), 1);
    EXPECT_EQ(bt.arg_list[2], u("old"));
    EXPECT_TRUE(store_pieces(bt, twenty).ok());
}

TEST(OperandHelpers, SplitArgsPiecesAndWhatStaysBehind) {
    struct Case {
        const char* payload;
        int count;
        std::vector<const char*> entries;  // entries 1 to count + 1
    };
    const Case cases[] = {
        {"", 1, {"", ""}},
        {"abc", 1, {"abc", ""}},
        {"a/", 2, {"a", "", ""}},
        {"/a", 2, {"", "a", ""}},
        {"a//b", 3, {"a", "", "b", ""}},
        {" a / b ", 2, {" a ", " b ", ""}},
        {"台/指#|^[", 2, {"台", "指#|^[", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        Runtimes rts;
        ASSERT_EQ(*store_pieces(rts.main, u(c.payload)), c.count);
        for (size_t k = 0; k < c.entries.size(); ++k) EXPECT_EQ(rts.main.arg_list[k + 1], u(c.entries[k])) << k + 1;
    }
    // Entries past the one after the last piece keep what an earlier split left there.
    Runtimes rts;
    ASSERT_TRUE(store_pieces(rts.main, u("a/b/c/d")).ok());
    ASSERT_TRUE(store_pieces(rts.main, u("x")).ok());
    const QStringList expected = {u("x"), u(""), u("c"), u("d")};
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(rts.main.arg_list[size_t(k)], expected[k - 1]) << k;
}

// An argument a value function's token lacks is what arg_list holds there once the token's list
// went in: the main runtime empties the entry after the token's last argument, the back-test
// keeps what an earlier list left. Each case names its argument by its place in the list.
TEST(OperandHelpers, AnArgumentTheTokenLacksIsWhatTheListHolds) {
    struct Case {
        const char* token;
        std::vector<std::pair<size_t, const char*>> left_over;  // entries an earlier list left
        Outcome main, backtest;
        const char* backtest_text = "";  // what a text function leaves in function_text
    };
    const Case cases[] = {
        {"225301", {{2, "1"}}, err(RunFault::TypeMismatch), num(0), "a"},                  // Left's count
        {"227301/2", {{3, "1"}}, err(RunFault::TypeMismatch), num(0), "b"},                // Mid's length
        {"228301/1", {{3, "c"}}, num(1), num(3)},                                          // Instr's sought text
        {"2424第 次成本價位", {{2, "1"}}, err(RunFault::TypeMismatch), num(105)},          // the entry counted
        {"2560/D", {{3, "1e39"}}, err(RunFault::TypeMismatch), err(RunFault::Overflow)},  // the quote's time
        {"2381/1", {{3, "V!"}, {4, "1"}}, err(RunFault::TypeMismatch), err(kSubscript)},   // the counter's slot
    };
    for (const Case& c : cases) {
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            SCOPED_TRACE(std::string(c.token) + (kind == RuntimeKind::Main ? " main" : " back-test"));
            Runtimes rts;
            StrategyRuntime& rt = rts.of(kind);
            rt.positions.count = 1;
            rt.positions.entries[1] = PositionEntry{.direction = 1, .price = 105, .quantity = 1};
            for (const auto& [entry, text] : c.left_over) rt.arg_list[entry] = u(text);
            const bool main = kind == RuntimeKind::Main;
            EXPECT_TRUE(same_outcome(main ? c.main : c.backtest, evaluate_operand(rt, u(c.token)), {}));
            if (!main && *c.backtest_text) { EXPECT_EQ(rt.function_text, u(c.backtest_text)); }
        }
    }
}

}  // namespace
}  // namespace kavo::testing
