/*
 * Checks the codecs that turn a token's payload into the struct of its family and back into a
 * token. The tests are mostly tables: the parts overloads flatten a struct into a list of texts,
 * expect_parts_and_recode also demands the token back unchanged, and expect_parts serves tokens
 * that do not come back as they were, chiefly those longer than their field. Two further tables
 * give a width for each code and try a payload that fills it and one that runs past it. The
 * closing tests cover refusals: tokens of a foreign family when decoding, and parts that would
 * read back differently when encoding.
 */
#include "strategy/program/payload_statements.h"

#include "strategy/program/token_payload.h"

#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <functional>

namespace kavo::payload {
namespace statements_test {

// A null character must become an empty text. QString(QChar()) would be one character long and
// would not match the empty parts in the tables.
QString char_text(QChar c) { return c.isNull() ? QString() : QString(c); }

// The parts of a decoded payload, one text each, so that one table form serves every family.
QStringList parts(const LineNumber& p) { return {p.target}; }
QStringList parts(const ChartMark& p) { return {char_text(p.direction), char_text(p.mark), p.colour}; }
QStringList parts(const NumberLiteral& p) { return {p.text}; }
QStringList parts(const TextLiteral& p) { return {p.text}; }
QStringList parts(const NamedVariable& p) { return {p.name}; }
QStringList parts(const PrintItem& p) { return {p.item, p.text}; }
QStringList parts(const FreeText& p) { return {p.text}; }
QStringList parts(const SoundPath& p) { return {p.path, p.once ? u("once") : u("every")}; }
// The number of bound pieces varies with the token, so a loop cut short shows fewer parts: 118100
// gives the variable and one empty bound.
QStringList parts(const ForLoop& p) { return QStringList{p.variable} + p.bound_pieces(); }
QStringList parts(const SlashArgs& p) { return p.arguments; }
QStringList parts(const ClockSelector& p) { return {p.part, p.caption}; }
// A missing path and an empty one are different results, and the placeholder keeps them apart: 259
// has no path, 259z has an empty one.
QStringList parts(const CommandTemplate& p) { return {p.output, p.path.value_or(u("<none>")), p.once ? u("once") : u("every")}; }
QStringList parts(const DigitAndText& p) { return {char_text(p.digit), p.text}; }

// The brackets make the borders of the parts visible in a failure message and keep a, b from
// comparing equal to ab. A null and an empty part look the same, so the tables can use QString()
// for either.
QString shown(const QStringList& parts) { return u("「") + parts.join(u("」「")) + u("」"); }

struct Case {
    QString token;
    QStringList parts;
};

// Each token reads the parts given, and the codec gives it back byte for byte.
template <class P>
void expect_parts_and_recode(Result<P> (*decode)(QStringView), const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        // P is deduced from the signature of the decoder passed in, so a call names the decoder
        // and nothing else. This needs a plain function pointer; a lambda would not convert during
        // deduction.
        const Result<P> p = decode(c.token);
        // A failed ASSERT_ leaves this helper but not the test that called it: the remaining rows
        // of this table are skipped and the next table still runs.
        ASSERT_TRUE(p.ok()) << p.error().toStdString();
        EXPECT_EQ(shown(parts(*p)), shown(c.parts));
        // recode is given the token alone and has to find the codec by its code, so this also
        // checks that the code is assigned to the right family.
        const Result<Token> back = recode(c.token);
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        EXPECT_EQ(*back, c.token);
    }
}

// A token longer than its field reads only the field.
template <class P>
void expect_parts(Result<P> (*decode)(QStringView), const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        // The token is not recoded here, since what lies past the field is dropped and could not
        // come back.
        const Result<P> p = decode(c.token);
        ASSERT_TRUE(p.ok()) << p.error().toStdString();
        EXPECT_EQ(shown(parts(*p)), shown(c.parts));
    }
}

// Gives exactly size characters by overshooting and cutting back: the eight characters of "Hello
// 世界" repeated to 50 are appended seven times, to 56, and cut in the middle of the last copy. The
// unit must not be empty, or the loop never ends.
QString repeated(const QString& unit, int size) {
    QString text;
    while (text.size() < size) text += unit;
    return text.left(size);
}

constexpr int kWhole = -1;  // read to the token's end

