// Variables, arrays, statements, files, the mathematical functions and the time.

#include "render_fixture.h"

namespace kavo::testing {
namespace {

// Converts to QString before repeating, so lengths and cuts below count characters and not UTF-8
// bytes.
QString repeated_text(const char* piece, int times) { return utf8(piece).repeated(times); }

// Numbers 100 to 111 show Va to Vl and 140 to 149 the arrays A1{} to A10{}. 112 and 113 show
// nothing as codes of their own, although 112 stands for Vm where another statement takes it as an
// argument.
TEST_F(RenderTest, VariablesArraysAndWordsShowTheirCaptionWhateverFollows) {
    expect_texts({
        {"100", "Va"},       {"105", "Vf"},         {"111", "Vl"},        {"140", "A1{}"},   {"145", "A6{}"},
        {"149", "A10{}"},    {"116", "End Sub"},    {"119", "Next"},      {"120", "^"},      {"121", "Xor"},
        {"122", "Exit For"}, {"123", "Exit Sub"},   {"116xyz", "End Sub"}, {"100abc", "Va"},  {"112", ""},
        {"113", ""},
    });
    captions.set_caption(100, utf8("fast"));
    captions.set_caption(149, utf8("hist"));
    expect_texts({{"100", "fast"}, {"149", "hist"}});
}

// Remarks and input prompts are cut at 50 characters and the path of a deleted file at 80, so the
// samples of 60 and 90 run past their limits. A "/" does not split the path of 129.
TEST_F(RenderTest, FreeTextsShowTheirTextCutToTheirLength) {
    expect_texts({
        {"114", "// "},
        {"114買進條件", "// 買進條件"},
        {"115main", "Sub main"},
        {"117main", "GoSub main"},
        {"124請輸入", "輸入方塊( 請輸入 )"},
        {"126c:\\bin\\a.exe", "外部程式( c:\\bin\\a.exe )"},
        {"129c:\\a.txt", "刪除檔案( c:\\a.txt )"},
    });
    const QString sixty = repeated_text("0123456789", 6);
    EXPECT_EQ(*render(utf8("114") + sixty), utf8("// ") + sixty.left(50));
    EXPECT_EQ(*render(utf8("124") + sixty), utf8("輸入方塊( ") + sixty.left(50) + utf8(" )"));
    const QString ninety = repeated_text("abcdefghi/", 9);
    EXPECT_EQ(*render(utf8("129") + ninety), utf8("刪除檔案( ") + ninety.left(80) + utf8(" )"));

    // The cut applies to the shown text alone; the stored token keeps its 60 characters.
    Token token = utf8("114") + sixty;
    ASSERT_TRUE(render_token(token, context()));
    EXPECT_EQ(token, utf8("114") + sixty);
}

// Only a final 單 is the mark, and it is taken off the file name. Anywhere else it belongs to the
// name.
TEST_F(RenderTest, SoundPlaysOnceOnlyWhenTheTokenEndsWithTheMark) {
    expect_texts({
        {"125ding.wav單", "播放聲音( ding.wav , 單次 )"},
        {"125ding.wav", "播放聲音( ding.wav , 不限 )"},
        {"125單ding.wav", "播放聲音( 單ding.wav , 不限 )"},
        {"125單", "播放聲音(  , 單次 )"},
        {"125", "播放聲音(  , 不限 )"},
    });
    const QString sixty = repeated_text("0123456789", 6);
    EXPECT_EQ(*render(utf8("125") + sixty), utf8("播放聲音( ") + sixty.left(50) + utf8(" , 不限 )"));
}

// The variable's three digits run straight into the first bound: "1181121/Vb/2" is variable 112,
// then 1, Vb and 2. Bounds that are missing show empty, but the variable must be there.
TEST_F(RenderTest, LoopShowsTheVariablesCaptionAndItsThreeBounds) {
    expect_texts({
        {"1181001/10/1", "For  Va  =  1  To  10  Step  1"},
        {"1181121/Vb/2", "For  Vm  =  1  To  Vb  Step  2"},
        {"1181250/5", "For  Vz  =  0  To  5  Step  "},
        {"118100", "For  Va  =    To    Step  "},
    });
    captions.set_caption(100, utf8("i"));
    expect_texts({{"1181001/10/1", "For  i  =  1  To  10  Step  1"}});
    EXPECT_EQ(failure_kind("118abc1/10/1"), ErrorKind::TypeMismatch);
    EXPECT_EQ(failure_kind("118"), ErrorKind::TypeMismatch);
    EXPECT_EQ(failure_kind("1181261/10/1"), ErrorKind::Subscript);
    // Twenty slashes make 21 pieces, and empty pieces count towards the limit too.
    EXPECT_EQ(failure_kind(("118100" + std::string(20, '/')).c_str()), ErrorKind::Subscript);
}

// The token stores the data before the path, the text shows them the other way round. In 127 a
// leading "&" marks a picked variable, which loses the "&" and is cut at ten characters; typed
// data is neither. In 128 the "&" has no such meaning and stays.
TEST_F(RenderTest, FileStatementsShowThePathFirst) {
    expect_texts({
        {"127Va/c:\\out.txt", "寫入檔案( c:\\out.txt , Va )"},
        {"127&Vb/c:\\out.txt", "寫入檔案( c:\\out.txt , Vb )"},
        {"127&abcdefghijklm/c:\\out.txt", "寫入檔案( c:\\out.txt , abcdefghij )"},
        {"127abcdefghijklm/c:\\out.txt", "寫入檔案( c:\\out.txt , abcdefghijklm )"},
        {"1283/c:\\in.txt", "檔案讀出( c:\\in.txt , 3 )"},
        {"128&abcdefghijklm/p", "檔案讀出( p , &abcdefghijklm )"},
        // A "/" in the path splits it too.
        {"127Va/d:/data/out.txt", "寫入檔案( d: , Va )"},
        {"1283/d:/in.txt", "檔案讀出( d: , 3 )"},
        {"127Va", "寫入檔案(  , Va )"},
    });
    EXPECT_EQ(failure_kind(("127" + std::string(20, '/')).c_str()), ErrorKind::Subscript);
}

// The caption is looked up before the cut, so the long caption of Vz also ends after ten
// characters. Only "V" with one lower-case letter counts as a variable, which is why "VA" stays as
// it is.
TEST_F(RenderTest, FileStatementsShowAVariablesLetterByItsCaption) {
    captions.set_caption(100, utf8("量能"));
    captions.set_caption(325, utf8("abcdefghijklm"));
    expect_texts({
        {"127&Va/c:\\out.txt", "寫入檔案( c:\\out.txt , 量能 )"},
        {"127&Vz/c:\\out.txt", "寫入檔案( c:\\out.txt , abcdefghij )"},
        // Typed data is written as typed, and a text variable keeps its name.
        {"127Va/c:\\out.txt", "寫入檔案( c:\\out.txt , Va )"},
        {"127&S1$/c:\\out.txt", "寫入檔案( c:\\out.txt , S1$ )"},
        {"128Va/c:\\in.txt", "檔案讀出( c:\\in.txt , 量能 )"},
        {"128Vab/c:\\in.txt", "檔案讀出( c:\\in.txt , Vab )"},
        {"139Va/&S2$/c:\\db.txt", "尋找資料( c:\\db.txt , 第量能筆 , S2$ )"},
        {"139VA/Va/c:\\db.txt", "尋找資料( c:\\db.txt , 第VA筆 , Va )"},
    });
}

// Stored as record, item and path, but shown with the path first. The path is split at "/" as
// well, so "d:/db.txt" leaves only "d:".
TEST_F(RenderTest, RecordSearchShowsPathRecordAndItem) {
    expect_texts({
        {"1395/Va/c:\\db.txt", "尋找資料( c:\\db.txt , 第5筆 , Va )"},
        {"1395/&abcdefghijklm/c:\\db.txt", "尋找資料( c:\\db.txt , 第5筆 , abcdefghij )"},
        {"1395/Va/d:/db.txt", "尋找資料( d: , 第5筆 , Va )"},
        {"1395", "尋找資料(  , 第5筆 ,  )"},
    });
}

// The argument is either a variable number from 100 to 125 or a name with "#", which is shown as
// stored, leading space included. An absent argument shows empty brackets.
TEST_F(RenderTest, MathsShowTheVariablesCaptionOrTheDeclaredName) {
    expect_texts({
        {"130100", "Sqr( Va )"},
        {"131101", "Sgn( Vb )"},
        {"132111", "Exp( Vl )"},
        {"133112", "Log( Vm )"},
        {"134125", "Sin( Vz )"},
        {"135abc#", "Cos( abc# )"},
        {"136 x#", "Tan(  x# )"},
        {"137100", "Atn( Va )"},
        {"130", "Sqr(  )"},
    });
    captions.set_caption(325, utf8("last"));
    expect_texts({{"134125", "Sin( last )"}});
    EXPECT_EQ(failure_kind("130126"), ErrorKind::Subscript);
    // Two digits are read as the number 50, below the first variable, and fail like 126 above the
    // last one.
    EXPECT_EQ(failure_kind("13050"), ErrorKind::Subscript);
}

// Two digits for the option precede its caption and are not shown. The caption is cut at ten
// characters, so 星期 leaves room for eight letters.
TEST_F(RenderTest, CurrentTimeShowsTheOptionsCaptionOnly) {
    expect_texts({
        {"13800西元年4碼", "目前時間( 西元年4碼 )"},
        {"13808分", "目前時間( 分 )"},
        {"13811太陽日", "目前時間( 太陽日 )"},
        {"13805星期abcdefghij", "目前時間( 星期abcdefgh )"},
        {"138", "目前時間(  )"},
    });
}

}  // namespace
}  // namespace kavo::testing
