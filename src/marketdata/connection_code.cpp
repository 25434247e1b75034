/*
 * Converts a dotted address to a twelve-digit code and back. Each address field becomes three
 * decimal digits, which a position table scatters over the code, and each digit is shifted by its
 * own key digit modulo 10. Encoding adds the key and decoding subtracts it, so an address comes
 * back only with the variant it was encoded with.
 */
#include "marketdata/connection_code.h"

#include <QStringList>
#include <array>

namespace kavo {

namespace {

// Constants shared with whatever produces the codes: they must never change.
constexpr std::array<int, 12> kSubtractionKey = {5, 8, 3, 0, 1, 9, 2, 6, 4, 7, 1, 5};
using Positions = std::array<std::array<int, 3>, 4>;
// Each index from 0 to 11 occurs exactly once in a table, so no digit is lost or written twice.
constexpr Positions kVariant1 = {{{3, 7, 11}, {0, 5, 9}, {2, 8, 4}, {10, 1, 6}}};
constexpr Positions kVariant2 = {{{6, 1, 10}, {4, 9, 0}, {11, 3, 7}, {8, 2, 5}}};

const Positions& positions(int variant) { return variant == 2 ? kVariant2 : kVariant1; }

QString bad_code(const QString& code) { return QStringLiteral("主機連線代碼錯誤：%1").arg(code); }

}  // namespace

Result<QString> decode_connection_code(int variant, const QString& code) {
    if (code.size() < 12) return fail(bad_code(code));
    std::array<int, 12> digits{};
    for (int i = 0; i < 12; ++i) {
        const QChar c = code[i];
        if (c < u'0' || c > u'9') return fail(bad_code(code));
        // Adding 10 keeps the difference positive: code digit 1 under key digit 8 gives (1 - 8 +
        // 10) % 10 = 3, and encoding returns (3 + 8) % 10 = 1.
        digits[i] = (c.unicode() - u'0' - kSubtractionKey[i] + 10) % 10;
    }
    QStringList fields;
    for (const auto& group : positions(variant)) {
        fields << QString::number(digits[group[0]] * 100 + digits[group[1]] * 10 + digits[group[2]]);
    }
    return fields.join(QLatin1Char('.'));
}

Result<QString> encode_connection_code(int variant, const QString& address) {
    const QStringList fields = address.split(QLatin1Char('.'));
    if (fields.size() != 4) return fail(QStringLiteral("主機位址錯誤：%1").arg(address));
    std::array<int, 12> digits{};
    for (int k = 0; k < 4; ++k) {
        bool ok = false;
        const int value = fields[k].toInt(&ok);
        if (!ok || value < 0 || value > 999) return fail(QStringLiteral("主機位址錯誤：%1").arg(address));
        const auto& group = positions(variant)[k];
        digits[group[0]] = value / 100;
        digits[group[1]] = value / 10 % 10;
        digits[group[2]] = value % 10;
    }
    QString code;
    for (int i = 0; i < 12; ++i) code += QChar(u'0' + (digits[i] + kSubtractionKey[i]) % 10);
    return code;
}

}  // namespace kavo
