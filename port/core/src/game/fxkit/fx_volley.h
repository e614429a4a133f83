#pragma once
// The volley part of the shot modules: up to four glowing shots that fly from
// the attacker to where the target stood, each a head disc with a trail of
// fifteen smaller discs shedding sparks, and, from the hitting stage on, a
// burst of streaks and glow sprites at the target with an orange light. A
// missing texture leaves the sparks, streaks and glows without one; they are
// queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxShots = 4;
inline constexpr int32_t kFxTrailDiscs = 16;
inline constexpr int32_t kFxShotSparks = 96;
inline constexpr int32_t kFxBurstStreaks = 128;
inline constexpr int32_t kFxBurstGlows = 128;

struct FxVolleyPart {
    uint32_t tex[6];
    int32_t count;
    int32_t phase;  // 0 flight, 5 hitting, 0xFFFE still hitting, 0xFFFF finishing, 0x10000 ended
    int32_t shot_count;
    Vec shot_start[kFxShots];
    Vec target;
    uint32_t shot_active[kFxShots];
    int32_t shot_phase[kFxShots];
    int32_t shot_speed;
    int32_t trail_phase[kFxShots][kFxTrailDiscs];
    float disc_inner, disc_outer;
    float disc_scale[kFxTrailDiscs];
    float head_growth;
    uint8_t disc_colour[9];  // the reds, greens and blues of the centre, inner rim and outer rim
    uint8_t disc_alpha[kFxTrailDiscs][3];
    uint8_t unused0[3];
    Vec spark_spawn[kFxShots][kFxShotSparks];
    int32_t spark_phase[kFxShots][kFxShotSparks];
    int32_t spark_speed, spark_spin;
    float drift_min, drift_base, drift_wobble;
    float spark_size_min, spark_size_base, spark_size_wobble;
    FxRgba spark_colour;
    int32_t cell_count;
    float atlas_w, atlas_h;
    int16_t cell_u[4], cell_v[4], cell_w[4], cell_h[4];

    Vec streak_spawn[kFxBurstStreaks];
    int32_t streak_phase[kFxBurstStreaks];
    float streak_flicker;
    int32_t streak_speed, streak_accel;
    float streak_reach;
    float streak_width_min, streak_width_base, streak_width_wobble;
    FxRgba streak_colour;
    float streak_atlas_w, streak_atlas_h;
    int16_t streak_cell_u, streak_cell_v, streak_cell_w, streak_cell_h;
    int32_t glow_phase[kFxBurstGlows];
    int32_t glow_speed, glow_accel, glow_spin;
    float glow_reach;
    float glow_size_min, glow_size_base, glow_size_wobble;
    FxRgba glow_colour, halo_colour;
    int32_t light_state;  // 0 off, 1 rising, 2 falling
    int32_t light_level;
    int32_t light_slot, light_flags;
    uint8_t light_colour[4];
    Vec light_pos;
};

// The start values with `shot_count` shots at `shot_speed`; 1 when every texture was had.
int fx_volley_start(FxVolleyPart* part, int32_t shot_count, int32_t shot_speed);
void fx_volley_tick(EffectWorkHeader* h, FxVolleyPart* part);
