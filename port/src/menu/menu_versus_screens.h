#pragma once
// The versus screens over the game: the local series' cover, the round result card
// and the free camera's hint. menu_frame draws them every frame, open or closed.
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "port/src/versus/versus_free_camera.h"

namespace menu {

void menu_draw_series_cover();
void menu_draw_round_result();
void menu_draw_free_camera_hint();
// The text as names are drawn, cut with an ellipsis to fit width in the role's font,
// between two characters. It is cut at its end as written: a right-to-left name loses
// its last letters, and the ellipsis stands at its left.
std::string menu_text_fitted(int32_t role, std::string_view text, float width);
// A press that continues the round result card: never while the menu is open.
bool menu_round_result_continue_pressed();
// The free camera's hint line for this frame, empty when none is due. Counts the
// battles whose hint period has passed, so it runs once a frame.
std::string menu_free_camera_hint_step(const VersusFreeCameraState& state, bool menu_open);
// With PORT_VS_WIN_PAD_SHOT naming a folder: one step each time the waiting card
// is drawn (attach a test gamepad, press and release it, save a screenshot of the
// card's prompt for the local side).
void menu_round_result_test_hook(int32_t side);
// Back to a fresh run: no battle counted for the hint, the pad-shot hook at its
// first step with its test gamepad closed (tests).
void menu_versus_screens_forget();

}  // namespace menu
