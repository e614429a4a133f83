// b045: a swarm of small rays, tinted by the joint they leave, streams from
// three of the attacker's joints to the target, where blasts spread and rise
// and shed swelling puffs while the attack hits.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Keeps rays, blasts and puffs as arrays of life counters that run from 0 to 0x4000 and start
// below zero to stagger their launch. On each update place turns the lives into positions, sizes
// and alphas in a Scratch, draw queues them as squares facing the camera, and only then are the
// lives advanced. Blasts and puffs stand still until ray 0 nears the target. While the part runs,
// finished lives wrap round; once it fades they are parked at full life, and the part ends when
// rays, blasts and puffs are all parked.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kAnchors = 3;
constexpr int32_t kRays = 384;
constexpr int32_t kBlasts = 24;
constexpr int32_t kPuffsPer = 16;
constexpr int32_t kPuffs = kBlasts * kPuffsPer;
constexpr float kAnchorDrop = 1.5f;
// Past this life a ray overshoots its aim: at 16384 it has gone 16384 / 12288, or 4/3, of the way.
constexpr float kRayReach = 12288.0f;  // a ray reaches its aim point at 3/4 of its life
constexpr float kRayJitter = 0.4f;
constexpr int32_t kSelfFade = 200;
constexpr int32_t kOwnerJoints[kAnchors] = {14, 17, 20};
constexpr int32_t kSwarmFrom = 50;
constexpr int32_t kSwarmStop = 110;
constexpr int32_t kCap = 175;
constexpr FxEnding kEnding = {.cap = kCap, .rule = FxCap::at_least, .hit_answer = kFxHit};

// Colours by index mod 3: R of each, then G, then B, then the peak alpha.
struct Palette {
    // Colours stand in columns. In ray_colors index 4 picks column 1: red 0x10, green 0x40, blue
    // 0x80, peak alpha 0x10. The index must not be negative.
    uint8_t r[3], g[3], b[3], a[3];
    FxRgba of(int32_t i) const { return {r[i % 3], g[i % 3], b[i % 3], a[i % 3]}; }
};
static_assert(sizeof(Palette) == 12);

struct RaySwarmPart {
    uint32_t ray_tex, blast_tex;
    Vec anchors[kAnchors];
    int32_t tick;
    int32_t phase;
    int32_t stage;  // 0 until ray 0 first passes 0x3000
    float ray_near_cull;
    int32_t anchor_count;
    Vec ray_start[kRays], ray_end[kRays];
    int32_t ray_life[kRays];
    int32_t ray_step;
    float ray_wiggle, ray_size_growth, ray_size_base;
    Palette ray_colors;
    float blast_near_cull;
    int32_t blast_life[kBlasts];
    int32_t blast_step;
    float blast_reach, blast_rise, blast_size_base, blast_size_shrink;
    Palette blast_colors;
    int32_t puff_anchor_life[kBlasts][kPuffsPer];
    int32_t puff_life[kBlasts][kPuffsPer];
    int32_t puff_step;
    float puff_growth, puff_size_base;
    Palette puff_colors;
};

struct Work {
    EffectWorkHeader header;
    RaySwarmPart swarm;
};
static_assert(sizeof(Work) <= 0x8000);

struct Item {
    Vec at;
    float size;
    uint8_t alpha;
};

// Holds 384 + 24 + 384 items. It is a local of swarm_update, so larger counts also cost stack.
struct Scratch {
    Item ray[kRays], blast[kBlasts], puff[kBlasts][kPuffsPer];
};

// Lives below zero belong to items still waiting; clamped, they count as just launched.
int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
float absf(float v) { return v < 0.0f ? -v : v; }

