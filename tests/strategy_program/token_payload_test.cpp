/*
 * Pins the small text functions that take a statement token apart: three digits of code in front,
 * payload behind. The checks go from reading the code, through payloads with a layout of their own
 * such as the chart mark, to single header characters and period letters. The last test leaves
 * tokens and covers how a program's lines are addressed. The cases are pure calls on literals, so
 * the tests share no state and can run in any order.
 */
#include "strategy/program/token_payload.h"

#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace kavo {
namespace {

TEST(TokenPayload, CodesAreThreeDigits) {
    // function_code wants three ASCII digits at the very front and ignores the rest, so "025123.5"
    // gives 25. Two digits, a leading blank or full-width digits give no code instead of a partial
    // one.
    const struct {
        QString token;
        std::optional<int> code;
    } cases[] = {
        {u("008"), 8},     {u("025123.5"), 25}, {u("326"), 326}, {u("999x"), 999},
        {u("12"), {}},     {u("ab1"), {}},      {QString(), {}}, {u(" 12"), {}},
        {u("１２３"), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(function_code(c.token), c.code) << c.token.toStdString();
    // The runner reads a line's code from the leading digits alone.
    const struct {
        QString token;
        int code;
    } leading[] = {
        {u("017"), 17}, {u("1181/5/1"), 118}, {u("12"), 12}, {u("1a9"), 1}, {u("x17"), 0}, {QString(), -1}, {u("１２３"), 0},
    };
    // statement_code is laxer: it stops at the first non-digit or after three digits, so
    // "1181/5/1" gives 118 and "1a9" gives 1. No leading digit gives 0, while an empty token gives
    // -1.
    for (const auto& c : leading) EXPECT_EQ(statement_code(c.token), c.code) << c.token.toStdString();
    EXPECT_EQ(code_text(8), u("008"));
    EXPECT_EQ(make_token(17), u("017"));
    EXPECT_EQ(token_payload(u("0251.5")), u("1.5"));
    EXPECT_TRUE(token_payload(u("017")).isEmpty());
}

TEST(TokenPayload, LiteralsMarksAndArguments) {
    EXPECT_EQ(number_literal_token(u("-1.5")), u("025-1.5"));

    // A bare chart mark is the default mark; every other token passes unchanged.
    EXPECT_EQ(complete_chart_mark(u("024")), u("024U◎0"));
    EXPECT_EQ(complete_chart_mark(u("024D★3")), u("024D★3"));
    // The payload "0" already makes this token more than a bare mark, so nothing is filled in.
    EXPECT_EQ(complete_chart_mark(u("0240")), u("0240"));
    EXPECT_EQ(complete_chart_mark(u("025")), u("025"));
    // After the code come one character of direction, one of mark, and the colour as the remaining
    // text. Encoding the decoded parts must give back the same token.
    const std::optional<ChartMark> mark = decode_chart_mark(u("024D★12"));
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(mark->direction, u'D');
    EXPECT_EQ(mark->mark, u'★');
    EXPECT_EQ(mark->colour, u("12"));
    EXPECT_EQ(chart_mark_token(*mark), u("024D★12"));
    EXPECT_FALSE(decode_chart_mark(u("024")).has_value());

    // The result is the offending character itself; the ^ before it is accepted.
    EXPECT_EQ(forbidden_token_character(u("223^a~b")), QChar(u'~'));
    EXPECT_EQ(forbidden_token_character(u("223^\"")), QChar(u'"'));
    EXPECT_FALSE(forbidden_token_character(u("223^台指期")).has_value());
}

TEST(TokenPayload, ValueFunctionHeaderAndPeriodLetters) {
    const QString token = u("0313F005010");
    // The offset is the fourth character, right behind the code. "03" ends before it and gives a
    // null character.
    EXPECT_EQ(bar_offset_code(token), u'3');
    EXPECT_TRUE(bar_offset_code(u("03")).isNull());

    const struct {
        QChar letter;
        std::optional<int> number;
        std::optional<QString> caption;
    } cases[] = {
        {u'A', 1, u("日")},   {u'B', 2, u("週")},   {u'C', 3, u("月")},     {u'D', 4, u("5分")},
        {u'H', 8, u("30分")}, {u'M', 13, u("300分")}, {u'N', {}, {}},     {u'a', {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(period_number(c.letter), c.number) << QString(c.letter).toStdString();
        EXPECT_EQ(period_letter_caption(c.letter), c.caption) << QString(c.letter).toStdString();
    }
}

TEST(StrategyProgramModel, LinesAreNumberedByPosition) {
    StrategyProgram program;
    EXPECT_EQ(program.program_lines.size(), kMaxProgramLines);
    program.program_lines[2] = u("017");
    EXPECT_EQ(program.line(3), u("017"));
    EXPECT_TRUE(program.line(0).isEmpty());
    EXPECT_TRUE(program.line(2001).isEmpty());
    EXPECT_EQ(StrategyProgram::line_number(3), 30);
}

}  // namespace
}  // namespace kavo
