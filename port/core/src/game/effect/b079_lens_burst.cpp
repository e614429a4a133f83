// b079: the screen itself bends: a lens swirls at the attacker and grows,
// ripples of the screen copy spring from it, an orange veil wobbles over the
// whole screen, and sparks burst from the target while the attack hits.
// A spark whose texture is missing is queued without one all the same.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Levels and lives run from 0 to 0x4000. A full turn is 0x10000 for fx_sin16, so this range is
// also a quarter turn, and a life fed straight into the sine eases out from 0 to 1.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBehindAll = -1;
constexpr int32_t kSparks = 128;
constexpr int32_t kLensRings = 16;
// 33 points make 32 segments: k * 0x800 reaches 0x10000 at k = 32, so the last point falls on the
// first and closes the circle.
constexpr int32_t kLensPoints = 33;
// One more than the rings, because the centre has its own alpha and ring r fades out to entry r +
// 1.
constexpr int32_t kLensEdges = 17;
constexpr int32_t kRipples = 8;
constexpr int32_t kRipplePoints = 25;
// With a row step of 15 the rows run from 240 down to 240 - 32 * 15 = -240, the full screen
// height. Change the two constants together.
constexpr int32_t kVeilRows = 33;
constexpr float kScreenHalfW = 320.0f, kScreenHalfH = 240.0f, kFocal = 633.0f;
constexpr float kVeilRowStep = 15.0f, kVeilSwing = 10.0f;
constexpr float kRippleLens = 0.6f;
constexpr float kSparkFlicker = 1.4f;
constexpr int32_t kOwnerJoints[] = {90, 1};
constexpr int32_t kUpdatesFrom = 58;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};

// The phases main raises: ripples spring, sparks burst (the hit), ripples stop.
enum LensPhase : int32_t { kLensFading = 0, kRipplesSpring = 1, kSparksBurst = 2, kRipplesStop = 3 };
enum LightMode : int32_t { kLightOff = 0, kLightRising = 1, kLightFalling = 2 };

struct LensBurstPart {
    uint32_t spare_tex[3];
    uint32_t spark_tex;
    uint32_t spare_tex4;
    Vec target;
    int32_t tick;
    int32_t phase;
    Vec lens_center;
    int32_t lens_alpha_level, lens_fade_step;
    float lens_rings[4][kLensRings][kLensPoints];  // drawn x, drawn y, sampled x, sampled y
    int32_t lens_wobble_speed;
    float lens_draw_radius, lens_sample_radius, lens_growth;
    int32_t lens_size, lens_size_step;
    uint8_t lens_color[3], lens_alpha;
    uint8_t lens_ring_alpha[kLensEdges];
    uint8_t unused0[3];
    Mtx ripple_mtx[kRipples];
    Vec ripple_center[kRipples];
    Vec ripple_ring_a[kRipplePoints], ripple_ring_b[kRipplePoints];
    // Below 1 a ripple waits, from 1 to 0x3FFF it is drawn, and at exactly kFull it is finished
    // and stays there.
    int32_t ripple_life[kRipples];
    int32_t ripple_step;
    uint8_t ripple_colors[8];  // R in, R out, G in, G out, B in, B out, A in, A out
    int32_t veil_speed[2];
    int32_t veil_level, veil_step;
    FxRgba veil_color;
    Vec spark_base[kSparks];
    // Uses the same ranges as ripple_life: below 1 waiting, 1 to 0x3FFF visible, kFull retired
    // during the final fade.
    int32_t spark_life[kSparks];
    float spark_flicker;
    int32_t spark_step, spark_accel, spark_spin;
    float spark_radius;
    float spark_size[3];  // base, growth, jitter
    FxRgba spark_color;
    int32_t light_mode, light_level, light_slot, light_flags;
    uint8_t light_color[4];
    Vec light_pos;
};

struct Work {
    EffectWorkHeader header;
    LensBurstPart part;
};
static_assert(sizeof(Work) <= 0x8000);

