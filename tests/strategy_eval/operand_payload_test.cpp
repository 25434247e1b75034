// The operand layouts of the payload codec, as the value functions read them.
#include "strategy/program/token_payload.h"

#include "eval_fixture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

TEST(OperandPayload, FieldsOfLiteralsVariablesAndParameters) {
    EXPECT_EQ(number_literal_field(u("02512345678901234567890999")), u("12345678901234567890"));
    EXPECT_EQ(text_literal_field(u("223^") + QString(150, u'a')).size(), 100);
    EXPECT_EQ(named_variable_field(u("270價位")), u("價位"));
    EXPECT_EQ(strategy_parameter_number(u("3263")), 3);
    EXPECT_FALSE(strategy_parameter_number(u("326")).has_value());
    EXPECT_FALSE(strategy_parameter_number(u("326x")).has_value());

    const VariableFieldRef slot = variable_field(u("098107"));
    EXPECT_TRUE(slot.numeric);
    EXPECT_EQ(slot.slot_code, 107.0);
    const VariableFieldRef named = variable_field(u("098up#"));
    EXPECT_FALSE(named.numeric);
    EXPECT_EQ(named.declared, u("up#"));
    // Characters 4 to 23 read as a number, characters 4 to 6 do not: no slot.
    EXPECT_FALSE(variable_field(u("098  +5")).slot_code.has_value());

    const RoundPayload by_slot = round_payload(u("0291002"));
    EXPECT_EQ(by_slot.slot_code, 100.0);
    EXPECT_EQ(by_slot.decimals, 2);
    const RoundPayload by_name = round_payload(u("029###1[price#"));
    EXPECT_FALSE(by_name.slot_code.has_value());
    EXPECT_EQ(by_name.declared, u("price#"));
    EXPECT_EQ(by_name.decimals, 1);
    EXPECT_FALSE(round_payload(u("029100x")).decimals.has_value());
}

TEST(OperandPayload, BarSeriesInstitutionsAndVariableLists) {
    EXPECT_EQ(bar_series_name(u("031#Dabc")), u("abc"));
    EXPECT_EQ(bar_series_name(u("0310D")), QString());
    const InstitutionalRangePayload foreign = institutional_range_payload(u("054外資10"));
    EXPECT_TRUE(foreign.foreign);
    EXPECT_EQ(foreign.days, u("10"));
    EXPECT_FALSE(institutional_range_payload(u("054投信Vb")).foreign);
    EXPECT_EQ(institutional_range_payload(u("054外資123456")).days, u("12345"));

    const VariableListPayload plain = variable_list_payload(u("096 0002 "));
    EXPECT_EQ(plain.list, u("0002"));
    EXPECT_FALSE(plain.declared_names.has_value());
    const VariableListPayload with_names = variable_list_payload(u("096 00##[up#"));
    EXPECT_EQ(with_names.list, u(" 00##"));  // before "[" the list stays as it stands
    EXPECT_EQ(with_names.declared_names, u("up#"));
    EXPECT_EQ(variable_list_payload(u("096") + QString(60, u'0')).list.size(), 50);
    EXPECT_EQ(variable_list_groups(u("0002#")), (QStringList{u("00"), u("02"), u("#")}));
}

TEST(OperandPayload, DeclaredNamesAndSplits) {
    EXPECT_EQ(declared_names_text(u("1500D005[a[b")), u("a[b"));
    EXPECT_FALSE(declared_names_text(u("1500D005")).has_value());
    EXPECT_EQ(declared_names_text(u("150[") + QString(120, u'n'))->size(), 100);
    EXPECT_EQ(bracket_pieces(u("a[[b")), (QStringList{u("a"), QString(), u("b")}));
    EXPECT_EQ(hash_pieces(u("x#y#z")), (QStringList{u("x#"), u("y#")}));
    EXPECT_TRUE(hash_pieces(u("")).isEmpty());
    EXPECT_EQ(slash_pieces(u("1/Va/abc#")), (QStringList{u("1"), u("Va"), u("abc#")}));
    EXPECT_EQ(slash_pieces(u("")), QStringList{QString()});
    // The "/" lists of 238, 240 and 242: characters 4 to 103.
    EXPECT_EQ(argument_list_field(u("2401130510/910/1")), u("1130510/910/1"));
    EXPECT_EQ(argument_list_field(u("2424") + QString(120, u'x')), u("4") + QString(99, u'x'));
    EXPECT_EQ(argument_list_field(u("239")), QString());
}

}  // namespace
}  // namespace kavo::testing