TEST(StatementPayloads, GotoTargetsAndNumbersAsTyped) {
    // The target stays text and is not parsed, so the leading blank of " 1e2" and the fraction of
    // 10.4 come back as typed. A bare code is accepted and gives an empty target.
    expect_parts_and_recode(decode_line_number, {
        {u("022100"), {u("100")}},
        {u("02210.4"), {u("10.4")}},
        {u("022 1e2"), {u(" 1e2")}},
        {u("0221234567890"), {u("1234567890")}},
        {u("022"), {QString()}},
    });
    // The runner reads the target from ten characters.
    expect_parts(decode_line_number, {{u("022123456789012"), {u("1234567890")}}});

    // Parsing these would lose digits: 12.50 would come back as 12.5, and a double cannot hold all
    // twenty digits of the longest row.
    expect_parts_and_recode(decode_number_literal, {
        {u("0253.5"), {u("3.5")}},
        {u("025-3"), {u("-3")}},
        {u("0255"), {u("5")}},
        {u("02512.50"), {u("12.50")}},
        {u("02512345678901234567890"), {u("12345678901234567890")}},
        {u("025"), {QString()}},
    });
    expect_parts(decode_number_literal, {{u("02512345678901234567890999"), {u("12345678901234567890")}}});
}

TEST(StatementPayloads, ChartMarksReadDirectionMarkAndTenColourDigits) {
    // One character of direction, one of mark, then up to ten of colour. A token that stops early
    // leaves the later parts empty, and no defaults are filled in, or 024 and 024U could not come
    // back unchanged.
    expect_parts_and_recode(decode_chart_mark, {
        {u("024U◎16711935"), {u("U"), u("◎"), u("16711935")}},
        {u("024D▲255"), {u("D"), u("▲"), u("255")}},
        {u("024U▼65280"), {u("U"), u("▼"), u("65280")}},
        {u("024D★1234567890"), {u("D"), u("★"), u("1234567890")}},
        {u("024D▲"), {u("D"), u("▲"), QString()}},
        {u("024U"), {u("U"), QString(), QString()}},
        {u("024"), {QString(), QString(), QString()}},
    });
    expect_parts(decode_chart_mark, {{u("024D▲12345678901"), {u("D"), u("▲"), u("1234567890")}}});

    // The default mark a bare token stands for, through the older entry points.
    EXPECT_EQ(*encode(fn::Show, ChartMark{}), u("024U◎0"));
    EXPECT_EQ(complete_chart_mark(u("024")), u("024U◎0"));
    // The qualifier is needed because the unqualified name would find the payload decoder of the
    // enclosing namespace first. The two differ: this one gives no value for a token that ends
    // after the direction, while the payload decoder accepts it.
    EXPECT_FALSE(kavo::decode_chart_mark(u("024U")).has_value());
}

TEST(StatementPayloads, TextLiteralsKeepTheirTextAfterTheMark) {
    // 99 and not 100, because the caret in front counts towards the characters read.
    const QString longest = repeated(u("台a "), 99);
    // The first caret is the mark and a second one is text, so ^^x/y reads as ^x/y. Blanks at the
    // end are kept. The token without a caret stands in the table below instead of here, because
    // the encoder writes the caret and 223abc would return as 223^abc.
    expect_parts_and_recode(decode_text_literal, {
        {u("223^"), {QString()}},
        {u("223^a b "), {u("a b ")}},
        {u("223^台指期"), {u("台指期")}},
        {u("223^^x/y"), {u("^x/y")}},
        {u("223^") + longest, {longest}},
    });
    // The evaluator reads 100 characters from the mark; a token without the mark is all text.
    expect_parts(decode_text_literal, {
        {u("223^") + longest + u("zz"), {longest}},
        {u("223abc"), {u("abc")}},
    });
}

TEST(StatementPayloads, NamedVariablesAndPrintItems) {
    const QString twenty = repeated(u("量能"), 20);
    expect_parts_and_recode(decode_named_variable, {
        {u("270量能"), {u("量能")}},
        {u("270ab#"), {u("ab#")}},
        {u("270") + twenty, {twenty}},
        {u("270"), {QString()}},
    });
    expect_parts(decode_named_variable, {{u("270") + twenty + u("x"), {twenty}}});

    const QString fifty = repeated(u("Hello 世界"), 50);
    // The item takes the first three characters and the text the rest. A shorter item can come
    // back as long as no text follows it, as in 0301. With text it could not: 99 and hi would be
    // written 03099hi and read as the item 99h and the text i.
    expect_parts_and_recode(decode_print_item, {
        {u("030102Hello"), {u("102"), u("Hello")}},
        {u("030100hi"), {u("100"), u("hi")}},
        {u("030099hi"), {u("099"), u("hi")}},
        {u("030314hi"), {u("314"), u("hi")}},
        {u("030323"), {u("323"), QString()}},
        {u("030125") + fifty, {u("125"), fifty}},
        {u("0301"), {u("1"), QString()}},
        {u("030"), {QString(), QString()}},
    });
    expect_parts(decode_print_item, {{u("030125") + fifty + u("!"), {u("125"), fifty}}});
}