// Values for a single update, held on the stack of part_update. Nothing is initialised, so the
// place functions must write a field before a draw function reads it, and nothing carries over to
// the next tick.
struct Scratch {
    Vec spark[kSparks];
    float spark_size[kSparks];
    uint8_t spark_alpha[kSparks];
    uint8_t ripple_alpha[kRipples][2];
    Vec veil[3][kVeilRows], veil_moved[3][kVeilRows];
    uint8_t veil_alpha;
};

// Clamps only at the top. A negative life passes through, so a delayed ripple counts up normally:
// -2048 with step 512 gives -1536.
int32_t raised(int32_t v, int32_t step) { return v + step > kFull ? kFull : v + step; }
int32_t lowered(int32_t v, int32_t step) { return v - step < 0 ? 0 : v - step; }

void part_create(LensBurstPart* p) {
    const int32_t textures[5] = {46, 42, 1, 18, 45};
    uint32_t handles[5];
    fx_textures_take(handles, textures, 5);
    p->spare_tex[0] = handles[0], p->spare_tex[1] = handles[1], p->spare_tex[2] = handles[2];
    p->spark_tex = handles[3], p->spare_tex4 = handles[4];
    p->tick = 0, p->phase = kLensFading;
    p->lens_alpha_level = 0, p->lens_fade_step = 1024;
    p->lens_wobble_speed = 512;
    p->lens_draw_radius = 30.0f, p->lens_sample_radius = 20.0f, p->lens_growth = 2.0f;
    p->lens_size = 0, p->lens_size_step = 512;
    p->lens_color[0] = 0xFF, p->lens_color[1] = 0x60, p->lens_color[2] = 0x10;
    p->lens_alpha = 0x60;
    // Both rings lie flat in the y = 0 plane, 128 and 160 units out. Point 24 repeats point 0, so
    // 24 quads close the band.
    for (int32_t k = 0; k < kRipplePoints; ++k) {
        const int64_t a = int64_t{0x10000} * k / 24;
        p->ripple_ring_a[k] = {fx_sin16(a) * 128.0f, 0.0f, fx_cos16(a) * 128.0f};
        p->ripple_ring_b[k] = {fx_sin16(a) * 160.0f, 0.0f, fx_cos16(a) * 160.0f};
    }
    // The delays space the eight ripples an eighth of a life apart. At 512 a tick each starts 4
    // ticks after the one before, and since a restart subtracts exactly kFull, the spacing lasts.
    for (int32_t i = 0; i < kRipples; ++i) p->ripple_life[i] = -2048 * i;
    p->ripple_step = 512;
    const uint8_t colours[8] = {0xFF, 0xFF, 0x80, 0x90, 0x80, 0x60, 0x30, 0x80};
    std::memcpy(p->ripple_colors, colours, sizeof colours);
    p->veil_speed[0] = 3416, p->veil_speed[1] = 2661;
    p->veil_level = 0, p->veil_step = 1024;
    p->veil_color = {0xB0, 0x50, 0x00, 0x50};
    // 128 sparks spaced 128 apart cover exactly one life of 0x4000, which turns the burst into a
    // steady stream. Changing kSparks needs a new spacing to keep it even.
    for (int32_t k = 0; k < kSparks; ++k) p->spark_life[k] = -128 * k;
    p->spark_flicker = 0.0f;
    p->spark_step = 903, p->spark_accel = 0, p->spark_spin = 0;
    p->spark_radius = 32.0f;
    p->spark_size[0] = 4.0f, p->spark_size[1] = 12.0f, p->spark_size[2] = 2.0f;
    p->spark_color = {0xFF, 0x80, 0x20, 0xFF};
    p->light_mode = kLightOff, p->light_level = 0, p->light_slot = kFxLightSlot, p->light_flags = 4;
    p->light_color[0] = 0xFF, p->light_color[1] = 0x20, p->light_color[2] = 0x00;
}

