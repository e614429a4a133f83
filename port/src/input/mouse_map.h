#pragma once
// The map pointer's hooks: the box the map clamps its cursor to, and the cursor
// and scroll point while the mouse owns the cursor (a mouse move takes it, a stick
// push gives it back). Game coordinates: x -320..320 of the 4:3 picture, y up.
// Main thread only.

struct MouseMapBox {
    float x_max, top, y_min;
};

// The box the stick moves the cursor in: the game's own, widened so that it keeps
// its share of a picture wider than 4:3 (share: the 4:3 part of the width).
MouseMapBox mouse_map_pad_box(float share);
// The box the pointer moves the cursor in for a picture scale, with or without edge
// panning and below a horizon (game units); beyond it the camera scrolls.
MouseMapBox mouse_map_mouse_box(float scale, bool edge, float horizon);
void mouse_map_cursor_bounds();
// 1 with all four written while the mouse drives the cursor; else 0, nothing written.
int mouse_map_pointer_to_view(float* cursor_x, float* cursor_y, float* target_x, float* target_y);
// Tests: owner 0, a horizon that also lets the hooks act off the map, the game's own box.
void mouse_map_test_reset(float horizon);
void mouse_map_test_state(int* owner, float* horizon);
