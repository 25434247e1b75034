/*
 * Cuts program lines into tokens and tests a line's tokens against the syntax rules, yielding at
 * most the first fault found. split_line range-checks the line number and fills the caller's
 * buffer through split_tokens; it does not check syntax. line_fault turns tokens into numeric
 * codes, then applies bracket, neighbour and whole-line rules in that order, and check_line passes
 * its result to a notifier. The lookup tables are built at compile time and never change, so calls
 * share no mutable state.
 */
#include "strategy/program/line_check.h"

#include "strategy/program/function_codes.h"
#include "strategy/program/token_payload.h"

#include <QVarLengthArray>
#include <array>
#include <initializer_list>

namespace kavo {

namespace {

using ClassTable = std::array<TokenClass, 1000>;

// The rows are taken by reference, not through function_code_info: GCC with UBSan on cannot
// compare a row's address with null in a constant expression.
constexpr ClassTable class_table(LineChecker checker) {
    ClassTable t{};
    t.fill(TokenClass::Other);
    for (const FunctionCodeInfo& info : kFunctionCodes) {
        // A code not listed for the generator keeps the class Other, so the pair rule treats it
        // differently there than in the editor.
        if (checker != LineChecker::Generator || listed_for_generator(info.listing)) t[size_t(info.code)] = info.syntax;
    }
    return t;
}

constexpr ClassTable kEditorClasses = class_table(LineChecker::Editor);
constexpr ClassTable kGeneratorClasses = class_table(LineChecker::Generator);

using SyntaxTable = std::array<std::array<bool, kTokenClassCount>, kTokenClassCount>;

// Sets one bit per class number: {1, 9, 10} gives 2 + 512 + 1024 = 1538. Sixteen bits limit class
// numbers to 0 through 15.
constexpr uint16_t followers(std::initializer_list<int> classes) {
    uint16_t mask = 0;
    for (int c : classes) mask |= uint16_t(1u << c);
    return mask;
}

// Built from the classes that may follow each class; every other pair is forbidden.
constexpr SyntaxTable build_syntax_table() {
    // Row order must match the numeric values of TokenClass, as must the numbers inside each row.
    // Class 11 also stands for the line end, so a row without 11 cannot close a line.
    const std::array<uint16_t, kTokenClassCount> allowed = {
        followers({1, 9, 10}),             // arithmetic
        followers({1, 4, 9, 10}),          // "("
        followers({0, 2, 3, 7, 11}),       // ")"
        followers({1, 4, 9, 10}),          // comparison or logic
        followers({1}),                    // Not
        followers({1, 4, 9, 10}),          // If, ElseIf
        followers({11}),                   // Else, End If
        followers({11}),                   // Then
        followers({11}),                   // statement
        followers({0, 2, 3, 7, 11}),       // value
        followers({0, 2, 3, 7, 11}),       // assignable
        followers({5, 6, 8, 10, 11, 12}),  // other, line start
        followers({3}),                    // array
    };
    SyntaxTable table{};
    for (int prev = 0; prev < kTokenClassCount; ++prev) {
        for (int next = 0; next < kTokenClassCount; ++next) table[prev][next] = !(allowed[prev] & (1u << next));
    }
    return table;
}

constexpr SyntaxTable kSyntaxTable = build_syntax_table();

enum class ConnectiveKind { None, Comparison, Logical, Negation };

ConnectiveKind connective_kind(int code) {
    switch (code) {
    case fn::Equal:
    case fn::Greater:
    case fn::GreaterEqual:
    case fn::Less:
    case fn::LessEqual:
    case fn::NotEqual: return ConnectiveKind::Comparison;
    case fn::And:
    case fn::Or:
    case fn::Xor: return ConnectiveKind::Logical;
    case fn::Not: return ConnectiveKind::Negation;
    default: return ConnectiveKind::None;
    }
}

// Lies outside the range of three-digit codes, so it cannot be mistaken for a real token.
constexpr int kUnreadable = -1;

bool applies_pair_rule(LineChecker checker) { return checker == LineChecker::Editor || checker == LineChecker::Generator; }

LineFault fault(LineChecker checker, int line_index, const char16_t* rule_text) {
    if (checker == LineChecker::Generator) {
        // Compares addresses, not text, so callers must pass the kProgramFault constant itself for
        // the generator's wording to replace it. Generator messages carry no line number.
        const char16_t* text = rule_text == kProgramFault ? kGeneratorFault : rule_text;
        return LineFault{QString::fromUtf16(text), QString::fromUtf16(kEditorFaultCaption)};
    }
    const QString caption =
        QString::fromUtf16(checker == LineChecker::Editor ? kEditorFaultCaption : kRunnerFaultCaption);
    return LineFault{QStringLiteral("行號") + QString::number(StrategyProgram::line_number(line_index)) +
                         QString::fromUtf16(rule_text),
                     caption};
}

}  // namespace

TokenClass token_class(int code, LineChecker checker) {
    // The tables hold 1000 entries, so this guard also keeps a negative code such as kUnreadable
    // from indexing them.
    if (code < 0 || code >= 1000) return TokenClass::Other;
    return checker == LineChecker::Generator ? kGeneratorClasses[code] : kEditorClasses[code];
}

bool pair_forbidden(TokenClass prev, TokenClass next) { return kSyntaxTable[int(prev)][int(next)]; }

Result<QStringList> split_tokens(const TokenLine& line, int line_index) {
    // Splitting an empty string would give one empty token rather than none.
    if (line.isEmpty()) return QStringList();
    // Counted before cutting, so that a damaged line of thousands of tokens costs nothing.
    if (line.count(kTokenSeparator) >= kMaxLineTokens) {
        return fail(QStringLiteral("行號%1 的程式元素超過 %2 個，無法執行!!")
                        .arg(StrategyProgram::line_number(line_index))
                        .arg(kMaxLineTokens));
    }
    return line.split(kTokenSeparator);
}

// A run_line below 1 succeeds and leaves the buffer as it was, so old tokens may remain in it. The
// buffer is also untouched on failure; it is replaced only after a successful split.
Status split_line(const StrategyProgram& program, int run_line, TokenBuffer& buffer) {
    if (run_line < 1) return {};
    if (run_line > program.program_lines.size()) {
        return fail(QStringLiteral("行號%1 超出程式範圍!!").arg(StrategyProgram::line_number(run_line)));
    }
    Result<QStringList> tokens = split_tokens(program.line(run_line), run_line);
    if (!tokens) return tokens.failure();
    buffer.tokens = std::move(*tokens);
    return {};
}

std::optional<LineFault> line_fault(const QStringList& tokens, LineChecker checker, int line_index) {
    const qsizetype n = tokens.size();
    QVarLengthArray<int, kMaxLineTokens> codes(n);
    int opens = 0;
    int closes = 0;
    bool unreadable = false;
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<int> code = function_code(tokens[i]);
        codes[i] = code.value_or(kUnreadable);
        opens += codes[i] == fn::OpenParen;
        closes += codes[i] == fn::CloseParen;
        unreadable = unreadable || !code;
    }
    // Tested before the unreadable check, so a damaged line with unequal brackets gets the bracket
    // message.
    if (opens != closes) return fault(checker, line_index, kBracketFault);
    // A token without a three-digit code has no class: lines the system builds never hold one,
    // so it marks a damaged line.
    if (unreadable) return fault(checker, line_index, kProgramFault);

