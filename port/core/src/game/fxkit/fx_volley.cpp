/*
 * Runs a volley as sets of integer phases that climb by a fixed or accelerating step each tick,
 * with position, size and alpha worked out afresh from the phase. fx_volley_start spreads the
 * phases at or below zero so that discs, sparks, streaks and glows come in one after another.
 * fx_volley_tick latches the end points, draws from the current phases, and only then advances
 * them. The burst draws and advances once phase reaches 5, and advance_burst reports when its last
 * sprite is done, on which the tick marks the part ended.
 */
#include "port/core/src/game/fxkit/fx_volley.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

// One cycle of a phase. It is also a quarter turn for fx_sin16, so the sine of a clamped phase
// eases from 0 to 1 over the cycle.
constexpr int32_t kFull = 0x4000;
constexpr int32_t kHeadEnd = 0x8000;  // the head swells and fades for a second cycle
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBlendHalo = 2;
constexpr int32_t kVolleyTextures[6] = {5, 41, 1, 22, 45, 18};
enum VolleyTex { kGlowOddTex = 1, kGlowEvenTex = 2, kStreakTex = 4, kSparkTex = 5 };
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kRimPoints = 17;
constexpr float kPulse = 1.1f;
// A streak's tail trails its head by this much phase: with a reach of 48 that is 3328 * 48 / 16384
// = 9.75 units.
constexpr int32_t kTailLag = 3328;
// Each disc of a trail a little smaller than the one before (1 - 0.01875 k), kept
// as stored values: computed, disc 14 would fall one float step short.
constexpr float kDiscScale[kFxTrailDiscs] = {1.0f,     0.98125f, 0.9625f, 0.94375f, 0.925f,  0.90625f,
                                             0.8875f,  0.86875f, 0.85f,   0.83125f, 0.8125f, 0.79375f,
                                             0.775f,   0.75625f, 0.7375f, 0.71875f};
constexpr float kTailWidth = 0.7f;
constexpr float kHaloSize = 1.5f;

