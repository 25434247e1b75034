/*
 * Dialog answers for the statements and values with codes 233 to 253 are checked against the token
 * they store and the text they show, or against the message that refuses them. Small helpers build
 * acts that find a field by name in the open dialog's model; tables combine these acts with OK or
 * Cancel and run them over a program that already declares some names. Indicator dialogs take
 * their bar position, period and parameters as one bundle of answers. A renamed variable is tried
 * separately, and a final program puts the composed tokens through the runner and the backtest.
 */
#include "catalogue_fixture.h"
#include "dialogs/action_models.h"
#include "run_check.h"
#include "strategy/program/function_codes.h"

// Named, so that a unity build keeps these helpers apart from the other suites' ones.
namespace kavo::testing_catalogue::states {
namespace {

// One line with five declarations, so the dialogs have names to offer. Most boxes list them with
// "#" (n#), while the bar position and the indicator parameters take the bare name (pos, n). The
// name counter is there for its length: with its "#" it has 8 characters, one more than a delay
// may hold.
const QList<TokenLine> kDeclaring{u("270abc|270pos|270n|270k|270counter")};
// The stored caption of a position item that counts has a gap of 31 blanks between 第 and 次. The
// text shows the occurrence in that gap: item 4 with /2 at its end reads 第 2 次成本價位. The width has
// to match exactly, since the tokens are compared as whole strings.
const QString kBlanks(31, u' ');

// An act that changes nothing. It takes the place of an optional answer in given_bar and series,
// so all_of still receives something it can call and the box keeps its preset.
Acts none() {
    return [](DialogModel&) {};
}
Acts tick(const char* field, bool checked) {
    // The act runs later, when the dialog is open, so everything is captured by value. For `field`
    // this copies the pointer and not the characters, which is enough for the string literals
    // passed here; a temporary string's buffer would be gone by then.
    return [=](DialogModel& m) {
        // The cast is to a reference, so a dialog with another kind of model throws std::bad_cast
        // here instead of being misused through a null pointer.
        auto& t = dynamic_cast<TableDialogModel&>(m);
        t.tick(t.field_index(field), checked);
    };
}
// Chooses by position and not by caption, counting from 0: index 2 in the array box is 陣列3 and
// index 9 is 陣列10.
Acts choose_at(const char* field, int index) {
    return [=](DialogModel& m) {
        auto& t = dynamic_cast<TableDialogModel&>(m);
        // A choice the model turns down fails the test with the field and index in the message.
        // Otherwise the case would go on with the preset and fail later on a token that is harder
        // to explain.
        ASSERT_TRUE(t.choose(t.field_index(field), index)) << field << " " << index;
    };
}
// Sets a colour as one number, which the token then holds in decimal: 65280 for the bar's body is
// stored as 24365280/...
Acts colour(const char* field, uint32_t value) {
    return [=](DialogModel& m) {
        auto& t = dynamic_cast<TableDialogModel&>(m);
        t.set_colour(t.field_index(field), value);
    };
}
// The position dialog: an item and, for an item that counts, its occurrence.
Acts position_item(int item, const QString& occurrence = {}) {
    return [=](DialogModel& m) {
        auto& d = dynamic_cast<PositionItemModel&>(m);
        // The item is chosen before its occurrence is typed, and box_of gives the box that belongs
        // to that item. In the token the item is a single character: 4 stays 4, 10 becomes A and
        // 11 becomes B.
        d.choose(item);
        // Without an occurrence the box is left alone and the preset 1 is stored, as in
        // 242A總暫結績效/1.
        if (!occurrence.isEmpty()) d.type(PositionItemModel::box_of(item), occurrence);
    };
}
// Date, time and slot of the bar dialog with its 目前K線 box cleared.
Acts given_bar(const QString& date, const QString& time, const QString& slot = {}) {
    // The last field of the token is the box's state, 1 while ticked and 0 once cleared. The
    // dialog as it opens stores 238971118/1145/0/1 and shows 目前K線 in place of the date; 1071105,
    // 930 and slot 3 store 2381071105/930/3/0 and show all three. Code 240 has no slot, so its
    // cases leave that argument out.
    return all_of({tick("Chk1", false), type_in("Cb1", date), type_in("Cb2", time),
                   slot.isEmpty() ? none() : type_in("Cb3", slot)});
}
// Answers for the dialogs that ask for a bar and a period. A single blank as position means the
// current bar and is stored as 0. With no period given the preset 5分 stays, stored as D.
Acts series(const QString& position, const QString& period = {}) {
    return all_of({pick("Cb1", position), period.isEmpty() ? none() : pick("Cb2", period)});
}
// Gathers an indicator dialog's answers. An empty period or parameter list leaves the presets, so
// 246 without parameters still gives 10 and 20. A parameter given as an empty string is something
// else: it clears the box, and that case inserts nothing.
IndicatorAnswers at(QString position, QString period, std::vector<std::optional<QString>> params, bool ema = false) {
    return {std::move(position), std::move(period), std::move(params), ema};
}

// Shared by the delay and the bar counter for input that is neither a usable number nor a known
// name, including a number that does not fit.
const QString kDialogInput = u("資料輸入錯誤，請檢查確認!!");

// A delay is stored as a whole number, with halves rounded to the even neighbour: 2.5 becomes 2.
// 3000000000 is refused because a signed 32-bit integer ends at 2147483647. A picked name must
// also fit the seven characters the runner reads, so abc# passes and counter# does not.
TEST(StatesKeysAndBars, EveryCaseInBothHosts) {
    // Codes 235 to 237 store one character for the bar and one letter for the period: 前2 with 15分
    // is 2352F, and Vb with 300分 is 236bM. A declared name does not fit in one character, so "#"
    // takes its place and the name follows at the end, as in 235#Dabc. A hot key stores its
    // modifier, its caption and the key code to send, so PAGE DOWN ends in {PGDN}.
    const std::vector<Case> cases = {
        {"233 as it opens", fn::HotKey, {ok()}, u("233無/A/A"), u("輸出熱鍵( A )")},
        {"233 CTRL PAGE DOWN", fn::HotKey, {ok(all_of({pick("Opt1", u("CTRL")), pick("Opt2", u("PAGE DOWN"))}))},
         u("233CTRL/PAGE DOWN/{PGDN}"), u("輸出熱鍵( CTRL + PAGE DOWN )")},
        {"233 Alt F5", fn::HotKey, {ok(all_of({pick("Opt1", u("Alt")), pick("Opt2", u("F5"))}))}, u("233Alt/F5/{F5}"),
         u("輸出熱鍵( Alt + F5 )")},
        {"233 cancel", fn::HotKey, {cancel(pick("Opt1", u("CTRL")))}, {}, {}},

        {"234 as it opens", fn::Delay, {ok()}, u("2341"), u("時間延遲( 1 )")},
        {"234 Vc", fn::Delay, {ok(pick("Cb1", u("Vc")))}, u("234Vc"), u("時間延遲( Vc )")},
        {"234 declared", fn::Delay, {ok(pick("Cb1", u("abc#")))}, u("234abc#"), u("時間延遲( abc# )")},
        {"234 halves to even", fn::Delay, {ok(type_in("Cb1", u("2.5")))}, u("2342"), u("時間延遲( 2 )")},
        {"234 1000", fn::Delay, {ok(type_in("Cb1", u("1000")))}, u("2341000"), u("時間延遲( 1000 )")},
        {"234 words", fn::Delay, {ok(type_in("Cb1", u("xyz")))}, {}, {}, kDialogInput, {}, {}},
        {"234 beyond 32 bits", fn::Delay, {ok(type_in("Cb1", u("3000000000")))}, {}, {}, kDialogInput, {}, {}},
        // The runner reads seven characters of a delay.
        {"234 a name longer than read", fn::Delay, {ok(pick("Cb1", u("counter#")))}, {}, {},
         u("「時間 延遲」的參數格式不對：文字超過 7 個字")},
        {"234 cancel", fn::Delay, {cancel()}, {}, {}},

        {"235 current 5分", fn::LowerShadow, {ok(series(u(" ")))}, u("2350D"), u("5分_下影線")},
        {"235 前2 15分", fn::LowerShadow, {ok(series(u("前2"), u("15分")))}, u("2352F"), u("前2_15分_下影線")},
        {"235 declared", fn::LowerShadow, {ok(series(u("abc")))}, u("235#Dabc"), u("前abc#_5分_下影線")},
        {"236 Vb 300分", fn::UpperShadow, {ok(series(u("Vb"), u("300分")))}, u("236bM"), u("前Vb_300分_上影線")},
        {"237 前1 60分", fn::Body, {ok(series(u("前1"), u("60分")))}, u("2371I"), u("前1_60分_實體K線")},
        {"237 cancel", fn::Body, {cancel()}, {}, {}},

        {"238 as it opens", fn::BarCounter, {ok()}, u("238971118/1145/0/1"), u("單K計數器( 目前K線 , 0 )")},
        {"238 given bar", fn::BarCounter, {ok(given_bar(u("1071105"), u("930"), u("3")))}, u("2381071105/930/3/0"),
         u("單K計數器( 1071105 , 930 , 3 )")},
        {"238 variables", fn::BarCounter, {ok(given_bar(u("Va"), u("n#"), u("Vz")))}, u("238Va/n#/Vz/0"),
         u("單K計數器( Va , n# , Vz )")},
        {"238 date in words", fn::BarCounter, {ok(given_bar(u("yesterday"), u("930")))}, {}, {}, kDialogInput, {}, {}},
        {"238 cancel", fn::BarCounter, {cancel()}, {}, {}},

        {"239 no dialog", fn::LastBar, {}, u("239"), u("最後K線")},

        {"240 as it opens", fn::BarIndex, {ok()}, u("240971118/1145/1"), u("K線序號( 目前K線 )")},
        {"240 given bar", fn::BarIndex, {ok(given_bar(u("1071105"), u("Vb")))}, u("2401071105/Vb/0"),
         u("K線序號( 1071105 , Vb )")},
        {"240 cancel", fn::BarIndex, {cancel()}, {}, {}},
    };
    run_cases(cases, kDeclaring);
}

// An array token has two digits for the array, three for the cell, three zeros and then the value:
// array 3, cell 5, value 2.5 is 241 03 005 000 2.5 without the blanks. Variables are stored as
// numbers outside the usual range, 900 plus the letter's place for a cell (Vb is 902) and 9999900
// plus it for a value (Vc is 9999903). Cell 250 is accepted and 251 refused.
TEST(StatesCellsPositionsColoursAndFiles, EveryCaseInBothHosts) {
    // An occurrence is kept as typed, so 1.5 stays 1.5 where a delay would be rounded. The bar
    // colour stores body, outline flag, outline colour and shadow colour; the outline colour is
    // stored even with the flag at 0, but the text names it only when the flag is 1. A text file's
    // datum follows the "&" rule: a picked variable has it, a declared name or typed text does
    // not.
    const std::vector<Case> cases = {
        {"241 array 3 cell 5", fn::SetArrayCell,
         {ok(all_of({choose_at("Cb0", 2), type_in("Cb1", u("5")), type_in("Cb3", u("2.5"))}))}, u("241030050002.5"),
         u("陣列單格填值( 陣列3 , #5 , 填入 2.5 )")},
        {"241 cell Vb value Vc", fn::SetArrayCell,
         {ok(all_of({choose_at("Cb0", 2), type_in("Cb1", u("Vb")), type_in("Cb3", u("Vc"))}))},
         u("241039020009999903"), u("陣列單格填值( 陣列3 , #Vb , 填入 Vc )")},
        {"241 array 10 cell 250", fn::SetArrayCell,
         {ok(all_of({choose_at("Cb0", 9), type_in("Cb1", u("250")), type_in("Cb3", u("-1"))}))},
         u("24110250000-1"), u("陣列單格填值( 陣列10 , #250 , 填入 -1 )")},
        {"241 cell 251", fn::SetArrayCell, {ok(type_in("Cb1", u("251")))}, {}, {}, u("欄位資料必須小於250，請檢查確認!!"), {}, {}},
        {"241 cell abc", fn::SetArrayCell, {ok(type_in("Cb1", u("abc")))}, {}, {}, u("欄位資料輸入錯誤，請檢查確認!!"), {}, {}},
        {"241 value abc", fn::SetArrayCell, {ok(type_in("Cb3", u("abc")))}, {}, {}, u("欄位資料輸入錯誤，請檢查確認!!"), {},
         {}},
        {"241 cancel", fn::SetArrayCell, {cancel()}, {}, {}},

        {"242 as it opens", fn::Position, {ok()}, u("2420平均成本價位/1"), u("目前部位( 平均成本價位 )")},
        {"242 item A", fn::Position, {ok(position_item(10))}, u("242A總暫結績效/1"), u("目前部位( 總暫結績效 )")},
        {"242 item 4 twice", fn::Position, {ok(position_item(4, u("2")))}, u("2424第") + kBlanks + u("次成本價位/2"),
         u("目前部位( 第 2 次成本價位 )")},
        {"242 item B thrice", fn::Position, {ok(position_item(11, u("3")))},
         u("242B第") + kBlanks + u("次交易最大獲利/3"), u("目前部位( 第 3 次交易最大獲利 )")},
        {"242 item 8 by Vc", fn::Position, {ok(position_item(8, u("Vc")))},
         u("2428第") + kBlanks + u("次建倉K線序號/Vc"), u("目前部位( 第 Vc 次建倉K線序號 )")},
        {"242 item 9 by a name", fn::Position, {ok(position_item(9, u("k#")))},
         u("2429第") + kBlanks + u("次建倉暫結績效/k#"), u("目前部位( 第 k# 次建倉暫結績效 )")},
        {"242 occurrence 1.5 as typed", fn::Position, {ok(position_item(5, u("1.5")))},
         u("2425第") + kBlanks + u("次建倉日期/1.5"), u("目前部位( 第 1.5 次建倉日期 )")},
        {"242 occurrence in words", fn::Position, {ok(position_item(4, u("two")))}, {}, {}, u("次數必須是數字!!"), {}, {}},
        {"242 cancel", fn::Position, {cancel(position_item(4, u("2")))}, {}, {}},

        {"243 as it opens", fn::BarColour, {ok()}, u("243255/0/255/16777215"), u("K線顏色( 棒身 255 , 影線 16777215 )")},
        {"243 outline", fn::BarColour, {ok(tick("Chk1", true))}, u("243255/1/255/16777215"),
         u("K線顏色( 棒身 255 , 加框 255 , 影線 16777215 )")},
        {"243 colours", fn::BarColour,
         {ok(all_of({colour("C_color(0)", 65280), tick("Chk1", true), colour("C_color(1)", 16711935),
                     colour("C_color(2)", 0)}))},
         u("24365280/1/16711935/0"), u("K線顏色( 棒身 65280 , 加框 16711935 , 影線 0 )")},
        {"243 cancel", fn::BarColour, {cancel()}, {}, {}},

        {"244 as it opens", fn::BackgroundColour, {ok()}, u("244255"), u("背景顏色( 255 )")},
        {"244 white", fn::BackgroundColour, {ok(colour("C_color", 16777215))}, u("24416777215"), u("背景顏色( 16777215 )")},
        {"244 cancel", fn::BackgroundColour, {cancel()}, {}, {}},

        {"245 Va", fn::WriteTextFile, {ok(all_of({type_in("T_path", u("c:\\a.txt")), pick("Cb1", u("Va"))}))},
         u("245&Va/c:\\a.txt"), u("輸出文字檔( c:\\a.txt , Va )")},
        {"245 as it opens", fn::WriteTextFile, {ok()}, u("2450/"), u("輸出文字檔(  , 0 )")},
        {"245 S2$", fn::WriteTextFile, {ok(all_of({type_in("T_path", u("d:\\b.txt")), pick("Cb1", u("S2$"))}))},
         u("245&S2$/d:\\b.txt"), u("輸出文字檔( d:\\b.txt , S2$ )")},
        {"245 declared", fn::WriteTextFile, {ok(all_of({type_in("T_path", u("x.txt")), pick("Cb1", u("pos#"))}))},
         u("245pos#/x.txt"), u("輸出文字檔( x.txt , pos# )")},
        {"245 typed text, path with /", fn::WriteTextFile,
         {ok(all_of({type_in("T_path", u("c:/out/a.txt")), type_in("Cb1", u("hello"))}))}, u("245hello/c:\\out\\a.txt"),
         u("輸出文字檔( c:\\out\\a.txt , hello )")},
        {"245 text with /", fn::WriteTextFile, {ok(type_in("Cb1", u("a/b")))}, {}, {}, u("文字不可含有「/」符號!!"), {}, {}},
        {"245 path with |", fn::WriteTextFile, {ok(type_in("T_path", u("c:\\a|b.txt")))}, {}, {},
         u("文字不可含有「|」符號!!"), {}, {}},
        {"245 cancel", fn::WriteTextFile, {cancel(type_in("T_path", u("c:\\a.txt")))}, {}, {}},
    };
    // The cases that use k# as an occurrence or pos# as a datum depend on the names declared by
    // this program.
    run_cases(cases, kDeclaring);
}

// Parameters of these indicators sit in fields three characters wide: 10 is 010, Va is padded with
// a blank, and a declared name is "#" with two blanks. The names themselves follow at the end,
// each after a "[", the bar position first: pos with n and 20 gives 246#D#  020[pos[n. Changing
// that order would hand the runner the wrong name for each "#".
TEST(StatesCrossingsSignalAndIndicators, EveryCaseInBothHosts) {
    // KD has one parameter and stores it without padding (2470D9), unless the position is a
    // declared name, when it takes its full three characters before the "[" (247#D009[pos). EMA
    // adds a 1 behind the parameter, so 2510D0101 is length 10 with EMA. Averages are limited to
    // 240, the other indicators to 180. A signal stores its kind with the leading number but shows
    // it without, and 口 follows a lot count but not 全數.
    const std::vector<Case> cases = {
        {"246 defaults", fn::AverageCrossState, {ok(indicator(at(u(" "), {}, {})))}, u("2460D010020"),
         u("5分_均線交叉狀態( 10 , 20 )")},
        {"246 前2 15分 Va 20", fn::AverageCrossState, {ok(indicator(at(u("前2"), u("15分"), {u("Va"), u("20")})))},
         u("2462FVa 020"), u("前2_15分_均線交叉狀態( Va , 20 )")},
        {"246 declared", fn::AverageCrossState, {ok(indicator(at(u("pos"), {}, {u("n"), u("20")})))},
         u("246#D#  020[pos[n"), u("前pos#_5分_均線交叉狀態( n# , 20 )")},
        {"246 300", fn::AverageCrossState, {ok(indicator(at(u(" "), {}, {u("300"), u("20")})))}, {}, {},
         u("K線數不可大於240!!")},
        {"246 Va 300", fn::AverageCrossState, {ok(indicator(at(u(" "), {}, {u("Va"), u("300")})))}, u("2460DVa 300"),
         u("5分_均線交叉狀態( Va , 300 )")},
        {"246 010 typed", fn::AverageCrossState, {ok(indicator(at(u(" "), {}, {u("010"), u("20")})))}, u("2460D010020"),
         u("5分_均線交叉狀態( 10 , 20 )")},
        {"246 Va xyz", fn::AverageCrossState, {ok(indicator(at(u(" "), {}, {u("Va"), u("xyz")})))}, {}, {},
         u("K線數必須是數字!!")},
        {"246 Va -1", fn::AverageCrossState, {ok(indicator(at(u(" "), {}, {u("Va"), u("-1")})))}, {}, {},
         u("參數不可為負數!!")},
        {"246 Va 1000", fn::AverageCrossState, {ok(indicator(at(u(" "), {}, {u("Va"), u("1000")})))}, {}, {},
         u("K線數不可大於240!!")},
        {"246 emptied", fn::AverageCrossState, {ok(indicator(at(u(" "), {}, {u("Va"), u("")})))}, {}, {}},
        {"246 cancel", fn::AverageCrossState, {cancel()}, {}, {}},

        {"247 defaults", fn::KdCrossState, {ok(indicator(at(u(" "), {}, {})))}, u("2470D9"), u("5分_KD交叉狀態( 9 )")},
        {"247 12", fn::KdCrossState, {ok(indicator(at(u(" "), {}, {u("12")})))}, u("2470D12"),
         u("5分_KD交叉狀態( 12 )")},
        {"247 181", fn::KdCrossState, {ok(indicator(at(u(" "), {}, {u("181")})))}, {}, {}, u("KD不可大於180!!")},
        {"247 Vc", fn::KdCrossState, {ok(indicator(at(u(" "), {}, {u("Vc")})))}, u("2470DVc"),
         u("5分_KD交叉狀態( Vc )")},
        {"247 k", fn::KdCrossState, {ok(indicator(at(u(" "), {}, {u("k")})))}, u("2470D#  [k"),
         u("5分_KD交叉狀態( k# )")},
        {"247 abc in words", fn::KdCrossState, {ok(indicator(at(u(" "), {}, {u("xyz")})))}, {}, {}, u("xyz不是數字!!")},
        // A declared bar position: the field takes its three characters before the name.
        {"247 declared position 9", fn::KdCrossState, {ok(indicator(at(u("pos"), {}, {})))}, u("247#D009[pos"),
         u("前pos#_5分_KD交叉狀態( 9 )")},
        {"247 declared position Va", fn::KdCrossState, {ok(indicator(at(u("pos"), {}, {u("Va")})))},
         u("247#DVa [pos"), u("前pos#_5分_KD交叉狀態( Va )")},
        {"247 declared position and k", fn::KdCrossState, {ok(indicator(at(u("pos"), {}, {u("k")})))},
         u("247#D#  [pos[k"), u("前pos#_5分_KD交叉狀態( k# )")},

        {"248 defaults", fn::MacdCrossState, {ok(indicator(at(u(" "), {}, {})))}, u("2480D006006009"),
         u("5分_MACD交叉狀態( 6 , 6 , 9 )")},
        {"248 181 first", fn::MacdCrossState, {ok(indicator(at(u(" "), {}, {u("181"), u("6"), u("9")})))}, {}, {},
         u("參數不可大於180!!")},
        {"248 181 last", fn::MacdCrossState, {ok(indicator(at(u(" "), {}, {u("6"), u("6"), u("181")})))}, {}, {},
         u("參數不可大於180!!")},
        {"249 defaults", fn::MtmCrossState, {ok(indicator(at(u(" "), {}, {})))}, u("2490D015010"),
         u("5分_MTM交叉狀態( 15 , 10 )")},
        {"249 181", fn::MtmCrossState, {ok(indicator(at(u(" "), {}, {u("15"), u("181")})))}, {}, {},
         u("參數不可大於180!!")},

        {"250 defaults", fn::Signal, {ok()}, u("2501.多單建倉/1/4500"), u("操作訊號( 多單建倉 , 1口 , 4500 )")},
        {"250 kind 3 all", fn::Signal, {ok(all_of({pick("Cb1", u("3.多單平倉")), pick("Cb2", u("全數"))}))},
         u("2503.多單平倉/全數/4500"), u("操作訊號( 多單平倉 , 全數 , 4500 )")},
        {"250 names", fn::Signal,
         {ok(all_of({pick("Cb1", u("2.空單建倉")), pick("Cb2", u("n#")), pick("Cb3", u("Vb"))}))},
         u("2502.空單建倉/n#/Vb"), u("操作訊號( 空單建倉 , n#口 , Vb )")},
        {"250 lots in words", fn::Signal, {ok(type_in("Cb2", u("many")))}, {}, {}, u("操作口數必須是數字!!"), {}, {}},
        {"250 price in words", fn::Signal, {ok(type_in("Cb3", u("high")))}, {}, {}, u("參考價位必須是數字!!"), {}, {}},
        {"250 cancel", fn::Signal, {cancel()}, {}, {}},

        {"251 10", fn::AverageStep, {ok(indicator(at(u(" "), {}, {}))) }, u("2510D010"), u("5分_均線步差( 10 )")},
        {"251 EMA", fn::AverageStep, {ok(indicator(at(u(" "), {}, {}, true)))}, u("2510D0101"), u("5分_EMA步差( 10 )")},
        {"251 Va EMA", fn::AverageStep, {ok(indicator(at(u(" "), {}, {u("Va")}, true)))}, u("2510DVa 1"),
         u("5分_EMA步差( Va )")},
        {"251 Va", fn::AverageStep, {ok(indicator(at(u(" "), {}, {u("Va")})))}, u("2510DVa "), u("5分_均線步差( Va )")},
        {"251 declared position EMA", fn::AverageStep, {ok(indicator(at(u("pos"), {}, {}, true)))}, u("251#D0101[pos"),
         u("前pos#_5分_EMA步差( 10 )")},
        {"251 241", fn::AverageStep, {ok(indicator(at(u(" "), {}, {u("241")})))}, {}, {}, u("K線數不可大於240!!")},
        // A number too wide for the field is out of range.
        {"251 -100", fn::AverageStep, {ok(indicator(at(u(" "), {}, {u("-100")})))}, {}, {}, u("K線數不可大於240!!")},

        {"252 defaults", fn::KdJ, {ok(indicator(at(u(" "), {}, {})))}, u("2520D9"), u("5分_KD_J( 9 )")},
        {"252 declared position 12", fn::KdJ, {ok(indicator(at(u("pos"), u("30分"), {u("12")})))}, u("252#H012[pos"),
         u("前pos#_30分_KD_J( 12 )")},
        {"252 181", fn::KdJ, {ok(indicator(at(u(" "), {}, {u("181")})))}, {}, {}, u("KD不可大於180!!")},

        {"253 defaults", fn::MacdHistogram, {ok(indicator(at(u(" "), {}, {})))}, u("2530D006006009"),
         u("5分_MACD差柱( 6 , 6 , 9 )")},
        {"253 Vb 60分 Va", fn::MacdHistogram, {ok(indicator(at(u("Vb"), u("60分"), {u("Va"), u("12"), u("26")})))},
         u("253bIVa 012026"), u("前Vb_60分_MACD差柱( Va , 12 , 26 )")},
        {"253 cancel", fn::MacdHistogram, {cancel()}, {}, {}},
    };
    // Parameters given as n or k and the position pos are only recognised because this program
    // declares them; an undeclared word such as xyz is refused as not being a number.
    run_cases(cases, kDeclaring);
}

// The editor's user may rename a variable: the dialogs offer the new name, the token keeps "V" and
// its letter (which the runner reads), and the text shows the name.
TEST(States, ARenamedVariableIsStoredByItsLetterAndShownByItsName) {
    // Every token here has the form it would have without the rename, and only the text changes:
    // the delay stores 234Va and shows 量能. The last case goes the other way. Once Va is called 量能,
    // a typed "Va" matches no variable, so it is stored without "&" and written out as those two
    // letters.
    const std::vector<Case> cases = {
        {"234", fn::Delay, {ok(pick("Cb1", u("量能")))}, u("234Va"), u("時間延遲( 量能 )")},
        {"238", fn::BarCounter, {ok(given_bar(u("量能"), u("930"), u("量能")))}, u("238Va/930/Va/0"),
         u("單K計數器( 量能 , 930 , 量能 )")},
        {"240", fn::BarIndex, {ok(given_bar(u("1071105"), u("量能")))}, u("2401071105/Va/0"),
         u("K線序號( 1071105 , 量能 )")},
        {"242", fn::Position, {ok(position_item(7, u("量能")))}, u("2427第") + kBlanks + u("次剩餘口數/Va"),
         u("目前部位( 第 量能 次剩餘口數 )")},
        {"245", fn::WriteTextFile, {ok(all_of({type_in("T_path", u("a.txt")), pick("Cb1", u("量能"))}))},
         u("245&Va/a.txt"), u("輸出文字檔( a.txt , 量能 )")},
        {"250", fn::Signal, {ok(all_of({pick("Cb2", u("量能")), pick("Cb3", u("量能"))}))}, u("2501.多單建倉/Va/Va"),
         u("操作訊號( 多單建倉 , 量能口 , 量能 )")},
        // The old name is no longer a variable's: a typed "Va" is text to write.
        {"245 typed Va", fn::WriteTextFile, {ok(all_of({type_in("T_path", u("a.txt")), type_in("Cb1", u("Va"))}))},
         u("245Va/a.txt"), u("輸出文字檔( a.txt , Va )")},
    };
    // Va alone is renamed, and the cases pick it by this caption, so it must match the string in
    // the table exactly.
    run_renamed_cases(cases, {{fn::Va, u("量能")}});
}

TEST(States, TheStatementsRunInTheRunnerAndTheBackTest) {
    // The first line declares n, which the later delay 234n# needs. The lines starting with 101
    // and 102, the numbers of Vb and Vc, come before the array token that uses Vb as its cell and
    // Vc as its value. The signals follow in trading order, a long entry of one lot and then the
    // closing of all lots, each under a line that tests 239, the last bar.
    expect_runs({
        u("270n|008|0250"),
        u("233無/A/A"),
        u("2341"),
        u("234n#"),
        u("100|008|238971118/1145/0/1"),
        u("238971118/1145/1/1|008|0252"),
        u("101|008|240971118/1145/1"),
        u("102|008|2420平均成本價位/1|000|242B第") + kBlanks + u("次交易最大獲利/1"),
        u("241030050002.5"),
        u("241039020009999903"),
        u("243255/1/255/16777215"),
        u("244255"),
        u("245&Va/c:\\a.txt"),
        u("017|239|008|0251|021"),
        u("2501.多單建倉/1/4500"),
        u("020"),
        u("017|239|008|0250|021"),
        u("2503.多單平倉/全數/4500"),
        u("020"),
    });
}

}  // namespace
}  // namespace kavo::testing_catalogue::states
