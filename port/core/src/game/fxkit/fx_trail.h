#pragma once
// A textured ribbon that trails two rails, each sampled every tick from a
// monster's attachment points and kept for the last few ticks in a shared pool
// of points, smoothed by the spline and drawn as a strip from the newest sample
// to the oldest. One routine serves one trail and several. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_spline.h"
#include "port/core/src/game/state/battle_state.h"

inline constexpr int32_t kFxTrailHistory = 8;
inline constexpr uint8_t kFxTrailTwice = 0x01;
inline constexpr uint8_t kFxTrailThreePoints = 1;

struct FxTrailPoint {
    uint8_t life;  // 0 free; else the owning trail's life
    uint8_t spare;
    uint8_t life_total;
    uint8_t pad;
    Vec position;
};
static_assert(sizeof(FxTrailPoint) == 16);

struct FxTrail {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life_total;
    uint8_t flags;
    uint32_t texture;
    // The pool of points, as a distance in bytes from this record, so that the
    // reference holds wherever the work area lies.
    int32_t points;
    int16_t rail_a[kFxTrailHistory + 1];  // pool indices, newest first; -1 none
    int16_t rail_b[kFxTrailHistory + 1];
    uint8_t pool_size;
    uint8_t history;  // samples kept a rail, 1 to 8
    uint8_t mode;     // 1: rail A between the first two points, B on the third
    uint8_t point_1, point_2, point_3;
    uint8_t pad[2];
    MonsterMask mask;
    float width;  // the share of the band from rail B towards rail A
    FxRgba colour_a;
    FxRgba colour_b;
};
static_assert(sizeof(FxTrail) == 72);

// Arms a trail on the pool `points` of `pool_size` entries: the rails emptied,
// the rest of the record as given.
void fx_trail_link(FxTrail* trail, FxTrailPoint* points, uint8_t pool_size);
// One tick over `count` consecutive trails, each taking points from the first
// one's pool; `sum` is the order in which the module sums its spline's cubic.
void fx_trail_tick(FxTrail* trails, int32_t count, FxSplineSum sum);
