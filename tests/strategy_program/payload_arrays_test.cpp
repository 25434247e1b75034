/*
 * Checks the codec of the array tokens, where a three-digit function code is followed by fields
 * found by position, not by separators. The fields_of overloads flatten each decoded struct to one
 * string, decoded_fields picks the decoder from the token's code, and expect_fields_and_recode
 * adds payload::recode, so the table tests compare plain text in both directions. Other tests
 * start from structs and check the token payload::encode builds, its padding, and its refusals
 * with ErrorKind::InvalidArgument. The tests share no state; a new array family needs a fields_of
 * overload, a case in decoded_fields and a row in the decoder table.
 */
#include "strategy/program/payload_arrays.h"

#include "strategy/program/token_payload.h"

#include <functional>
#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

using kavo::ErrorKind;
using kavo::PayloadFamily;
using kavo::Result;
using kavo::Token;
namespace fn = kavo::fn;
namespace payload = kavo::payload;

// A null QChar stands for a character the token did not have. It must become an empty string here,
// because QString(QChar()) is one character long and would never equal an empty field.
QString ch(QChar c) { return c.isNull() ? QString() : QString(c); }

// The fields of a decoded payload in the order the token holds them, "/" between list entries.
QString fields_of(const payload::ArrayLoad& p) {
    // An empty list joins to nothing, so a series without parameters shows as two bars in a row:
    // 0|D|03||收盤價|01. A list holding one empty entry would look the same here.
    return QStringList{ch(p.head.offset), ch(p.head.letter), p.series, p.parameters.join(u'/'), p.name, p.outputs.join(u'/')}.join(u'|');
}
QString fields_of(const payload::ArrayCell& p) { return QStringList{p.array, p.cell}.join(u'|'); }
QString fields_of(const payload::ArraySortRecord& p) {
    // The cells come before the array because the sort token is laid out that way: 19200125001D3
    // reads as 001, 250, 01, D, 3.
    return QStringList{p.first, p.last, p.array, ch(p.direction), p.index_array}.join(u'|');
}
QString fields_of(const payload::ArrayRangeOperation& p) {
    // The kind decides how the operand is read: after N comes a value such as 1, after A the
    // number of an array, so A10 is array 10.
    return QStringList{p.array, p.first, p.last, ch(p.operation), ch(p.operand_kind), p.operand}.join(u'|');
}
QString fields_of(const payload::ArrayRange& p) { return QStringList{p.array, p.first, p.last}.join(u'|'); }
QString fields_of(const payload::ArrayShiftRecord& p) {
    return QStringList{p.array, ch(p.direction), p.count, p.fill}.join(u'|');
}
QString fields_of(const payload::ArrayRangeValue& p) { return QStringList{p.array, p.first, p.last, p.value}.join(u'|'); }
// Two codes share this struct and differ in the length of the list: the cross has four entries and
// so three slashes, the divergence six entries and five slashes.
QString fields_of(const payload::ArrayPairFields& p) { return QStringList{p.a, p.b, p.fields.join(u'/')}.join(u'|'); }
QString fields_of(const payload::ArrayPoints& p) {
    return QStringList{p.source, p.index_array, p.first, p.last, p.level}.join(u'|');
}

// The token decoded by the decoder of its code's family, as fields.
Result<QString> decoded_fields(const QString& token) {
    // One generic lambda serves every decoder's result type; overload resolution on *p picks the
    // matching fields_of. A failure is passed on with its own kind and message.
    auto as_fields = [](const auto& p) -> Result<QString> {
        if (!p) return p.failure();
        return fields_of(*p);
    };
    const std::optional<int> code = kavo::function_code(token);
    // A token without a readable code is treated as Unused, so it lands in the default case and
    // fails instead of reaching a decoder.
    switch (code ? kavo::payload_family(*code) : PayloadFamily::Unused) {
    case PayloadFamily::ArrayLoad: return as_fields(payload::decode_array_load(token));
    case PayloadFamily::ArrayCell: return as_fields(payload::decode_array_cell(token));
    case PayloadFamily::ArraySortRecord: return as_fields(payload::decode_array_sort_record(token));
    case PayloadFamily::ArrayRangeOperation: return as_fields(payload::decode_array_range_operation(token));
    case PayloadFamily::ArrayRange: return as_fields(payload::decode_array_range(token));
    case PayloadFamily::ArrayShiftRecord: return as_fields(payload::decode_array_shift_record(token));
    case PayloadFamily::ArrayRangeValue: return as_fields(payload::decode_array_range_value(token));
    case PayloadFamily::ArrayPairFields: return as_fields(payload::decode_array_pair_fields(token));
    case PayloadFamily::ArrayPoints: return as_fields(payload::decode_array_points(token));
    default: return kavo::fail(QStringLiteral("no array family"));
    }
}

