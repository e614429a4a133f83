// b049: a beam of small blue motes hangs between two of the attacker's joints
// under a violet light that follows it, a ribbon trails its limb and dust rises
// twice; at the blow a flash, a disc and a star of rays light the target, and
// for two dozen frames flares gather there while lightning lashes out of it.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bolts.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_mote_beam.h"
#include "port/core/src/game/fxkit/fx_mote_blast.h"
#include "port/core/src/game/fxkit/fx_rings.h"

namespace {

constexpr uint32_t kWorkSize = 13604;
constexpr int32_t kTextureCount = 7;
constexpr int32_t kTextures[kTextureCount] = {43, 58, 38, 7, 0, 58, 6};
constexpr FxPointBind kPoints[2] = {{0, 27}, {1, 28}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kMotes = kFxMoteBeamMotes;
constexpr int32_t kBolts = 30;
constexpr int32_t kRings = 3;
constexpr int32_t kOwnGroundRings = 3;  // ticked, never filled
constexpr uint32_t kUnused = 868;
constexpr int32_t kFlares = 60;
constexpr int32_t kBoltsATick = 3;

constexpr int32_t kLightFrame = 1;
constexpr int32_t kTrailFrame = 16;
constexpr int32_t kImpactFrame = 31;
constexpr int32_t kLastFlareFrame = 54, kLastMoteFrame = 58, kLastBoltFrame = 56;
constexpr int32_t kEndFrame = 79;
constexpr FxMoteBlastLook kLook = {
    .height = 16.0f, .light_colour = {128, 80, 255, 255},
    .trail_life = 54, .trail_colour_a = {64, 16, 128, 96}, .trail_colour_b = {64, 16, 128, 32},
    .ray_life = 34, .ray_flags = kFxRaysCompareAlways,
    .flare_flags = {kFxFlareViolet, kFxFlareViolet, kFxFlareDark},
};
// The flash and the disc at the blow.
constexpr FxRingArm kFlash = {.life = 9, .band = {0, 0, 0, 0}, .radius = 45.0f, .width = 0.0f, .growth = 0.0f};
constexpr FxRingArm kDisc = {.life = 36,
                             .flags = kFxRingOnTop | kFxRingTintedRim,
                             .band = {0, 0, 128, 0},
                             .radius = 14.0f,
                             .width = 0.0f,
                             .growth = 0.0f};

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxMote motes[kMotes];
    Vec mote_offsets[kMotes];
    FxBolt bolts[kBolts];
    FxTrailPoint trail_points[kFxMoteBlastTrailPoints];
    FxTrail trails[2];
    FxRing rings[kRings];
    FxGroundRing own_ground_rings[kOwnGroundRings];
    uint8_t unused[kUnused];
    FxFlare flares[kFlares];
    FxRayBurst rays;
    FxGroundBurst ground;
    uint8_t spare[4];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) { fx_mote_blast_start(l, kDesc, &l->ground); }

void impact(Layout* l) {
    const Vec p = fx_mote_blast_aim(l->head.target, kLook);
    fx_ring_pool_arm(l->rings, kRings, kFlash, p);
    fx_ring_pool_arm(l->rings, kRings, kDisc, p);
    fx_mote_blast_rays(&l->rays, l->random, p, kLook);
}

// Lightning lashing out from the blow.
void bolts(Layout* l) {
    const Vec p = fx_mote_blast_aim(l->head.target, kLook);
    for (int32_t i = 0; i < kBoltsATick; ++i) {
        FxBolt* b = fx_pool_take(l->bolts, kBolts);
        if (b == nullptr) continue;
        std::memset(b, 0, sizeof(*b));
        b->life = b->total = 12;
        b->flags = kFxBoltGrowing | kFxBoltFadeEnds;
        b->points = 6;
        b->steps = 2;
        b->half_width = fx_mote_blast_spread(150) + 1.8f;
        b->edge_colour = {0, 0, 128, 0};
        b->core_colour = {64, 64, 144, 56};
        b->start = p;
        b->end = fx_mote_blast_scatter(p, 30);
    }
}

int32_t tick(Layout* l) {
    const int32_t frame = fx_timeline_frame(&l->head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kLightFrame) fx_mote_blast_light(&l->light, l->head.owner, kLook);
    if (frame == kTrailFrame) fx_mote_blast_trail(l->trails, l->trail_points, l->tex[0], l->head.owner, kLook);
    const bool hit = frame == kImpactFrame;
    if (hit) impact(l);
    if (frame >= kImpactFrame && frame <= kLastFlareFrame)
        fx_mote_blast_flares(l->flares, kFlares, fx_mote_blast_aim(l->head.target, kLook), kLook);
    if (frame <= kLastMoteFrame)
        fx_mote_beam(l->motes, l->mote_offsets, l->head.owner, {l->tex[5], {64, 16, 0, 0}, true, false}, 0);
    if (frame >= kImpactFrame && frame <= kLastBoltFrame) bolts(l);
    fx_mote_blast_tick({&l->light, &l->ground, l->trails, l->rings, kRings, &l->rays, l->motes, kMotes}, frame);
    fx_ground_rings_tick(l->own_ground_rings, kOwnGroundRings);
    fx_bolt_pool_tick(l->bolts, kBolts);
    fx_flare_pool_tick(l->flares, kFlares);
    return hit ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b049_work_size = kWorkSize;

void b049_prolog() {}

// The light is released however the effect ends: an effect finished or
// aborted while it shines would otherwise leave it lit.
void b049_epilog() { fx_timeline_light_epilog(); }

int32_t b049_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
