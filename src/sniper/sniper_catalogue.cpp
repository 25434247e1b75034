// Empty catalogue, replaced by the condition table.
#include "sniper/sniper_catalogue.h"
namespace kavo {
const std::vector<SniperGroup>& sniper_groups() { static std::vector<SniperGroup> g; return g; }
const std::vector<const SniperCondition*>& sniper_conditions() { static std::vector<const SniperCondition*> c; return c; }
const SniperCondition* find_sniper_condition(const QString&) { return nullptr; }
const QString& sniper_condition_label(const SniperCondition&) { static QString s; return s; }
const QString& sniper_condition_template(const SniperCondition&) { static QString s; return s; }
const QStringList& sniper_condition_parameters(const SniperCondition&) { static QStringList s; return s; }
QStringList sniper_period_list() { return {}; }
QChar sniper_period_letter(const QString&) { return {}; }
Result<ConditionRow> compose_sniper_condition(const SniperCondition&, const QString&, const QStringList&) { return fail(QString()); }
}
