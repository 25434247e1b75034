/*
 * Derives keys with Qt's PBKDF2, refusing counts below 1 first, since a negative length would turn
 * into a huge unsigned one.
 */
#include "platform/key_derivation.h"

#include <QPasswordDigestor>

namespace kavo {

QByteArray pbkdf2_sha256(const QByteArray& secret, const QByteArray& salt, int iterations, int length) {
    if (iterations < 1 || length < 1) return {};
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret, salt, iterations, quint64(length));
}

}  // namespace kavo
