// The chart-object and action dialogs described by rows of the table, driven through their models.
#include "dialog_cases.h"

#include "dialogs/dialog_model.h"
#include "dialogs/dialog_table_actions.h"

#include "support/recording_notifier.h"

#include <gtest/gtest.h>

using namespace kavo;

// Named: the tests of this folder are compiled together.
namespace action_dialogs {

using namespace dialog_cases;

using namespace kavo::slot;

// Gives "Va|Vb|...|Vz", 26 names joined with the bar that separates names in the block's preset
// and title. The case of the letters counts: the tests below expect "va" to be treated as no name.
QString numeric_names() {
    QStringList names;
    for (char16_t c = u'a'; c <= u'z'; ++c) names << QStringLiteral("V") + QChar(c);
    return names.join(u'|');
}
QString text_names() {
    QStringList names;
    for (int i = 1; i <= 10; ++i) names << QStringLiteral("S%1$").arg(i);
    return names.join(u'|');
}
const QString kNumeric = numeric_names();
const QString kTexts = text_names();
// Built from the two constants above, so it must stay below them: constants of one source file are
// initialised in the order they stand in.
const QString kAll = kNumeric + u'|' + kTexts;

// Two fixed names stand in for the sound folder, so the lists do not depend on the machine.
// Input70 must list exactly these two.
const DialogEnvironment kSounds{.sound_files = [] { return QStringList{"CHARGE.WAV", "ding.wav"}; }};
const Setting kActions{.environment = &kSounds};


// A coordinate box in these forms takes a number, a name from the preset in its exact spelling, or
// a name declared in value1 followed by #. Where top is declared, "top#" passes and "top" is
// refused. "va" is refused although "Va" is offered, and so is "Vz " with its trailing space. An
// empty box is refused as well. What passes is stored as typed: "1.5" and "-3" are not rounded or
// rewritten.
TEST(ChartObjectDialogs, LinesRectanglesStepsAndBars) {
    // kOld marks an entry the dialog must leave alone, which catches a write to the wrong place in
    // the block. Choices with a number in front store just that number: "6.內實線" gives 6 and
    // "3.技術指標#3" gives 3. A tick box stores 1 or 0. With two wrong boxes OK reports one at a time:
    // Cb3 is refused, `fix` sets it to 2, and the next OK gets as far as Cb4.
    const Case cases[] = {
        {.name = "line untouched", .id = DialogId::Input34, .preset = kNumeric, .value1 = "",
         .expect = {{value1, "0"}, {param(1), "0"}, {param(2), "6000"}, {param(3), "0"}, {param(4), "-1"}, {param(5), "6000"},
          {param(6), "0"}, {param(7), "1"}, {param(8), "0"}, {param(9), "16777215"}, {param(10), "0"},
          {param(11), "0"}, {param(12), "1"}, {param(13), "數值"}, {param(0), kOld}, {param(14), kOld}}},
        {.name = "line picks, declared, numbers as typed", .id = DialogId::Input34, .preset = kNumeric, .value1 = "top/low",
         .acts = {{Act::choose, "Cb1", "Va"}, {Act::choose, "Cb2", "top#"}, {Act::type, "Cb3", "1.5"}, {Act::type, "Cb4", "-3"},
          {Act::tick, "Chk2"}, {Act::choose, "Cb5", "9"}, {Act::choose, "Cb6", "6.內實線"}, {Act::paint, "C_color", "", 255},
          {Act::choose, "Cb7", "3.技術指標#3"}, {Act::tick, "Chk3"}, {Act::choose, "Cb8", "3"},
          {Act::type, "T_par_name", "高"}},
         .expect = {{value1, "Va"}, {param(2), "top#"}, {param(4), "1.5"}, {param(5), "-3"}, {param(6), "1"}, {param(7), "9"},
          {param(8), "6"}, {param(9), "255"}, {param(10), "3"}, {param(11), "1"}, {param(12), "3"}, {param(13), "高"}}},
        {.name = "line: va is no offered name", .id = DialogId::Input34, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "va"}}, .messages = {"點1 X軸必須是數字!!"}},
        {.name = "line: a declared name needs its #", .id = DialogId::Input34, .preset = kNumeric, .value1 = "top", .acts = {{Act::type, "Cb2", "top"}},
         .messages = {"點1 Y軸必須是數字!!"}},
        {.name = "line: an empty box", .id = DialogId::Input34, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb4", ""}}, .messages = {"點2 Y軸必須是數字!!"}},
        {.name = "line: two wrong boxes, the first, then the second", .id = DialogId::Input34, .preset = kNumeric, .value1 = "",
         .acts = {{Act::type, "Cb3", "x"}, {Act::type, "Cb4", "y"}},
         .messages = {"點2 X軸必須是數字!!", "點2 Y軸必須是數字!!"}, .fix = {{Act::type, "Cb3", "2"}}},
        {.name = "line: a name with a slash", .id = DialogId::Input34, .preset = kNumeric, .value1 = "", .acts = {{Act::tick, "Chk3"}, {Act::type, "T_par_name", "a/b"}}, .messages = {"文字不可含有「/」符號!!"}},
        {.name = "rectangle untouched leaves entry 9", .id = DialogId::Input35, .preset = kNumeric, .value1 = "",
         .expect = {{value1, "0"}, {param(3), "-1"}, {param(4), "6000"}, {param(5), "0"}, {param(6), "1"}, {param(7), "0"},
          {param(8), "16777215"}, {param(9), kOld}, {param(10), "0"}, {param(11), kOld}}},
        {.name = "rectangle point 2 X", .id = DialogId::Input35, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb3", "Vz "}}, .messages = {"點2 X軸必須是數字!!"}},
        {.name = "step line", .id = DialogId::Input36, .preset = kNumeric, .value1 = "",
         .expect = {{value1, "5500"}, {param(2), "5500"}, {param(3), "1"}, {param(4), "0"}, {param(5), "16777215"},
          {param(6), kOld}, {param(10), "0"}, {param(11), "0"}, {param(13), "數值"}}},
        {.name = "step line: one message for both boxes", .id = DialogId::Input36, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb2", "x"}},
         .messages = {"Y軸必須是數字!!"}},
        {.name = "bar line solid", .id = DialogId::Input42, .preset = kNumeric, .value1 = "",
         .expect = {{value1, "5500"}, {param(3), "1"}, {param(4), "16777215"}, {param(5), kOld}, {param(12), "1"}}},
        {.name = "bar line hollow", .id = DialogId::Input42, .preset = kNumeric, .value1 = "", .acts = {{Act::choose, "Opt", "空心"}}, .expect = {{param(3), "0"}}},
        {.name = "bar line value 2", .id = DialogId::Input42, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb2", ""}}, .messages = {"Y軸值2必須是數字!!"}},
    };
    for (const Case& c : cases) run(c, kActions);
}

// Chk3 controls two other fields: Cb8 and T_par_name are enabled only while it is ticked. The test
// uses load() and tick() without OK, so the change must show at once.
TEST(ChartObjectDialogs, ShowValueGroupFollowsItsBox) {
    DialogExchange block;
    TableDialogModel model(dialog_form(DialogId::Input34));
    model.load(block);
    const int tick = model.field_index("Chk3");
    const int place = model.field_index("Cb8");
    const int name = model.field_index("T_par_name");
    EXPECT_FALSE(model.field(place).enabled);
    EXPECT_FALSE(model.field(name).enabled);
    model.tick(tick, true);
    EXPECT_TRUE(model.field(place).enabled);
    EXPECT_TRUE(model.field(name).enabled);
    // Unticking must grey the group again; a model that reacted just to the first tick would fail
    // here.
    model.tick(tick, false);
    EXPECT_FALSE(model.field(name).enabled);
}

// A radius can be refused in two ways: "abc" gets the message about numbers and "-1" the one about
// positive integers, yet 2.5 passes and is stored as typed. The axis ratio of the ellipse behaves
// the same way with x, -0.5 and 0.5. A variable such as Vr is accepted as a radius too. The angle
// boxes are checked even when the shape does not use them: x typed under 圓弧 still blocks OK after
// the switch to 圓.
TEST(ChartObjectDialogs, CirclesEllipsesAndText) {
    // The size goes into param(3) as three digits without a fraction. 9.75 becomes "010", and 10.5
    // becomes "010" too, because a half goes to the even neighbour; rounding halves up would give
    // "011". The two flags are bold and italic, stored as 1 or 0.
    const FontChoice bold_italic{"Noto Sans", 9.75, true, true};
    const FontChoice half{"Serif", 10.5, false, false};
    // In the text box of Input39 an offered name is stored with & in front, so S1$ becomes "&S1$".
    // The spelling decides: "s1$" counts as plain text and stays as it is. A declared name carries
    // both marks, as in "&px#". The names for this box come from title, which holds the S names as
    // well, while preset holds just the V names.
    const Case cases[] = {
        {.name = "circle untouched", .id = DialogId::Input37,
         .title = "圓形設定", .preset = kNumeric, .value1 = "",
         .expect = {{value1, "0"}, {param(2), "6000"}, {param(3), "50"}, {param(4), "0"}, {param(5), "0"}, {param(6), "0"},
          {param(7), "1"}, {param(8), "0"}, {param(9), "16777215"}, {param(10), "0"}, {param(11), kOld}}},
        {.name = "circle radius 0 and 2.5 pass", .id = DialogId::Input37, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb3", "2.5"}}, .expect = {{param(3), "2.5"}}},
        {.name = "circle radius -1", .id = DialogId::Input37, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb3", "-1"}}, .messages = {"半徑必須是正整數!!"}},
        {.name = "circle radius abc", .id = DialogId::Input37, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb3", "abc"}}, .messages = {"半徑必須是數字!!"}},
        {.name = "circle radius a variable", .id = DialogId::Input37, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb3", "Vr"}}, .expect = {{param(3), "Vr"}}},
        {.name = "circle centre X", .id = DialogId::Input37, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "?"}}, .messages = {"X軸數必須是數字!!"}},
        {.name = "sector with angles", .id = DialogId::Input37, .preset = kNumeric, .value1 = "", .acts = {{Act::choose, "Opt_shp", "扇形"}, {Act::type, "Cb4", "0.5"},
         {Act::type, "Cb7", "Vb"}}, .expect = {{param(4), "2"}, {param(5), "0.5"}, {param(6), "Vb"}}},
        {.name = "an angle mistyped under 圓弧 still blocks 圓", .id = DialogId::Input37, .preset = kNumeric, .value1 = "",
         .acts = {{Act::choose, "Opt_shp", "圓弧"}, {Act::type, "Cb7", "x"}, {Act::choose, "Opt_shp", "圓"}}, .messages = {"角度2必須是數字!!"}},
        {.name = "ellipse untouched", .id = DialogId::Input38, .preset = kNumeric, .value1 = "",
         .expect = {{param(4), "0"}, {param(7), "1"}, {param(8), "1"}, {param(9), "0"}, {param(10), "16777215"}, {param(11), "0"}}},
        {.name = "ellipse arc, ratio 0.5", .id = DialogId::Input38, .preset = kNumeric, .value1 = "", .acts = {{Act::choose, "Opt_shp", "橢圓弧"}, {Act::type, "Cb8", "0.5"}},
         .expect = {{param(4), "1"}, {param(7), "0.5"}}},
        {.name = "ellipse ratio -0.5", .id = DialogId::Input38, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb8", "-0.5"}}, .messages = {"軸向比必須是正整數!!"}},
        {.name = "ellipse ratio x", .id = DialogId::Input38, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb8", "x"}}, .messages = {"軸向比必須是數字!!"}},
        {.name = "ellipse centre X", .id = DialogId::Input38, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", ""}}, .messages = {"X軸必須是數字!!"}},
        {.name = "text untouched", .id = DialogId::Input39, .title = kAll, .preset = kNumeric, .value1 = "",
         .expect = {{value1, "0"}, {param(2), "6000"}, {param(3), "009"}, {param(4), "0"}, {param(5), "0"}, {param(6), ""},
          {param(7), "新細明體"}, {param(8), "16777215"}, {param(9), kOld}, {param(10), "0"}}},
        {.name = "text variable with &, font rounded", .id = DialogId::Input39, .title = kAll, .preset = kNumeric, .value1 = "",
         .acts = {{Act::type, "Cb3", "S1$"}, {Act::face, "C_font", "", 0, bold_italic}, {Act::paint, "C_color", "", 65280}},
         .expect = {{param(3), "010"}, {param(4), "1"}, {param(5), "1"}, {param(6), "&S1$"}, {param(7), "Noto Sans"}, {param(8), "65280"}}},
        {.name = "text s1$ as typed, half points to even", .id = DialogId::Input39, .title = kAll, .preset = kNumeric, .value1 = "",
         .acts = {{Act::type, "Cb3", "s1$"}, {Act::face, "C_font", "", 0, half}}, .expect = {{param(6), "s1$"}, {param(3), "010"}}},
        {.name = "text declared: both marks", .id = DialogId::Input39, .title = kAll, .preset = kNumeric, .value1 = "px", .acts = {{Act::choose, "Cb3", "px#"}}, .expect = {{param(6), "&px#"}}},
        {.name = "text position Y", .id = DialogId::Input39, .title = kAll, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb2", "y"}}, .messages = {"定位Y軸必須是數字!!"}},
        {.name = "text with a bar", .id = DialogId::Input39, .title = kAll, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb3", "a|b"}}, .messages = {"文字不可含有「|」符號!!"}},
    };
    for (const Case& c : cases) run(c, kActions);
}

// The row in Input43 must lie from 0 to 21: 22 and -1 get the range message and abc the one about
// numbers, while 3.5 lies inside and is stored without rounding. The X box of Input63 refuses abc
// but takes S1$, although its list offers no S names. Cb1 of Input72 has no such check and stores
// abc as it is.
TEST(ChartObjectDialogs, MarksRowsAndPriceLines) {
    // Input27 keeps the first symbol, so ★☆ gives ★, and it lets an empty one through. Cancel
    // writes X to value1 and leaves value2 and value3. In Input45 a choice in Cb2 can change the
    // parameters: param(5) holds 20 after 2.MACD and then 3.RSI, against 9 in the untouched
    // dialog, while a 7 typed in T_par(1) survives the choice of 8.OBV. In Input63 free text is
    // stored behind "U@U", so Hello gives "U@UHello" and no text gives "U@U", but the name Va is
    // stored bare.
    const Case cases[] = {
        {.name = "mark untouched: nothing emptied on load", .id = DialogId::Input27, .preset = "", .value1 = "",
         .expect = {{value1, "U"}, {value2, "16711935"}, {value3, "◎"}}},
        {.name = "mark below, several symbols give the first", .id = DialogId::Input27, .preset = "", .value1 = "",
         .acts = {{Act::choose, "Opt", "K線下方"}, {Act::type, "Cb_mark", "★☆"}}, .expect = {{value1, "D"}, {value3, "★"}}},
        {.name = "mark empty symbol by Enter", .id = DialogId::Input27, .preset = "", .value1 = "", .acts = {{Act::type, "Cb_mark", ""}}, .expect = {{value3, ""}}},
        {.name = "mark cancel writes X only", .id = DialogId::Input27, .preset = "", .value1 = "", .cancel = true, .expect = {{value1, "X"}, {value2, kOld}, {value3, kOld}}},
        {.name = "information untouched", .id = DialogId::Input43, .title = kAll, .preset = kNumeric, .value1 = "",
         .expect = {{value1, "0"}, {value2, "1"}, {param(1), "0"}, {param(2), kOld}, {param(3), "009"}, {param(6), ""},
          {param(8), "0"}, {param(9), "16777215"}, {param(10), "0"}}},
        {.name = "information 置中, Va with &", .id = DialogId::Input43, .title = kAll, .preset = kNumeric, .value1 = "", .acts = {{Act::choose, "Opt1", "置中"},
         {Act::type, "Cb3", "Va"}, {Act::type, "Cb1", "3.5"}, {Act::untick, "Chk_last"}},
         .expect = {{param(10), "1"}, {param(6), "&Va"}, {value1, "3.5"}, {value2, "0"}}},
        {.name = "information declared text and row", .id = DialogId::Input43, .title = kAll, .preset = kNumeric, .value1 = "k", .acts = {{Act::type, "Cb3", "k#"}, {Act::type, "Cb1", "k#"}},
         .expect = {{param(6), "&k#"}, {value1, "k#"}}},
        {.name = "information Hello as typed", .id = DialogId::Input43, .title = kAll, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb3", "Hello"}}, .expect = {{param(6), "Hello"}}},
        {.name = "information row 22", .id = DialogId::Input43, .title = kAll, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "22"}}, .messages = {"資訊列序號必須介於0~21之間!!"}},
        {.name = "information row -1", .id = DialogId::Input43, .title = kAll, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "-1"}}, .messages = {"資訊列序號必須介於0~21之間!!"}},
        {.name = "information row abc", .id = DialogId::Input43,
         .title = kAll, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "abc"}}, .messages = {"資訊列序號必須是數字!!"}},
        {.name = "custom indicator", .id = DialogId::Input44, .preset = "", .value1 = "", .acts = {{Act::choose, "Cb1", "3"}, {Act::type, "Text1", "我的指標"}},
         .expect = {{value1, "3"}, {param(1), "3"}, {param(2), "我的指標"}}},
        {.name = "custom indicator name with a slash", .id = DialogId::Input44, .preset = "", .value1 = "", .acts = {{Act::type, "Text1", "a/b"}},
         .messages = {"文字不可含有「/」符號!!"}},
        {.name = "system indicator untouched", .id = DialogId::Input45, .preset = "", .value1 = "",
         .expect = {{value1, "1"}, {param(2), "1.KD"}, {param(3), "9"}, {param(4), "9"}, {param(5), "9"}}},
        {.name = "MACD then RSI keeps the hidden row", .id = DialogId::Input45, .preset = "", .value1 = "",
         .acts = {{Act::choose, "Cb2", "2.MACD"}, {Act::choose, "Cb2", "3.RSI"}}, .expect = {{param(3), "9"}, {param(4), "9"}, {param(5), "20"}}},
        {.name = "OBV changes nothing", .id = DialogId::Input45, .preset = "", .value1 = "", .acts = {{Act::type, "T_par(1)", "7"}, {Act::choose, "Cb2", "8.OBV"}},
         .expect = {{param(2), "8.OBV"}, {param(3), "9"}, {param(4), "7"}, {param(5), "9"}}},
        {.name = "DMI", .id = DialogId::Input45, .preset = "", .value1 = "", .acts = {{Act::choose, "Cb2", "10.DMI"}}, .expect = {{param(2), "10.DMI"}, {param(3), "15"}}},
        {.name = "horizontal untouched", .id = DialogId::Input63, .preset = kAll, .value1 = "",
         .expect = {{value1, "0"}, {value2, "1"}, {param(1), "0"}, {param(2), "0"}, {param(3), "數值"}, {param(4), "100"},
          {param(5), "U@U"}, {param(6), "16777215"}}},
        {.name = "horizontal X S1$, item Va, free Hello", .id = DialogId::Input63, .preset = kAll, .value1 = "", .acts = {{Act::type, "Cb1", "S1$"},
         {Act::choose, "Cb2", "Va"}}, .expect = {{param(4), "S1$"}, {param(5), "Va"}}},
        {.name = "horizontal free item", .id = DialogId::Input63, .preset = kAll, .value1 = "", .acts = {{Act::type, "Cb2", "Hello"}}, .expect = {{param(5), "U@UHello"}}},
        {.name = "horizontal X abc", .id = DialogId::Input63, .preset = kAll, .value1 = "", .acts = {{Act::type, "Cb1", "abc"}}, .messages = {"X軸必須是數字!!"}},
        {.name = "price line untouched", .id = DialogId::Input72, .preset = kNumeric, .value1 = "",
         .expect = {{value1, "ok"}, {param(1), "0"}, {param(2), "1"}, {param(3), "1"}, {param(4), "16777215"}, {param(5), "0"}}},
        {.name = "price line any text, boxes unticked", .id = DialogId::Input72, .preset = kNumeric, .value1 = "",
         .acts = {{Act::type, "Cb1", "abc"}, {Act::untick, "Chk1"}, {Act::untick, "Chk2"}, {Act::choose, "Cb7", "2.點線"}},
         .expect = {{param(5), "abc"}, {param(2), "0"}, {param(3), "0"}, {param(1), "2"}}},
    };
    for (const Case& c : cases) run(c, kActions);
}

// Checks one field's list right after load() by its length, its first items and its last item,
// which spares writing out lists of up to 256 names.
TEST(ChartObjectDialogs, ListsOnLoad) {
    // Hides the Case of dialog_cases inside this test: these rows describe a list, not a run of
    // actions.
    struct Case {
        DialogId id;
        const char* field;
        QString preset;
        QString value1;
        QString title;
        QStringList first;
        QString last;
        int count;
    };
    QString many;
    for (int i = 0; i < 230; ++i) many += QStringLiteral("n%1/").arg(i);
    // Drops the slash after n229, so slashes stand between the names and none at the end, as in
    // the short "a/b" below.
    many.chop(1);
    // The counts add up from the parts of a list. The boxes of Input34 offer the 26 V names plus
    // each declared name with its #: "a/b" gives 28, and the 230 names of `many` give 256. The
    // text box of Input39 has the ten S names too: 26 + 10 + 1 = 37. Some boxes put words of their
    // own in front, such as 全數 in Input41, which makes 27. Input63 is given all 36 names, yet Cb1
    // leaves out the S names and has 27, while Cb2 has 37.
    const Case cases[] = {
        {DialogId::Input34, "Cb1", kNumeric, "", "", {"Va"}, "Vz", 26},
        {DialogId::Input34, "Cb4", kNumeric, "a/b", "", {"Va"}, "b#", 28},
        {DialogId::Input34, "Cb4", kNumeric, many, "", {"Va"}, "n229#", 256},  // grows with the names handed over
        {DialogId::Input39, "Cb3", kNumeric, "d", kAll, {"Va"}, "d#", 37},
        {DialogId::Input63, "Cb1", kAll, "d", "", {"Va"}, "d#", 27},
        {DialogId::Input63, "Cb2", kAll, "d", "", {"Va"}, "d#", 37},
        {DialogId::Input41, "Cb2", kNumeric, "", "", {"全數", "Va"}, "Vz", 27},
        {DialogId::Input76, "Cb4", kNumeric, "", "", {"收盤價", "開盤價"}, "Vz", 30},
        {DialogId::Input66, "Cb2", kNumeric, "", "", {"系統", "Va"}, "Vz", 27},
        {DialogId::Input66, "Cb1", kNumeric, "", "", {"Va"}, "Vz", 26},
        {DialogId::Input33, "Cb2", kNumeric, "", kTexts, {"S1$"}, "S10$", 10},
        {DialogId::Input27, "Cb_mark", "", "", "", {"◎", "↑"}, "※", 14},
        {DialogId::Input70, "File1", "", "", "", {"CHARGE.WAV"}, "ding.wav", 2},
        {DialogId::Input77, "Cb1", "", "", "", {"1"}, "50", 50},
        {DialogId::Input49, "Opt2", "", "", "", {"A", "B"}, "NUM LOCK", 93},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(dialog_name(c.id) + " " + c.field));
        DialogExchange block;
        // The names must be in the block before load(), because that is when the lists are filled.
        block.preset = c.preset;
        block.value1 = c.value1;
        block.title = c.title;
        // A new model for each row, so no list carries over. The environment is what gives File1
        // of Input70 its two files.
        TableDialogModel model(dialog_form(c.id), &kSounds);
        model.load(block);
        const FieldState& f = model.field(model.field_index(c.field));
        EXPECT_EQ(f.items.size(), c.count);
        // Compares as many items as the row names. mid() returns fewer when the list is shorter,
        // so a short list fails the comparison instead of being read past its end.
        EXPECT_EQ(f.items.mid(0, c.first.size()), c.first);
        // last() needs at least one item, so a row that expects an empty list does not fit this
        // test.
        EXPECT_EQ(f.items.last(), c.last);
    }
}

// Colours are stored as decimal numbers, and 0 is a colour like the others: painting with it must
// write "0" and not count as no choice.
TEST(ChartObjectDialogs, ColoursAndPositions) {
    // The outline colour C_color(1) takes paint only while Chk1 is ticked. Painted with 0 after
    // the tick, param(2) becomes 0; without the tick the same act is ignored and param(2) keeps
    // 255.
    const Case cases[] = {
        {.name = "candles untouched", .id = DialogId::Input55, .preset = "", .value1 = "",
         .expect = {{value1, "255"}, {param(1), "0"}, {param(2), "255"}, {param(3), "16777215"}}},
        {.name = "candles outline", .id = DialogId::Input55, .preset = "", .value1 = "", .acts = {{Act::tick, "Chk1"}, {Act::paint, "C_color(1)", "", 0}},
         .expect = {{param(1), "1"}, {param(2), "0"}}},
        {.name = "candles: the greyed outline takes no colour", .id = DialogId::Input55, .preset = "", .value1 = "", .acts = {{Act::paint, "C_color(1)", "", 0}},
         .expect = {{param(2), "255"}}},
        {.name = "background", .id = DialogId::Input56, .preset = "", .value1 = "", .expect = {{value1, "255"}}},
        {.name = "background black", .id = DialogId::Input56, .preset = "", .value1 = "", .acts = {{Act::paint, "C_color", "", 0}}, .expect = {{value1, "0"}}},
    };
    for (const Case& c : cases) run(c, kActions);
}

// Input31 marks an offered name with &, so Va gives "&Va", but stores a declared one as "total#",
// without the & that Input39 and Input43 add. "va" is no name and goes in as plain text. Slashes
// in a path become backslashes; in a value a slash is refused, and in a path a quote is. The count
// in Input32 must be a whole number above 0, so 2.5 gets the same message as 0 and -1, whereas the
// circle's radius lets 2.5 through.
TEST(ActionDialogs, FilesSignalsAndPositions) {
    // Input41 takes 全數 as the quantity for closing, as with 4.空單平倉, but not for opening: the form
    // starts on 1.多單建倉, where the box wants a number. Input76 takes 全數 even while its signal stays
    // at 1.多單建倉. Its Cb1 must lie from 0 to 100: 100 passes, 101 and -1 get the range message, and
    // 2.5 is stored unrounded. Its price box takes words from its list, such as 收盤價, but refuses
    // abc.
    const Case cases[] = {
        {.name = "write Va with &", .id = DialogId::Input31, .title = "寫入檔案", .preset = kAll, .value1 = "total", .acts = {{Act::choose, "Cb1", "Va"}, {Act::type, "T_path", "c:\\d.txt"}},
         .expect = {{value1, "&Va"}, {value2, "c:\\d.txt"}, {value3, kOld}}},
        {.name = "write S10$ with &", .id = DialogId::Input31, .preset = kAll, .value1 = "", .acts = {{Act::choose, "Cb1", "S10$"}}, .expect = {{value1, "&S10$"}}},
        {.name = "write declared without &", .id = DialogId::Input31, .preset = kAll, .value1 = "total", .acts = {{Act::choose, "Cb1", "total#"}}, .expect = {{value1, "total#"}}},
        {.name = "write va, 0 and a path with /", .id = DialogId::Input31, .preset = kAll, .value1 = "", .acts = {{Act::type, "Cb1", "va"}, {Act::type, "T_path", "c:/a/b.txt"}},
         .expect = {{value1, "va"}, {value2, "c:\\a\\b.txt"}}},
        {.name = "write a value with a slash", .id = DialogId::Input31, .preset = kAll, .value1 = "", .acts = {{Act::type, "Cb1", "1/2"}}, .messages = {"文字不可含有「/」符號!!"}},
        {.name = "write a path with a quote", .id = DialogId::Input31, .preset = kAll, .value1 = "", .acts = {{Act::type, "T_path", "c:\\\"a"}}, .messages = {"文字不可含有雙引號!!"}},
        {.name = "read 3", .id = DialogId::Input32, .preset = kNumeric, .value1 = "n", .acts = {{Act::type, "Cb1", "3"}, {Act::type, "T_path", "c:\\a.txt"}},
         .expect = {{value1, "3"}, {value2, "c:\\a.txt"}}},
        {.name = "read declared", .id = DialogId::Input32, .preset = kNumeric, .value1 = "n", .acts = {{Act::type, "Cb1", "n#"}}, .expect = {{value1, "n#"}}},
        {.name = "read 0", .id = DialogId::Input32, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "0"}}, .messages = {"讀出筆數必須是正整數!!"}},
        {.name = "read -1", .id = DialogId::Input32, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "-1"}}, .messages = {"讀出筆數必須是正整數!!"}},
        {.name = "read 2.5", .id = DialogId::Input32, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "2.5"}}, .messages = {"讀出筆數必須是正整數!!"}},
        {.name = "read x", .id = DialogId::Input32, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "x"}}, .messages = {"讀出筆數必須是數字!!"}},
        {.name = "find S10$ with &", .id = DialogId::Input33, .title = kTexts, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "2"}, {Act::type, "Cb2", "S10$"},
         {Act::type, "T_path", "c:\\a.txt"}}, .expect = {{value1, "2"}, {value2, "c:\\a.txt"}, {value3, "&S10$"}}},
        {.name = "find A", .id = DialogId::Input33, .title = kTexts, .preset = kNumeric, .value1 = "", .expect = {{value1, "1"}, {value3, "A"}}},
        {.name = "find 0", .id = DialogId::Input33, .title = kTexts, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "0"}}, .messages = {"查詢筆數必須是正整數!!"}},
        {.name = "signal untouched", .id = DialogId::Input41, .preset = kNumeric, .value1 = "",
         .expect = {{value1, "1.多單建倉"}, {param(1), "1"}, {param(2), "4500"}}},
        {.name = "signal 全數 closing", .id = DialogId::Input41, .preset = kNumeric, .value1 = "", .acts = {{Act::choose, "Cb1", "4.空單平倉"}, {Act::choose, "Cb2", "全數"}},
         .expect = {{value1, "4.空單平倉"}, {param(1), "全數"}}},
        {.name = "signal 全數 opening", .id = DialogId::Input41, .preset = kNumeric, .value1 = "", .acts = {{Act::choose, "Cb2", "全數"}}, .messages = {"操作口數必須是數字!!"}},
        {.name = "signal va", .id = DialogId::Input41, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb3", "va"}}, .messages = {"參考價位必須是數字!!"}},
        {.name = "signal declared", .id = DialogId::Input41, .preset = kNumeric, .value1 = "q", .acts = {{Act::type, "Cb2", "q#"}, {Act::type, "Cb3", "q#"}},
         .expect = {{param(1), "q#"}, {param(2), "q#"}}},
        {.name = "change untouched", .id = DialogId::Input76, .preset = kNumeric, .value1 = "",
         .expect = {{value1, "1"}, {value2, "1.多單建倉"}, {param(1), "1"}, {param(2), "1"}, {param(3), "◎"}, {param(4), "0"},
          {param(5), "c:\\cmd.txt"}, {param(6), "0"}, {param(7), ""}, {param(8), "16711935"}}},
        {.name = "change 100, 全數, 收盤價, a sound", .id = DialogId::Input76, .preset = kNumeric, .value1 = "",
         .acts = {{Act::type, "Cb1", "100"}, {Act::choose, "Cb2", "全數"}, {Act::choose, "Cb4", "收盤價"}, {Act::tick, "Chk2"},
          {Act::pick_file, "File1", "CHARGE.WAV"}},
         .expect = {{value1, "100"}, {param(1), "全數"}, {param(2), "收盤價"}, {param(6), "1"}, {param(7), "CHARGE.WAV"}}},
        {.name = "change 2.5 and a typed command path", .id = DialogId::Input76, .preset = kNumeric, .value1 = "",
         .acts = {{Act::type, "Cb1", "2.5"}, {Act::tick, "Chk1"}, {Act::type, "T_cmd", "d:/o/cmd.txt"}},
         .expect = {{value1, "2.5"}, {param(4), "1"}, {param(5), "d:\\o\\cmd.txt"}}},
        {.name = "change 101", .id = DialogId::Input76, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "101"}}, .messages = {"處理代號必須介於0~100之間!!"}},
        {.name = "change -1", .id = DialogId::Input76, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "-1"}}, .messages = {"處理代號必須介於0~100之間!!"}},
        {.name = "change x", .id = DialogId::Input76, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "x"}}, .messages = {"處理代號必須是數字!!"}},
        {.name = "change price abc", .id = DialogId::Input76, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb2", "全數"}, {Act::type, "Cb4", "abc"}},
         .messages = {"價格必須是數字!!"}},
        {.name = "block", .id = DialogId::Input77, .preset = "", .value1 = "", .acts = {{Act::choose, "Cb1", "50"}, {Act::type, "T_desc", "停損"}},
         .expect = {{value1, "50"}, {value2, "停損"}}},
        {.name = "block empty description", .id = DialogId::Input77, .preset = "", .value1 = "", .expect = {{value1, "1"}, {value2, ""}}},
    };
    for (const Case& c : cases) run(c, kActions);
}

