#include "marketdata/quote_intake.h"

namespace kavo {

ContractMonth near_month_contract(const QDate& today) {
    ContractMonth contract;
    contract.year = today.year();
    contract.month = today.month();
    return contract;
}

IntakeLinks intake_links(int, const QString&, const ContractMonth&, const CustomDdeSource&) { return {}; }

bool requests_time(int, const CustomDdeSource&) { return false; }

Status fold_quote(int, const std::array<QString, kIntakeFieldCount>&, IntakeState&, SlotBarTable&,
                  const SlotOfMinuteTable&) {
    return fail(QStringLiteral("not yet"), ErrorKind::NotAvailable);
}

}  // namespace kavo