// The ASSERT lines return from this helper only, so a caller's loop goes on with its next token
// after a failure. They also keep *p and *back from being read on a failed result. The trace names
// the token, as one test calls this for many.
void expect_fields_and_recode(const QString& token, const QString& expected) {
    SCOPED_TRACE(token.toStdString());
    const Result<QString> p = decoded_fields(token);
    ASSERT_TRUE(p.ok()) << p.error().toStdString();
    EXPECT_EQ(*p, expected);
    const Result<Token> back = payload::recode(token);
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    EXPECT_EQ(*back, token);
}

template <class... Text>
QString cat(const Text&... texts) {
    // The comma fold appends from left to right, so QString, QChar and char16_t literals can be
    // mixed in one call without converting each of them.
    QString text;
    (text.append(texts), ...);
    return text;
}

// Pads with zeros on the left, so digits(3, 2) is 03. A number wider than the field is kept whole,
// not cut: rightJustified truncates only when asked to.
QString digits(int n, int width) { return QString::number(n).rightJustified(width, u'0'); }

// The tokens the catalogue (and the installation's demo program) writes for every code.
TEST(ArrayPayloads, CatalogueTokensReadTheirFieldsAndComeBack) {
    // Both texts are UTF-16 literals, so each Chinese character used here counts as one unit, the
    // same unit the field widths are measured in.
    struct Case {
        const char16_t* token;
        const char16_t* fields;
    };
    // In a load token the series, its parameters and the name share a record of 20 characters.
    // 1900I23012026009MACD with five blanks splits into code 190, head 0 and I, series 23,
    // parameters 012, 026 and 009, and a name of nine places; then the outputs 03 and 04 follow.
    // The row with the 18-character name fills the record exactly and has no blank. In the
    // four-character fields the blanks after the text are dropped on reading while those before it
    // stay, as in " 901". Blanks leading a range value stay too.
    const Case cases[] = {
        {u"1900D03收盤價               01", u"0|D|03||收盤價|01"},
        {u"1900D22009KD             010200", u"0|D|22|009|KD|01/02/00"},
        {u"1900I23012026009MACD     0304", u"0|I|23|012/026/009|MACD|03/04"},
        {u"1900A24010006MTM         0506", u"0|A|24|010/006|MTM|05/06"},
        {u"1900M35量能#               07", u"0|M|35||量能#|07"},
        {u"1900B35一二三四五六七八九十一二三四五六七八08", u"0|B|35||一二三四五六七八九十一二三四五六七八|08"},
        {u"1910312", u"03|12"},
        {u"19103901", u"03|901"},
        {u"19102250", u"02|250"},
        {u"19200125001D", u"001|250|01|D|"},
        {u"19200125001D3", u"001|250|01|D|3"},
        {u"19290192610A10", u"901|926|10|A|10"},
        {u"19301001250+N1", u"01|001|250|+|N|1"},
        {u"19301001250-N9999902", u"01|001|250|-|N|9999902"},
        {u"19301001250*A2", u"01|001|250|*|A|2"},
        {u"19310901926/A10", u"10|901|926|/|A|10"},
        {u"19401001010", u"01|001|010"},
        {u"19401926250", u"01|926|250"},
        {u"19601231250", u"01|231|250"},
        {u"19502R0010", u"02|R|001|0"},
        {u"19510L9029999926", u"10|L|902|9999926"},
        {u"197010012500.5", u"01|001|250|0.5"},
        {u"197019019269999901", u"01|901|926|9999901"},
        {u"241030050002.5", u"03|005|000|2.5"},
        {u"241039020009999903", u"03|902|000|9999903"},
        {u"2410100500010", u"01|005|000|10"},
        {u"2610300190110", u"03|001|901|10"},
        {u"261030019019999902", u"03|001|901|9999902"},
        {u"26101001250         5", u"01|001|250|         5"},
        {u"263030012500.5", u"03|001|250|0.5"},
        {u"2640390292610", u"03|902|926|10"},
        {u"19801021   -1  0   0   ", u"01|02|1/-1/0/0"},
        {u"19802030001000200030004", u"02|03|0001/0002/0003/0004"},
        {u"1980910 901  -1 926 900", u"09|10| 901/  -1/ 926/ 900"},
        {u"19901021   20  1   -1  0   5   ", u"01|02|1/20/1/-1/0/5"},
        {u"2000102001250004", u"01|02|001|250|004"},
        {u"2001000001902926", u"10|00|001|902|926"},
    };
    for (const Case& c : cases) expect_fields_and_recode(QString::fromUtf16(c.token), QString::fromUtf16(c.fields));
}

