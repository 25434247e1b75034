/*
 * Puts the option into memory and tells the listener before saving, so the new source stays in
 * effect even when the save fails.
 */
#include "settings/quote_source_choice.h"

#include <QDebug>
#include <utility>

namespace kavo {

QuoteSourceChoice::QuoteSourceChoice(Settings& settings, std::function<Result<SettingsTable>()> table, Notifier& notifier)
    : settings_(settings), table_(std::move(table)), notifier_(notifier) {}

void QuoteSourceChoice::select(int option) {
    settings_.quote_source = option;
    if (chosen) chosen(option);
    Result<SettingsTable> table = table_();
    const Status saved = table ? table->save(QStringLiteral("serv"), {QString::number(option), {}, {}, {}})
                               : Status(table.failure());
    // exchange returns the earlier flag: only the first failure of a run reaches the notifier.
    if (saved) save_failing_ = false;
    else if (std::exchange(save_failing_, true)) qWarning().noquote() << "quote source not saved:" << saved.error();
    else notifier_.message(saved.error());
}

}  // namespace kavo
