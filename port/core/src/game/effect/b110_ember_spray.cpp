// b110: embers rise from two points of the attacker, grey puffs at first and
// red sparks later, two streams of animated squares fly to the target, and
// ring bands and rays open there once the first square arrives.
#include <cstddef>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_ring_burst.h"
#include "port/core/src/game/fxkit/fx_spray_streaks.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kEmitters = 2;
constexpr int32_t kStreaks = 128;
constexpr int32_t kEmbers = 64;
constexpr float kRise = 15.0f;
constexpr float kEmitterRaise = 2.0f;
constexpr float kGlowSize = 1.5f;
constexpr float kSizeWobble = 0.2f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kFlyingFrom = 50;
constexpr int32_t kSprayFadeAfter = 154;
constexpr int32_t kBurstFadeFrom = 170;
constexpr int32_t kEndFrame = 251;
constexpr int32_t kTextures[3] = {46, 18, 1};
constexpr int32_t kJoints[kEmitters] = {63, 73};
constexpr BurstColours kBurstColours = {
    .ring_mid = {0x80, 0x50, 0x40},
    .ring_edge = {0x80, 0x50, 0x40},
    .ray_inner = {0x80, 0x20, 0x00},
    .ray_outer = {0x80, 0x40, 0x20},
    .light = {0xFF, 0x20, 0x00},
};

// The tests compare phases by order, such as <= 1 for still waiting and >= kArrived for the burst,
// so the values must keep rising from kWaiting to kEnded.
enum SprayPhase : int32_t {
    kWaiting = 0,
    kFlying = 2,
    kArrived = 4,
    kFading = kEffectPhaseFadeLast,
    kEnded = kEffectPhaseEnded,
};

// The two emitters share one set of clocks: streak_t[j] and ember_t[k] drive the sprite of that
// index at both emitters, so 128 streak clocks give 256 streaks. Only positions are kept per
// emitter. A clock at 0 or below is waiting, 1 to 0x3FFF is in flight, and kFull is finished.
struct SprayPart {
    uint32_t tex_streak, tex_glow, tex_ember;
    Vec emitters[kEmitters];
    int32_t count;
    int32_t phase;
    float drop;
    // Where each streak set out. It follows the emitter while the streak waits and is then frozen,
    // so a streak in flight is not dragged along when the attacker moves.
    Vec streak_from[kEmitters][kStreaks];
    int32_t streak_t[kStreaks];
    int32_t streak_rate, streak_rate_var;
    float spread_grow, spread_base;
    float size_grow, size_base;
    FxStreakStrip strip;
    FxRgba streak_color;
    Vec ember_at[kEmitters][kEmbers];
    int32_t ember_t[kEmbers];
    int32_t ember_rate;
    uint16_t ember_lit[kEmbers];
    float ember_size_grow[2];  // unlit, lit
    float ember_size_base;
    FxRgba ember_color[2];     // unlit, lit; the first alpha is every ember's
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

// Results of the placing step, valid for one update. The arrays start uninitialised, so placing
// has to come before drawing, and rise has to be set before the embers are placed. Sizes and
// alphas have no emitter index: the second emitter's values overwrite the first's and serve both.
struct Scratch {
    Vec streak_at[kEmitters][kStreaks];
    float streak_size[kStreaks];
    uint8_t streak_alpha[kStreaks];
    Vec ember_at[kEmitters][kEmbers];
    float ember_size[kEmbers];
    uint8_t ember_alpha[kEmbers];
    float rise;
};

bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }
float fabs_(float v) { return v < 0.0f ? -v : v; }

