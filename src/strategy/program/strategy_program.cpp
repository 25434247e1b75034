#include "strategy/program/strategy_program.h"

#include "strategy/program/periods.h"

namespace kavo {

const TokenLine& StrategyProgram::line(int i) const {
    static const TokenLine empty;
    if (i < 1 || i > program_lines.size()) return empty;
    return program_lines[i - 1];
}

QString period_code_for_text(const QString& period_text) {
    const Period* period = period_with_text(&Period::box_text, period_text);
    return period ? QString::number(period->file_code) : QStringLiteral("0");
}

std::optional<QString> period_text_for_code(const QString& period_code) {
    // Only the code as written reads back: "0111" or " 111" names no period.
    bool number = false;
    const int code = period_code.toInt(&number);
    const Period* period = number && QString::number(code) == period_code ? period_of_file_code(code) : nullptr;
    if (!period) return std::nullopt;
    return QString::fromUtf16(period->box_text);
}

QStringList period_box_texts() { return period_texts(kMinutePeriods, &Period::box_text); }

}  // namespace kavo
