#include "strategy/program/line_check.h"

#include "strategy/program/token_payload.h"

#include <QVarLengthArray>
#include <array>
#include <initializer_list>

namespace kavo {

namespace {

struct CodeRange {
    int first;
    int last;
};

using ClassTable = std::array<TokenClass, 1000>;

constexpr void assign(ClassTable& table, TokenClass c, std::initializer_list<CodeRange> ranges) {
    for (const CodeRange& r : ranges) {
        for (int code = r.first; code <= r.last; ++code) table[code] = c;
    }
}

constexpr ClassTable editor_classes() {
    ClassTable t{};
    for (TokenClass& c : t) c = TokenClass::Other;
    assign(t, TokenClass::Arithmetic, {{0, 5}, {120, 120}});
    assign(t, TokenClass::Open, {{6, 6}});
    assign(t, TokenClass::Close, {{7, 7}});
    assign(t, TokenClass::Connective, {{8, 15}, {121, 121}});
    assign(t, TokenClass::Not, {{16, 16}});
    assign(t, TokenClass::If, {{17, 18}});
    assign(t, TokenClass::ElseEndIf, {{19, 20}});
    assign(t, TokenClass::Then, {{21, 21}});
    assign(t, TokenClass::Statement,
           {{22, 24}, {30, 30}, {114, 119}, {122, 123}, {125, 127}, {129, 129}, {190, 190}, {210, 215}, {219, 222},
            {233, 234}, {241, 241}, {243, 245}, {250, 250}, {258, 259}, {265, 265}, {267, 268}, {275, 278}});
    assign(t, TokenClass::Value,
           {{25, 29},   {31, 98},   {124, 124}, {128, 128}, {130, 139}, {150, 189}, {191, 209},
            {216, 218}, {224, 232}, {235, 237}, {239, 240}, {242, 242}, {246, 249}, {251, 257},
            {260, 264}, {266, 266}, {269, 269}, {271, 274}, {279, 280}, {282, 282}});
    assign(t, TokenClass::Assignable, {{100, 111}, {223, 223}, {238, 238}, {270, 270}, {281, 281}, {300, 309}, {312, 326}});
    assign(t, TokenClass::Array, {{140, 149}});
    return t;
}

constexpr ClassTable generator_classes() {
    ClassTable t = editor_classes();
    assign(t, TokenClass::Other, {{274, 282}, {326, 326}});
    return t;
}

constexpr ClassTable kEditorClasses = editor_classes();
constexpr ClassTable kGeneratorClasses = generator_classes();

using SyntaxTable = std::array<std::array<bool, kTokenClassCount>, kTokenClassCount>;

constexpr uint16_t followers(std::initializer_list<int> classes) {
    uint16_t mask = 0;
    for (int c : classes) mask |= uint16_t(1u << c);
    return mask;
}

// Built from the classes that may follow each class; every other pair is forbidden.
constexpr SyntaxTable build_syntax_table() {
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
    if (code >= 8 && code <= 13) return ConnectiveKind::Comparison;
    if (code == 14 || code == 15 || code == 121) return ConnectiveKind::Logical;
    if (code == 16) return ConnectiveKind::Negation;
    return ConnectiveKind::None;
}

constexpr int kOpen = 6;
constexpr int kClose = 7;
constexpr int kEquals = 8;
constexpr int kIf = 17;
constexpr int kElseIf = 18;
constexpr int kThen = 21;
constexpr int kUnreadable = -1;

bool applies_pair_rule(LineChecker checker) { return checker == LineChecker::Editor || checker == LineChecker::Generator; }

LineFault fault(LineChecker checker, int line_index, const char16_t* rule_text) {
    if (checker == LineChecker::Generator) {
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
    if (code < 0 || code >= 1000) return TokenClass::Other;
    return checker == LineChecker::Generator ? kGeneratorClasses[code] : kEditorClasses[code];
}

bool pair_forbidden(TokenClass prev, TokenClass next) { return kSyntaxTable[int(prev)][int(next)]; }

Result<QStringList> split_tokens(const TokenLine& line, int line_index) {
    if (line.isEmpty()) return QStringList();
    // Counted before cutting, so that a damaged line of thousands of tokens costs nothing.
    if (line.count(kTokenSeparator) >= kMaxLineTokens) {
        return fail(QStringLiteral("行號%1 的程式元素超過 %2 個，無法執行!!")
                        .arg(StrategyProgram::line_number(line_index))
                        .arg(kMaxLineTokens));
    }
    return line.split(kTokenSeparator);
}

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
        opens += codes[i] == kOpen;
        closes += codes[i] == kClose;
        unreadable = unreadable || !code;
    }
    if (opens != closes) return fault(checker, line_index, kBracketFault);
    // A token without a three-digit code has no class: lines the system builds never hold one,
    // so it marks a damaged line.
    if (unreadable) return fault(checker, line_index, kProgramFault);

    if (applies_pair_rule(checker)) {
        TokenClass prev = TokenClass::Other;
        for (qsizetype i = 0; i <= n; ++i) {
            const TokenClass next = i < n ? token_class(codes[i], checker) : TokenClass::Other;
            if (pair_forbidden(prev, next)) return fault(checker, line_index, kProgramFault);
            prev = next;
        }
    }
    if (n <= 1) return std::nullopt;

    const int first = codes[0];
    const bool condition = first == kIf || first == kElseIf;
    int equals = 0;
    bool comparison_outside_condition = false;
    for (qsizetype i = 0; i < n; ++i) {
        equals += codes[i] == kEquals;
        if (i > 0 && codes[i] >= 9 && codes[i] <= 16) comparison_outside_condition = true;
    }
    if (!condition && equals >= 2) return fault(checker, line_index, kProgramFault);
    if (first >= 100 && codes[1] != kEquals) return fault(checker, line_index, kProgramFault);
    if (condition && codes[n - 1] != kThen) return fault(checker, line_index, kProgramFault);
    if (!condition && comparison_outside_condition) return fault(checker, line_index, kProgramFault);

    ConnectiveKind last = ConnectiveKind::None;
    for (qsizetype i = 0; i < n; ++i) {
        const ConnectiveKind kind = connective_kind(codes[i]);
        if (kind == ConnectiveKind::None) continue;
        if (kind == last) return fault(checker, line_index, kProgramFault);
        last = kind;
    }
    return std::nullopt;
}

bool check_line(const QStringList& tokens, LineChecker checker, int line_index, Notifier& notifier) {
    const std::optional<LineFault> found = line_fault(tokens, checker, line_index);
    if (!found) return true;
    notifier.message(found->text, found->caption);
    return false;
}

}  // namespace kavo
