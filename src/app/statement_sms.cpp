#include "app/statement_sms.h"

#include <QUrl>

namespace kavo {

namespace {

// The gateway's own texts name the system alarm; this one is the program's.
QString as_statement(QString text) {
    const QString system = QStringLiteral("系統簡訊未送出：");
    if (text.startsWith(system)) text.replace(0, system.size(), QStringLiteral("發送簡訊未送出："));
    return text;
}

}  // namespace

Status StatementSms::send(const SystemSmsInputs& inputs, const QString& mobile, const QString& message) {
    SystemSmsInputs to = inputs;
    to.alarm_mobile = mobile;
    const Result<QString> address = system_sms_address(to, message);
    if (!address) return fail(as_statement(address.error()), address.kind());
    const QUrl url = QUrl::fromEncoded(address->toUtf8(), QUrl::StrictMode);
    if (!url.isValid()) return fail(QStringLiteral("發送簡訊未送出：簡訊閘道的網址錯誤"));
    http_.send(url);
    return {};
}

}  // namespace kavo
