// z039: a swirl of sprites spirals into the actor's point 3, aimed at the
// targets, from frame 18 to 67; from frame 90 a spray flies from the actor's
// points 0 and 1 toward the targets, and from frame 123 a ring of puffs opens at
// every target, each puff shedding sparks, while the strike lands. The effect
// ends once spray, puffs and sparks have all finished. A sprite whose texture
// is missing is queued without one all the same.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gyre.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Each tick refreshes the actor's and targets' points, runs the swirl through the shared gyre code
// and, from frame 90, the spray, and then raises the phases by frame number. A spray update lays
// out spray, puffs and sparks in a Scratch from their counters, draws them, advances the counters
// and checks whether everything has finished. A counter below 0 is a delay and kLife is its end.
// Spray sprites have world positions, while puffs and sparks are offsets that are drawn again at
// each target.
constexpr int32_t kJoints[] = {19, 20, 15, 17};
constexpr int32_t kJointCount = 4;
constexpr int32_t kSwirlPoint = 3, kSourceBase = 2;
constexpr FxEnding kEnding = {0, FxCap::none, kFxHit};

// The switches are tested after the updates, so 122 lets the puffs run from the following tick.
constexpr int32_t kSwirlFirst = 18, kSwirlFade = 50, kSprayFirst = 90, kPuffsOn = 122, kSprayFade = 155;
// Counted in spray updates, not in frames of the effect.
constexpr int32_t kSelfFadeAge = 200;

constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {0, 41, 1};
constexpr int32_t kTexSpray = 0, kTexPuff = 1;

constexpr int32_t kLife = 0x4000;
constexpr int32_t kSprays = 192, kPuffs = 24, kSparksPerPuff = 16, kSparks = kPuffs * kSparksPerPuff;
constexpr int32_t kSources = 2;
constexpr int32_t kSprayStep = 640, kPuffStep = 640, kSparkStep = 768, kSparkGap = 1024;
constexpr int32_t kSprayArrive = 0x3000;  // the spray reaches its end point here and goes on to 4/3
constexpr float kSwirlRadius = 16.0f, kSprayGrowth = 16.0f, kSprayBase = 2.0f;
constexpr float kRingWidth = 48.0f, kPuffRise = 32.0f, kPuffSize = 16.0f, kPuffShrink = 10.0f;
constexpr float kSparkGrowth = 12.0f, kSparkBase = 4.0f;
constexpr FxRgba kSprayColour = {80, 96, 128, 255};
constexpr FxRgba kPuffColour = {80, 96, 128, 16};
constexpr FxRgba kSparkColour = {80, 96, 128, 32};
constexpr int32_t kBlendAdd = 1;

// The stage in which the puffs, their sparks and the hit run.
constexpr int32_t kPuffsRunning = 1;

struct SprayPart {
    uint32_t tex[kTextureCount];
    Vec target[kEffectWorkRows];
    Vec source[3];  // the actor's points 0, 1 and 2
    int32_t age;
    int32_t phase;
    int32_t puffs_on;
    int32_t sources;
    // Both ends of a sprite's path are fixed when it starts, so later movement of actor or targets
    // does not bend it.
    Vec from[kSprays];
    Vec to[kSprays];
    int32_t spray[kSprays];
    int32_t puff[kPuffs];
    int32_t snapshot[kSparks];  // the puff's counter when the spark last started
    int32_t spark[kSparks];
};

struct Layout {
    EffectWorkHeader header;
    SprayPart spray;
    FxGyrePart swirl;
};
// Growing the block past this size stops the build.
static_assert(sizeof(Layout) <= 14516);

struct Sprite {
    Vec at;
    float size;
    uint8_t alpha;
};

struct Scratch {
    Sprite spray[kSprays];
    Sprite puff[kPuffs];
    Sprite spark[kSparks];
};

int32_t clamp_life(int32_t c) { return c < 0 ? 0 : (c > kLife ? kLife : c); }
float share(int32_t c) { return static_cast<float>(c) / 16384.0f; }
bool drawn(int32_t c) { return c > 0 && c < kLife; }

