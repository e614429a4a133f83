#pragma once
// The Developer tab and the overlays it switches: frame statistics, the frame-rate
// box, the enemy routes over the map, screenshots and the settings file, the game's own debug menu, the game data
// read from the disc and the trace switches. Main thread only.
#include <cstdint>

namespace menu {

struct MenuFrameStats {
    double fps;
    double last_interval_ms;
    double last_work_ms;
    double worst_work_ms;
};

inline constexpr int32_t kFpsAveragedFrames = 30;

// Answers the number of intervals averaged (at most 30).
int32_t menu_frame_stats(MenuFrameStats* out);
void menu_draw_fps_overlay();
void menu_draw_route_overlay();
void menu_developer_page();
// Save settings now: writes the settings file and says where in a toast.
void menu_settings_save_now();

}  // namespace menu
