/*
 * Splits tokens into code and payload, builds them back and cuts payload text into pieces. Most
 * functions work by character position alone, while chart marks and named variables go through the
 * payload codec and period letters through the period table. Failure shows as an empty optional, a
 * null character or an empty view, except in statement_code, which answers with a number for every
 * input.
 */
#include "strategy/program/token_payload.h"

#include "strategy/program/payload_codec.h"
#include "strategy/program/periods.h"

namespace kavo {

namespace {

QChar char_at(QStringView token, int position) {
    return position >= 1 && position <= token.size() ? token[position - 1] : QChar();
}

}  // namespace

std::optional<int> function_code(QStringView token) {
    if (token.size() < kCodeLength) return std::nullopt;
    int code = 0;
    for (int i = 0; i < kCodeLength; ++i) {
        const char16_t c = token[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        code = code * 10 + (c - u'0');
    }
    return code;
}

// The width only pads: 24 becomes "024", but 1000 would keep four digits and push the payload one
// character along, so codes must stay within three digits.
QString code_text(int code) { return QStringLiteral("%1").arg(code, kCodeLength, 10, QLatin1Char('0')); }

int statement_code(QStringView first_token) {
    if (first_token.isEmpty()) return -1;
    int code = 0;
    for (int i = 0; i < kCodeLength && i < first_token.size(); ++i) {
        const QChar ch = first_token[i];
        // Reading stops at the first character outside 0 to 9, full-width digits included, and
        // keeps what came before: "12" gives 12 and "1a3" gives 1, where function_code gives
        // nothing for either.
        if (!ch.isDigit() || ch.unicode() > u'9') return i == 0 ? 0 : code;
        code = code * 10 + (ch.unicode() - u'0');
    }
    return code;
}

Token make_token(int code, const QString& payload) { return code_text(code) + payload; }

// The view points into the token's own characters, so the token must outlive it.
QStringView token_payload(QStringView token) { return token.size() <= kCodeLength ? QStringView() : token.mid(kCodeLength); }

std::optional<QChar> forbidden_token_character(QStringView text) {
    for (QChar c : text) {
        if (c == kTokenSeparator || c == kItemEnd || c == kEndMark || c == u'"' || c == u'\r' || c == u'\n') return c;
    }
    return std::nullopt;
}

Token number_literal_token(const QString& typed) { return make_token(fn::Number, typed); }

Token chart_mark_token(const ChartMark& mark) { return make_token(fn::Show, payload::chart_mark_text(mark)); }

std::optional<ChartMark> decode_chart_mark(QStringView token) {
    Result<ChartMark> mark = payload::decode_chart_mark(token);
    // A decode that succeeds but leaves the mark null counts as no chart mark too.
    if (!mark || mark->mark.isNull()) return std::nullopt;
    return *mark;
}

Token complete_chart_mark(const Token& token) {
    // Only a token of exactly three characters is completed; "024U" already has a payload and
    // stays as it is.
    if (token.size() == kCodeLength && function_code(token) == fn::Show) return chart_mark_token(ChartMark{});
    return token;
}

QChar bar_offset_code(QStringView token) { return char_at(token, 4); }

std::optional<int> period_number(QChar letter) {
    const Period* period = period_of_letter(letter);
    if (!period) return std::nullopt;
    return period->window;
}

std::optional<QString> period_letter_caption(QChar letter) {
    const Period* period = period_of_letter(letter);
    if (!period) return std::nullopt;
    return QString::fromUtf16(period->caption);
}

QStringView named_variable_field(QStringView token) { return payload::kNamedVariableField.in(token); }

QStringList variable_list_groups(QStringView list) {
    QStringList groups;
    // mid stops at the end of the text, so "abc" gives "ab" and "c".
    for (qsizetype i = 0; i < list.size(); i += 2) groups.append(list.mid(i, 2).toString());
    return groups;
}

QStringList bracket_pieces(QStringView text) { return text.toString().split(u'['); }

QStringList hash_pieces(QStringView text) {
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'#') continue;
        // The extra one takes in the "#" itself: "A#B#C" gives "A#" and "B#".
        pieces.append(text.mid(start, i - start + 1).toString());
        start = i + 1;
    }
    return pieces;
}

}  // namespace kavo
