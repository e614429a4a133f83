// b025: a faint column of smoke rises from the attacker's start towards the
// target; a flash card and a disc light up part of the way along, rays and a
// ring grow there and ribbons stream past the target, where a swarm of comets
// and a second disc glow while the attack lands. Everything is placed from the
// first tick's positions.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_family_frame.h"
#include "port/core/src/game/fxkit/fx_family_kinds.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

// Runs one effect as a part of the shared family module: part_init fills a Record and part_update
// is called on it for the ticks that follow. An update aims matrices from the header's attacker
// and target points, builds geometry into locals, queues it, and only then lets ramps step the
// state for the next tick. The phase in the Record decides which ramps move, and kPhases sets the
// frames at which it changes. Ramps run from 0 to kFull and scale alpha, size or progress.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
// Angles are counted in 65536 steps to the turn: pi radians gives 32768 and a right angle 16384,
// the same number as a full ramp.
constexpr float kRadiansToAngle = 32768.0f / 3.1415927f;
constexpr int32_t kBlendAlpha = 0, kBlendAdd = 1;
// Serves twice in kModule, as the idle time and as the first phase frame, so changing it moves
// both.
constexpr int32_t kIdleTicks = 10;
constexpr int32_t kHitting = 5;
constexpr int32_t kActorPoints = 2;
constexpr int32_t kActorJoints[kActorPoints] = {1, 1};
// The order is fixed by part_init, which hands the handles out by index: puffs, burst, strands,
// flash.
constexpr int32_t kTextures[4] = {1, 37, 36, 57};
constexpr FxEnding kEnding = {.cap = 203, .rule = FxCap::above, .hit_answer = kFxHit};

constexpr int32_t kPuffs = 128;
constexpr int32_t kRibbonPoints = 11;
constexpr float kFlashShare = 0.4f;  // how far along the line the flash point lies
// Stretches the ramp before the sine in ribbons_build. The radius peaks at two thirds of the way
// (1.5 * 10923 is about 16384, a quarter turn) and is back to about 0.71 of the peak at the end.
constexpr float kRibbonSwell = 1.5f;
// A ribbon at full progress ends 30 percent of the aim length beyond the target.
constexpr float kRibbonReach = 1.3f;

// length is measured again each update. The swings are added to the half sizes as absolute values,
// so the half sizes are also the minimum.
struct PuffColumnPart {
    float length;
    int32_t wave_step;
    int32_t ramp, ramp_speed;
    float radius, sway;
    float half_width, half_width_swing, half_height, half_height_swing;
    FxRgba rgba;
};

struct FlashCardPart {
    Vec pos;
    int32_t ramp, ramp_speed;
    float half_width, half_height;
    FxRgba rgba, add_rgba;
};

// Holds what has to last from one tick to the next. The Geom structs below are rebuilt in every
// update and live only on its stack.
struct Record {
    uint32_t tex_puffs, tex_burst, tex_strands, tex_flash;
    int32_t count;
    int32_t phase;
    Mtx column_mtx;
    PuffColumnPart puffs;
    FlashCardPart flash;
    FxWideSwarmPart strands;
    FxTwinRingsPart rings;
    Mtx aim_mtx;
    Vec aim_from, aim_dir;
    float aim_length;
    FxRibbonBundlePart ribbons;
    FxBurstPart burst;
    FxShockRingPart shock;
};

struct PuffColumnGeom {
    Vec pos[kPuffs];  // along +y of the column matrix
    float half_w[kPuffs], half_h[kPuffs];
    uint8_t alpha[kPuffs];
};

struct RibbonGeom {
    Vec points[kFxRibbons][kRibbonPoints];  // along +y of the aim matrix
    uint8_t alpha[kFxRibbons];
};

struct FlashCardGeom {
    Vec pos;
    float half_width, half_height;
    uint8_t alpha;
};

