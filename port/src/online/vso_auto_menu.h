#pragma once
// What the online versus automation asks of the menu above it: the versus page's
// buttons pressed the way a player presses them, and the page's frame counts it
// waits on, in one table that the menu installs at start-up. Until then no press
// is made and no frame is counted. Main thread only.
#include <cstdint>

enum class VsoPressVia : int32_t { Direct = 0, Key = 1, Pad = 2, Mouse = 3 };

struct VsoAutoMenu {
    // The end or closed panel: Enter or the gamepad's A on the button the page's
    // focus put the navigation on.
    void (*panel_press)(VsoPressVia via);
    // Keep waiting (target 0) or Claim the win (1) in the stall box.
    void (*stall_press)(int32_t target, VsoPressVia via);
    // Frames drawn so far of the Host / Join panel, of the end or closed panel and of
    // the rules panel (the host's editor or the guest's review).
    int32_t (*start_frames)();
    int32_t (*end_frames)();
    int32_t (*rules_frames)();
};

void vso_auto_set_menu(const VsoAutoMenu& menu);