void swarm_create(EffectWorkHeader* h, RaySwarmPart* s) {
    const int32_t textures[2] = {40, 41};
    uint32_t handles[2];
    fx_textures_take(handles, textures, 2);
    s->ray_tex = handles[0], s->blast_tex = handles[1];
    s->tick = 0, s->phase = 0, s->stage = 0;
    s->ray_near_cull = 20.0f;
    s->anchor_count = kAnchors;
    // Spreads the launches over one full life: ray 0 starts at 0, ray 1 at -42 and ray 383 at
    // -16341.
    for (int32_t c = 0; c < kRays; ++c) s->ray_life[c] = -(c * kFull / kRays);
    s->ray_step = 663;
    s->ray_wiggle = 12.0f, s->ray_size_growth = 12.0f, s->ray_size_base = 1.0f;
    s->ray_colors = {{0x60, 0x10, 0x80}, {0x80, 0x40, 0x20}, {0x20, 0x80, 0x60}, {0x10, 0x10, 0x10}};
    s->blast_near_cull = 20.0f;
    for (int32_t g = 0; g < kBlasts; ++g) {
        const int32_t stagger = -(g * kFull / kBlasts);
        s->blast_life[g] = stagger;
        // Sixteen puffs 1024 apart also span one life, on top of their blast's own delay. Puff 2
        // of blast 1 starts at -2048 - 682 = -2730.
        for (int32_t k = 0; k < kPuffsPer; ++k) s->puff_anchor_life[g][k] = 0, s->puff_life[g][k] = -1024 * k + stagger;
    }
    s->blast_step = 384;
    s->blast_reach = 48.0f, s->blast_rise = 32.0f, s->blast_size_base = 12.0f, s->blast_size_shrink = 12.0f;
    s->blast_colors = {{0x60, 0x30, 0x80}, {0x80, 0x60, 0x30}, {0x30, 0x80, 0x60}, {0x18, 0x18, 0x18}};
    s->puff_step = 512;
    s->puff_growth = 12.0f, s->puff_size_base = 6.0f;
    s->puff_colors = {{0x60, 0x20, 0x80}, {0x80, 0x40, 0x30}, {0x30, 0x80, 0x60}, {0x18, 0x18, 0x18}};
    h->root_scale = {1.0f, 1.0f, 1.0f};
}

// A new flight of ray c from its anchor to the target's point of this tick.
void latch(const EffectWorkHeader* h, RaySwarmPart* s, int32_t c) {
    // The anchor count is 3, like the number of tints, so a ray's colour goes with its joint: ray
    // 4 leaves anchor 1 in tint 1. swarm_update clamps the count first, which keeps the modulo
    // from dividing by zero or reading past the anchors.
    s->ray_start[c] = s->anchors[c % s->anchor_count];
    s->ray_end[c] = h->target_point;
}

// Where blast g's run has taken it at life e.
Vec blast_offset(const RaySwarmPart& s, int32_t g, int32_t e) {
    // The index alone fixes each blast's direction and reach, so the same g and e always give the
    // same spot. That lets a puff find the place where it was shed from a stored life.
    const int64_t a = int64_t{0x4E13} * g, b = int64_t{0x7865} * g;
    // Runs from half the reach to all of it, 24 to 48.
    const float r = s.blast_reach / 2.0f * (1.0f + absf(fx_sin16(b)));
    const float se = fx_sin16(e);
    // The height runs on a faster angle, 1.25 times the life, so it peaks at about 4/5 of the life
    // and then sinks a little.
    return {fx_sin16(a) * se * r, fx_sin16(fx_trunc(1.25f * static_cast<float>(e))) * s.blast_rise * absf(fx_cos16(b)),
            fx_cos16(a) * se * r};
}

