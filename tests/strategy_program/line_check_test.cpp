/*
 * Tests how a program line is cut into tokens and how its syntax is checked. The same rules exist
 * in four variants, for the runner, the back-test runner, the editor and the generator, which
 * differ in strictness, message text and caption. A table gives each line its expected result per
 * variant, and a recording notifier shows what the user would see. The last tests cover the
 * splitter, which must keep a caller's buffer intact when it refuses a line.
 */
#include "strategy/program/line_check.h"

#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavo {
namespace {

// Splitting an empty string would give one empty token, which counts as a fault. The empty line
// must have no tokens at all, so it is handled apart.
QStringList tokens(const char* spaced) {
    const QString text = u(spaced);
    return text.isEmpty() ? QStringList() : text.split(u' ');
}

// Bracket and Fault both refuse the line but show different texts, so the table has to tell them
// apart.
enum class Rule { Pass, Bracket, Fault };

// The exact texts each copy shows, for line 12.
QString expected_text(Rule rule, LineChecker checker) {
    if (rule == Rule::Pass) return {};
    if (checker == LineChecker::Generator) return rule == Rule::Bracket ? u(" 左括弧數不等於右括弧數!!") : u(" 語法錯誤!!");
    return rule == Rule::Bracket ? u("行號120 左括弧數不等於右括弧數!!") : u("行號120 程式錯誤!!");
}

QString expected_caption(LineChecker checker) {
    return checker == LineChecker::Editor || checker == LineChecker::Generator ? u("錯誤") : u("語法錯誤");
}

QStringList long_condition() {
    // If Not ( Va + 1 + ... + 1 ) Then: exactly 200 tokens.
    QStringList line{u("017"), u("016"), u("006"), u("100")};
    // 4 opening tokens, 97 pairs and 2 closing tokens make 200. Changing the number of pairs
    // breaks the limit tests that rely on this total.
    for (int i = 0; i < 97; ++i) line << u("000") << u("0251");
    line << u("007") << u("021");
    return line;
}

// One line with its expected result in each variant. The runner and the back-test runner share a
// field because they must always agree.
struct Case {
    const char* name;
    QStringList tokens;
    Rule runner;  // also the back-test runner
    Rule editor;
    Rule generator;
};

TEST(CheckLine, EveryRuleInEveryCopy) {
    // The first three digits of a token are its code and the rest is its payload: "0251" is code
    // 025 with "1". The codes used most are 017 If, 021 Then, 100 Va, 008 "=" and 009 ">".
    const std::vector<Case> cases = {
        {"empty line", {}, Rule::Pass, Rule::Pass, Rule::Pass},
        {"If without Then", tokens("017 100 009 0250"), Rule::Fault, Rule::Fault, Rule::Fault},
        {"If with Then", tokens("017 100 009 0250 021"), Rule::Pass, Rule::Pass, Rule::Pass},
        {"ElseIf without Then", tokens("018 100 009 0250"), Rule::Fault, Rule::Fault, Rule::Fault},
        {"Va = Vb = Vc", tokens("100 008 101 008 102"), Rule::Fault, Rule::Fault, Rule::Fault},
        {"condition with several =", tokens("017 100 008 0251 014 101 008 0252 021"), Rule::Pass, Rule::Pass, Rule::Pass},
        {"If Va > 0 And Vb > 0 Then", tokens("017 100 009 0250 014 101 009 0250 021"), Rule::Pass, Rule::Pass, Rule::Pass},
        {"If Va > 0 > 1 Then", tokens("017 100 009 0250 009 0251 021"), Rule::Fault, Rule::Fault, Rule::Fault},
        {"Not ( Not twice", tokens("017 016 006 016 006 100 007 007 021"), Rule::Fault, Rule::Fault, Rule::Fault},
        {"If Va And Vb And Vc Then", tokens("017 100 014 101 014 102 021"), Rule::Fault, Rule::Fault, Rule::Fault},
        {"Xor is logical", tokens("017 100 121 101 014 102 021"), Rule::Fault, Rule::Fault, Rule::Fault},
        {"Xor between comparisons", tokens("017 100 009 0250 121 101 009 0250 021"), Rule::Pass, Rule::Pass, Rule::Pass},
        // Brackets are counted first, whatever else the line breaks.
        {"unbalanced and no Then", tokens("017 006 100 009 0250"), Rule::Bracket, Rule::Bracket, Rule::Bracket},
        {"unbalanced assignment", tokens("100 008 0251 007"), Rule::Bracket, Rule::Bracket, Rule::Bracket},
        {"assignment", tokens("100 008 101 000 0251"), Rule::Pass, Rule::Pass, Rule::Pass},
        {"assignment without =", tokens("100 101"), Rule::Fault, Rule::Fault, Rule::Fault},
        {"comparison outside a condition", tokens("100 008 101 009 0251"), Rule::Fault, Rule::Fault, Rule::Fault},
        {"And outside a condition", tokens("100 008 101 014 102"), Rule::Fault, Rule::Fault, Rule::Fault},
        // Arrays may only start a line, followed by "=".
        {"array assignment", tokens("140 008 0250"), Rule::Pass, Rule::Pass, Rule::Pass},
        {"array after =", tokens("100 008 140"), Rule::Pass, Rule::Fault, Rule::Fault},
        {"array compared", tokens("140 009 0250"), Rule::Fault, Rule::Fault, Rule::Fault},
        // The pair rule is the editor's and the generator's only.
        {"Not directly before a value", tokens("017 016 100 021"), Rule::Pass, Rule::Fault, Rule::Fault},
        {"Else with more", tokens("019 100"), Rule::Pass, Rule::Fault, Rule::Fault},
        {"statement alone", tokens("114abc"), Rule::Pass, Rule::Pass, Rule::Pass},
        {"Then opening a line", tokens("021"), Rule::Pass, Rule::Fault, Rule::Fault},
        {"arithmetic at the end", tokens("100 008 0251 000"), Rule::Pass, Rule::Fault, Rule::Fault},
        // The generator puts 274 to 282 and 326 in class "other".
        {"value 274 on the right", tokens("100 008 274D005"), Rule::Pass, Rule::Pass, Rule::Fault},
        {"assignable 326", tokens("326 008 0251"), Rule::Pass, Rule::Pass, Rule::Fault},
        {"statement 275 alone", tokens("275x"), Rule::Pass, Rule::Pass, Rule::Pass},
        {"200 tokens", long_condition(), Rule::Pass, Rule::Pass, Rule::Pass},
        // Tokens without a three-digit code come only from damaged files.
        {"empty token", tokens("100 008 0251").replaceInStrings(u("0251"), QString()), Rule::Fault, Rule::Fault, Rule::Fault},
        {"unreadable code", tokens("1x0 008 0251"), Rule::Fault, Rule::Fault, Rule::Fault},
    };
    // Guards the helper: if it returned fewer tokens, the case at the limit would still pass but
    // would no longer test the limit.
    ASSERT_EQ(long_condition().size(), 200);
    for (const Case& c : cases) {
        const std::pair<LineChecker, Rule> copies[] = {
            {LineChecker::Runner, c.runner},
            {LineChecker::BacktestRunner, c.runner},
            {LineChecker::Editor, c.editor},
            {LineChecker::Generator, c.generator},
        };
        for (const auto& [checker, rule] : copies) {
            // A new notifier for each variant, so the count below covers this one call.
            RecordingNotifier notifier;
            const bool accepted = check_line(c.tokens, checker, 12, notifier);
            EXPECT_EQ(accepted, rule == Rule::Pass) << c.name << " / " << int(checker);
            if (rule == Rule::Pass) {
                EXPECT_TRUE(notifier.messages.isEmpty()) << c.name << " / " << int(checker);
                continue;
            }
            // Exactly one message, even for a line that breaks two rules, such as the one with an
            // open bracket and no Then. The check stops at its first finding.
            ASSERT_EQ(notifier.messages.size(), 1) << c.name << " / " << int(checker);
            EXPECT_EQ(notifier.messages[0], expected_text(rule, checker)) << c.name << " / " << int(checker);
            EXPECT_EQ(notifier.captions[0], expected_caption(checker)) << c.name << " / " << int(checker);
        }
    }
}

TEST(CheckLine, MessagesNameTheLineByItsNumber) {
    const struct {
        int line_index;
        QString text;
    } cases[] = {
        {1, u("行號10 程式錯誤!!")},
        {12, u("行號120 程式錯誤!!")},
        {2000, u("行號20000 程式錯誤!!")},
    };
    for (const auto& c : cases) {
        // line_fault returns the finding instead of showing it, so no notifier is needed. The line
        // is an If without Then, which every variant refuses.
        const std::optional<LineFault> found = line_fault(tokens("017 100"), LineChecker::Runner, c.line_index);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->text, c.text);
        EXPECT_EQ(found->caption, u("語法錯誤"));
    }
}

