/*
 * Steps the period letter inside tokens one period up or down. The public functions pair a step,
 * up or down, with one of two templates: shift_lines takes a program's lines apart into tokens and
 * joins them again, and shift_token rewrites a single token or hands it back as it came.
 */
#include "strategy/program/period_shift.h"

#include "strategy/program/payload_codec.h"
#include "strategy/program/periods.h"
#include "strategy/program/token_payload.h"

#include <algorithm>

namespace kavo {

namespace {

// Characters after the letter that survive the rewrite.
constexpr int kTailKept = 100;

template <typename Step>
Token shift_token(const Token& token, Step step) {
    const std::optional<int> code = function_code(token);
    if (!code || !is_period_shift_code(*code)) return token;
    const std::optional<payload::PeriodLetterPlace> place =
        payload::period_letter_place(period_letter_at(*code), token);
    const Period* period = place ? period_of_letter(place->letter) : nullptr;
    if (!period) return token;
    Token shifted = place->before.toString();
    shifted += QChar(step(*period).letter);
    shifted += place->after.left(kTailKept);
    return shifted;
}

template <typename Step>
void shift_lines(StrategyProgram& program, Step step) {
    // The smaller of the two keeps the loop inside program_lines when line_count is larger.
    const int last = std::min(program.line_count, int(program.program_lines.size()));
    for (int i = 0; i < last; ++i) {
        TokenLine& line = program.program_lines[i];
        if (line.isEmpty()) continue;
        QStringList tokens = line.split(kTokenSeparator);
        for (QString& token : tokens) token = shift_token(token, step);
        line = tokens.join(kTokenSeparator);
    }
}

// The next period in the table; the last stays.
const Period& up(const Period& p) {
    // The table runs on from the month to 5 minutes, so "C" steps to "D"; window 14 has no row, so
    // "M" keeps its own.
    const Period* next = period_of_window(p.window + 1);
    return next ? *next : p;
}
// The minute period before; the day, week and month stand below the first of them.
const Period& down(const Period& p) {
    const std::optional<int> slot = minute_slot(p);
    // "F" has slot 2 and steps to slot 1, "E". "D" has slot 0 and the day no slot; the clamp turns
    // the -1 of both into 0, which is "D".
    return kMinutePeriods[size_t(std::max(slot.value_or(0) - 1, 0))];
}

}  // namespace

Token shift_token_period_up(const Token& token) { return shift_token(token, up); }
Token shift_token_period_down(const Token& token) { return shift_token(token, down); }

void shift_period_letters_up(StrategyProgram& program) { shift_lines(program, up); }
void shift_period_letters_down(StrategyProgram& program) { shift_lines(program, down); }

}  // namespace kavo