int32_t clamp_ramp(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// Both ends are left out, so a sprite still waiting at or below 0 and one parked at kFull draw
// nothing.
bool visible(int32_t p) { return p >= 1 && p <= kFull - 1; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec scaled(const Vec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }

// The head is placed by the phase of disc 0, clamped, so it rests on the target through its second
// cycle. The target is read anew each tick, so one that moves bends the path of a shot in flight.
Vec head_position(const FxVolleyPart* v, int32_t shot) {
    const float c = static_cast<float>(clamp_ramp(v->trail_phase[shot][0]));
    const Vec& s = v->shot_start[shot];
    const Vec d = {v->target.x - s.x, v->target.y - s.y, v->target.z - s.z};
    return {s.x + d.x * c * (1.0f / kFullF), s.y + d.y * c * (1.0f / kFullF), s.z + d.z * c * (1.0f / kFullF)};
}

// ---- the trails ----

void draw_disc(const EffectWorkHeader* h, const FxVolleyPart* v, FxQuadColours* q, int32_t shot, int32_t k) {
    const int32_t a = v->trail_phase[shot][k];
    const int32_t c = clamp_ramp(a);
    // Progress through the second cycle, which disc 0 alone reaches; it stays 0 for the trailing
    // discs, so they neither swell nor fade here.
    const int32_t e = clamp_ramp(a - kFull);
    const Vec& s = v->shot_start[shot];
    const Vec d = {v->target.x - s.x, v->target.y - s.y, v->target.z - s.z};
    const float cf = static_cast<float>(c) * (1.0f / kFullF);
    const Vec at = {s.x + d.x * cf, s.y + d.y * cf, s.z + d.z * cf};
    float inner = v->disc_inner * v->disc_scale[k], outer = v->disc_outer * v->disc_scale[k];
    if (a >= kFull) {
        // With a growth of 8 the arrived head goes from its own size to nine times it, the outer
        // radius of 3 ending near 27.
        const float swell = v->head_growth * static_cast<float>(e) / kFullF + 1.0f;
        inner *= swell, outer *= swell;
    }
    if (v->count & 1) inner *= kPulse, outer *= kPulse;
    uint8_t alpha[3];
    // The alphas hold until the last quarter of the second cycle and then fall to 0. At e = 0x3000
    // the factor is 0x1000 >> 12 = 1, so there is no jump where the fade begins.
    for (int i = 0; i < 3; ++i)
        alpha[i] = e > 0x2FFF ? static_cast<uint8_t>(v->disc_alpha[k][i] * (kFull - e) >> 12) : v->disc_alpha[k][i];
    const uint8_t* dc = v->disc_colour;
    const FxRgba centre = {dc[0], dc[3], dc[6], alpha[0]};
    const FxRgba rim_in = {dc[1], dc[4], dc[7], alpha[1]};
    const FxRgba rim_out = {dc[2], dc[5], dc[8], alpha[2]};
    Vec cc;
    float depth = 0.0f;
    point_view_transform(&at, h->view, &cc, &depth);
    // On odd ticks the rim is turned by half a segment as well as enlarged, which makes the disc
    // shimmer.
    const int32_t base = (v->count & 1) ? 0x800 : 0;
    Vec in[kRimPoints], out[kRimPoints];
    // Sixteen steps of 0x1000 make a full turn; the seventeenth point falls on the first again and
    // closes the rim without a wrapped index.
    for (int32_t m = 0; m < kRimPoints; ++m) {
        const int64_t g = base + int64_t{0x1000} * m;
        in[m] = {cc.x + inner * fx_sin16(g), cc.y + inner * fx_cos16(g), cc.z};
        out[m] = {cc.x + outer * fx_sin16(g), cc.y + outer * fx_cos16(g), cc.z};
    }
    const int32_t bucket = fx_bucket(depth, static_cast<float>(fx_trunc(outer)));
    // Each quad is the centre and three neighbouring rim points, so it covers two of the sixteen
    // segments: n = 7 takes points 14, 15 and 16.
    for (int32_t n = 0; n < 8; ++n) {
        q->v[0] = {centre, cc.x, cc.y, cc.z};
        for (int i = 1; i < 4; ++i) q->v[i] = {rim_in, in[2 * n + i - 1].x, in[2 * n + i - 1].y, in[2 * n + i - 1].z};
        queue(q, bucket);
    }
    // The band between the two radii, one quad to a segment, blending from the inner rim's colour
    // to the outer's.
    for (int32_t m = 0; m < kRimPoints - 1; ++m) {
        q->v[0] = {rim_in, in[m].x, in[m].y, in[m].z};
        q->v[1] = {rim_in, in[m + 1].x, in[m + 1].y, in[m + 1].z};
        q->v[2] = {rim_out, out[m + 1].x, out[m + 1].y, out[m + 1].z};
        q->v[3] = {rim_out, out[m].x, out[m].y, out[m].z};
        queue(q, bucket);
    }
}

void draw_trails(const EffectWorkHeader* h, const FxVolleyPart* v) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    // The count comes from the caller, so it is held within the arrays, here and in step_shots
    // alike.
    const int32_t shots = v->shot_count < 0 ? 0 : (v->shot_count > kFxShots ? kFxShots : v->shot_count);
    for (int32_t shot = 0; shot < shots; ++shot)
        for (int32_t k = 0; k < kFxTrailDiscs; ++k) {
            const int32_t a = v->trail_phase[shot][k];
            // A trailing disc vanishes on arrival, while the head is drawn on to the end of its
            // second cycle.
            if (a > 0 && a < (k == 0 ? kHeadEnd : kFull)) draw_disc(h, v, &q, shot, k);
        }
}

// ---- the sparks ----

void draw_sparks(const EffectWorkHeader* h, FxVolleyPart* v, const Vec* heads) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(v->tex[kSparkTex]), kBlendAdd);
    // Goes over all the shots, whatever shot_count says: the sparks of a shot that never flew
    // still have phases at or below 0 and are skipped.
    for (int32_t shot = 0; shot < kFxShots; ++shot) {
        // With the starting cell_count of 1 every shot uses cell 0, the whole 64 by 64 texture; at
        // 0 or less the four cells are taken in turn.
        const int32_t cell = v->cell_count <= 0 ? shot % 4 : (shot % v->cell_count) % 4;
        const float left = v->cell_u[cell] / v->atlas_w, right = (v->cell_u[cell] + v->cell_w[cell]) / v->atlas_w;
        const float top = v->cell_v[cell] / v->atlas_h, bottom = (v->cell_v[cell] + v->cell_h[cell]) / v->atlas_h;
        q.corners[0].s = left, q.corners[0].t = top;
        q.corners[1].s = right, q.corners[1].t = top;
        q.corners[2].s = right, q.corners[2].t = bottom;
        q.corners[3].s = left, q.corners[3].t = bottom;
        const int64_t turn = int64_t{v->count} * v->spark_spin + int64_t{0x850} * (shot % 3) + int64_t{0x1850} * shot - 0x2000;
        for (int32_t m = 0; m < kFxShotSparks; ++m) {
            const int32_t a = v->spark_phase[shot][m];
            int32_t d = clamp_ramp(a);
            // A waiting spark keeps following the head, so it is born where the head is when its
            // phase turns positive. This must come before the visibility test, which would skip
            // it.
            if (a <= 0) v->spark_spawn[shot][m] = heads[shot], d = 0;
            if (!visible(a)) continue;
            // The spark's own number, multiplied by odd-looking strides, stands in for random
            // values: direction and variation differ between sparks but stay the same from tick to
            // tick, with nothing stored.
            const int64_t n = int64_t{kFxShotSparks} * shot + m;
            const int64_t an = 0x5863 + 0x2358 * n, bn = 0x2356 + 0x5358 * n, rn = 0x5423 + 0x5853 * n;
            const float sd = fx_sin16(d), sr = fx_sin16(rn);
            // The absolute value lets the variation only add to the distance. With the starting
            // values a spark drifts from 1 unit out to between 2 and 3.
            const float drift = (std::fabs(sr * v->drift_wobble) + v->drift_base) * sd + v->drift_min;
            const Vec dir = {fx_sin16(bn) * fx_sin16(an), fx_cos16(an), fx_cos16(bn) * fx_sin16(an)};
            const Vec at = plus(v->spark_spawn[shot][m], scaled(dir, drift));
            const float size = (std::fabs(sr * v->spark_size_wobble) + v->spark_size_base) * sd + v->spark_size_min;
            const uint8_t top_alpha = v->spark_colour.a;
            // Full for the first half, then a straight fall to 0: with a top of 128, d = 0x3000
            // gives 0x1000 * 128 >> 13 = 64.
            const uint8_t alpha = d < 0x2000 ? top_alpha : static_cast<uint8_t>((kFull - d) * top_alpha >> 13);
            const FxRgba colour = {v->spark_colour.r, v->spark_colour.g, v->spark_colour.b, alpha};
            std::memcpy(&q.colour, &colour, sizeof colour);
            Vec c;
            float depth = 0.0f;
            point_view_transform(&at, h->view, &c, &depth);
            fx_sprite_corners(&q, c, size, turn);
            queue(&q, fx_bucket(depth, size));
        }
    }
}

