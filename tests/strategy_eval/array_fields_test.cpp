// The field readers of the array built-ins: array numbers, cells and other whole numbers that
// may name a variable above 900, ten-character constants that may name one above 9999900, the
// store bounds and the period letters.

#include "strategy/eval/array_fields.h"
#include "strategy/runtime/run_error.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <optional>

namespace kavo {
namespace {

// A value, or the fault it fails with.
struct Want {
    std::optional<float> value;
    RunFault fault = RunFault::TypeMismatch;
};
Want is(float v) { return {v, RunFault::TypeMismatch}; }
Want fails(RunFault f) { return {std::nullopt, f}; }

template <class T>
::testing::AssertionResult matches(const Want& want, const Result<T>& got) {
    if (!want.value) {
        if (!got.ok() && got.kind() == want.fault) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected fault " << run_fault_name(want.fault).toStdString() << ", got "
                                             << (got.ok() ? std::to_string(double(*got)) : got.error().toStdString());
    }
    if (!got.ok()) return ::testing::AssertionFailure() << "expected " << *want.value << ", got " << got.error().toStdString();
    if (float(*got) != *want.value) return ::testing::AssertionFailure() << "expected " << *want.value << ", got " << double(*got);
    return ::testing::AssertionSuccess();
}

struct FieldCase {
    const char* field;
    Want want;
};

TEST(ArrayFields, ArrayNumbers) {
    const FieldCase cases[] = {
        {"05", is(5)},
        {"10", is(10)},
        {"00", is(0)},
        {"-1", is(-1)},  // no array where an output may be left out
        {"2.5", is(2)},  // halves to even
        {"3.5", is(4)},
        {"11", fails(RunFault::Subscript)},
        {"", fails(RunFault::TypeMismatch)},
        {"ab", fails(RunFault::TypeMismatch)},
        {"1e9", fails(RunFault::Overflow)},
    };
    for (const FieldCase& c : cases) EXPECT_TRUE(matches(c.want, array_number_field(u(c.field)))) << c.field;
}

TEST(ArrayFields, OptionalArraysAreNoneWhenMissingOrBlank) {
    const FieldCase cases[] = {
        {"", is(0)}, {"  ", is(0)}, {"00", is(0)}, {"07", is(7)}, {"11", fails(RunFault::Subscript)}, {"x", fails(RunFault::TypeMismatch)},
    };
    for (const FieldCase& c : cases) EXPECT_TRUE(matches(c.want, optional_array_field(u(c.field)))) << c.field;
}

TEST(ArrayFields, CellsAbove900NameAVariable) {
    VariableStore vars;
    vars.numeric[0] = 7.4f;   // Va
    vars.numeric[1] = 2.5f;   // Vb
    vars.numeric[2] = 3.5f;   // Vc
    vars.numeric[3] = 40000;  // Vd
    vars.numeric[25] = 26;    // Vz
    vars.numeric[30] = 31;    // the last slot
    const FieldCase cases[] = {
        {"250", is(250)},
        {"900", is(900)},  // the last plain number
        {"901", is(7)},
        {"902", is(2)},  // the variable's value rounded half to even
        {"903", is(4)},
        {"926", is(26)},
        {"931", is(31)},
        {"932", fails(RunFault::Subscript)},  // beyond slot 30
        {"904", fails(RunFault::Overflow)},   // the variable's value beyond 16 bits
        {"99999", fails(RunFault::Overflow)},
        {"abc", fails(RunFault::TypeMismatch)},
        {"", fails(RunFault::TypeMismatch)},
    };
    for (const FieldCase& c : cases) EXPECT_TRUE(matches(c.want, cell_ref(vars, u(c.field)))) << c.field;
}

TEST(ArrayFields, ConstantsAbove9999900NameAVariableUsedUnrounded) {
    VariableStore vars;
    vars.numeric[0] = 7.4f;
    vars.numeric[25] = -2.75f;
    vars.numeric[30] = 0.5f;
    const FieldCase cases[] = {
        {"   -3.25  ", is(-3.25f)},
        {"9999900", is(9999900)},  // still a constant
        {"9999901", is(7.4f)},     // Va, not rounded
        {"9999926", is(-2.75f)},
        {"9999931", is(0.5f)},
        {"9999932", fails(RunFault::Subscript)},
        {"1e39", fails(RunFault::Overflow)},
        {"abc", fails(RunFault::TypeMismatch)},
        {"", fails(RunFault::TypeMismatch)},
    };
    for (const FieldCase& c : cases) EXPECT_TRUE(matches(c.want, argument_ref(vars, u(c.field)))) << c.field;
}

TEST(ArrayFields, StoreBounds) {
    struct Cell {
        int array, cell;
        bool ok;
    };
    const Cell cells[] = {{0, 0, true}, {10, 251, true}, {11, 0, false}, {-1, 5, false}, {1, 252, false}, {1, -1, false}};
    for (const Cell& c : cells) {
        const Status s = check_array_cell(c.array, c.cell);
        EXPECT_EQ(s.ok(), c.ok) << c.array << " " << c.cell;
        if (!c.ok) {
            EXPECT_EQ(s.kind(), RunFault::Subscript);
        }
    }
    for (int cell : {0, 351}) EXPECT_TRUE(check_result_cell(cell).ok()) << cell;
    for (int cell : {-1, 352}) {
        const Status s = check_result_cell(cell);
        ASSERT_FALSE(s.ok()) << cell;
        EXPECT_EQ(s.kind(), RunFault::Subscript);
    }
}

}  // namespace
}  // namespace kavo
