/*
 * Pins the functions that turn what is typed or picked in a dialog into the text or code handed
 * back, and the rules that refuse it. The number encoders share one signature and return either a
 * text or a Refusal, so a common helper runs their tables, where a null answer means a refusal is
 * expected. List helpers are checked by the pieces they return. Text rules return an optional
 * Refusal instead, empty when the text is accepted, and both its kind and its message count.
 */
#include "dialogs/dialog_encodings.h"

#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

using namespace kavo;

namespace {

TEST(DialogLists, SplitKeepsEveryPiece) {
    struct Case {
        const char* text;
        QStringList pieces;
    };
    const Case cases[] = {
        {"", {""}},
        {"Va|Vb", {"Va", "Vb"}},
        {"Va|", {"Va", ""}},
        {"|", {"", ""}},
        {"one", {"one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split_list(u(c.text), u'|'), c.pieces);
    }
    // An empty list means no names here, whereas split_list turns an empty text into one empty
    // piece.
    EXPECT_EQ(declared_names(""), QStringList{});
    EXPECT_EQ(declared_names("fast"), QStringList{"fast"});
    EXPECT_EQ(declared_names("fast/slow"), (QStringList{"fast", "slow"}));
}

// The first piece is dropped and the rest are kept, empty ones included: a slash right after the
// placeholder opens a second piece, so the result is one empty name rather than none.
TEST(DialogLists, PlaceholderPieceIsDropped) {
    EXPECT_EQ(names_after_placeholder(u("變數1")), QStringList{});
    EXPECT_EQ(names_after_placeholder(u("變數1/A/B")), (QStringList{"A", "B"}));
    EXPECT_EQ(names_after_placeholder(u("變數1/")), QStringList{""});
    EXPECT_EQ(names_after_placeholder(""), QStringList{});
}

// The bases differ. listed_variable_code counts from 1 and adds 99 (26 gives "125");
// text_variable_code also counts from 1 but adds 299 and has no code outside 1 to 10;
// variable_pair_code counts from 0 and pads to two digits.
TEST(DialogCodes, VariablesAndArrays) {
    EXPECT_EQ(listed_variable_code(1), "100");
    EXPECT_EQ(listed_variable_code(26), "125");
    EXPECT_EQ(text_variable_code(1), 300);
    EXPECT_EQ(text_variable_code(10), 309);
    EXPECT_EQ(text_variable_code(11), std::nullopt);
    EXPECT_EQ(text_variable_code(0), std::nullopt);
    EXPECT_EQ(variable_pair_code(0), "00");
    EXPECT_EQ(variable_pair_code(25), "25");
    EXPECT_EQ(array_items().front(), u("陣列1"));
    EXPECT_EQ(array_items().size(), 10);
    EXPECT_EQ(array_item_number(u("陣列10")), 10);
    EXPECT_EQ(array_item_number(u("陣列11")), std::nullopt);
}

// Rows that give no kind expect not_a_field when refused; on an answered row the kind is not
// looked at.
struct AnswerCase {
    const char* text;
    const char* answer;    // nullptr: refused
    RefusalKind kind = RefusalKind::not_a_field;
};

// The ASSERTs come before std::get because reading the alternative that is not held throws. They
// leave this helper at the first wrong row, so the rest of that table is skipped while the calling
// test goes on.
void expect_answers(FieldAnswer (*encode)(const QString&), std::initializer_list<AnswerCase> cases) {
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.text);
        const FieldAnswer a = encode(u(c.text));
        if (c.answer) {
            ASSERT_FALSE(refused(a)) << qPrintable(std::get<Refusal>(a).message);
            EXPECT_EQ(std::get<QString>(a), u(c.answer));
        } else {
            ASSERT_TRUE(refused(a)) << qPrintable(std::get<QString>(a));
            EXPECT_EQ(std::get<Refusal>(a).kind, c.kind);
        }
    }
}

// Halves round to the even neighbour (2.5 gives 2, 3.5 gives 4) and the sign is dropped. V with a
// small letter becomes 900 plus the letter's place, so Vz is 926, and letters after that one are
// ignored. The 250 limit binds typed numbers, not these codes.
TEST(DialogAnswers, CellNumber) {
    expect_answers(cell_number, {{"250", "250"},
                             {"251", nullptr, RefusalKind::above_250},
                             {"40000", nullptr, RefusalKind::above_250},
                             {"1e30", nullptr, RefusalKind::above_250},
                             {"-7", "7"},
                             {"2.5", "2"},
                             {"3.5", "4"},
                             {" 12 ", "12"},
                             {"Va", "901"},
                             {"Vz", "926"},
                             {"Vab", "901"},
                             {"va", nullptr},
                             {"V", nullptr},
                             {"VA", nullptr},
                             {"V1", nullptr},
                             {"", nullptr},
                             {"abc", nullptr}});
}

// Unlike a cell number, the sign stays. Typed numbers stop at 900, just below the variable codes
// that start at 901, so the two cannot be confused. A number too far below zero is refused as
// not_a_field, not as above_900.
TEST(DialogAnswers, ResultNumber) {
    expect_answers(result_number, {{"-2", "-2"},
                               {"900", "900"},
                               {"901", nullptr, RefusalKind::above_900},
                               {"-2.5", "-2"},
                               {"-40000", nullptr},
                               {"Vc", "903"},
                               {"V", nullptr}});
}

// Fractions pass through unrounded, and a variable is 9999900 plus its letter's place: Va gives
// 9999901.
TEST(DialogAnswers, ValueNumber) {
    expect_answers(value_number, {{"Va", "9999901"},
                              {"Vz", "9999926"},
                              {"-1.5", "-1.5"},
                              {"12", "12"},
                              {"0.1", "0.1"},
                              {"V", nullptr},
                              {"x", nullptr}});
}

// The bounds are those of a signed 16-bit number, and a variable stays as its name instead of
// becoming a code.
TEST(DialogAnswers, WholeNumbers) {
    expect_answers(whole16_or_variable, {{"2.5", "2"},
                                       {"3.5", "4"},
                                       {"-1", "-1"},
                                       {"0", "0"},
                                       {"32767", "32767"},
                                       {"32768", nullptr},
                                       {"-32769", nullptr},
                                       {"Vq", "Vq"},
                                       {"V", nullptr},
                                       {"vq", nullptr},
                                       {"abc", nullptr}});
    // Every refusal in this table has its own kind, even for empty or non-numeric text, so each
    // row must name it. Halves go to the even neighbour again: 1.5 gives 2, 12.5 gives 12.
    expect_answers(whole32, {{"12", "12"},
                           {"1.5", "2"},
                           {"12.5", "12"},
                           {"2147483647", "2147483647"},
                           {"2147483648", nullptr, RefusalKind::not_whole_32},
                           {"12345678901", nullptr, RefusalKind::not_whole_32},
                           {"abc", nullptr, RefusalKind::not_whole_32},
                           {"", nullptr, RefusalKind::not_whole_32}});
}

// The slash separates the rules: token lets it through, slash_joined does not. declared_name also
// refuses "[" and "#", and stops at 20 characters.
TEST(DialogTexts, WhatATokenCannotCarryIsRefusedOneMessageAKind) {
    struct Case {
        QString text;
        TextRule rule;
        bool refused;
    };
    const Case cases[] = {
        {u("價格 > 100"), TextRule::token, false},
        {"a|b", TextRule::token, true},
        {"a~b", TextRule::token, true},
        {u("a～b"), TextRule::token, true},
        {"a\"b", TextRule::token, true},
        {"a\nb", TextRule::token, true},
        {"a/b", TextRule::token, false},
        {"a/b", TextRule::slash_joined, true},
        {"a[b", TextRule::slash_joined, false},
        {"a[b", TextRule::declared_name, true},
        {"a#", TextRule::declared_name, true},
        {"a/b", TextRule::declared_name, true},
        {QString(20, u'x'), TextRule::declared_name, false},
        {QString(21, u'x'), TextRule::declared_name, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        const std::optional<Refusal> r = text_refusal(c.text, c.rule);
        EXPECT_EQ(r.has_value(), c.refused);
    }
    // Each kind of character has its own message.
    QStringList messages;
    // slash_joined is the rule used because it refuses all five characters; token accepts the
    // slash and would leave no refusal to dereference.
    for (const char* text : {"|", "~", "\"", "\n", "/"}) messages << text_refusal(u(text), TextRule::slash_joined)->message;
    messages.removeDuplicates();
    EXPECT_EQ(messages.size(), 5);
    // Every character here is allowed, so the length alone causes the refusal.
    EXPECT_EQ(text_refusal(QString(21, u'x'), TextRule::declared_name)->kind, RefusalKind::name_too_long);
}

// A control character shows as nothing, so the message names it; every rule refuses it.
TEST(DialogTexts, AControlCharacterIsRefusedByItsName) {
    const struct {
        QChar c;
        const char* name;
    } cases[] = {
        {QChar(0), "NUL"},       {QChar(1), "SOH"},     {QChar(u'\t'), "Tab"},   {QChar(0x0b), "VT"},
        {QChar(0x1b), "ESC"},    {QChar(0x1f), "US"},   {QChar(0x7f), "DEL"},    {QChar(0x85), "U+0085"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = u("文字不可含有控制字元「") + QString::fromLatin1(c.name) + u("」!!");
        EXPECT_EQ(forbidden_character_message(c.c), message);
        for (TextRule rule : {TextRule::token, TextRule::slash_joined, TextRule::declared_name, TextRule::dde_topic}) {
            // The character is joined in as a QChar because a C string would end at the NUL and
            // lose it.
            const std::optional<Refusal> r = text_refusal(u("a") + c.c + u("b"), rule);
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->kind, RefusalKind::forbidden_char);
            EXPECT_EQ(r->message, message);
        }
    }
    // A blank and the full-width blank are no control characters.
    EXPECT_FALSE(text_refusal(u("a b　c"), TextRule::token).has_value());
}

}  // namespace
