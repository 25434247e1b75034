/*
 * Evaluates the built-ins that take their value from an item file. A token is first decoded into a
 * FileCall, and evaluate_file_call then either stores its argument list in the runtime and reads
 * the arguments back as text, or counts items straight from the decoded path. The item number is
 * resolved from that text before the file is opened. The file is read afresh on each call, and one
 * that yields no items gives "-99999", 0 or a count of 0 rather than an error. Errors come from
 * storing the arguments, from resolving the number, or from a read item that is no number or too
 * large.
 */
#include "strategy/eval/file_values.h"

#include "common/basic_number.h"
#include "platform/item_file.h"
#include "platform/virtual_drive.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runtime/run_error.h"

#include <cmath>
#include <limits>

namespace kavo {

namespace {

// Item numbers are 16-bit: nothing past item 32767 is read.
constexpr int kLastItem = std::numeric_limits<int16_t>::max();

// The items of a file, at most `limit` + 1 of them; none for a file that cannot be read.
QStringList items_of(const StrategyRuntime& rt, const QString& path, int limit) {
    if (!rt.drives) return {};
    const Result<QString> host = rt.drives->host_path(path);
    if (!host || !file_exists(*host)) return {};
    Result<QStringList> items = read_item_file(*host, rt.code_page, limit);
    return items ? std::move(*items) : QStringList();
}

Result<float> number_of(const QString& text) {
    const std::optional<double> number = read_number(text);
    if (!number) return run_error(RunFault::TypeMismatch, QStringLiteral("an item number \"%1\" that is no number").arg(text));
    const Result<int16_t> n = rounded_int16(*number, text);
    if (!n) return n.failure();
    // A single holds every 16-bit whole number exactly, so callers may compare the result with
    // whole counts.
    return float(*n);
}

// n of fn::ReadFile: a named variable's value as it stands, "V" and a letter rounded,
// else a number.
Result<float> read_n(const StrategyRuntime& rt, const QString& text) {
    // The "#" ending is tested before the leading "V", so a name such as "Vol#" is looked up whole
    // and not taken as a letter variable. Its value stays unrounded: 2.5 reaches read_file_line as
    // 2.5 and names no item.
    if (text.endsWith(u'#')) return find_named_value(rt.variables, text);
    if (text.startsWith(u'V')) {
        const Result<float> v = letter_variable(rt.variables, text, 1);
        if (!v) return v.failure();
        const Result<int16_t> n = rounded_int16(*v, text);
        if (!n) return n.failure();
        return float(*n);
    }
    return number_of(text);
}

// n of fn::FindData: every form rounded; a picked numeric variable too.
Result<float> find_n(const StrategyRuntime& rt, const QString& text) {
    // Only a placeholder: each branch below either overwrites it or returns.
    Result<float> v = 0.0f;
    if (text.endsWith(u'#')) v = find_named_value(rt.variables, text);
    else if (text.startsWith(u'V')) v = letter_variable(rt.variables, text, 1);
    else if (const payload::PickedItem picked = payload::decode_picked_item(text); picked.numeric())
        v = letter_variable(rt.variables, picked.index, text);
    else return number_of(text);
    if (!v) return v.failure();
    const Result<int16_t> n = rounded_int16(*v, text);
    if (!n) return n.failure();
    return float(*n);
}

}  // namespace

bool is_file_value(int code) { return code == fn::ReadFile || code == fn::FindData || code == fn::DataCount; }

// Expects a code that is_file_value accepts, since whatever is not DataCount or ReadFile is
// decoded as FindData. For DataCount the list stays monostate, which is how evaluate_file_call
// recognises it.
FileCall decode_file_call(int code, QStringView token) {
    FileCall call;
    if (code == fn::DataCount) {
        if (const Result<payload::FreeText> path = payload::decode_free_text(token)) call.path = path->text;
    } else if (code == fn::ReadFile) {
        call.list = list_of_token<payload::ReadFile<>>(token);
    } else {
        call.list = list_of_token<payload::FindData<>>(token);
    }
    return call;
}

// The range test is written as a negation so that a NaN n fails it too, before n is converted to
// an integer.
QString read_file_line(const StrategyRuntime& rt, const QString& path, float n) {
    // Only a whole n from 1 on names an item.
    if (!(n >= 1 && n <= kLastItem) || n != std::floor(n)) return QStringLiteral("-99999");
    const QStringList items = items_of(rt, path, int(n));
    // Items count from 1 and the list from 0: n = 3 needs at least three items and takes index 2.
    return items.size() >= qsizetype(n) ? items[qsizetype(n) - 1] : QStringLiteral("-99999");
}

float find_file_line(const StrategyRuntime& rt, const QString& path, float n, const QString& text) {
    // The limit of 32766 allows 32767 items, so a position found never exceeds kLastItem.
    const QStringList items = items_of(rt, path, kLastItem - 1);
    int matches = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The count rises only on an exact, case-sensitive match. With items a, b, a and n = 2,
        // the match at index 2 brings it to 2 and the answer is 3. An n below 1 equals no count
        // and gives 0.
        if (items[i] == text && ++matches == n) return float(i + 1);
    }
    return 0.0f;
}

