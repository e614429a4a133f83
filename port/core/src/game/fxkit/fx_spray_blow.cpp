/*
 * Plays a timed blow out of one work record, driven by start, tick and finish commands. parts_of
 * turns the record into typed pointers on every command, start prepares the head and the two dust
 * triggers, and tick counts frames, arms the pools when a blow falls due and then moves them on.
 * Arming comes before the pool updates, so what a blow takes is already updated in that same tick.
 * Owner and target are read through masks kept in the head.
 */
#include "port/core/src/game/fxkit/fx_spray_blow.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kTextures[kFxRisingSprayBlowTextures] = {43, 38, 45, 54};
constexpr int32_t kSparkTexture = 1;  // the texture word of 38
constexpr float kSprayReach = 0.8f;
constexpr uint8_t kSprayStreaks = 35;
constexpr uint8_t kSprayTail = 6;
constexpr uint8_t kLightLife = 18;
constexpr uint8_t kLightDelay = 3;
constexpr FxRgba kLightColour = {255, 128, 144, 255};
constexpr float kLightDistance = 4.0f;
constexpr FxRgba kDiscWhite = {192, 192, 192, 192};

// The pools lie one after another behind the head and its texture words.
struct Parts {
    FxTimelineHead* head;
    uint32_t* tex;
    FxSprite* sparks;
    FxRing* discs;
    FxRayBurst* rays;
    FxRisingSpray* sprays;
    FxGroundBurst* burst;
    FxPointLight* light;
    uint8_t* random;
};

// Walks forward through the record, each pool beginning where the one before it ends. m.sparks and
// m.sprays shift whatever lies behind them, so they must be the counts that work_size was reckoned
// from and must stay the same from start to the last tick. The light and the random bytes are
// located through work_size instead.
Parts parts_of(void* work, const FxSprayBlowModule& m) {
    auto* p = static_cast<uint8_t*>(work);
    Parts out;
    out.head = reinterpret_cast<FxTimelineHead*>(p);
    out.tex = fx_timeline_textures(work);
    out.sparks = reinterpret_cast<FxSprite*>(out.tex + kFxRisingSprayBlowTextures);
    out.discs = reinterpret_cast<FxRing*>(out.sparks + m.sparks);
    out.rays = reinterpret_cast<FxRayBurst*>(out.discs + kFxRisingSprayBlowDiscs);
    out.sprays = reinterpret_cast<FxRisingSpray*>(out.rays + kFxRisingSprayBlowRays);
    out.burst = reinterpret_cast<FxGroundBurst*>(out.sprays + m.sprays);
    out.light = fx_timeline_light(work, m.work_size);
    out.random = fx_timeline_random(work, m.work_size);
    return out;
}

void start(const Parts& w, const FxSprayBlowModule& m) {
    const FxTimelineDesc desc = {m.work_size, kTextures, kFxRisingSprayBlowTextures, m.points, m.point_count};
    // Runs before the burst is filled, because owner and facing are then copied out of the head.
    fx_timeline_start(w.head, desc);
    FxGroundBurst& g = *w.burst;
    g.kind = static_cast<uint32_t>(fx_arena());
    g.mask = w.head->owner;
    g.facing = w.head->facing;
    for (int i = 0; i < 2; ++i) {
        g.trigger_frame[i] = m.dust_ticks[i];
        g.style[i] = m.dust_kinds[i];
    }
}

void sprays(const Parts& w, const FxSprayBlowModule& m, const Vec& c, float turn) {
    // One spray per aim. When the pool yields no record that aim is dropped and the blow carries
    // on with the others.
    for (int32_t i = 0; i < m.aim_count; ++i) {
        FxRisingSpray* s = fx_pool_take(w.sprays, m.sprays);
        if (s == nullptr) continue;
        const FxSprayAim& aim = m.aims[i];
        s->life = s->full_life = m.spray_life;
        s->delay = aim.delay;
        s->flags = kFxRisingSprayHalfUp | kFxRisingSprayCompareAlways;
        // m.spray_texture must be 0 to 3, an index into the record's four texture words, not a
        // texture number from kTextures.
        s->texture = w.tex[m.spray_texture];
        fx_rising_spray_link(s, w.random);
        s->head_color = m.spray_head;
        s->tail_color = m.spray_tail;
        s->count = kSprayStreaks;
        s->first_byte = fx_rnd_byte();
        s->atlas_cell = m.spray_cell;
        s->tail_frames = kSprayTail;
        s->reach = kSprayReach;
        s->v_scale = m.spray_rise;
        s->half_width = 1.0f;
        s->width_step = 0.0f;
        s->pos = c;
        Vec p = {0.0f, 0.0f, 0.0f}, q = {0.0f, 0.0f, 0.0f};
        fx_mask_position(w.head->owner, &p);
        fx_mask_position(w.head->target, &q);
        // The axis runs from the target to the owner. Any choice but full drops the height
        // difference, so the fan stays level even when the two stand at different heights.
        const float dy = m.axis == FxSprayAxis::full ? p.y - q.y : 0.0f;
        s->rot = fx_aim_up_axis({p.x - q.x, dy, p.z - q.z});
        // The aim's own angles go on top of the axis found above, so this must follow the
        // assignment to rot. The blow's turn swings the whole fan without changing its spread.
        s->rot.x += aim.tilt;
        s->rot.y += aim.turn + turn;
    }
}