void init(SprayPart* s) {
    std::memset(s, 0, sizeof(*s));
    uint32_t handles[3];
    fx_textures_take(handles, kTextures, 3);
    s->tex_streak = handles[0], s->tex_glow = handles[1], s->tex_ember = handles[2];
    // 128 streaks spaced 128 apart cover 16384, exactly one life, so the streams are filled from
    // end to end once the clocks wrap. Streak 127 starts at -16256. The embers below do the same
    // with 64 times 256.
    for (int32_t j = 0; j < kStreaks; ++j) s->streak_t[j] = -128 * j;
    s->streak_rate = 512, s->streak_rate_var = 16;
    s->spread_grow = 8.0f, s->spread_base = 0.5f;
    s->size_grow = 16.0f, s->size_base = 3.0f;
    s->strip = {.tex_w = 128, .tex_h = 64, .u_base = 0, .v_base = 0, .u_step = 32, .v_span = 64};
    s->streak_color = {0x80, 0x30, 0x80, 0x40};
    for (int32_t k = 0; k < kEmbers; ++k) s->ember_t[k] = -256 * k;
    s->ember_rate = 336;
    s->ember_size_grow[0] = 16.0f, s->ember_size_grow[1] = 4.0f;
    s->ember_size_base = 2.0f;
    s->ember_color[0] = {0x40, 0x40, 0x40, 0x30};
    s->ember_color[1] = {0x20, 0x10, 0x10, 0x20};
    s->glow_color = {0x80, 0x30, 0x00, 0x40};
    s->light = {
        .level = 0, .slot = kFxLightSlot, .flags = 4, .colour = {0xFF, 0x20, 0x00}, .position = {0.0f, 0.0f, 0.0f}};
}

void streaks_place(const EffectWorkHeader* h, SprayPart* s, Scratch* out) {
    const FxSagStreakLook look = {.spread_grow = s->spread_grow,
                                  .spread_base = s->spread_base,
                                  .push_x = 37477,
                                  .push_y = 30819,
                                  .drop = s->drop,
                                  .size_grow = s->size_grow,
                                  .size_base = s->size_base,
                                  .wobble = kSizeWobble,
                                  .wobble_of = s->size_grow,
                                  .alpha = s->streak_color.a};
    for (int32_t e = 0; e < kEmitters; ++e) {
        for (int32_t j = 0; j < kStreaks; ++j) {
            int32_t v = s->streak_t[j];
            // A waiting streak is pinned to the emitter and placed as if at 0. Only the local copy
            // is changed; the stored clock keeps its negative value and so its delay.
            if (v <= 0) {
                s->streak_from[e][j] = s->emitters[e];
                v = 0;
            } else if (v > kFull) {
                v = kFull;
            }
            const FxSagStreak streak = fx_sag_streak_place(s->streak_from[e][j], h->target_point0, v, j, look);
            out->streak_at[e][j] = streak.at;
            out->streak_size[j] = streak.size;
            out->streak_alpha[j] = streak.alpha;
        }
    }
}

void embers_place(SprayPart* s, Scratch* out) {
    const uint8_t a = s->ember_color[0].a;
    for (int32_t e = 0; e < kEmitters; ++e) {
        for (int32_t k = 0; k < kEmbers; ++k) {
            int32_t v = s->ember_t[k];
            if (v <= 0) {
                s->ember_at[e][k] = s->emitters[e];
                v = 0;
            }
            const Vec& at = s->ember_at[e][k];
            out->ember_at[e][k] = {at.x, at.y + fx_sin16(v) * out->rise, at.z};
            const float g = s->ember_size_grow[s->ember_lit[k] != 0 ? 1 : 0];
            // Size grows linearly with the clock, and the wobble, being an absolute value, can
            // only add to it. Ember 0 has no wobble, so at v = 0x2000 it measures 4 * 0.5 + 2 = 4
            // when lit and 16 * 0.5 + 2 = 10 when unlit.
            out->ember_size[k] =
                (fabs_(fx_sin16(int64_t{12904} * k) * kSizeWobble * g) + g) * static_cast<float>(v) / kFullF +
                s->ember_size_base;
            // Alpha holds for the first half of the life and then falls to nothing. With a = 48, v
            // = 0x2000 gives 48 * 8192 >> 13 = 48, so the halves join without a jump, and v =
            // 0x3000 gives 24.
            out->ember_alpha[k] = v < 0x2000 ? a : static_cast<uint8_t>((a * (kFull - v)) >> 13);
        }
    }
}

