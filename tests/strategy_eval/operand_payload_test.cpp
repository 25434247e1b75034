// The operand layouts of the payload codec, as the value functions read them.
#include "strategy/program/token_payload.h"

#include "eval_fixture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

TEST(OperandPayload, NamesVariableListsAndSplits) {
    EXPECT_EQ(named_variable_field(u("270價位")), u("價位"));
    EXPECT_EQ(variable_list_groups(u("0002#")), (QStringList{u("00"), u("02"), u("#")}));
    EXPECT_EQ(bracket_pieces(u("a[[b")), (QStringList{u("a"), QString(), u("b")}));
    EXPECT_EQ(hash_pieces(u("x#y#z")), (QStringList{u("x#"), u("y#")}));
    EXPECT_TRUE(hash_pieces(u("")).isEmpty());
}

}  // namespace
}  // namespace kavo::testing
