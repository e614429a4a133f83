/*
 * Runs a timed attack effect inside one work block that the caller supplies. The start command
 * hands the block to fx_timeline_start; each tick then takes its frame number from the block's
 * head and compares it with the module's frames to decide whether to set up, gather, burst or thin
 * the echo. Those steps only fill or change records in the block's pools, and the tick calls that
 * follow run over the pools, so what a step arms is taken up in the same tick. Gathering and the
 * burst share one spark pool, so slots held by one are not there for the other.
 */
#include "port/core/src/game/fxkit/fx_gather_burst.h"

#include <cstring>

#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_zoom_echo.h"

namespace {

constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr int32_t kSparks = 180;
constexpr int32_t kHalos = 3;
constexpr int32_t kStreaks = 4;
constexpr int32_t kEchoes = 2;
constexpr int32_t kBurstSparks = 100;

constexpr int32_t kLightPoint = 0;
constexpr int32_t kSourcePoints[2] = {1, 2};
constexpr int32_t kTargetPoint = 3;
constexpr int32_t kSetUpFrame = 1;
constexpr int32_t kRampLast = 16;  // odd frames up to here thicken the echo
constexpr float kSteps = 15.0f;    // a spark sits on one of 16 points of its line
constexpr float kBurstHeight = 18.0f;
constexpr float kLightReach = 3.5f;
constexpr uint8_t kBlendAdd = 1;
constexpr FxRgba kGrey = {0xC0, 0xC0, 0xC0, 0xC0};

// All the state this code keeps between ticks, laid over the memory the caller passes to the main
// function.
struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxRing halos[kHalos];
    FxRayBurst rays;
    FxStreakBurst streaks[kStreaks];
    FxZoomEcho echoes[kEchoes];
    Vec to_pos;
    Vec from_pos;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// The start command passes this constant on as the block's size, so a member added or resized
// above needs the constant changed with it.
static_assert(sizeof(Work) == kFxGatherBurstWorkSize);

// Arms echo 0 and the light on the first frame. It has to come before the ramp step of the same
// tick: it sets layers to 0 and the ramp then raises it to 1.
void set_up(Work* w, const FxGatherBurstModule& m) {
    FxZoomEcho& e = w->echoes[0];
    e.life = e.life_length = m.echo_life;
    e.delay = 0;
    e.flags = 0;
    e.layers = 0;
    e.blend = kBlendAdd;
    e.mask = w->head.owner;
    e.zoom_step = 0.01f;
    e.colour = {0x80, 0x80, 0x80, 0x20};
    fx_point_light_arm(&w->light, m.light_life, 0, kFxLightFollow, m.light_colour, kLightReach, w->to_pos);
    w->light.point = kLightPoint;
    w->light.mask = w->head.owner;
}

// Writes the fields one by one without clearing the record first, so a field not named here keeps
// what the slot held.
void arm_halo(FxRing* r, uint8_t life, uint8_t delay, uint8_t flags, FxRgba band, FxRgba centre, float radius,
              float width, float growth, const Vec& c) {
    r->life = r->life0 = life;
    r->delay = delay;
    r->flags = flags;
    r->band = band;
    r->centre = centre;
    r->segments = 9;
    r->radius = radius;
    r->width = width;
    r->growth = growth;
    r->position = c;
}

void burst(Work* w, const FxGatherBurstModule& m) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c);
    // Replaces the height of the target's centre, so the burst sits at 18 wherever the target is
    // vertically.
    c.y = kBurstHeight;

    fx_ray_burst_arm(&w->rays,
                     {.life = 24,
                      .flags = kFxRaysCompareAlways,
                      .tip = m.ray_tip,
                      .centre = {0x80, 0x80, 0x80, 0xC0},
                      .rays = 60,
                      .reach = m.ray_length,
                      .half_width = 1.0f,
                      .spin = {0.0f, 0.0349065848f, 0.0f}},
                     w->random, c);

    arm_halo(&w->halos[0], m.halo_life, 0, m.halo_flags, m.halo_band, m.halo_centre, 2.2f, 2.0f, m.halo_growth, c);
    // Halo 0 was written directly, whatever it held. The search starts at slot 1 so that the flash
    // cannot land on top of it.
    FxRing* flash = fx_pool_take(&w->halos[1], kHalos - 1);
    if (flash != nullptr) arm_halo(flash, 8, 1, kFxRingOnTop, {0, 0, 0, 0}, kGrey, 45.0f, 0.0f, 0.0f, c);

    // The bursts get delays 0, 1, 2 and 3, which staggers them instead of showing four at once.
    for (int32_t k = 0; k < kStreaks; ++k) {
        FxStreakBurst* s = fx_pool_take(w->streaks, kStreaks);
        if (s == nullptr) continue;
        fx_streak_burst_fill(s,
                             {.life = 28,
                              .delay = static_cast<uint8_t>(k),
                              .life_length = 28,
                              .flags = kFxStreakCompareAlways,
                              .texture = w->tex[1],
                              .head_color = {0xC0, 0x70, 0x40, 0xA0},
                              .tail_color = {0xC0, 0x70, 0x40, 0x60},
                              .count = 30,
                              .first = fx_rnd_byte(),
                              .cell = 0,
                              .lag = 12,
                              .length = 1.6f,
                              .half_width = 1.0f,
                              .width_growth = 0.0f,
                              .pos = c},
                             w->random);
    }

    // Asks for 100 of the pool's 180 slots. Gathering sparks may still hold some, and a burst
    // spark that finds no slot is dropped.
    for (int32_t i = 0; i < kBurstSparks; ++i) {
        FxSprite* s = fx_pool_take(w->sparks, kSparks);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->delay = static_cast<uint8_t>(fx_rnd_byte() & 0x0F);
        s->life = s->life0 = 36;
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = w->tex[1];
        s->colour = m.spark_colour;
        s->blend = kBlendAdd;
        s->size = 1.5f;
        s->growth = -0.03f;
        s->gravity = -0.03f;
        s->position = c;
        s->velocity.x = fx_rnd_spread(190, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.3f);
        s->velocity.z = fx_rnd_spread(190, 0.0f);
    }
}

