#include "strategy/program/period_shift.h"

#include <gtest/gtest.h>

#include <set>

namespace kavo {
namespace {

// The codes the runner reads a period letter from, as the catalogue lists them; the table's
// letter column must name exactly these.
TEST(PeriodShift, ShiftCodesAreTheTablesLetterCodes) {
    const std::pair<int, int> listed[] = {
        {31, 95},   {150, 161}, {164, 164}, {169, 176}, {178, 188}, {190, 190}, {201, 202}, {205, 209},
        {217, 218}, {235, 237}, {246, 249}, {251, 253}, {256, 257}, {262, 262}, {274, 274}, {282, 282},
    };
    std::set<int> expected;
    for (const auto& [first, last] : listed)
        for (int code = first; code <= last; ++code) expected.insert(code);
    std::set<int> table;
    for (const FunctionCodeInfo& row : kFunctionCodes)
        if (is_period_shift_code(row.code)) table.insert(row.code);
    EXPECT_EQ(table, expected);
    EXPECT_EQ(period_letter_at(fn::HistoryQuote), LetterAt::Sixth);
    EXPECT_EQ(period_letter_at(fn::WavePoint), LetterAt::Last);
    EXPECT_EQ(period_letter_at(fn::InstitutionalRange), LetterAt::Day);
}

TEST(PeriodShift, TokensStepOneLetter) {
    const struct {
        const char16_t* token;
        const char16_t* up;
        const char16_t* down;
    } cases[] = {
        {u"0600D005", u"0600E005", u"0600D005"},  // five-minute average; D is the floor
        {u"0600H020", u"0600I020", u"0600G020"},
        {u"0341M", u"0341M", u"0341L"},            // M is the ceiling
        {u"0340A", u"0340B", u"0340D"},            // day, week and month climb into minutes
        {u"0340B", u"0340C", u"0340D"},
        {u"0340C", u"0340D", u"0340D"},
        {u"2560GE001", u"2560GF001", u"2560GD001"},  // sixth character; the fifth stays
        {u"2820D", u"2820E", u"2820D"},
        {u"282低點/1/0/1/F", u"282低點/1/0/1/G", u"282低點/1/0/1/E"},  // the last character
        {u"054外資00005", u"054外資00005", u"054外資00005"},  // always the day: no letter written
        {u"0600#005", u"0600#005", u"0600#005"},  // no letter where one belongs
        {u"0600", u"0600", u"0600"},
        {u"100", u"100", u"100"},                  // variables, operators, statements
        {u"008", u"008", u"008"},
        {u"025E", u"025E", u"025E"},
        {u"0961E005", u"0961E005", u"0961E005"},
        {u"024UE0", u"024UE0", u"024UE0"},
        {u"223^ABCDE", u"223^ABCDE", u"223^ABCDE"},
    };
    for (const auto& c : cases) {
        const Token token = QString::fromUtf16(c.token);
        SCOPED_TRACE(token.toStdString());
        EXPECT_EQ(shift_token_period_up(token), QString::fromUtf16(c.up));
        EXPECT_EQ(shift_token_period_down(token), QString::fromUtf16(c.down));
    }
}

TEST(PeriodShift, ProgramLinesAreRewrittenUpToTheLineCount) {
    StrategyProgram program;
    program.line_count = 3;
    program.program_period = 2;
    program.program_lines[0] = QStringLiteral("017|0340D|009|0600F010|021");
    program.program_lines[1] = QString();
    program.program_lines[2] = QStringLiteral("100|008|0340D|000|025 1");
    program.program_lines[3] = QStringLiteral("0340D");  // after the last line
    shift_period_letters_up(program);
    EXPECT_EQ(program.program_lines[0], QStringLiteral("017|0340E|009|0600G010|021"));
    EXPECT_EQ(program.program_lines[1], QString());
    EXPECT_EQ(program.program_lines[2], QStringLiteral("100|008|0340E|000|025 1"));
    EXPECT_EQ(program.program_lines[3], QStringLiteral("0340D"));
    shift_period_letters_down(program);
    shift_period_letters_down(program);
    EXPECT_EQ(program.program_lines[0], QStringLiteral("017|0340D|009|0600E010|021"));
    EXPECT_EQ(program.program_period, 2);
}

}  // namespace
}  // namespace kavo
