#pragma once
// What b049 and b050, one build with two looks, do alike around their own
// mote beams and blows: dust twice at the attacker's feet, the light that
// follows its point 1, the ribbon trail of its limb, the star of rays at the
// blow and the flares that gather round it, all about a point at a fixed
// height over the target's centre, and the ticks of those pools in one order.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_flares.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"

inline constexpr int32_t kFxMoteBlastTrailPoints = 20;

struct FxMoteBlastLook {
    float height;  // of the blow, in place of the target centre's
    FxRgba light_colour;
    uint8_t trail_life;
    FxRgba trail_colour_a, trail_colour_b;
    uint8_t ray_life;
    uint8_t ray_flags;
    uint8_t flare_flags[3];  // of the three flares a tick, in turn
};

// The timeline's start, then the dust: style 1 on the counter's 15, style 0 on its 33.
void fx_mote_blast_start(void* work, const FxTimelineDesc& desc, FxGroundBurst* dust);

// The pools that both tick first, in this order, each module's own after them.
struct FxMoteBlastPools {
    FxPointLight* light;
    FxGroundBurst* dust;
    FxTrail* trail;
    FxRing* rings;
    int32_t ring_count;
    FxRayBurst* rays;
    FxMote* motes;
    int32_t mote_count;
};
void fx_mote_blast_tick(const FxMoteBlastPools& pools, int32_t frame);

// The blow's point, read anew on each tick that uses it.
Vec fx_mote_blast_aim(MonsterMask target, const FxMoteBlastLook& look);
// `p` moved on each axis in turn by an even random step of -steps to steps - 2.
Vec fx_mote_blast_scatter(const Vec& p, int32_t steps);
// A random hundredth-step from -range/2 to range/2.
float fx_mote_blast_spread(int32_t range);

void fx_mote_blast_light(FxPointLight* light, MonsterMask owner, const FxMoteBlastLook& look);
void fx_mote_blast_trail(FxTrail* trail, FxTrailPoint* points, uint32_t texture, MonsterMask owner,
                         const FxMoteBlastLook& look);
void fx_mote_blast_rays(FxRayBurst* rays, const uint8_t* random, const Vec& p, const FxMoteBlastLook& look);
// Three flares about `p`, each in the first free record of the pool; a full pool skips one.
void fx_mote_blast_flares(FxFlare* pool, int32_t count, const Vec& p, const FxMoteBlastLook& look);