// Input49 stores the chosen key twice: its label in param(1) and a second form in param(2), where
// named keys stand in braces. PAGE DOWN gives {PGDN} and F5 gives {F5}, while A and z stay as they
// are. Input70 accepts a typed name that is not in the folder and turns its slash into a
// backslash. With no sound named, OK succeeds with value1 and value2 both empty; 單次 goes into
// value2 when a sound is named.
TEST(ActionDialogs, KeysSmsSoundsAndOrders) {
    // In Input65 the eight digits of 12345678 are refused, while the ten of 0912345678 pass.
    // Input66 takes the word 系統 in both boxes: Cb2 has it in its list, and Cb1 accepts it typed
    // although its own list starts at Va. Both boxes give the same message when refused, so the
    // text alone does not tell which one is wrong.
    const Case cases[] = {
        {.name = "hot key untouched", .id = DialogId::Input49, .preset = "", .value1 = "", .expect = {{value1, "無"}, {param(1), "A"}, {param(2), "A"}}},
        {.name = "hot key Alt PAGE DOWN", .id = DialogId::Input49, .preset = "", .value1 = "", .acts = {{Act::choose, "Opt1", "Alt"}, {Act::choose, "Opt2", "PAGE DOWN"}},
         .expect = {{value1, "Alt"}, {param(1), "PAGE DOWN"}, {param(2), "{PGDN}"}}},
        {.name = "hot key CTRL F5", .id = DialogId::Input49, .preset = "", .value1 = "", .acts = {{Act::choose, "Opt1", "CTRL"}, {Act::choose, "Opt2", "F5"}},
         .expect = {{value1, "CTRL"}, {param(1), "F5"}, {param(2), "{F5}"}}},
        {.name = "hot key z and 9", .id = DialogId::Input49, .preset = "", .value1 = "", .acts = {{Act::choose, "Opt2", "z"}}, .expect = {{param(2), "z"}}},
        {.name = "sms", .id = DialogId::Input65, .preset = "", .value1 = "", .acts = {{Act::type, "T_mobil", "0912345678"}, {Act::choose, "Cb1", "S3$"},
         {Act::choose, "Cb2", "不限"}}, .expect = {{value1, "0912345678"}, {value2, "S3$"}, {value3, "不限"}}},
        {.name = "sms 8 digits", .id = DialogId::Input65, .preset = "", .value1 = "", .acts = {{Act::type, "T_mobil", "12345678"}}, .messages = {"手機號碼不正確!!"}},
        {.name = "sms empty text before a short number", .id = DialogId::Input65, .preset = "", .value1 = "", .acts = {{Act::type, "Cb1", ""}}, .messages = {"簡訊內容不可空白!!"}},
        {.name = "sound", .id = DialogId::Input70, .preset = "", .value1 = "", .acts = {{Act::pick_file, "File1", "ding.wav"}},
         .expect = {{value1, "ding.wav"}, {value2, "單次"}}},
        {.name = "sound typed, not in the folder", .id = DialogId::Input70, .preset = "", .value1 = "", .acts = {{Act::type, "Text1", "x/none.wav"},
         {Act::choose, "Cb_tms", "不限"}}, .expect = {{value1, "x\\none.wav"}, {value2, "不限"}}},
        {.name = "sound none chosen: nothing written", .id = DialogId::Input70, .preset = "", .value1 = "", .expect = {{value1, ""}, {value2, ""}, {value3, kOld}}},
        {.name = "order untouched", .id = DialogId::Input66, .preset = kNumeric, .value1 = "",
         .expect = {{value1, "TX  台指期"}, {param(1), "10"}, {param(2), "1"}, {param(3), "1"}, {param(4), "0"}}},
        {.name = "order 系統 in both", .id = DialogId::Input66, .preset = kNumeric, .value1 = "", .acts = {{Act::choose, "Cb0", "MTX 小台指期"}, {Act::type, "Cb1", "系統"},
         {Act::choose, "Cb2", "系統"}, {Act::tick, "Chk_type"}},
         .expect = {{value1, "MTX 小台指期"}, {param(1), "系統"}, {param(3), "系統"}, {param(4), "1"}}},
        {.name = "order price x", .id = DialogId::Input66, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb1", "x"}}, .messages = {"X軸必須是數字!!"}},
        {.name = "order final x", .id = DialogId::Input66, .preset = kNumeric, .value1 = "", .acts = {{Act::type, "Cb2", "x"}}, .messages = {"X軸必須是數字!!"}},
    };
    for (const Case& c : cases) run(c, kActions);
}

// After a failed ok() the model names the field that should take the focus. Here that is Cb1,
// although the only thing typed is the short number in T_mobil, so the refused field need not be
// the one last edited.
TEST(ActionDialogs, RefusedFieldTakesTheFocus) {
    DialogExchange block;
    TableDialogModel sms(dialog_form(DialogId::Input65));
    sms.load(block);
    RecordingNotifier notes;
    sms.type(sms.field_index("T_mobil"), "12");
    EXPECT_FALSE(sms.ok(block, notes));
    EXPECT_EQ(sms.refused_field(), sms.field_index("Cb1"));
    // leave() does a check of its own: "x" in T_mobil is refused as soon as the field is left,
    // without waiting for OK.
    sms.type(sms.field_index("T_mobil"), "x");
    EXPECT_FALSE(sms.leave(sms.field_index("T_mobil"), notes));
}

TEST(ActionDialogs, TestButtonsPlayTheNamedSound) {
    QStringList played;
    // The lambda holds a reference to `played`, and each model is given a pointer to `env`, so
    // both are declared before the models and outlive them.
    const DialogEnvironment env{.sound_files = [] { return QStringList{"CHARGE.WAV"}; },
                                .play_sound = [&](const QString& name) { played << name; }};
    DialogExchange block;
    TableDialogModel sound(dialog_form(DialogId::Input70), &env);
    sound.load(block);
    // Index 0 is CHARGE.WAV, the only file the environment lists; picking it gives Command1 a name
    // to play.
    sound.pick_file(sound.field_index("File1"), 0);
    sound.play(sound.field_index("Command1"));
    TableDialogModel change(dialog_form(DialogId::Input76), &env);
    change.load(block);
    change.play(change.field_index("C_wav"));  // disabled until 播放聲音 is ticked
    change.tick(change.field_index("Chk2"), true);
    // This name is not among the listed files. It must still reach play_sound as typed, with no
    // check against the folder.
    change.type(change.field_index("T_wav"), "none.wav");
    change.play(change.field_index("C_wav"));
    // Two names after three calls of play(): the call made while C_wav was disabled must leave
    // nothing. Comparing whole lists also fixes the order.
    EXPECT_EQ(played, (QStringList{"CHARGE.WAV", "none.wav"}));
}

}  // namespace action_dialogs
