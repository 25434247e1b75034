/*
 * Checks the structs that give names to the slash-separated arguments of a token.
 * expect_typed_round_trip picks the struct by the token's code, decodes the token once into owned
 * texts and once into views, and holds both against the plain list that decode_slash_args cuts; a
 * table of sample tokens and a seeded generator feed it. Other tests read arguments by member, by
 * number and from an array of entries, and walk them one at a time. The last two tests take apart
 * the short texts that sit inside a single argument, such as a picked variable or a numbered
 * option. The tests share no state and can run in any order.
 */
#include "strategy/program/payload_codec.h"

#include "strategy/program/token_payload.h"

#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <random>

namespace kavo::payload {
namespace lists_test {

// Every "/"-list token through its code's struct: the pieces the plain list cut, and the token
// back, cut at its window.
void expect_typed_round_trip(const QString& token) {
    SCOPED_TRACE(token.toStdString());
    const std::optional<int> code = function_code(token);
    ASSERT_TRUE(code);
    // The plain list is the reference for everything below: it has no named arguments, so it shows
    // how many pieces the window really left.
    const Result<SlashArgs> plain = decode_slash_args(token);
    ASSERT_TRUE(plain.ok()) << plain.error().toStdString();
    // with_list_type calls the lambda with a tag whose nested type is the struct for the code. The
    // lambda returns bool, so it has to use EXPECT_ and return false itself: the ASSERT_ macros
    // leave with a plain return and compile only in void functions.
    const auto checked = with_list_type(*code, [&](auto type) {
        using L = typename decltype(type)::type;
        const Result<L> list = decode_list<L>(token);
        EXPECT_TRUE(list.ok()) << list.error().toStdString();
        if (!list) return false;
        EXPECT_EQ(list_pieces(*list), plain->arguments);
        EXPECT_EQ(piece_count(*list), int(plain->arguments.size()));
        const Result<Token> back = encode(*list);
        EXPECT_TRUE(back.ok()) << back.error().toStdString();
        // The expected token is built from the cut pieces rather than taken from the input,
        // because a token longer than its window comes back shorter. A 150-character piece in a
        // window of 100 is such a case.
        if (back) { EXPECT_EQ(*back, code_text(*code) + slash_text(plain->arguments)); }

        // The views of the token read the same pieces.
        using V = ListAs<L, QStringView>;
        // V is the same struct with views for texts. The views point into the caller's token,
        // which outlives this lambda.
        static_assert(std::is_same_v<typename V::text_type, QStringView>);
        const Result<V> viewed = decode_list<V>(token);
        EXPECT_TRUE(viewed.ok());
        if (viewed) { EXPECT_EQ(list_pieces(*viewed), plain->arguments); }
        return true;
    });
    // An empty optional means that the code has no struct at all; false means that it has one but
    // the token did not decode into it. A difference in the pieces is reported by the EXPECT_
    // lines above and still returns true.
    ASSERT_TRUE(checked.has_value()) << "a list struct for the code";
    EXPECT_TRUE(*checked);
    const Result<Token> recoded = recode(token);
    ASSERT_TRUE(recoded.ok()) << recoded.error().toStdString();
    EXPECT_EQ(*recoded, code_text(*code) + slash_text(plain->arguments));
}

TEST(SlashListStructs, CatalogueTokensComeBackThroughTheirStructs) {
    const QString counted = u("6第") + QString(31, u' ') + u("次加碼成本價位");
    // The last three rows are the edge cases: two empty pieces before the x, no text after the
    // code, which reads as one empty piece, and six pieces for a struct that names three.
    for (const QString& token : {
             u("127&S1$/c:\\a.txt"), u("1281/c:\\a.txt"), u("139Va/&S2$/c:\\a.txt"),
             u("2100/6000/0/-1/6000/0/1/0/16777215/0/0/1/數值"), u("211-0.4/Va/0.4/Vb/0/1/2/8421504/0"),
             u("212Vb/Ve/1/0/16776960/0/1/1/均線"), u("2130/Va/5/1/0/90/1/0/255/0"), u("2140/Va/5/0/0/0/0.5/1/0/255/0"),
             u("2150/Va/012/1/0/金叉/細明體/255/0"), u("219Ve/0/1/4210752/1/0/1/"),
             u("2201/inp2/010/1/0/&Vc/細明體/65535/0/0/1"), u("2221/1.KD/9/3/3"), u("225301/5"), u("226301/Vc"),
             u("227300/3/2"), u("228300/1/&S3$"), u("233CTRL/PAGE DOWN/{PGDN}"), u("2381071105/930/3/0"),
             u("240971118/1145/1"), u("2420平均成本價位/1"), u("242") + counted + u("/2"), u("243255/0/255/16777215"),
             u("245&Va/c:\\a.txt"), u("2450/"), u("2501.多單建倉/1/4500"), u("2503.多單平倉/全數/4500"),
             u("2560/D/850/4.收盤價"), u("258成本/&Va"), u("2651/2/數值/100/Va/16777215/1"),
             u("2650/0/多空/0/U@U多方/255/0"), u("2660/平均成本/獲利/50"), u("2670912345678/S1$/單次"),
             u("268MTX 小台指期/10/1/Va/1"), u("2690/4.收盤價"), u("272#天數/ABC=Quote/TX.Price/台指"),
             u("2752/0/1/16777215/Vb"), u("2765/5.多單平倉/全數/收盤價/▼/255/1/c:\\cmd.txt/1/ding.wav"),
             u("2773/加碼"), u("282高點/2/1/4.收盤價/D"), u("127//x"), u("277"), u("2501/2/3/4/5/6"),
         }) {
        expect_typed_round_trip(token);
    }
}

// The arguments by their names, where the token's order is not the order a reader would guess.
TEST(SlashListStructs, ArgumentsReadByName) {
    // The first argument follows the three-digit code without a slash, so 2765/ is code 276 with
    // the id 5. The command flag and the sound file are the seventh and tenth pieces.
    const auto change = decode_list<PositionChange<>>(u("2765/5.多單平倉/全數/收盤價/▼/255/1/c:\\cmd.txt/1/ding.wav"));
    ASSERT_TRUE(change.ok());
    EXPECT_EQ(change->id, u("5"));
    EXPECT_EQ(change->action, u("5.多單平倉"));
    EXPECT_EQ(change->mark, u("▼"));
    EXPECT_EQ(change->colour, u("255"));
    EXPECT_EQ(change->command, u("1"));
    EXPECT_EQ(change->sound_file, u("ding.wav"));

    const auto info = decode_list<ShowInfo<>>(u("2201/inp2/010/1/0/&Vc/細明體/65535/0/0/1"));
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->text, u("&Vc"));
    EXPECT_EQ(info->text_colour, u("65535"));
    EXPECT_EQ(info->last_bar_only, u("1"));

