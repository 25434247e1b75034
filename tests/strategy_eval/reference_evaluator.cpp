/*
 * Computes an expression by working on its tokens as texts. evaluate_expression folds the
 * innermost group into one literal token again and again until no closing token is left, then
 * evaluates what remains. evaluate_flat does each such list in two passes: it turns tokens into
 * entries of text and level, then applies the operators level by level, shrinking the list.
 * flat_text_ is the second result beside the returned number. evaluate_flat clears it on entry, so
 * the caller has to read it before the next call.
 */
#include "reference_evaluator.h"

#include "common/basic_number.h"
#include "strategy/eval/value_functions.h"
#include "strategy/runtime/run_error.h"

#include <cmath>
#include <map>

namespace kavo::testing {
namespace {

bool in(int c, int a, int b) { return c >= a && c <= b; }

// Looks at the first three characters only, so "025" followed by a number gives 25. A shorter
// token or a non-digit among the three gives -1, which evaluate_flat turns into a TypeMismatch.
int code_of(const QString& token) {
    if (token.size() < 3) return -1;
    for (int i = 0; i < 3; ++i)
        if (token[i] < u'0' || token[i] > u'9') return -1;
    return token.left(3).toInt();
}

struct Symbol {
    const char* text;
    int level;
};
// Keyed by token code. Level 1 is applied first and level 10 last: 2 + 3 * 4 takes * at level 2 to
// get 12, then + at level 5 to get 14. Not stands below the comparisons, so it negates their
// outcome.
const std::map<int, Symbol> kOperators = {
    {120, {"^", 1}},  {2, {"*", 2}},  {3, {"/", 2}},   {4, {"\\", 3}}, {5, {"Mod", 4}},  {0, {"+", 5}},
    {1, {"-", 5}},    {8, {"=", 6}},  {9, {">", 6}},   {10, {">=", 6}}, {11, {"<", 6}},  {12, {"<=", 6}},
    {13, {"<>", 6}},  {16, {"Not", 7}}, {14, {"And", 8}}, {15, {"Or", 9}}, {121, {"Xor", 10}},
};

// Codes whose operand is a plain number from evaluate_operand. 25 has to be among them, because a
// folded numeric group comes back as an 025 token. Codes that can yield a text, such as 128 or
// 260, have their own branches in evaluate_flat.
bool value_code(int c) {
    return in(c, 25, 29) || in(c, 31, 98) || c == 124 || in(c, 130, 139) || in(c, 150, 209) || in(c, 216, 218) ||
           c == 224 || c == 228 || c == 232 || in(c, 235, 240) || c == 242 || in(c, 246, 249) || in(c, 251, 257) ||
           in(c, 261, 264) || c == 266 || c == 269 || in(c, 271, 274) || in(c, 279, 282);
}

Error mismatch(const QString& what) { return run_error(RunFault::TypeMismatch, what); }

// An entry without text or one that is no number is a TypeMismatch; a number that does not fit a
// single is an Overflow.
Result<float> read_single(const std::optional<QString>& text) {
    if (!text) return mismatch(QStringLiteral("never filled"));
    const std::optional<double> number = read_number(*text);
    if (!number) return mismatch(*text);
    const std::optional<float> single = checked_single(*number);
    if (!single) return run_error(RunFault::Overflow, *text);
    return *single;
}

}  // namespace

// Evaluates work_[from..to], both ends included. A numeric outcome is returned with flat_text_
// empty; a text outcome is returned as 0 with the text in flat_text_. An empty range leaves entry
// 1 unfilled and ends as a TypeMismatch.
Result<float> ReferenceEvaluator::evaluate_flat(int from, int to) {
    const bool backtest = rt_.kind == RuntimeKind::Backtest;
    const float unlisted = backtest ? 54321.99f : 0.0f;
    // Entries count from 1, at most 200 of them. Entry 0 stays unfilled, so a binary operator at
    // the start finds no left operand and fails; the spare entries at the end let the operator at
    // position n read p + 1.
    std::array<Entry, 203> list{};
    flat_text_.clear();
    int n = 0;
    for (int pos = from; pos <= to; ++pos) {
        const QString& token = work_[pos];
        const int c = code_of(token);
        if (c < 0) return mismatch(QStringLiteral("no code"));
        Entry& e = list[size_t(++n)];
        // Has to come before the value_code branch, which would accept 272, 273 and 279 to 282.
        // The return ends the whole list, so later tokens are not looked at.
        if (backtest && (c == 272 || c == 273 || in(c, 279, 282) || c == 326)) return unlisted;
        if (const auto op = kOperators.find(c); op != kOperators.end()) {
            e = {QString::fromLatin1(op->second.text), op->second.level};
        } else if (value_code(c)) {
            const Result<float> v = evaluate_operand(rt_, token);
            if (!v) return v.failure();
            e.text = single_text(*v);
        } else if (in(c, 100, 111) || in(c, 312, 325)) {
            // The two code ranges form one run of slots: 100 to 111 are slots 0 to 11, and 312 to
            // 325 are slots 12 to 25.
            e.text = single_text(rt_.variables.numeric[size_t(c - (c < 300 ? 100 : 300))]);
        } else if (c == 270) {
            // At most 20 characters of the name count. The names are stored from index 1, the
            // first match wins, and an unknown name reads as 0.
            const QString name = token.mid(3, 20);
            e.text = QStringLiteral("0");
            for (int i = 1; i <= rt_.variables.named_count; ++i) {
                if (rt_.variables.named_names[size_t(i)] == name) {
                    e.text = single_text(rt_.variables.named_values[size_t(i)]);
                    break;
                }
            }
        } else if (c == 223) {
            // The leading ^ marks a text. Comparisons strip all such marks, so it does not matter
            // how many pile up through folding and joining.
            e.text = u'^' + token.mid(3, 100);
            flat_text_ = *e.text;
        } else if (in(c, 300, 309)) {
            // Taken as stored, without a mark. An empty slot also wipes the text that an earlier
            // token left in flat_text_.
            e.text = rt_.variables.text[size_t(c - 300)];
            flat_text_ = *e.text;
        } else if (c == 128 || in(c, 225, 227) || in(c, 229, 231) || c == 260) {
            // Cleared first so that a text left by an earlier operand is not taken for this one's.
            // Codes 225 to 227 and 229 to 231 give a text even when it is empty, 128 only when it
            // is not, and 260 only when it starts with ~, which is dropped.
            rt_.function_text.clear();
            const Result<float> v = evaluate_operand(rt_, token);
            if (!v) return v.failure();
            const QString& f = rt_.function_text;
            if ((c == 128 && !f.isEmpty()) || in(c, 225, 227) || in(c, 229, 231)) {
                e.text = u'^' + f;
                flat_text_ = *e.text;
            } else if (c == 260 && f.startsWith(u'~')) {
                e.text = u'^' + f.mid(1, 100);
                flat_text_ = *e.text;
            } else {
                e.text = single_text(*v);
            }
        } else if (c == 326) {
            // Only the one character after the code counts: 1 to 8 select slots 0 to 7. A missing
            // character, a non-digit, 0 or 9 is a Subscript fault.
            const int k = token.size() > 3 && token[3] >= u'0' && token[3] <= u'9' ? token[3].unicode() - u'0' : 0;
            if (k < 1 || k > 8) return run_error(RunFault::Subscript, QStringLiteral("parameter"));
            e.text = rt_.variables.parameters[size_t(k - 1)];
        } else {
            return unlisted;
        }
    }

    // While flat_text_ holds a text, that text replaces the numeric result of an operator. A
    // comparison of texts clears it, and results are numbers again from there on.
    auto result_text = [&](double r) { return flat_text_.isEmpty() ? double_text(r) : flat_text_; };
    for (int level = 1; level <= 10; ++level) {
        for (;;) {
            // The search restarts at the left after each step, so equal levels group to the left:
            // 2 ^ 3 ^ 2 is 8 ^ 2 = 64. Operands have level 0 and are never matched, whatever their
            // text.
            int p = 1;
            while (p <= n && !(list[size_t(p)].text && list[size_t(p)].level == level)) ++p;
            if (p > n) break;
            const QString op = *list[size_t(p)].text;
            const std::optional<QString>& right = list[size_t(p + 1)].text;
            if (op == u"Not") {
                const Result<float> a = read_single(right);
                if (!a) return a.failure();
                // Zero and negative numbers count as false, so Not -3 is 1. The result takes the
                // operator's own place and only the operand after it is removed.
                list[size_t(p)] = {*a <= 0 ? QStringLiteral("1") : QStringLiteral("0"), 0};
                for (int j = p + 2; j <= n; ++j) list[size_t(j - 1)] = list[size_t(j)];
                n -= 1;
                continue;
            }
            const std::optional<QString>& left = list[size_t(p - 1)].text;
            QString result;
            const bool comparison = op == u"=" || op == u">" || op == u">=" || op == u"<" || op == u"<=" || op == u"<>";
            // These operators also accept texts. In the back-test runtime only + and = do; its
            // other comparisons go to the numeric branch and fail on a text.
            if ((op == u"+" || comparison) && !(backtest && comparison && op != u"=")) {
                if (!left || !right) return mismatch(QStringLiteral("never filled"));
                if (reads_as_number(*left) && reads_as_number(*right)) {
                    const Result<float> a = read_single(left);
                    if (!a) return a.failure();
                    const Result<float> b = read_single(right);
                    if (!b) return b.failure();
                    double r = 0;
                    if (op == u"+") r = double(*a) + double(*b);
                    else if (op == u"=") r = *a == *b;
                    else if (op == u">") r = *a > *b;
                    else if (op == u">=") r = *a >= *b;
                    else if (op == u"<") r = *a < *b;
                    else if (op == u"<=") r = *a <= *b;
                    else r = *a != *b;
                    result = result_text(r);
                } else if (op == u"+") {
                    // The operands keep their own marks: ^ab joined with 1 becomes ^^ab1.
                    flat_text_ = u'^' + *left + *right;
                    result = flat_text_;
                } else {
                    // The outcome is a number, so the text must not survive as the list's result.
                    // The order is by character code, which puts Z before a.
                    flat_text_.clear();
                    QString l = *left;
                    QString r = *right;
                    l.remove(u'^');
                    r.remove(u'^');
                    bool t = false;
                    if (op == u"=") t = l == r;
                    else if (op == u">") t = l > r;
                    else if (op == u">=") t = l >= r;
                    else if (op == u"<") t = l < r;
                    else if (op == u"<=") t = l <= r;
                    else t = l != r;
                    result = t ? QStringLiteral("1") : QStringLiteral("0");
                }
            } else {
                const Result<float> a = read_single(left);
                if (!a) return a.failure();
                double r = 0;
                if (op == u"^") {
                    if (!right) return mismatch(QStringLiteral("never filled"));
                    const std::optional<double> b = read_number(*right);
                    if (!b) return mismatch(*right);
                    // The exponent is rounded down, not narrowed to a single: 2 ^ 2.9 is 4, and 2
                    // ^ -0.5 is 2 ^ -1 = 0.5. For the same reason 0 ^ -0.5 counts as a division by
                    // zero.
                    const double e = std::floor(*b);
                    if (*a == 0 && e < 0) return run_error(RunFault::DivisionByZero, op);
                    r = std::pow(double(*a), e);
                    if (!std::isfinite(r)) return run_error(RunFault::Overflow, op);
                } else {
                    const Result<float> b = read_single(right);
                    if (!b) return b.failure();
                    const double x = *a;
                    const double y = *b;
                    // And and Or take a number above zero as true. Xor, the last else, gives 0
                    // only when both are above zero or both are exactly zero, so -1 Xor -1 is 1.
                    if (op == u"-") r = x - y;
                    else if (op == u"*") r = x * y;
                    else if (op == u"/") {
                        // Not a fault: the whole list takes this value in both runtimes. Inside a
                        // group it is folded like any other number and the outer expression goes
                        // on with it.
                        if (y == 0) return 54321.99f;
                        r = x / y;
                    } else if (op == u"\\" || op == u"Mod") {
                        const auto i = to_int32(x);
                        const auto j = to_int32(y);
                        if (!i || !j) return run_error(RunFault::Overflow, op);
                        if (*j == 0) return run_error(RunFault::DivisionByZero, op);
                        // This quotient does not fit 32 bits, and C++ leaves both / and %
                        // undefined for it. Otherwise the quotient is cut toward zero and Mod
                        // takes the sign of the left side: -7 Mod 3 is -1.
                        if (*i == INT32_MIN && *j == -1) return run_error(RunFault::Overflow, op);
                        r = op == u"Mod" ? *i % *j : *i / *j;
                    } else if (op == u">") r = x > y;  // the back-test runtime compares only numbers
                    else if (op == u">=") r = x >= y;
                    else if (op == u"<") r = x < y;
                    else if (op == u"<=") r = x <= y;
                    else if (op == u"<>") r = x != y;
                    else if (op == u"And") r = x > 0 && y > 0;
                    else if (op == u"Or") r = x > 0 || y > 0;
                    else r = !((x > 0 && y > 0) || (x == 0 && y == 0));
                }
                result = result_text(r);
            }
            // The result replaces the left operand, and the entries behind the right operand move
            // down two places.
            list[size_t(p - 1)] = {result, 0};
            for (int j = p + 2; j <= n; ++j) list[size_t(j - 2)] = list[size_t(j)];
            n -= 2;
        }
    }
    if (!flat_text_.isEmpty()) return 0.0f;
    // Operands with no operator between them leave several entries; the first one gives the value.
    return read_single(list[1].text);
}

Result<float> ReferenceEvaluator::evaluate_expression(const QStringList& tokens) {
    if (tokens.size() > 200) return run_error(RunFault::Subscript, QStringLiteral("tokens"));
    // The empty entry in front makes token i stand at position i.
    work_ = QStringList{QString()} + tokens;
    int n = int(tokens.size());
    for (;;) {
        int p = 0;
        int close = 0;
        // The last opening token (6) before the first closing one (7) bounds an innermost group,
        // so the range given to evaluate_flat holds no group of its own.
        for (int i = 1; i <= n; ++i) {
            const int c = code_of(work_[i]);
            if (c == 6) p = i;
            if (c == 7) {
                close = i;
                break;
            }
        }
        if (close == 0) break;
        const Result<float> group = evaluate_flat(p + 1, close - 1);
        if (!group) return group;
        // A text such as ^abc becomes the token 223^^abc, which the 223 branch reads back as
        // ^^^abc.
        work_[p] = flat_text_.isEmpty() ? QStringLiteral("025") + single_text(*group) : QStringLiteral("223^") + flat_text_;
        // Removes the content and the closing token; the literal stays at p. With p = 3 and close
        // = 7, entries 4 to 7 go and n drops by 4.
        work_.remove(p + 1, close - p);
        n -= close - p;
    }
    const Result<float> value = evaluate_flat(1, n);
    // Set only on success, so after a fault the runtime keeps its former string_result. A numeric
    // outcome sets it to empty.
    if (value) rt_.string_result = flat_text_;
    return value;
}

}  // namespace kavo::testing
