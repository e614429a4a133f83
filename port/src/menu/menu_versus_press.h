#pragma once
// The automation's presses of the online versus buttons, made the way a player
// makes them: window key events, a mouse click at a button's centre, or the
// buttons of a virtual test gamepad. A press is started by the automation; its
// steps run inside the menu frame. Main thread only.
#include <cstdint>

#include "port/src/online/vso_auto_menu.h"

// The end or closed panel: Enter or the gamepad's A on the button the page's focus
// put the navigation on (the navigation is not moved).
void vso_menu_test_press(VsoPressVia via);
// Keep waiting (target 0) or Claim the win (1) in the stall box.
void vso_stall_test_press(int32_t target, VsoPressVia via);
bool vso_stall_test_press_busy();

namespace menu {

// Each menu frame, from the overlay: the panel press's steps.
void vso_panel_press_frame();
// Each frame the stall box is shown: the focused button (-1 none, 0 Keep waiting,
// 1 Claim the win) and the two buttons' centres on the screen.
void vso_stall_press_frame(int32_t focused, const float centres[2][2]);
// The stall box is not shown: a press under way is released.
void vso_stall_press_gone();

}  // namespace menu
