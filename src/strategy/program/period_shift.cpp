#include "strategy/program/period_shift.h"

#include "strategy/program/payload_codec.h"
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
    if (!place || place->letter < u'A' || place->letter > u'M') return token;
    Token shifted = place->before.toString();
    shifted += QChar(step(place->letter.unicode()));
    shifted += place->after.left(kTailKept);
    return shifted;
}

template <typename Step>
void shift_lines(StrategyProgram& program, Step step) {
    const int last = std::min(program.line_count, int(program.program_lines.size()));
    for (int i = 0; i < last; ++i) {
        TokenLine& line = program.program_lines[i];
        if (line.isEmpty()) continue;
        QStringList tokens = line.split(kTokenSeparator);
        for (QString& token : tokens) token = shift_token(token, step);
        line = tokens.join(kTokenSeparator);
    }
}

char16_t up(char16_t letter) { return std::min<char16_t>(letter + 1, u'M'); }
char16_t down(char16_t letter) { return std::max<char16_t>(letter - 1, u'D'); }

}  // namespace

Token shift_token_period_up(const Token& token) { return shift_token(token, up); }
Token shift_token_period_down(const Token& token) { return shift_token(token, down); }

void shift_period_letters_up(StrategyProgram& program) { shift_lines(program, up); }
void shift_period_letters_down(StrategyProgram& program) { shift_lines(program, down); }

}  // namespace kavo