// Every free-text code, read as far as the reader that carries it out takes it.
TEST(StatementPayloads, FreeTextsAreOneTextCutAtTheirCodesWidth) {
    // Slashes and blanks have no meaning in this family: 進場/出場 stays one text, and so does the
    // command line with its /x.
    expect_parts_and_recode(decode_free_text, {
        {u("114買進條件"), {u("買進條件")}},
        {u("115進場/出場"), {u("進場/出場")}},
        {u("117進場/出場"), {u("進場/出場")}},
        {u("124請輸入口數"), {u("請輸入口數")}},
        {u("126c:\\tools\\a.exe /x"), {u("c:\\tools\\a.exe /x")}},
        {u("129c:\\a.txt"), {u("c:\\a.txt")}},
        {u("216c:\\data\\bars.txt"), {u("c:\\data\\bars.txt")}},
        {u("224109"), {u("109")}},
        {u("229100"), {u("100")}},
        {u("2301"), {u("1")}},
        {u("230Va"), {u("Va")}},
        {u("231count#"), {u("count#")}},
        {u("232count#"), {u("count#")}},
        {u("2341"), {u("1")}},
        {u("234天數#"), {u("天數#")}},
        {u("244255"), {u("255")}},
        {u("2543"), {u("3")}},
        {u("279TX 台指期"), {u("TX 台指期")}},
        {u("279SH 滬深300"), {u("SH 滬深300")}},
        {u("281A1"), {u("A1")}},
        {u("281"), {QString()}},
    });
    // The width counts the characters after the three-digit code. A code missing from this table
    // is not tested at its limit.
    const struct {
        int code;
        int width;
    } widths[] = {
        {fn::Comment, kWhole}, {fn::Sub, kWhole},    {fn::GoSub, 50},  {fn::InputBox, 50},         {fn::Shell, 80},
        {fn::DeleteFile, 80},  {fn::DataCount, 80},  {fn::Len, 3},     {fn::Trim, 3},              {fn::Space, 10},
        {fn::Cstr, 10},        {fn::Cnum, 10},       {fn::Delay, 7},   {fn::BackgroundColour, 10}, {fn::SystemParameter, 2},
        {fn::CurrentProduct, 100}, {fn::SharedInfo, 100},
    };
    for (const auto& w : widths) {
        SCOPED_TRACE(w.code);
        // 400 stands in for a field without a limit; it is well past the widest limited field in
        // the table, which is 100.
        const int width = w.width == kWhole ? 400 : w.width;
        const QString text = repeated(u("路徑/a "), width);
        const QString token = code_text(w.code) + text;
        expect_parts_and_recode(decode_free_text, {{token, {text}}});
        if (w.width == kWhole) continue;
        // Decoding and encoding treat excess differently. Extra characters in a token are cut off
        // silently, while a text one character too long is refused when a token is made of it,
        // since it would not read back whole.
        expect_parts(decode_free_text, {{token + u("尾/"), {text}}});
        const Result<Token> wider = encode(w.code, FreeText{text + u("x")});
        EXPECT_EQ(wider.kind(), ErrorKind::InvalidArgument);
    }
}

TEST(StatementPayloads, SoundPathsPlayOnceWithTheirLastCharacter) {
    const QString eighty = repeated(u("c:\\wav\\"), 80);
    const QString longer = repeated(u("c:\\wav\\"), 150);
    // The closing 單 is taken off the path and sets the once flag, so 125單 is an empty path played
    // once. The flag also decides the length: with it a path of 150 characters comes back whole,
    // without it the path ends at 80.
    expect_parts_and_recode(decode_sound_path, {
        {u("125ding.wav單"), {u("ding.wav"), u("once")}},
        {u("125ding.wav"), {u("ding.wav"), u("every")}},
        {u("125單"), {QString(), u("once")}},
        {u("125"), {QString(), u("every")}},
        {u("125") + eighty, {eighty, u("every")}},
        {u("125") + longer + u("單"), {longer, u("once")}},
    });
    // Played every time, the runner reads 80 characters of the path.
    expect_parts(decode_sound_path, {{u("125") + longer, {longer.left(80), u("every")}}});
}

TEST(StatementPayloads, ForLoopsReadTheirVariableAndBounds) {
    // The variable takes three characters and the first bound follows without a slash:
    // 1181121/Va/1 is code 118, variable 112, start 1, end Va and step 1. The variable may be
    // shorter when nothing follows it.
    expect_parts_and_recode(decode_for_loop, {
        {u("1181121/Va/1"), {u("112"), u("1"), u("Va"), u("1")}},
        {u("1181001/10/1"), {u("100"), u("1"), u("10"), u("1")}},
        {u("118125起點#/終點#/-0.5"), {u("125"), u("起點#"), u("終點#"), u("-0.5")}},
        {u("118100"), {u("100"), QString()}},
        {u("11810"), {u("10"), QString()}},
        {u("118"), {QString(), QString()}},
    });
    // The runner splits 50 characters after the variable.
    const QString bounds = u("1/") + repeated(u("9"), 48);
    // The bounds fill the field exactly, 1 and a slash plus 48 nines making 50. In the next line
    // the /2 lies past it, so the step vanishes altogether instead of being read as empty.
    expect_parts_and_recode(decode_for_loop, {{u("118100") + bounds, {u("100"), u("1"), repeated(u("9"), 48)}}});
    expect_parts(decode_for_loop, {{u("118100") + bounds + u("/2"), {u("100"), u("1"), repeated(u("9"), 48)}}});
}

