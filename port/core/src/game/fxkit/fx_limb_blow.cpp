/*
 * Plays one blow as a timeline whose whole state lies in the caller's work record. Every call
 * works out pointers to the record's members from the module's numbers, then starts, ticks or
 * finishes. The start hands the ground burst its two frames; each tick compares the frame with the
 * module's, arms the trail or the hit parts when theirs comes, and then advances all parts, armed
 * or not. The module's numbers must therefore stay the same from start to finish.
 */
#include "port/core/src/game/fxkit/fx_limb_blow.h"

#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

constexpr int32_t kSparks = 100;
constexpr int32_t kTrailNodes = 20;
constexpr int32_t kHalos = 3;
constexpr uint32_t kTrailSpare = 72;
constexpr uint32_t kHaloSpare = 352;

// The members between the texture handles and the blades, alike in every module.
struct Body {
    FxSprite sparks[kSparks];
    FxTrailPoint nodes[kTrailNodes];
    FxTrail trail;
    uint8_t trail_spare[kTrailSpare];
    FxRing halos[kHalos];
    uint8_t halo_spare[kHaloSpare];
    FxRayBurst rays;
};

// The two layouts: three textures with blades, and four without, where eight
// bytes nothing uses lie before the light.
constexpr size_t kTail = sizeof(FxPointLight) + kFxRandomBytes;
// The members are found by adding up sizes, so a type that grew or shrank would move everything
// behind it. These sums stop the build when either layout changes its total.
static_assert(sizeof(FxTimelineHead) + 3 * sizeof(uint32_t) + sizeof(Body) + sizeof(FxCrossColumns) +
                  sizeof(FxGroundBurst) + kTail == 11508);
static_assert(sizeof(FxTimelineHead) + 4 * sizeof(uint32_t) + sizeof(Body) + sizeof(FxGroundBurst) + 8 + kTail ==
              11464);

// The record's members: the body right after the texture handles, the blades
// (when the module has them) and the ground burst after it.
struct Parts {
    FxTimelineHead* head;
    uint32_t* tex;
    Body* body;
    FxCrossColumns* blades;  // null without
    FxGroundBurst* ground;
    FxPointLight* light;
    uint8_t* random;
};

// Only computes addresses. With three textures the body begins 12 bytes after the head, with four
// 16, so texture_count and blades have to match one of the two layouts above.
Parts parts_of(void* work, const FxLimbBlowModule& m) {
    auto* bytes = static_cast<uint8_t*>(work);
    Parts p;
    p.head = static_cast<FxTimelineHead*>(work);
    p.tex = fx_timeline_textures(work);
    p.body = reinterpret_cast<Body*>(bytes + sizeof(FxTimelineHead) + sizeof(uint32_t) * m.texture_count);
    uint8_t* after = reinterpret_cast<uint8_t*>(p.body + 1);
    p.blades = m.blades ? reinterpret_cast<FxCrossColumns*>(after) : nullptr;
    p.ground = reinterpret_cast<FxGroundBurst*>(after + (m.blades ? sizeof(FxCrossColumns) : 0));
    // The light and the random bytes are looked up through work_size rather than from the end of
    // the ground burst, so the eight unused bytes of the layout without blades need no case here.
    p.light = fx_timeline_light(work, m.work_size);
    p.random = fx_timeline_random(work, m.work_size);
    return p;
}

// Copies owner and facing out of the head, so it has to run after fx_timeline_start.
void start(const Parts& p, const FxLimbBlowModule& m) {
    FxGroundBurst& g = *p.ground;
    g.kind = static_cast<uint32_t>(fx_arena());
    g.mask = p.head->owner;
    g.facing = p.head->facing;
    g.trigger_frame[0] = m.first_dust;
    g.style[0] = 1;
    g.trigger_frame[1] = m.second_dust;
    g.style[1] = 0;
}

void arm_trail(const Parts& p, const FxLimbBlowModule& m) {
    fx_trail_arm(&p.body->trail, p.body->nodes, kTrailNodes, p.tex[0], p.head->owner,
                 {.life = m.trail_life,
                  .mode = m.trail_mode,
                  .point_1 = m.point_a,
                  .point_2 = m.point_b,
                  .point_3 = m.point_c,
                  .width = m.trail_reach,
                  .colour_a = m.trail_tip,
                  .colour_b = m.trail_base});
}

