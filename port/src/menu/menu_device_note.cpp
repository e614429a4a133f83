/*
 * Draws one fixed note in a box at the top of the window, on each menu frame, for as long as the
 * platform reports the fall back to the Null device. The single print comes before the checks that
 * can skip drawing, so the console gets the note even while the menu is hidden.
 */
#include "port/src/menu/menu_device_note.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "imgui.h"
#include "platform/start/platform.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_note_box.h"
#include "port/src/menu/menu_state.h"

namespace {

constexpr float kBoxTextWidth = 560.0f;  // at menu size 1

bool g_printed = false;

}  // namespace

const char* menu_device_note_text() {
    return "No graphics adapter that draws was found, so the game's picture stays black (WebGPU's Null device); "
           "only this menu is drawn. Install a Vulkan driver (on Debian: sudo apt install mesa-vulkan-drivers, or "
           "your graphics card's own driver) and start the game again.";
}

void menu_draw_device_note() {
    if (!platform_fell_back_to_null_device()) return;
    if (!g_printed) {
        g_printed = true;
        std::printf("[menu] device note: %s\n", menu_device_note_text());
    }
    if (menu::menu_ui_hidden()) return;
    const float s = menu::menu_scale();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    if (display.x <= 0 || display.y <= 0) return;
    const ImVec2 padding(16 * s, 10 * s);
    const float margin = 8 * s;
    // The text narrows with the window, down to 120 scaled pixels: at scale 1 a 400 pixel display
    // leaves 400 - 48 = 352.
    const float wrap = std::max(std::min(kBoxTextWidth * s, display.x - 2 * (margin + padding.x)), 120 * s);
    menu::menu_note_box_begin("##device_note", ImVec2(display.x / 2, margin), padding, wrap);
    menu::menu_text_wrapped(menu_device_note_text());
    menu::menu_note_box_end();
}