TEST(TokenClasses, EditorAndGeneratorDifferOnlyWhereSaid) {
    // Covers all codes that three digits can spell, including those past the end of the table.
    for (int code = 0; code < 1000; ++code) {
        const bool generator_other = (code >= 274 && code <= 282) || code == 326;
        if (generator_other) {
            EXPECT_EQ(token_class(code, LineChecker::Generator), TokenClass::Other) << code;
        } else {
            EXPECT_EQ(token_class(code, LineChecker::Generator), token_class(code, LineChecker::Editor)) << code;
        }
    }
    // Several samples sit on both sides of a border: 120 is arithmetic but 121 a connective, 149
    // an array but 150 a value, 326 assignable but 327 other.
    const struct {
        int code;
        TokenClass expected;
    } samples[] = {
        {0, TokenClass::Arithmetic},  {120, TokenClass::Arithmetic}, {6, TokenClass::Open},
        {7, TokenClass::Close},       {15, TokenClass::Connective},  {121, TokenClass::Connective},
        {16, TokenClass::Not},        {18, TokenClass::If},          {20, TokenClass::ElseEndIf},
        {21, TokenClass::Then},       {24, TokenClass::Statement},   {278, TokenClass::Statement},
        {25, TokenClass::Value},      {282, TokenClass::Value},      {99, TokenClass::Other},
        {112, TokenClass::Other},     {310, TokenClass::Other},      {327, TokenClass::Other},
        {111, TokenClass::Assignable}, {312, TokenClass::Assignable}, {326, TokenClass::Assignable},
        {140, TokenClass::Array},     {149, TokenClass::Array},      {150, TokenClass::Value},
    };
    for (const auto& s : samples) EXPECT_EQ(token_class(s.code, LineChecker::Editor), s.expected) << s.code;
}

