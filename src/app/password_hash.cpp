/*
 * Makes and checks the stored form of the password. Both directions use the same digest over salt
 * and password, and the salt travels inside the stored text so that a check can repeat it.
 */
#include "app/password_hash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace kavo {

namespace {

QByteArray digest(const QByteArray& salt, const QString& plain) {
    // The salt goes first, then the UTF-8 bytes; changing either would make the hashes already
    // stored stop matching.
    return QCryptographicHash::hash(salt + plain.toUtf8(), QCryptographicHash::Sha256);
}

}  // namespace

QString hash_password(const QString& plain) {
    QByteArray salt(16, '\0');
    // The 16 bytes are filled as four 32-bit words, so the salt's length must stay a multiple of
    // 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return QStringLiteral("sha256$%1$%2")
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(digest(salt, plain).toHex()));
}

bool password_matches(const QString& stored, const QString& plain) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 3 || parts[0] != QLatin1String("sha256")) return false;
    const QByteArray salt = QByteArray::fromHex(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray actual = digest(salt, plain);
    // Compare every byte so the time does not tell where they differ.
    if (expected.size() != actual.size()) return false;
    // Differences gather in diff, which stays 0 only when all bytes agree.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < actual.size(); ++i) diff |= uchar(expected[i]) ^ uchar(actual[i]);
    return diff == 0;
}

}  // namespace kavo