int16_t count_file_lines(const StrategyRuntime& rt, const QString& path) {
    // This limit can return 32768 items; without the cap that count would not fit 16 bits.
    return int16_t(std::min<qsizetype>(items_of(rt, path, kLastItem).size(), kLastItem));
}

namespace {

bool store_file_list(StrategyRuntime& rt, const auto& list, Error& error) {
    const Result<int> count = store_args(rt, list);
    if (!count) error = count.failure();
    return count.ok();
}

bool read_file_value(StrategyRuntime& rt, const payload::ReadFile<>& list, float& out, Error& error) {
    using L = payload::ReadFile<>;
    // Must come first, as the stored_argument calls below read what this stores.
    if (!store_file_list(rt, list, error)) return false;
    const Result<float> n = read_n(rt, stored_argument<&L::record>(rt, list));
    if (!n) {
        error = n.failure();
        return false;
    }
    const QString item = read_file_line(rt, stored_argument<&L::path>(rt, list), *n);
    // The "-99999" of a missing item is itself read as a number here, so the call succeeds with
    // -99999.
    const std::optional<double> number = read_number(item);
    if (!number) {
        error = run_error(RunFault::TypeMismatch, QStringLiteral("item \"%1\" is no number").arg(item));
        return false;
    }
    const std::optional<float> single = checked_single(*number);
    if (!single) {
        error = run_error(RunFault::Overflow, QStringLiteral("item \"%1\" does not fit a single").arg(item));
        return false;
    }
    out = *single;
    return true;
}

bool find_data_value(StrategyRuntime& rt, const payload::FindData<>& list, float& out, Error& error) {
    using L = payload::FindData<>;
    if (!store_file_list(rt, list, error)) return false;
    const Result<float> n = find_n(rt, stored_argument<&L::occurrence>(rt, list));
    if (!n) {
        error = n.failure();
        return false;
    }
    const QString& sought = stored_argument<&L::sought>(rt, list);
    // A copy, so that putting a variable's text in its place leaves the stored argument as it was.
    QString text = sought;
    // A picked text variable of four characters names S1$ to S9$ by its digit; any other S10$.
    if (const payload::PickedItem picked = payload::decode_picked_item(sought); picked.text_variable()) {
        // The digit is one above the slot: "3" takes slot 2. A 0 or a character that is no digit
        // takes the last slot.
        const int digit = picked.short_text ? picked.index.digitValue() : -1;
        text = rt.variables.text[size_t(digit >= 1 ? digit - 1 : kTextSlots - 1)];
    }
    out = find_file_line(rt, stored_argument<&L::path>(rt, list), *n, text);
    return true;
}

}  // namespace

// On failure error is set and out keeps its previous value; the count cannot fail.
bool evaluate_file_call(StrategyRuntime& rt, const FileCall& call, float& out, Error& error) {
    if (const auto* read = std::get_if<payload::ReadFile<>>(&call.list)) return read_file_value(rt, *read, out, error);
    if (const auto* find = std::get_if<payload::FindData<>>(&call.list)) return find_data_value(rt, *find, out, error);
    out = count_file_lines(rt, call.path);
    return true;
}

}  // namespace kavo