// Works out position, size and alpha from life and index alone. A spark's direction comes from
// fixed multiples of k, so it flies the same way in each of its lives and needs no stored
// velocity.
void place_sparks(LensBurstPart* p, Scratch* s) {
    for (int32_t k = 0; k < kSparks; ++k) {
        const int32_t life = p->spark_life[k];
        int32_t o = life > kFull ? kFull : life;
        // A waiting spark keeps following the target. Once its life reaches 1 the base stays put,
        // so sparks in flight do not move along with the target.
        if (life < 1) p->spark_base[k] = p->target, o = 0;
        const int64_t pa = 0x9863 + int64_t{0x2358} * k, qa = 0x2356 + int64_t{0x5358} * k;
        const int64_t g = 0x5423 + int64_t{0x5853} * k;
        const float so = fx_sin16(o);
        const float r = so * p->spark_radius;
        // A quarter turn back turns the sine into minus the cosine of pa. Together with sin(pa)
        // for y this makes a direction of length 1, so r is the true distance from the base.
        const float lean = fx_sin16(pa - 0x4000);
        const Vec& b = p->spark_base[k];
        s->spark[k] = {fx_sin16(qa) * lean * r + b.x, fx_sin16(pa) * r + b.y, fx_cos16(qa) * lean * r + b.z};
        float size = so * (fx_sin16(g) * p->spark_size[2] + p->spark_size[1]) + p->spark_size[0];
        if (p->spark_flicker != 0.0f && (p->tick & 1)) size *= kSparkFlicker;
        s->spark_size[k] = size;
        // Full alpha for the first half of life, then linear to zero: at o = 0x3000 it is 4096 *
        // 255 / 8192 = 127.
        s->spark_alpha[k] = static_cast<uint8_t>(o < 0x2000 ? p->spark_color.a : (kFull - o) * p->spark_color.a / 8192);
    }
}

// Computes the lens as offsets around its centre, one set where the vertices are drawn and one
// where the screen copy is sampled. The gap between the two sets is what bends the picture.
void build_rings(LensBurstPart* p) {
    const int32_t a = p->lens_alpha;
    for (int32_t e = 0; e < kLensEdges; ++e) {
        // Entries 0 to 8 keep the full alpha and the rest drop by an eighth each. With 96 that
        // gives 48 at e = 12 and 0 at e = 16, so the lens has no hard rim.
        const int32_t v = e <= 7 ? a : a - (e - 8) * a / 8;
        p->lens_ring_alpha[e] = static_cast<uint8_t>(int64_t{v} * p->lens_alpha_level / kFull);
    }
    // Grows from 1 to 3 as lens_size goes from 0 to kFull. Both radii use it, so the drawn rim
    // goes from 30 to 90 and the sampled one from 20 to 60.
    const float h = static_cast<float>(p->lens_size) * p->lens_growth / kFullF + 1.0f;
    for (int32_t i = 0; i < kLensRings; ++i) {
        const float n = static_cast<float>(i + 1);
        const float ra = p->lens_draw_radius * h * n * 0.0625f;
        const float rb = n * p->lens_sample_radius * h * 0.0625f;
        // Each ring swings its sampling angle by up to a quarter turn either way, offset in time
        // from its neighbour. This twists the image while the drawn rings stay still.
        const float w = fx_sin16(int64_t{p->tick} * p->lens_wobble_speed + int64_t{0x2453} * i) * kFullF;
        for (int32_t k = 0; k < kLensPoints; ++k) {
            const int32_t t = k * 0x800;
            const int32_t t2 = fx_trunc(w + static_cast<float>(t));
            p->lens_rings[0][i][k] = fx_cos16(t) * ra;
            p->lens_rings[1][i][k] = fx_sin16(t) * ra;
            p->lens_rings[2][i][k] = fx_cos16(t2) * rb;
            p->lens_rings[3][i][k] = fx_sin16(t2) * rb;
        }
    }
}

