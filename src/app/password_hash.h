#pragma once
// The start-up password is kept as a salted hash: "sha256$<salt hex>$<digest hex>".

#include <QString>

namespace kavo {

QString hash_password(const QString& plain);
bool password_matches(const QString& stored, const QString& plain);

}  // namespace kavo