void start_spray(SprayPart* p) {
    std::memset(p, 0, sizeof(*p));
    fx_textures_take(p->tex, kTextures, kTextureCount);
    p->sources = kSources;
    // The 192 starts are spread over one life, from 0 down to -16298, so the spray flows steadily.
    for (int32_t k = 0; k < kSprays; ++k) p->spray[k] = -(k * kLife / kSprays);
    for (int32_t g = 0; g < kPuffs; ++g) {
        p->puff[g] = -(g * kLife / kPuffs);
        // A puff's sparks follow one another by 1024 and share its delay: spark 2 of puff 1 starts
        // at -2048 - 682 = -2730.
        for (int32_t s = 0; s < kSparksPerPuff; ++s) p->spark[g * kSparksPerPuff + s] = -kSparkGap * s - g * kLife / kPuffs;
    }
}

// A spray sprite starts at one of the actor's two points, leaves along the line
// from its point 2 through that point and ends at the height of the targets' centre.
void capture(const EffectWorkHeader* h, SprayPart* p, int32_t k) {
    // Sprites alternate between the two source points by index.
    const int32_t m = k % p->sources;
    const Vec& s = p->source[m];
    Vec d1, d2;
    vec_sub(&s, &p->source[kSourceBase], &d1);
    vec_sub(&h->target_point0, &s, &d2);
    // Stretches the first direction to the distance of the targets. With the source at (0, 10, 0),
    // point 2 at (0, 10, -2) and the centre at (30, 50, 0), q is 50 / 2 = 25 and the end point is
    // (0, 50, 50).
    const float q = fx_div(vec_mag(&d2), vec_mag(&d1));
    p->from[k] = s;
    p->to[k] = {s.x + d1.x * q, s.y + d2.y, s.z + d1.z * q};
}

void spray_points(const EffectWorkHeader* h, SprayPart* p, Scratch* s) {
    for (int32_t k = 0; k < kSprays; ++k) {
        const int32_t c = p->spray[k];
        const int64_t a = 0x4000 + int64_t{0x865} * k, b = int64_t{0x3358} * k, g = int64_t{0x7500} * k;
        const float r = kSwirlRadius * fx_sin16(c) * fx_sin16(b);
        // A waiting sprite takes its path anew on each update, so it leaves from where the actor
        // stands when its counter turns positive.
        if (c <= 0) capture(h, p, k);
        const Vec& from = p->from[k];
        // The end point is shifted in x and y by a radius that grows with the counter, so the
        // sprites fan out as they fly.
        const Vec o = {p->to[k].x + fx_sin16(a - 0x4000) * r, p->to[k].y + fx_sin16(a) * r, p->to[k].z};
        const float f = static_cast<float>(c) / static_cast<float>(kSprayArrive);
        s->spray[k].at = {from.x + (o.x - from.x) * f, from.y + (o.y - from.y) * f, from.z + (o.z - from.z) * f};
        // A fixed part of 0 to 12.8 by index, plus growth of up to 16 over the life, on a base of
        // 2.
        s->spray[k].size = 0.4f * kSprayGrowth * (1.0f + fx_sin16(g)) + kSprayGrowth * share(c) + kSprayBase;
        // Full until the sprite arrives, then fading while it flies on past the end point: at
        // 0x3800 it is 2048 * 255 / 4096 = 127.
        s->spray[k].alpha = static_cast<uint8_t>(c <= 0x2FFF ? kSprayColour.a : (kLife - c) * kSprayColour.a / 4096);
    }
}

// Where puff g stands at counter value e (already clamped) from its target.
Vec puff_offset(int32_t g, int32_t e) {
    const int64_t p = int64_t{0x14E13} * g, v = int64_t{0x7865} * g;
    // The reach is 24 to 48 units. It uses the sine of the angle whose cosine sets the height, so
    // the widest puffs stay lowest and the ring takes the shape of a dome.
    const float ring = 0.5f * kRingWidth * (1.0f + std::fabs(fx_sin16(v)));
    const float height = std::fabs(fx_cos16(v)) * kPuffRise;
    // This is 1.25 times e, so the height peaks at four fifths of the life and then sinks a
    // little. The product is at most 16384 * 20480, which fits in 32 bits.
    const int32_t f = (e * 4096 * 5) >> 14;
    return {fx_sin16(p) * fx_sin16(e) * ring, fx_sin16(f) * height, fx_cos16(p) * fx_sin16(e) * ring};
}

