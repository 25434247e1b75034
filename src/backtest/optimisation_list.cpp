/*
 * Keeps the sweep's rows as typed text, checks that text and renders it for display. Row numbers
 * are never stored: a row's place in the vector gives its sys number, so removing or swapping rows
 * renumbers them while the level references inside their texts stay as typed.
 */
#include "backtest/optimisation_list.h"

#include "common/basic_number.h"

#include <utility>

namespace kavo {

namespace {

// Only the first character of a reference is tested, so "上" alone passes.
bool field_accepted(const QString& text) { return reads_as_number(text) || text.startsWith(u'上'); }

// `value` must be a start, end or step value: the operator and operand are found as the next two
// enum positions. An operand of "0.0" is still shown.
QString bound_text(const OptimisationRow& row, OptimisationRow::Field value) {
    const auto op = OptimisationRow::Field(value + 1);
    const auto operand = OptimisationRow::Field(value + 2);
    QString text = row[value];
    if (row[operand] != u"0") text += row[op] + row[operand];
    return text;
}

}  // namespace

std::optional<OptimisationRow::Field> first_rejected_field(const OptimisationRow& row) {
    using F = OptimisationRow::Field;
    for (F f : {F::start_value, F::end_value, F::step_value, F::start_operand, F::end_operand, F::step_operand})
        if (!field_accepted(row[f])) return f;
    return std::nullopt;
}

QString optimisation_entry_text(int position, const OptimisationRow& row) {
    using F = OptimisationRow::Field;
    // arg() fills the prefix before the typed texts are joined, so a "%1" in them stays. A default
    // row at position 2 gives "sys2= 1 To 1 Step 1".
    return QStringLiteral("sys%1= ").arg(position) + bound_text(row, F::start_value) + QStringLiteral(" To ") +
           bound_text(row, F::end_value) + QStringLiteral(" Step ") + bound_text(row, F::step_value);
}

std::optional<QString> OptimisationList::refuse_add() const {
    if (count() >= kOptimisationRowsMax) return QString::fromUtf16(kTooManyOptimisationRows);
    return std::nullopt;
}

bool OptimisationList::add(const OptimisationRow& row) {
    if (refuse_add()) return false;
    rows_.push_back(row);
    return true;
}

void OptimisationList::replace(int position, const OptimisationRow& row) {
    if (in_use(position)) rows_[size_t(position - 1)] = row;
}

void OptimisationList::remove(int position) {
    if (in_use(position)) rows_.erase(rows_.begin() + (position - 1));
}

void OptimisationList::move_up(int position) {
    if (in_use(position) && position > 1) std::swap(rows_[size_t(position - 1)], rows_[size_t(position - 2)]);
}

void OptimisationList::move_down(int position) {
    // The last row is excluded because index `position` would lie past the end.
    if (in_use(position) && position < count()) std::swap(rows_[size_t(position - 1)], rows_[size_t(position)]);
}

QStringList OptimisationList::entries() const {
    QStringList out;
    for (int i = 1; i <= count(); ++i) out << optimisation_entry_text(i, row(i));
    return out;
}

}  // namespace kavo