// The divergence dialog never asks the step, so the catalogue writes it blank, and the blanks stay.
TEST(ArrayPayloads, DivergenceWithTheBlankStepTheCatalogueWritesComesBack) {
    // After the arrays 01 and 02 come six fields of four characters: 0001, 250, 1, -1, 0 and four
    // blanks. The blank one reads as an empty entry, which is why the expected text ends in a
    // slash, and encoding must write the four blanks again.
    const QString token = QStringLiteral("19901020001") + QStringLiteral("250 1   -1  0   ") + QString(4, u' ');
    expect_fields_and_recode(token, QStringLiteral("01|02|0001/250/1/-1/0/"));
}

// Every array, and cells and values across their ranges and variable codes, as the catalogue
// formats them.
TEST(ArrayPayloads, GeneratedFieldsComeBackAcrossTheirRanges) {
    // One-digit and two-digit cells are in the list so that the zero padding to three places is
    // exercised as well as full-width numbers.
    const int cells[] = {0, 1, 99, 125, 250, 900, 901, 913, 926};
    // The last value has ten characters, the widest a range value may be; the refusal test below
    // tries eleven.
    const QString values[] = {QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("-0.25"), QStringLiteral("1E+07"),
                              QStringLiteral("9999901"), QStringLiteral("9999926"), QStringLiteral("1234567890")};
    for (int array = 1; array <= 10; ++array) {
        const QString a = digits(array, 2);
        const QString n = QString::number(array);
        for (int cell : cells) {
            const QString c = digits(cell, 3);
            // The cell ends its token, so nothing after it depends on its width and it can stand
            // without zeros: array 3 and cell 5 give 035 after the code.
            const QString bare = QString::number(cell);
            expect_fields_and_recode(cat(kavo::code_text(fn::ArrayValue), a, bare), cat(a, u'|', bare));
            for (int code : {fn::ArraySum, fn::ArrayRank}) expect_fields_and_recode(cat(kavo::code_text(code), a, c, u"250"), cat(a, u'|', c, u"|250"));
            // The index array comes last and is written without a zero, as 3 or 10, while the
            // array before the direction always takes two digits.
            expect_fields_and_recode(cat(kavo::code_text(fn::ArraySort), u"001", c, a, u"A", n), cat(u"001|", c, u'|', a, u"|A|", n));
            expect_fields_and_recode(cat(kavo::code_text(fn::ArrayTurningPoints), a, u"00", c, c, u"004"), cat(a, u"|00|", c, u'|', c, u"|004"));
            for (const QString& v : values) {
                // These five codes share one layout, with the value running to the end of the
                // token. Cell 5 of array 3 with -0.25 gives 03005000-0.25 after the code.
                for (int code : {fn::ArrayFill, fn::SetArrayCell, fn::ArrayMean, fn::ArrayEma, fn::ArrayStdDev})
                    expect_fields_and_recode(cat(kavo::code_text(code), a, c, u"000", v), cat(a, u'|', c, u"|000|", v));
                expect_fields_and_recode(cat(kavo::code_text(fn::ArrayShift), a, u"L", c, v), cat(a, u"|L|", c, u'|', v));
                expect_fields_and_recode(cat(kavo::code_text(fn::ArrayArithmetic), a, c, c, u"/N", v), cat(a, u'|', c, u'|', c, u"|/|N|", v));
            }
        }
        // Every series of the load dialog, with the parameters it takes.
        const QChar letter(u'A' + array - 1);
        // The letter goes with the array number, A for 1 up to J for 10, so each array runs
        // through all the series under a different letter.
        for (int series = 0; series <= 35; ++series) {
            // The tests for 23 and 24 must come before the range 20 to 33, which contains both and
            // would give them one parameter.
            const int count = series == 23 ? 3 : series == 24 ? 2 : series >= 20 && series <= 33 ? 1 : 0;
            QStringList parameters;
            // Gives 003, 010 and 017, which differ from one another, so that parameters read in
            // the wrong order or from the wrong place show up.
            for (int i = 0; i < count; ++i) parameters << digits(3 + 7 * i, 3);
            // For series 23 the record is 23003010017名稱, 13 characters, and the padding below adds
            // seven blanks to reach 20. Without them the output array would be read as part of the
            // name.
            const QString record = cat(digits(series, 2), parameters.join(QString()), u"名稱");
            expect_fields_and_recode(cat(kavo::code_text(fn::LoadArray), u"0", letter, record.leftJustified(20, u' '), a),
                                    cat(u"0|", letter, u'|', digits(series, 2), u'|', parameters.join(u'/'), u"|名稱|", a));
        }
    }
}

