// The chart-object and action dialogs described by rows of the table, driven through their models.
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_table_actions.h"

#include "support/recording_notifier.h"

#include <gtest/gtest.h>

using namespace kavo;

// Named: the tests of this folder are compiled together.
namespace action_dialogs {

using namespace kavo::slot;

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
const QString kAll = kNumeric + u'|' + kTexts;
const QString kOld = QStringLiteral("old");

struct Act {
    enum Kind { choose, type, tick, untick, paint, face, pick_file } kind;
    const char* field;
    QString text = {};
    uint32_t colour = 0;
    FontChoice font = {};
};

struct Case {
    const char* name;
    DialogId id;
    QString preset = {};
    QString value1 = {};
    std::vector<Act> acts = {};
    std::vector<std::pair<ExchangeSlot, QString>> expect = {};
    QStringList messages = {};  // OK refused with each in turn; the acts after `fix` correct the first
    std::vector<Act> fix = {};
    QString title = {};
    bool cancel = false;
};

DialogExchange block_for(const Case& c) {
    DialogExchange block;
    block.title = c.title;
    block.preset = c.preset;
    block.value1 = c.value1;
    block.value2 = block.value3 = block.value4 = kOld;
    block.params.fill(kOld);
    return block;
}

bool same(const DialogExchange& a, const DialogExchange& b) {
    return a.title == b.title && a.preset == b.preset && a.value1 == b.value1 && a.value2 == b.value2 &&
           a.value3 == b.value3 && a.value4 == b.value4 && a.params == b.params;
}

void act(TableDialogModel& model, const Act& a) {
    const int field = model.field_index(a.field);
    ASSERT_GE(field, 0) << a.field;
    switch (a.kind) {
    case Act::choose: ASSERT_TRUE(model.choose_text(field, a.text)) << qPrintable(a.text); break;
    case Act::type: model.type(field, a.text); break;
    case Act::tick: model.tick(field, true); break;
    case Act::untick: model.tick(field, false); break;
    case Act::paint: model.set_colour(field, a.colour); break;
    case Act::face: model.set_font(field, a.font); break;
    case Act::pick_file: model.pick_file(field, int(model.field(field).items.indexOf(a.text))); break;
    }
}

const DialogEnvironment kSounds{.sound_files = [] { return QStringList{"CHARGE.WAV", "ding.wav"}; }};

void run(const Case& c) {
    SCOPED_TRACE(c.name);
    DialogExchange block = block_for(c);
    TableDialogModel model(dialog_spec(c.id), &kSounds);
    model.load(block);
    const DialogExchange loaded = block;
    for (const Act& a : c.acts) act(model, a);
    RecordingNotifier notes;
    if (c.cancel) {
        model.cancel(block);
    } else {
        for (qsizetype k = 0; k < c.messages.size(); ++k) {
            notes.clear();
            EXPECT_FALSE(model.ok(block, notes));
            EXPECT_EQ(notes.messages, QStringList{c.messages[k]});
            EXPECT_EQ(notes.captions, QStringList{QString()});
            EXPECT_TRUE(same(block, loaded)) << "nothing written after a refusal";
            if (k == 0) {
                for (const Act& a : c.fix) act(model, a);
            }
        }
        if (!c.messages.isEmpty()) {
            model.cancel(block);
            EXPECT_EQ(block.value1, c.id == DialogId::Input27 ? QStringLiteral("X") : QString())
                << "a Cancel after a refusal reads as a cancel";
            return;
        }
        notes.clear();
        EXPECT_TRUE(model.ok(block, notes)) << qPrintable(notes.messages.join(u' '));
    }
    for (const auto& [at, text] : c.expect) {
        const QString* member = exchange_member(block, at);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(*member, text) << "member " << int(at.member) << " " << int(at.index);
    }
}

TEST(ChartObjectDialogs, LinesRectanglesStepsAndBars) {
    const Case cases[] = {
        {"line untouched", DialogId::Input34, kNumeric, "", {},
         {{value1, "0"}, {param(1), "0"}, {param(2), "6000"}, {param(3), "0"}, {param(4), "-1"}, {param(5), "6000"},
          {param(6), "0"}, {param(7), "1"}, {param(8), "0"}, {param(9), "16777215"}, {param(10), "0"},
          {param(11), "0"}, {param(12), "1"}, {param(13), "數值"}, {param(0), kOld}, {param(14), kOld}}},
        {"line picks, declared, numbers as typed", DialogId::Input34, kNumeric, "top/low",
         {{Act::choose, "Cb1", "Va"}, {Act::choose, "Cb2", "top#"}, {Act::type, "Cb3", "1.5"}, {Act::type, "Cb4", "-3"},
          {Act::tick, "Chk2"}, {Act::choose, "Cb5", "9"}, {Act::choose, "Cb6", "6.內實線"}, {Act::paint, "C_color", "", 255},
          {Act::choose, "Cb7", "3.技術指標#3"}, {Act::tick, "Chk3"}, {Act::choose, "Cb8", "3"},
          {Act::type, "T_par_name", "高"}},
         {{value1, "Va"}, {param(2), "top#"}, {param(4), "1.5"}, {param(5), "-3"}, {param(6), "1"}, {param(7), "9"},
          {param(8), "6"}, {param(9), "255"}, {param(10), "3"}, {param(11), "1"}, {param(12), "3"}, {param(13), "高"}}},
        {"line: va is no offered name", DialogId::Input34, kNumeric, "", {{Act::type, "Cb1", "va"}}, {}, {"點1 X軸必須是數字!!"}},
        {"line: a declared name needs its #", DialogId::Input34, kNumeric, "top", {{Act::type, "Cb2", "top"}}, {},
         {"點1 Y軸必須是數字!!"}},
        {"line: an empty box", DialogId::Input34, kNumeric, "", {{Act::type, "Cb4", ""}}, {}, {"點2 Y軸必須是數字!!"}},
        {"line: two wrong boxes, the first, then the second", DialogId::Input34, kNumeric, "",
         {{Act::type, "Cb3", "x"}, {Act::type, "Cb4", "y"}}, {},
         {"點2 X軸必須是數字!!", "點2 Y軸必須是數字!!"}, {{Act::type, "Cb3", "2"}}},
        {"line: a name with a slash", DialogId::Input34, kNumeric, "", {{Act::tick, "Chk3"}, {Act::type, "T_par_name", "a/b"}},
         {}, {"文字不可含有「/」符號!!"}},
        {"rectangle untouched leaves entry 9", DialogId::Input35, kNumeric, "", {},
         {{value1, "0"}, {param(3), "-1"}, {param(4), "6000"}, {param(5), "0"}, {param(6), "1"}, {param(7), "0"},
          {param(8), "16777215"}, {param(9), kOld}, {param(10), "0"}, {param(11), kOld}}},
        {"rectangle point 2 X", DialogId::Input35, kNumeric, "", {{Act::type, "Cb3", "Vz "}}, {}, {"點2 X軸必須是數字!!"}},
        {"step line", DialogId::Input36, kNumeric, "", {},
         {{value1, "5500"}, {param(2), "5500"}, {param(3), "1"}, {param(4), "0"}, {param(5), "16777215"},
          {param(6), kOld}, {param(10), "0"}, {param(11), "0"}, {param(13), "數值"}}},
        {"step line: one message for both boxes", DialogId::Input36, kNumeric, "", {{Act::type, "Cb2", "x"}}, {},
         {"Y軸必須是數字!!"}},
        {"bar line solid", DialogId::Input42, kNumeric, "", {},
         {{value1, "5500"}, {param(3), "1"}, {param(4), "16777215"}, {param(5), kOld}, {param(12), "1"}}},
        {"bar line hollow", DialogId::Input42, kNumeric, "", {{Act::choose, "Opt", "空心"}}, {{param(3), "0"}}},
        {"bar line value 2", DialogId::Input42, kNumeric, "", {{Act::type, "Cb2", ""}}, {}, {"Y軸值2必須是數字!!"}},
    };
    for (const Case& c : cases) run(c);
}

TEST(ChartObjectDialogs, ShowValueGroupFollowsItsBox) {
    DialogExchange block;
    TableDialogModel model(dialog_spec(DialogId::Input34));
    model.load(block);
    const int tick = model.field_index("Chk3");
    const int place = model.field_index("Cb8");
    const int name = model.field_index("T_par_name");
    EXPECT_FALSE(model.field(place).enabled);
    EXPECT_FALSE(model.field(name).enabled);
    model.tick(tick, true);
    EXPECT_TRUE(model.field(place).enabled);
    EXPECT_TRUE(model.field(name).enabled);
    model.tick(tick, false);
    EXPECT_FALSE(model.field(name).enabled);
}

TEST(ChartObjectDialogs, CirclesEllipsesAndText) {
    const FontChoice bold_italic{"Noto Sans", 9.75, true, true};
    const FontChoice half{"Serif", 10.5, false, false};
    const Case cases[] = {
        {"circle untouched", DialogId::Input37, kNumeric, "", {},
         {{value1, "0"}, {param(2), "6000"}, {param(3), "50"}, {param(4), "0"}, {param(5), "0"}, {param(6), "0"},
          {param(7), "1"}, {param(8), "0"}, {param(9), "16777215"}, {param(10), "0"}, {param(11), kOld}}, {}, {},
         "圓形設定"},
        {"circle radius 0 and 2.5 pass", DialogId::Input37, kNumeric, "", {{Act::type, "Cb3", "2.5"}}, {{param(3), "2.5"}}},
        {"circle radius -1", DialogId::Input37, kNumeric, "", {{Act::type, "Cb3", "-1"}}, {}, {"半徑必須是正整數!!"}},
        {"circle radius abc", DialogId::Input37, kNumeric, "", {{Act::type, "Cb3", "abc"}}, {}, {"半徑必須是數字!!"}},
        {"circle radius a variable", DialogId::Input37, kNumeric, "", {{Act::type, "Cb3", "Vr"}}, {{param(3), "Vr"}}},
        {"circle centre X", DialogId::Input37, kNumeric, "", {{Act::type, "Cb1", "?"}}, {}, {"X軸數必須是數字!!"}},
        {"sector with angles", DialogId::Input37, kNumeric, "", {{Act::choose, "Opt_shp", "扇形"}, {Act::type, "Cb4", "0.5"},
         {Act::type, "Cb7", "Vb"}}, {{param(4), "2"}, {param(5), "0.5"}, {param(6), "Vb"}}},
        {"an angle mistyped under 圓弧 still blocks 圓", DialogId::Input37, kNumeric, "",
         {{Act::choose, "Opt_shp", "圓弧"}, {Act::type, "Cb7", "x"}, {Act::choose, "Opt_shp", "圓"}}, {}, {"角度2必須是數字!!"}},
        {"ellipse untouched", DialogId::Input38, kNumeric, "", {},
         {{param(4), "0"}, {param(7), "1"}, {param(8), "1"}, {param(9), "0"}, {param(10), "16777215"}, {param(11), "0"}}},
        {"ellipse arc, ratio 0.5", DialogId::Input38, kNumeric, "", {{Act::choose, "Opt_shp", "橢圓弧"}, {Act::type, "Cb8", "0.5"}},
         {{param(4), "1"}, {param(7), "0.5"}}},
        {"ellipse ratio -0.5", DialogId::Input38, kNumeric, "", {{Act::type, "Cb8", "-0.5"}}, {}, {"軸向比必須是正整數!!"}},
        {"ellipse ratio x", DialogId::Input38, kNumeric, "", {{Act::type, "Cb8", "x"}}, {}, {"軸向比必須是數字!!"}},
        {"ellipse centre X", DialogId::Input38, kNumeric, "", {{Act::type, "Cb1", ""}}, {}, {"X軸必須是數字!!"}},
        {"text untouched", DialogId::Input39, kNumeric, "", {},
         {{value1, "0"}, {param(2), "6000"}, {param(3), "009"}, {param(4), "0"}, {param(5), "0"}, {param(6), ""},
          {param(7), "新細明體"}, {param(8), "16777215"}, {param(9), kOld}, {param(10), "0"}}, {}, {}, kAll},
        {"text variable with &, font rounded", DialogId::Input39, kNumeric, "",
         {{Act::type, "Cb3", "S1$"}, {Act::face, "C_font", "", 0, bold_italic}, {Act::paint, "C_color", "", 65280}},
         {{param(3), "010"}, {param(4), "1"}, {param(5), "1"}, {param(6), "&S1$"}, {param(7), "Noto Sans"}, {param(8), "65280"}},
         {}, {}, kAll},
        {"text s1$ as typed, half points to even", DialogId::Input39, kNumeric, "",
         {{Act::type, "Cb3", "s1$"}, {Act::face, "C_font", "", 0, half}}, {{param(6), "s1$"}, {param(3), "010"}}, {}, {}, kAll},
        {"text declared: both marks", DialogId::Input39, kNumeric, "px", {{Act::choose, "Cb3", "px#"}}, {{param(6), "&px#"}},
         {}, {}, kAll},
        {"text position Y", DialogId::Input39, kNumeric, "", {{Act::type, "Cb2", "y"}}, {}, {"定位Y軸必須是數字!!"}, {}, kAll},
        {"text with a bar", DialogId::Input39, kNumeric, "", {{Act::type, "Cb3", "a|b"}}, {}, {"文字不可含有「|」符號!!"}, {}, kAll},
    };
    for (const Case& c : cases) run(c);
}

TEST(ChartObjectDialogs, MarksRowsAndPriceLines) {
    const Case cases[] = {
        {"mark untouched: nothing emptied on load", DialogId::Input27, "", "", {},
         {{value1, "U"}, {value2, "16711935"}, {value3, "◎"}}},
        {"mark below, several symbols give the first", DialogId::Input27, "", "",
         {{Act::choose, "Opt", "K線下方"}, {Act::type, "Cb_mark", "★☆"}}, {{value1, "D"}, {value3, "★"}}},
        {"mark empty symbol by Enter", DialogId::Input27, "", "", {{Act::type, "Cb_mark", ""}}, {{value3, ""}}},
        {"mark cancel writes X only", DialogId::Input27, "", "", {}, {{value1, "X"}, {value2, kOld}, {value3, kOld}}, {}, {},
         {}, true},
        {"information untouched", DialogId::Input43, kNumeric, "", {},
         {{value1, "0"}, {value2, "1"}, {param(1), "0"}, {param(2), kOld}, {param(3), "009"}, {param(6), ""},
          {param(8), "0"}, {param(9), "16777215"}, {param(10), "0"}}, {}, {}, kAll},
        {"information 置中, Va with &", DialogId::Input43, kNumeric, "", {{Act::choose, "Opt1", "置中"},
         {Act::type, "Cb3", "Va"}, {Act::type, "Cb1", "3.5"}, {Act::untick, "Chk_last"}},
         {{param(10), "1"}, {param(6), "&Va"}, {value1, "3.5"}, {value2, "0"}}, {}, {}, kAll},
        {"information declared text and row", DialogId::Input43, kNumeric, "k", {{Act::type, "Cb3", "k#"}, {Act::type, "Cb1", "k#"}},
         {{param(6), "&k#"}, {value1, "k#"}}, {}, {}, kAll},
        {"information Hello as typed", DialogId::Input43, kNumeric, "", {{Act::type, "Cb3", "Hello"}}, {{param(6), "Hello"}}, {},
         {}, kAll},
        {"information row 22", DialogId::Input43, kNumeric, "", {{Act::type, "Cb1", "22"}}, {}, {"資訊列序號必須介於0~21之間!!"},
         {}, kAll},
        {"information row -1", DialogId::Input43, kNumeric, "", {{Act::type, "Cb1", "-1"}}, {}, {"資訊列序號必須介於0~21之間!!"},
         {}, kAll},
        {"information row abc", DialogId::Input43, kNumeric, "", {{Act::type, "Cb1", "abc"}}, {}, {"資訊列序號必須是數字!!"}, {},
         kAll},
        {"custom indicator", DialogId::Input44, "", "", {{Act::choose, "Cb1", "3"}, {Act::type, "Text1", "我的指標"}},
         {{value1, "3"}, {param(1), "3"}, {param(2), "我的指標"}}},
        {"custom indicator name with a slash", DialogId::Input44, "", "", {{Act::type, "Text1", "a/b"}}, {},
         {"文字不可含有「/」符號!!"}},
        {"system indicator untouched", DialogId::Input45, "", "", {},
         {{value1, "1"}, {param(2), "1.KD"}, {param(3), "9"}, {param(4), "9"}, {param(5), "9"}}},
        {"MACD then RSI keeps the hidden row", DialogId::Input45, "", "",
         {{Act::choose, "Cb2", "2.MACD"}, {Act::choose, "Cb2", "3.RSI"}}, {{param(3), "9"}, {param(4), "9"}, {param(5), "20"}}},
        {"OBV changes nothing", DialogId::Input45, "", "", {{Act::type, "T_par(1)", "7"}, {Act::choose, "Cb2", "8.OBV"}},
         {{param(2), "8.OBV"}, {param(3), "9"}, {param(4), "7"}, {param(5), "9"}}},
        {"DMI", DialogId::Input45, "", "", {{Act::choose, "Cb2", "10.DMI"}}, {{param(2), "10.DMI"}, {param(3), "15"}}},
        {"horizontal untouched", DialogId::Input63, kAll, "", {},
         {{value1, "0"}, {value2, "1"}, {param(1), "0"}, {param(2), "0"}, {param(3), "數值"}, {param(4), "100"},
          {param(5), "U@U"}, {param(6), "16777215"}}},
        {"horizontal X S1$, item Va, free Hello", DialogId::Input63, kAll, "", {{Act::type, "Cb1", "S1$"},
         {Act::choose, "Cb2", "Va"}}, {{param(4), "S1$"}, {param(5), "Va"}}},
        {"horizontal free item", DialogId::Input63, kAll, "", {{Act::type, "Cb2", "Hello"}}, {{param(5), "U@UHello"}}},
        {"horizontal X abc", DialogId::Input63, kAll, "", {{Act::type, "Cb1", "abc"}}, {}, {"X軸必須是數字!!"}},
        {"price line untouched", DialogId::Input72, kNumeric, "", {},
         {{value1, "ok"}, {param(1), "0"}, {param(2), "1"}, {param(3), "1"}, {param(4), "16777215"}, {param(5), "0"}}},
        {"price line any text, boxes unticked", DialogId::Input72, kNumeric, "",
         {{Act::type, "Cb1", "abc"}, {Act::untick, "Chk1"}, {Act::untick, "Chk2"}, {Act::choose, "Cb7", "2.點線"}},
         {{param(5), "abc"}, {param(2), "0"}, {param(3), "0"}, {param(1), "2"}}},
    };
    for (const Case& c : cases) run(c);
}

TEST(ChartObjectDialogs, ListsOnLoad) {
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
    many.chop(1);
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
        block.preset = c.preset;
        block.value1 = c.value1;
        block.title = c.title;
        TableDialogModel model(dialog_spec(c.id), &kSounds);
        model.load(block);
        const FieldState& f = model.field(model.field_index(c.field));
        EXPECT_EQ(f.items.size(), c.count);
        EXPECT_EQ(f.items.mid(0, c.first.size()), c.first);
        EXPECT_EQ(f.items.last(), c.last);
    }
}

