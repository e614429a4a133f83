// b050: a beam of orange motes hangs between two of the attacker's joints with
// a faint disc at its middle, under an orange-red light that follows it; a grey
// ribbon trails its limb and dust rises twice. At the blow a flash and a
// growing disc light the target, a star of rays opens, sparks drift out, and
// orange and dark flares gather round it.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_mote_beam.h"
#include "port/core/src/game/fxkit/fx_mote_blast.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"

namespace {

constexpr uint32_t kWorkSize = 12944;
constexpr int32_t kTextureCount = 7;
constexpr int32_t kTextures[kTextureCount] = {59, 58, 38, 7, 0, 58, 18};
constexpr FxPointBind kPoints[2] = {{0, 66}, {1, 68}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kMotes = kFxMoteBeamMotes;
constexpr int32_t kRings = 3;
constexpr uint32_t kUnused = 352;
constexpr int32_t kSprites = 20;
constexpr int32_t kFlares = 80;
constexpr int32_t kBeamDiscNinths = 5;

constexpr int32_t kLightFrame = 1;
constexpr int32_t kTrailFrame = 23;
constexpr int32_t kImpactFrame = 26;
constexpr int32_t kLastFlareFrame = 53, kLastMoteFrame = 58;
constexpr int32_t kEndFrame = 79;
constexpr FxMoteBlastLook kLook = {
    .height = 17.0f, .light_colour = {255, 128, 96, 255},
    .trail_life = 48, .trail_colour_a = {128, 128, 128, 112}, .trail_colour_b = {128, 128, 128, 48},
    .ray_life = 40, .ray_flags = 0,
    .flare_flags = {0, 0, kFxFlareDark},
};
// The growing disc and the flash at the blow, and the beam's own disc.
constexpr FxRingArm kDisc = {.life = 44,
                             .flags = kFxRingOnTop | kFxRingTintedRim,
                             .band = {192, 96, 0, 0},
                             .radius = 4.0f,
                             .width = 0.0f,
                             .growth = 0.4f};
constexpr FxRingArm kFlash = {
    .life = 6, .band = {0, 0, 0, 0}, .centre = {192, 192, 192, 255}, .radius = 60.0f, .width = 0.0f, .growth = 0.0f};
constexpr FxRingArm kBeamDisc = {.life = 78,
                                 .flags = kFxRingOnTop | kFxRingTintedRim,
                                 .band = {128, 64, 0, 0},
                                 .centre = {192, 192, 192, 48},
                                 .radius = 9.0f,
                                 .width = 0.0f,
                                 .growth = 0.0f};

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxMote motes[kMotes];
    Vec mote_offsets[kMotes];
    FxTrailPoint trail_points[kFxMoteBlastTrailPoints];
    FxTrail trails[2];
    FxRing rings[kRings];
    uint8_t unused[kUnused];
    FxSprite sprites[kSprites];
    FxFlare flares[kFlares];
    FxRayBurst rays;
    FxGroundBurst ground;
    uint8_t spare[4];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) { fx_mote_blast_start(l, kDesc, &l->ground); }

// The beam's disc, placed by the beam on every tick, and the following light.
void arm_beam_light(Layout* l) {
    const Vec here = l->rings[2].position;
    fx_ring_clear_arm(&l->rings[2], kBeamDisc, here);
    fx_mote_blast_light(&l->light, l->head.owner, kLook);
}

void impact(Layout* l) {
    const Vec p = fx_mote_blast_aim(l->head.target, kLook);
    for (int32_t i = 0; i < kSprites; ++i) {
        FxSprite* s = fx_pool_take(l->sprites, kSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->delay = static_cast<uint8_t>((fx_rand() >> 4) & 15);
        s->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        s->velocity.x = fx_mote_blast_spread(110);
        s->velocity.y = fx_mote_blast_spread(150) + 0.2f;
        s->velocity.z = fx_mote_blast_spread(110);
        s->life = s->life0 = 32;
        s->texture = l->tex[6];
        s->colour = {192, 96, 16, 192};
        s->blend = 1;
        s->size = 2.0f;
        s->growth = 0.4f;
        s->gravity = -0.01f;
        s->position = p;
    }
    fx_ring_clear_arm(&l->rings[0], kDisc, p);
    fx_ring_clear_arm(&l->rings[1], kFlash, p);
    fx_mote_blast_rays(&l->rays, l->random, p, kLook);
}

int32_t tick(Layout* l) {
    const int32_t frame = fx_timeline_frame(&l->head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kLightFrame) arm_beam_light(l);
    if (frame == kTrailFrame) fx_mote_blast_trail(l->trails, l->trail_points, l->tex[0], l->head.owner, kLook);
    const bool hit = frame == kImpactFrame;
    if (hit) impact(l);
    if (frame >= kImpactFrame && frame <= kLastFlareFrame)
        fx_mote_blast_flares(l->flares, kFlares, fx_mote_blast_aim(l->head.target, kLook), kLook);
    if (frame <= kLastMoteFrame) {
        const FxMoteBeamLook look = {l->tex[5], {192, 64, 16, 96}, false, true};
        l->rings[2].position = fx_mote_beam(l->motes, l->mote_offsets, l->head.owner, look, kBeamDiscNinths);
    }
    fx_mote_blast_tick({&l->light, &l->ground, l->trails, l->rings, kRings, &l->rays, l->motes, kMotes}, frame);
    fx_sprite_pool_tick(l->sprites, kSprites);
    fx_flare_pool_tick(l->flares, kFlares);
    return hit ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b050_work_size = kWorkSize;

void b050_prolog() {}

// The light is released however the effect ends: an effect finished or
// aborted while it shines would otherwise leave it lit.
void b050_epilog() { fx_timeline_light_epilog(); }

int32_t b050_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
