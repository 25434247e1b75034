/*
 * Turns a strategy program's text into line records that hold all a run needs. The passes of
 * prepare_program must keep their order: the first splits the lines and sets their codes, the
 * second collects declarations, period letters and the concentration flag, and the third decodes
 * expressions and looks up partner lines, for which the codes of later lines must already be set.
 * check_blocks comes last because it reads the Goto results of the third pass. Only a line that
 * cannot be split fails the preparation; other faults are stored in the program or the line.
 */
#include "strategy/runner/run_program.h"

#include "common/basic_number.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/line_check.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"
#include "strategy/runtime/strategy_runtime.h"
#include "strategy/runtime/variable_store.h"

namespace kavo {

namespace {

// The store of an assignment line: the operand its code is, or an array.
LineKind assignment_kind(int code) {
    switch (operand_kind(code)) {
    case OperandKind::NumericVariable: return LineKind::AssignNumeric;
    case OperandKind::TextVariable: return LineKind::AssignText;
    case OperandKind::NamedVariable: return LineKind::AssignNamed;
    default: return LineKind::AssignArray;
    }
}

LineKind kind_of(int code) {
    switch (runs_as(code)) {
    case RunsAs::Nothing: return LineKind::Nothing;
    case RunsAs::Assignment: return assignment_kind(code);
    case RunsAs::If: return LineKind::If;
    case RunsAs::ElseIf: return LineKind::ElseIf;
    case RunsAs::Else: return LineKind::Else;
    case RunsAs::EndIf: return LineKind::EndIf;
    case RunsAs::Goto: return LineKind::Goto;
    case RunsAs::Exit: return LineKind::Exit;
    case RunsAs::For: return LineKind::For;
    case RunsAs::Next: return LineKind::Next;
    case RunsAs::ExitFor: return LineKind::ExitFor;
    case RunsAs::Sub: return LineKind::Sub;
    case RunsAs::EndSub: return LineKind::EndSub;
    case RunsAs::GoSub: return LineKind::GoSub;
    case RunsAs::ExitSub: return LineKind::ExitSub;
    case RunsAs::PriceMarker: return LineKind::PriceMarker;
    case RunsAs::PositionSignal: return LineKind::PositionSignal;
    case RunsAs::PositionAction: return LineKind::PositionAction;
    case RunsAs::ActionBlock: return LineKind::ActionBlock;
    case RunsAs::Action: return LineKind::Action;
    case RunsAs::Output: return LineKind::Output;
    case RunsAs::Drawing: return LineKind::Drawing;
    case RunsAs::ChartSide: return LineKind::ChartSide;
    case RunsAs::Deferred: return LineKind::Deferred;
    }
    return LineKind::Nothing;
}

// Positions count from 1 with both ends included, so first must be at least 1. Of 5 tokens, 3 to 5
// copies entries 2, 3 and 4; a last position past the end is clipped, and one below first gives an
// empty list.
QStringList token_range(const QStringList& tokens, int first, int last) {
    QStringList out;
    for (int k = first; k <= last && k <= tokens.size(); ++k) out.append(tokens[k - 1]);
    return out;
}

// A Goto's line number: the target read as a whole number, then by ten, both rounded half to even.
std::optional<int> goto_target(const QString& token) {
    // "120" gives index 12; "25" gives 2.5 and so 2, while "35" gives 3.5 and so 4. Text that does
    // not decode, is no number or does not fit 16 bits gives nothing, which the caller turns into
    // the line's run_fault.
    const Result<payload::LineNumber> line_number_text = payload::decode_line_number(token);
    if (!line_number_text) return std::nullopt;
    const auto number = read_number(line_number_text->target);
    if (!number) return std::nullopt;
    const auto line_number = to_int16(*number);
    if (!line_number) return std::nullopt;
    const auto target = to_int16(double(*line_number) / 10.0);
    if (!target) return std::nullopt;
    return int(*target);
}

ForOperand for_operand(const QString& text, QString& fault) {
    ForOperand op;
    // The # ending is tested before the V start, so a named variable such as Vol# is not mistaken
    // for a numeric slot.
    if (text.endsWith(u'#')) {
        op.kind = ForOperand::Kind::Named;
        op.named = text;
    } else if (text.startsWith(u'V')) {
        op.kind = ForOperand::Kind::Slot;
        // Vc gives slot 2; a lone V gives -1 and so sets the fault. The operand is returned with
        // the bad slot all the same, so fault has to be looked at before the slot is used.
        op.slot = text.size() >= 2 ? text[1].unicode() - u'a' : -1;
        if (op.slot < 0 || op.slot >= kNumericSlots) fault = QStringLiteral("a For argument names no variable: ") + text;
    } else if (const auto v = read_number(text)) {
        op.number = to_single(*v);
    } else {
        fault = QStringLiteral("a For argument is no number: ") + text;
    }
    return op;
}

void decode_for(RunLine& line) {
    const QString& token = line.tokens[0];
    const Result<payload::ForLoop> loop = payload::decode_for_loop(token);
    bool ok = false;
    // ok stays false when the loop does not decode, so the one test below covers a failed decode,
    // a variable that is no integer and a slot out of range.
    const int slot = loop ? loop->variable.toInt(&ok) - kVariableNumberBase : -1;
    if (!ok || slot < 0 || slot >= kNumericSlots) {
        line.run_fault = QStringLiteral("a For loop variable outside Va to the 31st slot: ") + token;
        return;
    }
    line.target = slot;
    // The argument table holds 19 pieces and the empty one after them.
    if (loop->bounds > kArgListLast - 1) {
        line.run_fault = QStringLiteral("a For line of more than 19 arguments: ") + token;
        return;
    }
    // A missing bound reads as the empty text, which is no number.
    const QString* bounds[] = {&loop->start, &loop->end, &loop->step};
    // All three bounds are decoded even after a fault, but the line keeps the first fault in the
    // order start, end, step.
    for (int i = 0; i < 3; ++i) {
        QString fault;
        line.for_operands[size_t(i)] = for_operand(*bounds[i], fault);
        if (!fault.isEmpty() && line.run_fault.isEmpty()) line.run_fault = fault;
    }
}

// The scans of the control-flow statements over the first tokens, from `from` on.
struct Scanner {
    // Refers to the vector of the program being prepared, which must outlive the scanner and have
    // the codes of all its lines set before the first scan.
    const std::vector<RunLine>& lines;
    int count;

