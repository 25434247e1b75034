// The dispatch, the splitters and the display rules every family of codes shares.

#include "render_fixture.h"

#include "strategy/program/payload_statements.h"
#include "strategy/render/render_rules.h"

namespace kavo::testing {
namespace {

using render::NameSource;
using render::RenderCall;

// A token whose start converts to a number but names no code succeeds with an empty text; only one
// that does not convert is a failure.
TEST_F(RenderTest, DispatchSendsEachCodeToItsRangeAndUnknownCodesShowNothing) {
    expect_texts({
        {"000", "+"},
        {"099", ""},
        {"0990D", ""},
        {"112", ""},
        {"113", ""},
        {"283", ""},
        {"310", ""},
        {"311", ""},
        {"327", ""},
        {"999", ""},
        {" 12", ""},  // converts to a number but matches no code as text
        {"-12", ""},
    });
}

// The first three characters must convert as a whole, so "0a1" fails despite its leading digit.
// The token is passed by reference, and a failed render must leave the caller's text alone.
TEST_F(RenderTest, ATokenThatDoesNotStartWithANumberFailsAndStaysAsItWas) {
    for (const char* bad : {"", "abc", "x00", "0a1", "Va"}) {
        Token token = utf8(bad);
        Result<QString> result = render_token(token, context());
        ASSERT_FALSE(result) << bad;
        EXPECT_EQ(result.kind(), ErrorKind::TypeMismatch) << bad;
        EXPECT_EQ(token, utf8(bad));
    }
}

// Rendering can write to its argument: a bare 024 gets the default position U, mark ◎ and colour 0
// appended, and the text is built from those.
TEST_F(RenderTest, ABareShowTokenIsCompletedInTheCallersVariable) {
    Token token = QStringLiteral("024");
    Result<QString> result = render_token(token, context());
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, utf8("Show [ K線上方 , ◎ ]"));
    EXPECT_EQ(token, utf8("024U◎0"));

    // A token that already has its parameters must come back unchanged, or the defaults would
    // replace the stored choice.
    Token other = utf8("024D▲255");
    ASSERT_TRUE(render_token(other, context()));
    EXPECT_EQ(other, utf8("024D▲255"));
}

TEST_F(RenderTest, BadInputGivesTheTextTheRulesGiveOrAFailureOfItsKind) {
    // The token is a std::string because one case is put together at run time. The kind is
    // compared only when text is nullptr.
    struct Case {
        std::string token;
        const char* text;   // nullptr: fails
        ErrorKind kind = ErrorKind::General;
    };
    const std::vector<Case> cases = {
        {"", nullptr, ErrorKind::TypeMismatch},
        {"abc", nullptr, ErrorKind::TypeMismatch},
        {"06", ""},  // a short token names no code
        {"2101" + repeated("/1", 20), nullptr, ErrorKind::Subscript},
        {"060#D010", "前#_5分_均價( 10 )"},  // a declared offset without its name
        {"0251234567890123456789012", "12345678901234567890"},
        {"190", nullptr, ErrorKind::TypeMismatch},
        {"1900D22", nullptr, ErrorKind::TypeMismatch},  // cut before its outputs
        {"1900D35abcdefghijklmnopqrstuvwxyz01", nullptr, ErrorKind::TypeMismatch},  // a long name runs into the outputs
        {"2671234/Hi/單次", "發送簡訊[ 1234 , Hi , 單次 ]"},
        {"2667/a/b/c", "條件觸發[ "},
        {"2761/7.x/1/1/m/0/0//0/", "1 , 1口 , 價位:1 , m , 顏色:0 , 不輸出命令檔 )"},
        {"999", ""},
    };
    // The 210 case holds 21 arguments, the "1" after the code plus twenty "/1", and so exceeds the
    // limit of twenty. The 025 case has 22 characters after its code and shows the first twenty.
    for (const Case& c : cases) {
        Result<QString> result = render(utf8(c.token.c_str()));
        if (c.text) {
            ASSERT_TRUE(result) << c.token << ": " << result.error().toStdString();
            EXPECT_EQ(*result, utf8(c.text)) << c.token;
        } else {
            ASSERT_FALSE(result) << c.token;
            EXPECT_EQ(result.kind(), c.kind) << c.token;
        }
    }
}

// Gives the tests direct access to the splitters, without going through a whole render.
class SplitTest : public RenderTest {
protected:
    // Members are initialised in the order they are declared, and call is built from context_ and
    // token, so both must stay above it.
    Token token;
    RenderContext context_{captions, nullptr, nullptr};
    RenderCall call{context_, token};
};

// Pins the limit at its edge: twenty pieces pass and the twenty-first gives the same Subscript
// failure that overlong drawings, loops and file statements report.
TEST_F(SplitTest, MoreThanTwentyPiecesIsARangeFailure) {
    ASSERT_TRUE(kavo::render::slash_pieces_fit(20).ok());
    kavo::Status over = kavo::render::slash_pieces_fit(21);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.kind(), ErrorKind::Subscript);
}