TEST(StatementPayloads, SlashListsAsTheCatalogueWritesThem) {
    // Pieces are kept raw here, with marks such as & or U@U left for others to interpret. Empty
    // pieces count as well: 219Ve/0/1/4210752/1/0/1/ has eight, the last one empty because of the
    // closing slash, and 127//x has three. Dropping them would lose slashes on the way back and
    // shift the arguments behind them.
    expect_parts_and_recode(decode_slash_args, {
        {u("127&S1$/c:\\a.txt"), {u("&S1$"), u("c:\\a.txt")}},
        {u("1281/c:\\a.txt"), {u("1"), u("c:\\a.txt")}},
        {u("139Va/&S2$/c:\\a.txt"), {u("Va"), u("&S2$"), u("c:\\a.txt")}},
        {u("2100/6000/0/-1/6000/0/1/0/16777215/0/0/1/數值"),
         {u("0"), u("6000"), u("0"), u("-1"), u("6000"), u("0"), u("1"), u("0"), u("16777215"), u("0"), u("0"), u("1"), u("數值")}},
        {u("211-0.4/Va/0.4/Vb/0/1/2/8421504/0"),
         {u("-0.4"), u("Va"), u("0.4"), u("Vb"), u("0"), u("1"), u("2"), u("8421504"), u("0")}},
        {u("212Vb/Ve/1/0/16776960/0/1/1/均線"),
         {u("Vb"), u("Ve"), u("1"), u("0"), u("16776960"), u("0"), u("1"), u("1"), u("均線")}},
        {u("2130/Va/5/1/0/90/1/0/255/0"), {u("0"), u("Va"), u("5"), u("1"), u("0"), u("90"), u("1"), u("0"), u("255"), u("0")}},
        {u("2140/Va/5/0/0/0/0.5/1/0/255/0"),
         {u("0"), u("Va"), u("5"), u("0"), u("0"), u("0"), u("0.5"), u("1"), u("0"), u("255"), u("0")}},
        {u("2150/Va/012/1/0/金叉/細明體/255/0"),
         {u("0"), u("Va"), u("012"), u("1"), u("0"), u("金叉"), u("細明體"), u("255"), u("0")}},
        {u("219Ve/0/1/4210752/1/0/1/"), {u("Ve"), u("0"), u("1"), u("4210752"), u("1"), u("0"), u("1"), QString()}},
        {u("2201/inp2/010/1/0/&Vc/細明體/65535/0/0/1"),
         {u("1"), u("inp2"), u("010"), u("1"), u("0"), u("&Vc"), u("細明體"), u("65535"), u("0"), u("0"), u("1")}},
        {u("2221/1.KD/9/3/3"), {u("1"), u("1.KD"), u("9"), u("3"), u("3")}},
        {u("225301/5"), {u("301"), u("5")}},
        {u("226301/Vc"), {u("301"), u("Vc")}},
        {u("227300/3/2"), {u("300"), u("3"), u("2")}},
        {u("228300/1/&S3$"), {u("300"), u("1"), u("&S3$")}},
        {u("233CTRL/PAGE DOWN/{PGDN}"), {u("CTRL"), u("PAGE DOWN"), u("{PGDN}")}},
        {u("233無/A/A"), {u("無"), u("A"), u("A")}},
        {u("2381071105/930/3/0"), {u("1071105"), u("930"), u("3"), u("0")}},
        {u("240971118/1145/1"), {u("971118"), u("1145"), u("1")}},
        {u("2420平均成本價位/1"), {u("0平均成本價位"), u("1")}},
        {u("243255/0/255/16777215"), {u("255"), u("0"), u("255"), u("16777215")}},
        {u("245&Va/c:\\a.txt"), {u("&Va"), u("c:\\a.txt")}},
        {u("2450/"), {u("0"), QString()}},
        {u("2501.多單建倉/1/4500"), {u("1.多單建倉"), u("1"), u("4500")}},
        {u("2503.多單平倉/全數/4500"), {u("3.多單平倉"), u("全數"), u("4500")}},
        {u("2560/D/850/4.收盤價"), {u("0"), u("D"), u("850"), u("4.收盤價")}},
        {u("2569/M/1330/6.漲跌"), {u("9"), u("M"), u("1330"), u("6.漲跌")}},
        {u("258成本/&Va"), {u("成本"), u("&Va")}},
        {u("258成本/abc"), {u("成本"), u("abc")}},
        {u("2651/2/數值/100/Va/16777215/1"), {u("1"), u("2"), u("數值"), u("100"), u("Va"), u("16777215"), u("1")}},
        {u("2650/0/多空/0/U@U多方/255/0"), {u("0"), u("0"), u("多空"), u("0"), u("U@U多方"), u("255"), u("0")}},
        {u("2660/平均成本/獲利/50"), {u("0"), u("平均成本"), u("獲利"), u("50")}},
        {u("2663/小於/20/0"), {u("3"), u("小於"), u("20"), u("0")}},
        {u("2670912345678/S1$/單次"), {u("0912345678"), u("S1$"), u("單次")}},
        {u("268MTX 小台指期/10/1/Va/1"), {u("MTX 小台指期"), u("10"), u("1"), u("Va"), u("1")}},
        {u("2690/4.收盤價"), {u("0"), u("4.收盤價")}},
        {u("2720/ABC=Quote/TX.Price/台指"), {u("0"), u("ABC=Quote"), u("TX.Price"), u("台指")}},
        {u("272#天數/ABC=Quote/TX.Price/台指"), {u("#天數"), u("ABC=Quote"), u("TX.Price"), u("台指")}},
        {u("2752/0/1/16777215/Vb"), {u("2"), u("0"), u("1"), u("16777215"), u("Vb")}},
        {u("2765/5.多單平倉/全數/收盤價/▼/255/1/c:\\cmd.txt/1/ding.wav"),
         {u("5"), u("5.多單平倉"), u("全數"), u("收盤價"), u("▼"), u("255"), u("1"), u("c:\\cmd.txt"), u("1"), u("ding.wav")}},
        {u("2761/1.多單建倉/1/收盤價"), {u("1"), u("1.多單建倉"), u("1"), u("收盤價")}},
        {u("2773/加碼"), {u("3"), u("加碼")}},
        {u("282高點/2/1/4.收盤價/D"), {u("高點"), u("2"), u("1"), u("4.收盤價"), u("D")}},
        {u("127//x"), {QString(), QString(), u("x")}},
        {u("277"), {QString()}},
    });
    // A counted position item keeps the blanks of its caption.
    const QString counted = u("6第") + QString(31, u' ') + u("次加碼成本價位");
    expect_parts_and_recode(decode_slash_args, {{u("242") + counted + u("/2"), {counted, u("2")}}});
}