    // Both structs have a current_bar, but at different places: it is the fourth piece of the
    // counter, after the slot, and the third of the index. Reading by position would mix up the
    // two.
    const auto counter = decode_list<BarCounter<>>(u("2381071105/930/3/0"));
    const auto index = decode_list<BarIndex<>>(u("240971118/1145/1"));
    ASSERT_TRUE(counter.ok() && index.ok());
    EXPECT_EQ(counter->slot, u("3"));
    EXPECT_EQ(counter->current_bar, u("0"));
    EXPECT_EQ(index->current_bar, u("1"));

    // The views in this struct point into the string literal, which lives as long as the program.
    // A temporary QString as the source would leave them dangling after this statement.
    const auto text = decode_list<DrawText<QStringView>>(u"2150/Va/012/1/0/金叉/細明體/255/0");
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text->text, u"金叉");
    EXPECT_EQ(text->pane, u"0");
}

// An argument the token lacks reads empty and is not written back; pieces past the named ones
// are kept; a token of another code is refused.
TEST(SlashListStructs, MissingAndExtraPiecesAndOtherCodes) {
    // Cutting an empty payload gives one empty piece, not none. The id therefore counts as present
    // and the caption as absent although both read empty, and has_argument is what tells them
    // apart.
    const auto block = decode_list<BlockStart<>>(u"277");
    ASSERT_TRUE(block.ok());
    EXPECT_EQ(piece_count(*block), 1);
    EXPECT_TRUE(has_argument(*block, &BlockStart<>::id));
    EXPECT_FALSE(has_argument(*block, &BlockStart<>::caption));
    EXPECT_TRUE(block->caption.isEmpty());
    // An absent argument must not leave its slash behind: 277/ would read back as two pieces
    // instead of one.
    EXPECT_EQ(*encode(*block), u("277"));

    const auto signal = decode_list<Signal<>>(u"2501/2/3/4/5/6");
    ASSERT_TRUE(signal.ok());
    EXPECT_EQ(signal->price, u("3"));
    EXPECT_EQ(signal->rest.more, (std::vector<QString>{u("4"), u("5"), u("6")}));
    EXPECT_EQ(*encode(*signal), u("2501/2/3/4/5/6"));

    // Built to be encoded: every named argument, then the pieces past them.
    Signal<> built{.action = u("1.多單建倉"), .quantity = u("口數#"), .price = u("參考價位#")};
    EXPECT_EQ(*encode(built), u("2501.多單建倉/口數#/參考價位#"));
    built.rest.more = {u("x")};
    EXPECT_EQ(*encode(built), u("2501.多單建倉/口數#/參考價位#/x"));

    // Four kinds of wrong token: the list of another code, a code outside the list family, a text
    // with no code, and a For loop, which has slashes but belongs to its own codec.
    for (const char16_t* other : {u"2501/2/3", u"0340D", u"abc", u"1181001/10/1"}) {
        const auto wrong = decode_list<BarColour<>>(other);
        EXPECT_FALSE(wrong.ok()) << QString::fromUtf16(other).toStdString();
        EXPECT_EQ(wrong.kind(), ErrorKind::InvalidArgument);
    }
    // A slash inside an argument would be read back as a cut between two, so the encoder refuses
    // it, as it does the separator in the next line. In the third case 1, a slash and 80
    // characters make 82, past the ReadFile window of 80.
    EXPECT_EQ(encode(Debug<>{.label = u("成本"), .item = u("a/b")}).kind(), ErrorKind::InvalidArgument);
    EXPECT_EQ(encode(Debug<>{.label = u("成本"), .item = u("a|b")}).kind(), ErrorKind::InvalidArgument);
    EXPECT_EQ(encode(ReadFile<>{.record = u("1"), .path = QString(80, u'x')}).kind(), ErrorKind::InvalidArgument);
}

