#pragma once
// The barrage, blast and ember cloud parts of the shot-barrage modules: up to
// ten glowing shots with sprite trails and launch glows fly from the attacker
// to where the target stood, every arrival answers with a burst of sprite
// clusters, tilted rings and sparks at the target, and a cloud of embers
// gathers at the attacker before the shots. A missing texture leaves the
// quads that show it without one; they are queued all the same. Main thread
// only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxBarrageShots = 10;
inline constexpr int32_t kFxTrailElements = 24;
inline constexpr int32_t kFxTrailLayers = 3;
inline constexpr int32_t kFxBlastSlots = 5;
inline constexpr int32_t kFxBlastRings = 5;
inline constexpr int32_t kFxEmbers = 256;

enum FxShotState : int32_t { kFxShotIdle = 0, kFxShotFlying = 1, kFxShotArrived = 2, kFxShotFinished = 3 };

struct FxTrailLayer {
    float offset_amp, offset_base, roll_add, size_amp, size_base;
    uint8_t rgb[3];
    uint8_t alpha_max;
};

struct FxBarragePart {
    uint32_t textures[4];
    Vec pos;
    int32_t count;
    int32_t phase;
    int32_t shot_state[kFxBarrageShots];
    Vec shot_origin[kFxBarrageShots];
    int32_t shot_timer[kFxBarrageShots];
    int32_t shot_rate;
    int32_t shot_launched[kFxBarrageShots];
    float ring_inner[kFxBarrageShots], ring_outer[kFxBarrageShots];
    FxRgba ring_centre_rgba, ring_rgba;
    int32_t flicker_angle;
    float flicker_scale;
    Vec trail_pos[kFxBarrageShots][kFxTrailElements];
    int32_t trail_timer[kFxBarrageShots][kFxTrailElements];
    int32_t trail_spawns[kFxBarrageShots][kFxTrailElements];
    int32_t trail_rate;
    FxTrailLayer trail_layers[kFxTrailLayers];
    Vec launch_pos[kFxBarrageShots];
    int32_t glow_timer[kFxBarrageShots];
    int32_t glow_rate;
    float glow_radius, glow_band_a, glow_band_b;
    uint8_t glow_core_rgb[3], glow_core_alpha;
    uint8_t glow_rgb[3], glow_alpha;
    int32_t glow_flicker_angle;
    int32_t light_state, light_level, light_slot, light_flags;
    uint8_t light_rgb[4];
    Vec light_pos;
};

struct FxBlastPart {
    uint32_t textures[3];
    Vec centre;
    int32_t count;
    int32_t phase;
    int32_t burst_active[kFxBlastSlots];
    int32_t burst_timer[kFxBlastSlots];
    int32_t burst_done[kFxBlastSlots];
    int32_t burst_rate, cluster_spin, cluster_roll;
    uint8_t cluster_rgb[3], cluster_alpha;
    uint8_t glint_rgb[3], glint_alpha;
    float cluster_radius_amp, cluster_radius_base, cluster_spread, cluster_size_amp, cluster_size_base;
    int32_t ring_timer[kFxBlastSlots][kFxBlastRings];
    int32_t ring_done[kFxBlastSlots][kFxBlastRings];
    int32_t ring_rate;
    float ring_radius, ring_band;
    uint8_t ring_core_rgb[3], ring_edge_rgb[3];
    uint8_t ring_alpha;
    uint8_t unused0;
    int32_t spark_timer[kFxBlastSlots];
    int32_t spark_done[kFxBlastSlots];
    int32_t spark_rate;
    float spark_len_amp, spark_len_base, spark_width, spark_lag, spark_arc;
    uint8_t spark_tail_rgb[3], spark_head_rgb[3];
    uint8_t spark_alpha;
    uint8_t unused1;
    int32_t light_state, light_level, light_slot, light_flags;
    uint8_t light_rgb[4];
    Vec light_pos;
};

struct FxEmberPart {
    uint32_t texture;
    Vec centre;
    int32_t ember_timer[kFxEmbers];
    int16_t ember_restarts[kFxEmbers];
    Vec ember_start[kFxEmbers];
    int32_t phase;
    int32_t count;
    int32_t rate_base, rate_growth, roll_speed, wobble_speed;
    float shell_radius, size_base, size_amp, rise;
    uint8_t ember_rgb[3];
    uint8_t alpha_max;
    uint8_t ember_alpha[kFxEmbers];
};

// The blast's values that differ between the modules.
enum class FxBlastLook { wide, tight };

void fx_barrage_setup(EffectWorkHeader* h, FxBarragePart* part, int32_t light_slot, const uint8_t light_rgb[3]);
void fx_barrage_update(EffectWorkHeader* h, FxBarragePart* part);
void fx_blast_setup(EffectWorkHeader* h, FxBlastPart* part, FxBlastLook look, int32_t light_slot,
                    const uint8_t light_rgb[3]);
void fx_blast_update(EffectWorkHeader* h, FxBlastPart* part);
void fx_ember_setup(EffectWorkHeader* h, FxEmberPart* part, float rise);
void fx_ember_update(const EffectWorkHeader* h, FxEmberPart* part);