// ---- the burst at the target ----

void draw_streaks(const EffectWorkHeader* h, FxVolleyPart* v) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(v->tex[kStreakTex]), kBlendAdd);
    const float left = v->streak_cell_u / v->streak_atlas_w, right = (v->streak_cell_u + v->streak_cell_w) / v->streak_atlas_w;
    const float top = v->streak_cell_v / v->streak_atlas_h, bottom = (v->streak_cell_v + v->streak_cell_h) / v->streak_atlas_h;
    const float us[4] = {left, right, right, left}, vs[4] = {top, top, bottom, bottom};
    for (int32_t j = 0; j < kFxBurstStreaks; ++j) {
        const int32_t a = v->streak_phase[j];
        int32_t d = clamp_ramp(a);
        // Until it starts, a streak's origin follows the target; afterwards it keeps the origin it
        // was born with, even if the target moves.
        if (a <= 0) v->streak_spawn[j] = v->target, d = 0;
        if (!visible(a)) continue;
        const int64_t aj = 0x5863 + int64_t{0x2358} * j, bj = 0x2356 + int64_t{0x5358} * j;
        const int64_t rj = 0x5423 + int64_t{0x5853} * j;
        const Vec dir = {fx_sin16(aj) * fx_sin16(bj), fx_cos16(aj), fx_sin16(aj) * fx_cos16(bj)};
        const float sd = fx_sin16(d);
        const float w = (fx_sin16(rj) * v->streak_width_wobble + v->streak_width_base) * sd + v->streak_width_min;
        const Vec head = plus(v->streak_spawn[j], scaled(dir, static_cast<float>(d) * v->streak_reach / kFullF));
        // While d is below kTailLag the factor is negative, so the tail begins on the far side of
        // the origin and the streak has its full length from the first tick.
        const Vec tail = plus(v->streak_spawn[j], scaled(dir, static_cast<float>(d - kTailLag) * v->streak_reach / kFullF));
        uint8_t alpha = d < 0x2000 ? v->streak_colour.a : static_cast<uint8_t>((kFull - d) * v->streak_colour.a >> 13);
        // A non-zero streak_flicker is only a switch: it halves the alpha on odd ticks whatever
        // its size.
        if (v->streak_flicker != 0.0f && (v->count & 1)) alpha = static_cast<uint8_t>(alpha * 0.5f);
        Vec hc, tc, corners[4];
        float depth[2];
        point_view_transform(&head, h->view, &hc, &depth[0]);
        point_view_transform(&tail, h->view, &tc, &depth[1]);
        fx_beam_quad(corners, hc, tc, depth, w, w * kTailWidth);
        for (int c = 0; c < 4; ++c) {
            const FxRgba colour = {v->streak_colour.r, v->streak_colour.g, v->streak_colour.b, c < 2 ? alpha : uint8_t{0}};
            q.v[c] = {colour, us[c], vs[c], corners[c].x, corners[c].y, corners[c].z};
        }
        queue(&q, fx_bucket(depth[0]));
    }
}

