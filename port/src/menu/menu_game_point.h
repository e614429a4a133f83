#pragma once
// Where a point of the game's screen lies among the menu library's display pixels, for
// the notes and prompts the menu draws over the game. Main thread only.
#include "imgui.h"

// A game point (game units) in the menu library's display pixels, for a window of
// w x h pixels and the display's aspect mode.
ImVec2 menu_game_point(float gx, float gy, float w, float h);
