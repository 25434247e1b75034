/*
 * Converts text between UTF-16 and the bytes of a named code page through ICU, and refuses input
 * that does not fit instead of substituting for it. A name is checked by opening its converter
 * once and closing it again; a CodePage keeps only the name, and encode and decode each open their
 * own converter. Both fill a buffer in a loop until ICU stops, then either cut it to the length
 * written or drop it and report where the input failed.
 */
#include "common/code_page.h"

#include <QStringList>
#include <unicode/ucnv.h>

#include <memory>

namespace kavo {

namespace {

// Lets the unique_ptr close the converter on every return path, including the early failures.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

QString unknown_message(const QString& name) {
    return QStringLiteral("系統不認得字碼頁「%1」").arg(name);
}

// ICU opens its default converter for an empty name and would read past an embedded NUL.
bool plausible_name(const QString& name) {
    if (name.isEmpty()) return false;
    for (QChar c : name) {
        // Leaves 0x21 to 0x7E, so toLatin1 in the constructor loses nothing of a name that passed.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F) return false;
    }
    return true;
}

Converter open_strict(const QByteArray& icu_name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(icu_name.constData(), &status));
    if (U_FAILURE(status) || !converter) return nullptr;
    // ICU substitutes by default; the STOP callbacks make a bad character end the conversion with
    // a failing status, on which the error branches of encode and decode depend.
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return nullptr;
    return converter;
}

// A lone surrogate, a control character or the replacement mark would not tell the user which
// character it is; its code does.
QString shown_character(const QString& character) {
    // Two units count as printable only as a high and low surrogate in that order.
    const bool printable = character.size() == 2 ? character.at(0).isHighSurrogate() && character.at(1).isLowSurrogate()
                                                 : character.size() == 1 && !character.at(0).isSurrogate() &&
                                                       character.at(0).isPrint() &&
                                                       character.at(0) != QChar::ReplacementCharacter;
    if (printable) return character;
    QStringList codes;
    // Padded to four digits: a bell shows as U+0007, a lone surrogate as U+D83D.
    for (QChar c : character) codes << QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return codes.join(QLatin1Char(' '));
}

}  // namespace

// icu_name_ is built from name_, not from the moved parameter, so name_ must stay declared first
// in the class.
CodePage::CodePage(QString name) : name_(std::move(name)), icu_name_(name_.toLatin1()) {}

Result<CodePage> CodePage::named(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return fail(QStringLiteral("沒有指定字碼頁"));
    if (!plausible_name(trimmed)) return fail(unknown_message(trimmed));
    CodePage page(trimmed);
    if (!open_strict(page.icu_name_)) return fail(unknown_message(trimmed));
    return page;
}

CodePage CodePage::big5() { return CodePage(QStringLiteral("Big5")); }

Result<QByteArray> CodePage::encode(const QString& text) const {
    const Converter converter = open_strict(icu_name_);
    if (!converter) return fail(unknown_message(name_));

    const UChar* const begin = reinterpret_cast<const UChar*>(text.utf16());
    const UChar* const end = begin + text.size();
    const UChar* source = begin;
    // ICU's macro allows for ten extra characters, so even empty text gets a buffer that doubling
    // can enlarge.
    QByteArray out(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(converter.get())), Qt::Uninitialized);
    qsizetype written = 0;
    UErrorCode status = U_ZERO_ERROR;
    for (;;) {
        char* target = out.data() + written;
        // ICU does nothing when handed a failing status, so the overflow of the last pass is
        // cleared first. source and written carry over, and target is recomputed because resize
        // may move the data.
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter.get(), &target, out.data() + out.size(), &source, end, nullptr, true, &status);
        written = target - out.data();
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
        out.resize(out.size() * 2);
    }
    if (U_FAILURE(status)) {
        UChar invalid[32];
        // In: the room in the array; out: the units ICU filled.
        int8_t length = sizeof invalid / sizeof invalid[0];
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidUChars(converter.get(), invalid, &length, &ignored);
        if (U_FAILURE(ignored)) length = 0;
        // source already stands past the bad character. After "AB" and a refused surrogate pair it
        // is 4 units in, length is 2, and the position is 3.
        const qsizetype position = (source - begin) - length + 1;
        const QString character = QString::fromUtf16(reinterpret_cast<const char16_t*>(invalid), length);
        return fail(QStringLiteral("文字含有無法以 %1 儲存的字元「%2」(第 %3 字)")
                        .arg(name_, shown_character(character), QString::number(position)));
    }
    out.resize(written);
    return out;
}

Result<QString> CodePage::decode(const QByteArray& bytes) const {
    const Converter converter = open_strict(icu_name_);
    if (!converter) return fail(unknown_message(name_));

    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    const char* source = begin;
    // The 16 spare units keep the buffer from being empty when there are no bytes.
    QString out(bytes.size() + 16, Qt::Uninitialized);
    qsizetype written = 0;
    UErrorCode status = U_ZERO_ERROR;
    for (;;) {
        UChar* const base = reinterpret_cast<UChar*>(out.data());
        UChar* target = base + written;
        status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, base + out.size(), &source, end, nullptr, true, &status);
        written = target - base;
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
        out.resize(out.size() * 2);
    }
    if (U_FAILURE(status)) {
        char invalid[32];
        int8_t length = sizeof invalid;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(converter.get(), invalid, &length, &ignored);
        if (U_FAILURE(ignored)) length = 0;
        const QString shown = QString::fromLatin1(QByteArray(invalid, length).toHex(' ').toUpper());
        // The flush argument (true) tells ICU that no more input follows, so a lead byte without
        // its trail byte ends here.
        if (status == U_TRUNCATED_CHAR_FOUND)
            return fail(QStringLiteral("文字不是 %1 編碼，結尾的「%2」不是完整的字元").arg(name_, shown));
        const qsizetype position = (source - begin) - length + 1;
        return fail(QStringLiteral("文字不是 %1 編碼，第 %2 位元組起的「%3」無法解讀")
                        .arg(name_, QString::number(position), shown));
    }
    out.resize(written);
    return out;
}

}  // namespace kavo
