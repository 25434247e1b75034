/*
 * Checks what the token families have in common: that every function code has a family and a
 * codec, and that tokens made of a code, an offset character, a letter and sometimes a name
 * survive decoding and encoding. Most round trips go through payload::recode, which finds the
 * codec from the token's code; the named bar series is also decoded and encoded directly to look
 * at its fields and refusals. Two helpers are tested on their own: encode_variable_with_head, and
 * period_letter_place, which splits a token around its period letter. The tests do not depend on
 * one another.
 */
#include "strategy/program/payload_codec.h"

#include "strategy/program/token_payload.h"

#include <QSet>
#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

using kavo::ErrorKind;
using kavo::PayloadFamily;
namespace fn = kavo::fn;
namespace payload = kavo::payload;

TEST(PayloadFamilies, EveryCodeHasOneAndEveryFamilyHasCodes) {
    QSet<int> used;
    for (const kavo::FunctionCodeInfo& row : kavo::kFunctionCodes) {
        // The family serves as an index elsewhere, so a value at or above the count ends the test
        // before it can enter the set.
        ASSERT_LT(int(row.family), kavo::kPayloadFamilyCount) << row.code;
        used.insert(int(row.family));
        // Checked in one direction only: a code of kind Unused must have the family Unused, but a
        // code of that family may be of another kind.
        if (row.kind == kavo::CodeKind::Unused) { EXPECT_EQ(row.family, PayloadFamily::Unused) << row.code; }
    }
    // The set holds distinct values below the count, so it reaches this size only when no family
    // is left without a code.
    EXPECT_EQ(used.size(), kavo::kPayloadFamilyCount);
}

// Tokens as the catalogue writes them come back byte for byte, and read the fields they hold.
TEST(PayloadCodec, BarHeadFamiliesRoundTripAndReadTheirFields) {
    struct Case {
        const char16_t* token;
        QChar offset, letter;
        const char16_t* name;  // BarSeriesNamed only
    };
    // 155#D量能 splits into code 155, offset #, letter D and the name 量能; 0340D ends after its
    // letter and reads an empty name. The last name has 20 characters, the longest allowed, and
    // the refusal test below tries 21.
    const Case named[] = {
        {u"0340D", u'0', u'D', u""},
        {u"031cF", u'c', u'F', u""},
        {u"155#D量能", u'#', u'D', u"量能"},
        {u"217#A一二三四五六七八九十一二三四五六七八九十", u'#', u'A', u"一二三四五六七八九十一二三四五六七八九十"},
    };
    for (const Case& c : named) {
        const QString token = QString::fromUtf16(c.token);
        SCOPED_TRACE(token.toStdString());
        const kavo::Result<payload::BarSeriesNamed> p = payload::decode_bar_series_named(token);
        ASSERT_TRUE(p.ok()) << p.error().toStdString();
        EXPECT_EQ(p->head.offset, c.offset);
        EXPECT_EQ(p->head.letter, c.letter);
        EXPECT_EQ(p->name, QString::fromUtf16(c.name));
        const kavo::Result<kavo::Token> back = payload::recode(token);
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        EXPECT_EQ(*back, token);
    }
    // Only the round trip is checked here, without naming a decoder. The named decoder would not
    // do for all of them: the next test has it refuse 0400D.
    for (const char16_t* token : {u"0400D", u"0419A", u"205aC", u"186#D"}) {
        SCOPED_TRACE(QString::fromUtf16(token).toStdString());
        const kavo::Result<kavo::Token> back = payload::recode(QString::fromUtf16(token));
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        EXPECT_EQ(*back, QString::fromUtf16(token));
    }
}

// A short token reads what it has, as the readers always did; another family's token is refused.
TEST(PayloadCodec, ShortTokensReadEmptyFieldsAndOtherFamiliesAreRefused) {
    const kavo::Result<payload::BarSeriesNamed> bare = payload::decode_bar_series_named(u"034");
    ASSERT_TRUE(bare.ok());
    // A missing character is a null QChar, so it can be told from an offset that is really 0.
    EXPECT_TRUE(bare->head.offset.isNull());
    EXPECT_TRUE(bare->head.letter.isNull());
    EXPECT_TRUE(bare->name.isEmpty());
    const kavo::Result<payload::BarSeriesNamed> offset_only = payload::decode_bar_series_named(u"0341");
    ASSERT_TRUE(offset_only.ok());
    EXPECT_EQ(offset_only->head.offset, u'1');
    EXPECT_TRUE(offset_only->head.letter.isNull());

    // The first two hold codes of other families, the last two no three-digit code at all; both
    // are refused with the same kind.
    for (const char16_t* other : {u"0400D", u"0600D020", u"abc", u"03"}) {
        const kavo::Result<payload::BarSeriesNamed> p = payload::decode_bar_series_named(QString::fromUtf16(other));
        EXPECT_FALSE(p.ok()) << QString::fromUtf16(other).toStdString();
        EXPECT_EQ(p.kind(), ErrorKind::InvalidArgument);
    }
}