// The fall meets the top value at 0x2400, since 0xE00 >> 9 is 7, and reaches 0 at 0x3200. Just
// past 0x21FF it lies a little above the top: 32 gives 256 / 7 = 36. A top of 255 would give 291
// there, hence the cap before the narrowing.
uint8_t glow_alpha(int32_t p, int32_t d, uint8_t top) {
    if (p <= 0x21FF) return top;
    const int32_t left = 0x3200 - d > 0 ? 0x3200 - d : 0;
    const int32_t a = ((left * top) >> 9) / 7;
    return static_cast<uint8_t>(a > 255 ? 255 : a);
}

// Nothing in the first half, a rise to the top value at 0x3000, then a fall to 0 at the end of the
// cycle; a top of 128 gives 64 at 0x2800.
uint8_t halo_alpha(int32_t d, uint8_t top) {
    if (d < 0x2000) return 0;
    if (d < 0x3000) return static_cast<uint8_t>((d - 0x2000) * top >> 12);
    return static_cast<uint8_t>((kFull - d) * top >> 12);
}

void draw_glows(const EffectWorkHeader* h, const FxVolleyPart* v) {
    GfxQuadTex odd_q, even_q, halo_q;
    fx_quad_tex_prepare(&odd_q, kFxCameraSpace, fx_texture(v->tex[kGlowOddTex]), kBlendAdd);
    fx_quad_tex_prepare(&even_q, kFxCameraSpace, fx_texture(v->tex[kGlowEvenTex]), kBlendAdd);
    fx_quad_tex_prepare(&halo_q, kFxCameraSpace, fx_texture(v->tex[kGlowEvenTex]), kBlendHalo);
    for (int32_t i = 0; i < kFxBurstGlows; ++i) {
        const int32_t p = v->glow_phase[i];
        if (!visible(p)) continue;
        const int32_t d = clamp_ramp(p);
        const int64_t lat = 0x9863 + int64_t{0x2358} * i, lon = 0x2356 + int64_t{0x5358} * i;
        const int64_t var = 0x5423 + int64_t{0x5853} * i;
        const float lean = fx_sin16(lat - 0x4000);
        const Vec dir = {lean * fx_sin16(lon), fx_sin16(lat), lean * fx_cos16(lon)};
        const float sd = fx_sin16(d);
        // No origin is stored for glows, unlike sparks and streaks: they are laid about the
        // current target each tick and move with it.
        const Vec at = plus(v->target, scaled(dir, sd * v->glow_reach));
        const float size = sd * (fx_sin16(var) * v->glow_size_wobble + v->glow_size_base) + v->glow_size_min;
        const uint8_t ga = glow_alpha(p, d, v->glow_colour.a), ha = halo_alpha(d, v->halo_colour.a);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&at, h->view, &c, &depth);
        const int64_t turn = int64_t{v->count} * v->glow_spin - 0x2000 + int64_t{0x20A0} * i - int64_t{0x18F0} * (i / 3);
        const int32_t bucket = fx_bucket(depth, size);
        const bool odd = (i & 1) != 0;
        if (ga != 0) {
            GfxQuadTex* q = odd ? &odd_q : &even_q;
            const FxRgba colour = {v->glow_colour.r, v->glow_colour.g, v->glow_colour.b, ga};
            std::memcpy(&q->colour, &colour, sizeof colour);
            fx_sprite_corners(q, c, size, turn);
            queue(q, bucket);
        }
        // Only odd sprites have a halo. It shares the glow's place, turn and bucket, and may be
        // drawn after the glow's own alpha has run out.
        if (!odd || ha == 0) continue;
        const int32_t whole = v->halo_colour.a;
        // The colour is scaled along with the alpha, so the halo's tint fades too: a red of 8 at
        // alpha 64 of 128 becomes 4.
        const FxRgba colour = {static_cast<uint8_t>(whole == 0 ? 0 : v->halo_colour.r * ha / whole),
                               static_cast<uint8_t>(whole == 0 ? 0 : v->halo_colour.g * ha / whole),
                               static_cast<uint8_t>(whole == 0 ? 0 : v->halo_colour.b * ha / whole), ha};
        std::memcpy(&halo_q.colour, &colour, sizeof colour);
        fx_sprite_corners(&halo_q, c, size * kHaloSize, turn);
        queue(&halo_q, bucket);
    }
}