void blast_points(SprayPart* p, Scratch* s) {
    for (int32_t g = 0; g < kPuffs; ++g) {
        const int32_t G = p->puff[g];
        const int32_t e = clamp_life(G);
        s->puff[g].at = puff_offset(g, e);
        s->puff[g].size = kPuffSize - kPuffShrink * share(e);
        s->puff[g].alpha = static_cast<uint8_t>(G < 0x3000 ? kPuffColour.a : ((kLife - e) * kPuffColour.a) >> 12);
        for (int32_t n = 0; n < kSparksPerPuff; ++n) {
            const int32_t k = g * kSparksPerPuff + n;
            const int32_t C = p->spark[k];
            // A waiting spark follows its puff. Once started it keeps the puff's counter of that
            // moment, so it spreads from where the puff was while the puff moves on.
            if (C < 0) p->snapshot[k] = G;
            const int32_t e1 = clamp_life(p->snapshot[k]), e2 = clamp_life(C);
            const Vec base = puff_offset(g, e1);
            const float rho = kSparkGrowth * share(e2);
            const int64_t phi = int64_t{0x14E13} * n;
            const float sp = fx_sin16(phi), cp = fx_cos16(phi);
            // The three factors form a direction of length 1, since sp^4 + cp^2 + sp^2 * cp^2 = 1,
            // so rho is the true distance from the base.
            s->spark[k].at = {base.x + sp * sp * rho, base.y + cp * rho, base.z + sp * cp * rho};
            s->spark[k].size = rho + kSparkBase;
            // A spark shed late in its puff's life starts dimmer, and its own fade is applied on
            // top: a snapshot of 0x3000 gives 16, and at spark counter 0x3000 that becomes 8.
            const int32_t a1 = p->snapshot[k] < 0x2000 ? kSparkColour.a : ((kLife - e1) * kSparkColour.a) >> 13;
            s->spark[k].alpha = static_cast<uint8_t>(C < 0x2000 ? a1 : ((kLife - e2) * a1) >> 13);
        }
    }
}

// One prepared quad is reused for a whole run of sprites; put() overwrites its colour and corners
// before queuing it.
struct Drawer {
    const EffectWorkHeader* h;
    GfxQuadTex q;

    void put(const Vec& world, const Sprite& s, FxRgba colour, int64_t turn) {
        colour.a = s.alpha;
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&world, h->view, &c, &depth);
        fx_sprite_corners(&q, c, s.size, turn - 0x2000);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
};

Drawer drawer(const EffectWorkHeader* h, uint32_t tex) {
    Drawer d{h, {}};
    fx_quad_tex_prepare(&d.q, kFxCameraSpace, fx_texture(tex), kBlendAdd);
    return d;
}

int64_t sprite_turn(int32_t k) { return -(int64_t{k} * 12541) - int64_t{k / 5} * 135055; }

void spray_draw(const EffectWorkHeader* h, const SprayPart* p, const Scratch& s) {
    Drawer d = drawer(h, p->tex[kTexSpray]);
    for (int32_t k = 0; k < kSprays; ++k) {
        if (drawn(p->spray[k])) d.put(s.spray[k].at, s.spray[k], kSprayColour, sprite_turn(k));
    }
}

void blast_draw(const EffectWorkHeader* h, const SprayPart* p, const Scratch& s, const Vec& target) {
    Drawer d = drawer(h, p->tex[kTexPuff]);
    // Puffs and sparks are laid out relative to a target, so the same Scratch is shifted to each
    // one.
    const auto at = [&](const Vec& o) { return Vec{target.x + o.x, target.y + o.y, target.z + o.z}; };
    // A finished puff is still drawn, at alpha 0.
    for (int32_t g = 0; g < kPuffs; ++g) {
        if (p->puff[g] > 0) d.put(at(s.puff[g].at), s.puff[g], kPuffColour, sprite_turn(g));
    }
    for (int32_t g = 0; g < kPuffs; ++g) {
        const int64_t turn = int64_t{g} * 25984 + (g % 5) * 27011;
        for (int32_t n = 0; n < kSparksPerPuff; ++n) {
            const int32_t k = g * kSparksPerPuff + n;
            if (drawn(p->spark[k])) d.put(at(s.spark[k].at), s.spark[k], kSparkColour, turn);
        }
    }
}

// The spray's counters; true when every sprite finished on this update.
bool advance_spray(const EffectWorkHeader* h, SprayPart* p) {
    const bool fading = p->phase >= kEffectPhaseFadeLast;
    int32_t finished = 0;
    for (int32_t k = 0; k < kSprays; ++k) {
        int32_t& c = p->spray[k];
        // A sprite still waiting when the fade begins is parked unseen. It counts as finished from
        // the next update, when the step pushes it past the end again.
        if (fading && c < 0) {
            c = kLife;
            continue;
        }
        c += kSprayStep;
        if (c <= kLife) continue;
        if (fading) {
            c = kLife;
            ++finished;
        } else {
            // The overshoot is kept, so the even spacing lasts: 16000 + 640 - 16384 = 256.
            c -= kLife;
        }
        // A restarted sprite has a positive counter, which spray_points would not capture, so its
        // new path is taken here.
        capture(h, p, k);
    }
    return finished >= kSprays;
}