void place(const EffectWorkHeader* h, RaySwarmPart* s, Scratch* out) {
    for (int32_t c = 0; c < kRays; ++c) {
        const int32_t life = s->ray_life[c];
        // A waiting ray keeps following its joint and the target. Once its life is above zero both
        // ends stay fixed, so a ray in flight does not bend when either moves.
        if (life <= 0) latch(h, s, c);
        const int64_t theta = 0x4000 + int64_t{0x865} * c, phi = int64_t{0x7358} * c, psi = int64_t{0x7500} * c;
        const float m = s->ray_wiggle * fx_sin16(life) * fx_sin16(phi);
        const Vec& e = s->ray_end[c];
        const Vec& st = s->ray_start[c];
        // Moves the aim point around a circle in x and y, by an amount that changes with the life;
        // the start stays put, so the rays leave the joint together and fan out.
        const Vec q = {e.x + fx_sin16(theta - 0x4000) * m, e.y + fx_sin16(theta) * m, e.z};
        const float l = static_cast<float>(life);
        out->ray[c].at = {st.x + (q.x - st.x) * l / kRayReach, st.y + (q.y - st.y) * l / kRayReach,
                          st.z + (q.z - st.z) * l / kRayReach};
        // The jitter depends only on the ray's index, so it adds up to 4.8 to the size without
        // flickering from tick to tick.
        out->ray[c].size = s->ray_size_base + s->ray_size_growth * l / kFullF +
                           kRayJitter * s->ray_size_growth * absf(fx_sin16(psi));
        const uint8_t peak = s->ray_colors.a[c % 3];
        // Full until 0x3000, then down to 0 over the last quarter. A peak of 0x10 at life 0x3800
        // gives 0x800 * 16 >> 12 = 8.
        out->ray[c].alpha = life < 0x3000 ? peak : static_cast<uint8_t>(((kFull - clamp_life(life)) * peak) >> 12);
    }
    // Read on every update, so the blasts move with this point, unlike rays in flight.
    const Vec& centre = h->target_point0;
    for (int32_t g = 0; g < kBlasts; ++g) {
        const int32_t e = clamp_life(s->blast_life[g]);
        const Vec o = blast_offset(*s, g, e);
        const uint8_t peak = s->blast_colors.a[g % 3];
        out->blast[g] = {{centre.x + o.x, centre.y + o.y, centre.z + o.z},
                         s->blast_size_base - s->blast_size_shrink * static_cast<float>(e) / kFullF,
                         s->blast_life[g] < 0x3000 ? peak : static_cast<uint8_t>(((kFull - e) * peak) >> 12)};
        const uint8_t puff_peak = s->puff_colors.a[g % 3];
        for (int32_t k = 0; k < kPuffsPer; ++k) {
            // A waiting puff rides along with its blast; from launch on its stored life stays
            // fixed, which leaves it where it was shed.
            if (s->puff_life[g][k] < 0) s->puff_anchor_life[g][k] = s->blast_life[g];
            const int32_t ea = clamp_life(s->puff_anchor_life[g][k]), ek = clamp_life(s->puff_life[g][k]);
            const float rho = s->puff_growth * static_cast<float>(ek) / kFullF;
            const int64_t gk = int64_t{0x4E13} * k;
            const float sg = fx_sin16(gk), cg = fx_cos16(gk);
            const Vec spot = blast_offset(*s, g, ea);
            // Puffs shed late in the blast's life start dimmer. With a peak of 0x18, one shed at
            // 0x3000 gets 0x1000 * 24 >> 13 = 12, and its own fade below then scales that 12.
            const uint8_t a1 = s->puff_anchor_life[g][k] < 0x2000
                                   ? puff_peak
                                   : static_cast<uint8_t>(((kFull - ea) * puff_peak) >> 13);
            // The three factors form a vector of length 1, as sg^4 + cg^2 + sg^2 * cg^2 = 1, so
            // the puff drifts exactly rho away from its spot.
            out->puff[g][k] = {{centre.x + spot.x + sg * sg * rho, centre.y + spot.y + cg * rho,
                                centre.z + spot.z + sg * cg * rho},
                               s->puff_size_base + rho,
                               s->puff_life[g][k] < 0x2000 ? a1 : static_cast<uint8_t>(((kFull - ek) * a1) >> 13)};
        }
    }
}

// A missing texture leaves the layer's squares queued without one.
struct Layer {
    const EffectWorkHeader* h;
    GfxQuadTex q;

    Layer(const EffectWorkHeader* header, uint32_t handle) : h(header) {
        fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(handle), kBlendAdd);
    }
    void square(const Item& item, FxRgba rgb, float cull, int64_t turn) {
        Vec c;
        float depth = 0.0f;
        point_view_transform(&item.at, h->view, &c, &depth);
        // Written as a negation so that a depth that is not a number is dropped too, along with
        // squares at or nearer than the cull distance.
        if (!(depth > cull)) return;
        const FxRgba colour = {rgb.r, rgb.g, rgb.b, item.alpha};
        // The one q serves the whole layer, so colour and corners are both set anew before each
        // square is queued. The item's faded alpha replaces the palette's peak.
        std::memcpy(&q.colour, &colour, sizeof colour);
        fx_sprite_corners(&q, c, item.size, turn);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
};

int64_t spread_turn(int32_t n) { return -0x2000 + int64_t{0xCF03} * n - int64_t{0x0F8F} * (n / 5); }

void draw(const EffectWorkHeader* h, const RaySwarmPart& s, const Scratch& in) {
    Layer rays(h, s.ray_tex);
    for (int32_t c = 0; c < kRays; ++c)
        if (s.ray_life[c] >= 1 && s.ray_life[c] <= kFull - 1)
            rays.square(in.ray[c], s.ray_colors.of(c), s.ray_near_cull, spread_turn(c));
    Layer blasts(h, s.blast_tex);
    for (int32_t g = 0; g < kBlasts; ++g)
        if (s.blast_life[g] > 0) blasts.square(in.blast[g], s.blast_colors.of(g), s.blast_near_cull, spread_turn(g));
    for (int32_t g = 0; g < kBlasts; ++g) {
        const int64_t turn = int64_t{0x6580} * g + int64_t{0x6983} * (g % 5) - 0x2000;
        for (int32_t k = 0; k < kPuffsPer; ++k)
            if (s.puff_life[g][k] >= 1 && s.puff_life[g][k] <= kFull - 1)
                blasts.square(in.puff[g][k], s.puff_colors.of(g), s.blast_near_cull, turn);
    }
}

