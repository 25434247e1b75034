/*
 * Counts wrong entries up to the third, after which even the right password is refused; once
 * accepted, later entries are not checked.
 */
#include "settings/password_lock.h"

#include "settings/password_hash.h"

namespace kavo {

PasswordCheck::Answer PasswordCheck::enter(const QString& typed) {
    if (!failed_) return Answer::Accepted;
    if (wrong_tries_ >= 3) return Answer::Locked;
    if (verify_password(stored_, typed).matches) {
        failed_ = false;
        return Answer::Accepted;
    }
    return ++wrong_tries_ >= 3 ? Answer::Locked : Answer::Wrong;
}

}  // namespace kavo