// Rising takes four ticks, 0x1000 at a time, and then holds at 0x4000. Falling takes 768 a tick,
// so from full it needs 22 ticks, the last one clearing the remaining 256 and turning the state
// off. The light is submitted in every state, with level 0 when off.
void light_step(FxVolleyPart* v) {
    v->light_pos = v->target;
    int32_t& level = v->light_level;
    if (v->light_state == 1) {
        if (level <= kFull) level = (level < 0x3000 ? level : 0x3000) + 0x1000;
    } else if (v->light_state == 2 && level >= 0) {
        const int32_t before = level;
        level -= 768;
        if (before <= 768) v->light_state = 0, level = 0;
    }
    fx_light_point(v->light_slot, static_cast<uint16_t>(v->light_flags), v->light_colour, level, v->light_pos, kLight);
}

// Advances only shots whose shot_active is set. `heads` must be the positions this tick was drawn
// with, because sparks that start over are born there.
void step_shots(FxVolleyPart* v, const Vec* heads) {
    const int32_t shots = v->shot_count < 0 ? 0 : (v->shot_count > kFxShots ? kFxShots : v->shot_count);
    for (int32_t shot = 0; shot < shots; ++shot) {
        if (!v->shot_active[shot]) continue;
        const int32_t speed = v->shot_speed;
        v->shot_phase[shot] = v->shot_phase[shot] + speed > kHeadEnd ? kHeadEnd : v->shot_phase[shot] + speed;
        for (int32_t k = 0; k < kFxTrailDiscs; ++k) {
            // Trailing discs stop at kFull, where draw_trails no longer shows them; the head runs
            // on for its swell.
            const int32_t cap = k == 0 ? kHeadEnd : kFull;
            int32_t& p = v->trail_phase[shot][k];
            p = p + speed > cap ? cap : p + speed;
        }
        const bool arrived = v->trail_phase[shot][0] >= kFull;
        for (int32_t m = 0; m < kFxShotSparks; ++m) {
            int32_t& p = v->spark_phase[shot][m];
            p += v->spark_speed;
            if (p < kFull) continue;
            // After arrival a spark that finishes is parked out of sight, so the shower dies away.
            // Before that it starts again, keeping the overshoot so that the spacing between
            // sparks holds.
            if (arrived) {
                p = kFull;
            } else {
                p -= kFull;
                v->spark_spawn[shot][m] = heads[shot];
            }
        }
    }
}

