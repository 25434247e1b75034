/*
 * Builds the default settings for loading and for a new file, which keeps four of the current
 * values, and gives the one-entry scope list.
 */
#include "sniper/sniper_settings.h"

#include "generator/generator_settings.h"

namespace kavo {

SniperSettings loaded_sniper_settings(const QString& default_sound) {
    SniperSettings s;
    s.mobile = QString::fromUtf16(kSampleMobile);
    s.entry_sound_file = default_sound;
    s.exit_sound_file = default_sound;
    return s;
}

SniperSettings new_file_sniper_settings(const SniperSettings& current) {
    // The empty sound name is only a filler, since both sound fields are overwritten below.
    SniperSettings s = loaded_sniper_settings(QString());
    s.short_side = current.short_side;
    s.long_side = current.long_side;
    s.entry_sound_file = current.entry_sound_file;
    s.exit_sound_file = current.exit_sound_file;
    return s;
}

QStringList sniper_scope_list() { return {QString::fromUtf16(kSniperScope)}; }

}  // namespace kavo
