/*
 * Maps a game point to window pixels, then rescales those to ImGui's DisplaySize; w and h must not
 * be zero.
 */
#include "port/src/menu/menu_game_point.h"

#include "port/src/display/display.h"
#include "port/src/input/mouse_play.h"

ImVec2 menu_game_point(float gx, float gy, float w, float h) {
    float x = 0, y = 0;
    mouse_game_to_window(gx, gy, w, h, display_aspect_mode(), &x, &y);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    return ImVec2(x * display.x / w, y * display.y / h);
}
