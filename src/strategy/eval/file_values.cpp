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
    return float(*n);
}

// n of fn::ReadFile: a named variable's value as it stands, "V" and a letter rounded,
// else a number.
Result<float> read_n(const StrategyRuntime& rt, const QString& text) {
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

// n of fn::FindData: every form rounded; "&V" and a letter too.
Result<float> find_n(const StrategyRuntime& rt, const QString& text) {
    Result<float> v = 0.0f;
    if (text.endsWith(u'#')) v = find_named_value(rt.variables, text);
    else if (text.startsWith(u'V')) v = letter_variable(rt.variables, text, 1);
    else if (text.startsWith(QStringLiteral("&V"))) v = letter_variable(rt.variables, text, 2);
    else return number_of(text);
    if (!v) return v.failure();
    const Result<int16_t> n = rounded_int16(*v, text);
    if (!n) return n.failure();
    return float(*n);
}

}  // namespace

bool is_file_value(int code) { return code == fn::ReadFile || code == fn::FindData || code == fn::DataCount; }

FileCall decode_file_call(int code, QStringView token) {
    FileCall call;
    call.code = code;
    if (code == fn::DataCount) {
        if (const Result<payload::FreeText> path = payload::decode_free_text(token)) call.path = path->text;
    } else if (const Result<payload::SlashArgs> list = payload::decode_slash_args(token)) {
        call.pieces = list->arguments;
    }
    return call;
}

QString read_file_line(const StrategyRuntime& rt, const QString& path, float n) {
    // Only a whole n from 1 on names an item.
    if (!(n >= 1 && n <= kLastItem) || n != std::floor(n)) return QStringLiteral("-99999");
    const QStringList items = items_of(rt, path, int(n));
    return items.size() >= qsizetype(n) ? items[qsizetype(n) - 1] : QStringLiteral("-99999");
}

float find_file_line(const StrategyRuntime& rt, const QString& path, float n, const QString& text) {
    const QStringList items = items_of(rt, path, kLastItem - 1);
    int matches = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i] == text && ++matches == n) return float(i + 1);
    }
    return 0.0f;
}

int16_t count_file_lines(const StrategyRuntime& rt, const QString& path) {
    return int16_t(std::min<qsizetype>(items_of(rt, path, kLastItem).size(), kLastItem));
}

bool evaluate_file_call(StrategyRuntime& rt, const FileCall& call, float& out, Error& error) {
    auto failed = [&](const Error& e) {
        error = e;
        return false;
    };
    if (call.code == fn::DataCount) {
        out = count_file_lines(rt, call.path);
        return true;
    }
    const Result<int> count = store_args(rt, call.pieces);
    if (!count) return failed(count.failure());
    if (call.code == fn::ReadFile) {
        const Result<float> n = read_n(rt, rt.arg_list[1]);
        if (!n) return failed(n.failure());
        const QString item = read_file_line(rt, rt.arg_list[2], *n);
        const std::optional<double> number = read_number(item);
        if (!number) return failed(run_error(RunFault::TypeMismatch, QStringLiteral("item \"%1\" is no number").arg(item)));
        const std::optional<float> single = checked_single(*number);
        if (!single) return failed(run_error(RunFault::Overflow, QStringLiteral("item \"%1\" does not fit a single").arg(item)));
        out = *single;
        return true;
    }
    const Result<float> n = find_n(rt, rt.arg_list[1]);
    if (!n) return failed(n.failure());
    const QString& wanted = rt.arg_list[2];
    QString text = wanted;
    if (wanted.startsWith(QStringLiteral("&S"))) {
        const int digit = wanted.size() == 4 ? wanted[2].digitValue() : -1;
        text = rt.variables.text[size_t(wanted.size() == 4 && digit >= 1 ? digit - 1 : kTextSlots - 1)];
    }
    out = find_file_line(rt, rt.arg_list[3], *n, text);
    return true;
}

}  // namespace kavo
