#pragma once
// The two full-screen fade layers drawn every frame in the HUD pass, layer 0
// first; drawing a layer steps it. Main thread only.
#include <cstdint>

#include "port/core/src/game/state/fade_layers.h"

void fade_draw();
void fade_draw_layer(int32_t layer);
void fade_draw_quad(int32_t blend_mode, const uint8_t* colour, uint32_t depth_value);
