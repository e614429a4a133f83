#pragma once
// Hands the first open gamepad to the menu library each frame, so that the gamepad
// moves through the menu (the SDK's glue gives it the keyboard and mouse only).
// Main thread only.

#include <cstdint>

#include "imgui.h"

namespace menu {

void menu_gamepad_feed();
// The menu library's key for an SDL gamepad button, or for an SDL axis pushed one
// way; ImGuiKey_None for one the menu does not read.
ImGuiKey menu_gamepad_button_key(uint32_t sdl_button);
ImGuiKey menu_gamepad_axis_key(uint32_t sdl_axis, bool negative);

}  // namespace menu
