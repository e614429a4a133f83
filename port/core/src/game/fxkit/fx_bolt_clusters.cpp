/*
 * A non-negative command notes the camera, fills the part and binds two joints; each later call
 * puts that camera back and, from the module's first frame, runs a tick. The tick takes the source
 * and target from the header, places all elements, draws them and only then advances most of their
 * counters. The bolts drive the rest: the first to get halfway to the target wakes the clusters
 * there, which raise the hit flag and switch the light. The phase only climbs, first stopping new
 * rounds, then letting the embers run out, and the part ends when clusters and embers are both
 * spent.
 */
#include "port/core/src/game/fxkit/fx_bolt_clusters.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBlendSubtract = 2;
constexpr int32_t kLightSlot = 4;
constexpr int32_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kSeedStep = 30070;
constexpr int32_t kCameraSlot = 0;
constexpr float kShardNarrowing = 0.7f;
// Each bolt's end lies off the target by these angles' sines times the spread.
constexpr int32_t kBoltEndU[kFxClusterBolts] = {0, 0x5357, 0xA6AE, 0xFA05};
// The angles are in units of 65536 a turn. Bolt 0 has sines 0 and 1, so with a spread of 5 it ends
// 5 units above the target.
constexpr int32_t kBoltEndV[kFxClusterBolts] = {0x4000, 0x7862, 0xB0C4, 0xE926};
constexpr FxRgba kBoltFront = {0, 32, 255, 128};
constexpr FxRgba kBoltMiddle = {32, 64, 255, 128};
constexpr FxRgba kBoltTail = {0, 0, 255, 0};
// These are 17/128 and 31/128 across and 1/64 and 15/64 down; the first two corners belong to the
// shard's head.
constexpr float kShardU[4] = {0.1328125f, 0.2421875f, 0.2421875f, 0.1328125f};
constexpr float kShardV[4] = {0.015625f, 0.015625f, 0.234375f, 0.234375f};

enum LightState : int32_t { kLightIdle = 0, kLightOn = 1, kLightOff = 2 };
// The phases are compared by order, so their values must keep rising.
enum BoltPhase : int32_t {
    kRunning = 0,
    kNoFlash = kEffectPhaseFadeFirst,  // the last phase that still flashes
    kLate = kEffectPhaseFadeMiddle,
    kDying = kEffectPhaseFadeLast,
    kEnded = kEffectPhaseEnded,
};

