/*
 * Holds what the payload codecs share: slicing a token by fields, wording a fault, checking a
 * code's family, and the head made of a bar offset and a period letter. The codecs of the two bar
 * families build on these. recode ties it together: it finds a token's code and family, decodes
 * the payload and encodes it again, passing families not handled here to the groups for values,
 * arrays and statements in turn. Encoders refuse a head or name that could not be read back from
 * its place.
 */
#include "strategy/program/payload_codec.h"

#include "strategy/program/token_payload.h"

namespace kavo::payload {

namespace {

QString family_name(PayloadFamily family) { return QLatin1String(kPayloadFamilies[int(family)].name); }

}  // namespace

// `first` counts from 1. A field past the end gives a null view, and one that runs over the end is
// clipped: {12, 10} on a token of 15 characters gives characters 12 to 15. Decoders rely on this
// to read short tokens without testing lengths.
QStringView Field::in(QStringView token) const {
    if (first < 1 || width <= 0 || first > token.size()) return {};
    return token.mid(first - 1, qMin<qsizetype>(width, token.size() - (first - 1)));
}

Error payload_fault(int code, const QString& what) {
    // Told to the user who composed the token: the built-in by its name, not by its code.
    const FunctionCodeInfo* info = function_code_info(code);
    // A code without a caption is shown as its code text. simplified() also turns line breaks and
    // runs of blanks in a caption into single blanks.
    const QString name = info && info->caption && info->caption[0] ? QString::fromUtf16(info->caption).simplified()
                                                                   : code_text(code);
    // Both texts go in with one arg call, so a "%2" inside the name would not be replaced.
    return fail(QStringLiteral("「%1」的參數格式不對：%2").arg(name, what), ErrorKind::InvalidArgument);
}

// Hands the code back so that a caller whose layout depends on it need not parse the token again.
Result<int> code_of_family(QStringView token, PayloadFamily family) {
    const std::optional<int> code = function_code(token);
    if (!code) return fail(QStringLiteral("不是函數代碼：\"%1\"").arg(token.left(kCodeLength).toString()), ErrorKind::InvalidArgument);
    if (payload_family(*code) != family)
        return payload_fault(*code, QStringLiteral("不是第 %1 類的代碼").arg(family_name(family)));
    return *code;
}

BarHead decode_bar_head(QStringView token) {
    const QStringView offset = kOffsetField.in(token);
    const QStringView letter = kLetterField.in(token);
    // Null means that the token ends before this place; a blank is a character like any other.
    return {offset.isEmpty() ? QChar() : offset[0], letter.isEmpty() ? QChar() : letter[0]};
}

QString encode_bar_head(const BarHead& head) {
    QString text;
    // A letter without an offset is dropped, because it would stand in the offset's place. Callers
    // run head_fits first, which refuses such a head.
    if (head.offset.isNull()) return text;
    text += head.offset;
    if (!head.letter.isNull()) text += head.letter;
    return text;
}

std::optional<PeriodLetterPlace> period_letter_place(LetterAt where, QStringView token) {
    // Counted from 0, unlike the Field positions, hence the - 1 below.
    qsizetype at = -1;
    switch (where) {
    case LetterAt::Fifth:
        if (decode_bar_head(token).letter.isNull()) return std::nullopt;
        at = kLetterField.first - 1;
        break;
    case LetterAt::Sixth: at = kListLetterField.first - 1; break;
    case LetterAt::Last: at = token.size() - 1; break;
    case LetterAt::Day:
    case LetterAt::None: return std::nullopt;
    }
    // The lower bound matters for LetterAt::Last: a token of the code alone would otherwise give
    // the code's own last character. The upper one covers a token too short for the sixth
    // character.
    if (at < kCodeLength || at >= token.size()) return std::nullopt;
    return PeriodLetterPlace{token.left(at), token[at], token.mid(at + 1)};
}

std::optional<QString> decode_declared_names(QStringView token) {
    const qsizetype bracket = token.indexOf(u'[');
    // Only a missing bracket gives nothing; a "[" at the very end gives an empty text.
    if (bracket < 0) return std::nullopt;
    return token.mid(bracket + 1, kDeclaredNamesWidth).toString();
}

Token encode_code_alone(int code) { return code_text(code); }

namespace {

// A text that would not come back as it went in: wider than its place, or holding a separator.
Status fits(int code, const QString& text, int width, const char16_t* what) {
    if (text.size() > width) return payload_fault(code, QStringLiteral("%1超過 %2 個字").arg(QString::fromUtf16(what)).arg(width));
    if (const std::optional<QChar> c = forbidden_token_character(text))
        return payload_fault(code, QStringLiteral("%1含有不能存的字元「%2」").arg(QString::fromUtf16(what), QString(*c)));
    return {};
}

Status head_fits(int code, const BarHead& head) {
    if (head.offset.isNull() && !head.letter.isNull()) return payload_fault(code, QStringLiteral("有週期字母而沒有K線位置"));
    // A head is at most two characters long, so only the test for forbidden characters can refuse
    // it here.
    return fits(code, encode_bar_head(head), 2, u"K線位置與週期");
}

}  // namespace

Result<Token> encode_variable_with_head(int code, const BarHead& head) {
    // Variables are told by their slot and not by a payload family, so of the encoders here this
    // one has no family check.
    if (numeric_variable_slot(code) < 0) return payload_fault(code, QStringLiteral("不是數值變數"));
    if (Status ok = head_fits(code, head); !ok) return ok.failure();
    return code_text(code) + encode_bar_head(head);
}

Result<BarSeriesNamed> decode_bar_series_named(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::BarSeriesNamed); !code) return code.failure();
    return BarSeriesNamed{decode_bar_head(token), kBarSeriesNameField.text(token)};
}