// The burst's advance: 1 once every streak and glow sprite has completed its cycle.
bool advance_burst(FxVolleyPart* v) {
    const bool finishing = v->phase >= kEffectPhaseFadeLast;
    // Set on every finishing tick; light_step clears it again once the level is gone. It has
    // already run this tick, so a change shows on the next one.
    if (finishing) v->light_state = 2;
    else if (v->light_state == 0) v->light_state = 1;
    int32_t streaks = 0, glows = 0;
    // count runs from the start of the flight, not of the burst, so with a non-zero acceleration a
    // longer flight makes for a faster burst. Glows work the same way.
    const int32_t streak_step = fx_angle(int64_t{v->count} * v->streak_accel + v->streak_speed);
    for (int32_t j = 0; j < kFxBurstStreaks; ++j) {
        int32_t& p = v->streak_phase[j];
        // A streak that has not yet appeared is retired at once instead of being let out during
        // the finish.
        if (finishing && p < 0) {
            p = kFull;
            ++streaks;
            continue;
        }
        p += streak_step;
        if (p < kFull) continue;
        // The totals start from 0 on each call, so a finished streak must count again every time:
        // parked at kFull, it passes the limit with the next step and lands here once more.
        if (finishing) {
            p = kFull;
            ++streaks;
        } else {
            p -= kFull;
            v->streak_spawn[j] = v->target;
        }
    }
    const int32_t glow_step = fx_angle(int64_t{v->count} * v->glow_accel + v->glow_speed);
    for (int32_t& p : v->glow_phase) {
        // A waiting glow is retired too but not counted yet; the next call's step takes it past
        // kFull and counts it then.
        if (finishing && p < 0) {
            p = kFull;
            continue;
        }
        p += glow_step;
        if (p <= kFull) continue;
        if (finishing) {
            p = kFull;
            ++glows;
        } else {
            p -= kFull;
        }
    }
    return streaks == kFxBurstStreaks && glows == kFxBurstGlows;
}

}  // namespace