// Filled and used within one tick. flash_ends is written only while the flash still shows, so it
// may be read only under the same condition.
struct Scratch {
    Vec flash_ends[2];
    Vec ember_pos[kFxBoltEmbers];
    float ember_sizes[kFxBoltEmbers];
    uint8_t ember_alpha[kFxBoltEmbers];
    Vec spark_pos[kFxBoltClusters][kFxBoltSparks];
    float spark_sizes[kFxBoltClusters][kFxBoltSparks];
    uint8_t spark_core_alpha[kFxBoltClusters][kFxBoltSparks], spark_glow_alpha[kFxBoltClusters][kFxBoltSparks];
    Vec shard_head[kFxBoltClusters][kFxBoltShardsShown], shard_tail[kFxBoltClusters][kFxBoltShardsShown];
    float shard_widths[kFxBoltClusters][kFxBoltShardsShown];
    uint8_t shard_alpha[kFxBoltClusters][kFxBoltShardsShown];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// Lives at or below 0 are waiting and those at 0x4000 or above are over; neither is drawn.
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }
bool odd(int32_t v) { return (v & 1) != 0; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec times(const Vec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
// Meant for t from 0x2000 to 0x4000, where it falls from `full` to 0. Below that the product
// exceeds `full` and could wrap the byte, so callers test t first.
uint8_t fade13(uint8_t full, int32_t t) { return static_cast<uint8_t>((full * (kFull - t)) >> 13); }
// A square sprite's turn: the set's spin less an eighth turn, then element n's own.
int64_t sprite_turn(int64_t spin, int32_t n) { return spin - 0x2000 + int64_t{0x20A0} * n - int64_t{0x18F0} * (n / 3); }
// A unit direction of the polar angle p and the azimuth q.
Vec direction(int64_t p, int64_t q) {
    // The squares add up to one for any two angles, so multiplying by a radius gives a point
    // exactly that far out.
    return {fx_sin16(q) * fx_sin16(p), fx_cos16(p), fx_cos16(q) * fx_sin16(p)};
}

Vec view_point(const Mtx view, const Vec& p, float* depth) {
    Vec out;
    *depth = 0.0f;
    point_view_transform(&p, view, &out, depth);
    return out;
}

void flash_update(const FxBoltPart* p, Scratch* s) {
    // The flash points from the limb's base towards its tip and reaches twice the limb's length,
    // three times on odd ages.
    float reach = p->flash_reach;
    if (odd(p->age)) reach *= p->flash_flicker;
    Vec limb;
    vec_sub(&p->limb_tip, &p->limb_base, &limb);
    s->flash_ends[0] = p->source_pos;
    s->flash_ends[1] = plus(p->source_pos, times(limb, reach));
}

void ember_update(FxBoltPart* p, Scratch* s) {
    for (int32_t n = 0; n < kFxBoltEmbers; ++n) {
        const int64_t a = 22627 + int64_t{9048} * n, b = 9046 + int64_t{21336} * n, c = 21539 + int64_t{22611} * n;
        int32_t t = p->ember_life[n];
        if (t > kFull) t = kFull;
        // An ember that hasn't started stays on the source; once it runs, its origin is fixed and
        // it doesn't follow the limb.
        if (t <= 0) {
            p->ember_origin[n] = p->source_pos;
            t = 0;
        }
        // Recycled embers take the second set of values: they spread less and also rise in step
        // with their life, by 15 units at its end.
        const bool recycled = p->ember_recycled[n] == 1;
        // A life of 0x4000 is a quarter turn, so the sine brings the ember out quickly and slows
        // it towards its full radius.
        const float rho = fx_sin16(t) * (recycled ? p->ember2_radius : p->ember_radius);
        Vec offset = {fx_sin16(b) * fx_sin16(a) * rho, fx_cos16(a) * rho, fx_cos16(b) * fx_sin16(a) * rho};
        uint8_t source;
        if (recycled) {
            offset.y += static_cast<float>(t) * p->ember2_rise / kFullF;
            s->ember_sizes[n] = (fx_sin16(c) * p->ember2_size_var + p->ember2_size) * fx_sin16(t) + p->ember_size_min;
            source = p->ember2_rgba.a;
        } else {
            s->ember_sizes[n] = (fx_sin16(c) * p->ember_size_var + p->ember_size) * fx_sin16(t) + p->ember_size_min;
            source = p->ember_rgba.a;
        }
        s->ember_pos[n] = plus(p->ember_origin[n], offset);
        s->ember_alpha[n] = t < 0x2000 ? source : fade13(source, t);
    }
}

// Fixes both ends for one flight. Bolts are aimed only while waiting or starting over, so one in
// the air keeps its line even if source or target moves.
void aim_bolt(FxBoltPart* p, int32_t k) {
    p->bolt_start[k] = p->source_pos;
    const Vec off = {fx_sin16(kBoltEndU[k]) * p->bolt_spread, fx_sin16(kBoltEndV[k]) * p->bolt_spread, 0.0f};
    p->bolt_end[k] = plus(p->burst_pos, off);
}

void bolt_update(FxBoltPart* p) {
    // A bolt's cycle is longer than 0x4000 by its own length: 8192 + 16384 = 24576, and the head
    // reaches the target at the end of it.
    const int32_t e = p->bolt_length + kFull;
    for (int32_t k = 0; k < kFxClusterBolts; ++k) {
        const int32_t h = p->bolt_h[k];
        int32_t next;
        if (h <= 0) {
            aim_bolt(p, k);
            next = h + p->bolt_step;
        } else if (h < e) {
            next = h + p->bolt_step;
            // With a step of 2816 the first bolt goes 2816, 5632, 8448, 11264, 14080 and wakes the
            // clusters on its fifth update, just past half of 24576. The flag is never cleared
            // here, so later bolts change nothing.
            if (static_cast<int16_t>(next) >= 0x3001 && p->cluster_active == 0) p->cluster_active = 1;
        } else {
            // While running, the overshoot is carried on: 25344 starts again at 768. From kLate on
            // the bolt is parked at the end, where it isn't drawn, but one still waiting makes its
            // flight.
            next = p->phase >= kLate ? e : h - e;
            aim_bolt(p, k);
        }
        // The counter is 16 bits wide. The largest value is a step above 24575, that is 27391, so
        // a greater step or length must be checked against 32767.
        p->bolt_h[k] = static_cast<int16_t>(next);
    }
}

void cluster_update(FxBoltPart* p, Scratch* s) {
    Vec* origins = p->cluster_origin;
    for (int32_t i = 0; i < kFxBoltClusters; ++i) {
        const int64_t seed = p->cluster_seed[i];
        // The seed turns only the cluster's own place on its sphere around the target; the
        // directions of its sparks and shards depend on their index alone.
        const int64_t a = seed + 6230 + int64_t{18520} * i, b = seed + 18531 + int64_t{10584} * i;
        const float r = p->cluster_radius;
        const Vec w = {r * (fx_sin16(a) * fx_sin16(b)), r * fx_cos16(b), r * (fx_cos16(a) * fx_sin16(b))};
        // The cluster follows the target until its first spark starts, then stays where it is
        // while the target moves on.
        if (p->spark_life[i][0] <= 0) origins[i] = p->burst_pos;
        for (int32_t k = 0; k < kFxBoltSparks; ++k) {
            const int32_t n = kFxBoltSparks * i + k;
            const int64_t pa = 18531 + int64_t{12888} * n, q = 13142 + int64_t{21336} * n, ra = 21539 + int64_t{18515} * n;
            const int32_t t = clamp_full(p->spark_life[i][k]);
            const float reach = fx_sin16(t) * p->spark_reach;
            s->spark_pos[i][k] = plus(plus(origins[i], w), times(direction(pa, q), reach));
            s->spark_sizes[i][k] = fx_sin16(t) * (fx_sin16(ra) * p->spark_size_var + p->spark_size);
            const uint8_t a1 = p->spark_core_rgba.a, a2 = p->spark_glow_rgba.a;
            s->spark_core_alpha[i][k] = t < 0x2000 ? a1 : fade13(a1, t);
            // The glow comes in as the core begins to fade: zero up to 0x2000, its peak at 0x3000
            // and zero again at 0x4000. At 0x2800 with a peak of 128 it is 2048 * 128 >> 12 = 64.
            uint8_t glow = 0;
            if (t >= 0x3000) {
                glow = static_cast<uint8_t>(((kFull - t) * a2) >> 12);
            } else if (t >= 0x2000) {
                glow = static_cast<uint8_t>(((t - 0x2000) * a2) >> 12);
            }
            s->spark_glow_alpha[i][k] = glow;
        }
        if (p->shard_life[i][0] <= 0) origins[i] = p->burst_pos;
        for (int32_t m = 0; m < kFxBoltShardsShown; ++m) {
            // Numbered by all the shards of a cluster, not just those shown, so changing how many
            // are shown leaves the directions of the others as they are.
            const int32_t n = kFxBoltShards * i + m;
            const int64_t pa = 18531 + int64_t{12888} * n, q = 13142 + int64_t{21336} * n, ra = 21539 + int64_t{18515} * n;
            const int32_t t = clamp_full(p->shard_life[i][m]);
            const Vec u = direction(pa, q);
            const Vec base = plus(origins[i], w);
            s->shard_head[i][m] = plus(base, times(u, static_cast<float>(t) * p->shard_len / kFullF));
            // Held at 0 until the head is shard_lag ahead, so a shard first grows out of its base
            // and then travels.
            const int32_t lagged = clamp_full(t - p->shard_lag);
            s->shard_tail[i][m] = plus(base, times(u, static_cast<float>(lagged) * p->shard_len / kFullF));
            s->shard_widths[i][m] = (fx_sin16(ra) * p->shard_w_var + p->shard_w) * fx_sin16(t);
            s->shard_alpha[i][m] = t < 0x3000 ? p->shard_rgba.a : fade13(p->shard_rgba.a, t);
        }
    }
}

void set_colour(GfxQuadTex* q, FxRgba c) { std::memcpy(&q->colour, &c, sizeof c); }

void flash_draw(const EffectWorkHeader* h, const FxBoltPart* p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[0]), kBlendAdd);
    float width = p->flash_width, size = p->flash_size;
    // The same odd-age factor as in flash_update, so the sprite goes from 6 to 9 and the cone from
    // 8 to 12 in the ticks in which the reach grows too.
    if (odd(p->age)) width *= p->flash_flicker, size *= p->flash_flicker;
    set_colour(&q, p->flash_rgba);
    float depth[2];
    const Vec p0 = view_point(h->view, s.flash_ends[0], &depth[0]);
    const Vec p1 = view_point(h->view, s.flash_ends[1], &depth[1]);
    fx_sprite_corners(&q, p0, size, int64_t{p->age} * p->flash_spin - 0x2000);
    fx_host().prim_add(&q, fx_bucket(depth[0], size));
    Vec band[4];
    fx_beam_quad(band, p0, p1, depth, width, width);
    // The cone is a triangle: the two corners beside the mouth and the tip.
    const Vec cone[4] = {band[0], p1, band[1], p0};
    for (int i = 0; i < 4; ++i) q.corners[i].x = cone[i].x, q.corners[i].y = cone[i].y, q.corners[i].z = cone[i].z;
    fx_host().prim_add(&q, fx_bucket(depth[0]));
}

