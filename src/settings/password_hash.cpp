/*
 * Turns a password into a self-describing text and checks entries against such texts.
 * hash_password draws a new salt on each call, so equal passwords give different texts;
 * verify_password reads salt and count back from the text, repeats the derivation and compares the
 * bytes.
 */
#include "settings/password_hash.h"

#include "platform/key_derivation.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace kavo {

namespace {

// Must stay a multiple of 4, because the salt is filled in 32-bit words.
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

// Only hex digits in pairs: QByteArray::fromHex skips anything else, which would let a damaged
// text pass as a shorter value.
bool read_hex(const QString& text, QByteArray& out) {
    if (text.isEmpty() || text.size() % 2 != 0) return false;
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
    }
    out = QByteArray::fromHex(text.toLatin1());
    return true;
}

bool read_iterations(const QString& text, int& out) {
    // No sign, blanks or leading zeros; the length bound keeps the number inside an int.
    if (text.isEmpty() || text.size() > 8 || text[0] == u'0') return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    // Eight digits reach at most 99999999, which fits an int; a count such as 20000000 converts
    // but is then refused by the maximum.
    out = text.toInt();
    return out <= kMaxPasswordIterations;
}

bool same_bytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    // Every byte is looked at, so the time does not tell where they differ.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= uchar(a[i]) ^ uchar(b[i]);
    return diff == 0;
}

}  // namespace

QString hash_password(const QString& plain, int iterations) {
    iterations = std::clamp(iterations, 1, kMaxPasswordIterations);
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    const QByteArray key = pbkdf2_sha256(plain.toUtf8(), salt, iterations, kKeyBytes);
    // Neither digits nor hex contain '$', so splitting on it gives back exactly four parts.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(QString::number(iterations), QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
}

PasswordVerdict verify_password(const QString& stored, const QString& plain) {
    if (stored.isEmpty()) return {plain.isEmpty(), false};
    const QStringList parts = stored.split(QLatin1Char('$'));
    QByteArray salt, expected, actual;
    int iterations = 0;
    if (parts.size() == 4 && parts[0] == QLatin1String("pbkdf2-sha256")) {
        if (!read_iterations(parts[1], iterations) || !read_hex(parts[2], salt) || !read_hex(parts[3], expected) ||
            expected.size() != kKeyBytes) {
            // The default verdict means no match and no upgrade, so a damaged text is handled like
            // a wrong password.
            return {};
        }
        actual = pbkdf2_sha256(plain.toUtf8(), salt, iterations, kKeyBytes);
    } else if (parts.size() == 3 && parts[0] == QLatin1String("sha256")) {
        if (!read_hex(parts[1], salt) || !read_hex(parts[2], expected)) return {};
        // The salt goes before the password bytes; the other order would give a different digest.
        actual = QCryptographicHash::hash(salt + plain.toUtf8(), QCryptographicHash::Sha256);
    } else {
        return {};
    }
    const bool matches = same_bytes(expected, actual);
    // The sha256 form leaves iterations at 0, so a match there is always due for upgrade, as is a
    // count of 100000; 200000 is not.
    return {matches, matches && iterations < kPasswordIterations};
}

}  // namespace kavo