// Pieces are numbered from 1. A closing "#" opens one more, empty piece, so "abc#def#" counts
// three, and since each piece gets its "#" back the last one reads "#".
TEST_F(SplitTest, HashPiecesKeepTheirHashAndBracketPiecesDropTheBracket) {
    ASSERT_TRUE(call.split_at_hash(u"abc#def#"));
    EXPECT_EQ(call.name_part_count, 3);
    EXPECT_EQ(call.name_parts[1], "abc#");
    EXPECT_EQ(call.name_parts[2], "def#");
    EXPECT_EQ(call.name_parts[3], "#");

    // Each split starts over: the count drops from 3 to 1 instead of adding to the previous
    // result.
    ASSERT_TRUE(call.split_at_hash(u"abc"));
    EXPECT_EQ(call.name_part_count, 1);
    EXPECT_EQ(call.name_parts[1], "abc#");

    ASSERT_TRUE(call.split_at_hash(u"x#"));
    EXPECT_EQ(call.name_part_count, 2);

    ASSERT_TRUE(call.split_at_bracket(u"abc[def"));
    EXPECT_EQ(call.name_part_count, 2);
    EXPECT_EQ(call.name_parts[1], "abc");
    EXPECT_EQ(call.name_parts[2], "def");
}

// The prefix is the offset part followed by the period part, and the source decides where a "#"
// offset finds its name: Trailing reads up to twenty characters after the period letter, Bracketed
// takes the first name after "[", and None shows V#. For "031" both characters are missing, which
// leaves 前V_ for the offset and a bare "_" for the period.
TEST_F(SplitTest, TheBarPrefixJoinsOffsetAndPeriod) {
    struct Case {
        const char* token;
        NameSource source;
        const char* prefix;
    };
    const std::vector<Case> cases = {
        {"0310D", NameSource::Trailing, "5分_"},
        {"0311D", NameSource::Trailing, "前1_5分_"},
        {"031aD", NameSource::Trailing, "前Va_5分_"},
        {"0310A", NameSource::Trailing, ""},
        {"0312A", NameSource::Trailing, "前2_日_"},
        {"031#Dabc", NameSource::Trailing, "前abc#_5分_"},
        {"031#Dabcdefghijklmnopqrstuvw", NameSource::Trailing, "前abcdefghijklmnopqrst#_5分_"},
        {"041#D", NameSource::None, "前V#_5分_"},
        {"060#D#  1[low[len", NameSource::Bracketed, "前low#_5分_"},
        {"0603I", NameSource::None, "前3_60分_"},
        {"031", NameSource::Trailing, "前V__"},
        {"0310a", NameSource::None, "_"},  // a lower-case letter names no period
    };
    for (const Case& c : cases) {
        // One call object serves all the cases, so a name left over from an earlier token would
        // show up in a later prefix.
        Result<QString> prefix = call.bar_prefix(utf8(c.token), c.source);
        ASSERT_TRUE(prefix) << c.token;
        EXPECT_EQ(*prefix, utf8(c.prefix)) << c.token;
    }
}

