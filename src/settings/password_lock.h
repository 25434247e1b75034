#pragma once
// The start-up password prompt's rules: three wrong entries end the start.

#include <QString>

namespace kavo {

inline constexpr const char16_t* kWrongPasswordMessage = u"密碼錯誤!!";
inline constexpr const char16_t* kPasswordPromptCaption = u"驗證密碼";
inline constexpr const char16_t* kPasswordHintButton = u"密碼提示";

class PasswordCheck {
public:
    // `stored` is the salted hash kept in row password.
    explicit PasswordCheck(QString stored) : stored_(std::move(stored)) {}

    enum class Answer { Accepted, Wrong, Locked };
    Answer enter(const QString& typed);

    bool failed() const { return failed_; }
    int wrong_tries() const { return wrong_tries_; }

private:
    QString stored_;
    bool failed_ = true;  // from the moment the prompt opens until a correct entry
    int wrong_tries_ = 0;
};

}  // namespace kavo
