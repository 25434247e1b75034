/*
 * Decodes and runs the calls that measure, cut, search and convert the ten text variables.
 * decode_text_call turns a token into a TextCall once, and evaluate_text_call runs it, sending the
 * four codes with argument lists through the TextListCall visitor and handling the others in its
 * own switch. Text results go to rt.function_text and numbers to out. The helpers hand failures up
 * as Result values, and the evaluation turns them into false with the error copied out.
 */
#include "strategy/eval/text_functions.h"

#include "common/basic_number.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runtime/run_error.h"

#include <type_traits>

namespace kavo {

namespace {

Error not_a_number(const QString& text) {
    return run_error(RunFault::TypeMismatch, QStringLiteral("\"%1\" is no number").arg(text));
}

// The value has to round into 16 bits, so later steps can subtract a base or 1 from it in int
// without overflow.
Result<int> whole(double value, const QString& text) {
    const Result<int16_t> n = rounded_int16(value, text);
    if (!n) return n.failure();
    return int(*n);
}
Result<int> whole_of_text(const QString& text) {
    const std::optional<double> number = read_number(text);
    if (!number) return not_a_number(text);
    return whole(*number, text);
}

// A count, start or length of fn::Left to fn::Instr: "V" and the letter of its second character,
// else a whole number.
Result<int> count_argument(const StrategyRuntime& rt, const QString& text) {
    // The variable holds a single, which then passes the same rounding and range check as a
    // written number.
    if (text.startsWith(u'V')) {
        const Result<float> v = letter_variable(rt.variables, text, 1);
        if (!v) return v.failure();
        return whole(*v, text);
    }
    return whole_of_text(text);
}

// A text slot 0 to 9 from a code: 100 to 109 (fn::Len, fn::Trim) or 300 to 309
// (fn::Left to fn::Instr).
Result<int> text_slot(const QString& text, int base) {
    const Result<int> code = whole_of_text(text);
    if (!code) return code.failure();
    // With base 300, "303" gives slot 3, which is S4$, because slots count from 0 and variables
    // from 1. Callers index the array with the result and do not test it again, so the bounds
    // check must stay.
    const int slot = *code - base;
    if (slot < 0 || slot >= kTextSlots) return run_error(RunFault::Subscript, QStringLiteral("\"%1\" names no text variable").arg(text));
    return slot;
}

// The text variable S<d>$ of a reference "S<d>$" (fn::Cnum) or "&S<d>$" (fn::Instr), d from 1 to
// 9; a reference of any other length names S10$.
Result<int> numbered_text_slot(QChar digit, QStringView reference) {
    // digitValue gives -1 for a character that is no digit, so one test turns down both that and
    // "0". "S3$" gives slot 2. The tenth slot cannot come from here; callers pick it by the form
    // of the reference.
    const int d = digit.digitValue();
    if (d < 1) return run_error(RunFault::Subscript, QStringLiteral("\"%1\" names no text variable").arg(reference.toString()));
    return d - 1;
}

// Also reports a start of 0, since starts count from 1.
Error negative(const char* what, int n) {
    return run_error(RunFault::InvalidArgument, QStringLiteral("a %1 of %2").arg(QLatin1String(what)).arg(n));
}

// fn::Left to fn::Instr once their list went to arg_list: the text variable, then the count or the
// start, then the rest, each read and checked in that order.
struct TextListCall {
    StrategyRuntime& rt;
    float& out;
    Error& error;

    bool failed(const Error& e) {
        error = e;
        return false;
    }
    // Each use comes after store_args has run for the list: variable_and_number does that first,
    // and the visitors ask for further arguments only once it has succeeded.
    template <auto member, class L>
    const QString& argument(const L& list) const {
        return stored_argument<member>(rt, list);
    }
    // The list to arg_list, then the text variable and the whole number after it.
    template <auto number, class L>
    bool variable_and_number(const L& list, const QString*& text, int& n) {
        if (const Result<int> stored = store_args(rt, list); !stored) return failed(stored.failure());
        const Result<int> slot = text_slot(argument<&L::variable>(list), 300);
        if (!slot) return failed(slot.failure());
        // This points at the variable itself, not at a copy. The visitors write their result to
        // function_text and leave the variable as it is.
        text = &rt.variables.text[size_t(*slot)];
        const Result<int> whole = count_argument(rt, argument<number>(list));
        if (!whole) return failed(whole.failure());
        n = *whole;
        return true;
    }

