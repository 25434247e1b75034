/*
 * Builds the inputs of the evaluation tests and judges their results. expr turns a line of words
 * into the coded tokens the evaluator takes, and random_expression joins such tokens into a
 * balanced expression of random shape. fill_runtime puts known variables and bars into a runtime,
 * so expected values can be worked out by hand. same_outcome compares an evaluation with the
 * expected value and text, or fault, and describe words the message when they differ.
 */
#include "eval_fixture.h"

#include "common/basic_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>

namespace kavo::testing {

QStringList expr(const char* words) {
    static const std::map<QString, QString> kCodes = {
        {u("+"), u("000")},   {u("-"), u("001")},  {u("*"), u("002")},   {u("/"), u("003")},  {u("\\"), u("004")},
        {u("Mod"), u("005")}, {u("("), u("006")},  {u(")"), u("007")},   {u("="), u("008")},  {u(">"), u("009")},
        {u(">="), u("010")},  {u("<"), u("011")},  {u("<="), u("012")},  {u("<>"), u("013")}, {u("And"), u("014")},
        {u("Or"), u("015")},  {u("Not"), u("016")}, {u("^"), u("120")},  {u("Xor"), u("121")},
    };
    QStringList tokens;
    // Blanks part the words before quotes are looked at, so a quoted text cannot hold one.
    for (const QString& w : u(words).split(u' ', Qt::SkipEmptyParts)) {
        // Only a whole word matches an operator: "- 5" gives 001 and 0255, while "-5" falls
        // through to the last branch as the number 025-5.
        if (const auto it = kCodes.find(w); it != kCodes.end()) tokens << it->second;
        else if (w.startsWith(u'@')) tokens << w.mid(1);
        else if (w.size() == 2 && w[0] == u'V' && w[1] >= u'a' && w[1] <= u'z') {
            const int slot = w[1].unicode() - u'a';
            // The codes come in two runs: Vl, slot 11, is 111, but Vm, slot 12, is 312. S1$ to
            // S10$ take 300 to 309, below the second run.
            tokens << QString::number(slot < 12 ? 100 + slot : 300 + slot);
        } else if (w.startsWith(u'S') && w.endsWith(u'$')) tokens << QString::number(299 + w.mid(1, w.size() - 2).toInt());
        else if (w.startsWith(u'"') && w.endsWith(u'"') && w.size() >= 2) tokens << u("223^") + w.mid(1, w.size() - 2);
        else if (w.startsWith(u'#')) tokens << u("270") + w.mid(1);
        else if (w.size() == 2 && w[0] == u'P') tokens << u("326") + w[1];
        else tokens << u("025") + w;
    }
    return tokens;
}

// Slots not set here keep what the runtime held, so a test that needs known contents starts from a
// new runtime.
void fill_runtime(StrategyRuntime& rt) {
    VariableStore& v = rt.variables;
    const std::pair<int, float> numbers[] = {{0, 2.5f}, {1, -3.5f}, {2, 3.5f}, {3, 2.5f}, {4, -1.0f},
                                             {5, -7.0f}, {6, 1.26f}, {7, -2.5f}, {25, 5.0f}};
    for (const auto& [slot, value] : numbers) v.numeric[slot] = value;
    v.text[0] = u("12");
    v.text[1] = u("abc");
    const std::pair<const char*, float> named[] = {{"price", 100}, {"up", 7.5f}, {"n250", 250}, {"n251", 251},
                                                   {"big", 40000}, {"a", 10},    {"b", 20}};
    for (const auto& [name, value] : named) (void)v.assign_named(u(name), value);
    v.parameters[0] = u("10");
    v.parameters[1] = u("x");

    PeriodWindows& w = rt.windows;
    // k counts from 1: the first row of slot 0 has close 101 and open 100.5, and ends in 905 and
    // 1001.
    auto minute = [&](int slot, std::initializer_list<float> closes) {
        auto& rows = w.minute_bars[slot];
        rows.clear();
        int k = 0;
        for (float c : closes) {
            ++k;
            rows.push_back({1150302, c - 0.5f, c + 1, c - 1, c, 1, float(900 + 5 * k), float(1000 + k)});
        }
        // Taken after the loop, because the view is given the final row count.
        w.minute[slot] = WindowView::of_rows(rows, int(rows.size()));
    };
    std::initializer_list<float> d = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
                                      111, 112, 113, 114, 115, 116, 117, 118, 119, 120};
    minute(0, d);
    minute(1, {0, 5});
    minute(2, {100, 103});
    minute(9, {300, 301, 302});

    auto& days = w.long_bars[int(LongWindow::Day)];
    days.clear();
    const float states[] = {0, 0, 0, 2, 4};
    for (int day = 1; day <= 5; ++day) {
        // The braces zero the planes not set below. Day 5 gets 5005 in plane 5, 50 in plane 7, -5
        // in plane 8 and 4 in plane 22.
        std::array<float, kLongPlanes> row{};
        row[0] = float(1150300 + day);
        row[4] = float(50 + day);
        row[5] = float(5000 + day);
        row[6] = float(60 + day);
        row[7] = float(10 * day);
        row[8] = float(-day);
        row[13] = float(130 + day);
        row[22] = states[day - 1];
        days.push_back(row);
    }
    w.long_windows[int(LongWindow::Day)] = WindowView::of_rows(days, int(days.size()));
}

std::string describe(const Outcome& o) {
    if (o.failed) return "fault " + run_fault_name(o.fault).toStdString();
    return "value " + single_text(o.value).toStdString() + " text \"" + o.text.toStdString() + "\"";
}

::testing::AssertionResult same_outcome(const Outcome& expected, const Result<float>& got, const QString& string_result) {
    // When a fault is expected its kind must match, and string_result is not looked at.
    if (expected.failed) {
        if (!got.ok() && got.kind() == expected.fault) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected " << describe(expected) << ", got "
                                             << (got.ok() ? "value " + single_text(*got).toStdString() : got.error().toStdString());
    }
    if (!got.ok()) return ::testing::AssertionFailure() << "expected " << describe(expected) << ", got " << got.error().toStdString();
    // Comparing bits tells 0 from -0 and lets a NaN equal itself, which == would not.
    if (std::bit_cast<uint32_t>(*got) != std::bit_cast<uint32_t>(expected.value) || string_result != expected.text)
        return ::testing::AssertionFailure() << "expected " << describe(expected) << ", got value " << single_text(*got).toStdString()
                                             << " (" << *got << ") text \"" << string_result.toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

QStringList random_expression(std::mt19937& random, const QStringList& operands, const QStringList& operators,
                              int group_odds, int max_operands) {
    QStringList tokens;
    int depth = 0;
    // Both max_operands and group_odds must be above zero, since each is a divisor here.
    const int count = 1 + int(random() % max_operands);
    for (int k = 0; k < count; ++k) {
        if (random() % group_odds == 0) {
            tokens << expr(random() % 3 == 0 ? "Not (" : "(");
            ++depth;
        }
        tokens << operands[int(random() % operands.size())];
        // Closing only after an operand keeps groups from being empty. Several may close at once,
        // and those still open are closed after the loop.
        while (depth > 0 && random() % 3 == 0) {
            tokens << expr(")");
            --depth;
        }
        if (k + 1 < count) tokens << operators[int(random() % operators.size())];
    }
    while (depth-- > 0) tokens << expr(")");
    return tokens;
}

}  // namespace kavo::testing
