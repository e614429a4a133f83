#pragma once
// Textured walls of the timeline modules: open cylinders of textured quads
// round the up axis of their own frame, whose top rises every tick; a wall
// keeps its radius for a while, then collapses inwards to nothing at the end
// of its life, fading over its last ticks. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxTexWallNoFade = 0x40;

struct FxTexWall {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life_length;
    uint8_t flags;
    uint32_t texture;
    FxRgba top_colour;     // on the top circle
    FxRgba bottom_colour;  // on the bottom circle
    uint8_t segments;      // quads a quarter circle, at most 9; 0 draws nothing
    uint8_t hold;          // the age up to which the radius stays whole
    uint8_t pad[2];
    float radius;
    float height;
    float height_growth;
    float u_span;  // the texture's u once round the wall
    Vec pos;       // the bottom circle's centre
    Vec rot;       // Euler angles in radians
};
static_assert(sizeof(FxTexWall) == 60);

// The radius of a wall whose life has just been lowered.
float fx_tex_wall_radius(const FxTexWall& wall);
// One tick over `count` consecutive walls: age, grow and draw each.
void fx_tex_walls_tick(FxTexWall* walls, int32_t count);
