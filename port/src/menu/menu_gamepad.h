#pragma once
// Hands the first open gamepad to the menu library each frame, so that the gamepad
// moves through the menu (the SDK's glue gives it the keyboard and mouse only).
// Main thread only.

namespace menu {

void menu_gamepad_feed();

}  // namespace menu