// Renews the target place on each call, then scatters sparks over the lines from both source
// points. A spark is set down somewhere on its line; its velocity is a random spread per axis and
// is not aimed at the target.
void gather(Work* w, const FxGatherBurstModule& m, int32_t frame) {
    if (m.to_point) {
        fx_point_query(w->head.owner, kTargetPoint, &w->to_pos);
    } else {
        fx_mask_position(w->head.owner, &w->to_pos);
    }
    // Both ends of the busy range count: with 10 and 12, frames 10, 11 and 12 use busy_sparks. The
    // number is per source point, so a call asks for twice as many.
    const int32_t count = frame >= m.busy_first && frame <= m.busy_last ? m.busy_sparks : m.sparks;
    for (int32_t p : kSourcePoints) {
        fx_point_query(w->head.owner, p, &w->from_pos);
        const Vec& a = w->from_pos;
        // One fifteenth of the way, so that t from 0 to 15 covers both ends. From x = 0 to x = 30
        // the step is 2: t = 5 gives 10 and t = 15 gives 30.
        const Vec step = {(w->to_pos.x - a.x) / kSteps, (w->to_pos.y - a.y) / kSteps, (w->to_pos.z - a.z) / kSteps};
        for (int32_t i = 0; i < count; ++i) {
            FxSprite* s = fx_pool_take(w->sparks, kSparks);
            if (s == nullptr) continue;
            std::memset(s, 0, sizeof(*s));
            // A life of 12 to 19.
            s->life = s->life0 = static_cast<uint8_t>((fx_rnd_byte() & 7) + 12);
            s->flags = kFxSpriteNoFade;
            s->texture = w->tex[1];
            s->colour = m.spark_colour;
            s->blend = kBlendAdd;
            s->size = m.spark_size;
            s->growth = -0.03f;
            const float t = static_cast<float>(fx_rnd_byte() & 15);
            s->position = {a.x + t * step.x, a.y + t * step.y, a.z + t * step.z};
            s->velocity.x = fx_rnd_spread(50, 0.0f);
            s->velocity.y = fx_rnd_spread(50, 0.0f);
            s->velocity.z = fx_rnd_spread(50, 0.0f);
        }
    }
}

int32_t tick(Work* w, const FxGatherBurstModule& m) {
    const int32_t frame = fx_timeline_frame(&w->head) + 1;
    // Tested before anything else, so the end frame draws nothing, and a burst_frame equal to
    // end_frame would never fire.
    if (frame == m.end_frame) return kFxTimelineFinished;
    if (frame == kSetUpFrame) set_up(w, m);
    if (frame == m.burst_frame) burst(w, m);
    const bool odd = (frame & 1) != 0;
    FxZoomEcho& e = w->echoes[0];
    // Frames 1, 3 and so on to 15 add eight layers in all. The branches exclude one another: an
    // even frame during the ramp gathers only through the last one, and an odd fade frame does not
    // gather even when gather_last is still ahead.
    if (odd && frame >= 1 && frame <= kRampLast) {
        ++e.layers;
        gather(w, m, frame);
    } else if (odd && frame >= m.fade_first && frame <= m.fade_last) {
        --e.layers;
    } else if (frame <= m.gather_last) {
        gather(w, m, frame);
    }
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_sprite_pool_tick(w->sparks, kSparks);
    fx_zoom_echo_tick(w->echoes, kEchoes);
    fx_ring_pool_tick(w->halos, kHalos);
    fx_ray_burst_tick(&w->rays, 1);
    fx_streak_burst_tick(w->streaks, kStreaks);
    return frame == m.burst_frame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

// Start only prepares the block; the set-up waits for the tick that counts as frame 1. Finish
// leaves the block untouched, and a command with no case of its own gets the same answer from the
// last return.
int32_t fx_gather_burst_main(void* work, int32_t command, const FxGatherBurstModule& m) {
    auto* w = static_cast<Work*>(work);
    switch (fx_timeline_command(command)) {
        case FxTimelineCmd::finish:
            return kFxTimelineFinished;
        case FxTimelineCmd::tick:
            return tick(w, m);
        case FxTimelineCmd::start: {
            const FxTimelineDesc desc = {kFxGatherBurstWorkSize, kTextures, kTextureCount, m.points, m.point_count};
            fx_timeline_start(work, desc);
            return kFxTimelineGoOn;
        }
    }
    return kFxTimelineFinished;
}