TEST(SlashListStructs, ArgumentPlacesAndTheArgumentStore) {
    // Arguments are numbered from 1. These are constant expressions, so moving a member within its
    // struct stops the build here instead of silently changing what a token means.
    static_assert(argument_number(&DrawLine<>::x1) == 1);
    static_assert(argument_number(&DrawLine<>::value_name) == 13);
    static_assert(argument_number(&PositionChange<>::colour) == 6);
    static_assert(kArgumentCount<ShowInfo<>> == 11);
    // What a store holds from entry 1 on, past the pieces of the last list too.
    const std::array<QString, 5> store{u("never"), u("0"), u("M"), u("1330"), u("6.漲跌")};
    // Argument n is taken from entry n: days_back from entry 1, item from entry 4. Entry 0 holds a
    // marker text that would turn up in days_back if the numbering slipped by one.
    const HistoryQuote<> q = list_of_store<HistoryQuote<>>(store);
    EXPECT_EQ(q.days_back, u("0"));
    EXPECT_EQ(q.letter, u("M"));
    EXPECT_EQ(q.item, u("6.漲跌"));
    EXPECT_EQ(*encode(q), u("2560/M/1330/6.漲跌"));

    // The entry of an argument, to read where a token lacks it or to write back.
    std::array<QString, 5> entries = store;
    EXPECT_EQ(store_entry(store, &HistoryQuote<>::time), u("1330"));
    // On an array that is not const the call gives a reference, so this assignment replaces entry
    // 2 and leaves the others as they were.
    store_entry(entries, &HistoryQuote<>::letter) = u("D");
    EXPECT_EQ(entries, (std::array<QString, 5>{u("never"), u("0"), u("D"), u("1330"), u("6.漲跌")}));
}