// Stops at kFull instead of passing it: with a step of 768 the 21st call gives 16128 and the 22nd
// gives 16384. lowered does the same towards 0.
int32_t raised(int32_t v, int32_t step) { return v + step > kFull ? kFull : v + step; }
int32_t lowered(int32_t v, int32_t step) { return v - step < 0 ? 0 : v - step; }
// Takes 64 bits so that a wide intermediate value is clamped before it is narrowed.
int32_t clamp_ramp(int64_t v) { return v < 0 ? 0 : (v > kFull ? kFull : static_cast<int32_t>(v)); }
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }
// Points leave here in camera space, which is why the primitives in this file are set to
// kFxCameraSpace and not given a model matrix.
Vec to_view(const Mtx m, const Vec& p, float* depth) {
    Vec out;
    point_view_transform(&p, m, &out, depth);
    return out;
}
float distance(const Vec& a, const Vec& b) {
    Vec d;
    vec_sub(&b, &a, &d);
    return vec_mag(&d);
}

// Fills in the whole look even when a texture could not be taken; the caller learns of that
// through the return value. The ramps start at 0, so each element has to be raised by ramps before
// it shows.
int part_init(EffectWorkHeader* h, Record* record) {
    Record& r = *record;
    uint32_t handles[4];
    const int all = fx_textures_take(handles, kTextures, 4);
    r.tex_puffs = handles[0], r.tex_burst = handles[1], r.tex_strands = handles[2], r.tex_flash = handles[3];
    h->root_scale = {1.0f, 1.0f, 1.0f};
    r.puffs = {.length = 0.0f, .wave_step = 256, .ramp = 0, .ramp_speed = 768, .radius = 20.0f, .sway = 16.0f,
               .half_width = 16.0f, .half_width_swing = 4.0f, .half_height = 5.0f, .half_height_swing = 3.0f,
               .rgba = {20, 16, 24, 20}};
    r.flash = {.pos = {}, .ramp = 0, .ramp_speed = 768, .half_width = 24.0f, .half_height = 12.0f,
               .rgba = {128, 128, 128, 128}, .add_rgba = {128, 128, 128, 128}};
    // Each strand starts about 171 behind the one before, which staggers them: 0, -170, -341, -512
    // (the division drops the fraction).
    for (int32_t k = 0; k < kFxWideSwarmStrands; ++k) r.strands.progress[k] = -(512 * k) / 3, r.strands.laps[k] = 0;
    r.strands.speed = 1152, r.strands.spacing = 768;
    r.strands.radius = 48.0f, r.strands.width = 1.0f;
    r.strands.rgb[0] = r.strands.rgb[1] = 128, r.strands.rgb[2] = 48;
    r.strands.alpha_max = 96;
    r.rings.size[0] = 6.0f, r.rings.size[1] = 10.0f;
    r.rings.halo_factor = 2.0f, r.rings.flicker_angle = 2048, r.rings.flicker_scale = 1.05f;
    r.rings.ramp[0] = r.rings.ramp[1] = 0, r.rings.ramp_speed = 4096;
    r.rings.core_rgba = {255, 239, 223, 128}, r.rings.edge_rgba = {255, 255, 64, 128};
    // Each ribbon starts 512 behind the last. While its progress is negative, ribbons_build clamps
    // all its points to 0, so it lies folded up at the start of the axis.
    for (int32_t s = 0; s < kFxRibbons; ++s) r.ribbons.progress[s] = -512 * s, r.ribbons.laps[s] = 0;
    // Eleven points 848 apart make a ribbon's tail trail its head by 8480, a little over half of
    // the full path.
    r.ribbons.speed = 1152, r.ribbons.spacing = 848;
    r.ribbons.radius = 16.0f, r.ribbons.width = 2.0f;
    r.ribbons.rgb[0] = r.ribbons.rgb[1] = 128, r.ribbons.rgb[2] = 48;
    r.ribbons.alpha_max = 96;
    r.burst = {.ramp = 0, .ramp_speed = 4096, .fade = 0, .spin = 512, .base_width = 1.0f, .tip_width = 1.0f,
               .length = 40.0f, .core_rgb = {128, 128, 112}, .tip_rgb = {255, 255, 64}, .alpha = 255, .unused0 = 0};
    r.shock = {.inner_size = 60.0f, .band_size = 8.0f, .outer_rgb = {96, 96, 64}, .inner_rgb = {96, 96, 32},
               .alpha_max = 128, .unused0 = 0, .spin = 1024, .ramp = 0, .ramp_speed = 512};
    return all;
}