TEST(PayloadCodec, EncodingRefusesWhatWouldNotComeBack) {
    struct Case {
        const char* what;
        int code;
        payload::BarSeriesNamed p;
    };
    // An empty field may only be followed by empty ones. Code 034 with the letter D but no offset
    // would be written 034D and read back with D as the offset, and # followed by the name n would
    // read n as the letter.
    const Case cases[] = {
        {"a name longer than its field", fn::ClosePrice, {{u'#', u'D'}, QString(21, u'x')}},
        {"a separator in the name", fn::ClosePrice, {{u'#', u'D'}, QStringLiteral("a|b")}},
        {"a letter without an offset", fn::ClosePrice, {{QChar(), u'D'}, QString()}},
        {"a name without a letter", fn::ClosePrice, {{u'#', QChar()}, QStringLiteral("n")}},
        {"a code of another family", fn::AveragePrice, {{u'0', u'D'}, QString()}},
    };
    for (const Case& c : cases) {
        const kavo::Result<kavo::Token> t = payload::encode(c.code, c.p);
        EXPECT_FALSE(t.ok()) << c.what;
        EXPECT_EQ(t.kind(), ErrorKind::InvalidArgument) << c.what;
    }
    // The counterpart to the refusals: an empty name at the end is fine and adds nothing, and the
    // code keeps its leading zero.
    const kavo::Result<kavo::Token> plain = payload::encode(fn::ClosePrice, payload::BarSeriesNamed{{u'2', u'E'}, QString()});
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(*plain, QStringLiteral("0342E"));
}

// A variable standing where a price series may: its code, then a head nothing reads.
TEST(PayloadCodec, AVariableCarriesASeriesHeadAfterItsCode) {
    struct Case {
        int code;
        payload::BarHead head;
        const char16_t* token;  // nullptr: refused
    };
    // The letter may be missing, since it comes last, and then 111 and the offset make 1110. The
    // offset may not be missing or a separator, and codes that are not variables, such as
    // ClosePrice and S1, are refused even with a good head.
    const Case cases[] = {
        {fn::Vb, {u'0', u'F'}, u"1010F"},
        {fn::Vz, {u'0', u'D'}, u"3250D"},
        {fn::Vl, {u'0', QChar()}, u"1110"},
        {fn::ClosePrice, {u'0', u'D'}, nullptr},
        {fn::S1, {u'0', u'D'}, nullptr},
        {fn::Va, {QChar(), u'D'}, nullptr},
        {fn::Va, {u'|', u'D'}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const kavo::Result<kavo::Token> t = payload::encode_variable_with_head(c.code, c.head);
        if (!c.token) {
            EXPECT_FALSE(t.ok());
            EXPECT_EQ(t.kind(), ErrorKind::InvalidArgument);
            // A refused case has no token to compare, so the checks below are skipped.
            continue;
        }
        ASSERT_TRUE(t.ok()) << t.error().toStdString();
        EXPECT_EQ(*t, QString::fromUtf16(c.token));
        // The head must not disturb the code: the first three characters still give the variable
        // that was passed in.
        EXPECT_EQ(kavo::function_code(*t), c.code);
    }
}

// Every code of the table has its family's codec: a bare code decodes, and encoding either gives
// it back or says what is missing, never that nothing can encode it.
TEST(PayloadCodec, EveryCodeHasACodec) {
    for (int code = 0; code < kavo::kFunctionCodeCount; ++code) {
        // Runs over the numbers, not the table rows. A bare code leaves all fields empty, which
        // some families may refuse to encode, so InvalidArgument is accepted while any other kind
        // fails the test.
        const kavo::Result<kavo::Token> back = payload::recode(kavo::code_text(code));
        if (!back.ok()) {
            EXPECT_EQ(back.kind(), ErrorKind::InvalidArgument) << code << " " << back.error().toStdString();
        }
    }
}

// The letter where the code table puts it, and the token around it unchanged.
TEST(PayloadCodec, PeriodLettersStandWhereTheirCodesPutThem) {
    using kavo::LetterAt;
    // Places count from one and include the code: in 0600D005[a the fifth character is D, in
    // 2560/D/850 the sixth is D. Last takes the final character whatever it is, so 2820 gives 0,
    // but 282 gives nothing because its end belongs to the code. Day and None have no single
    // letter to find.
    const struct {
        LetterAt where;
        const char16_t* token;
        QChar letter;  // null: no letter there
    } cases[] = {
        {LetterAt::Fifth, u"0600D005[a", u'D'},
        {LetterAt::Fifth, u"0341M", u'M'},
        {LetterAt::Fifth, u"0600#005", u'#'},  // a character the readers then refuse
        {LetterAt::Fifth, u"0600", QChar()},
        {LetterAt::Sixth, u"2560/D/850/4.收盤價", u'D'},
        {LetterAt::Sixth, u"2560GE001", u'E'},
        {LetterAt::Sixth, u"2560/", QChar()},
        {LetterAt::Last, u"282低點/1/0/1/F", u'F'},
        {LetterAt::Last, u"2820", u'0'},
        {LetterAt::Last, u"282", QChar()},  // the code holds no letter
        {LetterAt::Day, u"054外資10", QChar()},
        {LetterAt::None, u"0960002", QChar()},
    };
    for (const auto& c : cases) {
        const QString token = QString::fromUtf16(c.token);
        SCOPED_TRACE(token.toStdString());
        const std::optional<payload::PeriodLetterPlace> place = payload::period_letter_place(c.where, token);
        // A token too short for its place must give no value, not a null letter, so presence is
        // compared before the letter is read.
        ASSERT_EQ(place.has_value(), !c.letter.isNull());
        if (!place) continue;
        EXPECT_EQ(place->letter, c.letter);
        // The parts must join to the token again, so that putting another letter between before
        // and after changes that one character only. For 0341M, after is empty.
        EXPECT_EQ(place->before.toString() + place->letter + place->after.toString(), token);
    }
}

// Stricter than the test over all codes: these carry no fields, so recoding must succeed and
// return just the three digits.
TEST(PayloadCodec, CodesAloneComeBackAsTheirCode) {
    for (int code : {fn::Plus, fn::If, fn::EndIf, fn::Va, fn::Vz, fn::S1, fn::A10}) {
        const kavo::Result<kavo::Token> back = payload::recode(kavo::code_text(code));
        ASSERT_TRUE(back.ok()) << code;
        EXPECT_EQ(*back, kavo::code_text(code));
    }
}

}  // namespace