// The texts one by one, as the list holds them: all the token had, past the named arguments too,
// and the named arguments of a list built to be encoded.
TEST(SlashListStructs, EachTextInTokenOrder) {
    struct Case {
        const char16_t* token;
        std::vector<const char16_t*> texts;
    };
    for (const Case& c : {Case{u"277", {u""}}, Case{u"2773/加碼", {u"3", u"加碼"}}, Case{u"2501/2/3/4/5", {u"1", u"2", u"3", u"4", u"5"}},
                          Case{u"2690/", {u"0", u""}}}) {
        SCOPED_TRACE(QString::fromUtf16(c.token).toStdString());
        const auto code = function_code(QString::fromUtf16(c.token));
        ASSERT_TRUE(code);
        // The views may leave the lambda although the list does not: they point into the token
        // literal, not into the struct. A failed decode returns no texts, which the size check
        // below catches, since each case expects at least one.
        const auto seen = with_list_type<QStringView>(*code, [&](auto type) {
            std::vector<QStringView> texts;
            const auto list = decode_list<typename decltype(type)::type>(c.token);
            if (list) each_list_text(*list, [&](QStringView text) { texts.push_back(text); });
            return texts;
        });
        ASSERT_TRUE(seen);
        ASSERT_EQ(seen->size(), c.texts.size());
        for (std::size_t i = 0; i < seen->size(); ++i) EXPECT_EQ((*seen)[i], QStringView(c.texts[i])) << i;
    }
    std::vector<QString> built;
    each_list_text(Debug<>{.label = u("成本"), .item = u("&Va")}, [&](const QString& text) { built.push_back(text); });
    EXPECT_EQ(built, (std::vector<QString>{u("成本"), u("&Va")}));
}

// Generated lists of every "/"-list code, of every length around its arguments, with empty
// pieces, wide characters and the marks the grammars use, some past their window.
TEST(SlashListStructs, GeneratedListsOfEveryCodeComeBack) {
    // The fixed seed and the plain modulo give the same lists on every run and platform; the
    // standard distributions may differ between library implementations.
    std::mt19937 rng(75);
    // The slash is left out so that the cuts in a token are exactly those slash_text puts between
    // the pieces.
    const QString alphabet = u("0123456789.-VaS$#&@U甲乙 =");
    auto piece = [&] {
        QString p;
        const int n = int(rng() % 7);
        for (int i = 0; i < n; ++i) p += alphabet[qsizetype(rng() % uint32_t(alphabet.size()))];
        return p;
    };
    int lists = 0;
    for (const FunctionCodeInfo& info : kFunctionCodes) {
        if (info.family != PayloadFamily::SlashArgs) continue;
        // A code added to this family needs a list struct before this lookup can answer for it.
        const int arguments = *with_list_type(info.code, [](auto type) { return kArgumentCount<typename decltype(type)::type>; });
        for (int round = 0; round < 40; ++round) {
            QStringList pieces;
            // n runs from 0 to arguments + 3 and the loop below includes it, so a list has from 1
            // to arguments + 4 pieces. For three named arguments that is 1 to 7, which covers
            // missing, exact and extra ones.
            const int n = int(rng() % uint32_t(arguments + 4));
            for (int i = 0; i <= n; ++i) pieces << piece();
            // Rounds 9, 19, 29 and 39 add a 150-character piece, which by itself overruns windows
            // of 80 and 100.
            if (round % 10 == 9) pieces << QString(150, u'長');
            expect_typed_round_trip(code_text(info.code) + slash_text(pieces));
            ++lists;
        }
    }
    // There are 35 codes with 40 rounds each. The count fails when a code joins or leaves the
    // family, so that the change is noticed; the window table in the statement tests lists 35
    // codes too.
    EXPECT_EQ(lists, 35 * 40);
}

