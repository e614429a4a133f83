/*
 * Hands the fast-forward settings for speed, key, gamepad button and indicator to the settings
 * registry.
 */
#include "port/src/fast_forward.h"

#include "port/src/settings.h"

namespace {

// ff.speed is the number of game ticks for each frame shown, so the default of 4 means four times
// the normal pace; the range starts at 2 because 1 would be no speed-up. The key and the button
// are stored as SDL names in text, where an empty one means none.
const SettingDesc kFastForwardSettings[] = {
    {.key = "ff.speed", .type = SettingType::Int, .section = "Fast forward", .label = "Fast-forward speed",
     .int_default = 4, .int_min = 2, .int_max = 8,
     .help = "game ticks run for every frame shown while the fast-forward key is held (2 = twice as fast, 8 = "
             "eight times); the game's own logic is unchanged, the sound is off while it runs"},
    {.key = "ff.key", .type = SettingType::Text, .section = "Fast forward", .label = "Fast-forward key",
     .text_default = "`",
     .help = "hold this key to fast forward (an SDL key name, such as ` or F2; empty = none). It is a key of its "
             "own: Tab is the Z button by default"},
    {.key = "ff.pad", .type = SettingType::Text, .section = "Fast forward", .label = "Fast-forward gamepad button",
     .help = "hold this gamepad button to fast forward (an SDL gamepad button name, such as rightstick or back; "
             "empty = none)"},
    {.key = "ff.indicator", .type = SettingType::Bool, .section = "Fast forward", .label = "Show an indicator",
     .int_default = 1, .help = "shows \"Fast forward\" and the speed in a corner of the picture while it is on"},
};

}  // namespace

void ff_register_settings() {
    // Bound by reference so that the registry gets the address of the static entry and not that of
    // a loop copy.
    for (const auto& desc : kFastForwardSettings) settings_register(&desc);
}
