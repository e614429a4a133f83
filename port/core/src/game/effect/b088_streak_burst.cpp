// b088: streaks leave the attacker along a sagging, spreading path past the
// target while embers rise around the attacker; at the target clusters swell,
// rings expand and rays shoot out. The overlay level is held at 1 meanwhile.
#include <cstddef>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_ring_burst.h"
#include "port/core/src/game/fxkit/fx_spray_streaks.h"
#include "port/core/src/game/fxkit/fx_sprite_pairs.h"

namespace {

// Runs two independent parts in one work block: a spray of streaks and embers, computed and
// stepped here, and a burst handled by shared code. Progress values run from negative, a delay, up
// to 0x4000, and restart with the overshoot kept until the fade. spray_update places, draws and
// then steps the items, while b088_main moves the phases forward by frame number after that
// update. A phase change therefore takes effect in the next update. The effect ends only when both
// parts have reached their ended phase.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kStreaks = 128;
constexpr int32_t kEmbers = 48;
constexpr int32_t kOwnerPoints = 3;
constexpr float kActorRaise = 4.0f;
constexpr float kRise = 15.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kOverlayLevel = 1;
constexpr int32_t kBurstFrom = 48;
constexpr int32_t kGatherFrom = 21, kFlyingFrom = 22, kStopEmbersFrom = 160, kFadeFrom = 165, kBurstFadeFrom = 185;
constexpr int32_t kTextures[3] = {46, 18, 40};
constexpr int32_t kJoints[kOwnerPoints] = {24, 25, 26};
constexpr BurstColours kBurstColours = {
    .ring_mid = {0x80, 0x50, 0x20},
    .ring_edge = {0x80, 0x50, 0x20},
    .ray_inner = {0x80, 0x40, 0x00},
    .ray_outer = {0xFF, 0x40, 0x20},
    .light = {0xFF, 0x20, 0x00},
};

// The phases are compared with < and >=, so their numeric order matters. b088_main makes the timed
// steps; kArrived and kEnded are set in spray_update, from the state of the items.
enum SprayPhase : int32_t {
    kWaiting = 0,
    kReady = 1,
    kFlying = 2,
    kArrived = 4,
    kEmbersStop = kEffectPhaseFadeMiddle,
    kFading = kEffectPhaseFadeLast,
    kEnded = kEffectPhaseEnded,
};

struct SprayPart {
    uint32_t tex_streak, tex_glow, tex_ember;
    int32_t count;
    int32_t phase;
    float drop;        // the depth of the streaks' sag
    float near_depth;  // nearer streaks are not drawn
    // The end points of a streak are fixed once its progress is above zero, so a streak under way
    // does not bend after a moving attacker or target.
    Vec streak_from[kStreaks], streak_to[kStreaks];
    int32_t streak_t[kStreaks];
    int32_t streak_rate, streak_rate_var;
    float spread_grow, spread_base;
    float size_grow, size_base;
    FxStreakStrip strip;
    FxRgba streak_color;
    Vec ember_at[kEmbers];
    int32_t ember_t[kEmbers];
    int32_t ember_rate;
    uint16_t ember_scatter[kEmbers];
    float ember_rise_grow, ember_scatter_radius, ember_size_base;
    FxRgba ember_color[2];  // rising, scattering; the first alpha is every ember's
    FxRgba glow_color;
    FxSprayLight light;
};

struct Work {
    EffectWorkHeader header;
    SprayPart spray;
    BurstPart burst;
};
static_assert(offsetof(Work, spray) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

// Filled anew in each update and not cleared first. The placing functions write all entries, but
// rise is only read by them and has to be set by the caller.
struct Scratch {
    Vec streak_at[kStreaks];
    float streak_size[kStreaks];
    uint8_t streak_alpha[kStreaks];
    Vec ember_at[kEmbers];
    float ember_size[kEmbers];
    FxRgba ember_colour[kEmbers], glow_colour[kEmbers];
    float rise;
};

bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }
float fabs_(float v) { return v < 0.0f ? -v : v; }

void init(SprayPart* s) {
    std::memset(s, 0, sizeof(*s));
    uint32_t handles[3];
    fx_textures_take(handles, kTextures, 3);
    s->tex_streak = handles[0], s->tex_glow = handles[1], s->tex_ember = handles[2];
    s->drop = 10.0f, s->near_depth = 20.0f;
    // Streak j starts 128 * j behind, so at about 547 per update a new one leaves roughly every
    // fourth update and the last waits about 30.
    for (int32_t j = 0; j < kStreaks; ++j) s->streak_t[j] = -128 * j;
    s->streak_rate = 547, s->streak_rate_var = 10;
    s->spread_grow = 10.0f, s->spread_base = 0.2f;
    s->size_grow = 16.0f, s->size_base = 3.0f;
    s->strip = {.tex_w = 128, .tex_h = 64, .u_base = 0, .v_base = 0, .u_step = 32, .v_span = 64};
    s->streak_color = {0x80, 0x40, 0x80, 0x40};
    // Spreads the 48 embers evenly over one full run, about 341 apart. At 336 per update that is
    // close to one new ember per update.
    for (int32_t k = 0; k < kEmbers; ++k) s->ember_t[k] = -(k * kFull / kEmbers);
    s->ember_rate = 336;
    s->ember_rise_grow = 4.0f, s->ember_scatter_radius = 8.0f, s->ember_size_base = 4.0f;
    s->ember_color[0] = s->ember_color[1] = {0x80, 0x70, 0x60, 0x08};
    s->glow_color = {0xB0, 0x30, 0x00, 0x80};
    s->light = {
        .level = 0, .slot = kFxLightSlot, .flags = 4, .colour = {0xFF, 0x20, 0x00}, .position = {0.0f, 0.0f, 0.0f}};
}

void streaks_place(const EffectWorkHeader* h, SprayPart* s, Scratch* out) {
    const FxSagStreakLook look = {.spread_grow = s->spread_grow,
                                  .spread_base = s->spread_base,
                                  .push_x = 9095,
                                  .push_y = 26771,
                                  .drop = s->drop,
                                  .size_grow = s->size_grow,
                                  .size_base = s->size_base,
                                  .wobble = 0.5f,
                                  .wobble_of = s->size_base,
                                  .alpha = s->streak_color.a};
    for (int32_t j = 0; j < kStreaks; ++j) {
        int32_t v = s->streak_t[j];
        // A streak that has not left yet follows attacker and target in each update. v is a
        // clamped copy; the stored progress keeps its delay.
        if (v <= 0) {
            s->streak_from[j] = h->actor_point;
            s->streak_to[j] = h->target_point0;
            v = 0;
        } else if (v > kFull) {
            v = kFull;
        }
        const FxSagStreak streak = fx_sag_streak_place(s->streak_from[j], s->streak_to[j], v, j, look);
        out->streak_at[j] = streak.at;
        out->streak_size[j] = streak.size;
        out->streak_alpha[j] = streak.alpha;
    }
}

void embers_place(const EffectWorkHeader* h, SprayPart* s, Scratch* out) {
    for (int32_t k = 0; k < kEmbers; ++k) {
        int32_t v = s->ember_t[k];
        // Outside its run, an ember is tied to the attacker. Exactly kFull is not included, so an
        // ember stopped there keeps its place.
        if (v <= 0 || v > kFull) {
            s->ember_at[k] = h->actor_point;
            v = v <= 0 ? 0 : kFull;
        }
        Vec offset;
        float spread;
        const bool scatter = s->ember_scatter[k] != 0;
        if (scatter) {
            // Scattering embers go out from the anchor along a direction fixed by the index, and
            // the sine brings them to the full radius of 8 at the end of the run. The others go
            // straight up, by as much as 15.
            const float r = fx_sin16(v) * s->ember_scatter_radius;
            const int64_t a2 = 39011 + int64_t{9048} * k, a3 = 25430 + int64_t{21336} * k;
            offset = {fx_sin16(a3 - 0x4000) * fx_sin16(a2 - 0x4000) * r, fx_sin16(a2) * r,
                      fx_sin16(a3) * fx_sin16(a2 - 0x4000) * r};
            spread = s->ember_scatter_radius;
        } else {
            offset = {0.0f, fx_sin16(v) * out->rise, 0.0f};
            spread = s->ember_rise_grow;
        }
        const Vec& at = s->ember_at[k];
        out->ember_at[k] = {at.x + offset.x, at.y + offset.y, at.z + offset.z};
        // The size grows in line with progress, from 4 to between 8 and 8.8 for a rising ember and
        // to between 12 and 13.6 for a scattering one.
        out->ember_size[k] = (fabs_(fx_sin16(int64_t{12904} * k) * 0.2f * spread) + spread) * static_cast<float>(v) /
                                 kFullF + s->ember_size_base;
        const uint8_t ea = s->ember_color[0].a, ga = s->glow_color.a;
        // Both alphas hold until half the run and then fall to 0. At 0x3000 the glow's 128 becomes
        // 128 * 4096 >> 13 = 64 and the ember's 8 becomes 4.
        const uint8_t ember_alpha = v < 0x2000 ? ea : static_cast<uint8_t>((ea * (kFull - v)) >> 13);
        const uint8_t glow_alpha = v < 0x2000 ? ga : static_cast<uint8_t>((ga * (kFull - v)) >> 13);
        const FxRgba& c = s->ember_color[scatter ? 1 : 0];
        out->ember_colour[k] = {c.r, c.g, c.b, ember_alpha};
        out->glow_colour[k] = {s->glow_color.r, s->glow_color.g, s->glow_color.b, glow_alpha};
    }
}

void streaks_draw(const EffectWorkHeader* h, const SprayPart* s, const Scratch& in) {
    // A missing texture leaves the prim without one; it is queued all the same.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(s->tex_streak), kBlendAdd);
    for (int32_t j = 0; j < kStreaks; ++j) {
        // Leaves out streaks that are still delayed and those stopped at kFull.
        if (!shown(s->streak_t[j])) continue;
        // One quad is used for the whole loop, so its texture cell, colour and corners all have to
        // be set again before it is queued. The strip is 128 wide in steps of 32, which is room
        // for four cells.
        fx_streak_strip_frame(&q, s->strip, s->count, j);
        const FxRgba colour = {s->streak_color.r, s->streak_color.g, s->streak_color.b, in.streak_alpha[j]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&in.streak_at[j], h->view, &c, &depth);
        fx_sprite_corners(&q, c, in.streak_size[j], int64_t{52995} * j - int64_t{135055} * (j / 5) - 0x2000);
        if (depth > s->near_depth) fx_host().prim_add(&q, fx_bucket(depth));
    }
}

// The embers' lives; the number that ran out in this update.
int32_t embers_step(const EffectWorkHeader* h, SprayPart* s) {
    int32_t done = 0;
    const int32_t phase = s->phase;
    for (int32_t k = 0; k < kEmbers; ++k) {
        int32_t& v = s->ember_t[k];
        // Once the streaks fly, embers still in their delay are switched to scattering. One that
        // is already rising finishes its rise and switches at its restart below. In the fade, the
        // delayed ones jump to the end.
        if (phase >= kFlying && v < 0) {
            s->ember_scatter[k] = 1;
            if (phase == kFading) v = kFull;
        }
        v += s->ember_rate;
        if (v < kFull) continue;
        // A stopped ember is counted in each update: the rate lifts it over kFull again and it is
        // set back. That is how the count can reach all 48 in a single update.
        if (phase >= kEmbersStop) {
            v = kFull;
            ++done;
        } else {
            // Ember 0 passes the end at 49 * 336 = 16464 and goes on from 80. Since that is above
            // zero, embers_place would not renew its anchor, so it is renewed here.
            v -= kFull;
            s->ember_at[k] = h->actor_point;
            if (phase >= kFlying) s->ember_scatter[k] = 1;
        }
    }
    return done;
}

void spray_update(EffectWorkHeader* h, SprayPart* s) {
    Scratch scratch;
    // Must be set before embers_place, which scales the height of the rising embers by it.
    scratch.rise = kRise;
    streaks_place(h, s, &scratch);
    embers_place(h, s, &scratch);
    streaks_draw(h, s, scratch);
    fx_sprite_pairs_draw(h->view, {.positions = scratch.ember_at, .sizes = scratch.ember_size,
                                   .counters = s->ember_t, .count = kEmbers, .colours = scratch.ember_colour,
                                   .glow_colours = scratch.glow_colour, .glow_points = nullptr,
                                   .glow_factor = 1.2f, .glow_depth_bias = 2.0f, .turn_step = 43267,
                                   .turn_skip = 24975, .turn_every = 5, .sprite_tex = s->tex_ember,
                                   .glow_tex = s->tex_glow, .sprite_blend = kBlendAdd, .glow_blend = kBlendAdd});
    fx_spray_light(&s->light, s->phase, h->actor_point);
    const int32_t embers_done = embers_step(h, s);
    bool hit = false;
    int32_t done = 0;
    if (s->phase >= kFlying) {
        for (int32_t j = 0; j < kStreaks; ++j) {
            int32_t& v = s->streak_t[j];
            // True for 0x3000 to 0x3FFF, the last quarter of the run; a negative value keeps its
            // high bits and fails. Steps are at most 557, so a streak cannot jump over these 4096.
            // Streak 0 moves by exactly 547 and is inside after 23 steps, at 12581.
            if ((v & ~0xFFF) == 0x3000) {
                hit = true;
                if (s->phase == kFlying) s->phase = kArrived;
            } else if (s->phase >= kFading && v < 0) {
                v = kFull;
                ++done;
                continue;
            }
            // The speed varies by up to 10 either way, fixed by the index, so the streaks drift
            // out of their even spacing.
            const float step = fx_sin16(int64_t{13669} * j) * static_cast<float>(s->streak_rate_var) +
                               static_cast<float>(s->streak_rate);
            v = fx_trunc(step + static_cast<float>(v));
            if (v < kFull) continue;
            // Streaks go on restarting while the embers are already stopping; only the fade holds
            // them. A held streak passes kFull again in each update and is counted again, as with
            // the embers.
            if (s->phase > kEmbersStop) {
                v = kFull;
                ++done;
            } else {
                v -= kFull;
                // The overshoot usually leaves v above zero, where streaks_place does not refresh
                // the end points, so they are taken here.
                s->streak_from[j] = h->actor_point;
                s->streak_to[j] = h->target_point0;
            }
        }
    }
    ++s->count;
    if (hit) h->hit = 1;
    // Both counts must be complete in the same update. hit may still be set from earlier updates,
    // so it is cleared together with the end.
    if (embers_done == kEmbers && done == kStreaks) {
        s->phase = kEnded;
        h->hit = 0;
    }
}

}  // namespace

