#pragma once
// A note over the game's picture (the disc hold, the fallback device): a panel box
// that takes no input, hung by its top's middle. Between begin and end the caller
// draws its text, wrapped at `wrap`.
#include "imgui.h"

namespace menu {

void menu_note_box_begin(const char* id, ImVec2 top_middle, ImVec2 padding, float wrap, float font_scale = 1);
void menu_note_box_end();

}  // namespace menu
