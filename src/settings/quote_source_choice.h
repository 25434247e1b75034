#pragma once
// The quote source option, chosen by a user's click or switched by a live poll: it goes into the
// settings and is saved as row serv. The live polls switch it on their own, so a save that keeps
// failing is told once and then only logged, until a save succeeds again.

#include "common/notifier.h"
#include "common/result.h"
#include "platform/settings_table.h"
#include "settings/settings.h"

#include <functional>

namespace kavo {

class QuoteSourceChoice {
public:
    QuoteSourceChoice(Settings& settings, std::function<Result<SettingsTable>()> table, Notifier& notifier);

    // Those that keep or show a copy of the option (the strategy control, the system panel).
    std::function<void(int option)> chosen;

    int option() const { return settings_.quote_source; }
    void select(int option);

private:
    Settings& settings_;
    std::function<Result<SettingsTable>()> table_;
    Notifier& notifier_;
    bool save_failing_ = false;
};

}  // namespace kavo
