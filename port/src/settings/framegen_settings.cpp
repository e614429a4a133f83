/*
 * Describes the shown frame rate and the interpolation switch as static descriptors and registers
 * them in table order. Nothing here acts on the values.
 */
#include "port/src/settings/framegen_settings.h"

#include "port/src/settings/settings.h"

namespace {

// Values are text because "display" and "unlimited" stand beside the numbers; the null ends the
// list.
const char* const kFrameRates[] = {"30", "60", "90", "120", "144", "165", "240", "display", "unlimited", nullptr};

const SettingDesc kFramegenSettings[] = {
    {.key = "graphics.fps", .type = SettingType::Choice, .section = "Frame rate", .label = "Frame rate",
     .choices = kFrameRates,
     .help = "EXPERIMENTAL (docs/frame-rate.md). How many frames per second are shown. The game's logic always runs "
             "at its original 30 ticks per second; the frames in between are the last tick drawn again with its "
             "motion interpolated. 30 is the original. A rate above the refresh of the monitor the window is on is "
             "capped to it. display is that refresh (turns VSync on), unlimited draws as fast as it can (VSync in "
             "fullscreen)."},
    {.key = "graphics.interpolation", .type = SettingType::Bool, .section = "Frame rate",
     .label = "Interpolate frames", .int_default = 1,
     .help = "On: the frames between two ticks show the movement interpolated (the picture is one tick, 33 ms, "
             "behind the game). Off: they repeat the latest tick unchanged (only useful for comparing)."},
};


}  // namespace

void framegen_register_settings() {
    // The reference matters: the registry is given each descriptor's address, and a copy made by
    // the loop would be gone after its pass.
    for (const auto& desc : kFramegenSettings) settings_register(&desc);
}