void ember_draw(const EffectWorkHeader* h, const FxBoltPart* p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[1]), kBlendAdd);
    const int64_t spin = int64_t{p->age} * p->ember_spin;
    for (int32_t n = 0; n < kFxBoltEmbers; ++n) {
        if (!shown(p->ember_life[n])) continue;
        // Red, green and blue are the first set's for every ember; only the alpha differs for
        // recycled ones.
        set_colour(&q, {p->ember_rgba.r, p->ember_rgba.g, p->ember_rgba.b, s.ember_alpha[n]});
        float depth;
        const Vec c = view_point(h->view, s.ember_pos[n], &depth);
        fx_sprite_corners(&q, c, s.ember_sizes[n], sprite_turn(spin, n));
        fx_host().prim_add(&q, fx_bucket(depth, s.ember_sizes[n]));
    }
}

Vec along(const Vec& start, const Vec& d, int32_t f, int32_t e) {
    const float ff = static_cast<float>(f), ef = static_cast<float>(e);
    return {start.x + d.x * ff / ef, start.y + d.y * ff / ef, start.z + d.z * ff / ef};
}

void quad_colours_put(FxQuadColours* q, const Vec corners[4], FxRgba near, FxRgba far) {
    for (int i = 0; i < 4; ++i) {
        q->v[i].colour = i < 2 ? near : far;
        q->v[i].x = corners[i].x, q->v[i].y = corners[i].y, q->v[i].z = corners[i].z;
    }
}