TEST(ListItems, PickedItems) {
    struct Case {
        const char16_t* text;
        bool picked;
        const char16_t* name;
        // These are the first two characters of the name, filled in even when the text is not
        // picked: abc gives a and b. A character that is missing reads as null.
        char16_t kind, index;
        // In the rows below this is true where a picked name has three characters, S1$ as well as
        // 量能#, and false for Va with two and S10$ with four.
        bool short_text;
    };
    const Case cases[] = {
        {u"&Va", true, u"Va", u'V', u'a', false},  {u"&S1$", true, u"S1$", u'S', u'1', true},
        {u"&S10$", true, u"S10$", u'S', u'1', false}, {u"&量能#", true, u"量能#", u'量', u'能', true},
        {u"&", true, u"", 0, 0, false},            {u"abc", false, u"abc", u'a', u'b', false},
        {u"", false, u"", 0, 0, false},            {u"&V", true, u"V", u'V', 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const PickedItem p = decode_picked_item(c.text);
        EXPECT_EQ(p.picked, c.picked);
        EXPECT_EQ(p.text, QStringView(c.text));
        EXPECT_EQ(p.name, QStringView(c.name));
        EXPECT_EQ(p.kind, QChar(c.kind));
        EXPECT_EQ(p.index, QChar(c.index));
        EXPECT_EQ(p.short_text, c.short_text);
        // The encoder puts the & in front, so an unpicked text such as abc would come back as &abc
        // and is left out.
        if (c.picked) { EXPECT_EQ(encode_picked_item(p.name), QString::fromUtf16(c.text)); }
    }
    EXPECT_TRUE(decode_picked_item(u"&Vb").numeric());
    EXPECT_FALSE(decode_picked_item(u"Vb").numeric());
    EXPECT_TRUE(decode_picked_item(u"&S2$").text_variable());
}

TEST(ListItems, PositionItemsOptionsAndSystemIndicators) {
    const QString counted = u("4第") + QString(31, u' ') + u("次成本價位");
    const PositionItem fourth = decode_position_item(counted);
    EXPECT_EQ(fourth.item, 4);
    EXPECT_TRUE(fourth.counted());
    EXPECT_EQ(fourth.caption, QStringView(counted).mid(1));
    EXPECT_EQ(encode_position_item(4, fourth.caption), counted);
    struct Case {
        const char16_t* text;
        int item;
        bool counted, declared;
    };
    // The item is a single character, with A for 10 and B for 11; C is past the end and gives -1.
    // Whether an item is counted follows from its number and not from its caption, as 9x shows. A
    // declared name can stand alone or after an item: 0項目# is both item 0 and declared.
    for (const Case& c : {Case{u"0平均成本價位", 0, false, false}, Case{u"A總暫結績效", 10, false, false},
                          Case{u"B第  次交易最大獲利", 11, true, false}, Case{u"9x", 9, true, false},
                          Case{u"項目#", -1, false, true}, Case{u"0項目#", 0, false, true}, Case{u"", -1, false, false},
                          Case{u"C", -1, false, false}}) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const PositionItem p = decode_position_item(c.text);
        EXPECT_EQ(p.item, c.item);
        EXPECT_EQ(p.counted(), c.counted);
        EXPECT_EQ(p.declared, c.declared);
    }
    // Items 10 and up must still be written as one character, or the decoder would take the second
    // digit for the start of the caption.
    for (int item = 0; item < kPositionItems; ++item) EXPECT_EQ(decode_position_item(encode_position_item(item, u"x")).item, item);

    const NumberedOption option = decode_numbered_option(u"4.收盤價");
    EXPECT_EQ(option.digit, u'4');
    EXPECT_EQ(option.caption, u"收盤價");
    // The decoder gives the digit as a character, the encoder takes it as a number.
    EXPECT_EQ(encode_numbered_option(4, option.caption), u("4.收盤價"));
    EXPECT_EQ(decode_numbered_option(u"4").caption, u"");
    EXPECT_TRUE(decode_numbered_option(u"").digit.isNull());

    struct Indicator {
        const char16_t* text;
        const char16_t* number;
        const char16_t* name;
    };
    // The number runs up to the dot and can have two digits, unlike the single digit of a numbered
    // option. Without a dot the whole text is the number, even ab.
    for (const Indicator& c : {Indicator{u"1.KD", u"1", u"KD"}, Indicator{u"10.DMI", u"10", u"DMI"},
                               Indicator{u"7", u"7", u""}, Indicator{u"", u"", u""}, Indicator{u"ab", u"ab", u""}}) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const SystemIndicatorItem item = decode_system_indicator_item(c.text);
        EXPECT_EQ(item.number, QStringView(c.number));
        EXPECT_EQ(item.name, QStringView(c.name));
    }
    EXPECT_EQ(encode_system_indicator_item(10, u"DMI"), u("10.DMI"));

    const RowText free = decode_row_text(u"U@U多方");
    EXPECT_TRUE(free.free);
    EXPECT_EQ(free.text, u"多方");
    EXPECT_EQ(encode_free_row_text(free.text), u("U@U多方"));
    // A row text is free when the whole mark U@U stands at its start. A partial mark or one
    // further in leaves the text as it is, with nothing stripped.
    for (const char16_t* other : {u"Va", u"U@", u"", u"xU@U"}) {
        const RowText row = decode_row_text(other);
        EXPECT_FALSE(row.free) << QString::fromUtf16(other).toStdString();
        EXPECT_EQ(row.text, QStringView(other));
    }
}

}  // namespace lists_test
}  // namespace kavo::payload
