/*
 * Builds a StrategyProgram from readable text: program_of hands each string to line, which splits
 * it at blanks, turns each word into a token through token_of and joins the tokens with
 * kTokenSeparator. token_of tries the fixed words first, then the prefixed forms, and passes
 * whatever is left to number_literal_token, so a misspelt word ends up there too.
 */
#pragma once
// Programs written as words for the runners' tests: one program line from blank-separated words,
// Va..Vz, S1$..S10$, #name, numbers, "text", operator symbols and ( ), If Then ElseIf Else EndIf
// Exit Next ExitFor EndSub ExitSub, Goto:<number>, Sub:<name>, GoSub:<name>,
// For:<letter>:<start/end/step>, @<token as it stands>.

#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/strategy_program.h"
#include "strategy/program/token_payload.h"
#include "support/utf8.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace kavo::testing {

using ::u;

inline QString token_of(const QString& w) {
    static const QMap<QString, int> fixed = {
        {"+", fn::Plus},          {"-", fn::Minus},         {"*", fn::Times},         {"/", fn::Divide},
        {"\\", fn::IntDivide},    {"Mod", fn::Mod},         {"(", fn::OpenParen},     {")", fn::CloseParen},
        {"=", fn::Equal},         {">", fn::Greater},       {">=", fn::GreaterEqual}, {"<", fn::Less},
        {"<=", fn::LessEqual},    {"<>", fn::NotEqual},     {"And", fn::And},         {"Or", fn::Or},
        {"Not", fn::Not},         {"^", fn::Power},         {"Xor", fn::Xor},         {"If", fn::If},
        {"ElseIf", fn::ElseIf},   {"Else", fn::Else},       {"EndIf", fn::EndIf},     {"Then", fn::Then},
        {"Exit", fn::Exit},       {"Next", fn::Next},       {"ExitFor", fn::ExitFor}, {"EndSub", fn::EndSub},
        {"ExitSub", fn::ExitSub},
    };
    if (auto it = fixed.find(w); it != fixed.end()) return code_text(*it);
    if (w.startsWith(u'@')) return w.mid(1);
    if (w.startsWith(u"Goto:")) return make_token(fn::Goto, w.mid(5));
    if (w.startsWith(u"Sub:")) return make_token(fn::Sub, w.mid(4));
    if (w.startsWith(u"GoSub:")) return make_token(fn::GoSub, w.mid(6));
    if (w.startsWith(u"For:")) {
        // "For:b:1/10/2" gives the parts "For", "b" and "1/10/2"; the payload is
        // kVariableNumberBase + 1 in digits, followed directly by "1/10/2". The word needs both
        // colons and a lower-case letter.
        const QStringList parts = w.split(u':');
        return make_token(fn::For, QString::number(kVariableNumberBase + (parts[1][0].unicode() - u'a')) + parts[2]);
    }
    if (w.size() == 2 && w[0] == u'V' && w[1] >= u'a' && w[1] <= u'z') return code_text(numeric_variable_code(w[1].unicode() - u'a'));
    // The digits between S and $ count from one: "S10$" yields "10", hence fn::S1 + 9.
    if (w.startsWith(u'S') && w.endsWith(u'$')) return code_text(fn::S1 + w.mid(1, w.size() - 2).toInt() - 1);
    if (w.startsWith(u'#')) return make_token(fn::Named, w.mid(1));
    // The quotes are dropped and the mark put in front. The text cannot hold a blank, because line
    // has already split there.
    if (w.startsWith(u'"')) return make_token(fn::Text, payload::kTextLiteralMark + w.mid(1, w.size() - 2));
    return number_literal_token(w);
}

inline QString line(const std::string& words) {
    QStringList tokens;
    // Runs of blanks give no empty tokens, so words may be spaced out freely.
    for (const QString& w : QString::fromStdString(words).split(u' ', Qt::SkipEmptyParts)) tokens << token_of(w);
    return tokens.join(kTokenSeparator);
}

inline StrategyProgram program_of(const std::vector<std::string>& lines, int period_index = 2) {
    StrategyProgram p;
    p.line_count = int(lines.size());
    // An empty string gives an empty program line that still counts in line_count.
    for (size_t i = 0; i < lines.size(); ++i) p.program_lines[qsizetype(i)] = line(lines[i]);
    p.program_period = period_index;
    return p;
}

}  // namespace kavo::testing