void bolt_draw(const EffectWorkHeader* h, const FxBoltPart* p) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const int32_t e = p->bolt_length + kFull, g = p->bolt_length;
    for (int32_t k = 0; k < kFxClusterBolts; ++k) {
        // The counter may be negative or have run past the cycle, so it is clamped before the ends
        // are tested.
        const int32_t f = p->bolt_h[k] < 0 ? 0 : (p->bolt_h[k] > e ? e : p->bolt_h[k]);
        if (f <= 0 || f >= e) continue;
        Vec d;
        vec_sub(&p->bolt_end[k], &p->bolt_start[k], &d);
        // The bright point trails the head by an eighth of the length and the tail by all of it.
        // At 14080 they stand at 13056 and 5888, which is 0.57, 0.53 and 0.24 of the way for head,
        // middle and tail.
        const int32_t middle = f - g / 8 > 0 ? f - g / 8 : 0, tail = f - g > 0 ? f - g : 0;
        float dh, dm, dt;
        const Vec hv = view_point(h->view, along(p->bolt_start[k], d, f, e), &dh);
        const Vec mv = view_point(h->view, along(p->bolt_start[k], d, middle, e), &dm);
        const Vec tv = view_point(h->view, along(p->bolt_start[k], d, tail, e), &dt);
        Vec band[4];
        float front[2] = {dh, dm};
        // The head has no width, so the front piece is a point that widens to bolt_width, where
        // the second piece takes over with the same width and colour.
        fx_beam_quad(band, hv, mv, front, 0.0f, p->bolt_width);
        const int32_t bucket = fx_bucket(front[0]);
        quad_colours_put(&q, band, kBoltFront, kBoltMiddle);
        fx_host().prim_add(&q, bucket);
        float back[2] = {dm, dt};
        fx_beam_quad(band, mv, tv, back, p->bolt_width, p->bolt_tail_width);
        quad_colours_put(&q, band, kBoltMiddle, kBoltTail);
        // Queued under the front piece's bucket so that the two halves of a bolt sort together.
        fx_host().prim_add(&q, bucket);
    }
}

