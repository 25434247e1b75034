/*
 * Turns rows of the settings table into what the window needs once it is up: two server addresses,
 * and the product with its index, query and label. The caller owns the table, and the readers
 * leave opening it to the caller.
 */
#include "app/stage_two.h"

#include "marketdata/products.h"

namespace kavo {

std::optional<ServerBases> read_server_bases(SettingsTable& table, Notifier& notifier) {
    ServerBases bases;
    QString* targets[] = {&bases.server_base1, &bases.server_base2};
    const char* keys[] = {"site1", "site2"};
    for (int i = 0; i < 2; ++i) {
        Result<std::optional<SettingRow>> row = table.read(QLatin1String(keys[i]));
        if (!row || !row->has_value()) {
            notifier.message(QString::fromUtf16(kSiteRowsMissingMessage));
            return std::nullopt;
        }
        *targets[i] = (*row)->url;
    }
    return bases;
}

QStringList full_product_items() {
    QStringList items;
    // Index 13 stands where 5 would come, so place and index differ: the fifth item is product 13
    // and product 5 is not offered.
    for (int i : {1, 2, 3, 4, 13, 6, 7, 8, 9, 10, 11, 12}) items << QString::fromUtf16(product(i).caption);
    return items;
}

Result<InstanceProduct> read_instance_product(SettingsTable& table, const QString& instance_no) {
    const QString key = QStringLiteral("prod") + instance_no;
    Result<SettingRow> row = table.read_or_add(key, {QStringLiteral("TX"), {}, {}, QStringLiteral("TX 台指期")});
    if (!row) return row.failure();
    InstanceProduct p;
    p.code = row->url;
    p.caption = row->username;
    const int index = product_index_of(p.code);
    // Index 0 means an unknown code: product_index then keeps its default, and the query is built
    // for that.
    p.known = index != 0;
    if (p.known) p.product_index = index;
    p.sql_query = product_sql_query(p.product_index);
    p.label = product_label(p.code, p.caption);
    return p;
}

}  // namespace kavo
