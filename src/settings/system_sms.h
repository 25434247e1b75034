#pragma once
// The system alarm sent as a text message through the HTTP SMS gateway, at most sms_limit times
// per start of the strategy. Requests are fire and forget: nothing waits for or reads the reply.

#include "common/code_page.h"
#include "common/result.h"
#include "platform/http_client.h"

#include <QString>
#include <QTime>
#include <functional>

namespace kavo {

// What the main window knows at the moment of sending; it keeps these current.
struct SystemSmsInputs {
    bool online = false;
    bool running = false;      // the strategy is switched on
    QString sms_limit;         // text; its whole-number value, a text that is no number is 0
    QString alarm_mobile;
    QString account;
    QString password;          // secret: never logged or shown
    QString program_label;     // caption of the program-name label
    QString gateway;           // base address in front of send_sms.php
    CodePage code_page = CodePage::big5();
    std::function<QTime()> clock = [] { return QTime::currentTime(); };
};

// The limit that sms_limit stands for: rounded half to even, beyond 32 bits clamped, 0 when the
// text is no number.
int system_sms_limit(const QString& sms_limit);

// "KAVO系統自動回報(hh:mm:ss <program label>)：" + text, with a 24-hour time.
QString system_sms_message(const QTime& time, const QString& program_label, const QString& text);

// gateway + "send_sms.php?username=..&password=..&type=now&encoding=big5&mobile=..&message=..
// &vldtme=3600", every value percent-encoded from its bytes in the code page. Fails when the
// gateway is empty or no http(s) address, or a value has a character the code page cannot hold;
// no failure text shows the password.
Result<QString> system_sms_address(const SystemSmsInputs& inputs, const QString& message);

class SystemSms {
public:
    SystemSms();
    explicit SystemSms(SystemSmsInputs inputs);
    ~SystemSms();
    SystemSms(const SystemSms&) = delete;
    SystemSms& operator=(const SystemSms&) = delete;

    SystemSmsInputs inputs;

    // Messages counted since the strategy was last switched on.
    int count() const { return count_; }
    // On switching the strategy on.
    void reset_count() { count_ = 0; }

    // Ok when the request went out, and when offline, not running or over the limit: then nothing
    // is sent, and offline or not running nothing is counted either. A failure only when no
    // request could be made (the attempt stays counted); the reply is never looked at.
    Status send(const QString& text);

    // Requests sent whose replies have not finished yet.
    int pending() const { return http_.pending_sends(); }

private:
    int count_ = 0;
    HttpClient http_;
};

}  // namespace kavo
