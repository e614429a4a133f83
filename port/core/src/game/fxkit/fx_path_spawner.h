#pragma once
// A spawner that follows one attachment point and, every tick, lays a row of
// copies of a template streak spray along the stretch the point has just swept,
// each turned so that its up axis runs along the path. It draws nothing itself:
// the copies live in the module's spray pool. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/state/battle_state.h"

struct FxPathSpawner {
    uint8_t life;  // 0 idle
    uint8_t delay;
    uint8_t life_total;
    uint8_t flags;
    FxStreakSpray pattern;  // copied into every new spray; its place, turn and first byte are then set
    // The spray and node pools, as distances in bytes from this record.
    int32_t sprays;
    int32_t nodes;
    int16_t history[kFxTrailHistory + 1];  // node indices, newest first; -1 none
    uint8_t node_count;
    uint8_t spray_count;
    uint8_t history_length;  // 1 to 8
    uint8_t point;
    uint8_t copies;  // a tick, and the spline's samples a span (at most 6)
    uint8_t pad;
    MonsterMask mask;
};
static_assert(sizeof(FxPathSpawner) == 104);

// Arms the spawner on its pools: the history emptied, the rest as given.
void fx_path_spawner_link(FxPathSpawner* spawner, FxStreakSpray* sprays, uint8_t spray_count, FxTrailPoint* nodes,
                          uint8_t node_count);
void fx_path_spawner_tick(FxPathSpawner* spawner);

// The path sprays of the timeline modules: twenty narrowing streaks in atlas
// cell 11, drawn without depth test, five copies a tick.
struct FxPathSprays {
    uint8_t life;  // the spawner's
    uint8_t spray_life, spray_delay;
    uint32_t texture;
    FxRgba head_color, tail_color;
    uint8_t lag;
    float length, rise, half_width;
    uint8_t history_length, point;
    MonsterMask mask;
};

// Clears and arms `spawner` on its pools with `v`, the sprays reading the
// work record's `random_bytes`.
void fx_path_sprays_arm(FxPathSpawner* spawner, const FxPathSprays& v, FxStreakSpray* sprays, uint8_t spray_count,
                        FxTrailPoint* nodes, uint8_t node_count, const uint8_t* random_bytes);