Result<Token> encode(int code, const BarSeriesNamed& p) {
    if (payload_family(code) != PayloadFamily::BarSeriesNamed) return payload_fault(code, QStringLiteral("不是K線數值類"));
    if (Status ok = head_fits(code, p.head); !ok) return ok.failure();
    if (Status ok = fits(code, p.name, kBarSeriesNameField.width, u"變數名稱"); !ok) return ok.failure();
    // The name is written right behind the head, so without a letter its first character would be
    // read as the letter.
    if (!p.name.isEmpty() && p.head.letter.isNull()) return payload_fault(code, QStringLiteral("有名稱而沒有週期字母"));
    return code_text(code) + encode_bar_head(p.head) + p.name;
}

Result<BarOffsetLetter> decode_bar_offset_letter(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::BarOffsetLetter); !code) return code.failure();
    return BarOffsetLetter{decode_bar_head(token)};
}

Result<Token> encode(int code, const BarOffsetLetter& p) {
    if (payload_family(code) != PayloadFamily::BarOffsetLetter) return payload_fault(code, QStringLiteral("不是K線位置類"));
    if (Status ok = head_fits(code, p.head); !ok) return ok.failure();
    return code_text(code) + encode_bar_head(p.head);
}

namespace {

// Unity builds put the family files in one unit: each keeps its own name for this step.
template <class P>
Result<Token> codec_recoded(int code, const Result<P>& decoded) {
    if (!decoded) return decoded.failure();
    return encode(code, *decoded);
}

}  // namespace

Result<Token> recode(QStringView token) {
    const std::optional<int> code = function_code(token);
    if (!code || !function_code_info(*code)) return fail(QStringLiteral("不是函數代碼：\"%1\"").arg(token.toString()), ErrorKind::InvalidArgument);
    switch (payload_family(*code)) {
    case PayloadFamily::CodeAlone:
    // Text behind the code is dropped for these two families.
    case PayloadFamily::Unused: return encode_code_alone(*code);
    case PayloadFamily::BarSeriesNamed: return codec_recoded(*code, decode_bar_series_named(token));
    case PayloadFamily::BarOffsetLetter: return codec_recoded(*code, decode_bar_offset_letter(token));
    default: break;
    }
    for (auto group : {recode_values, recode_arrays, recode_statements}) {
        // The first group that knows the family settles the result, even when that is a failure.
        if (std::optional<Result<Token>> done = group(*code, token)) return std::move(*done);
    }
    // Reached by a listed code whose family no group takes; the error kind sets this apart from a
    // bad token.
    return fail(QStringLiteral("%1 沒有編碼器").arg(code_text(*code)), ErrorKind::NotAvailable);
}

}  // namespace kavo::payload