// A camera-facing textured rectangle between two corners: the puffs' and the flash card's prim.
GfxRectTex card(uint32_t texture, int32_t blend) {
    GfxRectTex c;
    // Clears the fields that are not set below, so no stack contents reach the renderer.
    std::memset(&c, 0, sizeof c);
    c.head.tag = kRectTexTag;
    c.head.program = kRectTexProgram;
    prim_set_matrix(&c, kFxCameraSpace);
    prim_set_tex_keep_mode(&c, static_cast<const GfxTexture*>(fx_texture(texture)), 0);
    prim_set_blend(&c, blend);
    prim_set_flags(&c, kFxCompareAlways);
    c.s0 = 0.0f, c.t0 = 0.0f, c.s1 = 1.0f, c.t1 = 1.0f;
    return c;
}

// Takes half sizes, so a card is twice half_w wide and twice half_h high. The two corners are
// opposite ones and share the centre's z.
void card_place(GfxRectTex* q, const Vec& c, float half_w, float half_h, FxRgba colour) {
    q->x0 = c.x - half_w, q->y0 = c.y + half_h, q->z0 = c.z;
    q->x1 = c.x + half_w, q->y1 = c.y - half_h, q->z1 = c.z;
    std::memcpy(&q->colour, &colour, sizeof colour);
}

// A puff's place in the column depends only on its index, so it holds still between ticks; the
// counter moves just the sway added to it.
void puffs_build(int32_t counter, const PuffColumnPart& p, PuffColumnGeom* g) {
    int64_t h = int64_t{counter} * p.wave_step;
    Vec angles = {0.0f, 0.0f, 0.0f};
    fx_host().camera_angles(&angles);
    // The camera's yaw is taken out of the sway direction. At yaw 0 the sway goes wholly along x;
    // at a quarter turn x gets nothing and y gets all of it, negated.
    const int64_t c = fx_trunc(angles.y * kRadiansToAngle);
    // Integer division rounds down: with a peak of 20 the ramp value 768 still gives 0, and 1536
    // gives 1.
    const uint8_t alpha = static_cast<uint8_t>(p.rgba.a * clamp_ramp(p.ramp) / kFull);
    for (int32_t i = 0; i < kPuffs; ++i) {
        const int64_t a = 39011 + int64_t{9048} * i, b = 9046 + int64_t{21336} * i;
        // Equals the cosine of a, written as a sine shifted by a quarter turn.
        const float ca = -fx_sin16(a - 0x4000);
        const float m = fx_sin16(h) * p.sway;
        g->pos[i] = {-fx_sin16(b) * ca * p.radius + m * fx_sin16(0x4000 - c),
                     static_cast<float>(i) * p.length / 128.0f + m * fx_sin16(-c),
                     -fx_cos16(b) * ca * p.radius};
        // The absolute values keep the swing from shrinking a puff: with the starting values half
        // widths stay within 16 to 20 and half heights within 5 to 8.
        const float cw = ca * p.half_width_swing, sh = fx_sin16(b) * p.half_height_swing;
        g->half_w[i] = (cw < 0.0f ? -cw : cw) + p.half_width;
        g->half_h[i] = (sh < 0.0f ? -sh : sh) + p.half_height;
        g->alpha[i] = alpha;
        // The sway phase is carried from puff to puff, so each one depends on those before it.
        // Skipping or reordering puffs here would change the sway of the rest.
        h = fx_angle(h - 44150 - int64_t{22611} * i);
    }
}

void puffs_draw(const Record& r, const PuffColumnGeom& g) {
    // A texture gone since the start leaves the puffs queued without one.
    GfxRectTex c = card(r.tex_puffs, kBlendAlpha);
    for (int32_t i = 0; i < kPuffs; ++i) {
        // The puffs share one alpha, so at 0 the whole column is left out.
        if (g.alpha[i] == 0) continue;
        float d = 0.0f;
        const Vec at = to_view(r.column_mtx, g.pos[i], &d);
        card_place(&c, at, g.half_w[i], g.half_h[i], {r.puffs.rgba.r, r.puffs.rgba.g, r.puffs.rgba.b, g.alpha[i]});
        queue(&c, fx_bucket(d));
    }
}

