/*
 * Plays a blow as a schedule of frames over a single work block. The start command prepares the
 * timeline head and the ground dust, and each tick then arms what is due on its frame before
 * advancing the sets. A trail is armed first at a fixed frame; the rays, rings, sparks, columns
 * and light follow together on the module's blow frame, all centred on the target. That frame is
 * also the one reported to the caller as the hit.
 */
#include "port/core/src/game/fxkit/fx_spark_blow.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr int32_t kSprites = 140;
constexpr int32_t kSparks = 120;
constexpr int32_t kTrailPoints = 20;
constexpr int32_t kRings = 3;
constexpr int32_t kTrailFrame = 19;
constexpr int32_t kFirstDust = 15;
constexpr float kBlowHeight = 15.0f;

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSpinSprite sprites[kSprites];
    FxTrailPoint trail_points[kTrailPoints];
    FxTrail trails[2];
    FxRing rings[kRings];
    FxRayBurst rays;
    FxCrossColumns columns;
    FxGroundBurst ground;
};
// The point light and the random bytes share the block with Work and are found through the block
// size, so enlarging an array above must still leave room for both.
static_assert(sizeof(Work) + sizeof(FxPointLight) + kFxRandomBytes <= kFxSparkBlowWorkSize);

// The head's owner and facing are read only after fx_timeline_start has run, so that call has to
// stay first.
void start(Work* w, const FxSparkBlowModule& m) {
    const FxPointBind points[2] = {{0, m.joints[0]}, {1, m.joints[1]}};
    const FxTimelineDesc desc = {kFxSparkBlowWorkSize, kTextures, kTextureCount, points, 2};
    fx_timeline_start(w, desc);
    FxGroundBurst& g = w->ground;
    g.kind = static_cast<uint32_t>(fx_arena());
    g.mask = w->head.owner;
    g.facing = w->head.facing;
    // Trigger frames count one ahead of the timeline, because tick passes frame + 1: the value 15
    // is handed over on timeline frame 14.
    g.trigger_frame[0] = kFirstDust;
    g.style[0] = 1;
    g.trigger_frame[1] = m.second_dust;
    g.style[1] = 0;
}

void arm_trail(Work* w, const FxSparkBlowModule& m) {
    fx_trail_arm(&w->trails[0], w->trail_points, kTrailPoints, w->tex[0], w->head.owner,
                 {.life = 22, .colour_a = {80, 80, 128, 96}, .colour_b = m.trail_colour_b});
}

// Runs once, on the blow frame. The rays and the columns are given the same random bytes, and the
// sparks and columns share one tilt so that they lie along the same line.
void blow(Work* w, const FxSparkBlowModule& m) {
    uint8_t* random = fx_timeline_random(w, kFxSparkBlowWorkSize);
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c);
    // Replaces the height found for the target, so the blow sits at 15 however high the target is;
    // only x and z follow it.
    c.y = kBlowHeight;

    fx_ray_burst_arm(&w->rays,
                     {.life = 24,
                      .tip = {64, 0, 128, 0},
                      .centre = {128, 128, 128, 192},
                      .rays = 60,
                      .rise = m.ray_rise,
                      .reach = m.ray_reach,
                      .half_width = 0.5f,
                      .spin = {0.0f, 0.0314159f, 0.0f}},
                     random, c);

    fx_ring_clear_arm(&w->rings[0], {.life = 24, .band = m.ring_band, .radius = 2.0f, .width = 2.0f, .growth = 1.2f},
                      c);
    fx_ring_pool_arm(&w->rings[1], 2,
                     {.life = m.flash_life,
                      .delay = m.flash_delay,
                      .band = {0, 0, 0, 0},
                      .radius = m.flash_radius,
                      .width = 0.0f,
                      .growth = 0.0f},
                     c);

    // Multiplying by the facing mirrors the line when the facing changes sign.
    const float tilt = w->head.facing * m.tilt;
    Mtx turn;
    const Vec angles = {0.0f, 0.0f, tilt};
    mtx_euler_rotation(turn, &angles);
    for (int32_t j = 0; j < kSparks; ++j) {
        FxSpinSprite* s = fx_pool_take(w->sprites, kSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        // A random byte shifted right by four gives 0 to 15, so the delay is 8 to 23; a byte of
        // 200 gives 12 + 8 = 20.
        s->delay = static_cast<uint8_t>(((fx_rand() & 0xFF) >> 4) + 8);
        s->life = s->total = 24;
        s->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        s->texture = w->tex[1];
        s->blend = 1;
        s->colour = {192, 64, 32, 128};
        s->size = 1.4f;
        s->growth = -0.05f;
        s->position = c;
        s->position.x += fx_rnd_spread(280, 0.0f);
        s->position.z += fx_rnd_spread(280, 0.0f);
        // Sparks 0 to 59 are biased up the line and 60 to 119 down it.
        const Vec up = {0.0f, fx_rnd_spread(240, j < kSparks / 2 ? 1.4f : -1.4f), 0.0f};
        mtx_mult_vec(turn, &up, &s->velocity);
    }

    FxCrossColumns& col = w->columns;
    // Clearing has to come before the link and the field writes, since it would wipe them.
    std::memset(&col, 0, sizeof col);
    col.life = col.total = 28;
    col.texture = w->tex[2];
    col.count = 40;
    col.first = fx_rnd_byte();
    col.cell = 12;
    fx_cross_columns_link(&col, random);
    col.rise = 3.0f;
    col.spread = 2.5f;
    col.half_width = 0.3f;
    col.colour = {64, 96, 128, 128};
    col.position = c;
    col.turn = {0.0f, 0.0f, tilt};

    fx_point_light_arm(fx_timeline_light(w, kFxSparkBlowWorkSize), 30, 0, 0, m.light_colour, 3.5f, c);
}

// Arming precedes the updates, so a set gets its first update on the frame it is armed. The end
// test comes before both, so a blow_frame equal to or later than end_frame would never strike or
// report a hit.
int32_t tick(Work* w, const FxSparkBlowModule& m) {
    const int32_t frame = fx_timeline_frame(&w->head);
    if (frame == m.end_frame) return kFxTimelineFinished;
    if (frame == kTrailFrame) arm_trail(w, m);
    if (frame == m.blow_frame) blow(w, m);
    fx_point_light_update(fx_timeline_light(w, kFxSparkBlowWorkSize));
    fx_ground_burst_tick(&w->ground, frame + 1, FxEaseAngle::pi_age_over_life);
    fx_spin_sprites_tick(w->sprites, kSprites, FxEaseAngle::pi_age_over_life);
    fx_trail_tick(w->trails, 1, FxSplineSum::linear_term_first);
    fx_ring_pool_tick(w->rings, kRings);
    fx_ray_burst_tick(&w->rays, 1);
    fx_cross_columns_tick(&w->columns, 1);
    return frame == m.blow_frame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

int32_t fx_spark_blow_main(void* work, int32_t command, const FxSparkBlowModule& m) {
    auto* w = static_cast<Work*>(work);
    switch (fx_timeline_command(command)) {
        case FxTimelineCmd::finish:
            return kFxTimelineFinished;
        case FxTimelineCmd::tick:
            return tick(w, m);
        case FxTimelineCmd::start:
            start(w, m);
            return kFxTimelineGoOn;
    }
    // A command that matches none of the three cases ends the effect.
    return kFxTimelineFinished;
}
