#pragma once
// Jagged glowing lines of the timeline modules, redrawn with fresh jitter on
// every tick: between two attachment points, between two world points (or
// growing from one to the other), or rising straight up. Each line is a bright
// core fading to the corners of a camera-facing square at every point, four
// fins a segment, optionally smoothed by the spline. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/state/battle_state.h"

inline constexpr int32_t kFxZigzagMaxPoints = 8;
inline constexpr uint8_t kFxZigzagGrow = 0x02;        // lines: the far end travels over the life
inline constexpr uint8_t kFxZigzagEndsClear = 0x02;   // points and rises: the core clear at both ends
inline constexpr uint8_t kFxZigzagLineEndsClear = 0x04;

// A jagged path of `count` points from `a` to `b`; the inner ones jitter by
// the rand sequence in proportion to `jag` and the step's length.
void fx_zigzag_path(int32_t count, float jag, const Vec& a, const Vec& b, Vec* out);

struct FxZigzagPoints {
    uint8_t life, delay, life0, flags;
    uint8_t gate;   // drawn on ticks whose random byte is at least this
    uint8_t count;  // path points, 2 to 8
    uint8_t steps;  // spline samples a segment; 0 the path itself
    uint8_t point_a, point_b;
    uint8_t pad[3];
    float reach;  // the far end's share of the way from point_a to point_b
    float half_width;
    MonsterMask mask;
    FxRgba edge;
    FxRgba core;
};
static_assert(sizeof(FxZigzagPoints) == 32);

struct FxZigzagLine {
    uint8_t life, delay, life0, flags;
    uint8_t gate, count, steps, pad;
    float reach;
    float half_width;
    float jag;  // 0: a new random jag every tick
    FxRgba edge;
    FxRgba core;
    Vec start;
    Vec end;
};
static_assert(sizeof(FxZigzagLine) == 52);

struct FxZigzagRise {
    uint8_t life, delay, life0, flags;
    uint8_t count, steps, lines, pad;
    float jag;
    float half_width;
    float half_width_step;
    float height;
    FxRgba edge;
    FxRgba core;
    Vec base;
};
static_assert(sizeof(FxZigzagRise) == 44);

void fx_zigzag_points_tick(FxZigzagPoints* pool, int32_t count);
void fx_zigzag_lines_tick(FxZigzagLine* pool, int32_t count);
void fx_zigzag_rises_tick(FxZigzagRise* pool, int32_t count);
