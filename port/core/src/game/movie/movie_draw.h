#pragma once
// The movie player's current picture drawn as one textured quad: the three planes
// bound as 8-bit intensity textures and four TEV stages with constant colours that
// turn Y, U and V into RGB. Each GX call can be traced as a "[gx3d]" line.
// Main thread, inside the scene's draw passes.
#include <cstdint>

#include "platform/gx/gx_types.h"

// Draws over (x, y) to (x + width, y + height) at depth z; 0 when nothing was drawn
// (the player is down, not playing or has decoded no frame yet).
int32_t movie_draw_frame(float x, float y, float z, float width, float height);
// Draws the picture over the whole 640 x 480 screen at depth 633 and copies it into
// the drawing layer's copy target n (cleared, waited for); the copy's result, or 0
// when nothing was drawn.
int32_t movie_draw_to_target(int32_t target);
// Loads a texture object into a map, traced as "GXLoadTexObj ...".
void gx_load_tex_obj_traced(GXTexObj* obj, uint32_t map);