extern const uint32_t b088_work_size = 780;

void b088_prolog() {}

void b088_epilog() {
    // Undoes the level that b088_main sets on each tick; without this it would stay at 1 after the
    // effect.
    fx_host().set_overlay_level(0);
    fx_release_lights(2);
}

int32_t b088_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    SprayPart* spray = &w->spray;
    BurstPart* burst = &w->burst;
    if (command >= 0) {
        init(spray);
        fx_burst_init(burst, kBurstSmall, kBurstColours);
        fx_frame_start(h);
        fx_frame_bind(kJoints, kOwnerPoints);
        return kFxGoOn;
    }
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    fx_frame_target_point(h);
    // The raise is added on each tick, so the point has to be fetched anew before it, or it would
    // climb by 4 each time. All of these calls come before spray_update, which copies both points
    // into waiting streaks and embers.
    h->actor_point.y += kActorRaise;
    fx_frame_aim(h);
    fx_frame_actor_at_owner_mean(h);
    if (spray->phase <= kFading) spray_update(h, spray);
    const int32_t f = h->frame;
    // Once the burst has ended it is no longer updated, while the spray may still be running, and
    // the other way round above.
    if (f >= kBurstFrom && burst->phase <= kEffectPhaseFadeLast) fx_burst_update(h, burst, kBurstSmall);
    fx_host().set_overlay_level(kOverlayLevel);
    // Each of these steps looks for the phase before it, so they have to stay in this order. With
    // one update per frame the streaks first move on frame 23, and streak 0 is found in its last
    // quarter on frame 46, shortly before the burst starts at 48.
    if (f >= kGatherFrom && spray->phase == kWaiting) spray->phase = kReady;
    if (f >= kFlyingFrom && spray->phase == kReady) spray->phase = kFlying;
    // This one accepts any earlier phase, so the spray winds down even if no streak has arrived.
    // The fade below starts only from the phase set here.
    if (f >= kStopEmbersFrom && spray->phase < kEmbersStop) spray->phase = kEmbersStop;
    if (f >= kFadeFrom && spray->phase == kEmbersStop) spray->phase = kFading;
    if (f >= kBurstFadeFrom) fx_phase_floor(&burst->phase, kEffectPhaseFadeLast);
    // Either part may finish first; the end state waits for the slower one.
    if (spray->phase == kEnded && burst->phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    static constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
