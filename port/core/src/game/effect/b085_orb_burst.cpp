// b085: orbs swell into a cloud around the attacker, fly one by one to a
// shell around the target and start again, and sparks and rising sparks
// burst where each arrives.
#include <cstddef>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_spark_burst.h"

namespace {

// Moves 64 orbs through a loop of gathering, waiting, flying and arriving, kept as integer
// progress where 0x4000 is a full run and a negative value is a delay still to pass. An update
// works out positions, sizes and alphas into a Scratch, draws from it and only then steps the
// progress, so the picture shows the state before the step. An arrival starts two sets of ten
// burst items, anchored at the orb's last drawn position. b085_main steers this by frame number:
// it starts the updates, releases waiting orbs and sets the fade, during which finished orbs do
// not start again. The effect ends once both sets are done for all orbs.
constexpr int32_t kFull = 0x4000;
constexpr float kInvFull = 1.0f / 16384.0f;
constexpr int32_t kOrbs = 64;
constexpr int32_t kSparks = 10;
constexpr float kRiseRate = 1.5f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kUpdateFrom = 42, kFlyFrom = 100, kFadeFrom = 165;
constexpr int32_t kTextures[3] = {22, 23, 40};
constexpr int32_t kOwnerJoints[] = {1};

// orbs_step makes the state changes except one: b085_main turns kWaiting into kFlying. kDoneOrb is
// reached only while fading and is final.
enum OrbState : int16_t { kGathering = 0, kWaiting = 1, kFlying = 2, kDoneOrb = 3 };
enum BurstState : int16_t { kIdle = 0, kPlaying = 1, kDone = 2 };
enum Phase : int32_t { kFading = kEffectPhaseFadeLast, kEnded = kEffectPhaseEnded };

constexpr FxSparkBurstLook kBurstLook = {.items = kOrbs, .sparks = kSparks, .radius = 12.0f, .size_swing = 3.0f,
                                         .size_base = 4.0f, .size_base2 = 8.0f, .rgb = {128, 128, 64},
                                         .alpha = 24, .spin = 0};

struct OrbBurstPart {
    uint32_t tex_odd, tex_even, tex_burst;
    int32_t phase;
    int32_t counter;
    Vec actor;
    Vec orb_anchor[kOrbs];
    int32_t orb_gather[kOrbs], orb_flight[kOrbs];
    int16_t orb_state[kOrbs];
    int32_t orb_gather_speed, orb_flight_speed, orb_spin;
    float orb_radius_near, orb_swing_near, orb_radius_far, orb_swing_far;
    float orb_size_base, orb_size_swing;
    FxRgba orb_color;
    Vec burst_anchor[kOrbs];
    // Item j of orb i sits at kSparks * i + j, here and in lift_prog. The state arrays hold one
    // entry per orb, so ten items start and finish as a group.
    int32_t burst_prog[kOrbs * kSparks];
    int16_t burst_state[kOrbs];
    int32_t burst_speed;
    Vec lift_anchor[kOrbs];
    int32_t lift_prog[kOrbs * kSparks];
    int16_t lift_state[kOrbs];
    int32_t lift_lag, lift_speed, lift_spin;
    float lift_radius, lift_height, lift_size_base, lift_size_base2, lift_size_swing;
    FxRgba lift_color;
};

struct Work {
    EffectWorkHeader header;
    OrbBurstPart part;
};
static_assert(offsetof(Work, part) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

// Sits uninitialised on the stack of update, about 22 KB with a Vec of three floats. The placing
// functions have to fill the arrays to their full length before the drawing functions read them.
struct Scratch {
    Vec orb_at[kOrbs];
    float orb_size[kOrbs];
    uint8_t orb_alpha[kOrbs];
    Vec burst_pos[kOrbs * kSparks];
    float burst_size[kOrbs * kSparks];
    uint8_t burst_alpha[kOrbs * kSparks];
    Vec lift_at[kOrbs * kSparks];
    float lift_size[kOrbs * kSparks];
    uint8_t lift_alpha[kOrbs * kSparks];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// Both ends are left out: 0 is an item at rest and kFull is one that has run its course.
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }
float fabs_(float v) { return v < 0.0f ? -v : v; }

void init(OrbBurstPart* p) {
    // Zero is a working start value for what is not set below: orbs begin as kGathering, bursts as
    // kIdle, and lift_spin stays 0, so the rising sparks keep a constant angle. Only the part is
    // cleared, not the header.
    std::memset(p, 0, sizeof(*p));
    uint32_t handles[3];
    fx_textures_take(handles, kTextures, 3);
    p->tex_odd = handles[0], p->tex_even = handles[1], p->tex_burst = handles[2];
    // The negative starts stagger the orbs. At 896 per update orb 0 is full after 19 updates,
    // while orb 63 starts at -32256 and needs 55. The flight value stands still until the orb is
    // flying, so the same offsets stagger the departures too.
    for (int32_t i = 0; i < kOrbs; ++i) p->orb_gather[i] = p->orb_flight[i] = -512 * i;
    p->orb_gather_speed = 896, p->orb_flight_speed = 816, p->orb_spin = 512;
    p->orb_radius_near = 20.0f, p->orb_swing_near = 8.0f, p->orb_radius_far = 10.0f, p->orb_swing_far = 10.0f;
    p->orb_size_base = 5.0f, p->orb_size_swing = 2.0f;
    p->orb_color = {128, 128, 128, 128};
    p->burst_speed = 1024;
    p->lift_lag = 2048, p->lift_speed = 1024;
    p->lift_radius = 24.0f, p->lift_height = 4.0f;
    p->lift_size_base = 1.0f, p->lift_size_base2 = 1.0f, p->lift_size_swing = 1.0f;
    p->lift_color = {128, 128, 128, 128};
}

void orbs_place(const EffectWorkHeader* h, OrbBurstPart* p, Scratch* s) {
    for (int32_t i = 0; i < kOrbs; ++i) {
        // Angles computed from the index stand in for random numbers: an orb gets the same
        // direction and size in each update with nothing stored. a and b pick the point on a
        // sphere, c varies radius and size.
        const int64_t a = 39011 + int64_t{9048} * i, b = 9046 + int64_t{21336} * i, c = 21539 + int64_t{22611} * i;
        int32_t g = kFull;
        if (p->orb_gather[i] > 0) {
            g = p->orb_gather[i] < kFull ? p->orb_gather[i] : kFull;
        } else {
            // Until its delay has passed, the orb's anchor follows the attacker; afterwards it
            // stays where the attacker stood at that moment. g keeps its default of kFull here,
            // which does not show, because orbs_draw skips such an orb.
            p->orb_anchor[i] = p->actor;
        }
        const int32_t fl = clamp_full(p->orb_flight[i]);
        const float share = static_cast<float>(fl) * kInvFull;
        const Vec& o = p->orb_anchor[i];
        const Vec t = {(h->target_point0.x - o.x) * share, (h->target_point0.y - o.y) * share,
                       (h->target_point0.z - o.z) * share};
        const float r1 = fabs_(fx_sin16(c) * p->orb_swing_near) + p->orb_radius_near;
        const float r2 = fabs_(fx_sin16(c) * p->orb_swing_far) + p->orb_radius_far;
        // While gathering, the radius swells with the sine of g; once g is full it blends linearly
        // from r1 to r2. At g = kFull and fl = 0 both forms give r1, so the first switch shows no
        // jump. With r1 = 20 and r2 = 10, half the flight gives 15.
        const float r = g < kFull ? r1 * fx_sin16(g) + r2 * fx_sin16(fl)
                                  : static_cast<float>(fl) * r2 * kInvFull + static_cast<float>(kFull - fl) * r1 * kInvFull;
        const float q = fx_sin16(a - 0x4000) * r;
        const Vec off = {fx_sin16(b) * q, fx_sin16(a) * r, fx_cos16(b) * q};
        s->orb_at[i] = {o.x + (t.x + off.x), o.y + (t.y + off.y), o.z + (t.z + off.z)};
        s->orb_size[i] = fabs_(fx_sin16(c) * p->orb_size_swing) + p->orb_size_base;
        // Alpha holds for the first half of the flight, then falls in a line to 0; the shift by 13
        // divides by the 0x2000 that remain. At 0x3000 an alpha of 128 becomes 4096 * 128 >> 13 =
        // 64.
        s->orb_alpha[i] = p->orb_flight[i] < 0x2000 ? p->orb_color.a
                                                    : static_cast<uint8_t>(((kFull - fl) * p->orb_color.a) >> 13);
    }
}

void lifts_place(const OrbBurstPart* p, Scratch* s) {
    const uint8_t full = p->lift_color.a;
    for (int32_t i = 0; i < kOrbs; ++i) {
        for (int32_t j = 0; j < kSparks; ++j) {
            const int32_t k = kSparks * i + j;
            const int64_t a = 22627 + int64_t{9048} * k, b = 9046 + int64_t{21336} * k, c = 21539 + int64_t{22611} * k;
            const int32_t v = p->lift_prog[k];
            const int32_t h = clamp_full(v);
            const float m = fx_sin16(h) * p->lift_radius;
            const float q = fx_sin16(a) * m;
            const Vec& o = p->lift_anchor[i];
            // Running 1.5 times as fast, this sine peaks two thirds of the way through and then
            // eases back. At the end its angle is 0x6000, which leaves about 0.71 of the height,
            // or 2.8 of 4.
            const float rise = fx_sin16(fx_trunc(static_cast<float>(h) * kRiseRate)) * p->lift_height;
            s->lift_at[k] = {o.x + fx_sin16(b) * q, o.y + (rise + fx_cos16(a) * m), o.z + fx_cos16(b) * q};
            s->lift_size[k] = (fx_sin16(c) * p->lift_size_swing + p->lift_size_base + p->lift_size_base2) *
                              fx_sin16(h - p->lift_lag);
            // Full alpha for three quarters of the run, then a linear fall over the last 0x1000,
            // hence the shift by 12: at 0x3800 an alpha of 128 becomes 64.
            s->lift_alpha[k] = v < 0x3000 ? full : static_cast<uint8_t>(((kFull - h) * full) >> 12);
        }
    }
}

// A square of the even or the odd texture, blending over; one whose texture is
// missing is queued without it all the same.
struct TwoTextures {
    GfxQuadTex even, odd;

    explicit TwoTextures(const OrbBurstPart* p) {
        fx_quad_tex_prepare(&even, kFxCameraSpace, fx_texture(p->tex_even), kBlendAlpha);
        fx_quad_tex_prepare(&odd, kFxCameraSpace, fx_texture(p->tex_odd), kBlendAlpha);
    }

    void draw(const Mtx view, int32_t n, const Vec& at, float size, int64_t theta, FxRgba colour) {
        // Two quads serve all the squares of one pass, picked by the parity of n. Colour and
        // corners left over from the previous square must therefore be overwritten before this one
        // is queued.
        GfxQuadTex& q = (n & 1) == 0 ? even : odd;
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&at, view, &c, &depth);
        fx_sprite_corners(&q, c, size, theta);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
};

void orbs_draw(const EffectWorkHeader* h, const OrbBurstPart* p, const Scratch& s) {
    TwoTextures squares(p);
    for (int32_t i = 0; i < kOrbs; ++i) {
        // Skips orbs still in their delay and orbs at the end of their flight. A waiting orb
        // passes both tests and is drawn.
        if (p->orb_gather[i] <= 0 || p->orb_flight[i] > kFull - 1) continue;
        const int64_t theta = int64_t{p->counter} * p->orb_spin - 0x2000 + int64_t{8352} * i - int64_t{i / 3} * 6384;
        squares.draw(h->view, i, s.orb_at[i], s.orb_size[i], theta,
                     {p->orb_color.r, p->orb_color.g, p->orb_color.b, s.orb_alpha[i]});
    }
}

void lifts_draw(const EffectWorkHeader* h, const OrbBurstPart* p, const Scratch& s) {
    TwoTextures squares(p);
    for (int32_t k = 0; k < kOrbs * kSparks; ++k) {
        if (!shown(p->lift_prog[k])) continue;
        const int32_t j = k % kSparks;
        const int64_t theta = int64_t{p->counter} * p->lift_spin - 0x2000 + int64_t{8352} * j - int64_t{j / 3} * 6384;
        squares.draw(h->view, j, s.lift_at[k], s.lift_size[k], theta,
                     {p->lift_color.r, p->lift_color.g, p->lift_color.b, s.lift_alpha[k]});
    }
}

// A normal arrival starts only an idle burst, so one still playing is neither moved nor restarted.
// The last arrival marks both sets as playing in any case and keeps their old anchors, which
// relies on an earlier arrival. With one update per frame, orb 63 takes its first flight step on
// frame 101 and needs 60, so it arrives on frame 160, before the fade at 165.
void start_bursts(OrbBurstPart* p, int32_t i, const Vec& at, bool last) {
    if (last || p->burst_state[i] == kIdle) {
        if (!last) p->burst_anchor[i] = at;
        p->burst_state[i] = kPlaying;
    }
    if (last || p->lift_state[i] == kIdle) {
        if (!last) p->lift_anchor[i] = at;
        p->lift_state[i] = kPlaying;
    }
}

void orbs_step(OrbBurstPart* p, const Scratch& s) {
    const bool fading = p->phase >= kFading;
    for (int32_t i = 0; i < kOrbs; ++i) {
        if (p->orb_state[i] == kGathering) {
            int32_t& g = p->orb_gather[i];
            if (!(fading && g < 0)) g += p->orb_gather_speed;
            // Under the fade, an orb still in its delay is not made to wait it out: it jumps
            // straight to full. The flight branch below does the same, so a late orb cannot hold
            // up the end.
            if ((fading && g < 0) || g >= kFull) {
                g = kFull;
                p->orb_state[i] = kWaiting;
            }
        } else if (p->orb_state[i] == kFlying) {
            int32_t& f = p->orb_flight[i];
            if (!(fading && f < 0)) f += p->orb_flight_speed;
            if ((fading && f < 0) || (fading && f >= kFull)) {
                f = kFull;
                p->orb_state[i] = kDoneOrb;
                start_bursts(p, i, s.orb_at[i], true);
            } else if (f >= kFull) {
                // The overshoot is carried over: orb 0 reaches 21 * 816 = 17136 and keeps 752 for
                // its next flight. Its gather value was pinned to kFull, so it goes back to
                // exactly 0.
                f -= kFull;
                p->orb_gather[i] -= kFull;
                p->orb_state[i] = kGathering;
                p->orb_anchor[i] = p->actor;
                start_bursts(p, i, s.orb_at[i], false);
            }
        }
    }
}

// One set of bursts advanced; the number of items done for good.
int32_t bursts_step(OrbBurstPart* p, int32_t* prog, int16_t* state, int32_t step, bool hits, EffectWorkHeader* h) {
    const bool fading = p->phase >= kFading;
    int32_t done = 0;
    for (int32_t i = 0; i < kOrbs; ++i) {
        if (state[i] == kPlaying) {
            if (hits) h->hit = 1;
            int32_t* item = prog + kSparks * i;
            if (fx_spark_item_step(item, kSparks, step, fading)) {
                // A finished burst is free for the next arrival unless its orb is done for good.
                // orbs_step has to run first, so that the orb state read here belongs to this
                // update.
                state[i] = p->orb_state[i] == kDoneOrb ? kDone : kIdle;
                for (int32_t j = 0; j < kSparks; ++j) item[j] = 0;
            }
        }
        // Counted afresh from the states in each call, so bursts that ended in earlier updates are
        // included.
        if (state[i] == kDone) ++done;
    }
    return done;
}

void update(EffectWorkHeader* h, OrbBurstPart* p) {
    p->actor = h->actor_point;
    Scratch s;
    orbs_place(h, p, &s);
    fx_spark_burst_geometry(kBurstLook, p->burst_anchor, p->burst_prog, s.burst_pos, s.burst_size, s.burst_alpha);
    lifts_place(p, &s);
    orbs_draw(h, p, s);
    fx_spark_burst_draw(h->view, p->tex_burst, kBurstLook, p->burst_prog, s.burst_pos, s.burst_size, s.burst_alpha,
                        p->counter);
    lifts_draw(h, p, s);
    orbs_step(p, s);
    const int32_t bursts_done = bursts_step(p, p->burst_prog, p->burst_state, p->burst_speed, true, h);
    const int32_t lifts_done = bursts_step(p, p->lift_prog, p->lift_state, p->lift_speed, false, h);
    ++p->counter;
    // Both sets must be done for all 64 orbs. The last playing burst may have raised hit in this
    // same update, so the flag is cleared after both calls.
    if (lifts_done == kOrbs && bursts_done >= kOrbs) {
        p->phase = kEnded;
        h->hit = 0;
    }
}

}  // namespace

extern const uint32_t b085_work_size = 9292;

void b085_prolog() {}

void b085_epilog() { fx_release_lights(1); }

int32_t b085_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    OrbBurstPart* p = &w->part;
    // A command of zero or more sets the effect up; a negative one runs a frame.
    if (command >= 0) {
        init(p);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    const int32_t f = h->frame;
    if (f >= kUpdateFrom) {
        if (p->phase <= kFading) update(h, p);
        if (f >= kFlyFrom) {
            // This follows update, so an orb released here takes its first flight step in the next
            // one. It runs on each later frame as well: an orb that has gathered again is released
            // in the same call.
            for (int16_t& state : p->orb_state)
                if (state == kWaiting) state = kFlying;
            // The test on the phase keeps an effect that has already ended from being put back
            // into fading.
            if (f >= kFadeFrom && p->phase <= kEffectPhaseFadeMiddle) p->phase = kFading;
        }
    }
    if (p->phase == kEnded) h->end_state = kEffectEndStateEnded;
    static constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