uint8_t glow_channel(uint8_t channel, uint8_t g, uint8_t full) {
    // Scales the colour by the glow's share of its peak, so colour and alpha rise and fall
    // together: 48 at 64 of 128 becomes 24. A peak of zero gives black and avoids the division.
    return full == 0 ? 0 : static_cast<uint8_t>(uint32_t{channel} * g / full);
}

void sparks_draw(const EffectWorkHeader* h, const FxBoltPart* p, const Scratch& s) {
    GfxQuadTex core, glow;
    fx_quad_tex_prepare(&core, kFxCameraSpace, fx_texture(p->tex[1]), kBlendAdd);
    fx_quad_tex_prepare(&glow, kFxCameraSpace, fx_texture(p->tex[1]), kBlendSubtract);
    const int64_t spin = int64_t{p->age} * p->spark_spin;
    const FxRgba c = p->spark_core_rgba, gl = p->spark_glow_rgba;
    for (int32_t i = 0; i < kFxBoltClusters; ++i) {
        for (int32_t k = 0; k < kFxBoltSparks; ++k) {
            if (!shown(p->spark_life[i][k])) continue;
            float depth;
            const Vec centre = view_point(h->view, s.spark_pos[i][k], &depth);
            const float size = s.spark_sizes[i][k];
            const int32_t bucket = fx_bucket(depth, size);
            set_colour(&core, {c.r, c.g, c.b, s.spark_core_alpha[i][k]});
            fx_sprite_corners(&core, centre, size, sprite_turn(spin, k));
            fx_host().prim_add(&core, bucket);
            const uint8_t g = s.spark_glow_alpha[i][k];
            // Every third spark goes without the subtractive glow, as do those whose glow is zero
            // in this part of their life.
            if (k % 3 == 0 || g == 0) continue;
            set_colour(&glow, {glow_channel(gl.r, g, gl.a), glow_channel(gl.g, g, gl.a), glow_channel(gl.b, g, gl.a), g});
            fx_sprite_corners(&glow, centre, size, sprite_turn(spin, k));
            fx_host().prim_add(&glow, bucket);
        }
    }
}

