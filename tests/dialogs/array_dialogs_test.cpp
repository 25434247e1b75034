// The price-level, strategy-array and range-sort dialogs, rows of the table driven through their
// models: defaults, answers, each message in field order, and a refusal that writes nothing.
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_table_arrays.h"

#include "support/recording_notifier.h"
#include "support/utf8.h"

#include "strategy/eval/array_patterns.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runtime/strategy_runtime.h"

#include <gtest/gtest.h>

using namespace kavo;

// Named: the unity build puts this beside the other table tests.
namespace array_dialogs {
namespace {

const QString kOld = QStringLiteral("old");
const QString k250 = u("欄位資料必須小於250，請檢查確認!!");
const QString k900 = u("欄位資料必須小於900，請檢查確認!!");
const QString kInput = u("欄位資料輸入錯誤，請檢查確認!!");

struct Act {
    enum Kind { choose, type, tick, untick } kind;
    const char* field;
    QString text = {};
};

struct Case {
    const char* name;
    DialogId id;
    std::vector<Act> acts = {};
    std::vector<std::pair<ExchangeSlot, QString>> expect = {};
    QString message = {};  // OK refused with this message
    bool cancel = false;
    QString title = {};
};

DialogExchange old_block(const QString& title) {
    DialogExchange block;
    block.title = title;
    block.preset = kOld;
    block.value1 = block.value2 = block.value3 = block.value4 = kOld;
    block.params.fill(kOld);
    return block;
}

bool same(const DialogExchange& a, const DialogExchange& b) {
    return a.title == b.title && a.preset == b.preset && a.value1 == b.value1 && a.value2 == b.value2 &&
           a.value3 == b.value3 && a.value4 == b.value4 && a.params == b.params;
}

void act_on(TableDialogModel& model, const Act& act) {
    const int field = model.field_index(act.field);
    ASSERT_GE(field, 0) << act.field;
    switch (act.kind) {
    case Act::choose: ASSERT_TRUE(model.choose_text(field, act.text)) << act.field << " " << qPrintable(act.text); break;
    case Act::type: model.type(field, act.text); break;
    case Act::tick: model.tick(field, true); break;
    case Act::untick: model.tick(field, false); break;
    }
}

void run(const Case& c) {
    SCOPED_TRACE(c.name);
    DialogExchange block = old_block(c.title);
    TableDialogModel model(dialog_spec(c.id));
    model.load(block);
    const DialogExchange loaded = block;
    for (const Act& act : c.acts) act_on(model, act);
    RecordingNotifier notes;
    if (c.cancel) {
        model.cancel(block);
    } else if (!c.message.isEmpty()) {
        EXPECT_FALSE(model.ok(block, notes));
        EXPECT_EQ(notes.messages, QStringList{c.message}) << "one message, the first faulty field's";
        EXPECT_TRUE(same(block, loaded)) << "nothing written after a refusal";
        model.cancel(block);
        EXPECT_TRUE(block.value1.isEmpty()) << "a Cancel after a refusal reads as a cancel";
    } else {
        EXPECT_TRUE(model.ok(block, notes)) << qPrintable(notes.messages.join(u' '));
    }
    for (const auto& [at, text] : c.expect) {
        const QString* member = exchange_member(block, at);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(*member, text) << "member " << int(at.member) << " " << int(at.index);
    }
}

Act type(const char* field, const char* text) { return {Act::type, field, u(text)}; }
Act choose(const char* field, const char* text) { return {Act::choose, field, u(text)}; }

using namespace slot;

TEST(PriceLevelDialogs, LevelsDistanceLinesAndRevenue) {
    const Case cases[] = {
        {"level at once: 平盤", DialogId::Input11, {}, {{value1, "0"}}},
        {"上10檔", DialogId::Input11, {choose("Cb1", "上10檔")}, {{value1, "-10"}}},
        {"上1檔", DialogId::Input11, {choose("Cb1", "上1檔")}, {{value1, "-1"}}},
        {"下1檔", DialogId::Input11, {choose("Cb1", "下1檔")}, {{value1, "1"}}},
        {"下10檔", DialogId::Input11, {choose("Cb1", "下10檔")}, {{value1, "10"}}},
        {"distance at once", DialogId::Input12, {}, {{value1, "Va"}, {value2, "Vb"}, {value3, u("日")}}},
        {"distance Vz Vc 月", DialogId::Input12, {choose("Cb1", "Vz"), choose("Cb2", "Vc"), choose("Cb3", "月")},
         {{value1, "Vz"}, {value2, "Vc"}, {value3, u("月")}}},
        {"distance cancel", DialogId::Input12, {}, {{value1, ""}, {value2, ""}, {value3, ""}, {value4, kOld}}, {}, true},
        {"lines at once", DialogId::Input24, {}, {{value1, "1"}, {param(0), "1"}, {param(1), "1"}, {param(2), "1"}}},
        {"week, middle only", DialogId::Input24, {choose("Opt", "週線"), {Act::untick, "Chk1"}, {Act::untick, "Chk3"}},
         {{value1, "2"}, {param(0), "0"}, {param(1), "1"}, {param(2), "0"}}},
        {"no line ticked is accepted", DialogId::Input24, {{Act::untick, "Chk1"}, {Act::untick, "Chk2"}, {Act::untick, "Chk3"}},
         {{value1, "1"}, {param(0), "0"}, {param(1), "0"}, {param(2), "0"}}},
        {"lines cancel leaves the flags at 0", DialogId::Input24, {},
         {{value1, ""}, {param(0), "0"}, {param(1), "0"}, {param(2), "0"}, {param(3), kOld}}, {}, true},
        {"revenue at once", DialogId::Input26, {}, {{value1, u("前1")}, {value2, u("月營收")}}},
        {"revenue Vk", DialogId::Input26, {choose("Cb1", "Vk"), choose("Cb2", "月營收_年累計比較%")},
         {{value1, "Vk"}, {value2, u("月營收_年累計比較%")}}},
        {"revenue cancel", DialogId::Input26, {}, {{value1, ""}, {value2, ""}, {value3, kOld}}, {}, true},
    };
    for (const Case& c : cases) run(c);
}

TEST(ConsolidationDialog, BoundsAndTheirMessages) {
    const Case cases[] = {
        {"at once", DialogId::Input25, {}, {{value1, "40"}, {value2, "8"}, {value3, u("5分")}, {value4, "10"}}},
        {"120分 in place of the unknown kind", DialogId::Input25, {choose("Cb1", "120分")}, {{value3, u("120分")}}},
        {"250 passes", DialogId::Input25, {type("Cb2", "250")}, {{value1, "250"}}},
        {"250.5 passes as 250", DialogId::Input25, {type("Cb2", "250.5")}, {{value1, "250"}}},
        {"251", DialogId::Input25, {type("Cb2", "251")}, {}, k250},
        {"251.5", DialogId::Input25, {type("Cb2", "251.5")}, {}, k250},
        {"40000", DialogId::Input25, {type("Cb2", "40000")}, {}, k250},
        {"width Vc", DialogId::Input25, {type("Cb3", "Vc")}, {{value2, "903"}}},
        {"height abc", DialogId::Input25, {type("Cb4", "abc")}, {}, kInput},
        {"height a lone V", DialogId::Input25, {type("Cb4", "V")}, {}, kInput},
        {"a negative bound does not fit", DialogId::Input25, {type("Cb3", "-3")}, {}, kInput},
        {"far below zero", DialogId::Input25, {type("Cb4", "-1e300")}, {}, kInput},
        {"bad width after a good distance", DialogId::Input25, {type("Cb2", "12"), type("Cb3", "x"), type("Cb4", "999")}, {},
         kInput},
        {"distance first", DialogId::Input25, {type("Cb2", "999"), type("Cb3", "x")}, {}, k250},
    };
    for (const Case& c : cases) run(c);
}

TEST(ArrayCellDialogs, ReadAndFillOneCell) {
    const Case cases[] = {
        {"value at once", DialogId::Input14, {}, {{value1, "01250"}, {value2, kOld}}},
        {"陣列10 Vz", DialogId::Input14, {choose("Cb1", "陣列10"), type("Cb2", "Vz")}, {{value1, "10926"}}},
        {"陣列3 15", DialogId::Input14, {choose("Cb1", "陣列3"), type("Cb2", "15")}, {{value1, "0315"}}},
        {"陣列2 0", DialogId::Input14, {choose("Cb1", "陣列2"), type("Cb2", "0")}, {{value1, "020"}}},
        {"2.5", DialogId::Input14, {choose("Cb1", "陣列2"), type("Cb2", "2.5")}, {{value1, "022"}}},
        {"3.5", DialogId::Input14, {choose("Cb1", "陣列2"), type("Cb2", "3.5")}, {{value1, "024"}}},
        {"-7", DialogId::Input14, {choose("Cb1", "陣列5"), type("Cb2", "-7")}, {{value1, "057"}}},
        {"251", DialogId::Input14, {type("Cb2", "251")}, {}, k250},
        {"Vz typed small", DialogId::Input14, {type("Cb2", "vz")}, {}, kInput},
        {"fill at once", DialogId::Input52, {}, {{value1, "1"}, {value2, "1"}, {value3, "0"}, {value4, "0"}}},
        {"陣列4 Vb -1.25", DialogId::Input52, {choose("Cb0", "陣列4"), type("Cb1", "Vb"), type("Cb3", "-1.25")},
         {{value1, "4"}, {value2, "902"}, {value3, "0"}, {value4, "-1.25"}}},
        {"value Va", DialogId::Input52, {type("Cb3", "Va")}, {{value4, "9999901"}}},
        {"value 0.50", DialogId::Input52, {type("Cb3", "0.50")}, {{value4, "0.5"}}},
        {"empty value", DialogId::Input52, {type("Cb3", "")}, {}, kInput},
        {"position before value", DialogId::Input52, {type("Cb1", "300"), type("Cb3", "")}, {}, k250},
        // Changed: a number a caller would read as a variable, and one past single precision.
        {"9999900 would read as Va's neighbour", DialogId::Input52, {type("Cb3", "9999900")}, {}, kInput},
        {"9999899.9 rounds to it in single precision", DialogId::Input52, {type("Cb3", "9999899.9")}, {}, kInput},
        {"9999899 passes", DialogId::Input52, {type("Cb3", "9999899")}, {{value4, "9999899"}}},
        {"past single precision", DialogId::Input52, {type("Cb3", "1e39")}, {}, kInput},
        {"far negative past single precision", DialogId::Input52, {type("Cb3", "-1e39")}, {}, kInput},
        {"a large negative is a number", DialogId::Input52, {type("Cb3", "-99999999")}, {{value4, "-1E+08"}}},
        {"fill cancel keeps value4", DialogId::Input52, {}, {{value1, ""}, {value2, ""}, {value3, ""}, {value4, kOld}}, {}, true},
    };
    for (const Case& c : cases) run(c);
}

TEST(ArrayRangeDialogs, RangesAndValues) {
    const Case cases[] = {
        {"sum at once", DialogId::Input17, {}, {{value1, "1"}, {value2, "1"}, {value3, "250"}, {value4, kOld}}},
        {"rank at once", DialogId::Input19, {}, {{value1, "1"}, {value2, "1"}, {value3, "250"}, {value4, kOld}}},
        {"fill at once", DialogId::Input20, {}, {{value1, "1"}, {value2, "1"}, {value3, "250"}, {value4, "0"}}},
        {"mean at once", DialogId::Input62, {}, {{value4, "10"}}, {}, false, u("陣列均值")},
        {"reversed passes", DialogId::Input17, {type("Cb1", "200"), type("Cb2", "10")}, {{value2, "200"}, {value3, "10"}}},
        {"Va ~ Vz", DialogId::Input19, {choose("Cb0", "陣列10"), type("Cb1", "Va"), type("Cb2", "Vz")},
         {{value1, "10"}, {value2, "901"}, {value3, "926"}}},
        {"-30 gives 30", DialogId::Input17, {type("Cb1", "-30")}, {{value2, "30"}}},
        {"250.5 gives 250", DialogId::Input17, {type("Cb2", "250.5")}, {{value3, "250"}}},
        {"251", DialogId::Input19, {type("Cb2", "251")}, {}, k250},
        {"both bounds faulty: the from field's", DialogId::Input17, {type("Cb1", "x"), type("Cb2", "251")}, {}, kInput},
        {"value above the range is tested after it", DialogId::Input20, {type("Cb3", "x"), type("Cb2", "251")}, {}, k250},
        {"the value alone", DialogId::Input20, {type("Cb3", "x")}, {}, kInput},
        {"fill Va", DialogId::Input20, {type("Cb3", "Va")}, {{value4, "9999901"}}},
        {"parameter 0", DialogId::Input62, {type("Cb3", "0")}, {{value4, "0"}}},
        {"parameter -5", DialogId::Input62, {type("Cb3", "-5")}, {{value4, "-5"}}},
        {"parameter 2.5", DialogId::Input62, {type("Cb3", "2.5")}, {{value4, "2.5"}}},
        {"parameter 9999900 refused", DialogId::Input62, {type("Cb3", "9999900")}, {}, kInput},
        {"fill 1e39 refused", DialogId::Input20, {type("Cb3", "1e39")}, {}, kInput},
        {"cancel keeps value4", DialogId::Input20, {}, {{value1, ""}, {value2, ""}, {value3, ""}, {value4, kOld}}, {}, true},
    };
    for (const Case& c : cases) run(c);

    DialogExchange block = old_block(u("陣列標準差"));
    TableDialogModel model(dialog_spec(DialogId::Input62));
    model.load(block);
    EXPECT_EQ(model.heading(), u("陣列標準差"));
    EXPECT_EQ(model.field(model.field_index("Cb3")).label, u("均值參數"));
}

TEST(ArraySortDialogs, SortAndHighLowPoints) {
    const Case cases[] = {
        {"sort at once", DialogId::Input15, {}, {{value1, "1"}, {value2, "250"}, {value3, "D2"}, {value4, "1"}}},
        {"ascending, no positions", DialogId::Input15, {choose("Opt", "遞增"), {Act::untick, "Chk1"}}, {{value3, "A"}}},
        {"positions to 陣列10", DialogId::Input15, {choose("Cb1", "陣列10")}, {{value3, "D10"}}},
        {"ascending to 陣列10", DialogId::Input15, {choose("Opt", "遞增"), choose("Cb1", "陣列10")}, {{value3, "A10"}}},
        {"minus 3 gives 3", DialogId::Input15, {type("Cb2", "-3")}, {{value1, "3"}}},
        {"minus 251", DialogId::Input15, {type("Cb2", "-251")}, {}, k250},
        {"2.5 and 3.5", DialogId::Input15, {type("Cb2", "2.5"), type("Cb3", "3.5")}, {{value1, "2"}, {value2, "4"}}},
        {"same array twice passes", DialogId::Input15, {choose("Cb1", "陣列1")}, {{value3, "D1"}, {value4, "1"}}},
        {"empty last cell", DialogId::Input15, {type("Cb3", "")}, {}, kInput},
        {"points at once", DialogId::Input23, {},
         {{value1, "1"}, {value2, "2"}, {param(0), "1"}, {param(1), "250"}, {param(2), "4"}}},
        {"points, no positions", DialogId::Input23, {{Act::untick, "Chk1"}}, {{value2, ""}}},
        {"level Vz", DialogId::Input23, {type("Cb4", "Vz")}, {{param(2), "926"}}},
        {"0 accepted", DialogId::Input23, {type("Cb2", "0")}, {{param(0), "0"}}},
        {"level 251", DialogId::Input23, {type("Cb4", "251")}, {}, k250},
        {"level vz", DialogId::Input23, {type("Cb4", "vz")}, {}, kInput},
        {"a negative range does not fit", DialogId::Input23, {type("Cb2", "-3")}, {}, kInput},
        {"a negative level does not fit", DialogId::Input23, {type("Cb4", "-1")}, {}, kInput},
        {"points cancel", DialogId::Input23, {}, {{value1, ""}, {value2, ""}, {param(0), ""}, {param(2), ""}, {param(3), kOld}},
         {}, true},
    };
    for (const Case& c : cases) run(c);
}

TEST(ArrayArithmeticDialogs, OperandsAndShift) {
    const Case cases[] = {
        {"operation at once", DialogId::Input16, {},
         {{value1, "1"}, {value2, "+"}, {value3, "N"}, {param(1), "1"}, {param(2), "250"}, {param(3), "1"}, {value4, ""},
          {param(0), kOld}}},
        {"array operand", DialogId::Input16, {choose("Opt", "陣列")}, {{value3, "A"}, {param(3), "2"}}},
        {"array operand 陣列10", DialogId::Input16, {choose("Opt", "陣列"), choose("Cb1", "陣列10"), choose("Cb2", "/")},
         {{value2, "/"}, {param(3), "10"}}},
        {"operand Va", DialogId::Input16, {type("Cb5", "Va")}, {{param(3), "9999901"}}},
        {"operand -1.5", DialogId::Input16, {type("Cb5", "-1.5")}, {{param(3), "-1.5"}}},
        {"junk in the disabled operand", DialogId::Input16, {type("Cb5", "junk"), choose("Opt", "陣列")}, {}, kInput},
        {"empty operand", DialogId::Input16, {type("Cb5", "")}, {}, kInput},
        {"operand 9999900 refused", DialogId::Input16, {type("Cb5", "9999900")}, {}, kInput},
        {"last cell before the operand", DialogId::Input16, {type("Cb5", ""), type("Cb4", "251")}, {}, k250},
        {"shift at once", DialogId::Input18, {}, {{value1, "1"}, {value2, "R"}, {value3, "1"}, {value4, "0"}}},
        {"left", DialogId::Input18, {choose("Opt", "向左")}, {{value2, "L"}}},
        {"distance Vb, fill Va", DialogId::Input18, {type("Cb1", "Vb"), type("Cb2", "Va")}, {{value3, "902"}, {value4, "9999901"}}},
        {"distance 250", DialogId::Input18, {type("Cb1", "250")}, {{value3, "250"}}},
        {"distance 251", DialogId::Input18, {type("Cb1", "251")}, {}, k250},
        {"distance minus 5", DialogId::Input18, {type("Cb1", "-5")}, {{value3, "5"}}},
        {"distance 0", DialogId::Input18, {type("Cb1", "0")}, {{value3, "0"}}},
        {"empty distance", DialogId::Input18, {type("Cb1", "")}, {}, kInput},
        {"empty fill", DialogId::Input18, {type("Cb2", "")}, {}, kInput},
        {"fill 12345678 refused", DialogId::Input18, {type("Cb2", "12345678")}, {}, kInput},
    };
    for (const Case& c : cases) run(c);

    // The operand follows the option buttons.
    DialogExchange block = old_block({});
    TableDialogModel model(dialog_spec(DialogId::Input16));
    model.load(block);
    const int operand = model.field_index("Cb5"), other = model.field_index("Cb1");
    EXPECT_TRUE(model.field(operand).enabled);
    EXPECT_FALSE(model.field(other).enabled);
    model.choose_text(model.field_index("Opt"), u("陣列"));
    EXPECT_FALSE(model.field(operand).enabled);
    EXPECT_TRUE(model.field(other).enabled);
}

TEST(ArrayCrossDialogs, CrossAndDivergenceCodes) {
    const Case cases[] = {
        {"cross at once", DialogId::Input21, {},
         {{value1, "1"}, {value2, "2"}, {param(0), "1"}, {param(1), "-1"}, {param(2), "2"}, {param(3), "-2"}, {value3, kOld}}},
        {"陣列10", DialogId::Input21, {choose("Cb0", "陣列10"), choose("Cb1", "陣列10")}, {{value1, "10"}, {value2, "10"}}},
        {"900 passes", DialogId::Input21, {type("Cb2", "900")}, {{param(0), "900"}}},
        {"901", DialogId::Input21, {type("Cb3", "901")}, {}, k900},
        {"40000", DialogId::Input21, {type("Cb4", "40000")}, {}, k900},
        {"Va and Vz", DialogId::Input21, {type("Cb2", "Va"), type("Cb5", "Vz")}, {{param(0), "901"}, {param(3), "926"}}},
        {"minus 5, 2.5, 3.5", DialogId::Input21, {type("Cb2", "-5"), type("Cb3", "2.5"), type("Cb4", "3.5")},
         {{param(0), "-5"}, {param(1), "2"}, {param(2), "4"}}},
        {"empty Cb2 before 5000 in Cb3", DialogId::Input21, {type("Cb2", ""), type("Cb3", "5000")}, {}, kInput},
        {"x", DialogId::Input21, {type("Cb5", "x")}, {}, kInput},
        {"divergence at once", DialogId::Input22, {},
         {{value1, "1"}, {value2, "2"}, {param(0), "3"}, {param(1), "22"}, {param(2), "-1"}, {param(3), "1"}, {value3, "0"},
          {param(4), QString::fromUtf16(kDivergenceReach)}}},
        {"range 250", DialogId::Input22, {type("Cb2", "250")}, {{param(0), "250"}}},
        {"range 251", DialogId::Input22, {type("Cb3", "251")}, {}, k250},
        {"range Vc without a bound test", DialogId::Input22, {type("Cb2", "Vc")}, {{param(0), "903"}}},
        {"range keeps its sign", DialogId::Input22, {type("Cb2", "-3")}, {{param(0), "-3"}}},
        {"reversed range", DialogId::Input22, {type("Cb2", "30"), type("Cb3", "3")}, {{param(0), "30"}, {param(1), "3"}}},
        {"code -999 fits", DialogId::Input22, {type("Cb6", "-999")}, {{value3, "-999"}}},
        {"code -1000 does not", DialogId::Input22, {type("Cb4", "-1000")}, {}, kInput},
        {"900 in a code", DialogId::Input22, {type("Cb5", "900")}, {{param(3), "900"}}},
        {"901 in a code", DialogId::Input22, {type("Cb5", "901")}, {}, k900},
        {"lone V", DialogId::Input22, {type("Cb6", "V")}, {}, kInput},
        {"reach Vd", DialogId::Input22, {type("Cb7", "Vd")}, {{param(4), "904"}}},
        {"reach 901", DialogId::Input22, {type("Cb7", "901")}, {}, k900},
        {"reach tested last", DialogId::Input22, {type("Cb7", "x"), type("Cb6", "901")}, {}, k900},
        {"divergence cancel", DialogId::Input22, {}, {{value1, ""}, {param(0), ""}, {param(3), ""}, {value3, kOld}}, {}, true},
    };
    for (const Case& c : cases) run(c);
}

// The divergence dialog's answers at once, composed as the catalogue does, through the main
// runtime's divergence: a peak eight cells back is within the offered reach.
TEST(ArrayCrossDialogs, OfferedReachFindsADivergence) {
    DialogExchange block = old_block({});
    TableDialogModel model(dialog_spec(DialogId::Input22));
    model.load(block);
    RecordingNotifier notes;
    ASSERT_TRUE(model.ok(block, notes));
    QString token = QStringLiteral("199") + block.value1.rightJustified(2, u'0') + block.value2.rightJustified(2, u'0');
    for (const QString& field : {block.params[0], block.params[1], block.params[2], block.params[3], block.value3, block.params[4]}) {
        token += field.rightJustified(4, u' ');
    }
    const Result<payload::ArrayPairFields> p = payload::decode_array_pair_fields(token);
    ASSERT_TRUE(p.ok()) << token.toStdString();
    StrategyRuntime rt(RuntimeKind::Main);
    StrategyArray& x = rt.variables.strategy_arrays[1];
    StrategyArray& y = rt.variables.strategy_arrays[2];
    x.fill(0);
    y.fill(0);
    x[19] = 1;
    x[20] = 2;
    y[12] = 10;
    ASSERT_TRUE(array_divergence(rt, *p).ok());
    EXPECT_EQ(rt.array_result[20], -1.0f) << "the high divergence's code";
    EXPECT_EQ(rt.array_result[22], 0.0f) << "none where X does not pass its old value";
}

TEST(RangeSortDialog, ConditionsOrderAndCount) {
    const Case cases[] = {
        {"at once", DialogId::Input13, {},
         {{value1, " "}, {value2, u("進出貨量")}, {param(0), "40"}, {param(1), "10"}, {param(2), "1 "}, {param(3), "015"},
          {value3, kOld}, {param(4), kOld}}},
        {"Or with a blank second value", DialogId::Input13, {choose("Opt_join", "Or")}, {{param(3), "115"}, {param(2), "1 "}}},
        {"ascending", DialogId::Input13, {choose("Opt_order", "遞增")}, {{param(3), "005"}}},
        {"count abc", DialogId::Input13, {type("T_num", "abc")}, {{param(3), "015"}}},
        {"count empty", DialogId::Input13, {type("T_num", "")}, {{param(3), "015"}}},
        {"count 12", DialogId::Input13, {type("T_num", "12")}, {{param(3), "0112"}}},
        {"values as typed", DialogId::Input13,
         {type("Cb_par(1)", "Vc"), choose("Cb_par(3)", "<>"), choose("Cb_par(4)", "<"), type("Cb_par(2)", "-1.5")},
         {{param(1), "6Vc"}, {param(2), "5-1.5"}}},
        {"day, item and bars", DialogId::Input13, {choose("Cb1", "前3"), choose("Cb2", "外資買賣超"), type("Cb_par(0)", "Vb")},
         {{value1, u("前3")}, {value2, u("外資買賣超")}, {param(0), "Vb"}}},
        {"cancel empties all six", DialogId::Input13, {},
         {{value1, ""}, {value2, ""}, {param(0), ""}, {param(1), ""}, {param(2), ""}, {param(3), ""}, {value3, kOld},
          {param(4), kOld}},
         {}, true},
    };
    for (const Case& c : cases) run(c);
}

TEST(ArrayDialogRows, ListsOnLoad) {
    struct ListCase {
        DialogId id;
        const char* field;
        int count;
        const char* first;
        const char* last;
    };
    const ListCase cases[] = {
        {DialogId::Input11, "Cb1", 21, "上10檔", "下10檔"},
        {DialogId::Input12, "Cb1", 26, "Va", "Vz"},
        {DialogId::Input25, "Cb1", 11, "5分", "月"},
        {DialogId::Input25, "Cb2", 26, "Va", "Vz"},
        {DialogId::Input26, "Cb1", 35, "前1", "Vz"},
        {DialogId::Input14, "Cb1", 10, "陣列1", "陣列10"},
        {DialogId::Input13, "Cb1", 36, " ", "Vz"},
        {DialogId::Input13, "Cb2", 17, "開盤價", "進出貨量"},
        {DialogId::Input13, "Cb_par(2)", 27, "Va", " "},
        {DialogId::Input13, "Cb_par(4)", 6, ">=", "<>"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.field);
        DialogExchange block = old_block({});
        TableDialogModel model(dialog_spec(c.id));
        model.load(block);
        const FieldState& f = model.field(model.field_index(c.field));
        ASSERT_EQ(f.items.size(), c.count);
        EXPECT_EQ(f.items.front(), u(c.first));
        EXPECT_EQ(f.items.back(), u(c.last));
    }
    // Every new row names its key control within its fields.
    for (const DialogName& n : array_dialog_names()) {
        const DialogSpec& spec = dialog_spec(n.id);
        SCOPED_TRACE(n.name);
        EXPECT_EQ(dialog_name(n.id), QLatin1String(n.name));
        if (!spec.hand_built && spec.key_field >= 0) {
            EXPECT_LT(spec.key_field, int(spec.fields.size()));
        }
    }
}

}  // namespace
}  // namespace array_dialogs
