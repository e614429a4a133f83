// b092: mist streams from the attacker, an orb with a glow, a swirling lens
// of the screen and curling wisps forms between two of its points and flies
// to the target, where rays flare and warp rings turn the screen inside out.
#include <cstddef>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_orb_lens.h"
#include "port/core/src/game/fxkit/fx_ray_fan.h"

namespace {

// Moves an orb along the line from base to target, with its progress and sizes kept as integers
// where kFull means 1.0. b092_main first refreshes the target and owner points, then update places
// and draws the current state, and advance steps the counters for the next call. The phase is
// raised by frame number in b092_main, except that advance itself changes kFlying to kImpact on
// arrival. Placed geometry passes from update to the draw calls through a Scratch on the stack,
// while WarpOrbPart carries what must last between calls.
constexpr int32_t kFull = 0x4000;
constexpr float kInvFull = 1.0f / 16384.0f;
constexpr int32_t kSprites = 128;
constexpr int32_t kRays = 64;
constexpr int32_t kWarpRings = 8;
// 25 points make 24 segments, because the last point falls on the first and closes the ring.
constexpr int32_t kWarpPoints = 25;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kFarBucket = -1;
constexpr float kOddSize = 1.2f, kOddAlpha = 0.7f, kFlicker = 1.05f;
// The base follows the attacker through frame 77, and flight is set from 78. The other limits are
// tested with >=, so they include their own frame.
constexpr int32_t kActorUntil = 77, kFormFrom = 30, kMistStopFrom = 120, kFadeFrom = 170, kEndFrom = 210;
constexpr int32_t kTextures[5] = {45, 40, 1, 45, 36};
constexpr int32_t kJoints[3] = {42, 35, 1};

// Phases are compared by size, so their numeric order matters. The gaps matter too: b092_main's
// test for <= 3 takes in both kMist and kForming.
enum OrbPhase : int32_t {
    kMist = 0,
    kForming = 2,
    kFlying = 4,
    kImpact = 5,
    kFading = kEffectPhaseFadeLast,
    kEnded = kEffectPhaseEnded,
};

// A sprite's life runs from 0 to kFull; a negative life is a waiting time before it is born, and
// its anchor is the place it was born at.
struct MistSet {
    Vec anchor[kSprites];
    int32_t life[kSprites];
    float flicker;
    int32_t stop;
    int32_t speed, accel;
    FxSpriteCells look;
    float spread, size_base, size_swing_base, size_swing;
    uint8_t alpha_max;
};

struct SparkSet {
    Vec anchor[kSprites];
    int32_t life[kSprites];
    // Turns to 1 when a spark is reborn after the orb has arrived; rho_of then gives it four times
    // the spread.
    uint16_t wide[kSprites];
    float flicker;
    int32_t speed, accel;
    FxSpriteCells look;
    float radius_base, spread, wide_factor, size_base, size_swing_base, size_swing;
    uint8_t alpha_max;
};

struct WarpOrbPart {
    uint32_t tex_spare_a, tex_rays, tex_spare_b, tex_sprites, tex_wisps;
    // Depth shared by the pieces of the orb, turned into a draw bucket by bucket_of.
    float sort_depth;
    Vec base, target, dir;
    int32_t tick;
    int32_t phase;
    Vec glow_tip;
    float glow_radius, glow_outer_ratio;
    int32_t glow_shift;
    float glow_flicker;
    int32_t glow_size, glow_step;
    FxRgba glow_centre_colour, glow_edge_colour;
    int32_t flash, flash_step;
    int32_t burst_fade;
    int32_t burst_spin;
    float ray_width_in, ray_width_out, burst_radius;
    uint8_t ray_colour_in[3], ray_colour_out[3];
    uint8_t ray_alpha;
    Mtx frame_mtx;
    // How far the orb has come from base to target: 0 at the base, kFull at the target.
    int32_t grow, grow_step;
    int32_t lens_fade, lens_fade_step;
    int32_t lens_spin;
    float lens_draw_radius, lens_sample_radius;
    int32_t orb_size, orb_size_cap1, orb_size_cap2, orb_size_unit, orb_size_step1, orb_size_step2;
    uint8_t lens_colour[3];
    uint8_t lens_alpha_max;
    uint8_t lens_ring_alpha[kFxLensAlphas];
    FxWisps wisps;
    int32_t copy_blend;
    Mtx warp_mtx[kWarpRings];
    Vec warp_pos[kWarpRings];
    Vec warp_ring_a[kWarpPoints], warp_ring_c[kWarpPoints], warp_ring_b[kWarpPoints], warp_ring_d[kWarpPoints];
    int32_t warp_life[kWarpRings];
    int32_t warp_life_step;
    uint8_t warp_colour[8];  // R, G, B and A, inner and outer each
    Vec owner_point[2];
    MistSet mist;
    SparkSet sparks;
};

struct Work {
    EffectWorkHeader header;
    WarpOrbPart orb;
};
static_assert(offsetof(Work, orb) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

// Rebuilt on each update and not cleared first, so a place function has to run before the draw
// that reads its part. advance also reads tip from here.
struct Scratch {
    float orb_len;
    Vec tip;
    DiscShape glow;
    Vec burst_centre;
    Vec ray_end[kRays];
    uint8_t ray_alpha;
    float ray_width_in, ray_width_out;
    FxLensShape lens;
    Vec lens_centre;
    Vec mist_pos[kSprites], spark_pos[kSprites];
    float mist_size[kSprites], spark_size[kSprites];
    uint8_t mist_alpha[kSprites], spark_alpha[kSprites];
    FxWispShape wisps;
    uint8_t warp_alpha[kWarpRings][2];
};

bool odd(int32_t v) { return (v & 1) != 0; }
// Four buckets to one unit of depth: 2.6 * 4 = 10.4 gives bucket 10.
int32_t bucket_of(const WarpOrbPart* p) { return fx_trunc(p->sort_depth * 4.0f); }

void ring_template(Vec* ring, float radius) {
    for (int32_t i = 0; i < kWarpPoints; ++i) {
        // 65536 is a full turn, so point 6 of 24 gets 16384, a quarter turn, and lies at x =
        // radius. The 64-bit product leaves no room for overflow.
        const int64_t t = int64_t{i} * 65536 / (kWarpPoints - 1);
        ring[i] = {radius * fx_sin16(t), 0.0f, radius * fx_cos16(t)};
    }
}

int init(WarpOrbPart* p) {
    // Fields not set below rely on this zero: phase starts as kMist, grow, flash and both accel
    // values start at 0, and no spark is wide.
    std::memset(p, 0, sizeof(*p));
    uint32_t handles[5];
    const int all = fx_textures_take(handles, kTextures, 5);
    // Handles follow the order of kTextures, so entry 1 serves the rays, entry 3 both sprite sets
    // and entry 4 the wisps. Reordering one list means reordering the other.
    p->tex_spare_a = handles[0], p->tex_rays = handles[1], p->tex_spare_b = handles[2], p->tex_sprites = handles[3],
    p->tex_wisps = handles[4];
    p->glow_radius = 3.0f, p->glow_outer_ratio = 2.0f, p->glow_shift = 0x800, p->glow_flicker = kFlicker;
    p->glow_step = 1024;
    p->glow_centre_colour = {0xC0, 0xE0, 0xFF, 0x60};
    p->glow_edge_colour = {0x00, 0x40, 0xFF, 0x60};
    p->flash_step = 4096;
    p->burst_spin = 512;
    p->ray_width_in = 1.0f, p->ray_width_out = 2.0f, p->burst_radius = 40.0f;
    const uint8_t ray_in[3] = {0x70, 0x70, 0x80}, ray_out[3] = {0x00, 0x40, 0xFF};
    std::memcpy(p->ray_colour_in, ray_in, 3);
    std::memcpy(p->ray_colour_out, ray_out, 3);
    p->ray_alpha = 0x60;
    p->grow_step = 768;
    p->lens_fade_step = 512;
    p->lens_spin = 1024, p->lens_draw_radius = 18.0f, p->lens_sample_radius = 16.0f;
    p->orb_size_cap1 = 0x4000, p->orb_size_cap2 = 0x8000, p->orb_size_unit = 0x8000;
    p->orb_size_step1 = 1024, p->orb_size_step2 = 8192;
    p->lens_colour[0] = 0x40, p->lens_colour[1] = 0x60, p->lens_colour[2] = 0x80;
    p->lens_alpha_max = 0x60;
    fx_lens_alphas(p->lens_ring_alpha, p->lens_alpha_max, kFull);
    for (int32_t i = 0; i < kFxWisps; ++i) p->wisps.life[i] = -256 * i;
    p->wisps.life_step = 1024, p->wisps.point_step = 768;
    p->wisps.reach = 40.0f, p->wisps.width = 0.4f;
    p->wisps.colour[0] = p->wisps.colour[1] = p->wisps.colour[2] = 0x80;
    p->wisps.alpha_max = 0x60;
    // The drawn ring runs from 64 to 84, but its sampling corners run from 83.2 at the inner edge
    // to 58.8 at the outer. The crossed radii are what flips the screen picture inside the ring.
    ring_template(p->warp_ring_a, 64.0f);
    ring_template(p->warp_ring_c, 84.0f);
    ring_template(p->warp_ring_b, 64.0f * 1.3f);
    ring_template(p->warp_ring_d, 84.0f * 0.7f);
    // Eight rings spaced 0x800 apart cover one full life of 0x4000, so they follow one another
    // evenly. The last starts at -14336 and needs 23 steps of 640 to be born.
    for (int32_t k = 0; k < kWarpRings; ++k) p->warp_life[k] = -0x800 * k;
    p->warp_life_step = 640;
    // Stored in pairs, inner then outer: the inner edge is 0x00, 0x60, 0xFF with alpha 0, and the
    // outer is 0xB0, 0xE0, 0xFF with alpha 0xFF, so the ring fades out towards its middle.
    const uint8_t warp[8] = {0x00, 0xB0, 0x60, 0xE0, 0xFF, 0xFF, 0x00, 0xFF};
    std::memcpy(p->warp_colour, warp, 8);
    MistSet& m = p->mist;
    // 128 sprites spaced by 128 spread the births over one full life, which gives a steady stream
    // in place of a single puff.
    for (int32_t i = 0; i < kSprites; ++i) m.life[i] = -128 * i;
    m.flicker = 1.0f, m.speed = 1159;
    m.spread = 8.0f, m.size_base = 0.5f, m.size_swing_base = 1.0f, m.size_swing = 1.0f;
    m.alpha_max = 0x80;
    m.look = {.cells_across = 4, .sheet_width = 128.0f, .sheet_height = 64.0f,
              .cells = {0, 32, 64, 96, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32},
              .colour = {0x80, 0x80, 0x80}, .spin = 0};
    SparkSet& s = p->sparks;
    for (int32_t i = 0; i < kSprites; ++i) s.life[i] = -128 * i;
    s.flicker = 1.0f, s.speed = 1159;
    s.radius_base = 4.0f, s.spread = 8.0f, s.wide_factor = 4.0f;
    s.size_base = 1.0f, s.size_swing_base = 1.0f, s.size_swing = 1.0f;
    s.alpha_max = 0x80;
    s.look = {.cells_across = 1, .sheet_width = 128.0f, .sheet_height = 64.0f,
              .cells = {32, 96, 64, 0, 32, 0, 0, 32, 32, 32, 32, 32, 32, 32, 32, 32},
              .colour = {0x80, 0x80, 0x80}, .spin = 0};
    return all;
}

// Sizes the lens from orb_size: at kFull it draws radius 18 from a sample of radius 16, and at
// twice that 36 from 32. After the impact both grow by the same factor on odd ticks, so the
// magnification stays the same.
void lens_place(const WarpOrbPart* p, Scratch* s) {
    float draw = static_cast<float>(p->orb_size) * p->lens_draw_radius * kInvFull;
    float sample = static_cast<float>(p->orb_size) * p->lens_sample_radius * kInvFull;
    if (odd(p->tick) && p->phase >= kImpact) draw *= kFlicker, sample *= kFlicker;
    float twist[kFxLensRings];
    for (int32_t j = 0; j < kFxLensRings; ++j)
        twist[j] = 16384.0f * fx_sin16(int64_t{9299} * j + int64_t{p->lens_spin} * p->tick);
    fx_lens_rings_place(&s->lens, draw, sample, twist);
    // In the aimed frame the y axis runs from base to target, so halfway through a flight of
    // length 30 the centre lies at y = 15. It has to be drawn with frame_mtx.
    s->lens_centre = {0.0f, static_cast<float>(p->grow) * s->orb_len * kInvFull, 0.0f};
}

// Places the ray ends on a sphere of radius r about the target. Both angles start from the tick
// and fixed offsets, so no directions are stored and the whole fan turns smoothly, a by 512 and b
// by 128 per tick.
void rays_place(const WarpOrbPart* p, Scratch* s) {
    int64_t a = int64_t{p->burst_spin} * p->tick + 0x2F8A3;
    int64_t b = int64_t{p->burst_spin / 4} * p->tick + 0x447BC;
    float r = static_cast<float>(p->flash) * p->burst_radius * kInvFull;
    // Swells on even ticks, opposite to the lens, so the two flicker in turn.
    if (!odd(p->tick)) r *= kFlicker;
    s->burst_centre = p->target;
    for (int32_t k = 0; k < kRays; ++k) {
        const Vec& c = s->burst_centre;
        s->ray_end[k] = {c.x + r * (-fx_cos16(b) * fx_sin16(a)), c.y + r * -fx_cos16(a),
                         c.z + r * (fx_sin16(b) * fx_sin16(a))};
        a = fx_angle(a + 0x6385);
        b = fx_angle(b + 0x9364);
    }
    s->ray_alpha = p->ray_alpha;
    // Fading narrows the rays to nothing and leaves their alpha alone.
    const float left = static_cast<float>(kFull - p->burst_fade);
    s->ray_width_in = left * p->ray_width_in * kInvFull;
    s->ray_width_out = left * p->ray_width_out * kInvFull;
}

float rho_of(const MistSet& m, int32_t, int32_t d) { return m.spread * fx_sin16(d); }
// Sparks start 4 out from their anchor and end at 4 + 8 = 12, or at 4 + 32 = 36 when wide. The
// mist overload starts at 0.
float rho_of(const SparkSet& s, int32_t i, int32_t d) {
    const float spread = s.wide[i] != 0 ? s.spread * s.wide_factor : s.spread;
    return s.radius_base + fx_sin16(d) * spread;
}

// The mist (from the owner's points) or the sparks (from the orb's tip).
template <typename Set>
void sprites_place(const WarpOrbPart* p, Set* set, const Vec* anchors, bool at_tip, const Vec& tip, Vec* pos,
                   float* size, uint8_t* alpha) {
    for (int32_t i = 0; i < kSprites; ++i) {
        // The angles depend on the index alone, so a sprite takes the same direction in each of
        // its lives.
        const int64_t a = 9046 + int64_t{21336} * i, c = 39011 + int64_t{9048} * i, m = 21539 + int64_t{22611} * i;
        int32_t d = set->life[i] < kFull ? set->life[i] : kFull;
        // Until birth the anchor is refreshed on each call, so the sprite appears where its source
        // is now. From then on it stays put, and the sprites trail behind a moving orb.
        if (set->life[i] <= 0) {
            d = 0;
            set->anchor[i] = at_tip ? tip : anchors[i & 1];
        }
        const float rho = rho_of(*set, i, d);
        float s = set->size_base + fx_sin16(d) * (set->size_swing_base + set->size_swing * fx_sin16(m));
        const Vec& o = set->anchor[i];
        pos[i] = {o.x + rho * (-fx_sin16(a) * fx_cos16(c)), o.y + rho * fx_sin16(c),
                  o.z + rho * (-fx_cos16(a) * fx_cos16(c))};
        // Full alpha for the first half of life, then a straight fall to 0: with alpha_max 128, d
        // = 0x3000 gives 4096 * 128 >> 13 = 64.
        int32_t al = d < 0x2000 ? set->alpha_max : ((kFull - d) * set->alpha_max) >> 13;
        // flicker acts as a switch here; the amounts come from kOddSize and kOddAlpha.
        if (set->flicker != 0.0f && odd(p->tick)) {
            s *= kOddSize;
            al = fx_trunc(static_cast<float>(al) * kOddAlpha);
        }
        size[i] = s;
        alpha[i] = static_cast<uint8_t>(al);
    }
}

// Borrows the header's root rotation, position and scale to build a matrix for each ring, and
// leaves them at the last ring's values. update must therefore have copied its own root matrix
// into frame_mtx before calling this.
void warp_place(EffectWorkHeader* h, WarpOrbPart* p, Scratch* s) {
    for (int32_t k = 0; k < kWarpRings; ++k) {
        int32_t life = p->warp_life[k];
        if (life <= 0) {
            p->warp_pos[k] = h->target_point;
            life = 0;
        } else if (life > kFull) {
            life = kFull;
        }
        h->root_rotation[0] = fx_angle(22627 + int64_t{9048} * k);
        h->root_rotation[1] = fx_angle(9046 + int64_t{21336} * k);
        h->root_rotation[2] = 0;
        h->root_position = p->warp_pos[k];
        const float scale = static_cast<float>(life) * kInvFull;
        h->root_scale = {scale, scale, scale};
        fx_transform(h);
        MtxCopy34(h->root_modelview, p->warp_mtx[k]);
        // Alpha rises over the first quarter of life, holds, and falls over the last. For the
        // outer edge at 255, a life of 0x800 gives 255 * 2048 >> 12 = 127, and so does 0x3800.
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t a = p->warp_colour[6 + side];
            int32_t v;
            if (life < 0x1000) {
                v = (a * life) >> 12;
            } else if (life < 0x3000) {
                v = a;
            } else {
                v = (a * (kFull - life)) >> 12;
            }
            s->warp_alpha[k][side] = static_cast<uint8_t>(v);
        }
    }
}

void copy_prim(FxQuadTexColours* q, const WarpOrbPart* p) {
    fx_quad_tex_colours_prepare(q, kFxCameraSpace, nullptr, kBlendAlpha);
    fx_copy_quad_preset(q, p->copy_blend != 0 ? kBlendAdd : kBlendAlpha);
}

void warp_draw(const WarpOrbPart* p, const Scratch& s) {
    FxQuadTexColours q;
    copy_prim(&q, p);
    const uint8_t* c = p->warp_colour;
    for (int32_t k = 0; k < kWarpRings; ++k) {
        // A ring that is unborn or spent has no alpha, so it is left out.
        if (p->warp_life[k] < 1 || p->warp_life[k] > kFull - 1) continue;
        q.v[0].colour = q.v[1].colour = {c[0], c[2], c[4], s.warp_alpha[k][0]};
        q.v[2].colour = q.v[3].colour = {c[1], c[3], c[5], s.warp_alpha[k][1]};
        for (int32_t j = 0; j + 1 < kWarpPoints; ++j) {
            const Vec sample[4] = {p->warp_ring_b[j], p->warp_ring_b[j + 1], p->warp_ring_d[j + 1], p->warp_ring_d[j]};
            // First pass: transforms the sampling corners just to learn where they fall on the
            // screen, from which the texture coordinates are made.
            prim_view_transform(sample, p->warp_mtx[k], &q, nullptr);
            const Vec seen[4] = {{q.v[0].x, q.v[0].y, q.v[0].z}, {q.v[1].x, q.v[1].y, q.v[1].z},
                                 {q.v[2].x, q.v[2].y, q.v[2].z}, {q.v[3].x, q.v[3].y, q.v[3].z}};
            fx_quad_screen_uv(&q, seen);
            const Vec drawn[4] = {p->warp_ring_a[j], p->warp_ring_a[j + 1], p->warp_ring_c[j + 1], p->warp_ring_c[j]};
            // Second pass: puts the drawn corners over the sampling ones while the coordinates
            // from the first pass stay. Swapping the passes would draw the quad at the sampling
            // place.
            prim_view_transform(drawn, p->warp_mtx[k], &q, nullptr);
            fx_host().prim_add(&q, bucket_of(p));
        }
    }
}

void mist_step(WarpOrbPart* p) {
    MistSet& m = p->mist;
    for (int32_t i = 0; i < kSprites; ++i) {
        int32_t& life = m.life[i];
        // Once the mist is stopped, a sprite still waiting is retired at once, while one in flight
        // lives out its life and then parks at kFull, where its alpha is 0.
        if (m.stop != 0 && life < 0) {
            life = kFull;
            continue;
        }
        life = fx_angle(int64_t{life} + int64_t{p->tick} * m.accel + m.speed);
        if (life < kFull) continue;
        if (m.stop != 0) {
            life = kFull;
        } else {
            // Subtracting keeps the overshoot, so the stream keeps its rhythm: from 0, fifteen
            // steps of 1159 reach 17385, and the next life begins at 1001.
            life -= kFull;
            m.anchor[i] = p->owner_point[i & 1];
        }
    }
}

// Steps the state in layers, returning early while a phase has no use for the rest: mist runs in
// every phase, glow, lens and wisps from forming, sparks from flight, and flash and warp rings
// from the impact.
void advance(EffectWorkHeader* h, WarpOrbPart* p, const Scratch& s) {
    mist_step(p);
    int32_t phase = p->phase;
    if (phase == kMist) return;
    if (phase < kImpact) {
        p->glow_size = p->glow_size + p->glow_step > kFull ? kFull : p->glow_size + p->glow_step;
        p->orb_size = p->orb_size + p->orb_size_step1 > p->orb_size_cap1 ? p->orb_size_cap1 : p->orb_size + p->orb_size_step1;
    } else {
        // Holds double size through the impact, then loses 1024 a tick and is gone after 32 ticks
        // of fading.
        p->glow_size = phase < kFading ? 2 * kFull : (p->glow_size - p->glow_step > 0 ? p->glow_size - p->glow_step : 0);
        p->orb_size = p->orb_size + p->orb_size_step2 > p->orb_size_cap2 ? p->orb_size_cap2 : p->orb_size + p->orb_size_step2;
    }
    if (phase == kFlying) {
        p->grow += p->grow_step;
        if (p->grow > kFull - 1) {
            p->grow = kFull;
            // Sets the local copy as well, so the code below already runs as kImpact and the hit
            // is raised in the very step in which the orb arrives. With grow_step 768 that is the
            // 22nd step of flight.
            phase = p->phase = kImpact;
        }
    } else if (phase >= kImpact) {
        p->grow = p->grow + p->grow_step > kFull ? kFull : p->grow + p->grow_step;
    }
    if (phase >= kFading) {
        p->lens_fade = p->lens_fade - p->lens_fade_step > 0 ? p->lens_fade - p->lens_fade_step : 0;
    } else {
        p->lens_fade = kFull;
    }
    for (int32_t i = 0; i < kFxWisps; ++i) {
        int32_t& life = p->wisps.life[i];
        life += p->wisps.life_step;
        // While fading, a wisp finishes the pass it is on and stops at kFull, without starting
        // another cycle.
        if (phase >= kFading) {
            if (life > kFull) life = kFull;
        } else if (life >= kFull) {
            life -= kFull;
            ++p->wisps.cycle[i];
        }
    }
    if (phase < kFlying) return;
    SparkSet& sp = p->sparks;
    for (int32_t i = 0; i < kSprites; ++i) {
        int32_t& life = sp.life[i];
        life = fx_angle(int64_t{life} + int64_t{p->tick} * sp.accel + sp.speed);
        if (life < kFull) continue;
        if (phase >= kFading) {
            life = kFull;
        } else {
            life -= kFull;
            sp.anchor[i] = s.tip;
            if (phase != kFlying) sp.wide[i] = 1;
        }
    }
    if (phase == kFlying) return;
    if (phase < kFading) {
        p->flash = p->flash + p->flash_step > kFull ? kFull : p->flash + p->flash_step;
        h->hit = 1;
    } else {
        p->flash = kFull;
        // Runs at a quarter of flash_step, so the flash opens in 4 steps and closes in 16.
        p->burst_fade = p->burst_fade + p->flash_step / 4 > kFull ? kFull : p->burst_fade + p->flash_step / 4;
    }
    for (int32_t k = 0; k < kWarpRings; ++k) {
        int32_t& life = p->warp_life[k];
        life += p->warp_life_step;
        if (life < kFull) continue;
        if (phase >= kFading) {
            life = kFull;
        } else {
            life -= kFull;
            p->warp_pos[k] = h->target_point;
        }
    }
}

void update(EffectWorkHeader* h, WarpOrbPart* p) {
    p->target = h->target_point0;
    // The base holds still once the phase passes kEffectPhaseFadeMiddle, so the last of the fade
    // does not move with the attacker.
    if (p->phase <= kEffectPhaseFadeMiddle) p->base = h->actor_point;
    vec_sub(&p->target, &p->base, &p->dir);
    Scratch s;
    s.orb_len = vec_mag(&p->dir);
    fx_beam_aim(&p->base, &p->target, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    h->root_position = p->base;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    fx_transform(h);
    // Saved now because warp_place overwrites the root transform later in this call, and the lens
    // still needs this one.
    MtxCopy34(h->root_modelview, p->frame_mtx);
    const float g = static_cast<float>(p->grow) * kInvFull;
    s.tip = {p->base.x + p->dir.x * g, p->base.y + p->dir.y * g, p->base.z + p->dir.z * g};
    Vec unused;
    float d1 = 0.0f, d2 = 0.0f;
    point_view_transform(&p->base, h->view, &unused, &d1);
    point_view_transform(&p->target, h->view, &unused, &d2);
    p->sort_depth = d1 < d2 ? d1 : 0.0f;
    fx_host().efb_copy(kFxScreenCopyTarget, kFarBucket);

    fx_wisps_place(p->wisps, p->orb_size, p->orb_size_unit, p->base, p->dir, p->grow, &s.wisps);
    lens_place(p, &s);
    p->glow_tip = s.tip;
    const bool flick = odd(p->tick);
    const float r0 = static_cast<float>(p->glow_size) * p->glow_radius * kInvFull * (flick ? p->glow_flicker : 1.0f);
    fx_glow_circles(&s.glow, flick ? p->glow_shift : 0, r0, p->glow_outer_ratio, flick ? p->glow_flicker : 1.0f);
    rays_place(p, &s);
    sprites_place(p, &p->mist, p->owner_point, false, s.tip, s.mist_pos, s.mist_size, s.mist_alpha);
    sprites_place(p, &p->sparks, p->owner_point, true, s.tip, s.spark_pos, s.spark_size, s.spark_alpha);
    warp_place(h, p, &s);

    const int32_t bucket = bucket_of(p);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&p->glow_tip, h->view, &c, &depth);
    const FxRgba edge = p->glow_edge_colour;
    fx_glow_disc_draw(c, bucket, p->glow_centre_colour, edge, {edge.r, edge.g, edge.b, 0}, s.glow);
    if (p->flash > 0) {
        const float fixed = p->sort_depth;
        fx_ray_fan_draw(h->view, p->tex_rays,
                        {.centre = &s.burst_centre, .ends = s.ray_end, .count = kRays, .width_in = s.ray_width_in,
                         .width_out = s.ray_width_out, .near_rgb = p->ray_colour_in, .far_rgb = p->ray_colour_out,
                         .alpha = s.ray_alpha, .fixed_depth = &fixed});
    }
    fx_wisps_draw(h->view, p->tex_wisps, p->wisps, s.wisps, p->tick, &bucket);
    fx_sprite_cells_draw(h->view, p->tex_sprites, kBlendAdd, p->mist.look, p->mist.life, kSprites, s.mist_pos,
                         s.mist_size, s.mist_alpha, p->tick);
    fx_sprite_cells_draw(h->view, p->tex_sprites, kBlendAdd, p->sparks.look, p->sparks.life, kSprites, s.spark_pos,
                         s.spark_size, s.spark_alpha, p->tick);
    warp_draw(p, s);
    FxQuadTexColours lens;
    copy_prim(&lens, p);
    Vec lens_at;
    point_view_transform(&s.lens_centre, p->frame_mtx, &lens_at, &depth);
    // Recomputed from lens_fade before the lens is drawn. lens_fade is 0 until advance first runs
    // past kMist, so no lens shows while there is only mist.
    fx_lens_alphas(p->lens_ring_alpha, p->lens_alpha_max, p->lens_fade);
    fx_lens_draw(&lens, lens_at, s.lens, p->lens_colour, p->lens_ring_alpha, bucket);
    fx_host().efb_copy(kFxScreenCopyTarget, bucket);

    // Comes after the drawing, so the frame shows the state as it stood on entry; tick goes up
    // last because advance still reads it.
    advance(h, p, s);
    ++p->tick;
}

// The midpoint of owner points 0 and 1; a point not found counts where it last was.
void actor_midpoint(EffectWorkHeader* h, const WarpOrbPart* p) {
    Vec a = p->owner_point[0], b = p->owner_point[1];
    fx_frame_owner_point(0, &a);
    fx_frame_owner_point(1, &b);
    h->actor_point = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

}  // namespace

extern const uint32_t b092_work_size = 16680;

void b092_prolog() {}

void b092_epilog() { fx_release_lights(1); }

int32_t b092_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    WarpOrbPart* p = &w->orb;
    // A command of zero or more sets the effect up, and a negative one runs a frame. If a texture
    // is not obtained, the effect finishes before the frame state is started.
    if (command >= 0) {
        if (!init(p)) return kFxFinished;
        fx_frame_start(h);
        fx_frame_bind(kJoints, 3);
        return kFxGoOn;
    }
    fx_frame_tick_camera(h);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    fx_frame_owner_point(0, &p->owner_point[0]);
    fx_frame_owner_point(1, &p->owner_point[1]);
    const int32_t f = h->frame;
    if (f <= kActorUntil) actor_midpoint(h, p);
    // Drawn before the phase tests below, so a phase set on this frame first shows on the next
    // call. The midpoint above must already be in actor_point, since update takes the base from
    // it.
    if (p->phase <= kFading) update(h, p);
    if (f >= kFormFrom && p->phase < kForming) p->phase = kForming;
    if (f > kActorUntil && p->phase <= 3) p->phase = kFlying;
    if (f >= kMistStopFrom) p->mist.stop = 1;
    // Applies from any earlier phase, so fading begins at frame 170 even if the orb were still on
    // its way.
    if (f >= kFadeFrom && p->phase < kFading) p->phase = kFading;
    if (f >= kEndFrom && p->phase == kFading) {
        p->phase = kEnded;
        // Takes back the hit that advance raised throughout the impact phase.
        h->hit = 0;
    }
    if (p->phase == kEnded) h->end_state = kEffectEndStateEnded;
    static constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
