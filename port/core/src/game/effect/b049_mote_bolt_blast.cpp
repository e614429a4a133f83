// b049: a beam of small blue motes hangs between two of the attacker's joints
// under a violet light that follows it, a ribbon trails its limb and dust rises
// twice; at the blow a flash, a disc and a star of rays light the target, and
// for two dozen frames flares gather there while lightning lashes out of it.
#include <cstring>
#include <initializer_list>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bolts.h"
#include "port/core/src/game/fxkit/fx_flares.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_mote_beam.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"

namespace {

constexpr uint32_t kWorkSize = 13604;
constexpr int32_t kTextureCount = 7;
constexpr int32_t kTextures[kTextureCount] = {43, 58, 38, 7, 0, 58, 6};
constexpr FxPointBind kPoints[2] = {{0, 27}, {1, 28}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kMotes = kFxMoteBeamMotes;
constexpr int32_t kBolts = 30;
constexpr uint8_t kTrailPoints = 20;
constexpr int32_t kRings = 3;
constexpr int32_t kOwnGroundRings = 3;  // ticked, never filled
constexpr uint32_t kUnused = 868;
constexpr int32_t kFlares = 60;
constexpr int32_t kFlaresATick = 3, kBoltsATick = 3;

constexpr int32_t kLightFrame = 1;
constexpr int32_t kTrailFrame = 16;
constexpr int32_t kImpactFrame = 31;
constexpr int32_t kLastFlareFrame = 54, kLastMoteFrame = 58, kLastBoltFrame = 56;
constexpr int32_t kEndFrame = 79;
constexpr int32_t kFirstDust = 15, kSecondDust = 33;  // compared with the counter after its raise
constexpr float kImpactHeight = 16.0f;

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxMote motes[kMotes];
    Vec mote_offsets[kMotes];
    FxBolt bolts[kBolts];
    FxTrailPoint trail_points[kTrailPoints];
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

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->ground, l->head, kFirstDust, 1, kSecondDust, 0);
}

Vec aim(const Layout* l) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &p);
    p.y = kImpactHeight;
    return p;
}

float spread(int32_t range) { return static_cast<float>(fx_rnd(range) - range / 2) / 100.0f; }
float even_offset(int32_t steps) { return static_cast<float>(fx_rnd(steps) * 200 - steps * 100) / 100.0f; }

void arm_light(Layout* l) {
    FxPointLight& light = l->light;
    fx_point_light_arm(&light, 78, 0, kFxLightFollow, {128, 80, 255, 255}, 3.5f, {0.0f, 0.0f, 0.0f});
    light.point = 1;
    light.mask = l->head.owner;
}

void arm_trail(Layout* l) {
    FxTrail& t = l->trails[0];
    std::memset(&t, 0, sizeof t);
    t.life = t.life_total = 54;
    t.texture = l->tex[0];
    fx_trail_link(&t, l->trail_points, kTrailPoints);
    t.history = 8;
    t.point_1 = 1;
    t.mask = l->head.owner;
    t.width = 1.0f;
    t.colour_a = {64, 16, 128, 96};
    t.colour_b = {64, 16, 128, 32};
}

void arm_ring(Layout* l, uint8_t life, uint8_t flags, FxRgba band, float radius, const Vec& p) {
    FxRing* r = fx_pool_take(l->rings, kRings);
    if (r == nullptr) return;
    std::memset(r, 0, sizeof(*r));
    r->life = r->life0 = life;
    r->flags = flags;
    r->band = band;
    r->centre = {192, 192, 192, 192};
    r->segments = 9;
    r->radius = radius;
    r->position = p;
}

void impact(Layout* l) {
    const Vec p = aim(l);
    arm_ring(l, 9, kFxRingOnTop, {0, 0, 0, 0}, 45.0f, p);
    arm_ring(l, 36, kFxRingOnTop | kFxRingTintedRim, {0, 0, 128, 0}, 14.0f, p);
    FxRayBurst& b = l->rays;
    std::memset(&b, 0, sizeof b);
    b.life = b.life0 = 34;
    b.flags = kFxRaysCompareAlways;
    b.tip = {128, 128, 0, 0};
    b.centre = {128, 128, 128, 32};
    b.rays = 120;
    b.first_byte = fx_rnd_byte();
    fx_ray_burst_link(&b, l->random);
    b.reach = 2.5f;
    b.half_width = 1.0f;
    b.position = p;
    b.spin = {0.0f, 0.01745329f, 0.0f};
}

void flares(Layout* l) {
    const Vec p = aim(l);
    for (uint8_t flags : {kFxFlareViolet, kFxFlareViolet, kFxFlareDark}) {
        FxFlare* f = fx_pool_take(l->flares, kFlares);
        if (f == nullptr) continue;
        std::memset(f, 0, sizeof(*f));
        f->life = f->total = 24;
        f->flags = flags;
        f->radius = 4.5f;
        f->growth = 1.0f;
        f->spin = spread(300);
        f->position = p;
        f->position.x += even_offset(12);
        f->position.y += even_offset(12);
        f->position.z += even_offset(12);
    }
}

void bolts(Layout* l) {
    const Vec p = aim(l);
    for (int32_t i = 0; i < kBoltsATick; ++i) {
        FxBolt* b = fx_pool_take(l->bolts, kBolts);
        if (b == nullptr) continue;
        std::memset(b, 0, sizeof(*b));
        b->life = b->total = 12;
        b->flags = kFxBoltGrowing | kFxBoltFadeEnds;
        b->points = 6;
        b->steps = 2;
        b->half_width = spread(150) + 1.8f;
        b->edge_colour = {0, 0, 128, 0};
        b->core_colour = {64, 64, 144, 56};
        b->start = p;
        b->end = p;
        b->end.x += even_offset(30);
        b->end.y += even_offset(30);
        b->end.z += even_offset(30);
    }
}

int32_t tick(Layout* l) {
    const int32_t frame = fx_timeline_frame(&l->head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kLightFrame) arm_light(l);
    if (frame == kTrailFrame) arm_trail(l);
    const bool hit = frame == kImpactFrame;
    if (hit) impact(l);
    if (frame >= kImpactFrame && frame <= kLastFlareFrame) flares(l);
    if (frame <= kLastMoteFrame)
        fx_mote_beam(l->motes, l->mote_offsets, l->head.owner, {l->tex[5], {64, 16, 0, 0}, true, false}, 0);
    if (frame >= kImpactFrame && frame <= kLastBoltFrame) bolts(l);
    fx_point_light_update(&l->light);
    fx_ground_burst_tick(&l->ground, frame + 1);
    fx_trail_tick(l->trails, 1);
    fx_ring_pool_tick(l->rings, kRings);
    fx_ray_burst_tick(&l->rays, 1);
    fx_mote_pool_tick(l->motes, kMotes);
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
