#pragma once
// The start-up password is kept as "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>". The count
// is in the text so that it can grow; the older single round "sha256$<salt hex>$<digest hex>"
// still verifies until the password is next set.

#include <QString>

namespace kavo {

inline constexpr int kPasswordIterations = 200000;
// A stored count above this is refused rather than worked through.
inline constexpr int kMaxPasswordIterations = 10000000;

// `iterations` is kept within 1 and kMaxPasswordIterations, so verify_password accepts the text.
QString hash_password(const QString& plain, int iterations = kPasswordIterations);

struct PasswordVerdict {
    bool matches = false;
    // A match against a weaker form than hash_password writes now: store hash_password(plain)
    // when the password is next set.
    bool upgrade_due = false;
};
// A malformed stored form never matches. An empty stored column holds no password: only an empty
// entry matches it, so that a lock over such a row can still be passed.
PasswordVerdict verify_password(const QString& stored, const QString& plain);

}  // namespace kavo
