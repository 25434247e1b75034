/*
 * Walks the nested loops of a parameter sweep and hands out one combination per call of next. Each
 * row of texts describes one level, with level 1 outermost; start, end and step are each worked
 * out from a value, an operator and an operand, and inner levels may refer to outer levels'
 * current values. enter sets a level up, within tests it against its end and advance steps it,
 * while next moves between the levels until the innermost one is in range. The position is kept
 * between calls, and finish closes the cursor for good.
 */
#include "backtest/optimisation_levels.h"

#include "common/basic_number.h"
#include "strategy/runtime/run_error.h"

#include <cmath>

namespace kavo {

namespace {

using F = OptimisationRow::Field;

QString bound_name(int level, F value) {
    const char* which = value == F::start_value ? "start" : value == F::end_value ? "end" : "step";
    return QStringLiteral("sys%1 %2").arg(level).arg(QLatin1String(which));
}

// A field as a single-precision number.
std::optional<float> number_field(const QString& text, bool& overflow) {
    // overflow separates two kinds of empty result: text that is no number, which enter may take
    // as a level reference, and a number too large for single precision, which is an error.
    overflow = false;
    const std::optional<double> read = read_number(text);
    if (!read) return std::nullopt;
    const std::optional<float> single = checked_single(*read);
    if (!single) overflow = true;
    return single;
}

// value operator operand, worked out in double and stored in single precision.
bool apply(const QString& where, float value, const QString& op, float operand, float& out, Error& failure) {
    const double a = value;
    const double b = operand;
    double r = 0;
    if (op == u"+") {
        r = a + b;
    } else if (op == u"-") {
        r = a - b;
    } else if (op == u"*") {
        r = a * b;
    } else if (op == u"/") {
        if (b == 0) {
            failure = run_error(RunFault::DivisionByZero, where + QStringLiteral(": division by zero"));
            return false;
        }
        r = a / b;
    } else if (op == u"^") {
        // std::pow gives no real result here, so the case is refused before the call.
        if (a < 0 && b != std::trunc(b)) {
            failure = run_error(RunFault::InvalidArgument, where + QStringLiteral(": a negative value to a fractional power"));
            return false;
        }
        r = std::pow(a, b);
    } else {
        failure = run_error(RunFault::InvalidArgument, where + QStringLiteral(": operator \"%1\"").arg(op));
        return false;
    }
    const std::optional<float> single = checked_single(r);
    if (!single) {
        failure = run_error(RunFault::Overflow, where);
        return false;
    }
    out = *single;
    return true;
}

}  // namespace

// Only the levels that have a row are copied; the other slots stay 0, although current fills them
// with the unvaried value.
OptimisationValues Combination::values() const {
    OptimisationValues v{};
    for (int k = 1; k <= rows && k <= kOptimisationLevels; ++k) v[size_t(k)] = levels[size_t(k)];
    return v;
}

QString optimisation_status_line(const Combination& c) {
    QStringList values;
    for (int k = 1; k <= c.rows && k <= kOptimisationLevels; ++k) values << single_text(c.levels[size_t(k)]);
    return QStringLiteral("最佳化參數 : ") + values.join(QStringLiteral(" , "));
}

// Rows beyond the last level are dropped, which keeps rows_.size() a valid level number.
CombinationCursor::CombinationCursor(std::vector<OptimisationRow> rows) : rows_(std::move(rows)) {
    if (rows_.size() > size_t(kOptimisationLevels)) rows_.resize(size_t(kOptimisationLevels));
}

Combination CombinationCursor::current() const {
    Combination c;
    // The number is one ahead of the count made so far, so this must run before made_ is raised.
    c.number = made_ + 1;
    c.rows = int(rows_.size());
    for (int k = 1; k <= kOptimisationLevels; ++k) c.levels[size_t(k)] = levels_[size_t(k)].value;
    return c;
}

CombinationCursor::Next CombinationCursor::finish(Step step, Error failure) {
    over_ = true;
    Next n;
    n.step = step;
    n.failure = std::move(failure);
    return n;
}

bool CombinationCursor::within(int level) const {
    const Level& l = levels_[size_t(level)];
    // A negative step counts down to the end. A step of 0 counts as upward, so such a level stays
    // in range as long as its value is not above its end.
    return l.step >= 0 ? l.value <= l.end : l.value >= l.end;
}

CombinationCursor::Entry CombinationCursor::enter(int level, Error& failure) {
    Level& l = levels_[size_t(level)];
    l.pass_start = made_;
    l.idle_state.reset();
    auto unvaried = [&] {
        // With value, end and step the same nonzero number, the level is in range once and out
        // after one step, whichever its sign. An unused level thus adds exactly one turn to the
        // loops.
        l.value = l.end = l.step = kUnvariedParameter;
        return Entry::Entered;
    };
    if (level > int(rows_.size())) return unvaried();
    const OptimisationRow& row = rows_[size_t(level - 1)];

    // The six numbers; level 1 takes numbers only, the inner levels also the outer levels' values.
    std::array<float, OptimisationRow::kFields> n{};
    bool unresolved = false;
    for (F f : {F::start_value, F::start_operand, F::end_value, F::end_operand, F::step_value, F::step_operand}) {
        const QString& text = row[f];
        bool overflow = false;
        if (const std::optional<float> number = number_field(text, overflow)) {
            n[size_t(f)] = *number;
            continue;
        }
        if (overflow) {
            failure = run_error(RunFault::Overflow, QStringLiteral("sys%1: %2").arg(level).arg(text));
            return Entry::Failed;
        }
        // At level 1 a text that is no number ends the sweep quietly, without an error.
        if (level == 1) return Entry::Quiet;
        // Only the second character of a reference counts, as the number of levels to go outwards:
        // at level 3 the digit 1 takes level 2's value. A text too short to have one fails below.
        const QChar digit = text.size() > 1 ? text[1] : QChar();
        if (digit < u'0' || digit > u'9') {
            failure = run_error(RunFault::TypeMismatch, QStringLiteral("sys%1: level reference \"%2\"").arg(level).arg(text));
            return Entry::Failed;
        }
        const int outer = level - (digit.unicode() - u'0');
        // A reference beyond level 1, such as digit 3 at level 3, leaves the whole level unvaried.
        // That is decided after the loop, so a bad text in a later field still fails.
        if (outer >= 1) n[size_t(f)] = levels_[size_t(outer)].value;
        else unresolved = true;
    }
    if (unresolved) return unvaried();

    float bounds[3] = {};
    int b = 0;
    for (F value : {F::start_value, F::end_value, F::step_value}) {
        // Depends on the enumerators running value, operator, operand for each bound.
        const auto op = F(value + 1);
        const auto operand = F(value + 2);
        // Level 1 compares the operand's text with "0", the inner levels its number.
        const bool none = level == 1 ? row[operand] == u"0" : n[size_t(operand)] == 0;
        if (none) bounds[b] = n[size_t(value)];
        else if (!apply(bound_name(level, value), n[size_t(value)], row[op], n[size_t(operand)], bounds[b], failure))
            return Entry::Failed;
        ++b;
    }
    l.value = bounds[0];
    l.end = bounds[1];
    l.step = bounds[2];
    return Entry::Entered;
}

bool CombinationCursor::advance(int level, Error& failure) {
    Level& l = levels_[size_t(level)];
    const std::optional<float> next = checked_single(double(l.value) + double(l.step));
    if (!next) {
        failure = run_error(RunFault::Overflow, QStringLiteral("sys%1 value").arg(level));
        return false;
    }
    // A pass that made no combination and left the level where it was repeats itself: once the
    // inner levels also end a second such pass as they ended the first, it never ends.
    if (*next == l.value && made_ == l.pass_start) {
        // Slots up to this level stay 0, so only the inner levels' final values are compared. A
        // first idle pass is merely remembered, since the next one may end differently.
        OptimisationValues state{};
        for (int k = level + 1; k <= kOptimisationLevels; ++k) state[size_t(k)] = levels_[size_t(k)].value;
        if (l.idle_state && *l.idle_state == state) {
            failure = run_error(RunFault::InvalidArgument, QStringLiteral("sys%1 repeats %2 without a combination").arg(level).arg(single_text(l.value)));
            return false;
        }
        l.idle_state = state;
    } else {
        l.idle_state.reset();
    }
    l.value = *next;
    l.pass_start = made_;
    return true;
}

CombinationCursor::Next CombinationCursor::next(const std::function<bool()>& stop) {
    if (over_) return Next{};
    Error failure;
    int level = 1;
    if (!started_) {
        started_ = true;
        if (rows_.empty()) return finish(Step::End);
        switch (enter(1, failure)) {
            case Entry::Entered: break;
            case Entry::Quiet: return finish(Step::End);
            case Entry::Failed: return finish(Step::Failed, failure);
        }
    } else {
        // Resumes behind the combination handed out last by stepping the innermost level.
        level = kOptimisationLevels;
        if (!advance(level, failure)) return finish(Step::Failed, failure);
    }
    for (;;) {
        if (within(level)) {
            if (level == kOptimisationLevels) {
                // The limit is reported as a failure that also carries the combination that would
                // have come next.
                if (made_ == kCombinationsMax) {
                    Next n = finish(Step::Failed, run_error(RunFault::Overflow, QStringLiteral("combination %1").arg(made_ + 1)));
                    n.combination = current();
                    return n;
                }
                Next n;
                n.step = Step::Combination;
                n.combination = current();
                ++made_;
                return n;
            }
            // Going inwards sets the next level up afresh, so its bounds follow the outer levels'
            // present values.
            ++level;
            if (enter(level, failure) == Entry::Failed) return finish(Step::Failed, failure);
            continue;
        }
        if (level == 1) return finish(Step::End);
        --level;
        // Asked each time an exhausted level is left, so a sweep that yields no combinations for
        // long can still be stopped within one call.
        if (stop && stop()) return finish(Step::Stopped);
        if (!advance(level, failure)) return finish(Step::Failed, failure);
    }
}

}  // namespace kavo
