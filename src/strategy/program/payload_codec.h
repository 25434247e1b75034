#pragma once
// The one codec of every payload family (PayloadFamily, a column of the code table). Readers
// decode a token into its family's struct and read the struct; writers fill the struct and
// encode it. Positions, widths, padding, the bar-offset and period-letter characters and the "["
// and "#" suffixes are written here and nowhere else.
//
// Decoding is lenient: a field the token ends in is shorter, one past its end is empty, and what a
// value means (a number, a variable letter, "#") is left to the reader, which checks it. It fails,
// by kind, only for a token whose code is not of the family asked: no reader ever takes one
// layout's fields from another's token. Encoding fails for a field wider than its place or a
// character no token may carry; encode(decode(t)) gives back every token the catalogue writes,
// byte for byte.

#include "common/result.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/strategy_program.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace kavo::payload {

// Characters `first` to first + width - 1 of a token; character 1 is the code's first digit.
struct Field {
    int first;
    int width;
    QStringView in(QStringView token) const;
    QString text(QStringView token) const { return in(token).toString(); }
};

// The three characters of the code, as they stand, and the payload: everything after them.
inline constexpr Field kCodeField{1, 3};
inline constexpr Field kWholePayload{4, 1 << 20};

// Why a token did not decode or a struct did not encode; the kind is InvalidArgument.
Error payload_fault(int code, const QString& what);

// The code in characters 1 to 3 when it is a code of `family`; the fault otherwise.
Result<int> code_of_family(QStringView token, PayloadFamily family);

// The bar offset (character 4) and the period letter (character 5) of the value functions. A
// character the token does not have is the null QChar; encoding writes what is set, so a head
// without a letter ends the token at the offset.
struct BarHead {
    QChar offset;
    QChar letter;
};
inline constexpr Field kOffsetField{4, 1};
inline constexpr Field kLetterField{5, 1};
BarHead decode_bar_head(QStringView token);
QString encode_bar_head(const BarHead& head);

// The period letter where the code table's LetterAt puts it, and the text on either side of it:
// the head's letter (Fifth); the letter of fn::HistoryQuote's "/" list, right after a bar offset
// of one character and its "/" (Sixth); the last character after the code (Last). Nothing for a
// token without that character, nor for None and Day, whose tokens carry no letter.
struct PeriodLetterPlace {
    QStringView before;
    QChar letter;
    QStringView after;
};
inline constexpr Field kListLetterField{6, 1};
std::optional<PeriodLetterPlace> period_letter_place(LetterAt where, QStringView token);

// The names a value function declares after the first "[" of its token: the text after it, at
// most 100 characters; nothing without a "[".
inline constexpr int kDeclaredNamesWidth = 100;
std::optional<QString> decode_declared_names(QStringView token);

// ---- Families -------------------------------------------------------------------------------

// CodeAlone: nothing after the code is read; encoding writes the code only.
Token encode_code_alone(int code);
// A numeric variable where a bar series may stand as well (the compiled programs' reference
// price) carries a series' head after its code, which nothing reads. Fails for a code that is no
// numeric variable and for a head the series would refuse.
Result<Token> encode_variable_with_head(int code, const BarHead& head);

// BarSeriesNamed: the head, then the declared offset's name from character 6 (at most 20
// characters, without "#"), written only when the offset is "#".
struct BarSeriesNamed {
    BarHead head;
    QString name;
};
inline constexpr Field kBarSeriesNameField{6, 20};
Result<BarSeriesNamed> decode_bar_series_named(QStringView token);
Result<Token> encode(int code, const BarSeriesNamed& p);

// BarOffsetLetter: the head and nothing after it.
struct BarOffsetLetter {
    BarHead head;
};
Result<BarOffsetLetter> decode_bar_offset_letter(QStringView token);
Result<Token> encode(int code, const BarOffsetLetter& p);

// A token decoded by its code's family and encoded again: the same token for every form the
// catalogue writes. Fails as the decode or the encode fails.
Result<Token> recode(QStringView token);

}  // namespace kavo::payload

#include "strategy/program/payload_arrays.h"
#include "strategy/program/payload_items.h"
#include "strategy/program/payload_lists.h"
#include "strategy/program/payload_statements.h"
#include "strategy/program/payload_values.h"
