/*
 * Replaces the start-up password in a fixed order: check the old entry, check the new one, save
 * the row, then update memory. A rejected entry returns before the table is opened.
 */
#include "settings/password_change.h"

#include "settings/password_hash.h"

namespace kavo {

PasswordChangeResult change_password(Settings& settings, const std::function<Result<SettingsTable>()>& table,
                                     const QString& old_password, const QString& new_password,
                                     const QString& confirmation, const QString& hint) {
    // With no password stored, only an empty old entry passes.
    if (!verify_password(settings.startup_password, old_password).matches) {
        return {PasswordChangeAnswer::WrongOld, QString::fromUtf16(kWrongOldPasswordMessage)};
    }
    if (new_password != confirmation || new_password.isEmpty()) {
        return {PasswordChangeAnswer::BadNew, QString::fromUtf16(kBadNewPasswordMessage)};
    }
    // The same hash text goes to the row and to memory, since hashing again would draw a new salt
    // and give a different text.
    const QString stored = hash_password(new_password);
    Result<SettingsTable> opened = table();
    if (!opened) return {PasswordChangeAnswer::NotStored, opened.error()};
    // The lock flag in port stays as it is.
    if (Status saved = opened->save(QStringLiteral("password"), {hint, stored, {}, {}}); !saved) {
        return {PasswordChangeAnswer::NotStored, saved.error()};
    }
    settings.startup_password = stored;
    settings.password_hint = hint;
    return {PasswordChangeAnswer::Changed, QString::fromUtf16(kPasswordChangedMessage)};
}

}  // namespace kavo