// Borrows the header's root transform to build one matrix per ripple, so the root fields hold the
// last ripple's values afterwards. Code that needs its own root transform must set it after this
// call.
void place_ripples(EffectWorkHeader* h, LensBurstPart* p, Scratch* s) {
    for (int32_t i = 0; i < kRipples; ++i) {
        const int32_t life = p->ripple_life[i];
        int32_t c = life > kFull ? kFull : life;
        // An unstarted ripple stays on the attacker's current point. A running one keeps the
        // centre where it sprang.
        if (life < 1) p->ripple_center[i] = h->actor_point, c = 0;
        h->root_rotation[0] = fx_angle(0x5863 + int64_t{0x2358} * i);
        h->root_rotation[1] = fx_angle(0x2356 + int64_t{0x5358} * i);
        h->root_rotation[2] = 0;
        h->root_position = p->ripple_center[i];
        const float k = static_cast<float>(c) / kFullF;
        h->root_scale = {k, k, k};
        fx_transform(h);
        MtxCopy34(h->root_modelview, p->ripple_mtx[i]);
        for (int edge = 0; edge < 2; ++edge) {
            const int32_t a = p->ripple_colors[6 + edge];
            // Alpha holds for three quarters of the life and falls to zero in the last one: at c =
            // 0x3800 the outer edge's 0x80 becomes 64.
            s->ripple_alpha[i][edge] = static_cast<uint8_t>(c < 0x3000 ? a : a * (kFull - c) / 4096);
        }
    }
}

// Builds an even grid and a displaced copy of it. draw_veil draws the even one and samples the
// screen at the displaced one, so the image wobbles but the veil's outline stays fixed.
void place_veil(const LensBurstPart& p, Scratch* s) {
    const float xs[3] = {-kScreenHalfW, 0.0f, kScreenHalfW};
    for (int32_t i = 0; i < kVeilRows; ++i) {
        const int64_t a = int64_t{p.tick} * p.veil_speed[1] + 30854 + int64_t{4947} * i;
        const int64_t b = int64_t{p.tick} * p.veil_speed[0] + 30083 + int64_t{9043} * i;
        const float y = kScreenHalfH - kVeilRowStep * static_cast<float>(i);
        const float swing = fx_sin16(a) * kVeilSwing;
        for (int c = 0; c < 3; ++c) {
            s->veil[c][i] = {xs[c], y, -kFocal};
            s->veil_moved[c][i] = {xs[c], y + swing, -kFocal};
        }
        // The middle column also swings across; the top and bottom rows keep its edge level.
        const bool edge = i == 0 || i == kVeilRows - 1;
        s->veil_moved[1][i] = {fx_sin16(b - 0x4000) * kVeilSwing, edge ? y : y + swing, -kFocal};
    }
    s->veil_alpha = static_cast<uint8_t>(p.veil_color.a * p.veil_level / kFull);
}

void draw_sparks(const EffectWorkHeader* h, const LensBurstPart& p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p.spark_tex), kBlendAdd);
    for (int32_t k = 0; k < kSparks; ++k) {
        // Drops sparks that wait or are retired. Their scratch values are filled in, but they must
        // not show.
        if (p.spark_life[k] < 1 || p.spark_life[k] > kFull - 1) continue;
        const FxRgba colour = {p.spark_color.r, p.spark_color.g, p.spark_color.b, s.spark_alpha[k]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&s.spark[k], h->view, &c, &depth);
        const int64_t theta = int64_t{p.tick} * p.spark_spin + int64_t{0x20A0} * k - int64_t{0x18F0} * (k / 3);
        fx_sprite_corners(&q, c, s.spark_size[k], theta - 0x2000);
        fx_host().prim_add(&q, fx_bucket(depth, s.spark_size[k]));
    }
}