TEST(SplitLine, CutsAtEverySeparator) {
    const struct {
        QString line;
        QStringList tokens;
    } cases[] = {
        {QString(), {}},
        {u("017"), {u("017")}},
        {u("100|008|0251"), {u("100"), u("008"), u("0251")}},
        {u("100||0251"), {u("100"), QString(), u("0251")}},
        {u("|"), {QString(), QString()}},
        {u("024U◎0|"), {u("024U◎0"), QString()}},
    };
    // Every separator adds a token, so "|" gives two empty ones and a closing "|" leaves an empty
    // token at the end. Empty tokens are kept here, and the line check later refuses them.
    for (const auto& c : cases) {
        StrategyProgram program;
        program.program_lines[2] = c.line;
        program.line_count = 3;
        // The buffer starts with an old token to show that a split replaces the contents, also
        // when the line is empty.
        TokenBuffer buffer{{u("old")}};
        ASSERT_TRUE(split_line(program, 3, buffer).ok());
        EXPECT_EQ(buffer.tokens, c.tokens) << c.line.toStdString();
        EXPECT_EQ(buffer.count(), c.tokens.size());
    }
}

TEST(SplitLine, TwoHundredTokensFitAndMoreFailLeavingTheBuffer) {
    StrategyProgram program;
    program.program_lines[0] = long_condition().join(u'|');
    program.program_lines[1] = (long_condition() << u("021")).join(u'|');
    program.line_count = 2;

    TokenBuffer buffer;
    ASSERT_TRUE(split_line(program, 1, buffer).ok());
    EXPECT_EQ(buffer.count(), 200);
    // The longest line that can be split must also pass the check, so the two limits agree.
    EXPECT_FALSE(line_fault(buffer.tokens, LineChecker::Runner, 1).has_value());

    const Status too_long = split_line(program, 2, buffer);
    EXPECT_EQ(too_long.error(), u("行號20 的程式元素超過 200 個，無法執行!!"));
    EXPECT_EQ(buffer.count(), 200);

    // Below line 1 nothing happens; past the last line position the split fails.
    buffer.tokens = {u("kept")};
    EXPECT_TRUE(split_line(program, 0, buffer).ok());
    EXPECT_TRUE(split_line(program, -3, buffer).ok());
    EXPECT_EQ(buffer.tokens, QStringList{u("kept")});
    EXPECT_FALSE(split_line(program, 2001, buffer).ok());
    // The bound is the last line position, 2000, not line_count, which is 2 here. A position past
    // the program's lines is read as an empty line and clears the buffer.
    EXPECT_TRUE(split_line(program, 2000, buffer).ok());
    EXPECT_EQ(buffer.count(), 0);
}

}  // namespace
}  // namespace kavo
