// Tokens no catalogue writes, which the renderer reads through its family's codec: a field is as
// wide as the codec reads it, an indicator's field ends at the first "[" and holds no padding, and
// a variable's number is characters 4 to 6. Each row keeps the text a reader that took the
// characters by hand would show beside the codec's, so that every row tells the two apart.

#include "render_fixture.h"

#include <string>

namespace kavo::testing {
namespace {

std::string times(const char* text, int count) { return repeated(text, count); }

class CodecReadTest : public RenderTest {
protected:
    // The text, or the kind of the failure.
    QString outcome(const std::string& token) {
        Result<QString> result = render(utf8(token.c_str()));
        if (result) return *result;
        switch (result.kind()) {
        case ErrorKind::TypeMismatch: return QStringLiteral("<type mismatch>");
        case ErrorKind::Subscript: return QStringLiteral("<subscript>");
        default: return QStringLiteral("<failed>");
        }
    }
};

TEST_F(CodecReadTest, MalformedTokensShowWhatTheCodecReads) {
    struct Case {
        std::string token;
        std::string misread;
        std::string shown;
    };
    const std::string d98 = times("d", 98);
    const Case cases[] = {
        // A Goto target is ten characters.
        {"022" + times(" ", 10) + "5", "Goto( 5 )", "<type mismatch>"},
        {"02212345678901", "<type mismatch>", "Goto( 1234567890 )"},
        // The variable's number of Int is characters 4 to 6.
        {"0281001", "<subscript>", "Int( Va )"},
        {"028101.5", "Int( Vc )", "Int( Vb )"},
        // An indicator's field, and the EMA flag after it, end at the first "[".
        {"0590D9[ab", "5分_均量( 9[a )", "5分_均量( 9 )"},
        {"1500D22[abc", "5分_區間最低價( 22[ )", "5分_區間最低價( 22 )"},
        {"2070D9[abc", "5分_均線趨勢( 9[a )", "5分_均線趨勢( 9 )"},
        {"2510D01[1", "5分_EMA步差( 1 )", "5分_均線步差( 1 )"},
        {"2090D19[a", "", "5分_MFI( 9 )"},
        // 讀出檔案 reads 80 characters.
        {"1283/" + times("p", 90), "檔案讀出( " + times("p", 90) + " , 3 )", "檔案讀出( " + times("p", 78) + " , 3 )"},
        // The keep count of the range sort is ten characters.
        {"1870A" "收盤價   " "20    " "1" "100   " "0" "1" "      " "0" "1234567890",
         "區間條件排序( 收盤價 , 20 , >= 100 , 遞增 , 123456 )", "區間條件排序( 收盤價 , 20 , >= 100 , 遞增 , 1234567890 )"},
        // A text literal holds 99 characters after its "^"; without the "^" all is text.
        {"223^" + times("t", 101), "'" + times("t", 100) + "'", "'" + times("t", 99) + "'"},
        {"223abc", "'bc'", "'abc'"},
        // Left, Right, Mid, Instr, K線序號, 目前部位 and 單K計數器 read a hundred characters.
        {"225300/" + times("x", 150), "Left( S1$ , " + times("x", 150) + " )", "Left( S1$ , " + times("x", 96) + " )"},
        {"238" + d98 + "/" + d98 + "/3/0", "單K計數器( " + d98 + " , " + d98 + " , 3 )", "單K計數器( " + d98 + " , d ,  )"},
        {"240" + d98 + "/" + d98 + "/1", "K線序號( 目前K線 )", "K線序號( " + d98 + " , d )"},
        {"2424/" + times("x", 150), "目前部位( 第 " + times("x", 150) + " )", "目前部位( 第 " + times("x", 98) + " )"},
        // 時間延遲 reads seven characters, 背景顏色 ten.
        {"2341234567890", "時間延遲( 1234567890 )", "時間延遲( 1234567 )"},
        {"2441234567890123456789012", "背景顏色( 12345678901234567890 )", "背景顏色( 1234567890 )"},
        // The signal reads two hundred characters; 歷史K線行情, 日行情 and the wave point a hundred.
        {"2501.多單建倉/1/123456789012345678901234567890", "操作訊號( 多單建倉 , 1口 , 123456789012345678901 )",
         "操作訊號( 多單建倉 , 1口 , 123456789012345678901234567890 )"},
        {"2560/D/123456789012345678901/4.收盤價", "5分_123456789012345678901_收盤", "5分_123456789012345678901_收盤價"},
        {"269" + times("1", 30) + "/4.收盤價", "前V" + times("1", 30) + "_日__", "前V" + times("1", 30) + "_日__收盤價"},
        {"282H/2/" + times("1", 30) + "/1.高點/D", "_前2波H( " + times("1", 26) + " ,  )",
         "5分_前2波H( " + times("1", 30) + " , 高點 )"},
        // The command file holds 250 characters, its path 200 of them.
        {"259[Va]z" + times("p", 120), "輸出命令檔( " + times("p", 95) + " , [Va] , 不限 )",
         "輸出命令檔( " + times("p", 120) + " , [Va] , 不限 )"},
        // A history position and variable hold 43 characters between them.
        {"260_" + times("n", 25) + "#Va", "前_" + times("n", 19) + "K線_", "前_" + times("n", 25) + "#K線_Va"},
        // An order is read whole.
        {"268" + times("x", 210) + "/9000/0/1/1", "下單[ " + times("x", 200) + " , 操作價位: , 最終部位: ]",
         "下單[ " + times("x", 210) + " , 操作價位:9000 , 最終部位:1 , 當沖 ]"},
        // 目前商品 is one text, never cut at "/".
        {"279TX/台指期", "目前商品 = TX", "目前商品 = TX/台指期"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(c.misread, c.shown) << c.token;
        EXPECT_EQ(outcome(c.token), utf8(c.shown.c_str())) << c.token;
    }
}

// A field read as a number may be written with an exponent: one past what the field holds is an
// overflow, never a conversion of a number too large for it.
TEST_F(CodecReadTest, ExponentsPastTheFieldAreOverflows) {
    struct Case {
        const char* token;
        const char* shown;  // nothing: refused as an overflow
    };
    const Case cases[] = {
        {"0306E9", nullptr},      // Print's item number
        {"0309E9", nullptr},
        {"0301E2", "Print(  , Va )"},  // 100 is Va
        {"1560D9E99", nullptr},   // 成交集中指數's tick count
        {"1560D8E9", nullptr},
        {"1560D1E1", "下10檔_成交集中指數"},
    };
    for (const Case& c : cases) {
        Result<QString> result = render(utf8(c.token));
        if (c.shown) {
            ASSERT_TRUE(result) << c.token << " " << result.error().toStdString();
            EXPECT_EQ(*result, utf8(c.shown)) << c.token;
        } else {
            ASSERT_FALSE(result) << c.token << " " << result->toStdString();
            EXPECT_EQ(result.kind(), ErrorKind::Overflow) << c.token;
        }
    }
}

// The money-flow index holds its bar count without the blanks that pad it.
TEST_F(CodecReadTest, MoneyFlowComplainsAboutItsCountWithoutItsPadding) {
    struct Case {
        const char* token;
        const char* misread;  // the message, or nothing
        const char* shown;
    };
    const Case cases[] = {
        {"2090D1x  ", "x  不是數字!!", "x不是數字!!"},
        {"2090D1   ", "   不是數字!!", nullptr},
    };
    for (const Case& c : cases) {
        notifier.clear();
        EXPECT_EQ(text(c.token), QString()) << c.token;
        if (!c.shown) {
            EXPECT_TRUE(notifier.messages.isEmpty()) << c.token << " misread as " << c.misread;
            continue;
        }
        ASSERT_EQ(notifier.messages.size(), 1) << c.token;
        EXPECT_EQ(notifier.messages[0], utf8(c.shown)) << c.token << " misread as " << c.misread;
    }
}

}  // namespace
}  // namespace kavo::testing
