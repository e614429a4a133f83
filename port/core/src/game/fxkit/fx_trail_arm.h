#pragma once
// Arming a ribbon that trails two of the attacker's points from a table of
// values: the rails sampled from `point_1` and `point_2` in the mode of two
// points, starting at once. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_trail.h"

struct FxTrailArm {
    uint8_t life;
    uint8_t flags = 0;
    uint8_t history;
    uint8_t point_1, point_2;
    float width;
    FxRgba colour_a, colour_b;
};

// The trail follows `mask` and takes its points from `nodes`.
struct FxTrailPlace {
    uint32_t texture;
    FxTrailPoint* nodes;
    uint8_t node_count;
    MonsterMask mask;
};

void fx_trail_arm(FxTrail* trail, const FxTrailArm& arm, const FxTrailPlace& place);
