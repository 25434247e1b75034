#pragma once
// The rows behind the system settings panel's default-program group and custom DDE boxes. The
// panel reads and writes its controls through these, so that the row rules hold without widgets.

#include "platform/settings_table.h"
#include "settings/settings.h"

#include <QString>
#include <array>

namespace kavo {

// What the default-program group shows: the switch, then product and file of copies 1 to 3.
struct DefaultProgramFields {
    bool on = false;
    std::array<QString, 3> products;
    std::array<QString, 3> files;
};

// The topic, then the items of price, cumulative volume and quote time.
using CustomDdeFields = std::array<QString, 4>;

// Opening the panel: defprg1 decides the switch (a missing row reads as off); every other
// missing row leaves its field as it is. Stops at the first failing read.
Status load_default_programs(SettingsTable& table, DefaultProgramFields& fields, bool& default_program_on);

// Closing the panel: defprg1 to defprg7 in order, each row written alone. A missing row is
// added with its fixed value instead of the field's ("N", "TX" or empty). Stops at the first
// failure with the rows before it written; the switch follows what was stored.
Status save_default_programs(SettingsTable& table, const DefaultProgramFields& fields, bool& default_program_on);

// Leaving any DDE box: dde1 to dde4 from the four texts as typed, missing rows added.
Status save_custom_dde(SettingsTable& table, const CustomDdeFields& fields);

// The four boxes as start-up reads them: a box whose row is missing keeps `fields`' text.
void fill_custom_dde(const Settings& settings, CustomDdeFields& fields);

}  // namespace kavo