// Lays each ribbon as a trail of points behind its progress, in the aim matrix's space with y
// running towards the target.
void ribbons_build(const FxRibbonBundlePart& p, float aim_length, RibbonGeom* g) {
    for (int32_t s = 0; s < kFxRibbons; ++s) {
        // The inputs change only when the ribbon starts a new lap, so it keeps one path for the
        // length of a lap.
        const FxSeeds seed = fx_seeds(p.laps[s], s, kFxRibbonSeeds);
        // Full alpha for the first three quarters, then a straight fade to 0. At progress 0x3800
        // that is 2048 * 96 / 4096 = 48.
        g->alpha[s] = p.progress[s] < 0x3000 ? p.alpha_max
                                             : static_cast<uint8_t>((kFull - p.progress[s]) * p.alpha_max / 4096);
        // Odd ribbons wander the opposite way from even ones.
        const int64_t sign = (s & 1) ? -1 : 1;
        for (int32_t i = 0; i < kRibbonPoints; ++i) {
            // Points that have not set out yet are clamped to 0 and bunch up at the origin, so the
            // ribbon seems to grow out of it.
            const int64_t pc = clamp_ramp(int64_t{p.progress[s]} - int64_t{i} * p.spacing);
            const float r = p.radius * fx_sin16(fx_trunc(kRibbonSwell * static_cast<float>(pc)));
            // Two waves bend the path: a slow one of 6 * 16384 units, one and a half turns over
            // the full path, and a small quick one of eight turns. The second angle uses the same
            // pair a quarter turn ahead.
            const int64_t w0 = sign * fx_trunc(1792.0f * fx_sin16(seed.c + 6 * pc));
            const int64_t w1 = sign * fx_trunc(336.0f * fx_sin16(seed.c + 32 * pc));
            const int64_t w2 = sign * fx_trunc(1536.0f * fx_sin16(seed.c + 0x4000 + 6 * pc));
            const int64_t w3 = sign * fx_trunc(336.0f * fx_sin16(seed.c + 0x4000 + 32 * pc));
            const int64_t big_p = seed.d + w0 + w1, big_q = seed.b + w2 + w3;
            const float sp = fx_sin16(big_p);
            g->points[s][i] = {r * sp * fx_sin16(big_q), kRibbonReach * aim_length * static_cast<float>(pc) / kFullF,
                               r * sp * fx_cos16(big_q)};
        }
    }
}

