#pragma once
// Moving a loaded program to a neighbouring bar period: every period letter of its tokens steps
// one letter up or down, so that the periods it reads keep their distance to the chart's.

#include "strategy/program/function_codes.h"
#include "strategy/program/strategy_program.h"

namespace kavo {

// The codes whose tokens carry a period letter: the table's word, so the shift and the
// runner's pre-scan read the same letters.
constexpr bool is_period_shift_code(int code) { return period_letter_at(code) != LetterAt::None; }

// One step: "M" stays "M" going up; going down nothing falls below "D", so the day, week and month
// letters become "D". A token whose letter position holds no letter A to M, a day-only token and
// a token of another code are left as they are.
Token shift_token_period_up(const Token& token);
Token shift_token_period_down(const Token& token);

// Every non-empty line 1 to line_count, in place; the program period is the caller's.
void shift_period_letters_up(StrategyProgram& program);
void shift_period_letters_down(StrategyProgram& program);

}  // namespace kavo
