/*
 * Maps a picker key to its list of keywords, and a chosen text back to the code it inserts. The
 * lists are built afresh on each call, and the way back searches the same list that was offered,
 * so a keyword added to a key's list can be looked up at once.
 */
#include "editor/keyword_table.h"

#include "strategy/program/function_codes.h"

namespace kavo {

namespace {

// Without a text of its own, the entry takes the caption of its code, which must then be one
// function_code_info knows, since its result is dereferenced directly.
KeywordEntry entry(int code, const char16_t* text = nullptr) {
    return {text ? QString::fromUtf16(text) : QString::fromUtf16(function_code_info(code)->caption), code};
}

}  // namespace

QList<KeywordEntry> keyword_entries(QChar letter) {
    // The match is exact: a lower-case letter falls through to the empty list.
    switch (letter.unicode()) {
    case u'M': return {entry(fn::Mod), entry(fn::Max), entry(fn::Min), entry(fn::Mid)};
    case u',': return {entry(fn::Less), entry(fn::LessEqual), entry(fn::NotEqual)};
    case u'.': return {entry(fn::Greater), entry(fn::GreaterEqual)};
    case u'C': return {entry(fn::Cstr), entry(fn::Cnum), entry(fn::Cos)};
    case u'G': return {entry(fn::Goto), entry(fn::GoSub)};
    case u'T': return {entry(fn::Then), entry(fn::Trim), entry(fn::Tan)};
    case u'N': return {entry(fn::Next), entry(fn::Not), entry(fn::No)};
    case u'S':
        return {entry(fn::Show), entry(fn::Sub), entry(fn::Comment), entry(fn::Sqr), entry(fn::Space),
                entry(fn::Sgn), entry(fn::Sin)};
    case u'I': return {entry(fn::If), entry(fn::Int), entry(fn::Instr)};
    case u'R': return {entry(fn::Round), entry(fn::Right), entry(fn::Rnd)};
    case u'L': return {entry(fn::Len), entry(fn::Left), entry(fn::Log)};
    case u'E':
        return {entry(fn::ElseIf), entry(fn::Else), entry(fn::EndIf), entry(fn::Exit), entry(fn::EndSub),
                entry(fn::ExitFor), entry(fn::ExitSub), entry(fn::Exp)};
    case u'V': {
        QList<KeywordEntry> list;
        for (int slot = 0; slot < kNumericVariableCount; ++slot) list.append(entry(numeric_variable_code(slot)));
        return list;
    }
    case u'Z': {
        QList<KeywordEntry> list;
        // Counts through the codes themselves, so S1 to S10 must stay consecutive.
        for (int code = fn::S1; code <= fn::S10; ++code) list.append(entry(code));
        return list;
    }
    case u'A': {
        QList<KeywordEntry> list{entry(fn::And), entry(fn::Abs), entry(fn::Atn)};
        // These texts are built here instead of taken from captions: n = 3 gives "陣列3" with the
        // code A1 + 2.
        for (int n = 1; n <= 10; ++n) list.append({QStringLiteral("陣列") + QString::number(n), fn::A1 + n - 1});
        return list;
    }
    default: return {};
    }
}

// The text must match an entry exactly. If two entries of a key had the same text, the first would
// win.
std::optional<int> keyword_code(QChar letter, const QString& choice) {
    if (choice.isEmpty()) return std::nullopt;
    for (const KeywordEntry& e : keyword_entries(letter)) {
        if (e.text == choice) return e.code;
    }
    return std::nullopt;
}

}  // namespace kavo
