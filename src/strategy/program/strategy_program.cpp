#include "strategy/program/strategy_program.h"

#include <array>

namespace kavo {

namespace {

struct PeriodEntry {
    const char16_t* text;
    const char16_t* code;
};

// In code order; the first entry of a code is the text it reads back as.
constexpr std::array<PeriodEntry, 13> kPeriods = {{
    {u"5分線", u"102"},
    {u"10分線", u"103"},
    {u"15分線", u"104"},
    {u"20分線", u"105"},
    {u"30分線", u"106"},
    {u"60分線", u"107"},
    {u"90分線", u"108"},
    {u"120分線", u"109"},
    {u"150分線", u"110"},
    {u"300分線", u"111"},
    {u"日線", u"111"},
    {u"週線", u"112"},
    {u"月線", u"113"},
}};

}  // namespace

const TokenLine& StrategyProgram::line(int i) const {
    static const TokenLine empty;
    if (i < 1 || i > program_lines.size()) return empty;
    return program_lines[i - 1];
}

QString period_code_for_text(const QString& period_text) {
    for (const PeriodEntry& entry : kPeriods) {
        if (period_text == QStringView(entry.text)) return QString::fromUtf16(entry.code);
    }
    return QStringLiteral("0");
}

std::optional<QString> period_text_for_code(const QString& period_code) {
    for (const PeriodEntry& entry : kPeriods) {
        if (period_code == QStringView(entry.code)) return QString::fromUtf16(entry.text);
    }
    return std::nullopt;
}

QStringList period_box_texts() {
    QStringList texts;
    for (int i = 0; i < 10; ++i) texts.append(QString::fromUtf16(kPeriods[i].text));
    return texts;
}

}  // namespace kavo
