#pragma once
// Textured open cylinders standing on a point: they shoot up and, past their
// hold, narrow to nothing as their life runs out, the texture wound round them.
// The scrolling form keeps its radius, rises until its hold and then sinks,
// its texture running round it. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxColumnNoFade = 0x40;

struct FxColumn {
    uint8_t life, delay, life0, flags;
    uint32_t texture;
    FxRgba top;
    FxRgba bottom;
    uint8_t segments;  // quads a quarter turn, at most 9
    uint8_t hold;      // ticks of age at full radius
    uint8_t pad[2];
    float radius;
    float height;
    float height_step;
    float u_span;  // texture u round the whole circle
    Vec position;
    Vec rotation;  // Euler angles in radians
};
static_assert(sizeof(FxColumn) == 60);

void fx_columns_tick(FxColumn* columns, int32_t count);

inline constexpr uint8_t kFxColumnOnTop = 0x01;  // scrolling form: drawn whatever the depth buffer holds

struct FxColumnScroll {
    uint8_t life, delay, life0, flags;
    uint32_t texture;
    FxRgba top;
    FxRgba bottom;
    uint8_t segments;  // quads a quarter turn, at most 9
    uint8_t hold;      // ticks of age spent rising
    uint8_t pad[2];
    float radius;
    float u_scroll;  // texture u moved per tick of age
    float u_span;    // texture u round the whole circle
    float rise;      // height gained per tick of age
    Vec position;
    Vec rotation;  // Euler angles in radians
};
static_assert(sizeof(FxColumnScroll) == 60);

void fx_scroll_columns_tick(FxColumnScroll* columns, int32_t count);