TEST(ChartObjectDialogs, ColoursAndPositions) {
    const Case cases[] = {
        {"candles untouched", DialogId::Input55, "", "", {},
         {{value1, "255"}, {param(1), "0"}, {param(2), "255"}, {param(3), "16777215"}}},
        {"candles outline", DialogId::Input55, "", "", {{Act::tick, "Chk1"}, {Act::paint, "C_color(1)", "", 0}},
         {{param(1), "1"}, {param(2), "0"}}},
        {"candles: the greyed outline takes no colour", DialogId::Input55, "", "", {{Act::paint, "C_color(1)", "", 0}},
         {{param(2), "255"}}},
        {"background", DialogId::Input56, "", "", {}, {{value1, "255"}}},
        {"background black", DialogId::Input56, "", "", {{Act::paint, "C_color", "", 0}}, {{value1, "0"}}},
    };
    for (const Case& c : cases) run(c);
}

TEST(ActionDialogs, FilesSignalsAndPositions) {
    const Case cases[] = {
        {"write Va with &", DialogId::Input31, kAll, "total", {{Act::choose, "Cb1", "Va"}, {Act::type, "T_path", "c:\\d.txt"}},
         {{value1, "&Va"}, {value2, "c:\\d.txt"}, {value3, kOld}}, {}, {}, "寫入檔案"},
        {"write S10$ with &", DialogId::Input31, kAll, "", {{Act::choose, "Cb1", "S10$"}}, {{value1, "&S10$"}}},
        {"write declared without &", DialogId::Input31, kAll, "total", {{Act::choose, "Cb1", "total#"}}, {{value1, "total#"}}},
        {"write va, 0 and a path with /", DialogId::Input31, kAll, "", {{Act::type, "Cb1", "va"}, {Act::type, "T_path", "c:/a/b.txt"}},
         {{value1, "va"}, {value2, "c:\\a\\b.txt"}}},
        {"write a value with a slash", DialogId::Input31, kAll, "", {{Act::type, "Cb1", "1/2"}}, {}, {"文字不可含有「/」符號!!"}},
        {"write a path with a quote", DialogId::Input31, kAll, "", {{Act::type, "T_path", "c:\\\"a"}}, {}, {"文字不可含有雙引號!!"}},
        {"read 3", DialogId::Input32, kNumeric, "n", {{Act::type, "Cb1", "3"}, {Act::type, "T_path", "c:\\a.txt"}},
         {{value1, "3"}, {value2, "c:\\a.txt"}}},
        {"read declared", DialogId::Input32, kNumeric, "n", {{Act::type, "Cb1", "n#"}}, {{value1, "n#"}}},
        {"read 0", DialogId::Input32, kNumeric, "", {{Act::type, "Cb1", "0"}}, {}, {"讀出筆數必須是正整數!!"}},
        {"read -1", DialogId::Input32, kNumeric, "", {{Act::type, "Cb1", "-1"}}, {}, {"讀出筆數必須是正整數!!"}},
        {"read 2.5", DialogId::Input32, kNumeric, "", {{Act::type, "Cb1", "2.5"}}, {}, {"讀出筆數必須是正整數!!"}},
        {"read x", DialogId::Input32, kNumeric, "", {{Act::type, "Cb1", "x"}}, {}, {"讀出筆數必須是數字!!"}},
        {"find S10$ with &", DialogId::Input33, kNumeric, "", {{Act::type, "Cb1", "2"}, {Act::type, "Cb2", "S10$"},
         {Act::type, "T_path", "c:\\a.txt"}}, {{value1, "2"}, {value2, "c:\\a.txt"}, {value3, "&S10$"}}, {}, {}, kTexts},
        {"find A", DialogId::Input33, kNumeric, "", {}, {{value1, "1"}, {value3, "A"}}, {}, {}, kTexts},
        {"find 0", DialogId::Input33, kNumeric, "", {{Act::type, "Cb1", "0"}}, {}, {"查詢筆數必須是正整數!!"}, {}, kTexts},
        {"signal untouched", DialogId::Input41, kNumeric, "", {},
         {{value1, "1.多單建倉"}, {param(1), "1"}, {param(2), "4500"}}},
        {"signal 全數 closing", DialogId::Input41, kNumeric, "", {{Act::choose, "Cb1", "4.空單平倉"}, {Act::choose, "Cb2", "全數"}},
         {{value1, "4.空單平倉"}, {param(1), "全數"}}},
        {"signal 全數 opening", DialogId::Input41, kNumeric, "", {{Act::choose, "Cb2", "全數"}}, {}, {"操作口數必須是數字!!"}},
        {"signal va", DialogId::Input41, kNumeric, "", {{Act::type, "Cb3", "va"}}, {}, {"參考價位必須是數字!!"}},
        {"signal declared", DialogId::Input41, kNumeric, "q", {{Act::type, "Cb2", "q#"}, {Act::type, "Cb3", "q#"}},
         {{param(1), "q#"}, {param(2), "q#"}}},
        {"change untouched", DialogId::Input76, kNumeric, "", {},
         {{value1, "1"}, {value2, "1.多單建倉"}, {param(1), "1"}, {param(2), "1"}, {param(3), "◎"}, {param(4), "0"},
          {param(5), "c:\\cmd.txt"}, {param(6), "0"}, {param(7), ""}, {param(8), "16711935"}}},
        {"change 100, 全數, 收盤價, a sound", DialogId::Input76, kNumeric, "",
         {{Act::type, "Cb1", "100"}, {Act::choose, "Cb2", "全數"}, {Act::choose, "Cb4", "收盤價"}, {Act::tick, "Chk2"},
          {Act::pick_file, "File1", "CHARGE.WAV"}},
         {{value1, "100"}, {param(1), "全數"}, {param(2), "收盤價"}, {param(6), "1"}, {param(7), "CHARGE.WAV"}}},
        {"change 2.5 and a typed command path", DialogId::Input76, kNumeric, "",
         {{Act::type, "Cb1", "2.5"}, {Act::tick, "Chk1"}, {Act::type, "T_cmd", "d:/o/cmd.txt"}},
         {{value1, "2.5"}, {param(4), "1"}, {param(5), "d:\\o\\cmd.txt"}}},
        {"change 101", DialogId::Input76, kNumeric, "", {{Act::type, "Cb1", "101"}}, {}, {"處理代號必須介於0~100之間!!"}},
        {"change -1", DialogId::Input76, kNumeric, "", {{Act::type, "Cb1", "-1"}}, {}, {"處理代號必須介於0~100之間!!"}},
        {"change x", DialogId::Input76, kNumeric, "", {{Act::type, "Cb1", "x"}}, {}, {"處理代號必須是數字!!"}},
        {"change price abc", DialogId::Input76, kNumeric, "", {{Act::type, "Cb2", "全數"}, {Act::type, "Cb4", "abc"}}, {},
         {"價格必須是數字!!"}},
        {"block", DialogId::Input77, "", "", {{Act::choose, "Cb1", "50"}, {Act::type, "T_desc", "停損"}},
         {{value1, "50"}, {value2, "停損"}}},
        {"block empty description", DialogId::Input77, "", "", {}, {{value1, "1"}, {value2, ""}}},
    };
    for (const Case& c : cases) run(c);
}

