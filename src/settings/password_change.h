#pragma once
// F_setpass's rules: the old password must match before the new one and the hint replace the
// stored ones. The new password is stored as a salted hash.

#include "platform/settings_table.h"
#include "settings/settings.h"

#include <QString>
#include <functional>

namespace kavo {

inline constexpr const char16_t* kChangePasswordCaption = u"變更密碼";
inline constexpr const char16_t* kWrongOldPasswordMessage = u"密碼錯誤!";
inline constexpr const char16_t* kBadNewPasswordMessage = u"新密碼錯誤，請再輸入一次!";
inline constexpr const char16_t* kPasswordChangedMessage = u"密碼變更完成!";

enum class PasswordChangeAnswer { WrongOld, BadNew, Changed, NotStored };

struct PasswordChangeResult {
    PasswordChangeAnswer answer;
    QString message;  // what the message box shows
};

// C_ok: on Changed row password holds the new hash and the hint, and memory follows. A failed
// write changes nothing in memory and its message is the failure.
PasswordChangeResult change_password(Settings& settings, const std::function<Result<SettingsTable>()>& table,
                                     const QString& old_password, const QString& new_password,
                                     const QString& confirmation, const QString& hint);

}  // namespace kavo