void hit(const Parts& p, const FxLimbBlowModule& m) {
    Body& b = *p.body;
    Vec c = {0.0f, 0.0f, 0.0f};
    // The zeros give c a defined value should no centre be written. Of the centre only x and z
    // count, as the module's own height replaces y.
    fx_mask_center(p.head->target, &c);
    c.y = m.height;

    fx_ray_burst_arm(&b.rays,
                     {.life = 24,
                      .flags = m.ray_flags,
                      .tip = m.ray_tip,
                      .centre = m.ray_centre,
                      .rays = m.ray_count,
                      .rise = m.ray_rise,
                      .reach = m.ray_length,
                      .half_width = m.ray_half_width,
                      .spin = {0.0f, m.ray_spin, 0.0f}},
                     p.random, c);

    // The disc's record is not cleared before arming as fx_ring_clear_arm would do, so its
    // velocity and offset are set to zero by hand below.
    fx_ring_arm(&b.halos[0],
                {.life = m.disc_life,
                 .flags = m.disc_flags,
                 .band = m.disc_band,
                 .radius = m.disc_radius,
                 .width = m.disc_width,
                 .growth = m.disc_growth},
                c);
    b.halos[0].velocity = {0.0f, 0.0f, 0.0f};
    b.halos[0].offset = {0.0f, 0.0f, 0.0f};
    // The search covers only the last two halos, so it cannot pick the disc just armed in the
    // first. When both are busy the flash is left out and the rest of the hit goes on.
    FxRing* flash = fx_pool_take(&b.halos[1], kHalos - 1);
    if (flash != nullptr) {
        fx_ring_arm(flash,
                    {.life = m.flash_life,
                     .delay = m.flash_delay,
                     .band = {0, 0, 0, 0},
                     .radius = m.flash_radius,
                     .width = 0.0f,
                     .growth = 0.0f},
                    c);
    }

    // A mask of 7 gives 0 to 7, so short sparks live 28 + 0 to 28 + 7 ticks, while a mask of 0
    // keeps the life at exactly 36. The last spark thus ends about 7 + 35 = 42 ticks after the
    // hit, or 15 + 36 = 51 with the long ones.
    fx_bouncing_sparks_throw(b.sparks, kSparks, p.tex[m.spark_texture],
                             {.count = kSparks,
                              .delay_mask = static_cast<uint8_t>(m.short_sparks ? 7 : 15),
                              .life = static_cast<uint8_t>(m.short_sparks ? 28 : 36),
                              .life_mask = static_cast<uint8_t>(m.short_sparks ? 7 : 0),
                              .flags = kFxSpriteBounce | kFxSpriteNoFade,
                              .colour = m.spark_colour,
                              .size = m.spark_size,
                              .growth = -0.03f,
                              .gravity = m.spark_gravity,
                              .rise = 0.3f},
                             c);

    // These fields are set without clearing the record, which is why delay and flags are zeroed
    // explicitly. Texture entry 2 is the last of the three that the layout with blades has.
    if (p.blades != nullptr) {
        FxCrossColumns& k = *p.blades;
        k.life = k.total = 28;
        k.delay = 0;
        k.flags = 0;
        k.texture = p.tex[2];
        k.count = 40;
        k.first = fx_rnd_byte();
        k.cell = m.blade_cell;
        fx_cross_columns_link(&k, p.random);
        k.rise = 3.0f;
        k.spread = 3.0f;
        k.half_width = 0.3f;
        k.colour = m.blade_colour;
        k.position = c;
        // The facing's sign mirrors the tilt: a blade_turn of 0.5 becomes -0.5 at a facing of -1.
        k.turn = {0.0f, 0.0f, m.blade_turn * p.head->facing};
    }

    fx_point_light_arm(p.light, 30, 0, 0, m.light_colour, 3.5f, c);
}

int32_t tick(const Parts& p, const FxLimbBlowModule& m) {
    const int32_t frame = fx_timeline_frame(p.head) + 1;
    // Tested before anything else, so the last frame arms and draws nothing, and whatever is still
    // alive is cut off. The hit frame must come earlier than this one, or the hit is never
    // reported.
    if (frame == m.end_frame) return kFxTimelineFinished;
    if (frame == m.trail_frame) arm_trail(p, m);
    // Arming comes before the updates below, so the new parts get their first tick in this same
    // frame, the one that also returns the hit.
    if (frame == m.hit_frame) hit(p, m);
    fx_point_light_update(p.light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(p.ground, frame, FxEaseAngle::degrees_of_life);
    Body& b = *p.body;
    fx_sprite_pool_tick(b.sparks, kSparks);
    fx_trail_tick(&b.trail, 1, FxSplineSum::left_to_right);
    fx_ring_pool_tick(b.halos, kHalos);
    fx_ray_burst_tick(&b.rays, 1);
    if (p.blades != nullptr) fx_cross_columns_tick(p.blades, 1);
    return frame == m.hit_frame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

int32_t fx_limb_blow_main(void* work, int32_t command, const FxLimbBlowModule& m) {
    const Parts p = parts_of(work, m);
    switch (fx_timeline_command(command)) {
        case FxTimelineCmd::finish:
            return kFxTimelineFinished;
        case FxTimelineCmd::tick:
            return tick(p, m);
        case FxTimelineCmd::start: {
            const FxTimelineDesc desc = {m.work_size, m.textures, m.texture_count, m.points, m.point_count};
            // Must come before start(), which reads the head.
            fx_timeline_start(work, desc);
            start(p, m);
            return kFxTimelineGoOn;
        }
    }
    // Reached only by a command value outside the three cases, which ends the effect.
    return kFxTimelineFinished;
}