void shards_draw(const EffectWorkHeader* h, const FxBoltPart* p, const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[2]), kBlendAdd);
    for (int n = 0; n < 4; ++n) q.v[n].u = kShardU[n], q.v[n].v = kShardV[n];
    const FxRgba c = p->shard_rgba;
    for (int32_t i = 0; i < kFxBoltClusters; ++i) {
        for (int32_t m = 0; m < kFxBoltShardsShown; ++m) {
            if (!shown(p->shard_life[i][m])) continue;
            float depth[2];
            const Vec head = view_point(h->view, s.shard_head[i][m], &depth[0]);
            const Vec tail = view_point(h->view, s.shard_tail[i][m], &depth[1]);
            Vec band[4];
            const float w = s.shard_widths[i][m];
            fx_beam_quad(band, head, tail, depth, w, w * kShardNarrowing);
            for (int n = 0; n < 4; ++n) {
                // The tail corners are clear, so the shard fades along its length as well as over
                // its life.
                q.v[n].colour = {c.r, c.g, c.b, n < 2 ? s.shard_alpha[i][m] : uint8_t{0}};
                q.v[n].x = band[n].x, q.v[n].y = band[n].y, q.v[n].z = band[n].z;
            }
            fx_host().prim_add(&q, fx_bucket(depth[0]));
        }
    }
}

void light_step(FxBoltPart* p) {
    // One light serves both places by changing over each tick: the target on odd ages, the source
    // on even ones.
    p->light_pos = odd(p->age) ? p->burst_pos : p->source_pos;
    if (p->light_state == kLightOn) {
        // Goes from 0 to full in one step. A level that is already above 0x4000 is left alone.
        if (p->light_level <= kFull) p->light_level = (p->light_level < 0 ? p->light_level : 0) + kFull;
    } else if (p->light_state == kLightOff) {
        if (p->light_level >= 0) {
            const int32_t before = p->light_level;
            p->light_level -= kFull;
            // Coming from full or less, the light is out at once and idle; the level is still sent
            // below, so the zero reaches the light slot.
            if (before <= kFull) p->light_state = kLightIdle, p->light_level = 0;
        }
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_rgb, p->light_level, p->light_pos,
                   kLight);
}

// The embers' lives; 1 when every one is spent.
bool embers_step(FxBoltPart* p) {
    int32_t spent = 0;
    for (int32_t n = 0; n < kFxBoltEmbers; ++n) {
        const int32_t advance = p->ember_recycled[n] == 1 ? p->ember_rate : p->age * p->ember_accel + p->ember_rate;
        int32_t& life = p->ember_life[n];
        // Up to kLate a spent ember starts again, and from kLate on it does so as a recycled one.
        // None is counted as spent, so the part can't end in these phases.
        if (p->phase <= kLate) {
            life = fx_angle(int64_t{life} + advance);
            if (life >= kFull) {
                // Carrying the remainder keeps the embers as far apart as they were set at the
                // start.
                life -= kFull;
                p->ember_origin[n] = p->source_pos;
                if (p->phase == kLate) p->ember_recycled[n] = 1;
            }
        } else if (life < 0) {
            life = kFull;
            ++spent;
        } else {
            life = fx_angle(int64_t{life} + advance);
            // Resting at 0x4000 makes it pass the end again on each later tick, so the count,
            // begun afresh every call, still includes it.
            if (life >= kFull) life = kFull, ++spent;
        }
    }
    return spent == kFxBoltEmbers;
}

// Adds `rate` to each life, stopping at the end; the lives that are spent.
int32_t lives_spend(int32_t* lives, int32_t count, int32_t rate) {
    int32_t spent = 0;
    for (int32_t j = 0; j < count; ++j) {
        lives[j] = fx_angle(int64_t{lives[j]} + rate);
        if (lives[j] >= kFull) lives[j] = kFull, ++spent;
    }
    return spent;
}

void cluster_respawn(FxBoltPart* p, int32_t i) {
    // Starts the sparks one after another, 256 apart, and the shards about 43 apart. The new seed
    // moves the next round to another spot near the target.
    for (int32_t k = 0; k < kFxBoltSparks; ++k) p->spark_life[i][k] = -256 * k;
    for (int32_t m = 0; m < kFxBoltShards; ++m) p->shard_life[i][m] = -(128 * m / 3);
    p->cluster_origin[i] = p->burst_pos;
    p->cluster_seed[i] = fx_angle(int64_t{p->cluster_seed[i]} + kSeedStep);
}