// Each "/"-list code cuts its list from the window its reader takes.
TEST(StatementPayloads, SlashListsAreCutFromTheirCodesWindow) {
    const struct {
        int code;
        int window;
    } windows[] = {
        {fn::WriteFile, 100},    {fn::ReadFile, 80},        {fn::FindData, 100},     {fn::DrawLine, 100},
        {fn::DrawRectangle, 100}, {fn::DrawStepLine, 100},  {fn::DrawCircle, 100},   {fn::DrawEllipse, 100},
        {fn::DrawText, 200},     {fn::DrawBarLine, 100},    {fn::ShowInfo, 200},     {fn::SystemIndicator, 200},
        {fn::Left, 100},         {fn::Right, 100},          {fn::Mid, 100},          {fn::Instr, 100},
        {fn::HotKey, 200},       {fn::BarCounter, 100},     {fn::BarIndex, 100},     {fn::Position, 100},
        {fn::BarColour, 200},    {fn::WriteTextFile, 100},  {fn::Signal, 200},       {fn::HistoryQuote, 100},
        {fn::Debug, 100},        {fn::ShowRow, 100},        {fn::Trigger, 100},      {fn::SendSms, 200},
        {fn::Order, kWhole},     {fn::DayQuote, 100},       {fn::Imported, 100},     {fn::PriceMarker, 100},
        {fn::PositionChange, 100}, {fn::BlockStart, 100},   {fn::WavePoint, 100},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.code);
        // The Order code has no window, so 500 is used, well past the largest window of 200.
        const int window = w.window == kWhole ? 500 : w.window;
        // The 1 and its slash take two characters, so the payload fills the window exactly: for a
        // window of 80 the tail has 78.
        const QString tail = repeated(u("甲"), window - 2);
        const QString token = code_text(w.code) + u("1/") + tail;
        expect_parts_and_recode(decode_slash_args, {{token, {u("1"), tail}}});
        if (w.window == kWhole) continue;
        // The slash is the first character past the window, so the list still has two pieces and
        // not a third, empty one.
        expect_parts(decode_slash_args, {{token + u("/尾"), {u("1"), tail}}});
        const Result<Token> wider = encode(w.code, SlashArgs{{u("1"), tail + u("x")}});
        EXPECT_EQ(wider.kind(), ErrorKind::InvalidArgument);
    }
}

