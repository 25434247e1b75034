/*
 * Checks the hand-written function code table and the lookups over it. One test walks through
 * every row and compares its columns with each other; the others compare chosen codes with the
 * caption, kind, action or listing they must have. The variable lookups are run over the whole
 * code range, in both directions for numeric variables, because a shared slot would make two
 * variables overwrite each other. Codes outside the table must give a harmless default from each
 * lookup.
 */
#include "strategy/program/function_codes.h"

#include <gtest/gtest.h>

#include <QString>
#include <set>

namespace kavo {
namespace {

// These five syntax classes and the kind Operator must go together both ways: no operator row has
// another class, and no other row has one of these.
bool operator_class(TokenClass c) {
    return c == TokenClass::Arithmetic || c == TokenClass::Open || c == TokenClass::Close ||
           c == TokenClass::Connective || c == TokenClass::Not;
}

// The columns are written by hand; these are the relations between them that every row keeps.
TEST(FunctionCodes, EveryRowAgreesWithItself) {
    for (const FunctionCodeInfo& row : kFunctionCodes) {
        // Adds the code to each failure below, since the checks themselves do not print which row
        // broke.
        SCOPED_TRACE(row.code);
        const bool unused = row.kind == CodeKind::Unused;
        // Comparing two booleans checks both directions at once: an unused row has no caption, and
        // a row without a caption is unused.
        EXPECT_EQ(unused, QString::fromUtf16(row.caption).isEmpty());
        EXPECT_EQ(unused, row.syntax == TokenClass::Other);
        EXPECT_EQ(row.kind == CodeKind::Statement, row.syntax == TokenClass::Statement);
        EXPECT_EQ(row.kind == CodeKind::Operator, operator_class(row.syntax));
        EXPECT_EQ(row.kind == CodeKind::Array, row.syntax == TokenClass::Array);
        // Checked one way only. Rows of other kinds may be assignable too, so an equality as in
        // the lines above would ask too much.
        if (row.kind == CodeKind::Variable) {
            EXPECT_EQ(row.syntax, TokenClass::Assignable);
        }
        // The evaluator reads values and variables only; operators but the parentheses.
        switch (row.operand) {
        case OperandKind::Number:
            // Load Array runs by being evaluated.
            EXPECT_TRUE(row.kind == CodeKind::Value || row.code == fn::LoadArray);
            break;
        case OperandKind::Text:
        case OperandKind::TextLiteral: EXPECT_EQ(row.kind, CodeKind::Value); break;
        case OperandKind::NumericVariable:
        case OperandKind::TextVariable:
        case OperandKind::NamedVariable:
        case OperandKind::Parameter: EXPECT_EQ(row.kind, CodeKind::Variable); break;
        case OperandKind::Operator: EXPECT_EQ(row.kind, CodeKind::Operator); break;
        // A row that the evaluator cannot read must not be a variable, or a condition that uses it
        // would have no value. Among operators only the two parentheses may lack an operand kind.
        case OperandKind::None:
            EXPECT_NE(row.kind, CodeKind::Variable);
            if (row.kind == CodeKind::Operator) {
                EXPECT_TRUE(row.code == fn::OpenParen || row.code == fn::CloseParen);
            }
        }
        if (row.letter != LetterAt::None) {
            EXPECT_TRUE(row.kind == CodeKind::Value || row.kind == CodeKind::Statement);
        }
        // If nothing follows the code in a token, there is no place where a letter could stand.
        if (row.family == PayloadFamily::CodeAlone) {
            EXPECT_EQ(row.letter, LetterAt::None);
        }
        // A line runs by its first token: a statement, an If word, a store or a value written before "=".
        if (row.runs_as != RunsAs::Nothing) {
            EXPECT_TRUE(row.kind == CodeKind::Statement || row.kind == CodeKind::Keyword ||
                        row.kind == CodeKind::Array || row.syntax == TokenClass::Assignable);
        }
        // This holds for unused rows as well: they have no caption but still need a meaning text.
        EXPECT_NE(row.meaning[0], '\0');
    }
}

TEST(FunctionCodes, NamesStandForTheirRows) {
    const struct {
        int code;
        const char* caption;
        CodeKind kind;
    } cases[] = {
        {fn::Plus, "+", CodeKind::Operator},         {fn::IntDivide, "\\", CodeKind::Operator},
        {fn::EndIf, "End If", CodeKind::Keyword},     {fn::Goto, "Goto", CodeKind::Statement},
        {fn::Number, "數", CodeKind::Value},          {fn::AverageVolume, "均量", CodeKind::Value},
        {fn::Va, "Va", CodeKind::Variable},           {fn::A10, "A10{}", CodeKind::Array},
        {fn::Named, "自訂  變數", CodeKind::Variable}, {fn::S10, "S10$", CodeKind::Variable},
        {fn::Vz, "Vz", CodeKind::Variable},           {fn::Parameter, "策略參數", CodeKind::Variable},
        {fn::Unused099, "", CodeKind::Unused},        {fn::Unused311, "", CodeKind::Unused},
    };
    for (const auto& c : cases) {
        const FunctionCodeInfo* row = function_code_info(c.code);
        ASSERT_NE(row, nullptr) << c.code;
        // The table keeps captions in UTF-16 and the cases here are UTF-8, so both are turned into
        // QString before they are compared.
        EXPECT_EQ(QString::fromUtf16(row->caption), QString::fromUtf8(c.caption)) << c.code;
        EXPECT_EQ(row->kind, c.kind) << c.code;
    }
    // Valid codes run from 0 to kFunctionCodeCount - 1. Outside them the row lookup gives null,
    // which callers must check, while the kind lookups answer Unused and None.
    EXPECT_EQ(function_code_info(-1), nullptr);
    EXPECT_EQ(function_code_info(kFunctionCodeCount), nullptr);
    EXPECT_EQ(code_kind(999), CodeKind::Unused);
    EXPECT_EQ(operand_kind(999), OperandKind::None);
}

// Every variable code has its own slot and every slot one code, as the stores are laid out.
TEST(FunctionCodes, VariableSlotsAreOneToOne) {
    std::set<int> numeric, text, arrays;
    // The range goes one step past both ends of the table, so codes that do not exist are shown to
    // claim no slot.
    for (int code = -1; code <= kFunctionCodeCount; ++code) {
        if (const int slot = numeric_variable_slot(code); slot >= 0) {
            EXPECT_EQ(operand_kind(code), OperandKind::NumericVariable) << code;
            // insert reports false in second when the slot is already in the set, which means that
            // an earlier code took it.
            EXPECT_TRUE(numeric.insert(slot).second) << code;
        }
        if (const int slot = text_variable_slot(code); slot >= 0) {
            EXPECT_EQ(operand_kind(code), OperandKind::TextVariable) << code;
            EXPECT_TRUE(text.insert(slot).second) << code;
        }
        // Arrays are numbered from 1, so 0 means "not an array" here, whereas slot 0 above is a
        // real variable.
        if (const int number = array_number(code); number > 0) {
            EXPECT_EQ(code_kind(code), CodeKind::Array) << code;
            EXPECT_TRUE(arrays.insert(number).second) << code;
        }
    }
    for (int slot = -1; slot <= kNumericVariableCount; ++slot) {
        const int code = numeric_variable_code(slot);
        // The two slots just outside the range must give -1 and are not looked up again.
        if (slot < 0 || slot == kNumericVariableCount) {
            EXPECT_EQ(code, -1) << slot;
            continue;
        }
        EXPECT_EQ(numeric_variable_slot(code), slot) << slot;
    }
    // 26 different slots with 0 as the lowest and 25 as the highest leave no gap, so a store of 26
    // values is filled exactly. The text and array checks below work the same way.
    ASSERT_EQ(numeric.size(), 26u);
    EXPECT_EQ(*numeric.begin(), 0);
    EXPECT_EQ(*numeric.rbegin(), 25);
    EXPECT_EQ(numeric_variable_slot(fn::Vl), 11);
    EXPECT_EQ(numeric_variable_slot(fn::Vm), 12);
    ASSERT_EQ(text.size(), 10u);
    EXPECT_EQ(*text.rbegin(), 9);
    ASSERT_EQ(arrays.size(), 10u);
    EXPECT_EQ(*arrays.begin(), 1);
    EXPECT_EQ(*arrays.rbegin(), 10);
}

TEST(FunctionCodes, WhatALineThatTheCodeStartsDoes) {
    // The answer depends on the code that opens the line, so a code that is common inside a line,
    // such as Then or Plus, gives Nothing. A new code that can start a line belongs in this list.
    const struct {
        int code;
        RunsAs runs_as;
    } cases[] = {
        {fn::If, RunsAs::If},
        {fn::Then, RunsAs::Nothing},
        {fn::Plus, RunsAs::Nothing},
        {fn::ClosePrice, RunsAs::Nothing},
        {fn::Va, RunsAs::Assignment},
        {fn::S10, RunsAs::Assignment},
        {fn::Named, RunsAs::Assignment},
        {fn::A1, RunsAs::Assignment},
        {fn::Text, RunsAs::Nothing},
        {fn::Parameter, RunsAs::Nothing},  // a declaration
        {fn::BarCounter, RunsAs::Action},  // values that store what follows their "="
        {fn::SharedInfo, RunsAs::Output},
        {fn::Comment, RunsAs::Nothing},
        {fn::BlockEnd, RunsAs::Nothing},
        {fn::Signal, RunsAs::PositionSignal},
        {fn::PositionChange, RunsAs::PositionAction},
        {fn::BlockStart, RunsAs::ActionBlock},
        {fn::LoadArray, RunsAs::Action},
        {fn::Debug, RunsAs::Output},
        {fn::DrawBarLine, RunsAs::Drawing},
        {fn::SystemIndicator, RunsAs::ChartSide},
        {fn::Unused099, RunsAs::Nothing},
        {-1, RunsAs::Nothing},
        {kFunctionCodeCount, RunsAs::Nothing},
    };
    for (const auto& c : cases) EXPECT_EQ(runs_as(c.code), c.runs_as) << c.code;
}

TEST(FunctionCodes, ListingsOfTheBacktestAndTheGenerator) {
    // The two listings are independent of each other. The cases cover all four combinations, such
    // as Imported for the generator only and Obv for the backtest only.
    const struct {
        int code;
        bool backtest;
        bool generator;
    } cases[] = {
        {fn::Plus, true, true},           {fn::Imported, false, true},    {fn::DrawnLine, false, true},
        {fn::Obv, true, false},           {fn::BlockEnd, true, false},    {fn::CurrentProduct, false, false},
        {fn::WavePoint, false, false},    {fn::Parameter, false, false},  {fn::Named, true, true},
        {999, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(listed_in_backtest(c.code), c.backtest) << c.code;
        EXPECT_EQ(known_to_generator(c.code), c.generator) << c.code;
    }
}

}  // namespace
}  // namespace kavo