// Writers hand the answers over unpadded; the codec pads as the catalogue does.
TEST(ArrayPayloads, EncodingPadsTheRecordAndTheFourCharacterFields) {
    struct Case {
        // A function rather than a struct, because the payload types differ; encoding runs in the
        // loop below, under the trace of its own case.
        std::function<Result<Token>()> encode;
        QString token;
    };
    // The padding is what is left of the 20-character record: 22009KD takes seven characters, so
    // 13 blanks come before the outputs 01, 02 and 00.
    const Case cases[] = {
        {[] { return payload::encode(fn::LoadArray, payload::ArrayLoad{{u'0', u'D'}, QStringLiteral("03"), {}, QStringLiteral("收盤價"), {QStringLiteral("01")}}); },
         QStringLiteral("1900D03收盤價") + QString(15, u' ') + QStringLiteral("01")},
        {[] {
             return payload::encode(fn::LoadArray, payload::ArrayLoad{{u'0', u'D'}, QStringLiteral("22"), {QStringLiteral("009")},
                                                                      QStringLiteral("KD"), {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("00")}});
         },
         QStringLiteral("1900D22009KD") + QString(13, u' ') + QStringLiteral("010200")},
        // Without outputs the record ends the token, as the short tokens the readers take do.
        {[] { return payload::encode(fn::LoadArray, payload::ArrayLoad{{u'0', u'D'}, QStringLiteral("03"), {}, QStringLiteral("收盤價"), {}}); },
         QStringLiteral("1900D03收盤價")},
        {[] { return payload::encode(fn::ArrayCross, payload::ArrayPairFields{QStringLiteral("01"), QStringLiteral("02"), {QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("0")}}); },
         QStringLiteral("1980102") + QStringLiteral("1   -1  0   0   ")},
        {[] {
             // The last field is an empty QString and still takes four blanks, so the six fields
             // fill 24 characters after the two arrays.
             return payload::encode(fn::ArrayDivergence, payload::ArrayPairFields{QStringLiteral("01"), QStringLiteral("02"),
                                                                                   {QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("0"), QString()}});
         },
         QStringLiteral("1990102") + QStringLiteral("1   20  1   -1  0   ") + QString(4, u' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        const Result<Token> t = c.encode();
        // This ASSERT stands in the test itself, so a failed case ends the test and the cases
        // after it do not run.
        ASSERT_TRUE(t.ok()) << t.error().toStdString();
        EXPECT_EQ(*t, c.token);
    }
}

// A token cut short reads the fields it still has, and an empty field for the rest.
TEST(ArrayPayloads, ShortTokensReadWhatTheyHaveAndEmptyFieldsAfter) {
    struct Case {
        const char16_t* token;
        // Counted from the start of the token, so the three characters of the code are included.
        int length;
        const char16_t* fields;
    };
    // A field cut in the middle keeps the part it has. 1900D2301202 gives series 23, then 012, 02
    // and an empty third parameter, because the series fixes how many entries there are. The pair
    // fields keep their count too: 1990102 has nothing after the arrays and still reads six empty
    // entries, shown as five slashes. Outputs have no fixed count, so a missing one adds no entry,
    // and half of one stays as 0.
    const Case cases[] = {
        {u"1900D03收盤價               01", 3, u"|||||"},
        {u"1900D03收盤價               01", 5, u"0|D||||"},
        {u"1900D03收盤價               01", 20, u"0|D|03||收盤價|"},
        {u"1900D03收盤價               01", 26, u"0|D|03||收盤價|0"},
        {u"1900D23012026009MACD     0304", 12, u"0|D|23|012/02/||"},
        {u"1900D23012026009MACD     0304", 28, u"0|D|23|012/026/009|MACD|03/0"},
        {u"19103901", 6, u"03|9"},
        {u"19200125001D3", 11, u"001|250|01||"},
        {u"19301001250+N1", 10, u"01|001|25|||"},
        {u"19301001250+N1", 13, u"01|001|250|+|N|"},
        {u"19502R0010", 7, u"02|R|0|"},
        {u"19401001010", 4, u"0||"},
        {u"241030050002.5", 11, u"03|005|000|"},
        {u"19801021   -1  0   0   ", 13, u"01|02|1/-1//"},
        {u"19901021   20  1   -1  0   5   ", 7, u"01|02|/////"},
        {u"2000102001250004", 15, u"01|02|001|250|00"},
    };
    for (const Case& c : cases) {
        const QString token = QString::fromUtf16(c.token).left(c.length);
        SCOPED_TRACE(token.toStdString());
        const Result<QString> p = decoded_fields(token);
        ASSERT_TRUE(p.ok()) << p.error().toStdString();
        EXPECT_EQ(*p, QString::fromUtf16(c.fields));
    }
}

// Where no padding is the codec's, a token cut anywhere comes back as it was.
TEST(ArrayPayloads, CutTokensOfFixedFieldsComeBackAsTheyWere) {
    // Load tokens are left out because a cut among the blanks does not survive: the blanks are
    // dropped from the name on reading, and a record without outputs is written without padding.
    // The pair fields are left out as well, since encoding fills them up to four characters.
    for (const char16_t* full : {u"19103901", u"19200125001D3", u"19301001250+N9999902", u"19301001250*A10", u"19401926250",
                                 u"19510L9029999926", u"197019019269999901", u"241039020009999903", u"26101001250         5",
                                 u"2001000001902926"}) {
        const QString token = QString::fromUtf16(full);
        // Three is the shortest length that still holds a whole code. The lengths in between stop
        // inside fields as well as between them, so partial fields must be written back unpadded.
        for (qsizetype n = 3; n <= token.size(); ++n) {
            SCOPED_TRACE(token.left(n).toStdString());
            const Result<Token> back = payload::recode(token.left(n));
            ASSERT_TRUE(back.ok()) << back.error().toStdString();
            EXPECT_EQ(*back, token.left(n));
        }
    }
}

// Each decoder takes the codes of its own family and refuses every other code, by kind.
TEST(ArrayPayloads, EachDecoderRefusesTheTokensOfOtherFamilies) {
    struct Decoder {
        PayloadFamily family;
        std::function<Result<QString>(const QString&)> decode;
    };
    // Wraps a decoder so that decoders with different result types fit in one table. The decoder
    // is captured by value, since the returned lambda outlives the parameter it came from.
    auto of = [](auto decode) {
        return [decode](const QString& token) -> Result<QString> {
            const auto p = decode(token);
            if (!p) return p.failure();
            return fields_of(*p);
        };
    };
    // Each row ties a family to its decoder, in step with the switch in decoded_fields.
    const Decoder decoders[] = {
        {PayloadFamily::ArrayLoad, of(payload::decode_array_load)},
        {PayloadFamily::ArrayCell, of(payload::decode_array_cell)},
        {PayloadFamily::ArraySortRecord, of(payload::decode_array_sort_record)},
        {PayloadFamily::ArrayRangeOperation, of(payload::decode_array_range_operation)},
        {PayloadFamily::ArrayRange, of(payload::decode_array_range)},
        {PayloadFamily::ArrayShiftRecord, of(payload::decode_array_shift_record)},
        {PayloadFamily::ArrayRangeValue, of(payload::decode_array_range_value)},
        {PayloadFamily::ArrayPairFields, of(payload::decode_array_pair_fields)},
        {PayloadFamily::ArrayPoints, of(payload::decode_array_points)},
    };
    for (const Decoder& d : decoders) {
        for (const kavo::FunctionCodeInfo& row : kavo::kFunctionCodes) {
            // One tail serves all codes because decoding splits by position and does not judge the
            // contents. The sort decoder, for instance, takes 010 and 200 as cells and 12 as the
            // array. Success therefore depends on the code alone.
            const Result<QString> p = d.decode(kavo::code_text(row.code) + QStringLiteral("0102001250+N1"));
            EXPECT_EQ(p.ok(), row.family == d.family) << row.code << " " << kavo::kPayloadFamilies[int(d.family)].name;
            if (!p.ok()) { EXPECT_EQ(p.kind(), ErrorKind::InvalidArgument) << row.code; }
        }
        // None of these starts with three digits, so there is no code to look up, and the decoder
        // must refuse them with the same kind as a code of another family.
        for (const char16_t* bad : {u"", u"19", u"abc0102001250"}) {
            const Result<QString> p = d.decode(QString::fromUtf16(bad));
            EXPECT_FALSE(p.ok());
            EXPECT_EQ(p.kind(), ErrorKind::InvalidArgument);
        }
    }
}

// Fields have no separators, so a short one in the middle moves everything after it. Array 1 with
// cells 001 and 250 would be written 1001250 and read back as array 10, cells 012 and 50. Encoding
// has to refuse such a struct instead of writing a token that means something else.
TEST(ArrayPayloads, EncodingRefusesWhatWouldNotComeBack) {
    using payload::encode;
    const QString a01 = QStringLiteral("01");
    const QString c001 = QStringLiteral("001");
    const QString c250 = QStringLiteral("250");
    const payload::BarHead head{u'0', u'D'};
    struct Case {
        // Shown when a case fails, as the function itself cannot be printed.
        const char* what;
        // The lambdas capture the locals above by reference, so they may run only inside this
        // test, as the loop below does.
        std::function<Result<Token>()> encode;
    };
    // The load cases follow from the shared record. Series 23 with only 012 and 026 would have MAC
    // of MACD read as its third parameter, and 9 before 均價 would be read as the parameter 9均價.
    // Series 35 with 19 letters makes 21 characters, one more than the record holds. A blank at
    // the end of a name could not be told from padding.
    const Case cases[] = {
        {"an array of three characters", [&] { return encode(fn::ArraySum, payload::ArrayRange{QStringLiteral("001"), c001, c250}); }},
        {"a one-digit array before the cells", [&] { return encode(fn::ArraySum, payload::ArrayRange{QStringLiteral("1"), c001, c250}); }},
        {"an empty first cell before the last", [&] { return encode(fn::ArrayRank, payload::ArrayRange{a01, QString(), c250}); }},
        {"a cell of four digits", [&] { return encode(fn::ArrayValue, payload::ArrayCell{a01, QStringLiteral("1000")}); }},
        {"a value wider than it is read", [&] { return encode(fn::ArrayFill, payload::ArrayRangeValue{a01, c001, c250, QStringLiteral("12345678901")}); }},
        {"a line separator in a value", [&] { return encode(fn::ArrayMean, payload::ArrayRangeValue{a01, c001, c250, QStringLiteral("1|2")}); }},
        {"a file separator in a fill", [&] { return encode(fn::ArrayShift, payload::ArrayShiftRecord{a01, u'R', c001, QStringLiteral("1~")}); }},
        {"an index array without a direction", [&] { return encode(fn::ArraySort, payload::ArraySortRecord{c001, c250, a01, QChar(), QStringLiteral("3")}); }},
        {"an index array of three characters", [&] { return encode(fn::ArraySort, payload::ArraySortRecord{c001, c250, a01, u'D', QStringLiteral("003")}); }},
        {"an array operand of three characters", [&] { return encode(fn::ArrayArithmetic, payload::ArrayRangeOperation{a01, c001, c250, u'+', u'A', QStringLiteral("010")}); }},
        {"an operand without its kind", [&] { return encode(fn::ArrayArithmetic, payload::ArrayRangeOperation{a01, c001, c250, u'+', QChar(), QStringLiteral("1")}); }},
        {"a level of four digits", [&] { return encode(fn::ArrayTurningPoints, payload::ArrayPoints{a01, QStringLiteral("00"), c001, c250, QStringLiteral("0004")}); }},
        {"three fields for the cross", [&] { return encode(fn::ArrayCross, payload::ArrayPairFields{a01, a01, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}}); }},
        {"a field of five characters", [&] { return encode(fn::ArrayCross, payload::ArrayPairFields{a01, a01, {QStringLiteral("12345"), QString(), QString(), QString()}}); }},
        {"a field ending in a blank", [&] { return encode(fn::ArrayCross, payload::ArrayPairFields{a01, a01, {QStringLiteral("1 "), QString(), QString(), QString()}}); }},
        {"a one-digit array before the fields", [&] { return encode(fn::ArrayCross, payload::ArrayPairFields{a01, QStringLiteral("2"), {QString(), QString(), QString(), QString()}}); }},
        {"a record longer than its place", [&] { return encode(fn::LoadArray, payload::ArrayLoad{head, QStringLiteral("35"), {}, QString(19, u'x'), {a01}}); }},
        {"a parameter the series does not take", [&] { return encode(fn::LoadArray, payload::ArrayLoad{head, QStringLiteral("03"), {QStringLiteral("009")}, QStringLiteral("收盤價"), {a01}}); }},
        {"a missing parameter", [&] { return encode(fn::LoadArray, payload::ArrayLoad{head, QStringLiteral("23"), {QStringLiteral("012"), QStringLiteral("026")}, QStringLiteral("MACD"), {a01}}); }},
        {"a short parameter before the name", [&] { return encode(fn::LoadArray, payload::ArrayLoad{head, QStringLiteral("21"), {QStringLiteral("9")}, QStringLiteral("均價"), {a01}}); }},
        {"a name ending in a blank", [&] { return encode(fn::LoadArray, payload::ArrayLoad{head, QStringLiteral("03"), {}, QStringLiteral("收盤價 "), {a01}}); }},
        {"a record starting with a blank", [&] { return encode(fn::LoadArray, payload::ArrayLoad{head, QString(), {}, QStringLiteral(" Va"), {a01}}); }},
        {"four output arrays", [&] { return encode(fn::LoadArray, payload::ArrayLoad{head, QStringLiteral("03"), {}, QStringLiteral("收盤價"), {a01, a01, a01, a01}}); }},
        {"an empty output array", [&] { return encode(fn::LoadArray, payload::ArrayLoad{head, QStringLiteral("03"), {}, QStringLiteral("收盤價"), {QString(), a01}}); }},
        {"a record after a head without its letter", [&] { return encode(fn::LoadArray, payload::ArrayLoad{{u'0', QChar()}, QStringLiteral("03"), {}, QStringLiteral("收盤價"), {a01}}); }},
        {"a code of another family", [&] { return encode(fn::ArrayRank, payload::ArrayRangeValue{a01, c001, c250, QStringLiteral("1")}); }},
        {"a code of no family of arrays", [&] { return encode(fn::ClosePrice, payload::ArrayRange{a01, c001, c250}); }},
        {"a code outside the table", [&] { return encode(400, payload::ArrayCell{a01, c001}); }},
    };
    for (const Case& c : cases) {
        const Result<Token> t = c.encode();
        EXPECT_FALSE(t.ok()) << c.what << ": " << (t.ok() ? t->toStdString() : std::string());
        EXPECT_EQ(t.kind(), ErrorKind::InvalidArgument) << c.what;
    }
}

// The answers of a dialog become the fields of a range: short numbers get their zeros, and a
// number too long for its field stays whole and is refused rather than cut.
TEST(ArrayPayloads, RangeNumbersFromAnswersFillTheirFields) {
    using payload::range_array_text;
    using payload::range_cell_text;
    // The answers 3, 5 and 0 become 03, 005 and 000, and the value 2.5 follows as it is, which
    // gives 241030050002.5.
    const Result<Token> cell = payload::encode(
        fn::SetArrayCell, payload::ArrayRangeValue{range_array_text(QStringLiteral("3")), range_cell_text(QStringLiteral("5")),
                                                   range_cell_text(QStringLiteral("0")), QStringLiteral("2.5")});
    ASSERT_TRUE(cell.ok());
    EXPECT_EQ(*cell, QStringLiteral("241030050002.5"));
    // Numbers that already fill their field pass through unchanged.
    EXPECT_EQ(range_array_text(QStringLiteral("10")), QStringLiteral("10"));
    EXPECT_EQ(range_cell_text(QStringLiteral("902")), QStringLiteral("902"));
    // Cutting 100 down to two digits would quietly name array 10, so the text keeps its three
    // characters and encode refuses it.
    const Result<Token> wide = payload::encode(
        fn::SetArrayCell, payload::ArrayRangeValue{range_array_text(QStringLiteral("100")), range_cell_text(QStringLiteral("1")),
                                                   range_cell_text(QStringLiteral("0")), QStringLiteral("1")});
    EXPECT_EQ(wide.kind(), ErrorKind::InvalidArgument);
}

}  // namespace
