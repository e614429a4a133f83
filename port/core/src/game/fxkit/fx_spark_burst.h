#pragma once
// Bursts of textured sparks: each item's sparks fly straight out from its
// centre, slow to a stop, grow and fade; an item plays when its state is 1.
// A missing texture leaves the sparks without one; they are queued all the
// same. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

struct FxSparkBurstLook {
    int32_t items, sparks;
    float radius;
    float size_swing, size_base, size_base2;
    uint8_t rgb[3];
    uint8_t alpha;
    int32_t spin;  // the squares' turn per update
};

// Positions, sizes and alphas of every spark (item i's sparks consecutively).
void fx_spark_burst_geometry(const FxSparkBurstLook& look, const Vec* anchors, const int32_t* prog, Vec* pos,
                             float* size, uint8_t* alpha);
void fx_spark_burst_draw(const Mtx view, uint32_t tex, const FxSparkBurstLook& look, const int32_t* prog,
                         const Vec* pos, const float* size, const uint8_t* alpha, int32_t counter);

// One item's sparks advanced by `step`: all but the last stop at 0x4000, the
// last decides; while fading a spark not yet out jumps to the end (the last
// one finishes at once). 1 when the item has finished.
bool fx_spark_item_step(int32_t* prog, int32_t sparks, int32_t step, bool fading);
