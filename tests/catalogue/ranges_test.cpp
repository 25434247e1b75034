/*
 * Checks what the range, divergence, bar series and fixed-result functions compose from scripted
 * dialog answers: the token for the program, the text shown for it, or the message of a refusal.
 * Tables of cases go through run_cases together with a line that declares five names. The later
 * tests drive CatalogueFixture directly: one reads what the indicator dialog is handed, one puts a
 * token into the middle of a line in the editor and in the generator. The last passes composed
 * tokens to expect_runs, with the names they use declared in the first lines.
 */
#include "catalogue_fixture.h"
#include "editor/editor_keys.h"
#include "run_check.h"
#include "strategy/program/function_codes.h"

#include <memory>

namespace kavo::testing_catalogue::ranges {
namespace {

// Five tokens of code 270 on one line, each declaring the name after the digits: abc, pos, len, n
// and k. A case that types or picks such a name depends on it standing here; an undeclared one,
// such as x, is refused as not being a number.
const QList<TokenLine> kDeclaring{u("270abc|270pos|270len|270n|270k")};

// An empty params list leaves the dialog's preset in place (code 151 then gives 22), whereas a
// list holding an empty string clears the field, and then nothing is composed. An empty period
// likewise leaves the preset: 5分 for code 151, 日 for code 182.
IndicatorAnswers at(QString position, QString period, std::vector<std::optional<QString>> params) {
    return {std::move(position), std::move(period), std::move(params)};
}
// The default position, a single blank, is the dialog's entry for the current bar and becomes the
// 0 after the code, as in 1510D22.
ScriptedDialogHost::Answer one(const QString& p, const QString& position = u(" "), const QString& period = {}) {
    return ok(indicator(at(position, period, {p})));
}
// Fills three rows in the order given, and the token keeps that order: 6, 12 and 9 end up as
// 006012009.
ScriptedDialogHost::Answer three(const QString& a, const QString& b, const QString& c, const QString& position = u(" ")) {
    return ok(indicator(at(position, {}, {a, b, c})));
}
// Cb2 is touched only when a period is given; otherwise the case tests the preset period too. The
// no-op is wrapped in Acts to give the conditional a common type.
Acts series(const QString& position, const QString& period = {}) {
    return all_of({pick("Cb1", position), period.isEmpty() ? Acts([](DialogModel&) {}) : pick("Cb2", period)});
}

// A row reads: label, code, scripted answers, expected token, expected text, expected message. A
// refusal lists a message and no token; an emptied field or a Cancel lists neither. After the code
// comes one character for the position (0 current, 1 for 前1, b for 前Vb, # for a declared name),
// then the period's letter: D is 5分, F 15分, I 60分.
TEST(RangeMembers, OneParameterEveryCaseInBothHosts) {
    // A plain number follows the period letter as it is, so 22 gives 1510D22 and -5 gives 1510D-5:
    // the limit is an upper one only. A declared n as the parameter is written as # and two
    // blanks, with [n at the end. When both position and parameter are names, the position's comes
    // first: 150#D#  [pos[n. A fraction is rounded half to even, 22.5 to 22. 40000 does not fit a
    // signed 16-bit integer and still has to get the same message as 241.
    const std::vector<Case> cases = {
        {"code 151: 22 at the current 5分", fn::RangeHigh, {one(u("22"))}, u("1510D22"), u("5分_區間最高價( 22 )")},
        {"code 151: its default", fn::RangeHigh, {ok(indicator(at(u(" "), {}, {})))}, u("1510D22"), u("5分_區間最高價( 22 )")},
        {"code 151: 240", fn::RangeHigh, {one(u("240"))}, u("1510D240"), u("5分_區間最高價( 240 )")},
        {"code 151: 241", fn::RangeHigh, {one(u("241"))}, {}, {}, u("K線數不可大於240!!")},
        {"code 151: 40000", fn::RangeHigh, {one(u("40000"))}, {}, {}, u("K線數不可大於240!!")},
        {"code 151: -5", fn::RangeHigh, {one(u("-5"))}, u("1510D-5"), u("5分_區間最高價( -5 )")},
        {"code 151: 22.5 to even", fn::RangeHigh, {one(u("22.5"))}, u("1510D22"), u("5分_區間最高價( 22 )")},
        {"code 151: 12a", fn::RangeHigh, {one(u("12a"))}, {}, {}, u("12a不是數字!!")},
        {"code 151: emptied", fn::RangeHigh, {one(u(""))}, {}, {}},
        {"code 151: cancel", fn::RangeHigh, {cancel(indicator(at(u(" "), {}, {u("22")})))}, {}, {}},
        {"code 150: Vc 前1 15分", fn::RangeLow, {one(u("Vc"), u("前1"), u("15分"))}, u("1501FVc"),
         u("前1_15分_區間最低價( Vc )")},
        {"code 150: named n", fn::RangeLow, {one(u("n"))}, u("1500D#  [n"), u("5分_區間最低價( n# )")},
        {"code 150: named pos and n", fn::RangeLow, {one(u("n"), u("pos"))}, u("150#D#  [pos[n"),
         u("前pos#_5分_區間最低價( n# )")},
        // A named bar position before a number or a variable: the field's three characters, then its name.
        {"code 150: named pos, 22", fn::RangeLow, {one(u("22"), u("pos"))}, u("150#D022[pos"),
         u("前pos#_5分_區間最低價( 22 )")},
        {"code 188: named pos, Va", fn::RangeMinVolume, {one(u("Va"), u("pos"))}, u("188#DVa [pos"),
         u("前pos#_5分_區間最小量( Va )")},
        {"code 152: default", fn::BollingerUpper, {one(u("20"))}, u("1520D20"), u("5分_保歷加上限( 20 )")},
        {"code 152: 180", fn::BollingerUpper, {one(u("180"))}, u("1520D180"), u("5分_保歷加上限( 180 )")},
        {"code 152: 181", fn::BollingerUpper, {one(u("181"))}, {}, {}, u("均線不可大於180!!")},
        {"code 153: 前Vb 60分", fn::BollingerLower, {one(u("20"), u("Vb"), u("60分"))}, u("153bI20"),
         u("前Vb_60分_保歷加下限( 20 )")},
        {"code 154: 181", fn::BollingerWidth, {one(u("181"))}, {}, {}, u("均線不可大於180!!")},
        {"code 157: default", fn::RangeMaxVolume, {ok(indicator(at(u(" "), {}, {})))}, u("1570D22"),
         u("5分_區間最大量( 22 )")},
        {"code 169: default", fn::RangeAmplitude, {ok(indicator(at(u(" "), {}, {})))}, u("1690D10"),
         u("5分_區間震幅( 10 )")},
        {"code 169: 241", fn::RangeAmplitude, {one(u("241"))}, {}, {}, u("K線數不可大於240!!")},
        {"code 185: default", fn::WilliamsR, {ok(indicator(at(u(" "), {}, {})))}, u("1850D20"), u("5分_W%R( 20 )")},
        {"code 185: 181", fn::WilliamsR, {one(u("181"))}, {}, {}, u("W%R不可大於180!!")},
        {"code 185: named pos, n", fn::WilliamsR, {one(u("n"), u("pos"))}, u("185#D#  [pos[n"),
         u("前pos#_5分_W%R( n# )")},
        {"code 188: 240", fn::RangeMinVolume, {one(u("240"))}, u("1880D240"), u("5分_區間最小量( 240 )")},
        // 158 offers no names: a declared name typed is no number.
        {"code 158: default", fn::RangeMaxDayTrade, {ok(indicator(at(u(" "), {}, {})))}, u("1580D22"),
         u("5分_區間最大當沖( 22 )")},
        {"code 158: Va", fn::RangeMaxDayTrade, {one(u("Va"))}, u("1580DVa"), u("5分_區間最大當沖( Va )")},
        {"code 158: abc", fn::RangeMaxDayTrade, {one(u("abc"))}, {}, {}, u("abc不是數字!!")},
        {"code 158: abc#", fn::RangeMaxDayTrade, {one(u("abc#"))}, {}, {}, u("abc#不是數字!!")},
        {"code 158: 241", fn::RangeMaxDayTrade, {one(u("241"))}, {}, {}, u("K線數不可大於240!!")},
    };
    run_cases(cases, kDeclaring);
}

// The token spells out position and period, 0 and A for the current day, but the text then drops
// both: 1820A80 reads 區間最大進貨( 80 ). With 前2 chosen the text names both, as 前2_日_. The n of
// kDeclaring is refused here, because these dialogs take no declared names.
TEST(RangeMembers, DayOnlyRangesInBothHosts) {
    // Both hosts write the chosen period's letter.
    const std::vector<Case> cases = {
        {"code 182: default", fn::RangeMaxAccumulation, {ok(indicator(at(u(" "), {}, {})))}, u("1820A80"),
         u("區間最大進貨( 80 )")},
        {"code 183: 前2 5", fn::RangeMaxDistribution, {one(u("5"), u("前2"))}, u("1832A5"), u("前2_日_區間最大出貨( 5 )")},
        {"code 182: 241", fn::RangeMaxAccumulation, {one(u("241"))}, {}, {}, u("K線數不可大於240!!")},
        {"code 183: -5", fn::RangeMaxDistribution, {one(u("-5"))}, u("1830A-5"), u("區間最大出貨( -5 )")},
        {"code 183: n", fn::RangeMaxDistribution, {one(u("n"))}, {}, {}, u("n不是數字!!")},
    };
    run_cases(cases, kDeclaring);
}

// Parameters go into fields of three characters, numbers padded with zeros and variables with a
// blank. Names follow at the end, the position's before the parameters': 173#D#  006009[pos[k. A
// single parameter is padded in the same way, so code 175 writes 009, where code 151 writes its
// number unpadded.
TEST(RangeMembers, DivergencesSortTheirParametersInOneLoop) {
    // The limit of 180 applies when the parameters are all numbers: 200, 6, 9 is refused, but 200,
    // Va, 9 composes, since one variable lifts it. One emptied field is enough to compose nothing,
    // without a message.
    const std::vector<Case> cases = {
        {"code 172: 6 12 9", fn::HighIndicatorDivergence, {three(u("6"), u("12"), u("9"))}, u("1720D006012009"),
         u("5分_高檔指標背離( 6 , 12 , 9 )")},
        {"code 173: default", fn::LowIndicatorDivergence, {ok(indicator(at(u(" "), {}, {})))}, u("1730D006006009"),
         u("5分_低檔指標背離( 6 , 6 , 9 )")},
        {"code 172: 6 Va n", fn::HighIndicatorDivergence, {three(u("6"), u("Va"), u("n"))}, u("1720D006Va #  [n"),
         u("5分_高檔指標背離( 6 , Va , n# )")},
        {"code 172: 200 6 9", fn::HighIndicatorDivergence, {three(u("200"), u("6"), u("9"))}, {}, {}, u("參數不可大於180!!")},
        {"code 172: 200 Va 9: mixed, no limit", fn::HighIndicatorDivergence, {three(u("200"), u("Va"), u("9"))},
         u("1720D200Va 009"), u("5分_高檔指標背離( 200 , Va , 9 )")},
        {"code 173: named pos", fn::LowIndicatorDivergence, {three(u("6"), u("6"), u("9"), u("pos"))},
         u("173#D006006009[pos"), u("前pos#_5分_低檔指標背離( 6 , 6 , 9 )")},
        {"code 173: pos and k", fn::LowIndicatorDivergence, {three(u("k"), u("6"), u("9"), u("pos"))},
         u("173#D#  006009[pos[k"), u("前pos#_5分_低檔指標背離( k# , 6 , 9 )")},
        {"code 172: 6 x 9", fn::HighIndicatorDivergence, {three(u("6"), u("x"), u("9"))}, {}, {}, u("K線數必須是數字!!")},
        {"code 172: one emptied", fn::HighIndicatorDivergence, {three(u("6"), u(""), u("9"))}, {}, {}},
        {"code 172: cancel", fn::HighIndicatorDivergence, {cancel()}, {}, {}},
        {"code 175: default", fn::HighAverageDivergence, {ok(indicator(at(u(" "), {}, {})))}, u("1750D009"),
         u("5分_高檔均價背離( 9 )")},
        {"code 175: 180", fn::HighAverageDivergence, {one(u("180"))}, u("1750D180"), u("5分_高檔均價背離( 180 )")},
        {"code 175: 181", fn::HighAverageDivergence, {one(u("181"))}, {}, {}, u("參數不可大於180!!")},
        {"code 175: x", fn::HighAverageDivergence, {one(u("x"))}, {}, {}, u("K線數必須是數字!!")},
        {"code 175: emptied", fn::HighAverageDivergence, {one(u(""))}, {}, {}},
        {"code 176: Va", fn::LowAverageDivergence, {one(u("Va"))}, u("1760DVa "), u("5分_低檔均價背離( Va )")},
        {"code 176: n", fn::LowAverageDivergence, {one(u("n"))}, u("1760D#  [n"), u("5分_低檔均價背離( n# )")},
        {"code 176: named pos, 12", fn::LowAverageDivergence, {one(u("12"), u("pos"))}, u("176#D012[pos"),
         u("前pos#_5分_低檔均價背離( 12 )")},
    };
    run_cases(cases, kDeclaring);
}

// A named position leaves # in its place and puts the bare name at the end, without the [ used
// where parameters are present: 155#Dpos. Rows with an empty answer list script no dialog, and
// their token is the code alone.
TEST(RangeMembers, BarSeriesValuesAndFixedResults) {
    // Code 156 writes the chosen level as a signed number after A: 上3檔 gives -3, 平盤 gives 0 and
    // 下10檔 gives 10, so levels above count as negative.
    const std::vector<Case> cases = {
        {"code 155: named pos 5分", fn::BodyPercent, {ok(series(u("pos")))}, u("155#Dpos"), u("前pos#_5分_實體K線%")},
        {"code 155: 前1", fn::BodyPercent, {ok(series(u("前1")))}, u("1551D"), u("前1_5分_實體K線%")},
        {"code 170: Va 30分", fn::HighVolumeDivergence, {ok(series(u("Va"), u("30分")))}, u("170aH"),
         u("前Va_30分_高檔量價背離")},
        {"code 171: named k", fn::LowVolumeDivergence, {ok(series(u("k")))}, u("171#Dk"), u("前k#_5分_低檔量價背離")},
        {"code 178: current", fn::GapType, {ok()}, u("1780D"), u("5分_跳空類型")},
        {"code 180: 300分", fn::UpperShadowPercent, {ok(series(u(" "), u("300分")))}, u("1800M"), u("300分_上影線%")},
        {"code 181: named abc", fn::LowerShadowPercent, {ok(series(u("abc")))}, u("181#Dabc"), u("前abc#_5分_下影線%")},
        {"code 184: 前9", fn::SkyEarth, {ok(series(u("前9")))}, u("1849D"), u("前9_5分_天地訊")},
        {"code 155: cancel", fn::BodyPercent, {cancel(series(u("pos")))}, {}, {}},
        {"code 162", fn::ScreeningDay, {}, u("162"), u("篩選日")},
        {"code 163", fn::RangeExtremeDate, {}, u("163"), u("符合條件K")},
        {"code 165", fn::RangeSecond, {}, u("165"), u("區間第二")},
        {"code 166", fn::RangeSecondDate, {}, u("166"), u("區間第二日")},
        {"code 167", fn::LevelMaxDate, {}, u("167"), u("位階最大日")},
        {"code 168", fn::LevelMinDate, {}, u("168"), u("位階最小日")},
        {"code 177", fn::CrossType, {}, u("177"), u("交叉類型")},
        {"code 156: 上3檔", fn::Concentration, {ok(pick("Cb1", u("上3檔")))}, u("1560A-3"), u("上3檔_成交集中指數")},
        {"code 156: 平盤", fn::Concentration, {ok()}, u("1560A0"), u("平盤_成交集中指數")},
        {"code 156: 下10檔", fn::Concentration, {ok(pick("Cb1", u("下10檔")))}, u("1560A10"), u("下10檔_成交集中指數")},
        {"code 156: cancel", fn::Concentration, {cancel(pick("Cb1", u("上3檔")))}, {}, {}},
    };
    run_cases(cases, kDeclaring);
}

// Code 164 takes two variables instead of a bar position. The 0 after its code is the same in each
// case, and the variables end the token as lower-case letters, so Vz, Va and 月 give 1640Cza. Left
// untouched, the dialog stands on Va, Vb and 日, and the text leaves 日 out while it names 週 and 月.
TEST(RangeMembers, DayWeekAndMonthValuesInBothHosts) {
    // Both hosts write the chosen period's letter: 月 is «C» in the generator too.
    const std::vector<Case> cases = {
        {"code 159: current day", fn::IndexChange, {ok()}, u("1590A"), u("加權漲跌點")},
        {"code 160: month", fn::SwingHigh, {ok(series(u(" "), u("月")))}, u("1600C"), u("月_前波高點")},
        {"code 161: 前1 week", fn::SwingLow, {ok(series(u("前1"), u("週")))}, u("1611B"), u("前1_週_前波低點")},
        {"code 174: Vc", fn::ManipulationWarning, {ok(series(u("Vc")))}, u("174cA"), u("前Vc_日_作價警示")},
        {"code 179: 前2", fn::DayTradeRatio, {ok(series(u("前2")))}, u("1792A"), u("前2_日_當沖比")},
        {"code 186: current", fn::AccumulationVolume, {ok()}, u("1860A"), u("進出貨量")},
        {"code 164: Va Vb 週", fn::BarDistance, {ok(pick("Cb3", u("週")))}, u("1640Bab"), u("週_K線距離(Va , Vb)")},
        {"code 164: defaults", fn::BarDistance, {ok()}, u("1640Aab"), u("K線距離(Va , Vb)")},
        {"code 164: Vz Va 月", fn::BarDistance, {ok(all_of({pick("Cb1", u("Vz")), pick("Cb2", u("Va")), pick("Cb3", u("月"))}))},
         u("1640Cza"), u("月_K線距離(Vz , Va)")},
        {"code 164: cancel", fn::BarDistance, {cancel(pick("Cb3", u("週")))}, {}, {}},
    };
    run_cases(cases, kDeclaring);
}

// What one showing of the indicator dialog was handed.
struct Handed {
    QString heading;
    QStringList kinds;
    QString label;
    QString text;
    // Counts the enabled rows, not the rows the model lists: 3 for code 172, 1 for code 150.
    int rows = 0;
    // Whether declared names were offered as bar positions, with pos as the probe.
    bool names = false;
    bool ema = false;
};

// The acts hold a copy of the shared pointer, so the test can read the record once the press has
// returned. They change nothing in the model, so what they note is the state the dialog opened in.
Acts record(const std::shared_ptr<Handed>& h) {
    return [h](DialogModel& m) {
        // A cast to a reference throws std::bad_cast when another kind of dialog is shown, so a
        // wrong dialog cannot pass as an empty record.
        auto& d = dynamic_cast<IndicatorModel&>(m);
        h->heading = d.heading();
        h->kinds = d.kinds();
        h->label = d.rows()[0].label;
        h->text = d.rows()[0].text;
        // Adds to the count and does not reset it, so each showing needs a fresh Handed.
        for (const IndicatorModel::Row& r : d.rows()) h->rows += r.enabled ? 1 : 0;
        h->names = d.positions().contains(u("pos"));
        h->ema = d.ema_shown();
    };
}

// Looks at each dialog and cancels it, so the checks see what the catalogue filled in and no typed
// answer. The names column agrees with the tables above: code 158 offers none, which is why typing
// abc is refused there.
TEST(RangeMembers, EachIndicatorDialogIsHandedItsTitlePresetAndNames) {
    const struct {
        int code;
        const char* heading;
        int kinds;  // ten minute periods, or 日 alone
        const char* label;
        const char* text;
        int rows;
        bool names;
    } cases[] = {
        {fn::RangeLow, "區間最低價", 10, "K線數", "22", 1, true},
        {fn::BollingerUpper, "保歷加上限", 10, "均線", "20", 1, true},
        {fn::RangeMaxDayTrade, "區間最大當沖", 10, "K線數", "22", 1, false},
        {fn::RangeAmplitude, "區間震幅", 10, "K線數", "10", 1, true},
        {fn::HighIndicatorDivergence, "高檔指標背離", 10, "MACD", "6", 3, true},
        {fn::LowAverageDivergence, "低檔均價背離", 10, "K線數", "9", 1, true},
        {fn::RangeMaxAccumulation, "區間最大進貨", 1, "K線數", "80", 1, false},
        {fn::WilliamsR, "W%R", 10, "W%R", "20", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        CatalogueFixture f;
        // Without declared names no dialog could offer pos, and the names column would test
        // nothing.
        f.set_program(kDeclaring);
        // The EMA box of the call before is not this one's.
        ASSERT_TRUE(f.press(HostKind::editor, fn::AveragePrice, {ok(indicator({u(" "), {}, {}, true}))}));
        auto h = std::make_shared<Handed>();
        // Cancel still runs the recording acts first; press then returns false because nothing is
        // inserted.
        EXPECT_FALSE(f.press(HostKind::editor, c.code, {cancel(record(h))}));
        // The last one is compared because the average price dialog of the press before is already
        // in the list.
        EXPECT_EQ(f.dialogs_.shown.back(), DialogId::Input7);
        EXPECT_EQ(h->heading, u(c.heading));
        EXPECT_EQ(h->kinds.size(), c.kinds);
        // Trimmed because the expected column gives the label without surrounding blanks.
        EXPECT_EQ(h->label.trimmed(), u(c.label));
        EXPECT_EQ(h->text, u(c.text));
        EXPECT_EQ(h->rows, c.rows);
        EXPECT_EQ(h->names, c.names);
        EXPECT_FALSE(h->ema);
    }
}

// Both hosts start from the same five tokens with the caret behind the second, and must end with
// the new token at index 2 and the others in their old order.
TEST(RangeMembers, TheWorkedExampleGoesThirdIntoALineOfFive) {
    const QString line = u("000|001|002|003|004");
    for (HostKind h : kBothHosts) {
        SCOPED_TRACE(host_name(h));
        CatalogueFixture f;
        f.set_program({line});
        QStringList before_texts;
        if (h == HostKind::editor) {
            f.editor_.key({EditorKeyAction::Home});
            // Home sets the caret to 0 and two steps right bring it to 2, between 001 and 002.
            for (int i = 0; i < 2; ++i) f.editor_.key({EditorKeyAction::Right});
        } else {
            // The generator's line is built by pressing words. These five give the tokens 000 to
            // 004, so the expected list made from line holds for this host too. A failed press
            // ends the test, since the positions that follow count on five tokens.
            for (int code : {fn::Plus, fn::Minus, fn::Times, fn::Divide, fn::IntDivide}) ASSERT_TRUE(f.press(h, code, {}));
            f.generator_.home();
            for (int i = 0; i < 2; ++i) f.generator_.right();
        }
        // Taken from the host itself before the insertion, so the texts around the new one need no
        // spelling out and still have to come back unchanged.
        before_texts = f.texts(h);
        ASSERT_EQ(before_texts.size(), 5);
        // The count before the press; the editor has to focus its view at least once more by the
        // end.
        const int focuses = f.view_.focuses;
        ASSERT_TRUE(f.press(h, fn::RangeHigh, {one(u("22"))}));
        QStringList tokens = line.split(u'|');
        tokens.insert(2, u("1510D22"));
        EXPECT_EQ(f.tokens(h), tokens);
        QStringList texts = before_texts;
        texts.insert(2, u("5分_區間最高價( 22 )"));
        EXPECT_EQ(f.texts(h), texts);
        // The caret stood at 2 and moves past the one inserted token.
        EXPECT_EQ(f.caret(h), 3);
        EXPECT_FALSE(f.catalogue_.busy());
        if (h == HostKind::editor) {
            // The editor's stored program must agree with what the host reports: the joined line,
            // 5 + 1 tokens and the cursor at 3.
            EXPECT_EQ(f.editor_.program().program_lines[0], tokens.join(u'|'));
            EXPECT_EQ(f.editor_.program().line_tokens.size(), 6);
            EXPECT_EQ(f.editor_.program().token_cursor, 3);
            EXPECT_GT(f.view_.focuses, focuses);
        }
    }
}

// 成交集中指數 is left out: a program holding it is refused by both, by design.
TEST(RangeMembers, ComposedValuesRunInTheRunnerAndTheBackTest) {
    // pos and n are declared because tokens below refer to them, such as 150#D022[pos and 1500D#
    // [n.
    QList<TokenLine> lines{u("270pos"), u("270n")};
    // Each token ends a line of its own. With 16 of them after the two declarations, expect_runs
    // gets a single program of 18 lines, which mixes plain numbers, variables, declared names and
    // fixed results.
    for (const char* token :
         {"1510D22", "150#D022[pos", "188#DVa [pos", "1500D#  [n", "1520D20", "1850D20", "1580DVa", "1820A80",
          "1720D006Va #  [n", "1750D009", "155#Dpos", "1590A", "1600C", "162", "177", "1640Bab"})
        lines << u("100|008|") + u(token);
    expect_runs(lines);
}

}  // namespace
}  // namespace kavo::testing_catalogue::ranges
