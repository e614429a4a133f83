/*
 * Drives one blow as a timeline over a single work block, entered through fx_star_blow_main with a
 * start, tick or finish command. Start lays out the ground burst's triggers; each tick reads the
 * frame, arms whatever is due on it and then steps the effects. The block begins with Head,
 * followed by the optional afterimage record and the ground burst, while the random bytes and the
 * light are found through the module's work_size. The hit is reported on the same frame that arms
 * the impact.
 */
#include "port/core/src/game/fxkit/fx_star_blow.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_afterimage.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr FxPointBind kPoints[2] = {{0, 35}, {1, 38}};
constexpr int32_t kSprites = 100;
constexpr int32_t kRings = 3;
constexpr int32_t kArmFrame = 14;
constexpr int32_t kImpactFrame = 30;
constexpr int32_t kEndFrame = 77;
constexpr float kImpactHeight = 17.0f;

// The fixed front of the work block. The records behind it are found by sizeof(Head), so a change
// of its size moves them all, and work_size has to leave room for that.
struct Head {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sprites[kSprites];
    FxRing rings[kRings];
    FxRayBurst rays;
    FxCrossColumns columns;
};

// The afterimage record lies between the columns and the ground burst in the
// modules that have one.
FxAfterimage* afterimage_of(void* work) {
    return reinterpret_cast<FxAfterimage*>(static_cast<uint8_t*>(work) + sizeof(Head));
}
// The burst sits directly behind Head when the module has no afterimages, so start and tick must
// be given the same module.
FxGroundBurst* ground_of(void* work, const FxStarBlowModule& m) {
    return reinterpret_cast<FxGroundBurst*>(static_cast<uint8_t*>(work) + sizeof(Head) +
                                            (m.afterimages ? sizeof(FxAfterimage) : 0));
}
// Counts the afterimage record even for a module without one, which makes the size check in
// fx_star_blow_main the same for all modules.
constexpr size_t kLargest = sizeof(Head) + sizeof(FxAfterimage) + sizeof(FxGroundBurst);

void start(void* work, const FxStarBlowModule& m) {
    // The timeline is started first because the lines below read owner and facing from its head.
    const FxTimelineDesc desc = {m.work_size, kTextures, kTextureCount, kPoints, 2};
    fx_timeline_start(work, desc);
    const FxTimelineHead& head = static_cast<Head*>(work)->head;
    FxGroundBurst* g = ground_of(work, m);
    g->kind = static_cast<uint32_t>(fx_arena());
    g->mask = head.owner;
    g->facing = head.facing;
    g->trigger_frame[0] = m.first_dust;
    g->style[0] = 1;
    g->trigger_frame[1] = m.second_dust;
    g->style[1] = 0;
}