void swarm_update(EffectWorkHeader* h, RaySwarmPart* s) {
    // No anchors count as one; more than the part holds as all of them.
    if (s->anchor_count <= 0) s->anchor_count = 1;
    if (s->anchor_count > kAnchors) s->anchor_count = kAnchors;
    Scratch in;
    place(h, s, &in);
    // Drawn before the lives advance, so the squares show the state left by the previous update.
    draw(h, *s, in);

    // Sampled once, so a fade requested further down takes effect on the next update.
    const bool fading = s->phase >= kEffectPhaseFadeLast;
    // Counted afresh on each update: a parked ray passes full life again every time and is counted
    // again.
    int32_t rays_done = 0;
    for (int32_t c = 0; c < kRays; ++c) {
        int32_t& life = s->ray_life[c];
        // A ray still waiting when the fade begins is parked at once and never launches.
        if (fading && life < 0) {
            life = kFull;
            ++rays_done;
            continue;
        }
        if ((life += s->ray_step) <= kFull) continue;
        if (fading) {
            life = kFull;
            ++rays_done;
        } else {
            // Keeps the excess, which preserves the spacing between rays: 15912 + 663 = 16575
            // becomes 191.
            life -= kFull;
        }
        // Needed here because a wrapped life is already above zero, so place would not latch the
        // new flight.
        latch(h, s, c);
    }
    const bool rays_over = rays_done == kRays;
    // Ray 0 starts at 0 and gains 663 per update, so it passes 0x3000 on the 19th update, at
    // 12597. Until then the function returns early and neither blasts nor hits happen.
    if (s->ray_life[0] >= 0x3001 && s->stage == 0) {
        s->stage = 1;
    } else if (s->stage == 0) {
        ++s->tick;
        if (s->tick >= kSelfFade) fx_phase_floor(&s->phase, kEffectPhaseFadeLast);
        return;
    }
    int32_t blasts_done = 0;
    for (int32_t& life : s->blast_life) {
        if ((life += s->blast_step) <= kFull) continue;
        if (fading) {
            life = kFull;
            ++blasts_done;
        } else {
            life -= kFull;
        }
    }
    // Gives 2 only when rays and blasts are all parked in this same update, and 1 when just one
    // group is.
    int32_t finished = blasts_done == kBlasts ? (rays_over ? 2 : 1) : (rays_over ? 1 : 0);
    int32_t puffs_done = 0;
    for (int32_t g = 0; g < kBlasts; ++g)
        for (int32_t k = 0; k < kPuffsPer; ++k) {
            int32_t& life = s->puff_life[g][k];
            if ((life += s->puff_step) <= kFull) continue;
            // A relaunched puff starts from where its blast is now.
            s->puff_anchor_life[g][k] = s->blast_life[g];
            // Puffs go on being shed until rays and blasts are both done; only then are they
            // parked as well.
            if (finished < 2) {
                life -= kFull;
            } else {
                life = kFull;
                ++puffs_done;
            }
        }
    if (finished == 2 && puffs_done == kPuffs) finished = 3;
    ++s->tick;
    // Set on every update from the first blast on, and cleared again below when the part ends.
    h->hit = 1;
    if (s->tick >= kSelfFade) fx_phase_floor(&s->phase, kEffectPhaseFadeLast);
    if (finished == 3) {
        s->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

}  // namespace

extern const uint32_t b045_work_size = 780;

void b045_prolog() {}

void b045_epilog() { fx_release_lights(1); }

int32_t b045_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    RaySwarmPart& s = w->swarm;
    if (command >= 0) {
        // Clears first, since swarm_create leaves the anchors and the rays' end points unset.
        std::memset(&s, 0, sizeof s);
        swarm_create(h, &s);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, kAnchors);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    for (int32_t a = 0; a < kAnchors; ++a) {
        fx_frame_owner_point(a, &s.anchors[a]);
        s.anchors[a].y -= kAnchorDrop;
    }
    if (f >= kSwarmFrom && s.phase <= kEffectPhaseFadeLast) swarm_update(h, &s);
    if (f >= kSwarmStop) fx_phase_floor(&s.phase, kEffectPhaseFadeLast);
    if (s.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    // The cap ends the effect as its own end would.
    if (f + 1 >= kCap) h->end_state = kEffectEndStateEnded, h->hit = 0;
    return fx_frame_tick_end(h, kEnding);
}
