#pragma once
// Programs written as words for the runners' tests: one program line from blank-separated words,
// Va..Vz, S1$..S10$, #name, numbers, "text", operator symbols and ( ), If Then ElseIf Else EndIf
// Exit Next ExitFor EndSub ExitSub, Goto:<number>, Sub:<name>, GoSub:<name>,
// For:<letter>:<start/end/step>, @<token as it stands>.

#include "strategy/program/strategy_program.h"
#include "support/utf8.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace kavo::testing {

using ::u;

inline QString token_of(const QString& w) {
    static const QMap<QString, QString> fixed = {
        {"+", "000"},     {"-", "001"},      {"*", "002"},     {"/", "003"},     {"\\", "004"},  {"Mod", "005"},
        {"(", "006"},     {")", "007"},      {"=", "008"},     {">", "009"},     {">=", "010"},  {"<", "011"},
        {"<=", "012"},    {"<>", "013"},     {"And", "014"},   {"Or", "015"},    {"Not", "016"}, {"^", "120"},
        {"Xor", "121"},   {"If", "017"},     {"ElseIf", "018"}, {"Else", "019"},  {"EndIf", "020"}, {"Then", "021"},
        {"Exit", "023"},  {"Next", "119"},   {"ExitFor", "122"}, {"EndSub", "116"}, {"ExitSub", "123"},
    };
    if (auto it = fixed.find(w); it != fixed.end()) return *it;
    if (w.startsWith(u'@')) return w.mid(1);
    if (w.startsWith(u"Goto:")) return "022" + w.mid(5);
    if (w.startsWith(u"Sub:")) return "115" + w.mid(4);
    if (w.startsWith(u"GoSub:")) return "117" + w.mid(6);
    if (w.startsWith(u"For:")) {
        const QStringList parts = w.split(u':');
        return "118" + QString::number(100 + (parts[1][0].unicode() - u'a')) + parts[2];
    }
    if (w.size() == 2 && w[0] == u'V' && w[1] >= u'a' && w[1] <= u'z') {
        const int slot = w[1].unicode() - u'a';
        return QString::number(slot <= 11 ? 100 + slot : 300 + slot);
    }
    if (w.startsWith(u'S') && w.endsWith(u'$')) return QString::number(300 + w.mid(1, w.size() - 2).toInt() - 1);
    if (w.startsWith(u'#')) return "270" + w.mid(1);
    if (w.startsWith(u'"')) return "223^" + w.mid(1, w.size() - 2);
    return "025" + w;
}

inline QString line(const std::string& words) {
    QStringList tokens;
    for (const QString& w : QString::fromStdString(words).split(u' ', Qt::SkipEmptyParts)) tokens << token_of(w);
    return tokens.join(u'|');
}

inline StrategyProgram program_of(const std::vector<std::string>& lines, int period_index = 2) {
    StrategyProgram p;
    p.line_count = int(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) p.program_lines[qsizetype(i)] = line(lines[i]);
    p.program_period = period_index;
    return p;
}

}  // namespace kavo::testing
