// b165: dust rises at the attacker's feet in the arena's look while a glowing
// ribbon follows its swing; the impact above the targets throws bouncing
// sparks, a turning star of rays, a growing halo under a short flash and a
// burst of textured light pillars, shakes the camera and lights a point light.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_ground_ripple.h"
#include "port/core/src/game/fxkit/fx_swing_impact.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "port/core/src/game/fxkit/fx_timeline_layout.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Plays a fixed timeline: start prepares the work block, then tick reads the frame number, arms
// the parts due on that frame and steps the lot. Arming a part means filling a record in Work with
// a life count, which that part's own tick function then runs down, so the parts need no knowledge
// of one another. The pillars are the one part stepped and drawn by code written here; the rest go
// to shared helpers. The random byte table in Layout is shared by the swing impact and the
// pillars.
constexpr uint32_t kWorkSize = 9800;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 52};
// Positions in kTextures, used to index Work::tex, so reordering the list means renumbering these:
// kTexPillar = 2 stands for texture 45.
constexpr int32_t kTexTrail = 0, kTexSpark = 1, kTexPillar = 2, kTexRing = 3;
constexpr FxPointBind kPoints[2] = {{0, 50}, {1, 51}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kPuffs = 60, kRings = 12;
constexpr int32_t kWaterArena = 2;

constexpr int32_t kTrailFrame = 17, kImpactFrame = 43, kEndFrame = 110;
// Dust is thrown on odd frames in this range, 17 to 47, which makes 16 throws of three puffs. That
// is 48 puffs at most, so the pool of 60 can hold them even if none has died yet.
constexpr int32_t kDustFirst = 16, kDustLast = 48;
constexpr FxTrailArm kTrail = {
    .life = 38, .colour_a = {0x50, 0x50, 0x80, 0x60}, .colour_b = {0x80, 0x20, 0x00, 0x40}};
constexpr FxSwingImpactLook kImpact = {
    .height = 16.0f,
    .ray_tip = {0x00, 0x00, 0xC0, 0x00}, .ray_centre = {0x80, 0x80, 0x80, 0x80}, .rays = 45,
    .ray_rise = 1.0f, .ray_reach = 3.5f,
    .halo = {.life = 26, .flags = kFxRingTintedRim | kFxRingOnTop, .band = {0x80, 0x00, 0x00, 0x30}, .radius = 2.0f,
             .width = 2.0f, .growth = 1.3f},
    .flash = {.life = 6, .flags = kFxRingNoFade | kFxRingOnTop, .band = {0, 0, 0, 0}, .radius = 70.0f, .width = 0.0f,
              .growth = 0.0f},
    .spark_colour = {0xC0, 0x30, 0x10, 0x80}, .spark_size = 1.6f, .spark_gravity = -0.05f,
    .light_colour = {0xFF, 0xA0, 0x70, 0xFF},
};
constexpr float kPillarLean = 1.0471976f;  // 60 degrees about z, towards the facing
// The three water puffs' directions, a third of a turn apart.
constexpr float kWaterDir[3][2] = {{0.0f, 1.0f}, {0.8660254f, -0.50000006f}, {-0.86602545f, -0.4999999f}};

constexpr uint8_t kPillarDepthTested = 0x01;
constexpr uint8_t kPillarNoFade = 0x40;

// Upright crossed bands scattered round a centre, stretching as they age.
struct PillarBurst {
    // delay runs out before life starts to fall, and life0 keeps the starting life so that the age
    // can be worked out from the two.
    uint8_t life, delay, life0, flags;
    uint32_t texture;
    uint8_t blades, seed, cell, pad;
    int32_t random;  // the random bytes, as a distance in bytes from this record
    float height, spread, half_width;
    FxRgba colour;
    Vec position;
    Vec rotation;
};
static_assert(sizeof(PillarBurst) == 56);

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];  // the frame's start writes them right after the head
    uint32_t arena;
    FxSprite sparks[kFxSwingSparks];
    FxTrailPoint trail_points[kFxSwingTrailPoints];
    FxTrail trail;
    FxRing halos[kFxSwingHalos];
    FxRayBurst burst;
    FxGroundPuff dust[kPuffs];
    FxGroundRing rings[kRings];
    PillarBurst pillars;
    FxCameraShake shake;
};
using Layout = FxTimelineLayout<Work, kWorkSize>;
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    // The arena is read once here, so the choice between water and plain dust stays the same for
    // the whole effect.
    l->w.arena = static_cast<uint32_t>(fx_arena());
    fx_camera_shake_save(&l->w.shake);
}

