#pragma once
// The bolt part: the attacker flashes at its mouth (a spinning square and a
// cone along its limb), a cloud of embers puffs out there, and four thin bolts
// shoot to where the target stood; the first bolt half way there sets off
// twelve sparkle clusters of sparks and shards around the target, which count
// as hits until their last lives are spent. A point light swaps between the
// attacker and the target every other tick. With the main of the modules that
// run it alone and hold the camera still. A missing texture leaves its prims
// without one; they are queued all the same. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxBoltEmbers = 128;
inline constexpr int32_t kFxBoltClusters = 12;
inline constexpr int32_t kFxBoltSparks = 16;
inline constexpr int32_t kFxBoltShards = 96;
inline constexpr int32_t kFxBoltShardsShown = 16;
inline constexpr int32_t kFxClusterBolts = 4;

// The start values in which the modules differ.
struct FxBoltLook {
    float ember_radius, ember_size_var, ember_size;
    int32_t shard_lag;
    float shard_w;
    uint8_t light_rgb[3];
};

struct FxBoltPart {
    uint32_t tex[3];  // flash and cone; embers and sparks; shards
    int32_t phase;
    int32_t age;
    Vec source_pos, burst_pos;
    Vec camera[4];  // the module's: the eye and interest saved at the start, and its own
    Vec limb_base, limb_tip;
    float flash_width, flash_reach, flash_size, flash_flicker;
    int32_t flash_spin;
    FxRgba flash_rgba;
    Vec ember_origin[kFxBoltEmbers];
    int32_t ember_life[kFxBoltEmbers];
    uint16_t ember_recycled[kFxBoltEmbers];
    int32_t ember_rate, ember_accel, ember_spin;
    float ember_radius, ember_size_var, ember_size_min, ember_size;
    FxRgba ember_rgba;
    float ember2_rise, ember2_radius, ember2_size_var, ember2_size;
    FxRgba ember2_rgba;
    Vec cluster_origin[kFxBoltClusters];
    int32_t cluster_seed[kFxBoltClusters];
    int32_t spark_life[kFxBoltClusters][kFxBoltSparks];
    int32_t spark_rate, spark_spin;
    float cluster_radius, spark_reach, spark_size_var, spark_size;
    FxRgba spark_core_rgba, spark_glow_rgba;
    int32_t shard_life[kFxBoltClusters][kFxBoltShards];
    int32_t shard_rate, shard_lag;
    float shard_len, shard_w_var, shard_w;
    FxRgba shard_rgba;
    int16_t bolt_h[kFxClusterBolts];
    Vec bolt_start[kFxClusterBolts], bolt_end[kFxClusterBolts];
    int16_t cluster_active;
    float bolt_width, bolt_tail_width, bolt_spread;
    int16_t bolt_step, bolt_length;
    int32_t light_state, light_level, light_slot, light_flags;
    uint8_t light_rgb[3];
    Vec light_pos;
};

// Writes the start values; the camera values are kept.
void fx_bolt_part_init(FxBoltPart* part, const FxBoltLook& look);
// One tick: moves and draws the part, lights it, raises the hit flag and ends it.
void fx_bolt_part_tick(EffectWorkHeader* header, FxBoltPart* part);

struct FxBoltWork {
    EffectWorkHeader header;
    FxBoltPart part;
};
static_assert(offsetof(FxBoltWork, part) == kEffectWorkHeaderBytes);
static_assert(sizeof(FxBoltWork) <= 0x8000);

// A module that runs the bolt part alone with the camera held where it was at
// the start: its look, the joints of the owner's points 0 (the limb's tip) and
// 1 (its base), the frame from which the part runs, and the frames from which
// it stops respawning and from which it dies out.
struct FxBoltModule {
    FxBoltLook look;
    int32_t joints[2];
    int32_t first_frame, late_from, ending_from;
};

int32_t fx_bolt_module_main(void* work, int32_t command, const FxBoltModule& module);
// Overlay level back to none, then light slots 3 and 4 given back.
void fx_bolt_module_epilog();
