#include "strategy/runner/run_program.h"

#include "common/basic_number.h"
#include "strategy/program/line_check.h"
#include "strategy/runtime/run_error.h"
#include "strategy/runtime/strategy_runtime.h"
#include "strategy/runtime/variable_store.h"

namespace kavo {

namespace {

bool in(int c, int lo, int hi) { return c >= lo && c <= hi; }

LineKind deferred_or_nothing(int code) {
    static constexpr int deferred[] = {24,  125, 126, 127, 129, 190, 233, 234, 238, 241, 243, 244, 245, 210, 211, 212, 213,
                                       214, 215, 219, 220, 221, 222, 250, 258, 259, 265, 267, 276, 277, 281};
    for (int d : deferred) {
        if (d == code) return LineKind::Deferred;
    }
    return LineKind::Nothing;
}

LineKind kind_of(int code) {
    using namespace stmt;
    if (in(code, 100, 111) || in(code, 312, 325)) return LineKind::AssignNumeric;
    if (in(code, 300, 309)) return LineKind::AssignText;
    if (code == NamedAssign) return LineKind::AssignNamed;
    if (in(code, 140, 149)) return LineKind::AssignArray;
    switch (code) {
        case If: return LineKind::If;
        case ElseIf: return LineKind::ElseIf;
        case Else: return LineKind::Else;
        case EndIf: return LineKind::EndIf;
        case Goto: return LineKind::Goto;
        case Exit: return LineKind::Exit;
        case For: return LineKind::For;
        case Next: return LineKind::Next;
        case ExitFor: return LineKind::ExitFor;
        case Sub: return LineKind::Sub;
        case EndSub: return LineKind::EndSub;
        case GoSub: return LineKind::GoSub;
        case ExitSub: return LineKind::ExitSub;
        case PriceMarker: return LineKind::PriceMarker;
        default: return deferred_or_nothing(code);
    }
}

QStringList token_range(const QStringList& tokens, int first, int last) {
    QStringList out;
    for (int k = first; k <= last && k <= tokens.size(); ++k) out.append(tokens[k - 1]);
    return out;
}

// A Goto's line number: the payload read as a whole number, then by ten, both rounded half to even.
std::optional<int> goto_target(const QString& payload) {
    const auto number = read_number(payload);
    if (!number) return std::nullopt;
    const auto line_number = to_int16(*number);
    if (!line_number) return std::nullopt;
    const auto target = to_int16(double(*line_number) / 10.0);
    if (!target) return std::nullopt;
    return int(*target);
}

ForOperand for_operand(const QString& text, QString& fault) {
    ForOperand op;
    if (text.endsWith(u'#')) {
        op.kind = ForOperand::Kind::Named;
        op.named = text;
    } else if (text.startsWith(u'V')) {
        op.kind = ForOperand::Kind::Slot;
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
    bool ok = false;
    const int slot = token.mid(3, 3).toInt(&ok) - 100;
    if (!ok || slot < 0 || slot >= kNumericSlots) {
        line.run_fault = QStringLiteral("a For loop variable outside Va to the 31st slot: ") + token;
        return;
    }
    line.target = slot;
    // start/end/step; missing pieces read as empty texts, which are no numbers.
    const QStringList parts = token.mid(6, 50).split(u'/');
    // The argument table holds 19 pieces and the empty one after them.
    if (parts.size() > kArgListLast - 1) {
        line.run_fault = QStringLiteral("a For line of more than 19 arguments: ") + token;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        QString fault;
        line.for_operands[size_t(i)] = for_operand(i < parts.size() ? parts[i] : QString(), fault);
        if (!fault.isEmpty() && line.run_fault.isEmpty()) line.run_fault = fault;
    }
}

// The scans of the control-flow statements over the first tokens, from `from` on.
struct Scanner {
    const std::vector<RunLine>& lines;
    int count;

    // Matching End If with nesting, from the line after `at`.
    int end_if_after(int at) const {
        int nesting = 0;
        for (int k = at + 1; k <= count; ++k) {
            const int c = lines[size_t(k)].code;
            if (c == stmt::If) ++nesting;
            else if (c == stmt::EndIf) {
                if (nesting == 0) return k;
                --nesting;
            }
        }
        return kNoLine;
    }
    // A false condition: the next ElseIf or Else of this block, or its End If.
    void false_search(RunLine& line, int at) const {
        int nesting = 0;
        for (int k = at + 1; k <= count; ++k) {
            const int c = lines[size_t(k)].code;
            if (c == stmt::If) {
                ++nesting;
            } else if (c == stmt::EndIf) {
                if (nesting == 0) {
                    line.false_line = k;
                    line.false_kind = LineKind::EndIf;
                    return;
                }
                --nesting;
            } else if (nesting == 0 && (c == stmt::ElseIf || c == stmt::Else)) {
                line.false_line = k;
                line.false_kind = c == stmt::ElseIf ? LineKind::ElseIf : LineKind::Else;
                return;
            }
        }
    }
    int first_after(int at, int code, int* end_ifs = nullptr) const {
        for (int k = at + 1; k <= count; ++k) {
            const int c = lines[size_t(k)].code;
            if (c == code) return k;
            if (end_ifs && c == stmt::EndIf) ++*end_ifs;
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

int statement_code(const QString& first_token) {
    if (first_token.isEmpty()) return -1;
    int code = 0;
    for (int i = 0; i < 3 && i < first_token.size(); ++i) {
        const QChar ch = first_token[i];
        if (!ch.isDigit() || ch.unicode() > u'9') return i == 0 ? 0 : code;
        code = code * 10 + (ch.unicode() - u'0');
    }
    return code;
}

bool carries_period_letter(int code) {
    return in(code, 31, 95) || in(code, 150, 161) || code == 164 || in(code, 169, 176) || in(code, 178, 188) ||
           code == 190 || code == 201 || code == 202 || in(code, 205, 209) || code == 217 || code == 218 ||
           in(code, 235, 237) || in(code, 246, 249) || in(code, 251, 253) || code == 256 || code == 257 ||
           code == 262 || code == 274 || code == 282;
}

std::optional<BlockFault> check_blocks(const std::vector<RunLine>& lines, int line_count) {
    const QString syntax = QString::fromUtf16(kRunnerFaultCaption);
    const QString error = QStringLiteral("錯誤");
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
    if (auto f = depth_check(stmt::If, stmt::EndIf, u"有EndIf，沒有If!!", u"If與EndIf沒有對應!!", syntax)) return f;
    if (auto f = depth_check(stmt::For, stmt::Next, u"有Next，沒有For!!", u"For與Next沒有對應!!", error)) return f;
    if (auto f = depth_check(stmt::Sub, stmt::EndSub, u"有End Sub，沒有Sub!!", u"Sub與End Sub沒有對應!!", error)) return f;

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
        if (lines[size_t(i)].code == stmt::ElseIf && !any_before(i, stmt::If))
            return BlockFault{QStringLiteral("ElseIf前沒有If!!"), syntax};
    }
    for (int i = 1; i <= line_count; ++i) {
        if (lines[size_t(i)].code == stmt::Else && !any_before(i, stmt::If))
            return BlockFault{QStringLiteral("Else前沒有If!!"), syntax};
    }
    for (int i = 1; i <= line_count; ++i) {
        if (lines[size_t(i)].code == stmt::Else && !any_after(i, stmt::EndIf))
            return BlockFault{QStringLiteral("Else後沒有End If!!"), syntax};
    }
    for (int i = 1; i <= line_count; ++i) {
        const RunLine& line = lines[size_t(i)];
        if (line.code != stmt::Goto) continue;
        if (!line.run_fault.isEmpty()) return BlockFault{line.run_fault, {}, true};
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
    p.lines.resize(size_t(p.line_count) + 1);
    for (int i = 1; i <= p.line_count; ++i) {
        auto tokens = split_tokens(program.line(i), i);
        if (!tokens) return run_error(RunFault::Subscript, tokens.error());
        RunLine& line = p.lines[size_t(i)];
        line.tokens = std::move(*tokens);
        p.largest_token_count = std::max(p.largest_token_count, int(line.tokens.size()));
        if (line.tokens.isEmpty() || line.tokens[0].isEmpty()) continue;
        line.code = statement_code(line.tokens[0]);
        line.kind = kind_of(line.code);
    }

    // Declarations, the refused code and the period letters, token by token.
    for (int i = 1; i <= p.line_count; ++i) {
        const RunLine& line = p.lines[size_t(i)];
        for (int k = 1; k <= line.tokens.size(); ++k) {
            const QString& token = line.tokens[k - 1];
            const int code = statement_code(token);
            if (k == 1 && code == stmt::Parameter) {
                const int n = token.size() >= 4 && token[3].isDigit() ? token[3].digitValue() : 0;
                if (n < 1 || n > 8) {
                    if (p.parameter_fault.isEmpty())
                        p.parameter_fault = QStringLiteral("a strategy parameter numbered outside 1 to 8: ") + token;
                } else {
                    ParameterDeclaration& d = p.parameters[size_t(n - 1)];
                    d.declared = true;
                    d.label = token.mid(4, 10);
                    d.default_value = line.tokens.size() >= 3 ? line.tokens[2].mid(3, 10) : QString();
                }
            }
            if (code == stmt::Concentration) p.uses_concentration = true;
            if (!carries_period_letter(code)) continue;
            int letter = 0;
            if (code == 54) {
                letter = 'A';
            } else {
                const int at = code == 256 ? 5 : code == 282 ? int(token.size()) - 1 : 4;
                letter = at >= 0 && at < token.size() ? token[at].unicode() : -1;
            }
            if (letter >= 'A' && letter <= 'M') {
                p.letters[size_t(letter - 'A')] = true;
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
                line.target = line.code <= 111 ? line.code - 100 : line.code - 300;
                line.expression = DecodedExpression::decode(token_range(line.tokens, 3, n), kind);
                break;
            case LineKind::AssignText:
                line.target = line.code - 300;
                line.expression = DecodedExpression::decode(token_range(line.tokens, 3, n), kind);
                break;
            case LineKind::AssignNamed:
                line.name = line.tokens[0].mid(3, 20);
                line.expression = DecodedExpression::decode(token_range(line.tokens, 3, n), kind);
                break;
            case LineKind::AssignArray:
                line.target = line.code - 139;
                line.expression = DecodedExpression::decode(token_range(line.tokens, 3, n), kind);
                break;
            case LineKind::If:
            case LineKind::ElseIf:
                line.expression = DecodedExpression::decode(token_range(line.tokens, 2, n - 1), kind);
                scan.false_search(line, i);
                line.end_if_line = scan.end_if_after(i);
                break;
            case LineKind::Else: line.end_if_line = scan.end_if_after(i); break;
            case LineKind::Goto: {
                const auto target = goto_target(line.tokens[0].mid(3, 10));
                if (!target) {
                    line.run_fault = QStringLiteral("a Goto line number that is no number: ") + line.tokens[0];
                    break;
                }
                line.goto_target = *target;
                if (*target < i) {
                    for (int k = i - 1; k > *target; --k) {
                        if (p.lines[size_t(k)].code == stmt::If) line.goto_leaves_if = true;
                    }
                } else if (*target > i) {
                    const int end_if = scan.first_after(i, stmt::EndIf);
                    line.goto_leaves_if = end_if != kNoLine && end_if < *target;
                }
                break;
            }
            case LineKind::For:
                decode_for(line);
                line.next_line = scan.first_after(i, stmt::Next);
                break;
            case LineKind::ExitFor: line.next_line = scan.first_after(i, stmt::Next, &line.end_ifs_passed); break;
            case LineKind::Sub: line.end_sub_line = scan.first_after(i, stmt::EndSub); break;
            case LineKind::ExitSub: line.end_sub_line = scan.first_after(i, stmt::EndSub, &line.end_ifs_passed); break;
            case LineKind::GoSub: {
                const QString wanted = QStringLiteral("115") + line.tokens[0].mid(3, 50);
                for (int k = 1; k <= p.line_count; ++k) {
                    if (!p.lines[size_t(k)].tokens.isEmpty() && p.lines[size_t(k)].tokens[0] == wanted) {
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
    p.block_fault = check_blocks(p.lines, p.line_count);
    return p;
}

}  // namespace kavo