// A missing texture leaves the prim without one; it is queued all the same.
void sprite(GfxQuadTex* q, const EffectWorkHeader* h, const Vec& at, float size, int64_t turn, FxRgba colour) {
    std::memcpy(&q->colour, &colour, sizeof colour);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&at, h->view, &c, &depth);
    fx_sprite_corners(q, c, size, turn);
    fx_host().prim_add(q, fx_bucket(depth));
}

void streaks_draw(const EffectWorkHeader* h, const SprayPart* s, const Scratch& in) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(s->tex_streak), kBlendAdd);
    for (int32_t e = 0; e < kEmitters; ++e) {
        for (int32_t j = 0; j < kStreaks; ++j) {
            if (!shown(s->streak_t[j])) continue;
            fx_streak_strip_frame(&q, s->strip, s->count, j);
            const FxRgba colour = {s->streak_color.r, s->streak_color.g, s->streak_color.b, in.streak_alpha[j]};
            const int64_t turn = int64_t{52995} * j - int64_t{135055} * (j / 5) - 0x2000;
            sprite(&q, h, in.streak_at[e][j], in.streak_size[j], turn, colour);
        }
    }
}

void embers_draw(const EffectWorkHeader* h, const SprayPart* s, const Scratch& in) {
    GfxQuadTex ember, glow;
    fx_quad_tex_prepare(&ember, kFxCameraSpace, fx_texture(s->tex_ember), kBlendAlpha);
    fx_quad_tex_prepare(&glow, kFxCameraSpace, fx_texture(s->tex_glow), kBlendAdd);
    for (int32_t e = 0; e < kEmitters; ++e) {
        for (int32_t k = 0; k < kEmbers; ++k) {
            if (!shown(s->ember_t[k])) continue;
            const int32_t lit = s->ember_lit[k] != 0 ? 1 : 0;
            const int64_t turn = int64_t{43267} * k - int64_t{24975} * (k / 5) - 0x2000;
            const FxRgba& c = s->ember_color[lit];
            prim_set_blend(&ember, lit != 0 ? kBlendAdd : kBlendAlpha);
            sprite(&ember, h, in.ember_at[e][k], in.ember_size[k], turn, {c.r, c.g, c.b, in.ember_alpha[k]});
            if ((k & 1) == 0) continue;
            const FxRgba g = {s->glow_color.r, s->glow_color.g, s->glow_color.b, in.ember_alpha[k]};
            sprite(&glow, h, in.ember_at[e][k], kGlowSize * in.ember_size[k], turn, g);
        }
    }
}

// The embers' lives; the number that ran out in this update.
int32_t embers_step(SprayPart* s) {
    int32_t done = 0;
    const bool lighting = s->phase >= kFlying;
    for (int32_t k = 0; k < kEmbers; ++k) {
        int32_t& v = s->ember_t[k];
        // An ember still waiting when the flight starts turns lit at once; one already rising
        // stays grey until its clock wraps, so no ember changes colour in mid-air.
        if (v < 0 && lighting) s->ember_lit[k] = 1;
        v += s->ember_rate;
        if (v <= kFull) continue;
        // In the fade a finished ember is parked at kFull instead of starting again. The next
        // update pushes it over kFull once more, so it is counted in every later pass and the
        // result reaches kEmbers only when all are parked.
        if (s->phase == kFading) {
            v = kFull;
            ++done;
        } else {
            // Subtracting rather than zeroing keeps the overshoot and with it the spacing: 16200 +
            // 336 = 16536 becomes 152. The wrapped clock is above 0, so the placing step would not
            // pin the ember to the emitter; that has to be done here.
            v -= kFull;
            for (int32_t e = 0; e < kEmitters; ++e) s->ember_at[e][k] = s->emitters[e];
            if (lighting) s->ember_lit[k] = 1;
        }
    }
    return done;
}