void copy_quad(FxQuadTexColours* q, int32_t blend) {
    fx_quad_tex_colours_prepare(q, kFxCameraSpace, nullptr, blend);
    fx_copy_quad_preset(q, blend);
}

// The centre is moved to view space first and the ring offsets are added to x and y there, so the
// lens faces the camera and keeps a single depth.
void draw_lens(const EffectWorkHeader* h, const LensBurstPart& p) {
    FxQuadTexColours q;
    copy_quad(&q, kBlendAdd);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&p.lens_center, h->view, &c, &depth);
    const auto drawn = [&](int32_t r, int32_t k) {
        return Vec{c.x + p.lens_rings[0][r][k], c.y + p.lens_rings[1][r][k], c.z};
    };
    const auto sampled = [&](int32_t r, int32_t k) {
        return Vec{c.x + p.lens_rings[2][r][k], c.y + p.lens_rings[3][r][k], c.z};
    };
    const auto alphas = [&](uint8_t near, uint8_t far) {
        for (int n = 0; n < 4; ++n) q.v[n].colour = {p.lens_color[0], p.lens_color[1], p.lens_color[2], n < 2 ? near : far};
    };
    const auto emit = [&](const Vec sample[4], const Vec at[4]) {
        fx_quad_screen_uv_scaled(&q, sample, 1.0f);
        // The drawn positions go in after the texture coordinates are taken from the sample
        // points. Passing the drawn points to both would show the screen undistorted.
        for (int n = 0; n < 4; ++n) q.v[n].x = at[n].x, q.v[n].y = at[n].y, q.v[n].z = at[n].z;
        fx_host().prim_add(&q, 0);
    };
    alphas(p.lens_ring_alpha[0], p.lens_ring_alpha[1]);
    // The innermost disc is a fan of 16 quads, each covering the centre and two segments, hence
    // the step of two. Alpha entries 0 and 1 are equal, so the mixed corner order leaves no seam.
    for (int32_t m = 0; m + 2 < kLensPoints; m += 2) {
        const Vec sample[4] = {c, sampled(0, m), sampled(0, m + 1), sampled(0, m + 2)};
        const Vec at[4] = {c, drawn(0, m), drawn(0, m + 1), drawn(0, m + 2)};
        emit(sample, at);
    }
    for (int32_t r = 1; r < kLensRings; ++r) {
        // Corners 0 and 1 lie on the inner ring and 2 and 3 on the outer, which matches how alphas
        // splits near and far.
        alphas(p.lens_ring_alpha[r], p.lens_ring_alpha[r + 1]);
        for (int32_t j = 0; j + 1 < kLensPoints; ++j) {
            const Vec sample[4] = {sampled(r - 1, j), sampled(r - 1, j + 1), sampled(r, j + 1), sampled(r, j)};
            const Vec at[4] = {drawn(r - 1, j), drawn(r - 1, j + 1), drawn(r, j + 1), drawn(r, j)};
            emit(sample, at);
        }
    }
}

void draw_ripples(const LensBurstPart& p, const Scratch& s) {
    FxQuadTexColours q;
    copy_quad(&q, kBlendAlpha);
    const uint8_t* rgb = p.ripple_colors;
    for (int32_t i = 0; i < kRipples; ++i) {
        if (p.ripple_life[i] < 1 || p.ripple_life[i] > kFull - 1) continue;
        const FxRgba inner = {rgb[0], rgb[2], rgb[4], s.ripple_alpha[i][0]};
        const FxRgba outer = {rgb[1], rgb[3], rgb[5], s.ripple_alpha[i][1]};
        for (int n = 0; n < 4; ++n) q.v[n].colour = n < 2 ? inner : outer;
        for (int32_t k = 0; k + 1 < kRipplePoints; ++k) {
            const Vec ring[4] = {p.ripple_ring_a[k], p.ripple_ring_a[k + 1], p.ripple_ring_b[k + 1], p.ripple_ring_b[k]};
            prim_view_transform(ring, p.ripple_mtx[i], &q, nullptr);
            Vec corners[4];
            for (int n = 0; n < 4; ++n) corners[n] = {q.v[n].x, q.v[n].y, q.v[n].z};
            // Samples at the quad's own view-space corners but with the scale kRippleLens instead
            // of 1, so the band shows a shifted part of the screen.
            fx_quad_screen_uv_scaled(&q, corners, kRippleLens);
            fx_host().prim_add(&q, 0);
        }
    }
}

