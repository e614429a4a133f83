#pragma once
// The versus screens over the game: the local series' cover, the round result card
// and the free camera's hint. menu_frame draws them every frame, open or closed.
// Main thread only.

namespace menu {

void menu_draw_series_cover();
void menu_draw_round_result();
void menu_draw_free_camera_hint();
// A press that continues the round result card: never while the menu is open.
bool menu_round_result_continue_pressed();

}  // namespace menu
