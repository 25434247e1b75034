/*
 * Checks what a new file keeps: the result of new_file_sniper_settings() is compared as a whole
 * with freshly loaded settings that differ just in the direction boxes and both sound files, so
 * the changed lots, stop-loss and route must have gone back.
 */
#include "sniper/sniper_settings.h"

#include "support/utf8.h"

#include <gtest/gtest.h>

namespace kavo {
namespace {

TEST(SniperSettings, NewFileKeepsTheDirectionAndTheSoundFiles) {
    SniperSettings s = loaded_sniper_settings(u("ding.wav"));
    EXPECT_TRUE(s.system_route);
    EXPECT_EQ(s.mobile, u("0912345678"));
    s.short_side = false;
    s.long_side = true;
    s.entry_sound_file = u("a.wav");
    s.exit_sound_file = u("b.wav");
    s.lots = u("3");
    s.stop_loss = true;
    s.system_route = false;
    const SniperSettings reset = new_file_sniper_settings(s);
    SniperSettings expected = loaded_sniper_settings(u("ding.wav"));
    expected.short_side = false;
    expected.long_side = true;
    expected.entry_sound_file = u("a.wav");
    expected.exit_sound_file = u("b.wav");
    EXPECT_EQ(reset, expected);
}

}  // namespace
}  // namespace kavo