void draw_veil(const LensBurstPart& p, const Scratch& s) {
    FxQuadTexColours q;
    copy_quad(&q, kBlendAlpha);
    const FxRgba colour = {p.veil_color.r, p.veil_color.g, p.veil_color.b, s.veil_alpha};
    for (int n = 0; n < 4; ++n) q.v[n].colour = colour;
    for (int strip = 0; strip < 2; ++strip) {
        for (int32_t i = 0; i + 1 < kVeilRows; ++i) {
            const Vec sample[4] = {s.veil_moved[strip][i], s.veil_moved[strip + 1][i], s.veil_moved[strip + 1][i + 1],
                                   s.veil_moved[strip][i + 1]};
            const Vec at[4] = {s.veil[strip][i], s.veil[strip + 1][i], s.veil[strip + 1][i + 1], s.veil[strip][i + 1]};
            fx_quad_screen_uv_scaled(&q, sample, 1.0f);
            for (int n = 0; n < 4; ++n) q.v[n].x = at[n].x, q.v[n].y = at[n].y, q.v[n].z = at[n].z;
            fx_host().prim_add(&q, 0);
        }
    }
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
}

void light(LensBurstPart* p) {
    p->light_pos = p->target;
    if (p->light_mode == kLightFalling && p->light_level >= 0) {
        const int32_t before = p->light_level;
        p->light_level -= 768;
        if (before <= 768) p->light_mode = kLightOff, p->light_level = 0;
    } else if (p->light_mode == kLightRising && p->light_level <= kFull) {
        p->light_level = (p->light_level < 0x3000 ? p->light_level : 0x3000) + 0x1000;
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_color, p->light_level, p->light_pos,
                   kLight);
}

// The exact comparison works because raised clamps to kFull and run_ripples leaves a finished
// ripple there when restarts are off.
bool ripples_out(const LensBurstPart& p) {
    for (int32_t life : p.ripple_life)
        if (life != kFull) return false;
    return true;
}

// Ripples run on; when they may not start again they stop at the full life.
void run_ripples(const EffectWorkHeader* h, LensBurstPart* p, bool again) {
    for (int32_t i = 0; i < kRipples; ++i) {
        int32_t& life = p->ripple_life[i];
        if (!again) {
            life = raised(life, p->ripple_step);
        } else if ((life += p->ripple_step) >= kFull) {
            // Subtracting keeps any overshoot, so the ripples stay evenly spaced. With the present
            // steps 15872 + 512 lands on 0, and the ripple is hidden for one tick before it grows
            // again.
            life -= kFull;
            p->ripple_center[i] = h->actor_point;
        }
    }
}

void spark_step(LensBurstPart* p) {
    const int64_t step = p->spark_step + int64_t{p->tick} * p->spark_accel;
    for (int32_t k = 0; k < kSparks; ++k) {
        int32_t& life = p->spark_life[k];
        life = fx_angle(life + step);
        // Carries the overshoot into the next life, e.g. 16000 + 903 = 16903 becomes 519, and
        // starts it from where the target is now.
        if (life > kFull - 1) life -= kFull, p->spark_base[k] = p->target;
    }
}