    // Matching End If with nesting, from the line after `at`.
    int end_if_after(int at) const {
        // Each inner If has to meet its own End If first: with If at 4 and 5 and End If at 7 and
        // 8, the scan from 4 goes to nesting 1 at 5, back to 0 at 7, and returns 8.
        int nesting = 0;
        for (int k = at + 1; k <= count; ++k) {
            const int c = lines[size_t(k)].code;
            if (c == fn::If) ++nesting;
            else if (c == fn::EndIf) {
                if (nesting == 0) return k;
                --nesting;
            }
        }
        return kNoLine;
    }
    // A false condition: the next ElseIf or Else of this block, or its End If.
    void false_search(RunLine& line, int at) const {
        // ElseIf and Else count only at nesting 0, since deeper ones belong to an inner block.
        // With If at 2 and 3, Else at 4, End If at 5 and Else at 6, the scan from 2 stops at 6.
        // Without a find, false_line stays kNoLine.
        int nesting = 0;
        for (int k = at + 1; k <= count; ++k) {
            const int c = lines[size_t(k)].code;
            if (c == fn::If) {
                ++nesting;
            } else if (c == fn::EndIf) {
                if (nesting == 0) {
                    line.false_line = k;
                    line.false_kind = LineKind::EndIf;
                    return;
                }
                --nesting;
            } else if (nesting == 0 && (c == fn::ElseIf || c == fn::Else)) {
                line.false_line = k;
                line.false_kind = c == fn::ElseIf ? LineKind::ElseIf : LineKind::Else;
                return;
            }
        }
    }
    // Takes the first match and counts no nesting. end_ifs, when given, goes up by one for each
    // End If passed: from an Exit For at 5 with End If at 6 and 7 and Next at 9, the result is 9
    // and the count rises by 2.
    int first_after(int at, int code, int* end_ifs = nullptr) const {
        for (int k = at + 1; k <= count; ++k) {
            const int c = lines[size_t(k)].code;
            if (c == code) return k;
            if (end_ifs && c == fn::EndIf) ++*end_ifs;
        }
        return kNoLine;
    }
};

}  // namespace

bool PreparedProgram::has_parameters() const {
    for (const auto& p : parameters) {
        if (p.declared) return true;
    }
    return false;
}

// A program with several faults reports the first kind in the order of these tests, not the
// topmost line. The lines must be fully prepared, since code, run_fault and goto_target are all
// read.
std::optional<BlockFault> check_blocks(const std::vector<RunLine>& lines, int line_count) {
    const QString syntax = QString::fromUtf16(kRunnerFaultCaption);
    const QString error = QStringLiteral("錯誤");
    // One counter runs over the lines. A close that takes it below 0 gives the early text at once;
    // any other value than 0 at the end gives the unmatched text. If, If, End If ends at 1 and is
    // unmatched; End If, If fails on its first line.
    auto depth_check = [&](int open, int close, const char16_t* early, const char16_t* unmatched,
                           const QString& caption) -> std::optional<BlockFault> {
        int depth = 0;
        for (int i = 1; i <= line_count; ++i) {
            const int c = lines[size_t(i)].code;
            if (c == open) ++depth;
            if (c == close && --depth < 0) return BlockFault{QString::fromUtf16(early), caption};
        }
        if (depth != 0) return BlockFault{QString::fromUtf16(unmatched), caption};
        return std::nullopt;
    };
    if (auto f = depth_check(fn::If, fn::EndIf, u"有EndIf，沒有If!!", u"If與EndIf沒有對應!!", syntax)) return f;
    if (auto f = depth_check(fn::For, fn::Next, u"有Next，沒有For!!", u"For與Next沒有對應!!", error)) return f;
    if (auto f = depth_check(fn::Sub, fn::EndSub, u"有End Sub，沒有Sub!!", u"Sub與End Sub沒有對應!!", error)) return f;

    auto any_before = [&](int i, int code) {
        for (int k = i - 1; k >= 1; --k) {
            if (lines[size_t(k)].code == code) return true;
        }
        return false;
    };
    auto any_after = [&](int i, int code) {
        for (int k = i + 1; k <= line_count; ++k) {
            if (lines[size_t(k)].code == code) return true;
        }
        return false;
    };
    for (int i = 1; i <= line_count; ++i) {
        if (lines[size_t(i)].code == fn::ElseIf && !any_before(i, fn::If))
            return BlockFault{QStringLiteral("ElseIf前沒有If!!"), syntax};
    }
    for (int i = 1; i <= line_count; ++i) {
        if (lines[size_t(i)].code == fn::Else && !any_before(i, fn::If))
            return BlockFault{QStringLiteral("Else前沒有If!!"), syntax};
    }
    for (int i = 1; i <= line_count; ++i) {
        if (lines[size_t(i)].code == fn::Else && !any_after(i, fn::EndIf))
            return BlockFault{QStringLiteral("Else後沒有End If!!"), syntax};
    }
    for (int i = 1; i <= line_count; ++i) {
        const RunLine& line = lines[size_t(i)];
        if (line.code != fn::Goto) continue;
        // Tested before the target, because goto_target keeps its default 0 when the number could
        // not be read and would pass the next test.
        if (!line.run_fault.isEmpty()) return BlockFault{line.run_fault, {}, true};
        // The target is a line index, not the written number: in a program of 12 lines "130" gives
        // 13 and fails, while "120" gives the last line and passes.
        if (line.goto_target > line_count)
            return BlockFault{QStringLiteral("行號") + QString::number(StrategyProgram::line_number(i)) +
                                  QStringLiteral(" Goto位址錯誤!!"),
                              syntax};
    }
    return std::nullopt;
}

Result<PreparedProgram> prepare_program(const StrategyProgram& program, RuntimeKind kind) {
    PreparedProgram p;
    p.line_count = std::max(0, std::min(program.line_count, kMaxProgramLines));
    // The vector gets its full size once, with line i at index i. The loops below hold references
    // to its entries, which a later resize could leave dangling.
    p.lines.resize(size_t(p.line_count) + 1);
    for (int i = 1; i <= p.line_count; ++i) {
        auto tokens = split_tokens(program.line(i), i);
        if (!tokens) return run_error(RunFault::Subscript, tokens.error());
        RunLine& line = p.lines[size_t(i)];
        line.tokens = std::move(*tokens);
        p.largest_token_count = std::max(p.largest_token_count, int(line.tokens.size()));
        // A line without a first token keeps code -1 and kind Empty, so the scans pass over it and
        // the third pass may read tokens[0] for every kind it handles.
        if (line.tokens.isEmpty() || line.tokens[0].isEmpty()) continue;
        line.code = statement_code(line.tokens[0]);
        line.kind = kind_of(line.code);
    }

    // Declarations, the refused code and the period letters, token by token.
    for (int i = 1; i <= p.line_count; ++i) {
        const RunLine& line = p.lines[size_t(i)];
        // Period letters and the concentration code are looked for in every token, whereas a
        // declaration counts only as the first one.
        for (int k = 1; k <= line.tokens.size(); ++k) {
            const QString& token = line.tokens[k - 1];
            const int code = statement_code(token);
            if (k == 1 && code == fn::Parameter) {
                const Result<payload::DigitAndText> declared = payload::decode_digit_and_text(token);
                // Any digit of Unicode numbers a declaration.
                const int n = declared && declared->digit.isDigit() ? declared->digit.digitValue() : 0;
                // A token that does not decode or has no digit arrives here as 0 and is refused
                // like a 9; the first such fault is the one kept.
                if (n < 1 || n > 8) {
                    if (p.parameter_fault.isEmpty())
                        p.parameter_fault = QStringLiteral("a strategy parameter numbered outside 1 to 8: ") + token;
                } else {
                    // When a number is declared twice the later line replaces both label and
                    // default, and with fewer than three tokens the default becomes empty.
                    ParameterDeclaration& d = p.parameters[size_t(n - 1)];
                    d.declared = true;
                    d.label = declared->text;
                    d.default_value = line.tokens.size() >= 3 ? payload::decode_parameter_default(line.tokens[2]) : QString();
                }
            }
            if (code == fn::Concentration) p.uses_concentration = true;
            const LetterAt where = period_letter_at(code);
            if (where == LetterAt::None) continue;
            // The back-test neither reads nor checks the letter of a code it does not list.
            if (kind == RuntimeKind::Backtest && !listed_in_backtest(code)) continue;
            // A code placed as Day needs no letter from its token and keeps this entry; for the
            // others the letter is looked up, and null means that no period was found.
            const Period* period = &kDayWeekMonth[0];
            if (where != LetterAt::Day) {
                const std::optional<payload::PeriodLetterPlace> place = payload::period_letter_place(where, token);
                period = place ? period_of_letter(place->letter) : nullptr;
            }
            if (period) {
                p.letters[size_t(period->window - 1)] = true;
            } else if (p.letter_fault.isEmpty()) {
                p.letter_fault = QStringLiteral("a token without a period letter A to M: ") + token;
            }
        }
    }

    const Scanner scan{p.lines, p.line_count};
    for (int i = 1; i <= p.line_count; ++i) {
        RunLine& line = p.lines[size_t(i)];
        const int n = int(line.tokens.size());
        switch (line.kind) {
            case LineKind::AssignNumeric:
                line.target = numeric_variable_slot(line.code);
                line.expression = DecodedExpression::decode(token_range(line.tokens, 3, n), kind);
                break;
            case LineKind::AssignText:
                line.target = text_variable_slot(line.code);
                line.expression = DecodedExpression::decode(token_range(line.tokens, 3, n), kind);
                break;
            case LineKind::AssignNamed: {
                const Result<payload::NamedVariable> named = payload::decode_named_variable(line.tokens[0]);
                line.name = named ? named->name : QString();
                line.expression = DecodedExpression::decode(token_range(line.tokens, 3, n), kind);
                break;
            }
            case LineKind::AssignArray:
                line.target = array_number(line.code);
                line.expression = DecodedExpression::decode(token_range(line.tokens, 3, n), kind);
                break;
            case LineKind::If:
            case LineKind::ElseIf:
                // The condition is what lies between the first and the last token: of 6 tokens, 2
                // to 5 are decoded.
                line.expression = DecodedExpression::decode(token_range(line.tokens, 2, n - 1), kind);
                scan.false_search(line, i);
                line.end_if_line = scan.end_if_after(i);
                break;
            case LineKind::Else: line.end_if_line = scan.end_if_after(i); break;
            case LineKind::Goto: {
                const auto target = goto_target(line.tokens[0]);
                if (!target) {
                    line.run_fault = QStringLiteral("a Goto line number that is no number: ") + line.tokens[0];
                    break;
                }
                line.goto_target = *target;
                if (*target < i) {
                    for (int k = i - 1; k > *target; --k) {
                        if (p.lines[size_t(k)].code == fn::If) line.goto_leaves_if = true;
                    }
                } else if (*target > i) {
                    // For a forward jump the first End If below decides: from 3 to 9, one at 6
                    // sets the flag, but one at 9 does not, because the jump lands on it and not
                    // past it.
                    const int end_if = scan.first_after(i, fn::EndIf);
                    line.goto_leaves_if = end_if != kNoLine && end_if < *target;
                }
                break;
            }
            case LineKind::For:
                decode_for(line);
                line.next_line = scan.first_after(i, fn::Next);
                break;
            case LineKind::ExitFor: line.next_line = scan.first_after(i, fn::Next, &line.end_ifs_passed); break;
            case LineKind::ActionBlock: {
                // The whole token is compared, not its statement code, so a token with more text
                // after the code does not end the block.
                const QString block_end = code_text(fn::BlockEnd);
                for (int k = i + 1; k <= p.line_count; ++k) {
                    const QStringList& t = p.lines[size_t(k)].tokens;
                    if (!t.isEmpty() && t[0] == block_end) {
                        line.block_end_line = k;
                        break;
                    }
                }
                break;
            }
            case LineKind::Action:
                // A single-bar counter stores the value of the expression after its "=".
                if (line.code == fn::BarCounter) line.expression = DecodedExpression::decode(token_range(line.tokens, 3, n), kind);
                // An array load runs as the value of its own token, dropped.
                if (line.code == fn::LoadArray) line.expression = DecodedExpression::decode(token_range(line.tokens, 1, 1), kind);
                break;
            case LineKind::Output:
                // A shared value stores the value of the expression after its "=".
                if (line.code == fn::SharedInfo) line.expression = DecodedExpression::decode(token_range(line.tokens, 3, n), kind);
                break;
            case LineKind::Sub: line.end_sub_line = scan.first_after(i, fn::EndSub); break;
            case LineKind::ExitSub: line.end_sub_line = scan.first_after(i, fn::EndSub, &line.end_ifs_passed); break;
            case LineKind::GoSub: {
                // The Sub whose whole name is the one called.
                const Result<payload::FreeText> wanted = payload::decode_free_text(line.tokens[0]);
                // When the called name does not decode, the loop body never runs and sub_line
                // stays kNoLine. Subs above and below the call are both searched, and of two with
                // the same name the upper one is taken.
                for (int k = 1; k <= p.line_count && wanted; ++k) {
                    const RunLine& sub = p.lines[size_t(k)];
                    if (sub.code != fn::Sub) continue;
                    if (const Result<payload::FreeText> name = payload::decode_free_text(sub.tokens[0]); name && name->text == wanted->text) {
                        line.sub_line = k;
                        break;
                    }
                }
                break;
            }
            default: break;
        }
        if (line.kind == LineKind::PriceMarker) p.has_price_marker = true;
    }
    // A structure fault is stored and not returned as an error, so the caller still gets the
    // program together with the message.
    p.block_fault = check_blocks(p.lines, p.line_count);
    return p;
}

}  // namespace kavo
