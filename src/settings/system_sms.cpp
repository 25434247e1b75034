/*
 * Builds the gateway request for a system alarm and sends it, within a limit on the number of
 * messages. SystemSms::send counts the attempt, composes the message, has system_sms_address turn
 * it into a percent-encoded address, and hands that to http_. Failures on the way are worded by
 * not_sent, and gateways named in them go through shown_gateway.
 */
#include "settings/system_sms.h"

#include "common/basic_number.h"

#include <QUrl>

#include <cmath>
#include <limits>

namespace kavo {

namespace {

QString not_sent(const QString& why) { return QStringLiteral("系統簡訊未送出：") + why; }

// The gateway may carry a password of its own in its user part.
QString shown_gateway(const QString& gateway) {
    // A gateway with user:pw in front of its host is shown with user alone.
    const QUrl url(gateway);
    return url.isValid() ? url.toDisplayString(QUrl::RemovePassword) : gateway;
}

bool usable_gateway(const QString& gateway) {
    const QUrl url(gateway, QUrl::StrictMode);
    // QUrl lowers the case of the scheme, so HTTP passes too.
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}  // namespace

int system_sms_limit(const QString& sms_limit) {
    const std::optional<double> number = read_number(sms_limit);
    // NaN must be caught here: it compares false with 0 and would end as the smallest integer
    // below.
    if (!number || std::isnan(*number)) return 0;
    if (const std::optional<int32_t> whole = to_int32(*number)) return *whole;
    return *number > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

QString system_sms_message(const QTime& time, const QString& program_label, const QString& text) {
    return QStringLiteral("KAVO系統自動回報(") + time.toString(QStringLiteral("HH:mm:ss")) + u' ' + program_label +
           QStringLiteral(")：") + text;
}

Result<QString> system_sms_address(const SystemSmsInputs& inputs, const QString& message) {
    if (inputs.gateway.trimmed().isEmpty()) return fail(not_sent(QStringLiteral("沒有設定簡訊閘道的網址")));
    QString address = inputs.gateway.trimmed();
    if (!usable_gateway(address))
        return fail(not_sent(QStringLiteral("簡訊閘道的網址錯誤：%1").arg(shown_gateway(address))));
    if (!address.endsWith(u'/')) address += u'/';
    address += QStringLiteral("send_sms.php");

    // Values are held by reference, so the strings must outlive the loop over keys.
    struct Key {
        const char* key;
        const QString& value;
        const char16_t* field;  // named in a failure; nullptr for the secret
    };
    const QString now = QStringLiteral("now");
    const QString big5 = QStringLiteral("big5");
    const QString validity = QStringLiteral("3600");
    const Key keys[] = {
        {"username", inputs.account, u"簡訊帳號"},
        {"password", inputs.password, nullptr},
        {"type", now, u"type"},
        {"encoding", big5, u"encoding"},
        {"mobile", inputs.alarm_mobile, u"簡訊手機號碼"},
        {"message", message, u"簡訊內容"},
        {"vldtme", validity, u"vldtme"},
    };
    QChar separator = u'?';
    for (const Key& k : keys) {
        const Result<QByteArray> bytes = inputs.code_page.encode(k.value);
        if (!bytes) {
            // For the password the encoder's own error text is left out; only the code page is
            // named.
            if (!k.field)
                return fail(not_sent(QStringLiteral("簡訊密碼含有無法以 %1 傳送的字元").arg(inputs.code_page.name())));
            return fail(not_sent(QString::fromUtf16(k.field) + u'：' + bytes.error()), bytes.kind());
        }
        address += separator;
        address += QLatin1String(k.key);
        address += u'=';
        // The code page's bytes are escaped, not the Unicode text: 中 in Big5 becomes %A4%A4. An &
        // inside a value becomes %26 and cannot start a new parameter.
        address += QString::fromLatin1(bytes->toPercentEncoding());
        separator = u'&';
    }
    return address;
}

SystemSms::SystemSms() = default;

SystemSms::SystemSms(SystemSmsInputs in) : inputs(std::move(in)) {}

SystemSms::~SystemSms() = default;

Status SystemSms::send(const QString& text) {
    if (!inputs.online || !inputs.running) return {};
    ++count_;
    const int limit = system_sms_limit(inputs.sms_limit);
    if (count_ > limit) {
        // Pulled back to the limit so that the count does not run on: with limit 3, the fourth
        // call makes 4 and returns it to 3. If the limit is then raised to 5, two more messages
        // can go out.
        count_ = limit;
        return {};
    }

    // An empty clock falls back to the system time.
    const QTime now = inputs.clock ? inputs.clock() : QTime::currentTime();
    const Result<QString> address = system_sms_address(inputs, system_sms_message(now, inputs.program_label, text));
    if (!address) return address.failure();
    // The address is already escaped, so it is parsed as encoded; escaping it again would turn
    // each % into %25.
    const QUrl url = QUrl::fromEncoded(address->toUtf8(), QUrl::StrictMode);
    if (!url.isValid()) return fail(not_sent(QStringLiteral("簡訊閘道的網址錯誤：%1").arg(shown_gateway(inputs.gateway))));

    http_.send(url);
    return {};
}

}  // namespace kavo