// Places and draws the current state first and advances it afterwards, so a change made in the
// switch shows on the next update. The two anchor points must be refreshed before the place
// functions read them.
void part_update(EffectWorkHeader* h, LensBurstPart* p) {
    p->lens_center = h->actor_point;
    p->target = h->target_point0;
    // Queues a copy of the screen for the lens, ripples and veil, which have no texture of their
    // own and sample this copy.
    fx_host().efb_copy(kFxScreenCopyTarget, kBehindAll);
    Scratch s;
    place_sparks(p, &s);
    build_rings(p);
    place_ripples(h, p, &s);
    place_veil(*p, &s);
    draw_sparks(h, *p, s);
    draw_lens(h, *p);
    draw_ripples(*p, s);
    draw_veil(*p, s);
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    light(p);

    switch (p->phase) {
        case kLensFading:
            // Takes 16 updates to reach full, and the next three phases leave this level alone. If
            // the schedule left this phase sooner, the lens would stay partly faded until the end.
            if (p->lens_alpha_level < kFull) p->lens_alpha_level = raised(p->lens_alpha_level, p->lens_fade_step);
            break;
        case kRipplesSpring:
        case kSparksBurst:
            p->lens_size = raised(p->lens_size, p->lens_size_step);
            run_ripples(h, p, true);
            p->veil_level = raised(p->veil_level, p->veil_step);
            if (p->phase == kSparksBurst) {
                h->hit = 1;
                spark_step(p);
            }
            break;
        case kRipplesStop:
            p->lens_size = raised(p->lens_size, p->lens_size_step);
            p->veil_level = raised(p->veil_level, p->veil_step);
            run_ripples(h, p, false);
            // Keeps the hit flag raised while a ripple is still running.
            if (!ripples_out(*p)) h->hit = 1;
            spark_step(p);
            break;
        case kEffectPhaseFadeLast: {
            if (p->lens_alpha_level > 0) p->lens_alpha_level = lowered(p->lens_alpha_level, p->lens_fade_step);
            p->lens_size = lowered(p->lens_size, p->lens_size_step);
            run_ripples(h, p, false);
            p->veil_level = lowered(p->veil_level, p->veil_step);
            if (!ripples_out(*p)) h->hit = 1;
            const int64_t step = p->spark_step + int64_t{p->tick} * p->spark_accel;
            int32_t retired = 0;
            for (int32_t& life : p->spark_life) {
                // A spark that still waits is retired at once instead of starting late. One
                // already at kFull passes the second test again each tick, so the fresh count
                // includes those retired earlier.
                if (life < 0 || life + step > kFull - 1) {
                    life = kFull;
                    ++retired;
                } else {
                    life = fx_angle(life + step);
                }
            }
            // Ripples and sparks alone decide the end. The lens alpha and the veil need 16 updates
            // to fade out, so changed steps must still leave them that time.
            if (ripples_out(*p) && retired == kSparks) {
                p->phase = kEffectPhaseEnded;
                h->hit = 0;
            }
            break;
        }
        default:
            break;
    }
    // Counts updates, not frames: it is 0 for the first update at frame 58, and the wobble and
    // flicker run on it.
    ++p->tick;
}

}  // namespace

extern const uint32_t b079_work_size = 12920;

void b079_prolog() {}

void b079_epilog() { fx_release_lights(1); }

int32_t b079_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    LensBurstPart& p = w->part;
    if (command >= 0) {
        std::memset(&p, 0, sizeof p);
        part_create(&p);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 2);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    // Once the phase has gone past the fade nothing more is drawn or advanced.
    if (f >= kUpdatesFrom && p.phase <= kEffectPhaseFadeLast) part_update(h, &p);
    const struct {
        int32_t frame, phase;
    } schedule[] = {{95, kRipplesSpring}, {118, kSparksBurst}, {150, kRipplesStop}, {160, kEffectPhaseFadeLast}};
    // Each entry is applied again on later frames, which relies on fx_phase_floor raising the
    // phase but not lowering it. This runs after the update, so the phase set at frame 95 first
    // acts on the next update.
    for (const auto& step : schedule)
        if (f >= step.frame) fx_phase_floor(&p.phase, step.phase);
    if (p.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