// The blow, then the pillars that spring from it and the shake.
void impact(Layout* l) {
    Work& w = l->w;
    const FxSwingImpactParts parts = {&w.burst, w.halos, w.sparks, w.tex[kTexSpark], l->random, &l->light};
    const Vec c = fx_swing_impact(w.head.target, parts, kImpact);

    PillarBurst& p = w.pillars;
    // Clearing the record leaves delay and flags at zero, so the pillars start at once, are drawn
    // without a depth test and fade at the end.
    std::memset(&p, 0, sizeof p);
    p.life = p.life0 = 22;
    p.texture = w.tex[kTexPillar];
    p.blades = 30;
    p.seed = fx_rnd_byte();
    p.cell = 10;
    // The offset is measured from this very record, so it holds only while the record and the
    // table keep their distance. Copying a PillarBurst elsewhere on its own would make it point at
    // the wrong bytes.
    p.random = static_cast<int32_t>(l->random - reinterpret_cast<const uint8_t*>(&p));
    p.height = 4.0f;
    p.spread = 2.5f;
    p.half_width = 0.3f;
    p.colour = {0x80, 0x60, 0x30, 0x80};
    p.position = c;
    // Multiplying by the facing lets its sign mirror the lean.
    p.rotation = {0.0f, 0.0f, w.head.facing * kPillarLean};

    fx_camera_shake_arm(&w.shake, 10, 0, 14.0f, 0.6f);
}

void water_dust(Work& w, const Vec& p, int32_t frame) {
    for (const auto& dir : kWaterDir) {
        FxGroundPuff* d = fx_pool_take(w.dust, kPuffs);
        // A full pool costs this one puff and the other directions still get their try.
        if (d == nullptr) continue;
        std::memset(d, 0, sizeof(*d));
        d->life = d->total = 24;
        d->delay = static_cast<uint8_t>(fx_rnd_byte() & 7);
        d->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        d->kind = kWaterArena;
        d->gravity = 15;
        d->alpha_add = static_cast<uint8_t>(fx_rnd_byte() & 15);
        d->size = 2.0f;
        d->growth = 0.4f;
        d->position = {p.x, 0.1f, p.z};
        // One random speed scales both ground components, which keeps the puff on its table
        // direction; separate draws would bend it.
        const float s = fx_rnd_spread(30, 0.5f);
        d->velocity = {dir[0] * s, fx_rnd_spread(120, 1.2f), dir[1] * s};
    }
    // Only odd frames get here, so this lets every second call through: frames 19, 23 and so on to
    // 47. That is eight ripples, within the pool of 12.
    if ((frame & 3) != 3) return;
    fx_ground_ripple_arm(w.rings, kRings, {.life = 24, .radius_a = 2.0f, .growth_a = 0.6f, .growth_b = 0.2f},
                         w.tex[kTexRing], p);
}

void plain_dust(Work& w, const Vec& p) {
    for (int32_t i = 0; i < 3; ++i) {
        FxGroundPuff* d = fx_pool_take(w.dust, kPuffs);
        if (d == nullptr) continue;
        std::memset(d, 0, sizeof(*d));
        d->kind = static_cast<uint8_t>(w.arena);
        d->position = {p.x, 0.0f, p.z};
        // The low three bits add 0 to 7, giving lives of 26 to 33 so that puffs thrown together do
        // not vanish together.
        d->life = d->total = static_cast<uint8_t>((fx_rnd_byte() & 7) + 26);
        d->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        d->size = 2.0f;
        d->growth = 0.22f;
        d->velocity.x = fx_rnd_spread(120, 0.0f);
        d->velocity.y = 0.04f;
        d->velocity.z = fx_rnd_spread(120, 0.0f);
    }
}