bool advance_puffs(SprayPart* p) {
    int32_t finished = 0;
    for (int32_t& c : p->puff) {
        c += kPuffStep;
        if (c <= kLife) continue;
        // Before this phase a finished puff opens again; after it the puff stays parked and is
        // counted anew on each update.
        if (p->phase > kEffectPhaseFadeMiddle) {
            c = kLife;
            ++finished;
        } else {
            c -= kLife;
        }
    }
    return finished == kPuffs;
}

bool advance_sparks(SprayPart* p, bool stopping) {
    int32_t finished = 0;
    for (int32_t k = 0; k < kSparks; ++k) {
        int32_t& c = p->spark[k];
        c += kSparkStep;
        if (c <= kLife) continue;
        c = stopping ? kLife : c - kLife;
        // A restarted spark is no longer negative, so blast_points would leave its old snapshot in
        // place. The puffs have already advanced, so this is their new counter.
        p->snapshot[k] = p->puff[k / kSparksPerPuff];
        if (stopping) ++finished;
    }
    return finished > kSparks - 1;
}

void spray_update(EffectWorkHeader* h, SprayPart* p) {
    // Keeps the modulo in capture() from dividing by zero.
    if (p->sources == 0) p->sources = 1;
    Scratch s;
    spray_points(h, p, &s);
    blast_points(p, &s);
    spray_draw(h, p, s);
    for (int32_t t = 0; t < h->target_count; ++t) blast_draw(h, p, s, p->target[t]);
    const bool sprays_done = advance_spray(h, p);
    // Until the puffs are switched on, their counters and those of the sparks stand still at their
    // starting delays, so none are drawn and no hit is raised.
    if (p->puffs_on < kPuffsRunning) {
        p->age += 1;
        if (p->age >= kSelfFadeAge) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
        return;
    }
    const bool puffs_done = advance_puffs(p);
    // Sparks go on restarting until spray and puffs have both finished, and only then are they
    // parked, so they are the last to end.
    const bool sparks_done = advance_sparks(p, sprays_done && puffs_done);
    p->age += 1;
    h->hit = 1;
    if (p->age >= kSelfFadeAge) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
    // Parked counters keep counting as finished, so the three results stay true until they meet on
    // one update.
    if (sprays_done && puffs_done && sparks_done) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    SprayPart* p = &l->spray;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_target_points(h, p->target);
    fx_frame_aim(h);
    if (h->frame >= kSwirlFirst && l->swirl.phase <= kEffectPhaseFadeLast) {
        // The swirl needs point 3 as the actor's point, so it is swapped in here, after the aim
        // was taken with point 0. The next tick sets point 0 again.
        fx_frame_owner_point(kSwirlPoint, &h->actor_point);
        fx_gyre_update(h, &l->swirl);
    }
    // Read before the spray update, because capture() takes its paths from these points.
    for (int32_t i : {2, 0, 1}) fx_frame_owner_point(i, &p->source[i]);
    if (h->frame >= kSprayFirst) spray_update(h, p);
    // Tested on every later frame too, so these rely on fx_phase_floor to leave a phase that is
    // already further on.
    if (h->frame >= kSwirlFade) fx_phase_floor(&l->swirl.phase, kEffectPhaseFadeLast);
    if (h->frame >= kPuffsOn) fx_phase_floor(&p->puffs_on, kPuffsRunning);
    if (h->frame >= kSprayFade) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
    if (p->phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z039_work_size = kEffectWorkHeaderBytes;

void z039_prolog() {}

void z039_epilog() { fx_release_lights(1); }

// Missing textures do not stop it: its sprites without one are queued all the same.
int32_t z039_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    start_spray(&l->spray);
    // Zeroed before the gyre setup fills it in, so the swirl starts in phase 0.
    std::memset(&l->swirl, 0, sizeof(l->swirl));
    fx_gyre_setup(&l->header, &l->swirl);
    fx_header_start_joints(&l->header, kJoints, kJointCount);
    return kFxGoOn;
}
