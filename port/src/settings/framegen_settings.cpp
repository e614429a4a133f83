#include "port/src/settings/framegen_settings.h"

#include <cstdio>

#include "port/src/settings/settings.h"

namespace {

const char* const kFrameRates[] = {"30", "60", "90", "120", "144", "165", "240", "display", "unlimited", nullptr};
const char* const kFlightScales[] = {"full", "half", "quarter", nullptr};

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

const SettingDesc kFlightSettings[] = {
    {.key = "dev.flight_enabled", .type = SettingType::Bool, .section = "Developer", .label = "Flight recorder",
     .help = "Keeps every frame that is presented for the last few seconds (and how the frame generation paired the "
             "matrices) in memory, so that a key press saves exactly what was on the screen. Off by default: it "
             "needs hundreds of megabytes (docs/flight-recorder.md)."},
    {.key = "dev.flight_seconds", .type = SettingType::Int, .section = "Developer", .label = "Seconds to keep",
     .int_default = 3, .int_min = 1, .int_max = 20,
     .help = "How many seconds of presented frames the ring holds. At 144 frames per second a second of half-size "
             "frames is about 220 MB."},
    {.key = "dev.flight_scale", .type = SettingType::Choice, .section = "Developer",
     .label = "Size of a recorded frame", .int_default = 1, .choices = kFlightScales,
     .help = "full = the size of the picture in the window, half = half of that on each side (960x540 for a 1080p "
             "window), quarter = a quarter. The frames are shrunk on the GPU."},
    {.key = "dev.flight_key", .type = SettingType::Text, .section = "Developer", .label = "Save key",
     .text_default = "F10",
     .help = "SDL key name that saves the recorded frames to a new folder under flight/ (in the game's folder, or "
             "below dev.screenshot_dir)."},
};

}  // namespace

void framegen_register_settings() {
    for (const auto& desc : kFramegenSettings) settings_register(&desc);
}

void flight_register_settings() {
    for (const auto& desc : kFlightSettings) settings_register(&desc);
}

int framegen_offline_main(int, char**) {
    std::fprintf(stderr,
                 "--framegen-offline: this build cannot re-pair flight recordings yet (frame generation is not part "
                 "of it).\n");
    return 1;
}
