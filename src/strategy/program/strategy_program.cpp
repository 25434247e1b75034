/*
 * Guards access to a program's lines and translates between the period box's text and the stored
 * file number, both by looking up one period table. A failed lookup gives "0" in one direction and
 * nothing in the other.
 */
#include "strategy/program/strategy_program.h"

#include "strategy/program/periods.h"

namespace kavo {

const TokenLine& StrategyProgram::line(int i) const {
    // The result is a reference, so an index out of range needs an empty line that outlives the
    // call.
    static const TokenLine empty;
    if (i < 1 || i > program_lines.size()) return empty;
    return program_lines[i - 1];
}

QString period_file_number_for_text(const QString& period_text) {
    const Period* period = period_with_text(&Period::box_text, period_text);
    return period ? QString::number(period->file_number) : QStringLiteral("0");
}

std::optional<QString> period_text_for_file_number(const QString& period_file_number) {
    // Only the number as written reads back: "0111" or " 111" names no period.
    bool whole = false;
    const int number = period_file_number.toInt(&whole);
    const Period* period = whole && QString::number(number) == period_file_number ? period_of_file_number(number) : nullptr;
    if (!period) return std::nullopt;
    return QString::fromUtf16(period->box_text);
}

QStringList period_box_texts() { return period_texts(kMinutePeriods, &Period::box_text); }

}  // namespace kavo
