#pragma once
// The double blow of b052 and b060: dust twice round the attacker, and on each
// of two blows the module's own shower and streak bursts at the target, then
// bouncing sparks under a warm light. The modules differ in their values, their
// pool of streak bursts and what each blow spawns before the sparks. Main
// thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

inline constexpr int32_t kFxDoubleBlowTextures = 5;
inline constexpr int32_t kFxDoubleBlowRings = 2;
inline constexpr int32_t kFxDoubleBlowSpinSprites = 40;
inline constexpr int32_t kFxDoubleBlowSparks = 100;

template <int32_t Streaks>
struct FxDoubleBlowWork {
    FxTimelineHead head;
    uint32_t tex[kFxDoubleBlowTextures];
    FxRing rings[kFxDoubleBlowRings];
    uint8_t unused[528];
    FxSpinSprite spin_sprites[kFxDoubleBlowSpinSprites];
    FxSprite sparks[kFxDoubleBlowSparks];
    FxStreakBurst streaks[Streaks];
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};

struct FxDoubleBlowModule {
    uint32_t work_size;
    const int32_t* textures;
    const FxPointBind* points;
    int32_t point_count;
    int32_t first_dust, second_dust;  // compared with the counter after its raise
    int32_t first_blow, second_blow, end;
    float height;  // of the blows above the target's centre
    int32_t sparks;  // bouncing sparks a blow
    uint8_t light_life;
    FxRgba light_colour;
};

// A blow's bouncing sparks (texture `tex[4]`) and light at `p`.
void fx_double_blow_sparks(FxSprite* sparks, uint32_t texture, FxPointLight* light, const FxDoubleBlowModule& m,
                           const Vec& p);

// `own(work, p)` spawns what the module's blow shows before its sparks.
template <int32_t Streaks, class Own>
int32_t fx_double_blow_main(void* work, int32_t command, const FxDoubleBlowModule& m, Own own) {
    using Work = FxDoubleBlowWork<Streaks>;
    const auto start = [&m](Work* w) {
        fx_timeline_start(w, {m.work_size, m.textures, kFxDoubleBlowTextures, m.points, m.point_count});
        fx_ground_burst_start(&w->ground, w->head, m.first_dust, 1, m.second_dust, 0);
    };
    const auto tick = [&m, &own](Work* w) {
        const int32_t frame = fx_timeline_frame(&w->head);
        if (frame == m.end) return kFxTimelineFinished;
        const bool blows = frame == m.first_blow || frame == m.second_blow;
        if (blows) {
            Vec p = {0.0f, 0.0f, 0.0f};
            fx_mask_center(w->head.target, &p);
            p.y = m.height;
            own(w, p);
            fx_double_blow_sparks(w->sparks, w->tex[4], &w->light, m, p);
        }
        fx_point_light_update(&w->light);
        fx_ground_burst_tick(&w->ground, frame + 1, FxEaseAngle::pi_age_over_life);
        fx_sprite_pool_tick(w->sparks, kFxDoubleBlowSparks);
        fx_spin_sprites_tick(w->spin_sprites, kFxDoubleBlowSpinSprites, FxEaseAngle::pi_age_over_life);
        fx_ring_pool_tick(w->rings, kFxDoubleBlowRings);
        fx_streak_burst_tick(w->streaks, Streaks);
        return blows ? kFxTimelineHit : kFxTimelineGoOn;
    };
    return fx_timeline_main<Work>(work, command, start, tick);
}
