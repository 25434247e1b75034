#pragma once
// The SMS of the strategy statement: the same gateway, account and query as the system alarm,
// to the statement's own number, with no limit of the alarm's (the runner counts per bar).

#include "settings/system_sms.h"

namespace kavo {

class StatementSms {
public:
    // Sends without waiting; a failure only when no request could be made, never naming the
    // password.
    Status send(const SystemSmsInputs& inputs, const QString& mobile, const QString& message);
    int pending() const { return http_.pending_sends(); }

private:
    HttpClient http_;
};

}  // namespace kavo