// The lists read as views of the token are the lists decoded, window cut and empty pieces kept;
// a list its window holds whole encodes back to its token.
TEST(StatementPayloads, SlashListsReadAsViewsAreTheDecodedLists) {
    // 120 lies between the window sizes. With the first piece and its slash the payload has 122
    // characters: too long for windows of 80 and 100, short enough for 200. The Order row uses the
    // tail twice, for 242 characters, and still comes back whole because that code has no window.
    const QString tail = repeated(u("乙"), 120);
    const struct {
        QString token;
        bool whole;
    } cases[] = {
        {u("2501.多單建倉/1/4500"), true},
        {u("127//x"), true},
        {u("277"), true},
        {u("219Ve/0/1/4210752/1/0/1/"), true},
        {u("2450/"), true},
        {u("2761/") + tail, false},  // cut by its window of 100
        {u("2501/") + tail, true},   // held by its window of 200
        {u("1281/") + tail, false},  // cut at 80
        {u("268/") + tail + u("/") + tail, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        const Result<SlashArgs> decoded = decode_slash_args(c.token);
        const Result<QStringView> window = slash_args_window(c.token);
        ASSERT_TRUE(decoded.ok() && window.ok());
        QStringList viewed;
        // The callback returns true to go on, and the walk returns true when it was not stopped.
        EXPECT_TRUE(each_slash_piece(*window, [&](QStringView piece) {
            // Comparing addresses shows that the pieces are views into the token's own buffer and
            // not copies. Empty pieces are exempt because the pointer of an empty view need not
            // lie in the buffer.
            EXPECT_TRUE(piece.isEmpty() || (piece.data() >= c.token.data() && piece.data() + piece.size() <= c.token.data() + c.token.size()))
                << "a view of the token";
            viewed.append(piece.toString());
            return true;
        }));
        EXPECT_EQ(viewed, decoded->arguments);
        // A list that was cut encodes to a shorter token, so the comparison is made just for the
        // rows held whole.
        if (c.whole) {
            EXPECT_EQ(*encode(*function_code(c.token), SlashArgs{viewed}), c.token);
        }
    }
    // A reader that stops is told so, after the pieces it took.
    int taken = 0;
    // The second call returns false, so the third piece is never handed over: two pieces taken and
    // a false result.
    EXPECT_FALSE(each_slash_piece(u"a/b/c", [&](QStringView) { return ++taken < 2; }));
    EXPECT_EQ(taken, 2);
    // A For token contains slashes too, but the window is chosen by code, and this code is not one
    // of the list family.
    EXPECT_EQ(slash_args_window(u("1181121/Va/1")).kind(), ErrorKind::InvalidArgument);
}

TEST(StatementPayloads, ClockPartsCommandFilesAndDigitTexts) {
    // The clock part takes two characters and the caption up to ten. As with the print item, a
    // part of one character is accepted while no caption follows.
    expect_parts_and_recode(decode_clock_selector, {
        {u("13808分"), {u("08"), u("分")}},
        {u("13811"), {u("11"), QString()}},
        {u("1380"), {u("0"), QString()}},
        {u("138"), {QString(), QString()}},
        {u("13800") + repeated(u("時"), 10), {u("00"), repeated(u("時"), 10)}},
    });
    expect_parts(decode_clock_selector, {{u("13800") + repeated(u("時"), 11), {u("00"), repeated(u("時"), 10)}}});

    const QString pattern = u("[yyyy]/[mm]/[dd] [hh]:[nn] [S1$]");
    // The first z ends the output template and later ones belong to the path, so 259Buy
    // [S1$]zc:\z\cmd.txt keeps the z folder. Without a z there is no path at all, and with a z at
    // the very end the path is there but empty.
    expect_parts_and_recode(decode_command_template, {
        {u("259") + pattern + u("zc:\\cmd.txt單"), {pattern, u("c:\\cmd.txt"), u("once")}},
        {u("259") + pattern + u("zc:\\cmd.txt"), {pattern, u("c:\\cmd.txt"), u("every")}},
        {u("259Buy [S1$]zc:\\z\\cmd.txt"), {u("Buy [S1$]"), u("c:\\z\\cmd.txt"), u("every")}},
        {u("259z"), {QString(), QString(), u("every")}},
        {u("259z單"), {QString(), QString(), u("once")}},
        {u("259[Va]"), {u("[Va]"), u("<none>"), u("every")}},
        {u("259"), {QString(), u("<none>"), u("every")}},
    });
    // The runner reads 250 characters, the path as 200 of them after the "z".
    const QString path = repeated(u("c:\\d\\"), 199);
    // 199 characters of path and the closing 單 together fill the 200 that are read after the z, so
    // the mark is still seen.
    expect_parts_and_recode(decode_command_template, {{u("259[S1$]z") + path + u("單"), {u("[S1$]"), path, u("once")}}});
    // In both rows the once mark falls just outside what is read, so the result is not once. In
    // the first the path alone takes up the 200 characters. In the second 248 characters of
    // template, the z and the c make 250, and the mark would be the 251st.
    expect_parts(decode_command_template, {
        {u("259[S1$]z") + path + u("x單"), {u("[S1$]"), path + u("x"), u("every")}},
        {u("259") + repeated(u("a"), 248) + u("zc單"), {repeated(u("a"), 248), u("c"), u("every")}},
    });

    // The digit is taken as it stands, and 8 passes like 1 or 2. The text after it holds up to ten
    // characters, not counting the digit.
    expect_parts_and_recode(decode_digit_and_text, {
        {u("2211均線差值"), {u("1"), u("均線差值")}},
        {u("3262停損點數"), {u("2"), u("停損點數")}},
        {u("3261均線長度"), {u("1"), u("均線長度")}},
        {u("3262"), {u("2"), QString()}},
        {u("326"), {QString(), QString()}},
        {u("3268") + repeated(u("提示"), 10), {u("8"), repeated(u("提示"), 10)}},
    });
    // The prompt and the name are read to ten characters.
    expect_parts(decode_digit_and_text, {{u("3261") + repeated(u("提示"), 12), {u("1"), repeated(u("提示"), 10)}}});

    // A declaration's default is the third token's payload to ten characters, whatever its code.
    const struct {
        QString token;
        QString default_text;
    } defaults[] = {
        {*encode(fn::Number, NumberLiteral{u("20")}), u("20")},
        {*encode(fn::Number, NumberLiteral{u("12345678901234")}), u("1234567890")},
        {*encode(fn::Text, TextLiteral{u("abc")}), u("^abc")},
        {u("100"), QString()},
        {QString(), QString()},
    };
    // The payload is taken raw, without the codec of the token's family: a text literal keeps its
    // caret, as ^abc, and a number of fourteen digits is cut to ten. A bare code and an empty
    // token both give an empty default, not an error.
    for (const auto& d : defaults) EXPECT_EQ(decode_parameter_default(d.token), d.default_text) << d.token.toStdString();
}

// No codec takes another family's token, neither of this file's families nor of another.
TEST(StatementPayloads, TokensOfAnotherFamilyAreRefusedByKind) {
    using Decode = std::function<ErrorKind(QStringView)>;
    // Wraps decoders with different result types in one signature so that a single table can hold
    // them. A decoder that accepts the token gives General, which differs from the expected
    // InvalidArgument, so wrongful acceptance fails the test.
    auto kind_of = [](auto decode) -> Decode {
        return [decode](QStringView token) {
            const auto p = decode(token);
            return p.ok() ? ErrorKind::General : p.kind();
        };
    };
    // Most foreign payloads would parse if the code were ignored: 126ding.wav differs from a sound
    // path by its code alone, and a For loop looks like a slash list. The last two rows have no
    // complete code at all, one being too short and the other starting with letters.
    const struct {
        const char* family;
        Decode decode;
        const char* foreign;
    } cases[] = {
        {"LineNumber", kind_of(decode_line_number), "0253"},
        {"ChartMark", kind_of(decode_chart_mark), "022100"},
        {"NumberLiteral", kind_of(decode_number_literal), "2701"},
        {"TextLiteral", kind_of(decode_text_literal), "114^x"},
        {"NamedVariable", kind_of(decode_named_variable), "223^x"},
        {"PrintItem", kind_of(decode_print_item), "0290992"},
        {"FreeText", kind_of(decode_free_text), "2501.多單建倉/1/4500"},
        {"FreeText", kind_of(decode_free_text), "125ding.wav"},
        {"SoundPath", kind_of(decode_sound_path), "126ding.wav"},
        {"ForLoop", kind_of(decode_for_loop), "1191/2/3"},
        {"SlashArgs", kind_of(decode_slash_args), "1181121/Va/1"},
        {"SlashArgs", kind_of(decode_slash_args), "0340D"},
        {"ClockSelector", kind_of(decode_clock_selector), "13001"},
        {"CommandTemplate", kind_of(decode_command_template), "258成本/&Va"},
        {"DigitAndText", kind_of(decode_digit_and_text), "2221/1.KD/9/3/3"},
        {"DigitAndText", kind_of(decode_digit_and_text), "32"},
        {"DigitAndText", kind_of(decode_digit_and_text), "abc1"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.decode(u(c.foreign)), ErrorKind::InvalidArgument) << c.family << " " << c.foreign;
}

// Several rows are refused because the fields have no separator between them, so a short one would
// swallow the start of the next. Variable 12 with bounds 1/5/1 would be written 118121/5/1 and
// read as variable 121 with an empty start. A colour of 255 without its mark would read as mark 2
// and colour 55, and the clock part 8 with 分 as one part of two characters.
TEST(StatementPayloads, EncodingRefusesWhatWouldNotComeBack) {
    // Other rows hold a mark in the wrong place. A sound path ending in 單 would read as played
    // once, and the template zz followed by its path would be split at its own first z. Once
    // without a path has no place to be written, since the closing 單 belongs to the path. Line
    // breaks, double quotes and separators are refused whatever the length.
    const struct {
        const char* what;
        // The encoders run while the table is built, so each row carries a finished result and the
        // loop below just inspects it.
        Result<Token> token;
    } cases[] = {
        {"a Goto target wider than its field", encode(fn::Goto, LineNumber{u("12345678901")})},
        {"a line number for a code of another family", encode(fn::GoSub, LineNumber{u("100")})},
        {"a colour wider than its field", encode(fn::Show, ChartMark{u'U', u'◎', u("12345678901")})},
        {"a mark without its direction", encode(fn::Show, ChartMark{QChar(), u'◎', QString()})},
        {"a colour without its mark", encode(fn::Show, ChartMark{u'U', QChar(), u("255")})},
        {"a separator as the mark", encode(fn::Show, ChartMark{u'U', u'~', u("255")})},
        {"a number wider than its field", encode(fn::Number, NumberLiteral{repeated(u("1"), 21)})},
        {"a text literal wider than the evaluator reads", encode(fn::Text, TextLiteral{repeated(u("a"), 100)})},
        {"a double quote in a text literal", encode(fn::Text, TextLiteral{u("a\"b")})},
        {"a name wider than its field", encode(fn::Named, NamedVariable{repeated(u("名"), 21)})},
        {"a print item short of three digits before its text", encode(fn::Print, PrintItem{u("99"), u("hi")})},
        {"a print text wider than its field", encode(fn::Print, PrintItem{u("100"), repeated(u("a"), 51)})},
        {"a line break in a comment", encode(fn::Comment, FreeText{u("a\nb")})},
        {"free text of a code of another family", encode(fn::PlaySound, FreeText{u("ding.wav")})},
        {"a sound played every time ending in the once mark", encode(fn::PlaySound, SoundPath{u("ding單"), false})},
        {"a sound path wider than the runner reads", encode(fn::PlaySound, SoundPath{repeated(u("a"), 81), false})},
        {"a loop variable short of three digits before its bounds", encode(fn::For, ForLoop{.variable = u("12"), .start = u("1"), .end = u("5"), .step = u("1")})},
        {"a loop bound holding a slash", encode(fn::For, ForLoop{.variable = u("100"), .start = u("1/2"), .end = u("5"), .step = u("1")})},
        {"loop bounds wider than the runner reads", encode(fn::For, ForLoop{.variable = u("100"), .start = repeated(u("9"), 51), .bounds = 1})},
        {"an argument holding a slash", encode(fn::Debug, SlashArgs{{u("成本"), u("a/b")}})},
        {"a separator in an argument", encode(fn::Debug, SlashArgs{{u("成本"), u("a|b")}})},
        {"arguments of a code of another family", encode(fn::For, SlashArgs{{u("100")}})},
        {"a clock part short of two digits before its caption", encode(fn::Clock, ClockSelector{u("8"), u("分")})},
        {"a clock caption wider than its field", encode(fn::Clock, ClockSelector{u("08"), repeated(u("分"), 11)})},
        {"an output template holding the path mark", encode(fn::CommandFile, CommandTemplate{u("zz"), u("c:\\a"), false})},
        {"once a bar without a path", encode(fn::CommandFile, CommandTemplate{u("[S1$]"), std::nullopt, true})},
        {"a path ending in the once mark", encode(fn::CommandFile, CommandTemplate{u("[S1$]"), u("c:\\單"), false})},
        {"a path wider than the runner reads", encode(fn::CommandFile, CommandTemplate{u("[S1$]"), repeated(u("a"), 200), true})},
        {"a template and path wider than the runner reads",
         encode(fn::CommandFile, CommandTemplate{repeated(u("a"), 200), repeated(u("b"), 50), false})},
        {"a prompt without its digit", encode(fn::Parameter, DigitAndText{QChar(), u("停損")})},
        {"a prompt wider than its field", encode(fn::Parameter, DigitAndText{u'1', repeated(u("停"), 11)})},
    };
    // The width rows count the marks as well: a text literal of 100 characters makes 101 with its
    // caret, and a template of 200 with a path of 50 makes 251 with the z, one more than the 250
    // that are read.
    for (const auto& c : cases) {
        EXPECT_FALSE(c.token.ok()) << c.what;
        EXPECT_EQ(c.token.kind(), ErrorKind::InvalidArgument) << c.what;
    }
}

}  // namespace statements_test
}  // namespace kavo::payload