TEST(ActionDialogs, KeysSmsSoundsAndOrders) {
    const Case cases[] = {
        {"hot key untouched", DialogId::Input49, "", "", {}, {{value1, "無"}, {param(1), "A"}, {param(2), "A"}}},
        {"hot key Alt PAGE DOWN", DialogId::Input49, "", "", {{Act::choose, "Opt1", "Alt"}, {Act::choose, "Opt2", "PAGE DOWN"}},
         {{value1, "Alt"}, {param(1), "PAGE DOWN"}, {param(2), "{PGDN}"}}},
        {"hot key CTRL F5", DialogId::Input49, "", "", {{Act::choose, "Opt1", "CTRL"}, {Act::choose, "Opt2", "F5"}},
         {{value1, "CTRL"}, {param(1), "F5"}, {param(2), "{F5}"}}},
        {"hot key z and 9", DialogId::Input49, "", "", {{Act::choose, "Opt2", "z"}}, {{param(2), "z"}}},
        {"sms", DialogId::Input65, "", "", {{Act::type, "T_mobil", "0912345678"}, {Act::choose, "Cb1", "S3$"},
         {Act::choose, "Cb2", "不限"}}, {{value1, "0912345678"}, {value2, "S3$"}, {value3, "不限"}}},
        {"sms 8 digits", DialogId::Input65, "", "", {{Act::type, "T_mobil", "12345678"}}, {}, {"手機號碼不正確!!"}},
        {"sms empty text before a short number", DialogId::Input65, "", "", {{Act::type, "Cb1", ""}}, {}, {"簡訊內容不可空白!!"}},
        {"sound", DialogId::Input70, "", "", {{Act::pick_file, "File1", "ding.wav"}},
         {{value1, "ding.wav"}, {value2, "單次"}}},
        {"sound typed, not in the folder", DialogId::Input70, "", "", {{Act::type, "Text1", "x/none.wav"},
         {Act::choose, "Cb_tms", "不限"}}, {{value1, "x\\none.wav"}, {value2, "不限"}}},
        {"sound none chosen: nothing written", DialogId::Input70, "", "", {}, {{value1, ""}, {value2, ""}, {value3, kOld}}},
        {"order untouched", DialogId::Input66, kNumeric, "", {},
         {{value1, "TX  台指期"}, {param(1), "10"}, {param(2), "1"}, {param(3), "1"}, {param(4), "0"}}},
        {"order 系統 in both", DialogId::Input66, kNumeric, "", {{Act::choose, "Cb0", "MTX 小台指期"}, {Act::type, "Cb1", "系統"},
         {Act::choose, "Cb2", "系統"}, {Act::tick, "Chk_type"}},
         {{value1, "MTX 小台指期"}, {param(1), "系統"}, {param(3), "系統"}, {param(4), "1"}}},
        {"order price x", DialogId::Input66, kNumeric, "", {{Act::type, "Cb1", "x"}}, {}, {"X軸必須是數字!!"}},
        {"order final x", DialogId::Input66, kNumeric, "", {{Act::type, "Cb2", "x"}}, {}, {"X軸必須是數字!!"}},
    };
    for (const Case& c : cases) run(c);
}

