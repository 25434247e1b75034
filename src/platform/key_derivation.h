#pragma once
// Slow salted key derivation for secrets kept at rest. It sits here because it comes from Qt
// Network, which only this layer links.

#include <QByteArray>

namespace kavo {

// PBKDF2 with HMAC-SHA256: `length` bytes of key; empty when `iterations` or `length` is below 1.
QByteArray pbkdf2_sha256(const QByteArray& secret, const QByteArray& salt, int iterations, int length);

}  // namespace kavo
