// The load-array dialog, built by hand: series, kinds, parameters and output arrays.
#include "dialogs/load_array_model.h"

#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kavo;

namespace load_array_dialog {
namespace {

// Joins 26 names with `|`: `first`, then Vb to Vz. Passing "price" renames only the first
// position; the other names keep their places in the list.
QString numeric_names(const char* first = "Va") {
    QStringList names{u(first)};
    for (char16_t c = u'b'; c <= u'z'; ++c) names << QStringLiteral("V") + QChar(c);
    return names.join(u'|');
}

// Finds a series by its caption, so the cases do not hold table positions. An unknown caption
// records a failure without stopping the test and returns 0, so the case goes on with the first
// series and may fail again further down.
int series_of(const char* caption) {
    for (int i = 0; i < LoadArrayModel::kSeries; ++i) {
        if (QString::fromUtf16(LoadArrayModel::series()[size_t(i)].caption) == u(caption)) return i;
    }
    ADD_FAILURE() << caption;
    return 0;
}

// A non-empty `message` marks a case that OK must refuse; its three values are then not compared.
// `declared` goes into the block's preset, with `/` between the names.
struct Case {
    const char* name;
    std::function<void(LoadArrayModel&)> acts;
    QString value1, value2, value3;
    QString message = {};
    QString declared = {};
};

TEST(LoadArrayDialog, SeriesParametersAndOutputs) {
    // value2 is a two-digit series number, three digits for each parameter, then the caption: 23
    // 010 010 020 MACD. value3 has two digits for each output shown, so KD gives 01 02 03. value1
    // is the code of the kind, 4 when it is left alone. For the unknown kind OK still succeeds,
    // with value1 empty and the other two filled.
    const Case cases[] = {
        {"at once", [](LoadArrayModel&) {}, "4", u("00開盤價"), "01"},
        {"KD", [](LoadArrayModel& m) { m.choose_series(series_of("KD")); }, "4", "22009KD", "010203"},
        {"KD not kept", [](LoadArrayModel& m) {
             m.choose_series(series_of("KD"));
             // Item 0 is written as 00, so each output keeps its place in value3.
             for (int k = 0; k < 3; ++k) m.choose_output(k, 0);
         }, "4", "22009KD", "000000"},
        {"MACD", [](LoadArrayModel& m) { m.choose_series(series_of("MACD")); }, "4", "23010010020MACD", "0102"},
        {"MTM", [](LoadArrayModel& m) { m.choose_series(series_of("MTM")); }, "4", "24015010MTM", "0102"},
        {"DMI to 陣列10", [](LoadArrayModel& m) {
             m.choose_series(series_of("DMI"));
             // Outputs count from 0, so this is the third: 01 and 02 stay and the last pair
             // becomes 10.
             m.choose_output(2, 10);
         }, "4", "29010DMI", "010210"},
        {"the hidden outputs are not read", [](LoadArrayModel& m) {
             m.choose_series(series_of("KD"));
             // Set while KD shows three outputs. RSI then shows one, so value3 has a single pair
             // and no 07.
             m.choose_output(2, 7);
             m.choose_series(series_of("RSI"));
         }, "4", "25010RSI", "01"},
        {"-7 is 007", [](LoadArrayModel& m) {
             m.choose_series(series_of("RSI"));
             m.type_parameter(series_of("RSI"), 0, "-7");
         }, "4", "25007RSI", "01"},
        {"9.5 is 010", [](LoadArrayModel& m) {
             m.choose_series(series_of("CCI"));
             // Halves go to the even neighbour: 9.5 goes up to 10, and 10.5 in the next case goes
             // down to 10.
             m.type_parameter(series_of("CCI"), 0, "9.5");
         }, "4", "30010CCI", "01"},
        {"10.5 is 010", [](LoadArrayModel& m) {
             m.choose_series(series_of("CCI"));
             m.type_parameter(series_of("CCI"), 0, "10.5");
         }, "4", "30010CCI", "01"},
        {"0 is 000", [](LoadArrayModel& m) {
             m.choose_series(series_of("PSY"));
             m.type_parameter(series_of("PSY"), 0, "0");
         }, "4", "27000PSY", "01"},
        {"999 fits", [](LoadArrayModel& m) {
             m.choose_series(series_of("均量"));
             m.type_parameter(series_of("均量"), 0, "999");
         }, "4", u("20999均量"), "01"},
        {"typed 日線 with 收盤價", [](LoadArrayModel& m) {
             m.type_kind(u("日線"));
             m.choose_series(series_of("收盤價"));
         }, "1", u("03收盤價"), "01"},
        {"300分鐘線 picked", [](LoadArrayModel& m) { m.choose_kind(u("300分鐘線")); }, "13", u("00開盤價"), "01"},
        {"a variable", [](LoadArrayModel& m) {
             m.choose_series(LoadArrayModel::kVariableSeries);
             m.choose_variable("Vk");
         }, "4", "35Vk", "01"},
        {"a declared name", [](LoadArrayModel& m) {
             m.choose_series(LoadArrayModel::kVariableSeries);
             m.choose_variable("cnt#");
         }, "4", "35cnt#", "01", {}, "n/cnt"},
        {"變數 then 開盤價 keeps the kind shown then", [](LoadArrayModel& m) {
             m.choose_kind(u("60分鐘線"));
             m.choose_series(LoadArrayModel::kVariableSeries);
             // With the variable series chosen the kind is frozen at 60分鐘線. This typing does not
             // reach the answer, picking is refused, and going back to series 0 does not release
             // it, so value1 is 9.
             m.type_kind(u("日線"));
             EXPECT_FALSE(m.choose_kind(u("10分鐘線")));
             m.choose_series(0);
             EXPECT_FALSE(m.kind_enabled());
         }, "9", u("00開盤價"), "01"},
        {"an unknown kind closes as a Cancel", [](LoadArrayModel& m) { m.type_kind(u("2分鐘線")); }, "", u("00開盤價"), "01"},
        {"non-numeric parameter", [](LoadArrayModel& m) {
             m.choose_series(series_of("BIAS"));
             m.type_parameter(series_of("BIAS"), 0, "x");
         }, {}, {}, {}, u("錯誤的參數，請重新設定!!")},
        {"empty parameter", [](LoadArrayModel& m) {
             m.choose_series(series_of("MACD"));
             m.type_parameter(series_of("MACD"), 2, "");
         }, {}, {}, {}, u("錯誤的參數，請重新設定!!")},
        {"1000 does not fit three digits", [](LoadArrayModel& m) {
             m.choose_series(series_of("MTM"));
             // The size counts without the sign: 1000 needs four digits, while 999 above still
             // fits.
             m.type_parameter(series_of("MTM"), 1, "-1000");
         }, {}, {}, {}, u("錯誤的參數，請重新設定!!")},
        {"too large to convert", [](LoadArrayModel& m) {
             m.choose_series(series_of("KD"));
             m.type_parameter(series_of("KD"), 0, "1e30");
         }, {}, {}, {}, u("錯誤的參數，請重新設定!!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogExchange block;
        block.title = numeric_names();
        block.preset = c.declared;
        // The filler shows what is touched: load must empty the first three values, and value4
        // must come through both load and OK unchanged.
        block.value1 = block.value2 = block.value3 = block.value4 = "old";
        LoadArrayModel model;
        model.load(block);
        EXPECT_TRUE(block.value1.isEmpty() && block.value2.isEmpty() && block.value3.isEmpty());
        c.acts(model);
        RecordingNotifier notes;
        if (!c.message.isEmpty()) {
            EXPECT_FALSE(model.ok(block, notes));
            EXPECT_EQ(notes.messages, QStringList{c.message});
            EXPECT_TRUE(block.value1.isEmpty() && block.value2.isEmpty() && block.value3.isEmpty()) << "nothing written";
            EXPECT_EQ(block.value4, "old");
            continue;
        }
        // A failure here leaves the whole test, so the cases after it do not run.
        ASSERT_TRUE(model.ok(block, notes));
        EXPECT_TRUE(notes.messages.isEmpty());
        EXPECT_EQ(block.value1, c.value1);
        EXPECT_EQ(block.value2, c.value2);
        EXPECT_EQ(block.value3, c.value3);
        EXPECT_EQ(block.value4, "old");
    }
}

TEST(LoadArrayDialog, WhatTheFormOffers) {
    DialogExchange block;
    block.title = numeric_names();
    LoadArrayModel model;
    model.load(block);
    EXPECT_EQ(model.variables().size(), 26) << "no declared names: the 26 variables alone";
    EXPECT_EQ(model.variables()[model.variable()], "Va");
    EXPECT_EQ(model.kind(), u("5分鐘線"));
    EXPECT_EQ(LoadArrayModel::kind_list().size(), 10);
    EXPECT_EQ(LoadArrayModel::output_items().size(), 11);
    int offered = 0;
    for (int i = 0; i < LoadArrayModel::kSeries; ++i) offered += model.series_enabled(i);
    EXPECT_EQ(offered, 19);
    // The refused choices must leave series 0 selected; the check that output 1 is hidden, just
    // below the loop, relies on it.
    for (int i : {5, 19, 31, 34}) {
        EXPECT_FALSE(model.choose_series(i)) << i;
        model.choose_kind(u("15分鐘線"));
        EXPECT_FALSE(model.series_enabled(i)) << "no kind of the list offers it";
    }
    EXPECT_FALSE(model.output_shown(1));
    model.choose_series(series_of("MACD"));
    EXPECT_TRUE(model.output_shown(1));
    EXPECT_FALSE(model.output_shown(2));
    EXPECT_EQ(model.output_label(0), u("DIF輸出至"));
    model.choose_series(series_of("KD"));
    EXPECT_EQ(model.output_label(2), u("J值輸出至"));
    model.choose_series(0);
    EXPECT_EQ(model.output_label(0), u("資料輸出至"));
    EXPECT_EQ(model.output_label(2), u("J值輸出至")) << "a hidden label keeps its caption";
    EXPECT_FALSE(model.choose_output(2, 4)) << "a hidden output takes nothing";

    // A second load of the same model: 26 names from the title plus a and b make 28, the declared
    // ones last and marked with `#`.
    block.title = numeric_names("price");
    block.preset = "a/b";
    model.load(block);
    EXPECT_EQ(model.variables().size(), 28);
    EXPECT_EQ(model.variables().last(), "b#");
    EXPECT_EQ(model.variable(), 0) << "Va renamed: the first entry";
}

}  // namespace
}  // namespace load_array_dialog