TEST(ActionDialogs, RefusedFieldTakesTheFocus) {
    DialogExchange block;
    TableDialogModel sms(dialog_spec(DialogId::Input65));
    sms.load(block);
    RecordingNotifier notes;
    sms.type(sms.field_index("T_mobil"), "12");
    EXPECT_FALSE(sms.ok(block, notes));
    EXPECT_EQ(sms.refused_field(), sms.field_index("Cb1"));
    sms.type(sms.field_index("T_mobil"), "x");
    EXPECT_FALSE(sms.leave(sms.field_index("T_mobil"), notes));
}

TEST(ActionDialogs, TestButtonsPlayTheNamedSound) {
    QStringList played;
    const DialogEnvironment env{.sound_files = [] { return QStringList{"CHARGE.WAV"}; },
                                .play_sound = [&](const QString& name) { played << name; }};
    DialogExchange block;
    TableDialogModel sound(dialog_spec(DialogId::Input70), &env);
    sound.load(block);
    sound.pick_file(sound.field_index("File1"), 0);
    sound.play(sound.field_index("Command1"));
    TableDialogModel change(dialog_spec(DialogId::Input76), &env);
    change.load(block);
    change.play(change.field_index("C_wav"));  // disabled until 播放聲音 is ticked
    change.tick(change.field_index("Chk2"), true);
    change.type(change.field_index("T_wav"), "none.wav");
    change.play(change.field_index("C_wav"));
    EXPECT_EQ(played, (QStringList{"CHARGE.WAV", "none.wav"}));
}

}  // namespace action_dialogs