// Returns whether all textures were had, but fills in the values either way. Every shot is left
// inactive, so none flies until its shot_active is set. Spawn points are not set here: phases at
// or below 0 make the draw steps latch them before first use.
int fx_volley_start(FxVolleyPart* v, int32_t shot_count, int32_t shot_speed) {
    const int all = fx_textures_take(v->tex, kVolleyTextures, 6);
    v->count = 0;
    v->phase = 0;
    v->shot_count = shot_count;
    v->shot_speed = shot_speed;
    for (int32_t s = 0; s < kFxShots; ++s) {
        v->shot_active[s] = 0;
        v->shot_phase[s] = 0;
        // Disc k trails the head by 256 k, so the last of them is 3840 behind, a little under a
        // quarter of the flight.
        for (int32_t k = 0; k < kFxTrailDiscs; ++k) v->trail_phase[s][k] = -256 * k;
        // The 96 sparks are spread over just under one cycle, the last at -16213, which gives a
        // steady stream instead of puffs. Streaks and glows do the same with 128 steps of 128.
        for (int32_t m = 0; m < kFxShotSparks; ++m) v->spark_phase[s][m] = -(512 * m / 3);
    }
    v->disc_inner = 1.5f, v->disc_outer = 3.0f;
    for (int32_t k = 0; k < kFxTrailDiscs; ++k) {
        v->disc_scale[k] = kDiscScale[k];
        // The formula gives 256 for disc 0, which would wrap to 0 in a byte, so that one is set to
        // 255; disc 15 gets 16.
        v->disc_alpha[k][0] = static_cast<uint8_t>(k == 0 ? 255 : 256 - 16 * k);
        v->disc_alpha[k][1] = static_cast<uint8_t>(128 - 8 * k);
        v->disc_alpha[k][2] = 0;
    }
    v->head_growth = 8.0f;
    // Stored channel by channel, not colour by colour: the centre reads 128, 128, 128 and both
    // rims 255, 32, 0.
    const uint8_t colours[9] = {128, 255, 255, 128, 32, 32, 128, 0, 0};
    std::memcpy(v->disc_colour, colours, sizeof colours);
    v->spark_speed = 1576, v->spark_spin = 128;
    v->drift_min = 1.0f, v->drift_base = 1.0f, v->drift_wobble = 1.0f;
    v->spark_size_min = 4.0f, v->spark_size_base = 2.0f, v->spark_size_wobble = 2.0f;
    v->spark_colour = {255, 80, 16, 128};
    v->cell_count = 1;
    v->atlas_w = 64.0f, v->atlas_h = 64.0f;
    const int16_t cu[4] = {0, 32, 64, 0}, cv[4] = {0, 32, 0, 32}, cw[4] = {64, 32, 32, 32}, ch[4] = {64, 32, 32, 32};
    std::memcpy(v->cell_u, cu, sizeof cu);
    std::memcpy(v->cell_v, cv, sizeof cv);
    std::memcpy(v->cell_w, cw, sizeof cw);
    std::memcpy(v->cell_h, ch, sizeof ch);
    for (int32_t j = 0; j < kFxBurstStreaks; ++j) v->streak_phase[j] = -128 * j;
    v->streak_flicker = 0.0f;
    v->streak_speed = 1043, v->streak_accel = 0;
    v->streak_reach = 48.0f;
    v->streak_width_min = 0.5f, v->streak_width_base = 1.5f, v->streak_width_wobble = 0.2f;
    v->streak_colour = {255, 208, 128, 255};
    v->streak_atlas_w = 128.0f, v->streak_atlas_h = 64.0f;
    v->streak_cell_u = 16, v->streak_cell_v = 0, v->streak_cell_w = 16, v->streak_cell_h = 16;
    for (int32_t i = 0; i < kFxBurstGlows; ++i) v->glow_phase[i] = -128 * i;
    v->glow_speed = 512, v->glow_accel = 0, v->glow_spin = 0;
    v->glow_reach = 32.0f;
    v->glow_size_min = 8.0f, v->glow_size_base = 12.0f, v->glow_size_wobble = 4.0f;
    v->glow_colour = {255, 96, 48, 32};
    v->halo_colour = {8, 16, 16, 128};
    v->light_state = 0, v->light_level = 0;
    v->light_slot = kFxLightSlot, v->light_flags = 4;
    v->light_colour[0] = 255, v->light_colour[1] = 32, v->light_colour[2] = 0;
    return all;
}

// Call once a tick, with phase moved on by the caller up to the finish. The end points come first,
// since the heads are worked out from them, and the heads are taken once so that drawing and
// respawning agree. count goes up last, so all of a tick's steps see the same parity.
void fx_volley_tick(EffectWorkHeader* h, FxVolleyPart* v) {
    v->target = h->target_point0;
    // The start follows the attacker until the shot has moved, then stays fixed for the whole
    // flight.
    for (int32_t s = 0; s < kFxShots; ++s)
        if (v->shot_phase[s] <= 0) v->shot_start[s] = h->actor_point;
    Vec heads[kFxShots];
    for (int32_t s = 0; s < kFxShots; ++s) heads[s] = head_position(v, s);
    const bool bursting = v->phase >= 5;
    draw_trails(h, v);
    draw_sparks(h, v, heads);
    if (bursting) {
        draw_streaks(h, v);
        draw_glows(h, v);
    }
    light_step(v);
    step_shots(v, heads);
    if (bursting) {
        // The hit flag is held through the hitting stages and dropped as soon as the finish
        // begins, while the burst is still fading.
        h->hit = v->phase < kEffectPhaseFadeLast ? 1 : 0;
        if (advance_burst(v)) {
            v->phase = kEffectPhaseEnded;
            h->hit = 0;
        }
    }
    ++v->count;
}