void dust(Work& w, int32_t frame) {
    if ((frame & 1) == 0) return;
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_position(w.head.owner, &p);
    // The height is dropped so that dust and ripples stay on the ground even when the attacker is
    // above it.
    p.y = 0.0f;
    if (w.arena == kWaterArena) {
        water_dust(w, p, frame);
    } else {
        plain_dust(w, p);
    }
}

void pillars_tick(PillarBurst& p) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    if (p.life == 0) return;
    if (p.delay > 0) {
        --p.delay;
        return;
    }
    // Life falls before the drawing, so a burst armed with 22 is drawn at 21 down to 0.
    --p.life;
    Mtx m;
    fx_tl_euler(view, p.rotation, p.position, m);
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, kFxBlendAdd, !(p.flags & kPillarDepthTested));
    fx_tl_prim_texture(&q, p.texture, kFxWrapClamp, kFxWrapClamp, 0);
    fx_tl_quad_cell(&q, fx_atlas_cell(p.cell));
    FxRgba colour = p.colour;
    // Over the last steps alpha is life times the top four bits of the stored alpha. With 0x80
    // that is 8 per step: 120 at life 15, 8 at life 1, 0 at life 0, following on closely from the
    // full 128. The result is at most 15 * 15 = 225, so it fits the byte. The stored colour is
    // left alone, or the fade would compound.
    if (p.life <= 15 && !(p.flags & kPillarNoFade)) colour.a = static_cast<uint8_t>(p.life * (colour.a >> 4));
    std::memcpy(&q.colour, &colour, sizeof colour);
    if (p.blades == 0) return;
    // The age in steps, 2 on the first drawing (22 - 21 + 1) and 23 on the last, which stretches
    // the pillars.
    const float grown = static_cast<float>(p.life0 - p.life + 1);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&p) + p.random;
    const float w = p.half_width;
    // Each blade uses six table bytes from the seed onwards, and the mask wraps the index at 256.
    // Thirty blades take 180 bytes, so no byte serves twice in a burst. The seed stays fixed, so a
    // blade keeps its place from frame to frame.
    uint32_t k = p.seed;
    for (int32_t i = 0; i < p.blades; ++i, k += 6) {
        auto at = [&](uint32_t n) { return static_cast<float>(bytes[(k + n) & 0xFF]); };
        // The difference of two bytes over 255 lies between -1 and 1 and gathers near zero, so
        // blades crowd towards the centre and stay within 2.5 of it.
        const float x = p.spread * (at(2) - at(3)) / 255.0f;
        const float y = (p.height * grown) * (at(0) - at(1)) / 255.0f;
        const float z = p.spread * (at(4) - at(5)) / 255.0f;
        // Two bands at right angles share one middle line, so a pillar still shows when one of
        // them is seen edge on.
        const Vec across[4] = {{x - w, y, z}, {x + w, y, z}, {x + w, -y, z}, {x - w, -y, z}};
        const Vec along[4] = {{x, y, z - w}, {x, y, z + w}, {x, -y, z + w}, {x, -y, z - w}};
        fx_tl_prim_draw(&q, across, m);
        fx_tl_prim_draw(&q, along, m);
    }
}

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    // The last frame returns before any part is stepped or drawn.
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kTrailFrame)
        fx_trail_arm(&w.trail, w.trail_points, kFxSwingTrailPoints, w.tex[kTexTrail], w.head.owner, kTrail);
    // Arming comes before the updates below, so the blow's parts get their first step on frame 43,
    // the same frame that reports the hit.
    if (frame == kImpactFrame) impact(l);
    if (frame >= kDustFirst && frame <= kDustLast) dust(w, frame);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_camera_shake_update(&w.shake);
    fx_sprite_pool_tick(w.sparks, kFxSwingSparks);
    fx_ground_puffs_tick(w.dust, kPuffs, FxEaseAngle::degrees_of_life);
    fx_ground_rings_tick(w.rings, kRings);
    fx_trail_tick(&w.trail, 1, FxSplineSum::linear_term_first);
    fx_ring_pool_tick(w.halos, kFxSwingHalos);
    fx_ray_burst_tick(&w.burst, 1);
    pillars_tick(w.pillars);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b165_work_size = kWorkSize;

void b165_prolog() {}

void b165_epilog() { fx_timeline_light_epilog(); }

int32_t b165_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