// The clusters' lives; 1 when the tick ends here with every life spent.
bool clusters_step(EffectWorkHeader* h, FxBoltPart* p, bool embers_spent) {
    // Until a bolt has woken the clusters their lives stand still and no hit is marked. As the
    // ended phase is set only further down, the part cannot end before then either.
    if (p->cluster_active == 0) return false;
    h->hit = 1;
    if (p->phase < kLate) {
        p->light_state = kLightOn;
        for (int32_t i = 0; i < kFxBoltClusters; ++i) {
            for (int32_t& life : p->spark_life[i]) life = fx_angle(int64_t{life} + p->spark_rate);
            for (int32_t& life : p->shard_life[i]) life = fx_angle(int64_t{life} + p->shard_rate);
            // The last spark started latest, so once it is over all the others are too. Until then
            // lives may run past 0x4000; placing clamps them and drawing skips them.
            if (p->spark_life[i][kFxBoltSparks - 1] >= kFull) cluster_respawn(p, i);
        }
        return false;
    }
    // Takes effect in the next tick, because light_step has already run in this one.
    p->light_state = kLightOff;
    int32_t spent = 0;
    for (int32_t i = 0; i < kFxBoltClusters; ++i) {
        spent += lives_spend(p->spark_life[i], kFxBoltSparks, p->spark_rate);
        spent += lives_spend(p->shard_life[i], kFxBoltShards, p->shard_rate);
    }
    // All the shards are counted, including those that are never drawn, so the hit lasts until
    // these have run out as well.
    if (spent != kFxBoltClusters * (kFxBoltSparks + kFxBoltShards)) return false;
    h->hit = 0;
    // The caller returns at once when this is true, so the age has to be advanced here to move
    // exactly once a tick.
    ++p->age;
    if (embers_spent) p->phase = kEnded;
    return true;
}

}  // namespace

void fx_bolt_part_init(FxBoltPart* p, const FxBoltLook& look) {
    // The camera is written before this call and must survive the clearing of the part.
    Vec camera[4];
    std::memcpy(camera, p->camera, sizeof camera);
    std::memset(p, 0, sizeof(*p));
    std::memcpy(p->camera, camera, sizeof camera);
    static constexpr int32_t kTextures[3] = {5, 40, 45};
    fx_textures_take(p->tex, kTextures, 3);
    p->flash_width = 8.0f, p->flash_reach = 2.0f, p->flash_size = 6.0f, p->flash_flicker = 1.5f;
    p->flash_spin = 29575;
    p->flash_rgba = {32, 64, 255, 255};
    // At a rate of 768 a spacing of 128 lets six embers start each tick.
    for (int32_t n = 0; n < kFxBoltEmbers; ++n) p->ember_life[n] = -128 * n;
    p->ember_rate = 768;
    p->ember_radius = look.ember_radius, p->ember_size_var = look.ember_size_var, p->ember_size_min = 0.5f;
    p->ember_size = look.ember_size;
    p->ember_rgba = {128, 112, 96, 16};
    p->ember2_rise = 15.0f, p->ember2_radius = 2.0f, p->ember2_size_var = 0.2f, p->ember2_size = 2.5f;
    p->ember2_rgba = {128, 112, 96, 8};
    for (int32_t i = 0; i < kFxBoltClusters; ++i) {
        // Spreads the clusters' first rounds evenly over one life of 0x4000. The shards start
        // together this time and are staggered only from the second round on.
        const int32_t wait = -(kFull * i / kFxBoltClusters);
        for (int32_t k = 0; k < kFxBoltSparks; ++k) p->spark_life[i][k] = wait - 256 * k;
        for (int32_t m = 0; m < kFxBoltShards; ++m) p->shard_life[i][m] = wait;
    }
    p->spark_rate = 1299;
    p->cluster_radius = 20.0f, p->spark_reach = 10.0f, p->spark_size_var = 2.0f, p->spark_size = 12.0f;
    p->spark_core_rgba = {16, 32, 80, 128};
    p->spark_glow_rgba = {32, 40, 48, 128};
    p->shard_rate = 1299, p->shard_lag = look.shard_lag;
    p->shard_len = 24.0f, p->shard_w_var = 0.0f, p->shard_w = look.shard_w;
    p->shard_rgba = {16, 96, 255, 255};
    // Four waits of 6144 make up the 24576 of a cycle, so the bolts follow one another at even
    // distances and go on doing so.
    for (int32_t k = 0; k < kFxClusterBolts; ++k) p->bolt_h[k] = static_cast<int16_t>(-6144 * k);
    p->bolt_width = 1.2f, p->bolt_tail_width = 0.8f, p->bolt_spread = 5.0f;
    p->bolt_step = 2816, p->bolt_length = 8192;
    p->light_slot = kLightSlot, p->light_flags = kLightFlags;
    for (int i = 0; i < 3; ++i) p->light_rgb[i] = look.light_rgb[i];
}

