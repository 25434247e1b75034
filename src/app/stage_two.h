#pragma once
// Stage two of start-up, once the window is on screen: the server bases, this copy's product
// and its session. StageTwoSteps calls these in the order of the start.

#include "common/notifier.h"
#include "marketdata/instance_product.h"
#include "settings/settings.h"

#include <QString>
#include <QStringList>

namespace kavo {

inline constexpr const char16_t* kSiteRowsMissingMessage = u"網址資料庫錯誤，請聯絡服務人員!!";

struct ServerBases {
    QString server_base1;
    QString server_base2;
};

// Rows site1 and site2; a missing row shows the message and gives nothing (the window closes).
std::optional<ServerBases> read_server_bases(SettingsTable& table, Notifier& notifier);

// The product combo after stage two: the four domestic products, then these eight.
QStringList full_product_items();

// Row prod<N>, added as "TX" / "TX 台指期" when missing.
Result<InstanceProduct> read_instance_product(SettingsTable& table, const QString& instance_no);

}  // namespace kavo