void discs(const Parts& w, const FxSprayBlowModule& m, const Vec& c) {
    // The flash: a wide disc that neither grows nor has a band, since band, width and growth are
    // zero. The second disc starts small and grows. Either is left out alone if no record is free.
    if (FxRing* d = fx_pool_take(w.discs, kFxRisingSprayBlowDiscs)) {
        d->life = d->life0 = m.flash_life;
        d->delay = 0;
        d->flags = kFxRingOnTop;
        d->band = {0, 0, 0, 0};
        d->centre = kDiscWhite;
        d->segments = 9;
        d->radius = 40.0f;
        d->width = 0.0f;
        d->growth = 0.0f;
        d->position = c;
    }
    if (FxRing* d = fx_pool_take(w.discs, kFxRisingSprayBlowDiscs)) {
        d->life = d->life0 = 26;
        d->delay = 0;
        d->flags = 0;
        d->band = {64, 0, 128, 0};
        d->centre = kDiscWhite;
        d->segments = 9;
        d->radius = 2.0f;
        d->width = 2.0f;
        d->growth = 1.2f;
        d->position = c;
    }
}

void sparks(const Parts& w, const FxSprayBlowModule& m, const Vec& c) {
    for (int32_t i = 0; i < m.blow_sparks; ++i) {
        FxSprite* s = fx_pool_take(w.sparks, m.sparks);
        if (s == nullptr) continue;
        s->life = s->life0 = 32;
        // Gives 0 to 15 ticks of delay, so the sparks do not all leave at once. The pool does not
        // age a waiting sprite, so a spark with delay 15 and life 32 is gone 47 ticks after the
        // blow.
        s->delay = static_cast<uint8_t>((fx_rand() >> 4) & 15);
        s->flags = kFxSpriteBounce;
        s->texture = w.tex[kSparkTexture];
        s->colour = m.spark_colour;
        s->blend = kFxBlendAdd;
        s->cell = 0;
        s->size = m.spark_size;
        s->growth = m.spark_size_step;
        s->gravity = -0.06f;
        s->position = c;
        s->velocity.x = fx_rnd_spread(190, 0.0f);
        s->velocity.y = fx_rnd_spread(220, m.spark_lift);
        s->velocity.z = fx_rnd_spread(190, 0.0f);
    }
}

void rays(const Parts& w, const FxSprayBlowModule& m, const Vec& c) {
    fx_ray_burst_pool_arm(w.rays, kFxRisingSprayBlowRays,
                          {.life = 24,
                           .flags = m.ray_flags,
                           .tip = m.ray_tip,
                           .centre = {128, 128, 128, 192},
                           .rays = 60,
                           .rise = 1.3f,
                           .reach = 2.0f,
                           .half_width = 0.7f,
                           .spin = {0.0f, 0.031415924f, 0.0f}},
                          w.random, c);
}

void blow(const Parts& w, const FxSprayBlowModule& m, float turn) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w.head->target, &c);
    // Only x and z come from the target; the height is the module's, whatever the target is doing.
    c.y = m.height;
    sprays(w, m, c, turn);
    discs(w, m, c);
    sparks(w, m, c);
    rays(w, m, c);
    // There is a single light record, so a second blow arms the same one again.
    fx_point_light_arm(w.light, kLightLife, kLightDelay, 0, kLightColour, kLightDistance, c);
}

int32_t tick(const Parts& w, const FxSprayBlowModule& m) {
    const int32_t c = fx_timeline_frame(w.head) + 1;
    // Tested before the blows, so a blow set on end_tick never strikes, and the pools get no
    // update on that tick.
    if (c == m.end_tick) return kFxTimelineFinished;
    bool hit = false;
    // m.blows may be at most 2, the length of blow_ticks and blow_turns. Two blows on the same
    // tick are both armed but report one hit.
    for (int32_t i = 0; i < m.blows; ++i) {
        if (c != m.blow_ticks[i]) continue;
        blow(w, m, m.blow_turns[i]);
        hit = true;
    }
    fx_point_light_update(w.light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(w.burst, c, FxEaseAngle::degrees_of_life);
    fx_ring_pool_tick(w.discs, kFxRisingSprayBlowDiscs);
    fx_ray_burst_tick(w.rays, kFxRisingSprayBlowRays);
    fx_rising_sprays_tick(w.sprays, m.sprays);
    fx_sprite_pool_tick(w.sparks, m.sparks);
    return hit ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

int32_t fx_spray_blow_main(void* work, int32_t command, const FxSprayBlowModule& m) {
    // The pointers are worked out afresh on each call and never stored, so the record itself holds
    // all the state between ticks.
    const Parts w = parts_of(work, m);
    switch (fx_timeline_command(command)) {
    case FxTimelineCmd::finish:
        return kFxTimelineFinished;
    case FxTimelineCmd::start:
        start(w, m);
        return kFxTimelineGoOn;
    case FxTimelineCmd::tick:
        break;
    }
    return tick(w, m);
}