    if (applies_pair_rule(checker)) {
        TokenClass prev = TokenClass::Other;
        // Runs one step past the last token to test it against the line end. A lone If passes as a
        // line start but fails here, since class 5 may not be followed by 11; an empty line passes
        // as 11 followed by 11.
        for (qsizetype i = 0; i <= n; ++i) {
            const TokenClass next = i < n ? token_class(codes[i], checker) : TokenClass::Other;
            if (pair_forbidden(prev, next)) return fault(checker, line_index, kProgramFault);
            prev = next;
        }
    }
    // The rules below read codes[1] and need at least two tokens.
    if (n <= 1) return std::nullopt;

    const int first = codes[0];
    const bool condition = first == fn::If || first == fn::ElseIf;
    int equals = 0;
    bool comparison_outside_condition = false;
    for (qsizetype i = 0; i < n; ++i) {
        equals += codes[i] == fn::Equal;
        // The first token is exempt; only later ones count as a comparison used outside a
        // condition.
        if (i > 0 && only_in_conditions(codes[i])) comparison_outside_condition = true;
    }
    // Outside a condition one equal sign is the assignment, so a second is a fault.
    if (!condition && equals >= 2) return fault(checker, line_index, kProgramFault);
    if (takes_assignment_form(first) && codes[1] != fn::Equal) return fault(checker, line_index, kProgramFault);
    if (condition && codes[n - 1] != fn::Then) return fault(checker, line_index, kProgramFault);
    if (!condition && comparison_outside_condition) return fault(checker, line_index, kProgramFault);

    // Operands and brackets are skipped, so two connectives of one kind clash even when apart. In
    // "If A > B > C Then" the second comparison follows a comparison and fails; "If A > B And C >
    // D Then" alternates comparison, logical, comparison and passes.
    ConnectiveKind last = ConnectiveKind::None;
    for (qsizetype i = 0; i < n; ++i) {
        const ConnectiveKind kind = connective_kind(codes[i]);
        if (kind == ConnectiveKind::None) continue;
        if (kind == last) return fault(checker, line_index, kProgramFault);
        last = kind;
    }
    return std::nullopt;
}

// Returns true when the line passes; otherwise sends exactly one message and returns false.
bool check_line(const QStringList& tokens, LineChecker checker, int line_index, Notifier& notifier) {
    const std::optional<LineFault> found = line_fault(tokens, checker, line_index);
    if (!found) return true;
    notifier.message(found->text, found->caption);
    return false;
}

}  // namespace kavo