    // A call of a code without a list: none is visited.
    bool operator()(std::monostate) { return false; }
    template <class L>
        requires std::is_same_v<L, payload::Left<>> || std::is_same_v<L, payload::Right<>>
    bool operator()(const L& list) {
        const QString* text = nullptr;
        int count = 0;
        if (!variable_and_number<&L::count>(list, text, count)) return false;
        // QString::left and QString::right give the whole string for a negative count, so without
        // this check a count of -1 would answer the full text. A count past the end also gives the
        // whole text, and that is allowed.
        if (count < 0) return failed(negative("count", count));
        rt.function_text = std::is_same_v<L, payload::Left<>> ? text->left(count) : text->right(count);
        return true;
    }
    bool operator()(const payload::Mid<>& mid) {
        const QString* text = nullptr;
        int start = 0;
        if (!variable_and_number<&payload::Mid<>::start>(mid, text, start)) return false;
        if (start < 1) return failed(negative("start", start));
        // The length is read only after the start has passed, so a call with both wrong reports
        // the start.
        const Result<int> length = count_argument(rt, argument<&payload::Mid<>::length>(mid));
        if (!length) return failed(length.failure());
        if (*length < 0) return failed(negative("length", *length));
        // Starts count from 1 and QString from 0: start 2 and length 3 on "ABCDE" become mid(1, 3)
        // and give "BCD". The check on the length matters here, as QString::mid takes -1 to mean
        // everything up to the end.
        rt.function_text = start > text->size() ? QString() : text->mid(start - 1, *length);
        return true;
    }
    bool operator()(const payload::Instr<>& instr) {
        const QString* text = nullptr;
        int start = 0;
        if (!variable_and_number<&payload::Instr<>::start>(instr, text, start)) return false;
        if (start < 1) return failed(negative("start", start));
        const QString& sought = argument<&payload::Instr<>::sought>(instr);
        const QString* wanted = &sought;
        // A picked item names a text variable, whatever follows the "&".
        if (const payload::PickedItem picked = payload::decode_picked_item(sought); picked.picked) {
            const Result<int> ref = picked.short_text ? numbered_text_slot(picked.index, picked.text) : kTextSlots - 1;
            if (!ref) return failed(ref.failure());
            wanted = &rt.variables.text[size_t(*ref)];
        }
        if (start > text->size()) return true;  // a start past the end finds nothing
        // This follows the test of the start, so an empty sought text is found only where the
        // start lies inside the text; in an empty text the answer stays 0.
        if (wanted->isEmpty()) {
            out = float(start);
            return true;
        }
        // indexOf gives -1 for no match, so adding 1 yields 0 for nothing found. Searching
        // "ABCABC" for "A" from start 2 gives 3 + 1 = 4, counted from the beginning of the text
        // and not from the start.
        out = float(text->indexOf(*wanted, start - 1) + 1);
        return true;
    }
};

}  // namespace

// Relies on the text function codes being consecutive. A code added between the two ends is
// accepted here and then needs its own case in evaluate_text_call.
bool is_text_function(int code) { return code >= fn::Len && code <= fn::Cnum; }

TextCall decode_text_call(int code, QStringView token) {
    TextCall call;
    call.code = code;
    switch (code) {
    case fn::Left: call.list = list_of_token<payload::Left<>>(token); break;
    case fn::Right: call.list = list_of_token<payload::Right<>>(token); break;
    case fn::Mid: call.list = list_of_token<payload::Mid<>>(token); break;
    case fn::Instr: call.list = list_of_token<payload::Instr<>>(token); break;
    default:
        // A token that does not decode leaves field empty, as there is no error to return from
        // here. Codes that are no text function also land in this branch and are refused at
        // evaluation.
        if (const Result<payload::FreeText> text = payload::decode_free_text(token)) call.field = text->text;
    }
    return call;
}

bool evaluate_text_call(StrategyRuntime& rt, const TextCall& call, float& out, Error& error) {
    // Set first, so that calls with a text result, failed calls and an Instr without a match all
    // leave 0.
    out = 0.0f;
    auto failed = [&](const Error& e) {
        error = e;
        return false;
    };
    const VariableStore& vars = rt.variables;
    switch (call.code) {
    case fn::Len:
    case fn::Trim: {
        const Result<int> slot = text_slot(call.field, 100);
        if (!slot) return failed(slot.failure());
        const QString& text = vars.text[size_t(*slot)];
        if (call.code == fn::Len) {
            out = float(text.size());
        } else {
            // Blanks only, as Trim has always cut them; tabs stay.
            qsizetype first = 0, last = text.size();
            while (first < last && text[first] == u' ') ++first;
            while (last > first && text[last - 1] == u' ') --last;
            // For "  ab " first is 2 and last is 4, which gives "ab". In a text of blanks alone
            // first runs up to last, the second loop does not start, and the result is empty.
            rt.function_text = text.mid(first, last - first);
        }
        return true;
    }
    case fn::Left:
    case fn::Right:
    case fn::Mid:
    case fn::Instr: return std::visit(TextListCall{rt, out, error}, call.list);
    case fn::Space:
    case fn::Cstr:
    case fn::Cnum: {
        const QString& arg = call.field;
        std::optional<float> value;  // the number the argument names, when it names one
        // The "#" test comes first, so a name that starts with V and ends in "#" is a named value.
        // Cnum takes no letter variable; such an argument goes on to the plain number reading
        // below.
        if (arg.endsWith(u'#')) {
            const Result<float> named = find_named_value(vars, arg);
            if (!named) return failed(named.failure());
            value = *named;
        } else if (arg.startsWith(u'V') && call.code != fn::Cnum) {
            const Result<float> v = letter_variable(rt.variables, arg, 1);
            if (!v) return failed(v.failure());
            value = *v;
        }
        if (call.code == fn::Space) {
            const Result<int> n = value ? whole(*value, arg) : whole_of_text(arg);
            if (!n) return failed(n.failure());
            if (*n < 0) return failed(negative("count", *n));
            rt.function_text = QString(*n, u' ');
            return true;
        }
        if (call.code == fn::Cstr) {
            // Without a value the argument is passed on as it stands, whether or not it reads as a
            // number.
            rt.function_text = value ? single_text(*value) : arg;
            return true;
        }
        if (value) {
            out = *value;
            return true;
        }
        if (arg.startsWith(u'S')) {
            // "S4$" has three characters, so its digit at index 1 gives slot 3.
            const Result<int> ref = arg.size() == 3 ? numbered_text_slot(arg[1], arg) : kTextSlots - 1;
            if (!ref) return failed(ref.failure());
            const QString& text = vars.text[size_t(*ref)];
            const std::optional<double> number = read_number(text);
            if (!number) return failed(not_a_number(text));
            const std::optional<float> single = checked_single(*number);
            if (!single) return failed(run_error(RunFault::Overflow, QStringLiteral("\"%1\" does not fit a single").arg(text)));
            out = *single;
            return true;
        }
        const std::optional<double> number = read_number(arg);
        // A literal that is no number counts as 0, whereas a text variable that holds no number
        // fails the run above.
        const std::optional<float> single = number ? checked_single(*number) : std::optional<float>(0.0f);
        if (!single) return failed(run_error(RunFault::Overflow, QStringLiteral("\"%1\" does not fit a single").arg(arg)));
        out = *single;
        return true;
    }
    default: break;
    }
    return failed(run_error(RunFault::NotAvailable, QStringLiteral("value code %1 is no text function").arg(code_text(call.code))));
}

}  // namespace kavo