void fx_bolt_part_tick(EffectWorkHeader* h, FxBoltPart* p) {
    p->source_pos = h->actor_point;
    p->burst_pos = h->target_point0;
    Scratch s;
    // Kept in a variable so that placing and drawing the flash agree; the draw would otherwise
    // read ends that were never set.
    const bool flashing = p->phase <= kNoFlash;
    if (flashing) flash_update(p, &s);
    ember_update(p, &s);
    // Comes before the clusters are advanced, so they take their first step in the same tick in
    // which a bolt wakes them.
    bolt_update(p);
    cluster_update(p, &s);
    if (flashing) flash_draw(h, p, s);
    ember_draw(h, p, s);
    bolt_draw(h, p);
    sparks_draw(h, p, s);
    shards_draw(h, p, s);
    light_step(p);
    const bool embers_spent = embers_step(p);
    if (clusters_step(h, p, embers_spent)) return;
    ++p->age;
}

int32_t fx_bolt_module_main(void* work, int32_t command, const FxBoltModule& m) {
    auto* w = static_cast<FxBoltWork*>(work);
    EffectWorkHeader* h = &w->header;
    FxBoltPart* p = &w->part;
    const FxHost& host = fx_host();
    if (command >= 0) {
        Vec eye = {}, interest = {};
        host.camera_slot_eye(kCameraSlot, &eye);
        host.camera_slot_interest(kCameraSlot, &interest);
        // Must precede the init, which carries these two points over its clearing.
        p->camera[0] = eye, p->camera[1] = interest;
        fx_bolt_part_init(p, m.look);
        fx_frame_start(h);
        fx_frame_bind(m.joints, 2);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    // The order of the module's joints matters: the first is the tip and the second the base, and
    // swapping them would turn the flash around.
    fx_frame_owner_point(0, &p->limb_tip);
    fx_frame_owner_point(1, &p->limb_base);
    const int32_t f = h->frame;
    if (f >= m.first_frame && p->phase <= kDying) fx_bolt_part_tick(h, p);
    // Raised after the tick, so a new phase is first seen by the next one.
    if (f >= m.late_from) fx_phase_floor(&p->phase, kLate);
    if (f >= m.ending_from) fx_phase_floor(&p->phase, kDying);
    if (p->phase == kEnded) {
        h->end_state = kEffectEndStateEnded;
    } else {
        // The noted view is set again each tick, also before the first frame of the effect, and is
        // let go once the part has ended.
        host.camera_set_eye(kCameraSlot, &p->camera[0]);
        host.camera_set_interest(kCameraSlot, &p->camera[1]);
    }
    static constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}

void fx_bolt_module_epilog() {
    fx_host().set_overlay_level(0);
    fx_release_lights(2);
}
