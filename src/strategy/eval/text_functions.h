#pragma once
// The text functions of the strategy language on S1$ to S10$: Len, Left, Right, Mid, Instr,
// Trim, Space, Cstr and Cnum (fn::Len to fn::Cnum). Len, Instr and Cnum answer a number; the others
// leave their text in function_text and answer 0. Each reads its arguments by its own rule.

#include "common/result.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QString>
#include <QStringView>
#include <variant>

namespace kavo {

struct TextCall {
    int code = 0;
    // fn::Left to fn::Instr: the list, decoded once
    std::variant<std::monostate, payload::Left<>, payload::Right<>, payload::Mid<>, payload::Instr<>> list;
    QString field;  // fn::Len, fn::Trim, fn::Space to fn::Cnum: the one text, as far as its code reads it
};

TextCall decode_text_call(int code, QStringView token);
bool is_text_function(int code);
// False, with the error, when the call fails the run.
bool evaluate_text_call(StrategyRuntime& rt, const TextCall& call, float& out, Error& error);

}  // namespace kavo
