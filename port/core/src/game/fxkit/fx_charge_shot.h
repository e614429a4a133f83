#pragma once
// The charged shot: a haze gathers along the line from the attacker's start to
// the target's, a core glows at the charge point 0.4 of the way, a halo, a
// turning glow sphere and a shock disc open there, shot streaks fly to the
// target and burst streaks swirl out round it with a second halo. Everything
// is laid out from the start points. The part and the main of the modules that
// draw it, which differ only in sizes, the hit's frame and the cap. Main
// thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_family_kinds.h"
#include "port/core/src/game/fxkit/fx_frame.h"

inline constexpr int32_t kFxHazePoints = 128;
inline constexpr int32_t kFxShotStreaks = 32;
inline constexpr int32_t kFxShotPoints = 11;

struct FxChargeShotPart {
    uint32_t haze_tex, sphere_tex, streak_tex, core_tex;
    int32_t tick;
    int32_t phase;
    Mtx haze_mtx;
    float span_len;
    int32_t haze_spin, haze_level, haze_step;
    float haze_radius, haze_wobble;
    float haze_half_w, haze_half_w_var, haze_half_h, haze_half_h_var;
    FxRgba haze_color;
    Vec core_pos;
    int32_t core_level, core_step;
    float core_half_w, core_half_h;  // the half height is also the charge point's drop along -z
    FxRgba core_color;
    uint8_t core_add_color[3];
    uint8_t unused0;
    FxStrandBundlePart<kFxWideSwarmStrands> burst;
    FxTwinRingsPart halo;  // [0] at the charge point, [1] at the target
    Mtx shot_mtx;
    Vec shot_origin, shot_dir;
    float shot_len;
    int32_t shot_life[kFxShotStreaks];
    int32_t shot_cycle[kFxShotStreaks];
    int32_t shot_step, shot_gap;
    float shot_radius, shot_width;
    FxRgba shot_color;
    FxBurstPart sphere;
    FxShockRingPart shock;
};

// The create values in which the modules differ.
struct FxChargeShotSizes {
    float core_half_w, core_half_h;
    float burst_radius, burst_width;
    float shot_width;
    float sphere_root_width, sphere_radius;
    float shock_width;
};

struct FxChargeShotModule {
    FxChargeShotSizes sizes;
    int32_t hit_from;  // the frame from which the part is in its hitting phase
    FxEnding ending;
};

struct FxChargeShotWork {
    EffectWorkHeader header;
    FxChargeShotPart part;
};
static_assert(sizeof(FxChargeShotWork) <= 0x8000);

// Takes the four textures and sets every create value; 5 when a texture is missing.
int32_t fx_charge_shot_create(EffectWorkHeader* h, FxChargeShotPart* p, const FxChargeShotSizes& sizes);
// One tick of the part: places and draws, then advances levels and lives by its phase.
void fx_charge_shot_update(EffectWorkHeader* h, FxChargeShotPart* p);

int32_t fx_charge_shot_module_main(void* work, int32_t command, const FxChargeShotModule& module);