void spray_update(EffectWorkHeader* h, SprayPart* s) {
    Scratch scratch;
    scratch.rise = kRise;
    streaks_place(h, s, &scratch);
    embers_place(s, &scratch);
    streaks_draw(h, s, scratch);
    embers_draw(h, s, scratch);
    fx_spray_light(&s->light, s->phase, h->actor_point);
    const int32_t embers_done = embers_step(s);
    if (s->phase <= 1) {
        ++s->count;
        return;
    }
    bool hit = false;
    int32_t done = 0;
    for (int32_t j = 0; j < kStreaks; ++j) {
        int32_t& v = s->streak_t[j];
        // Clocks from 0x3000 to 0x3FFF, the last quarter of the flight, count as arrived. The
        // first one moves the phase on, and the check leaves a later phase alone. With a step of
        // 512, streak 0 gets there after 24 steps.
        if ((v & ~0xFFF) == 0x3000) {
            hit = true;
            if (s->phase <= kFlying) s->phase = kArrived;
        } else if (s->phase == kFading && v < 0) {
            // A streak that has not set out when the fade begins is parked without flying; it is
            // counted as done from the next update on.
            v = kFull;
            continue;
        }
        const float step = fx_sin16(int64_t{13669} * j) * static_cast<float>(s->streak_rate_var) +
                           static_cast<float>(s->streak_rate);
        const int32_t next = fx_trunc(step + static_cast<float>(v));
        if (next <= kFull) {
            v = next;
        } else if (s->phase == kFading) {
            v = kFull;
            ++done;
        } else {
            v = next - kFull;
            for (int32_t e = 0; e < kEmitters; ++e) s->streak_from[e][j] = s->emitters[e];
        }
    }
    ++s->count;
    if (hit) h->hit = 1;
    if (embers_done == kEmbers && done == kStreaks) {
        s->phase = kEnded;
        h->hit = 0;
    }
}

void read_emitter(int32_t point, Vec* emitter) {
    // Only a freshly read point is raised. Adding 2 to a kept position would lift the emitter
    // again in each tick in which the point is not found.
    if (fx_frame_owner_point(point, emitter)) emitter->y += kEmitterRaise;
}

}  // namespace

extern const uint32_t b110_work_size = 780;

void b110_prolog() {}

void b110_epilog() { fx_release_lights(2); }

int32_t b110_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    SprayPart* spray = &w->spray;
    if (command >= 0) {
        init(spray);
        fx_burst_init(&w->burst, kBurstLarge, kBurstColours);
        fx_frame_start(h);
        fx_frame_bind(kJoints, kEmitters);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    read_emitter(0, &spray->emitters[0]);
    read_emitter(1, &spray->emitters[1]);
    if (spray->phase <= kFading) spray_update(h, spray);
    // Running after the spray lets the burst start in the same tick in which the first streak
    // arrives.
    if (spray->phase >= kArrived && w->burst.phase <= kEffectPhaseFadeLast) fx_burst_update(h, &w->burst, kBurstLarge);
    const int32_t f = h->frame;
    if (f >= kFlyingFrom && spray->phase <= 1) spray->phase = kFlying;
    if (f > kSprayFadeAfter) fx_phase_floor(&spray->phase, kFading);
    if (f >= kBurstFadeFrom) fx_phase_floor(&w->burst.phase, kEffectPhaseFadeLast);
    if (spray->phase == kEnded) h->end_state = kEffectEndStateEnded;
    // Ends the effect at frame 251 even if some streak or ember has not run out, and drops a
    // pending hit.
    if (f >= kEndFrame) {
        h->end_state = kEffectEndStateEnded;
        h->hit = 0;
    }
    static constexpr FxEnding kEnding = {.cap = kEndFrame, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