void ribbons_draw(const Record& r, const RibbonGeom& g) {
    const FxRibbonBundlePart& p = r.ribbons;
    // A texture gone since the start leaves the ribbons queued without one.
    GfxQuadTex q;
    // Prepared once for all the ribbons; after this only the colour and the corners change.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(r.tex_strands), kBlendAdd);
    for (int32_t s = 0; s < kFxRibbons; ++s) {
        const FxRgba colour = {p.rgb[0], p.rgb[1], p.rgb[2], g.alpha[s]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec previous[4] = {};
        for (int32_t i = 0; i < kRibbonPoints - 1; ++i) {
            float depth[2];
            const Vec a = to_view(r.aim_mtx, g.points[s][i], &depth[0]);
            const Vec b = to_view(r.aim_mtx, g.points[s][i + 1], &depth[1]);
            Vec corners[4];
            fx_beam_quad(corners, a, b, depth, p.width, p.width);
            // The texture advances a quarter per segment, so it repeats two and a half times over
            // the ten segments.
            const float v0 = static_cast<float>(i) / 4, v1 = static_cast<float>(i + 1) / 4;
            const float us[4] = {0, 1, 1, 0}, vs[4] = {v0, v0, v1, v1};
            // Every segment after the first starts from the previous one's far corners.
            const Vec v[4] = {i > 0 ? previous[3] : corners[0], i > 0 ? previous[2] : corners[1], corners[2],
                              corners[3]};
            for (int n = 0; n < 4; ++n) q.corners[n] = {us[n], vs[n], v[n].x, v[n].y, v[n].z};
            queue(&q, fx_bucket(depth[0]));
            // Keeps the corners as computed, not as joined. The next segment takes 3 and 2 from
            // here as its own 0 and 1, which closes the gaps where the ribbon bends.
            for (int n = 0; n < 4; ++n) previous[n] = corners[n];
        }
    }
}

void flash_build(const FlashCardPart& f, FlashCardGeom* g) {
    g->pos = f.pos;
    g->half_width = f.half_width, g->half_height = f.half_height;
    g->alpha = static_cast<uint8_t>(f.rgba.a * clamp_ramp(f.ramp) / kFull);
}

void flash_draw(const EffectWorkHeader* h, const Record& r, const FlashCardGeom& g) {
    if (g.alpha == 0) return;
    float d = 0.0f;
    // The flash position is in world space, so it goes through the header's view and not through
    // one of the Record's matrices.
    const Vec c = to_view(h->view, g.pos, &d);
    const FlashCardPart& f = r.flash;
    // Added last within the bucket, the alpha-blended card is drawn first: the additive one lies on top.
    // A texture gone since the start leaves the cards queued without one.
    if (r.phase > 2) {
        GfxRectTex add = card(r.tex_flash, kBlendAdd);
        card_place(&add, c, g.half_width, g.half_height, {f.add_rgba.r, f.add_rgba.g, f.add_rgba.b, g.alpha});
        queue(&add, fx_bucket(d));
    }
    GfxRectTex blended = card(r.tex_flash, kBlendAlpha);
    card_place(&blended, c, g.half_width, g.half_height, {f.rgba.r, f.rgba.g, f.rgba.b, g.alpha});
    queue(&blended, fx_bucket(d));
}

// Steps the state by one tick for phase n. Puffs, flash, ribbons and strands move by the speeds in
// the Record; the rings, the burst and the shock ring move by the numbers written here.
void ramps(EffectWorkHeader* h, Record& r, int32_t n) {
    if (n <= 0) {
        ++r.count;
        return;
    }
    // The tests add up: an element that joins at phase 2, 3 or 4 keeps rising through the later
    // phases until the last fade.
    if (n <= kEffectPhaseFadeMiddle) {
        r.puffs.ramp = raised(r.puffs.ramp, r.puffs.ramp_speed);
        if (n >= 2) r.flash.ramp = raised(r.flash.ramp, r.flash.ramp_speed);
        if (n >= 3) r.rings.ramp[0] = raised(r.rings.ramp[0], 4096);
        if (n >= 4) fx_family_advance(r.ribbons.progress, r.ribbons.laps, kFxRibbons, r.ribbons.speed, true);
    }
    // Phases 3 and 4 do not overlap the hitting range below, so burst and shock rise once a tick.
    // The burst is full after 4 steps, the shock ring after 32.
    if (n == 3 || n == 4) {
        r.burst.ramp = raised(r.burst.ramp, 4096);
        r.shock.ramp = raised(r.shock.ramp, 512);
    }
    if (n >= kHitting && n <= kEffectPhaseFadeMiddle) {
        // Raised again on every tick of the hit and of the last fade, not just once.
        h->hit = 1;
        fx_family_advance(r.strands.progress, r.strands.laps, kFxWideSwarmStrands, r.strands.speed, true);
        r.rings.ramp[1] = raised(r.rings.ramp[1], 4096);
        r.burst.ramp = raised(r.burst.ramp, 4096);
        r.shock.ramp = raised(r.shock.ramp, 512);
    }
    if (n == kEffectPhaseFadeLast) {
        r.puffs.ramp = lowered(r.puffs.ramp, r.puffs.ramp_speed);
        r.flash.ramp = lowered(r.flash.ramp, r.flash.ramp_speed);
        r.rings.ramp[0] = lowered(r.rings.ramp[0], 2048);
        fx_family_advance(r.ribbons.progress, r.ribbons.laps, kFxRibbons, r.ribbons.speed, false);
        fx_family_advance(r.strands.progress, r.strands.laps, kFxWideSwarmStrands, r.strands.speed, false);
        h->hit = 1;
        r.rings.ramp[1] = lowered(r.rings.ramp[1], 4096);
        // The burst does not shrink back. It is held at full size while fade climbs to kFull in 8
        // ticks.
        r.burst.ramp = kFull;
        r.burst.fade = raised(r.burst.fade, 2048);
        // The shock ring goes on opening during the fade instead of running backwards.
        r.shock.ramp = raised(r.shock.ramp, 512);
    }
    ++r.count;
}

void part_update(EffectWorkHeader* h, Record* record) {
    Record& r = *record;
    const Vec from = h->actor_point0, to = h->target_point0;
    r.puffs.length = distance(from, to);
    fx_family_aim(h, from, to);
    // Copied at once because the aim towards the flash point further down uses root_modelview
    // again; the puffs need the matrix for the full line.
    MtxCopy34(h->root_modelview, r.column_mtx);
    fx_family_aim(h, from, to);
    Vec dir;
    vec_sub(&to, &from, &dir);
    // Two fifths of the way along, then moved by the card's half height in z. From (0, 0, 0) to
    // (100, 0, 0) this gives (40, 0, -12).
    r.aim_from = {from.x + kFlashShare * dir.x, from.y + kFlashShare * dir.y,
                  from.z + kFlashShare * dir.z - r.flash.half_height};
    r.flash.pos = r.aim_from;
    // Measured from the flash point, not from the attacker. In the same example the vector is (60,
    // 0, 12), the length about 61.2, and the ribbons reach about 79.6.
    vec_sub(&to, &r.aim_from, &r.aim_dir);
    r.aim_length = vec_mag(&r.aim_dir);
    fx_family_aim(h, r.aim_from, to);
    MtxCopy34(h->root_modelview, r.aim_mtx);

    PuffColumnGeom puffs;
    FxWideSwarmGeom strands;
    FxDiscRows rings[2];
    RibbonGeom ribbons;
    FxBurstGeom burst;
    FxShockRingGeom shock;
    FlashCardGeom flash;
    puffs_build(r.count, r.puffs, &puffs);
    fx_swarm_build(r.strands, to, &strands);
    fx_twin_rings_build(r.count, &r.rings, r.aim_from, to, rings);
    ribbons_build(r.ribbons, r.aim_length, &ribbons);
    fx_burst_build(r.count, r.burst, r.aim_from, &burst);
    fx_shock_ring_build(r.count, r.shock, r.aim_from, &shock);
    flash_build(r.flash, &flash);

    // The order counts for things that share a bucket, where the last one queued is drawn first.
    // The flash goes last and so ends up beneath the others.
    puffs_draw(r, puffs);
    fx_strands_draw(h, r.strands, r.tex_strands, strands);
    ribbons_draw(r, ribbons);
    fx_shock_ring_draw(h, r.shock, shock);
    fx_twin_rings_draw(h, r.rings, rings, FxHaloBias::whole);
    fx_burst_draw(h, r.burst, r.tex_burst, burst);
    flash_draw(h, r, flash);

    // Runs after the drawing, so a tick shows the values left by the tick before and a phase's
    // first step is seen one tick later.
    ramps(h, r, r.phase);
}

// The phase each tick leaves, by the frame from which it holds.
constexpr FxFamilyPhaseStep kPhases[] = {{58, 1, 2},
                                         {70, 2, 3},
                                         {92, 3, 4},
                                         {100, 4, kHitting},
                                         {180, kHitting, kEffectPhaseFadeLast},
                                         {210, kEffectPhaseFadeLast, kEffectPhaseEnded}};

// The phase count is worked out from the table, so rows can be added to kPhases without touching
// this.
constexpr FxFamilyModule<Record> kModule = {
    .actor_joints = kActorJoints, .idle_ticks = kIdleTicks, .ending = kEnding,
    .start = part_init, .points = nullptr, .update = part_update, .before_phases = nullptr,
    .first_phase_frame = kIdleTicks, .phases = kPhases, .phase_count = sizeof kPhases / sizeof kPhases[0]};

}  // namespace

extern const uint32_t b025_work_size = 780;

void b025_prolog() {}

void b025_epilog() { fx_release_lights(1); }

int32_t b025_main(void* work, int32_t command) { return fx_family_main(work, command, kModule); }