TEST_F(SplitTest, ABracketedOffsetTakesTheFirstNameAndTheFieldsTheNext) {
    // The order matters: building the prefix splits the names and uses up "low", so the first
    // next_name after it returns the field's name.
    ASSERT_TRUE(call.bar_prefix(utf8("060#D#  1[low[len"), NameSource::Bracketed));
    EXPECT_EQ(call.next_name(), "len#");
    // A "#" field beyond the names shows an empty name: nothing of an earlier token is left.
    EXPECT_EQ(call.next_name(), "#");
}

// In a number field 900 is the base for variables: 901 minus 900 is 1, the first letter, and 926
// gives the 26th. Smaller values are shown as numbers without leading zeros. The wider value
// fields use 9999900 as base instead, so 901 would be an ordinary value there, and they keep
// decimals.
TEST_F(SplitTest, NumberFieldsShowVariablesFrom900) {
    const std::vector<std::pair<const char*, const char*>> three = {
        {"899", "899"}, {"901", "Va"}, {"926", "Vz"}, {"007", "7"}, {"010", "10"}};
    for (const auto& [text, shown] : three) {
        Result<QString> result = render::number_field_text(utf8(text));
        ASSERT_TRUE(result) << text;
        EXPECT_EQ(*result, utf8(shown)) << text;
    }
    EXPECT_EQ(render::number_field_text(u"abc").kind(), ErrorKind::TypeMismatch);

    const std::vector<std::pair<const char*, const char*>> ten = {
        {"9999901", "Va"}, {"9999926", "Vz"}, {"12.5", "12.5"}, {"10", "10"}};
    for (const auto& [text, shown] : ten) {
        Result<QString> result = render::value_field_text(utf8(text));
        ASSERT_TRUE(result) << text;
        EXPECT_EQ(*result, utf8(shown)) << text;
    }
}

// Variables run from 100 to 125 without a gap, but buttons have their own numbering: 112 is Vm as
// a variable and a Subscript failure as a button. Renaming is refused for 113, which the return
// value tells.
TEST_F(SplitTest, VariableCaptionsFollowARename) {
    EXPECT_EQ(*call.variable_caption(100), "Va");
    EXPECT_EQ(*call.variable_caption(111), "Vl");
    EXPECT_EQ(*call.variable_caption(112), "Vm");
    EXPECT_EQ(*call.variable_caption(125), "Vz");
    EXPECT_EQ(*call.text_variable_caption(100), "S1$");
    EXPECT_EQ(*call.button_caption(99), utf8("股票代號"));
    EXPECT_EQ(call.button_caption(112).kind(), ErrorKind::Subscript);
    EXPECT_EQ(call.variable_caption(126).kind(), ErrorKind::Subscript);

    ASSERT_TRUE(captions.set_caption(100, QStringLiteral("fast")));
    EXPECT_EQ(*call.variable_caption(100), "fast");
    EXPECT_FALSE(captions.set_caption(113, QStringLiteral("x")));
}

// Each line holds tokens separated by "|", and a name is what follows code 270 in any of them,
// less its closing "#". A bare 270 adds no empty name to the set.
TEST(DeclaredNames, AreTheNamesOfTheProgramsNamedVariableTokens) {
    const QList<TokenLine> lines = {QStringLiteral("270abc|008|025100"), QStringLiteral("017|270def#|009|0251|021"),
                                    QStringLiteral("270")};
    EXPECT_EQ(declared_variable_names(lines), (QSet<QString>{QStringLiteral("abc"), QStringLiteral("def")}));
}

}  // namespace
}  // namespace kavo::testing
