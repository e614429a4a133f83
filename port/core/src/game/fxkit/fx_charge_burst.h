#pragma once
// The charge burst: streaks gather into the attacker under a halo, a shock
// disc and a glow sphere open there, rain streaks rise above it and fall onto
// the target, then burst streaks swirl out round the target with a second
// halo and flashing pop halos, while a point light travels from the attacker
// to the target. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_family_kinds.h"
#include "port/core/src/game/fxkit/fx_frame.h"

inline constexpr int32_t kFxGatherStreaks = 80;
inline constexpr int32_t kFxRainStreaks = 32;

// The phases main raises: charging, glowing, raining, hitting; then the attacker
// side winds down (0xFFFE) and everything fades (0xFFFF).
enum FxChargeBurstPhase : int32_t { kFxBurstCharging = 2, kFxBurstGlowing = 3, kFxBurstRaining = 4, kFxBurstHitting = 5 };

struct FxChargeBurstPart {
    uint32_t extra_tex, sphere_tex, streak_tex, extra_tex2;
    int32_t tick;
    int32_t phase;
    int32_t end_fade, fade_step;
    FxStrandBundlePart<kFxChargeBurstStrands> burst;
    Vec gather_center;  // set by the module every tick
    FxStrandBundlePart<kFxGatherStreaks> gather;
    FxTwinRingsPart halo;  // [0] at the attacker, [1] at the target
    FxDiscClusterPart pop;
    Mtx rain_mtx[2];  // the rise frame and the fall frame
    Vec rain_base[2], rain_tip[2], rain_dir[2];
    float rain_len[2];
    FxStrandBundlePart<kFxRainStreaks> rain;  // lives run to 0x8000: rising, then falling
    FxBurstPart sphere;
    FxShockRingPart shock;
    int32_t light_level, light_travel, light_slot, light_flags;
    uint8_t light_color[4];
    Vec light_pos;
};

// What the charge-burst modules set apart; everything else starts the same.
struct FxChargeBurstLook {
    float gather_radius;
    float halo_size[2];
    float halo_factor;
    int32_t halo_ramp_speed;
    float pop_size;
    int32_t rain_speed, rain_spacing;
    float sphere_base_width, sphere_tip_width, sphere_length;
};
// Takes the textures and sets every value; 5 when a texture is missing.
int32_t fx_charge_burst_create(EffectWorkHeader* h, FxChargeBurstPart* part, const FxChargeBurstLook& look);

// One tick while the phase is at most 0xFFFF; the attacker point is the header's actor point.
void fx_charge_burst_update(EffectWorkHeader* h, FxChargeBurstPart* part);