// Arms everything that appears at the target, all of it around the one point p. Nothing is drawn
// here; the ticks that follow in the same call to tick() pick the records up.
void impact(void* work, const FxStarBlowModule& m) {
    Head& w = *static_cast<Head*>(work);
    uint8_t* random = fx_timeline_random(work, m.work_size);
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w.head.target, &p);
    // The height is fixed, whatever the centre of the target's mask gave for y.
    p.y = kImpactHeight;

    fx_ray_burst_arm(&w.rays,
                     {.life = 24,
                      .flags = kFxRaysCompareAlways,
                      .tip = {0, 0, 192, 0},
                      .centre = {128, 128, 128, 192},
                      .rays = 30,
                      .rise = 1.5f,
                      .reach = 1.6f,
                      .half_width = 0.8f,
                      .spin = {0.0f, 0.034906585f, 0.0f}},
                     random, p);

    fx_ring_clear_arm(&w.rings[0],
                      {.life = 24,
                       .flags = kFxRingOnTop | kFxRingTintedRim,
                       .band = {128, 0, 0, 48},
                       .radius = 2.0f,
                       .width = m.ring_width,
                       .growth = m.ring_growth},
                      p);
    fx_ring_clear_arm(&w.rings[1], {.life = 8, .band = {0, 0, 0, 0}, .radius = 40.0f, .width = 0.0f, .growth = 0.0f},
                      p);

    for (int32_t i = 0; i < kSprites; ++i) {
        FxSprite* s = fx_pool_take(w.sprites, kSprites);
        // With no free slot the sprite is dropped and the blow goes on with fewer.
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        const uint32_t r1 = fx_rand();
        const uint32_t r2 = fx_rand();
        // Bits 4 to 6 of the random value give 0 to 7, so a life lasts 28 to 35: a low byte of
        // 0xB7 gives 11 & 7 = 3, hence 31. The delay below is drawn the same way without the 28.
        s->life = s->life0 = static_cast<uint8_t>((((r2 & 0xFF) >> 4) & 7) + 28);
        s->delay = static_cast<uint8_t>(((r1 & 0xFF) >> 4) & 7);
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = w.tex[1];
        s->colour = m.sprite_colour;
        s->blend = 1;
        s->size = 1.6f;
        s->growth = -0.03f;
        s->gravity = -0.05f;
        s->position = p;
        s->velocity.x = fx_rnd_spread(190, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.3f);
        s->velocity.z = fx_rnd_spread(190, 0.0f);
    }

    FxCrossColumns& c = w.columns;
    // Cleared before the fields are set, so that nothing of an earlier use remains in those not
    // named here.
    std::memset(&c, 0, sizeof c);
    c.life = c.total = 22;
    c.texture = w.tex[2];
    c.count = 30;
    c.first = fx_rnd_byte();
    c.cell = 10;
    fx_cross_columns_link(&c, random);
    c.rise = 4.0f;
    c.spread = 2.5f;
    c.half_width = 0.3f;
    c.colour = {128, 96, 48, 128};
    c.position = p;
    // Multiplying by the facing mirrors the tilt when the facing changes sign.
    c.turn = {0.0f, 0.0f, w.head.facing * m.column_turn};

    fx_point_light_arm(fx_timeline_light(work, m.work_size), 30, 0, 0, {255, 160, 112, 255}, 3.5f, p);
}

// Armed on frame 14 and stepped later in that tick with frame + 1, so first_frame 15 already
// matches on the arming tick.
void arm_afterimages(void* work) {
    FxAfterimage* a = afterimage_of(work);
    std::memset(a, 0, sizeof(*a));
    a->first_frame = 15;
    a->last_frame = 31;
    a->mask = static_cast<Head*>(work)->head.owner;
    a->life = 9;
    a->step_mask = 3;
    a->colour_from = {128, 128, 128, 96};
    a->colour_to = {128, 128, 128, 0};
}

int32_t tick(void* work, const FxStarBlowModule& m) {
    Head& w = *static_cast<Head*>(work);
    const int32_t frame = fx_timeline_frame(&w.head);
    // Leaves before any effect is stepped, so frame 76 is the last one on which they run.
    if (frame == kEndFrame) return kFxTimelineFinished;
    // The arming has to come before the steps below; otherwise the new records would first run a
    // tick late.
    if (m.afterimages && frame == kArmFrame) arm_afterimages(work);
    if (frame == kImpactFrame) impact(work, m);
    fx_point_light_update(fx_timeline_light(work, m.work_size));
    fx_ground_burst_tick(ground_of(work, m), frame + 1, FxEaseAngle::pi_age_over_life);
    if (m.afterimages) fx_afterimage_step(*afterimage_of(work), frame + 1);
    fx_sprite_pool_tick(w.sprites, kSprites);
    fx_ring_pool_tick(w.rings, kRings);
    fx_ray_burst_tick(&w.rays, 1);
    fx_cross_columns_tick(&w.columns, 1);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

int32_t fx_star_blow_main(void* work, int32_t command, const FxStarBlowModule& m) {
    // A work block too small for the largest layout plus the light and the random bytes is refused
    // before anything is written, and the module simply reports itself finished.
    if (m.work_size < kLargest + sizeof(FxPointLight) + kFxRandomBytes) return kFxTimelineFinished;
    switch (fx_timeline_command(command)) {
        case FxTimelineCmd::finish:
            return kFxTimelineFinished;
        case FxTimelineCmd::tick:
            return tick(work, m);
        case FxTimelineCmd::start:
            start(work, m);
            return kFxTimelineGoOn;
    }
    return kFxTimelineFinished;
}
