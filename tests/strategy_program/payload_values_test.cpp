/*
 * Checks that strategy tokens survive a round trip: decoders split a token's text into typed
 * fields, encoders write those fields back, and the text must come out identical. Tables of sample
 * tokens pin what the decoders read, and tokens generated over the fields' ranges extend the round
 * trip to further values. Further tests cover tokens cut short, tokens longer than their places
 * and tokens of a foreign family. Payloads that could not be read back unchanged must be refused
 * by the encoder with InvalidArgument. The tests share no state, and the helpers at the top serve
 * several of them.
 */
#include "strategy/program/payload_values.h"

#include "strategy/program/token_payload.h"

#include "support/qt_printers.h"
#include "support/utf8.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in QChar's own global
// namespace and not inside kavo. With it a failed comparison of an offset or letter shows the
// character, such as 'D', in quotes.
static void PrintTo(QChar c, std::ostream* os) { *os << '\'' << QString(c).toStdString() << '\''; }

namespace kavo {
namespace {

namespace p = payload;
using Names = std::optional<QStringList>;

// Uses EXPECT and not ASSERT because ASSERT can only return from a function that returns void.
// When recoding fails it hands back an empty Token, so a caller's comparison with the original
// text fails as well and no failed Result is dereferenced.
Token recoded(const QString& token) {
    const Result<Token> back = p::recode(token);
    EXPECT_TRUE(back.ok()) << token.toStdString() << ": " << back.error().toStdString();
    return back.ok() ? *back : Token();
}

// A ranked condition ">= 0" of the day's current bar, in descending order.
p::RangeRankRecord record(const QString& item, const QString& bars, const QString& keep) {
    // The connective and the second condition keep their defaults and are written as blanks. The
    // places after the five characters of code and head are 6 for the item, 6 for the bars, 1 and
    // 6 for the first condition, 1 for the connective, 1 and 6 for the second condition, 1 for the
    // order, and then up to 10 for the count to keep. An absent second condition thus leaves 8
    // blanks after the padded first value.
    p::RangeRankRecord r;
    r.head = {u'0', u'A'};
    r.item = item;
    r.bars = bars;
    r.first_comparison = QStringLiteral("1");
    r.first_value = QStringLiteral("0");
    r.order = QStringLiteral("0");
    r.keep = keep;
    return r;
}

// ---- Indicator ------------------------------------------------------------------------------

struct IndicatorCase {
    // Held as a plain literal so that rows stay short; u() makes the QString. The same text is
    // both the input to the decoder and the expected result of the round trip.
    const char* token;
    QChar offset, letter;
    // Expected values without the blanks that pad them to their places. Leading zeros are part of
    // the value: "010" stays "010", while "#  " is expected as "#".
    QStringList fields;
    bool exponential;
    // An empty optional, written {} in the rows, means that the token has no names part, which
    // differs from a list that is present but empty.
    Names names;
};

// Compares the decoded parts before recoding, so a failure tells a wrong reading from a wrong
// writing. The ASSERT leaves this helper and not the calling test, so one unreadable token does
// not stop the rest of the table.
void expect_indicator(const IndicatorCase& c) {
    const QString token = u(c.token);
    SCOPED_TRACE(token.toStdString());
    const Result<p::Indicator> d = p::decode_indicator(token);
    ASSERT_TRUE(d.ok()) << d.error().toStdString();
    EXPECT_EQ(d->head.offset, c.offset);
    EXPECT_EQ(d->head.letter, c.letter);
    EXPECT_EQ(d->fields, c.fields);
    EXPECT_EQ(d->exponential, c.exponential);
    EXPECT_EQ(d->names, c.names);
    EXPECT_EQ(recoded(token), token);
}

// Tokens as the catalogue writes them, at least one for every indicator code.
TEST(IndicatorPayload, CatalogueTokensReadTheirPartsAndComeBack) {
    // A token is three digits of code, one offset character, one period letter, the fields at
    // their places, an optional "1" flag, and names that each open with "[". For example "061#D#
    // 020[變數1[變數2" has code 061, offset "#", letter D and fields "#" and "020"; its first name
    // belongs to the offset and its second to the field. In "0930D0200.020.20" the places are 3, 4
    // and 4 characters wide, giving 020, 0.02 and 0.20.
    const IndicatorCase cases[] = {
        {"0590D10", '0', 'D', {"10"}, false, {}},
        {"0590D-5", '0', 'D', {"-5"}, false, {}},
        {"0590D0", '0', 'D', {"0"}, false, {}},
        // 059 writes the names in every form, right after a field shorter than its place.
        {"059#D100[變數1", '#', 'D', {"100"}, false, QStringList{u("變數1")}},
        {"059#D80[變數1", '#', 'D', {"80"}, false, QStringList{u("變數1")}},
        {"059#DVa[變數1", '#', 'D', {"Va"}, false, QStringList{u("變數1")}},
        {"0600D010", '0', 'D', {"010"}, false, {}},
        {"0600D0051", '0', 'D', {"005"}, true, {}},
        {"0600DVc", '0', 'D', {"Vc"}, false, {}},
        {"0600DVc 1", '0', 'D', {"Vc"}, true, {}},
        {"0601FVb 1", '1', 'F', {"Vb"}, true, {}},
        {"060#DVc[abc", '#', 'D', {"Vc"}, false, QStringList{"abc"}},
        {"0610D010020", '0', 'D', {"010", "020"}, false, {}},
        {"0610D0100201", '0', 'D', {"010", "020"}, true, {}},
        {"061#F010Vb [abc", '#', 'F', {"010", "Vb"}, false, QStringList{"abc"}},
        {"0610D300Va ", '0', 'D', {"300", "Va"}, false, {}},
        {"061#D#  020[變數1[變數2", '#', 'D', {"#", "020"}, false, QStringList{u("變數1"), u("變數2")}},
        {"0620D80", '0', 'D', {"80"}, false, {}},
        {"0620D#  [量能", '0', 'D', {"#"}, false, QStringList{u("量能")}},
        {"062#D080[變數1", '#', 'D', {"080"}, false, QStringList{u("變數1")}},
        {"062#D#  [變數1[變數2", '#', 'D', {"#"}, false, QStringList{u("變數1"), u("變數2")}},
        {"0630A80", '0', 'A', {"80"}, false, {}},
        {"0640A20", '0', 'A', {"20"}, false, {}},
        {"0650D80", '0', 'D', {"80"}, false, {}},
        {"0660A80", '0', 'A', {"80"}, false, {}},
        {"0670A60", '0', 'A', {"60"}, false, {}},
        {"0681A240", '1', 'A', {"240"}, false, {}},
        {"0690D9", '0', 'D', {"9"}, false, {}},
        {"070aEVa", 'a', 'E', {"Va"}, false, {}},
        {"071#D#  [k[n", '#', 'D', {"#"}, false, QStringList{"k", "n"}},
        {"0720D006006009", '0', 'D', {"006", "006", "009"}, false, {}},
        {"073#D006#  009[k1[s1", '#', 'D', {"006", "#", "009"}, false, QStringList{"k1", "s1"}},
        {"0740DVa Vb Vc ", '0', 'D', {"Va", "Vb", "Vc"}, false, {}},
        {"0752F006006009120", '2', 'F', {"006", "006", "009", "120"}, false, {}},
        {"0750D006006009500", '0', 'D', {"006", "006", "009", "500"}, false, {}},
        {"0760D015010", '0', 'D', {"015", "010"}, false, {}},
        {"076#D015010[p", '#', 'D', {"015", "010"}, false, QStringList{"p"}},
        {"0770DVa 200", '0', 'D', {"Va", "200"}, false, {}},
        {"078bHVa 020", 'b', 'H', {"Va", "020"}, false, {}},
        {"0790I015010080", '0', 'I', {"015", "010", "080"}, false, {}},
        {"0791D#  010080[abc", '1', 'D', {"#", "010", "080"}, false, QStringList{"abc"}},
        {"0800D9", '0', 'D', {"9"}, false, {}},
        {"0800D-5", '0', 'D', {"-5"}, false, {}},
        {"080#D#  [pos[len", '#', 'D', {"#"}, false, QStringList{"pos", "len"}},
        {"080#DVa [pos", '#', 'D', {"Va"}, false, QStringList{"pos"}},
        {"0812I14", '2', 'I', {"14"}, false, {}},
        {"0820D9", '0', 'D', {"9"}, false, {}},
        {"0830D180", '0', 'D', {"180"}, false, {}},
        {"0840D15", '0', 'D', {"15"}, false, {}},
        {"0840DVc", '0', 'D', {"Vc"}, false, {}},
        {"0850D15", '0', 'D', {"15"}, false, {}},
        {"0860D#  [n", '0', 'D', {"#"}, false, QStringList{"n"}},
        {"0870D015080", '0', 'D', {"015", "080"}, false, {}},
        {"0870DVb 080", '0', 'D', {"Vb", "080"}, false, {}},
        {"088#D015080[p", '#', 'D', {"015", "080"}, false, QStringList{"p"}},
        {"088#D#  080[p[q", '#', 'D', {"#", "080"}, false, QStringList{"p", "q"}},
        {"0890D9", '0', 'D', {"9"}, false, {}},
        {"0890D#  [n", '0', 'D', {"#"}, false, QStringList{"n"}},
        {"0900D009250", '0', 'D', {"009", "250"}, false, {}},
        {"0900D200Va ", '0', 'D', {"200", "Va"}, false, {}},
        {"0930D0200.020.20", '0', 'D', {"020", "0.02", "0.20"}, false, {}},
        {"0930DVa 0.02#   [abc", '0', 'D', {"Va", "0.02", "#"}, false, QStringList{"abc"}},
        {"0930D#  0.020.20[abc", '0', 'D', {"#", "0.02", "0.20"}, false, QStringList{"abc"}},
        {"0930DVa 5.009.00", '0', 'D', {"Va", "5.00", "9.00"}, false, {}},
        {"0940D0500.501.00", '0', 'D', {"050", "0.50", "1.00"}, false, {}},
        {"0950D009080", '0', 'D', {"009", "080"}, false, {}},
        {"0950D#  #  [n[k", '0', 'D', {"#", "#"}, false, QStringList{"n", "k"}},
        {"1510D22", '0', 'D', {"22"}, false, {}},
        {"1501FVc", '1', 'F', {"Vc"}, false, {}},
        {"1500D#  [天數", '0', 'D', {"#"}, false, QStringList{u("天數")}},
        {"150#D#  [量能[天數", '#', 'D', {"#"}, false, QStringList{u("量能"), u("天數")}},
        {"150#D022[量能", '#', 'D', {"022"}, false, QStringList{u("量能")}},
        {"185#DVa [量能", '#', 'D', {"Va"}, false, QStringList{u("量能")}},
        {"1520D20", '0', 'D', {"20"}, false, {}},
        {"1530D20", '0', 'D', {"20"}, false, {}},
        {"1540DVz", '0', 'D', {"Vz"}, false, {}},
        {"1570D10", '0', 'D', {"10"}, false, {}},
        {"1580A80", '0', 'A', {"80"}, false, {}},
        {"1692D5", '2', 'D', {"5"}, false, {}},
        {"1720D006012009", '0', 'D', {"006", "012", "009"}, false, {}},
        {"1720D006Va #  [天數", '0', 'D', {"006", "Va", "#"}, false, QStringList{u("天數")}},
        {"1730D006012009", '0', 'D', {"006", "012", "009"}, false, {}},
        {"1750D009", '0', 'D', {"009"}, false, {}},
        {"1760DVa ", '0', 'D', {"Va"}, false, {}},
        {"176#D#  [p[n", '#', 'D', {"#"}, false, QStringList{"p", "n"}},
        {"1820A80", '0', 'A', {"80"}, false, {}},
        {"1830A80", '0', 'A', {"80"}, false, {}},
        {"1850D14", '0', 'D', {"14"}, false, {}},
        {"1880D#  [n", '0', 'D', {"#"}, false, QStringList{"n"}},
        {"2070D0101", '0', 'D', {"010"}, true, {}},
        {"207#DVc [hi", '#', 'D', {"Vc"}, false, QStringList{"hi"}},
        {"2070DVc ", '0', 'D', {"Vc"}, false, {}},
        {"207#D#  [abc[def", '#', 'D', {"#"}, false, QStringList{"abc", "def"}},
        {"207#D010[abc", '#', 'D', {"010"}, false, QStringList{"abc"}},
        {"2081E0201", '1', 'E', {"020"}, true, {}},
        {"2460D010020", '0', 'D', {"010", "020"}, false, {}},
        {"2462FVa 020", '2', 'F', {"Va", "020"}, false, {}},
        {"246#D#  020[x[n", '#', 'D', {"#", "020"}, false, QStringList{"x", "n"}},
        {"2470D12", '0', 'D', {"12"}, false, {}},
        {"2470DVc", '0', 'D', {"Vc"}, false, {}},
        {"2470D#  [k", '0', 'D', {"#"}, false, QStringList{"k"}},
        {"247#D009[x", '#', 'D', {"009"}, false, QStringList{"x"}},
        {"247#DVc [x", '#', 'D', {"Vc"}, false, QStringList{"x"}},
        {"252#D012[x", '#', 'D', {"012"}, false, QStringList{"x"}},
        {"2480D006006009", '0', 'D', {"006", "006", "009"}, false, {}},
        {"2490DVa 300", '0', 'D', {"Va", "300"}, false, {}},
        {"2510D010", '0', 'D', {"010"}, false, {}},
        {"2510DVa 1", '0', 'D', {"Va"}, true, {}},
        {"2510DVc ", '0', 'D', {"Vc"}, false, {}},
        {"251#D0101[x", '#', 'D', {"010"}, true, QStringList{"x"}},
        {"2520D9", '0', 'D', {"9"}, false, {}},
        {"2530D006006009", '0', 'D', {"006", "006", "009"}, false, {}},
        {"2620D14", '0', 'D', {"14"}, false, {}},
        {"2620DVa", '0', 'D', {"Va"}, false, {}},
        {"2620D#  [量能", '0', 'D', {"#"}, false, QStringList{u("量能")}},
        {"262#D014[pos", '#', 'D', {"014"}, false, QStringList{"pos"}},
        {"262#DVa [pos", '#', 'D', {"Va"}, false, QStringList{"pos"}},
        {"262#D#  [pos[len", '#', 'D', {"#"}, false, QStringList{"pos", "len"}},
    };
    // Collects the codes met in the table for the completeness check below. The result of
    // function_code is dereferenced unchecked, so each row has to begin with a code it knows.
    QSet<int> covered;
    for (const IndicatorCase& c : cases) {
        expect_indicator(c);
        covered.insert(*function_code(u(c.token)));
    }
    // Ties the table to kFunctionCodes: a newly added code of the Indicator family fails here
    // until a row with one of its tokens is added.
    for (const FunctionCodeInfo& info : kFunctionCodes) {
        if (info.family == PayloadFamily::Indicator) {
            EXPECT_TRUE(covered.contains(info.code)) << info.code;
        }
    }
}

// The write forms of the catalogue, told apart by code: every indicator code's tokens are
// generated from them over the fields' ranges, and must read and come back.
TEST(IndicatorPayload, GeneratedTokensOfEveryCodeComeBack) {
    // Codes that write a field as typed when no names follow, so 9 is "9" and not "009". These
    // sets restate the writing rules independently of the encoder; a change to a code's form has
    // to be made here too. The padded_before_names set is this one without 59 and without the
    // codes in no_names.
    const QSet<int> short_form = {59, 62, 63,  64,  65,  66,  67,  68,  69,  70,  71,  80,  81,  82,  83,  84,  85,
                                  86, 89, 150, 151, 152, 153, 154, 157, 158, 169, 182, 183, 185, 188, 247, 252, 262};
    // For these codes the loops below generate no token with names, neither with a declared offset
    // nor with "#" fields.
    const QSet<int> no_names = {64, 66, 67, 68, 158, 182, 183};
    // Short fields that take their three characters when names follow them.
    const QSet<int> padded_before_names = {62,  63,  65,  69,  70,  71,  80,  81,  82,  83,  84,  85,  86,
                                           89,  150, 151, 152, 153, 154, 157, 169, 185, 188, 247, 252, 262};
    // Codes that may carry the trailing "1". The set is compared in both directions with the flag
    // that indicator_places reports, so a code that gains or loses its flag place fails either
    // way.
    const QSet<int> ema = {60, 61, 207, 208, 251};
    for (const FunctionCodeInfo& info : kFunctionCodes) {
        if (info.family != PayloadFamily::Indicator) continue;
        const int code = info.code;
        SCOPED_TRACE(code);
        // The places give each field's width, the number of fields and whether there is a flag.
        // The lambdas below dereference this optional, so the ASSERT has to come first; if it
        // fails it ends the whole test, not just this code.
        const std::optional<p::IndicatorPlaces> places = p::indicator_places(code);
        ASSERT_TRUE(places.has_value());
        EXPECT_EQ(places->flag.has_value(), ema.contains(code));
        // 060 pads a variable only when its flag follows.
        auto written = [&](int i, const QString& value, bool exponential, bool names_follow) {
            // Builds the text expected at place i from an unpadded value. The order of the cases
            // matters: "#" is padded in every form and is settled first, then the short form
            // returns the value as typed, and only then are variables and numbers padded,
            // variables on the right with blanks and numbers on the left with zeros.
            const int width = places->fields[size_t(i)].width;
            if (value.startsWith(u'#')) return value.leftJustified(width);
            // A short field becomes a padded one when names follow, except for 59, which is
            // missing from the second set. So 80 is written "80[" for code 59 but "080[" for code
            // 62.
            const bool padded = !short_form.contains(code) || (names_follow && padded_before_names.contains(code));
            if (!padded) return value;
            // With the flag, 060 writes "Vc 1". Without the blank the text would be "Vc1", and the
            // three-character place would swallow the flag. With no flag to keep in its place,
            // "Vc" stands unpadded.
            if (value.startsWith(u'V'))
                return code == fn::AveragePrice && !exponential ? value : value.leftJustified(width);
            // A place four wide takes a decimal with two digits after the point, made from the
            // integer by dividing by 100: 9 gives "0.09" and 240 gives "2.40". The generated
            // numbers stay below 1000, so the result is exactly four characters. In a place three
            // wide 9 becomes "009".
            return width == 4 ? QString::number(value.toInt() / 100.0, 'f', 2) : value.rightJustified(width, u'0');
        };
        // Assembles one token and requires both the expected parts and an unchanged round trip.
        // The period letter is fixed to E here, since the variation lies in the offset, fields,
        // flag and names. The ASSERT inside returns from the lambda only, so later combinations
        // still run.
        auto check = [&](const QStringList& values, QChar offset, bool exponential, const Names& names) {
            QString token = code_text(code) + offset + u'E';
            for (int i = 0; i < values.size(); ++i) token += written(i, values[i], exponential, names.has_value());
            // The flag comes after the last field and before the first "[", so it has to be
            // appended between the two. For code 61 with 9 in both fields the token reads
            // "0610E0090091".
            if (exponential) token += u'1';
            if (names) token += u'[' + names->join(u'[');
            SCOPED_TRACE(token.toStdString());
            const Result<p::Indicator> d = p::decode_indicator(token);
            ASSERT_TRUE(d.ok()) << d.error().toStdString();
            QStringList fields;
            // The decoder is expected to drop the padding blanks but keep the zeros, so the
            // expected field is the written text trimmed and not the raw value: 9 in a padded
            // place of three is expected as "009", and "Va " as "Va".
            for (int i = 0; i < values.size(); ++i)
                fields.append(written(i, values[i], exponential, names.has_value()).trimmed());
            EXPECT_EQ(d->fields, fields);
            EXPECT_EQ(d->exponential, exponential);
            EXPECT_EQ(d->names, names);
            EXPECT_EQ(recoded(token), token);
        };
        // Picks both sides of each change in the number of digits, 9 and 10, 99 and 100, so that a
        // three-character place is met with two, one and no zeros to fill in.
        for (int n : {0, 1, 9, 10, 99, 100, 180, 240}) {
            const QStringList numbers(places->field_count, QString::number(n));
            for (bool exponential : {false, true}) {
                if (exponential && !places->flag) continue;
                check(numbers, u'0', exponential, {});
                check(numbers, u'9', exponential, {});
                // Leaves out just the named token for this flag setting; the two unnamed ones
                // above have already been checked.
                if (no_names.contains(code)) continue;
                // A declared offset with numbers: its name.
                check(numbers, u'#', exponential, Names(QStringList{"pos"}));
            }
        }
        // The same letter serves as offset and as variable, as in "061aEVa Va ", so offset and
        // fields are both seen with all of a to z. With the flag the same token ends in "1" right
        // after the last blank.
        for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
            const QStringList variables(places->field_count, QStringLiteral("V") + QChar(letter));
            check(variables, QChar(letter), false, {});
            if (places->flag) check(variables, QChar(letter), true, {});
        }
        if (no_names.contains(code)) continue;
        // Each "#" field claims one name in field order, and a "#" offset claims one more in front
        // of them. Code 61 thus gets two names with offset 0 and three with offset "#": "061#E#  #
        // [位置[長度0[長度1". A list of any other length would not match its declared places.
        QStringList hashes(places->field_count, QStringLiteral("#"));
        QStringList names;
        for (int i = 0; i < places->field_count; ++i) names.append(u("長度") + QString::number(i));
        check(hashes, u'0', false, names);
        check(hashes, u'#', false, QStringList{u("位置")} + names);
    }
}

// A field ends at the names, and a flag's place that holds a name's character is no flag.
TEST(IndicatorPayload, FieldsEndAtTheNames) {
    // In "060#DVc[1bc" the field's three-character place spans "Vc[" and the flag's place falls on
    // the "1" of the name. Reading by place alone would give the field "Vc[" and a set flag, so
    // the reader has to stop at the first "[" before it looks at the places.
    const struct {
        const char* token;
        const char* field;
    } cases[] = {
        {"059#D80[變數1", "80"},
        {"060#DVc[1bc", "Vc"},
        {"0800D#  [abc", "#"},
    };
    for (const auto& c : cases) {
        const Result<p::Indicator> d = p::decode_indicator(u(c.token));
        ASSERT_TRUE(d.ok());
        EXPECT_EQ(d->fields.front(), u(c.field)) << c.token;
        EXPECT_FALSE(d->exponential) << c.token;
    }
}

// Blanks that pad a field go; blanks where the form writes none are the field's own and stay,
// for the readers to judge, and a token with them is not written back.
TEST(IndicatorPayload, BlanksStayWhereTheFormWritesNone) {
    const struct {
        const char* token;
        const char* field;
        // Reading is more lenient than writing: decoding must succeed in each row, and this tells
        // whether the encoder accepts the result. "0620D80 [x", for instance, has a name although
        // neither its offset nor its field is "#", which the encoder refuses.
        bool comes_back;
    } cases[] = {
        {"0650DVa ", "Va ", false},  // the short form writes a variable as typed
        {"0620D80 [x", "80", false},  // before names the field is padded, and takes its blanks off
        {"0620D#  [x", "#", true},    // "#" is padded in every form
        {"0600DVc ", "Vc ", false},  // fn::AveragePrice pads a variable only before its flag
        {"0600DVc 1", "Vc", true},
        {"2510DVc ", "Vc", true},     // the padded form
    };
    for (const auto& c : cases) {
        const QString token = u(c.token);
        SCOPED_TRACE(token.toStdString());
        const Result<p::Indicator> d = p::decode_indicator(token);
        ASSERT_TRUE(d.ok());
        EXPECT_EQ(d->fields.front(), u(c.field));
        // Calls recode directly and not the recoded helper, because a refusal is the expected
        // outcome of some rows and the helper would report it as a failure.
        const Result<Token> back = p::recode(token);
        EXPECT_EQ(back.ok(), c.comes_back);
        if (back.ok()) { EXPECT_EQ(*back, token); }
    }
}

TEST(IndicatorPayload, EncodingWritesEachCodesForm) {
    // The fields are given without padding and the encoder has to supply it. For SarCover 20, 0.2
    // and 1 become "020", "0.20" and "1.00", joined to "0200.201.00". In SarSell "Vb" and "#" fill
    // places of four characters and so take two and three blanks, while "Va" in a place of three
    // takes one.
    const struct {
        int code;
        p::Indicator p;
        const char* token;
    } cases[] = {
        {fn::AverageVolume, {{u'0', u'D'}, {"10"}, false, {}}, "0590D10"},
        {fn::AveragePrice, {{u'0', u'D'}, {"10"}, false, {}}, "0600D010"},
        {fn::AveragePrice, {{u'0', u'D'}, {"Vc"}, false, {}}, "0600DVc"},
        {fn::AveragePrice, {{u'0', u'D'}, {"Vc"}, true, {}}, "0600DVc 1"},
        {fn::AverageCross, {{u'#', u'D'}, {"#", "20"}, true, QStringList{"a", "b"}}, "061#D#  0201[a[b"},
        {fn::AverageStep, {{u'0', u'D'}, {"Va"}, false, {}}, "2510DVa "},
        // The KD states keep their short field unless a declared offset's name follows it.
        {fn::KdCrossState, {{u'0', u'D'}, {"9"}, false, {}}, "2470D9"},
        {fn::KdCrossState, {{u'#', u'D'}, {"9"}, false, QStringList{"x"}}, "247#D009[x"},
        {fn::KdJ, {{u'#', u'D'}, {"Va"}, false, QStringList{"x"}}, "252#DVa [x"},
        {fn::Rsi, {{u'0', u'D'}, {"#"}, false, QStringList{"n"}}, "0800D#  [n"},
        {fn::SarCover, {{u'0', u'D'}, {"20", "0.2", "1"}, false, {}}, "0930D0200.201.00"},
        {fn::SarSell, {{u'0', u'D'}, {"Va", "Vb", "#"}, false, QStringList{"x"}}, "0940DVa Vb  #   [x"},
    };
    for (const auto& c : cases) {
        const Result<Token> t = p::encode(c.code, c.p);
        ASSERT_TRUE(t.ok()) << c.token << ": " << t.error().toStdString();
        EXPECT_EQ(*t, u(c.token));
    }
}

TEST(IndicatorPayload, EncodingRefusesWhatWouldNotComeBack) {
    // The offset in the row that uses this is "#" and so calls for exactly one name, and the
    // fields are plain numbers. The length of the name is thus the only ground left for refusing
    // it.
    const QString long_name(101, u'n');
    // These are payloads whose text would be read back as something else, or whose parts
    // contradict each other. "9[x" would come back as the field 9 with a name x, "Va " would lose
    // its blank, and 10.5 with two decimals is "10.50", five characters for a place of four. A "#"
    // has to have its name and a name has to have its "#".
    const struct {
        const char* what;
        int code;
        p::Indicator p;
    } cases[] = {
        {"a number wider than its place", fn::Rsi, {{u'0', u'D'}, {"1000"}, false, {}}},
        {"a negative number padded to three digits", fn::AveragePrice, {{u'0', u'D'}, {"-100"}, false, {}}},
        {"a step of two whole digits", fn::SarCover, {{u'0', u'D'}, {"20", "10.5", "1"}, false, {}}},
        {"a \"[\" in a field", fn::Rsi, {{u'0', u'D'}, {"9[x"}, false, {}}},
        {"a separator in a field", fn::Rsi, {{u'0', u'D'}, {"9|"}, false, {}}},
        {"a field ending in its padding", fn::AverageCross, {{u'0', u'D'}, {"Va ", "20"}, false, {}}},
        {"one field too few", fn::AverageCross, {{u'0', u'D'}, {"10"}, false, {}}},
        {"the flag on a code without one", fn::Rsi, {{u'0', u'D'}, {"9"}, true, {}}},
        {"fields without a period letter", fn::Rsi, {{u'0', QChar()}, {"9"}, false, {}}},
        {"a named field without its name", fn::Rsi, {{u'0', u'D'}, {"#"}, false, {}}},
        {"a name too few", fn::Rsi, {{u'#', u'D'}, {"#"}, false, QStringList{"n"}}},
        {"names without a declared place", fn::RangeLow, {{u'0', u'D'}, {"9"}, false, QStringList{"p"}}},
        {"names on a code that never writes them", fn::ShortMove, {{u'0', u'D'}, {"#"}, false, QStringList{"n"}}},
        {"a \"[\" in a name", fn::Mtm, {{u'#', u'D'}, {"10", "20"}, false, QStringList{"a[b"}}},
        {"names longer than their place", fn::Mtm, {{u'#', u'D'}, {"10", "20"}, false, QStringList{long_name}}},
        {"a code of another family", fn::ClosePrice, {{u'0', u'D'}, {"9"}, false, {}}},
    };
    // The kind is checked as well as the failure, so an encoder that fails for some other kind of
    // reason does not pass. The token is put in the message only if there is one, since a failed
    // Result has none to print.
    for (const auto& c : cases) {
        const Result<Token> t = p::encode(c.code, c.p);
        EXPECT_FALSE(t.ok()) << c.what << ": " << (t.ok() ? t->toStdString() : "");
        EXPECT_EQ(t.kind(), ErrorKind::InvalidArgument) << c.what;
    }
}

// ---- The other families -------------------------------------------------------------------

TEST(ValuePayloads, CatalogueTokensReadTheirPartsAndComeBack) {
    // Each family decodes to a struct of its own, so a row carries a function that calls the right
    // decoder and checks its parts. These functions dereference the result without checking it, so
    // a row's token must belong to the family its function decodes.
    const struct {
        const char* token;
        std::function<void(const QString&)> expect;
    } cases[] = {
        {"054外資10",
         [](const QString& t) {
             // The investor takes two characters right after the code and the days are what
             // follows, so "054外資10" splits into 外資 and 10.
             EXPECT_EQ(p::decode_investor_days(t)->investor, u("外資"));
             EXPECT_EQ(p::decode_investor_days(t)->days, u("10"));
         }},
        {"054投信Vb", [](const QString& t) { EXPECT_EQ(p::decode_investor_days(t)->days, u("Vb")); }},
        // The days as typed, a number of six characters included.
        {"054外資-32768", [](const QString& t) { EXPECT_EQ(p::decode_investor_days(t)->days, u("-32768")); }},
        {"028100",
         [](const QString& t) {
             // The reference is either a number or a declared name, and the part that does not
             // apply stays empty. Digits are read as the number; a text such as "abc#" is read as
             // the name and keeps its "#".
             EXPECT_EQ(p::decode_variable_ref(t)->number, u("100"));
             EXPECT_TRUE(p::decode_variable_ref(t)->declared.isEmpty());
         }},
        {"028abc#",
         [](const QString& t) {
             EXPECT_EQ(p::decode_variable_ref(t)->declared, u("abc#"));
             EXPECT_TRUE(p::decode_variable_ref(t)->number.isEmpty());
         }},
        {"098125", [](const QString& t) { EXPECT_EQ(p::decode_variable_ref(t)->number, u("125")); }},
        {"130量能#", [](const QString& t) { EXPECT_EQ(p::decode_variable_ref(t)->declared, u("量能#")); }},
        {"137112", [](const QString& t) { EXPECT_EQ(p::decode_variable_ref(t)->number, u("112")); }},
        {"0291052",
         [](const QString& t) {
             const p::RoundRef r = *p::decode_round_ref(t);
             EXPECT_EQ(r.number, u("105"));
             EXPECT_EQ(r.decimals, u("2"));
             EXPECT_FALSE(r.declared.has_value());
         }},
        {"029###2[abc#",
         [](const QString& t) {
             // "###" fills the number's three places to say that a name follows, so the number is
             // expected empty and not as "###". The decimals keep their place in front of the "[",
             // which gives 2 for "029###2[abc#".
             const p::RoundRef r = *p::decode_round_ref(t);
             EXPECT_TRUE(r.number.isEmpty());
             EXPECT_EQ(r.decimals, u("2"));
             EXPECT_EQ(r.declared, u("abc#"));
         }},
        {"0960002##[abc#",
         [](const QString& t) {
             // Groups are two characters each up to the "[", here 00, 02 and ##. One "[" opens the
             // whole list of names, and a name ends with its own "#", so "[a#b#" holds two names;
             // indicator tokens differ in opening each name with "[".
             const p::VariableGroups g = *p::decode_variable_groups(t);
             EXPECT_EQ(g.groups, (QStringList{"00", "02", "##"}));
             EXPECT_EQ(g.names, QStringList{"abc#"});
         }},
        {"096####[a#b#",
         [](const QString& t) {
             EXPECT_EQ(p::decode_variable_groups(t)->names, (QStringList{"a#", "b#"}));
         }},
        {"09701",
         [](const QString& t) {
             EXPECT_EQ(p::decode_variable_groups(t)->groups, QStringList{"01"});
             EXPECT_FALSE(p::decode_variable_groups(t)->names);
         }},
        {"1560A-3", [](const QString& t) { EXPECT_EQ(p::decode_concentration_level(t)->level, u("-3")); }},
        {"1560A10", [](const QString& t) { EXPECT_EQ(p::decode_concentration_level(t)->level, u("10")); }},
        {"1640Bab",
         [](const QString& t) {
             const p::BarDistanceLetters b = *p::decode_bar_distance_letters(t);
             EXPECT_EQ(b.head.letter, u'B');
             EXPECT_EQ(b.first, u'a');
             EXPECT_EQ(b.second, u'b');
         }},
        {"1870A進出貨量  40    10             05",
         [](const QString& t) {
             // With the places 6, 6, 1, 6, 1, 1, 6, 1 the 13 blanks after the first value are 5
             // that pad it and 8 for the missing connective and second condition. The connective
             // and the second value have to come out empty, not as blanks.
             const p::RangeRankRecord r = *p::decode_range_rank_record(t);
             EXPECT_EQ(r.item, u("進出貨量"));
             EXPECT_EQ(r.bars, u("40"));
             EXPECT_EQ(r.first_comparison, u("1"));
             EXPECT_EQ(r.first_value, u("0"));
             EXPECT_TRUE(r.connective.isEmpty());
             EXPECT_TRUE(r.second_value.isEmpty());
             EXPECT_EQ(r.order, u("0"));
             EXPECT_EQ(r.keep, u("5"));
         }},
        {"1871A自營商買賣超20    2Va    15-3.5  11234567890",
         [](const QString& t) {
             // The counterpart with both conditions present: the item fills its six places
             // exactly, so nothing separates it from the 20 after it. The keep count runs to ten
             // digits, the full length of its place.
             const p::RangeRankRecord r = *p::decode_range_rank_record(t);
             EXPECT_EQ(r.item, u("自營商買賣超"));
             EXPECT_EQ(r.first_value, u("Va"));
             EXPECT_EQ(r.connective, u("1"));
             EXPECT_EQ(r.second_comparison, u("5"));
             EXPECT_EQ(r.second_value, u("-3.5"));
             EXPECT_EQ(r.order, u("1"));
             EXPECT_EQ(r.keep, u("1234567890"));
         }},
        {"2010A001",
         [](const QString& t) {
             const p::SupportLineFlags f = *p::decode_support_line_flags(t);
             EXPECT_EQ(f.flags[0], u'0');
             EXPECT_EQ(f.flags[1], u'0');
             EXPECT_EQ(f.flags[2], u'1');
         }},
        {"2020D040008010",
         [](const QString& t) {
             EXPECT_EQ(p::decode_consolidation_fields(t)->cells, (std::array<QString, 3>{"040", "008", "010"}));
         }},
        {"2020I901250926", [](const QString& t) { EXPECT_EQ(p::decode_consolidation_fields(t)->cells[2], u("926")); }},
        {"2041C月營收_上月比較%",
         [](const QString& t) { EXPECT_EQ(p::decode_revenue_figure(t)->figure, u("月營收_上月比較%")); }},
        {"204aC月營收_去年同月比較%",
         [](const QString& t) { EXPECT_EQ(p::decode_revenue_figure(t)->head.offset, u'a'); }},
        {"2090D1014",
         [](const QString& t) {
             const p::MoneyFlow m = *p::decode_money_flow(t);
             EXPECT_EQ(m.variant, u'1');
             EXPECT_EQ(m.bars, u("014"));
             EXPECT_FALSE(m.names);
         }},
        {"209#D2#  [a[b",
         [](const QString& t) {
             // Here the offset and the bar count are both "#", so two names follow, a for the
             // offset and b for the bars. The variant digit stands between the period letter and
             // the three-character bar count.
             const p::MoneyFlow m = *p::decode_money_flow(t);
             EXPECT_EQ(m.variant, u'2');
             EXPECT_EQ(m.bars, u("#"));
             EXPECT_EQ(m.names, (QStringList{"a", "b"}));
         }},
        {"209#E1Va [p", [](const QString& t) { EXPECT_EQ(p::decode_money_flow(t)->bars, u("Va")); }},
        {"260前1Va",
         [](const QString& t) {
             // The position is two characters, such as 前1 or Vb, and the variable is the rest. A
             // position that starts with "_" is a declared name instead and runs through its first
             // "#", so "_天數#量能#" splits after 天數#.
             EXPECT_EQ(p::decode_history_ref(t)->position, u("前1"));
             EXPECT_EQ(p::decode_history_ref(t)->variable, u("Va"));
         }},
        {"260VbS10$", [](const QString& t) { EXPECT_EQ(p::decode_history_ref(t)->variable, u("S10$")); }},
        {"260_天數#量能#",
         [](const QString& t) {
             EXPECT_EQ(p::decode_history_ref(t)->position, u("_天數#"));
             EXPECT_EQ(p::decode_history_ref(t)->variable, u("量能#"));
         }},
    };
    for (const auto& c : cases) {
        const QString token = u(c.token);
        SCOPED_TRACE(token.toStdString());
        c.expect(token);
        EXPECT_EQ(recoded(token), token);
    }
}

// Within each field's range, over every code of the family.
TEST(ValuePayloads, GeneratedTokensComeBack) {
    QStringList tokens;
    for (int code : {28, 98, 130, 131, 132, 133, 134, 135, 136, 137}) {
        for (int number = 100; number <= 125; ++number) tokens.append(code_text(code) + QString::number(number));
        // Nineteen characters and the "#" make 20, the full width of the name's place. One more
        // would cut off the "#", as the test of field ends below shows.
        tokens.append(code_text(code) + QString(19, u'名') + u'#');
    }
    for (int number = 100; number <= 125; ++number) {
        for (int decimals = 0; decimals <= 4; ++decimals)
            tokens.append(u("029") + QString::number(number) + QString::number(decimals));
    }
    tokens.append(u("029###0[") + QString(19, u'名') + u'#');
    for (int code : {96, 97}) {
        // The 26 slots make 52 characters. Without names the list holds 50, so left(50) keeps the
        // 25 groups that fit. With names the list ends at the "[", and the second token expects
        // all 26 groups and two more "##" to come back.
        QString all;
        for (int slot = 0; slot <= 25; ++slot) all += QString::number(slot).rightJustified(2, u'0');
        tokens.append(code_text(code) + all.left(50));
        tokens.append(code_text(code) + all + u("####[x#y#"));
    }
    for (int level = -10; level <= 10; ++level) tokens.append(u("1560A") + QString::number(level));
    for (QChar letter : {u'A', u'B', u'C', u'D'}) tokens.append(u("1640") + letter + u("yz"));
    for (const char* flags : {"000", "100", "010", "111"}) tokens.append(u("2010B") + u(flags));
    for (int days : {0, 1, 99, 180}) tokens.append(u("054投信") + QString::number(days));
    for (const char* variable : {"Vz", "S1$", "量能#"}) {
        for (const char* position : {"前9", "Vz", "_天數#"}) tokens.append(u("260") + u(position) + u(variable));
    }
    // Both declared names have 20 characters in front of their "#", and nothing but the first "#"
    // separates position from variable.
    tokens.append(u("260_") + QString(20, u'甲') + u'#' + QString(20, u'乙') + u'#');
    for (const QString& token : tokens) EXPECT_EQ(recoded(token), token);
}

// A token that stops early is still decoded, and the parts it does not reach are empty or null.
// Readers can therefore not take a successful decode as proof that the fields are there. Recoding
// is not tried here.
TEST(ValuePayloads, ShortTokensReadEmptyFields) {
    const p::Indicator bare = *p::decode_indicator(u("059"));
    EXPECT_TRUE(bare.head.offset.isNull());
    // The list of fields keeps the length the code calls for: the missing field of 059 is one
    // empty string and not an empty list. Likewise "0930D0200.0" gives 020, the cut-off 0.0 and an
    // empty third field.
    EXPECT_EQ(bare.fields, QStringList{QString()});
    EXPECT_FALSE(bare.names);
    EXPECT_EQ(p::decode_indicator(u("0610D01"))->fields, (QStringList{"01", ""}));
    EXPECT_EQ(p::decode_indicator(u("0930D0200.0"))->fields, (QStringList{"020", "0.0", ""}));
    EXPECT_FALSE(p::decode_indicator(u("0600D01"))->exponential);

    EXPECT_EQ(p::decode_investor_days(u("054外"))->investor, u("外"));
    EXPECT_TRUE(p::decode_investor_days(u("054外"))->days.isEmpty());
    EXPECT_TRUE(p::decode_variable_ref(u("028"))->declared.isEmpty());
    const p::RoundRef round = *p::decode_round_ref(u("02910"));
    EXPECT_EQ(round.number, u("10"));
    EXPECT_TRUE(round.decimals.isEmpty());
    EXPECT_TRUE(p::decode_variable_groups(u("096"))->groups.isEmpty());
    // Unlike indicator fields, groups are as many as the text holds, and a trailing half group is
    // kept: "001" is read as "00" and "1".
    EXPECT_EQ(p::decode_variable_groups(u("096001"))->groups, (QStringList{"00", "1"}));
    EXPECT_TRUE(p::decode_concentration_level(u("1560A"))->level.isEmpty());
    const p::BarDistanceLetters distance = *p::decode_bar_distance_letters(u("1640Aa"));
    EXPECT_EQ(distance.first, u'a');
    EXPECT_TRUE(distance.second.isNull());
    const p::RangeRankRecord rank = *p::decode_range_rank_record(u("1870A進出"));
    EXPECT_EQ(rank.item, u("進出"));
    EXPECT_TRUE(rank.bars.isEmpty());
    EXPECT_TRUE(rank.keep.isEmpty());
    const p::SupportLineFlags flags = *p::decode_support_line_flags(u("2010A1"));
    EXPECT_EQ(flags.flags[0], u'1');
    EXPECT_TRUE(flags.flags[1].isNull());
    EXPECT_EQ(p::decode_consolidation_fields(u("2020D04"))->cells, (std::array<QString, 3>{"04", "", ""}));
    EXPECT_TRUE(p::decode_revenue_figure(u("2041C"))->figure.isEmpty());
    const p::MoneyFlow flow = *p::decode_money_flow(u("2090D"));
    EXPECT_TRUE(flow.variant.isNull());
    EXPECT_TRUE(flow.bars.isEmpty());
    EXPECT_EQ(p::decode_history_ref(u("260前"))->position, u("前"));
    // Without a closing "#" the declared position takes the rest of the token, which leaves the
    // variable empty.
    EXPECT_EQ(p::decode_history_ref(u("260_天數"))->position, u("_天數"));
    EXPECT_TRUE(p::decode_history_ref(u("260_天數"))->variable.isEmpty());
}

// Fields are read at their places however long the token: what follows a field is not part of it.
TEST(ValuePayloads, FieldsEndAtTheirPlaces) {
    // The cut is made by width and not by meaning, so the value itself can change: eleven digits
    // lose their last, 1000 is read as 100, and below -100 is read as -10. The encoder tests
    // refuse payloads of such lengths for this reason.
    EXPECT_EQ(p::decode_investor_days(u("054外資12345678901"))->days, u("1234567890"));
    EXPECT_EQ(p::decode_variable_ref(u("0281000"))->number, u("100"));
    // The place holds 20 characters, so the "#" in the 21st is lost and the name comes back
    // without its mark.
    EXPECT_EQ(p::decode_variable_ref(u("028") + QString(20, u'名') + u'#')->declared, QString(20, u'名'));
    EXPECT_EQ(p::decode_round_ref(u("029###2[") + QString(20, u'名') + u'#')->declared, QString(20, u'名'));
    EXPECT_EQ(p::decode_concentration_level(u("1560A-100"))->level, u("-10"));
    EXPECT_EQ(p::decode_revenue_figure(u("2041C月營收_去年同月比較%%"))->figure, u("月營收_去年同月比較%"));
    // Sixty zeros would be 30 groups, but the list is cut at 50 characters, which leaves 25.
    EXPECT_EQ(p::decode_variable_groups(u("096") + QString(60, u'0'))->groups.size(), 25);
    // A name counts only once its "#" closes it, so the unfinished b is dropped.
    EXPECT_EQ(p::decode_variable_groups(u("096 00##[a#b"))->names, QStringList{"a#"});
}

TEST(ValuePayloads, TokensOfAnotherFamilyAreRefused) {
    // The result types differ, so each lambda reduces its decoder to the error kind, which lets
    // one loop drive them. The order has to match the tokens in own below.
    const std::function<ErrorKind(const QString&)> decoders[] = {
        [](const QString& t) { return p::decode_indicator(t).kind(); },
        [](const QString& t) { return p::decode_investor_days(t).kind(); },
        [](const QString& t) { return p::decode_variable_ref(t).kind(); },
        [](const QString& t) { return p::decode_round_ref(t).kind(); },
        [](const QString& t) { return p::decode_variable_groups(t).kind(); },
        [](const QString& t) { return p::decode_concentration_level(t).kind(); },
        [](const QString& t) { return p::decode_bar_distance_letters(t).kind(); },
        [](const QString& t) { return p::decode_range_rank_record(t).kind(); },
        [](const QString& t) { return p::decode_support_line_flags(t).kind(); },
        [](const QString& t) { return p::decode_consolidation_fields(t).kind(); },
        [](const QString& t) { return p::decode_revenue_figure(t).kind(); },
        [](const QString& t) { return p::decode_money_flow(t).kind(); },
        [](const QString& t) { return p::decode_history_ref(t).kind(); },
    };
    // Each decoder's own family is the next one's foreign token.
    const char* const own[] = {"0590D10",     "054外資10", "028100",  "0291002",  "09601",
                               "1560A0",      "1640Aab",   "1870A",   "2010A001", "2020D040008010",
                               "2041C月營收", "2090D1014", "260前1Va"};
    const int count = int(std::size(decoders));
    // Decoder i gets the token at i + 1, and the last one wraps round to the first. This works
    // only while both arrays have the same length and neighbouring entries are of different
    // families. The remaining texts are two with other codes, one without digits and one shorter
    // than a code.
    for (int i = 0; i < count; ++i) {
        for (const QString& token : {u(own[(i + 1) % count]), u("0340D"), u("0910D"), u("abc"), u("05")}) {
            EXPECT_EQ(decoders[i](token), ErrorKind::InvalidArgument) << i << " " << token.toStdString();
        }
    }
}

TEST(ValuePayloads, EncodingRefusesWhatWouldNotComeBack) {
    // Offset 0 and letter A, a head that is fine in itself, so that the rows using it are refused
    // for the part they name. The lambdas capture it by value.
    const p::BarHead day{u'0', u'A'};
    const struct {
        const char* what;
        std::function<Result<Token>()> encode;
    } cases[] = {
        {"an investor of one character",
         [] {
             // Nothing marks the end of the investor, so 外 with 10 would be written "054外10" and
             // read back as the investor 外1 with 0 days.
             return p::encode(fn::InstitutionalRange, p::InvestorDays{u("外"), u("10")});
         }},
        {"days longer than their place",
         [] {
             return p::encode(fn::InstitutionalRange, p::InvestorDays{u("外資"), QString(11, u'1')});
         }},
        {"a separator in the days",
         [] {
             return p::encode(fn::InstitutionalRange, p::InvestorDays{u("外資"), u("1|0")});
         }},
        {"a number and a name",
         [] {
             return p::encode(fn::Int, p::VariableRef{u("100"), u("a#")});
         }},
        {"a number that is none",
         [] {
             return p::encode(fn::Abs, p::VariableRef{u("1x0"), QString()});
         }},
        {"a name read as a number",
         [] {
             // The name would be written as "123" after the code, and digits in that place are
             // read as the number, so the value would return in the other member.
             return p::encode(fn::Sqr, p::VariableRef{QString(), u("123")});
         }},
        {"a name longer than its place",
         [] {
             return p::encode(fn::Int, p::VariableRef{QString(), QString(20, u'n') + u'#'});
         }},
        {"a name without decimals",
         [] {
             return p::encode(fn::Round, p::RoundRef{QString(), QString(), u("a#")});
         }},
        {"a short number before the decimals",
         [] {
             // The number has no padding, so 10 with 2 decimals would be written "102" and read
             // back as the number 102 without decimals.
             return p::encode(fn::Round, p::RoundRef{u("10"), u("2"), {}});
         }},
        {"two decimal digits",
         [] {
             return p::encode(fn::Round, p::RoundRef{u("100"), u("12"), {}});
         }},
        {"a name and a number",
         [] {
             return p::encode(fn::Round, p::RoundRef{u("100"), u("2"), u("a#")});
         }},
        {"a declared group without its name",
         [] {
             return p::encode(fn::Max, p::VariableGroups{{"00", "##"}, {}});
         }},
        {"a name too many",
         [] {
             return p::encode(fn::Max, p::VariableGroups{{"##"}, QStringList{"a#", "b#"}});
         }},
        {"a name without its \"#\"",
         [] {
             // Names are separated by their closing "#", so one without it would be dropped on
             // reading.
             return p::encode(fn::Min, p::VariableGroups{{"##"}, QStringList{"a"}});
         }},
        {"a short group before another",
         [] {
             // Groups are cut every two characters, so "0" and "01" would run together as "001"
             // and come back as "00" and "1". Only the last group could be short without shifting
             // another.
             return p::encode(fn::Min, p::VariableGroups{{"0", "01"}, {}});
         }},
        {"a list longer than its place",
         [] {
             return p::encode(fn::Min, p::VariableGroups{QStringList(26, u("00")), {}});
         }},
        {"a blank the list loses",
         [] {
             return p::encode(fn::Min, p::VariableGroups{{"00", "1 "}, {}});
         }},
        {"a level wider than its place",
         [day] {
             return p::encode(fn::Concentration, p::ConcentrationLevel{day, u("-100")});
         }},
        {"a level without a period letter",
         [] {
             return p::encode(fn::Concentration, p::ConcentrationLevel{{u'0', QChar()}, u("1")});
         }},
        {"a second letter without a first",
         [day] {
             // Both letters have fixed places without a filler, so the lone b would land in the
             // first place and come back as the first letter.
             return p::encode(fn::BarDistance, p::BarDistanceLetters{day, QChar(), u'b'});
         }},
        {"an item longer than its place",
         [] { return p::encode(fn::RangeRank, record(u("自營商買賣超超"), u("40"), u("5"))); }},
        {"a count ending in a blank", [] { return p::encode(fn::RangeRank, record(u("收盤價"), u("40 "), u("5"))); }},
        {"a keep count longer than its place",
         [] { return p::encode(fn::RangeRank, record(u("收盤價"), u("40"), QString(11, u'1'))); }},
        {"a flag after a missing one",
         [day] {
             return p::encode(fn::SupportPressure, p::SupportLineFlags{day, {u'1', QChar(), u'1'}});
         }},
        {"a cell of four digits",
         [day] {
             return p::encode(fn::ConsolidationBoxes, p::ConsolidationFields{day, {"1000", "8", "10"}});
         }},
        {"a cell of two characters",
         [day] {
             return p::encode(fn::ConsolidationBoxes, p::ConsolidationFields{day, {"Va", "8", "10"}});
         }},
        {"a figure longer than its place",
         [day] {
             // The place holds eleven characters, the length of 月營收_去年同月比較%, so a twelfth would be
             // cut off on reading.
             return p::encode(fn::MonthlyRevenue, p::RevenueFigure{day, QString(12, u'月')});
         }},
        {"a bar count without its variant",
         [day] {
             // With the variant left out, the padded count "014" would move up one place and be
             // read as variant 0 with bars 14.
             return p::encode(fn::Mfi, p::MoneyFlow{day, QChar(), u("14"), {}});
         }},
        {"a bar count wider than its place",
         [day] {
             return p::encode(fn::Mfi, p::MoneyFlow{day, u'1', u("1000"), {}});
         }},
        {"a named bar count without its name",
         [day] {
             return p::encode(fn::Mfi, p::MoneyFlow{day, u'1', u("#"), {}});
         }},
        {"a declared position without \"#\"",
         [] {
             return p::encode(fn::HistoryVariable, p::HistoryRef{u("_天數"), u("Va")});
         }},
        {"a declared position with two \"#\"",
         [] {
             // Reading ends the position at the first "#", so "_a#b#" followed by Va would come
             // back as the position "_a#" and the variable "b#Va".
             return p::encode(fn::HistoryVariable, p::HistoryRef{u("_a#b#"), u("Va")});
         }},
        {"a position of three characters",
         [] {
             // The position has two places, so "前12" followed by Va would be read as 前1 and the
             // variable 2Va.
             return p::encode(fn::HistoryVariable, p::HistoryRef{u("前12"), u("Va")});
         }},
        {"a code of another family",
         [day] {
             // The payload is well formed, but its type does not fit the code it is passed with.
             // The encoder has to compare the two, because the caller chooses them separately.
             return p::encode(fn::ClosePrice, p::ConcentrationLevel{day, u("1")});
         }},
    };
    for (const auto& c : cases) {
        // The encoding runs here, row by row, so each outcome is reported with the description of
        // its own row.
        const Result<Token> t = c.encode();
        EXPECT_FALSE(t.ok()) << c.what << ": " << (t.ok() ? t->toStdString() : "");
        EXPECT_EQ(t.kind(), ErrorKind::InvalidArgument) << c.what;
    }
}

TEST(ValuePayloads, EncodingPadsAsTheCatalogueWrites) {
    // The Result is stored in the row, so the encoders have run by the time the loop starts. In
    // the consolidation row 40 and 8 are filled up to "040" and "008", while "010" already has its
    // three digits and stays as it is. The range record pads with blanks on the right instead, and
    // its last field, the count to keep, gets none.
    const struct {
        Result<Token> token;
        const char* expected;
    } cases[] = {
        {p::encode(fn::RangeRank, record(u("進出貨量"), u("40"), u("5"))), "1870A進出貨量  40    10             05"},
        {p::encode(fn::ConsolidationBoxes, p::ConsolidationFields{{u'0', u'D'}, {"40", "8", "010"}}), "2020D040008010"},
        {p::encode(fn::Mfi, p::MoneyFlow{{u'0', u'D'}, u'1', u("14"), {}}), "2090D1014"},
        {p::encode(fn::Mfi, p::MoneyFlow{{u'#', u'D'}, u'2', u("Va"), QStringList{"p"}}), "209#D2Va [p"},
        {p::encode(fn::Round, p::RoundRef{QString(), u("2"), u("abc#")}), "029###2[abc#"},
    };
    for (const auto& c : cases) {
        // Ends the test at the first failed encoding, because the comparison below dereferences
        // the Result.
        ASSERT_TRUE(c.token.ok()) << c.expected << ": " << c.token.error().toStdString();
        EXPECT_EQ(*c.token, u(c.expected));
    }
}

}  // namespace
}  // namespace kavo
