/*
 * Builds, draws and advances three effect parts: a barrage of shots that fly from the actor to the
 * target, a blast at the target, and embers that close in on a centre. Each update fills a scratch
 * struct on the stack from the part's timers, queues quads from that scratch, then advances the
 * timers for the next frame. A timer at or below zero is waiting, and a life ends above 0x4000.
 * The barrage and the blast meet in the header's hit, which an arriving shot sets to 1 and an idle
 * blast slot reads. Scatter comes from integer products of indices and counters, so the same state
 * gives the same picture.
 */
#include "port/core/src/game/fxkit/fx_barrage.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

// A whole life of a timer, and also a quarter turn where 65536 units make a full one. The sines
// below rely on both readings: feeding a timer straight into fx_sin16 eases from 0 to 1 over the
// life.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBlendGlow = 2;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
// One more than the number of segments, since the last point repeats the first: 16 steps of 4096
// make 65536, a full turn. The step passed to circle must change with this count, as it must for
// the 32 steps of 2048 in the glow circles.
constexpr int32_t kRingPoints = 17;
constexpr int32_t kGlowPoints = 33;
constexpr int32_t kGlowCircles = 5;
constexpr int32_t kClusters = 10;
constexpr int32_t kClusterSprites = 5;
constexpr int32_t kRingGonPoints = 13;
constexpr int32_t kBlastSparks = 40;
constexpr int32_t kBarrageTextures[4] = {46, 18, 1, 22};
enum BarrageTex { kTrailTex = 2, kTrailSecondTex = 3 };
constexpr Vec kBarrageLightPos = {0.0f, 20.0f, 0.0f};

bool odd(int32_t v) { return (v & 1) != 0; }
int32_t clamp_ramp(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// Leaves out both ends, so a timer reset to 0, still waiting below 0 or parked at kFull draws
// nothing.
bool running(int32_t t) { return t >= 1 && t <= kFull - 1; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }
Vec to_view(const Mtx m, const Vec& p, float* depth) {
    Vec out;
    point_view_transform(&p, m, &out, depth);
    return out;
}
FxRgba rgba(const uint8_t rgb[3], uint8_t a) { return {rgb[0], rgb[1], rgb[2], a}; }
// Scales a byte by part over whole, rounding down; a zero whole gives 0 instead of a division by
// zero. The result fits the byte as long as part lies between 0 and whole.
uint8_t share(uint8_t v, int32_t part, int32_t whole) { return whole == 0 ? 0 : static_cast<uint8_t>(v * part / whole); }

// A light that rises while its state is 1 and falls to off while it is 2.
void step_light(int32_t* state, int32_t* level, int32_t rise_cap, int32_t rise) {
    // The level is capped before the rise is added, so it settles at cap plus rise. The barrage
    // climbs 0x1000, 0x2000, 0x3000, 0x4000 and stays there; the blast needs two steps of 0x2000.
    // The two must add up to no more than kFull, or the next rising step is skipped.
    if (*state == 1 && *level <= kFull) {
        *level = (*level < rise_cap ? *level : rise_cap) + rise;
    } else if (*state == 2 && *level >= 0) {
        const int32_t before = *level;
        *level -= 0x800;
        // Tests the level from before the subtraction, so the last step lands on exactly 0 and
        // clears the state. From 0x4000 the fall takes eight steps.
        if (before <= 0x800) *state = 0, *level = 0;
    }
}

// The level goes into the colour, while the intensity argument stays at kFull. With a channel of
// 200 and a level of 0x2000 the light gets 200 * 8192 >> 14 = 100.
void set_light(int32_t slot, int32_t flags, const uint8_t rgb[3], int32_t level, const Vec& at) {
    // The colour is the channel times the level over a whole level, as a shift.
    const int32_t l = clamp_ramp(level);
    const uint8_t scaled[3] = {static_cast<uint8_t>(rgb[0] * l >> 14), static_cast<uint8_t>(rgb[1] * l >> 14),
                               static_cast<uint8_t>(rgb[2] * l >> 14)};
    fx_light_point(slot, static_cast<uint16_t>(flags), scaled, kFull, at, kLight);
}

// ---- the barrage ----

struct BarrageScratch {
    // World positions of the shots for this frame. step_trails reads them again after fly_shots
    // has moved the timers on, so respawned trail elements start where the shot was drawn.
    Vec shot[kFxBarrageShots];
    float ring_x[kFxBarrageShots][2][kRingPoints], ring_y[kFxBarrageShots][2][kRingPoints];
    Vec trail[kFxBarrageShots][kFxTrailElements][kFxTrailLayers];
    float trail_size[kFxBarrageShots][kFxTrailElements][kFxTrailLayers];
    uint8_t trail_alpha[kFxBarrageShots][kFxTrailElements][kFxTrailLayers];
    float glow_x[kFxBarrageShots][kGlowCircles][kGlowPoints], glow_y[kFxBarrageShots][kGlowCircles][kGlowPoints];
    uint8_t glow_core[kFxBarrageShots], glow_outer[kFxBarrageShots];
};

// Writes offsets in the view plane, not positions; the drawing adds the transformed centre, which
// keeps the circles facing the camera.
void circle(float* x, float* y, int32_t points, int32_t step, int64_t start, float r) {
    for (int32_t k = 0; k < points; ++k) {
        const int64_t a = start + int64_t{step} * k;
        x[k] = r * fx_sin16(a);
        y[k] = r * fx_cos16(a);
    }
}

// Places each shot on the line from its origin to the target and sizes its two circles. The target
// is read anew each frame, so a shot bends after a moving target; at t = 0x1000 it is a quarter of
// the way there.
void build_shots(const EffectWorkHeader* h, FxBarragePart* p, BarrageScratch* s) {
    // On odd frames the circles turn and swell. The setup's 2048 is half of a 4096 segment, so the
    // corners land between those of the even frames.
    const int32_t a = odd(p->count) ? p->flicker_angle : 0;
    const float f = odd(p->count) ? p->flicker_scale : 1.0f;
    for (int32_t i = 0; i < kFxBarrageShots; ++i) {
        const int32_t t = p->shot_timer[i];
        // Until its timer turns positive, a shot's origin follows the actor; from then on the
        // origin stays fixed for the flight.
        if (t <= 0 || t > kFull) p->shot_origin[i] = p->pos;
        const Vec& o = p->shot_origin[i];
        const float share_t = static_cast<float>(t > 0 ? t : 0) * (1.0f / kFullF);
        const Vec& to = h->target_point0;
        s->shot[i] = {o.x + (to.x - o.x) * share_t, o.y + (to.y - o.y) * share_t, o.z + (to.z - o.z) * share_t};
        circle(s->ring_x[i][0], s->ring_y[i][0], kRingPoints, 4096, a, p->ring_inner[i] * f);
        circle(s->ring_x[i][1], s->ring_y[i][1], kRingPoints, 4096, a, p->ring_outer[i] * f);
    }
}

// Computes place, size and alpha for the layers of each trail element. An element clings to the
// shot while its timer is not positive, then stays at the place where it was left while the shot
// flies on.
void build_trails(FxBarragePart* p, BarrageScratch* s) {
    for (int32_t i = 0; i < kFxBarrageShots; ++i) {
        for (int32_t j = 0; j < kFxTrailElements; ++j) {
            int32_t t = p->trail_timer[i][j];
            if (t <= 0) p->trail_pos[i][j] = s->shot[i], t = 0;
            t = clamp_ramp(t);
            // The respawn count feeds the angles, so an element gets a new offset each time it is
            // reborn and keeps it for that life. Only i + j enters here, so elements with the same
            // sum share angles until their counts differ.
            const int64_t n = p->trail_spawns[i][j], m = i + j;
            const int64_t ha = -26906 + 26165 * m, hb = -10874 + 22629 * m, hc = -10522 + 17973 * m;
            const int64_t hd = -19066 + 26725 * m;
            const int64_t wobble[3] = {hb + 29528 * n, hd + 37720 * n, hd + 29528 * n};
            const int64_t turn[3] = {ha + 17240 * n, hc + 25432 * n, hc + 37720 * n};
            for (int32_t l = 0; l < kFxTrailLayers; ++l) {
                const FxTrailLayer& layer = p->trail_layers[l];
                const float r = std::fabs(fx_sin16(wobble[l]) * layer.offset_amp) + layer.offset_base;
                const float c = fx_cos16(turn[l]);
                s->trail[i][j][l] = plus(p->trail_pos[i][j], {r * fx_sin16(turn[l]), r * c, r * c});
                // The size grows in a straight line with age from size_base. The sine depends on
                // the shot alone and adds up to 40 percent of size_amp, so the shots' trails
                // differ in thickness.
                s->trail_size[i][j][l] =
                    (std::fabs(fx_sin16(int64_t{12904} * i) * layer.size_amp * 0.4f) + layer.size_amp) *
                        static_cast<float>(t) / kFullF + layer.size_base;
                const int32_t top = layer.alpha_max;
                int32_t alpha;
                // The first two layers hold their alpha for half the life, then fall to 0: at
                // 0x3000 half is left. The third stays at 0 up to 0x1000, climbs to its top by
                // 0x3000 and drops over the last quarter, so it shows once the others are fading.
                if (l < 2) alpha = t < 0x2000 ? top : ((kFull - t) * top) >> 13;
                else if (t < 0x1000) alpha = 0;
                else if (t <= 0x2FFF) alpha = ((t - 0x1000) * top) >> 13;
                else alpha = ((kFull - t) * top) >> 12;
                s->trail_alpha[i][j][l] = static_cast<uint8_t>(alpha);
            }
        }
    }
}

// Builds the five circles of the launch glow, which widens with its timer round the place the shot
// left from. That place follows the actor until the timer starts.
void build_glows(FxBarragePart* p, BarrageScratch* s) {
    const int32_t a = odd(p->count) ? p->glow_flicker_angle : 0;
    for (int32_t i = 0; i < kFxBarrageShots; ++i) {
        const int32_t t = p->glow_timer[i];
        if (t <= 0 || t > kFull) p->launch_pos[i] = p->pos;
        const int32_t c = t > 0 ? t : 0;
        const float r = static_cast<float>(c) * p->glow_radius / kFullF;
        // The order matters to the band table in draw_glows: the bright line, then its inner and
        // outer neighbours at band a, then the inner and outer rims at band b. At the setup's full
        // radius that is 32, 31.8, 32.2, 30 and 34.
        const float radii[kGlowCircles] = {r, r - p->glow_band_a, r + p->glow_band_a, r - p->glow_band_b,
                                           r + p->glow_band_b};
        for (int32_t k = 0; k < kGlowCircles; ++k) circle(s->glow_x[i][k], s->glow_y[i][k], kGlowPoints, 2048, a, radii[k]);
        const bool fading = t > 8191;
        // Full strength for the first half of the life, then a straight fall: at 12288 the factor
        // is 4096 / 8192, which turns an alpha of 128 into 64.
        s->glow_core[i] = fading ? share(p->glow_core_alpha, clamp_ramp(kFull - c), 8192) : p->glow_core_alpha;
        s->glow_outer[i] = fading ? share(p->glow_alpha, clamp_ramp(kFull - c), 8192) : p->glow_alpha;
    }
}

// Draws each shot as a filled disc with a band round it that fades to nothing at the outer circle.
void draw_rings(const EffectWorkHeader* h, const FxBarragePart* p, const BarrageScratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const FxRgba clear = {0, 0, 0, 0};
    for (int32_t i = 0; i < kFxBarrageShots; ++i) {
        if (!running(p->shot_timer[i])) continue;
        float depth = 0.0f;
        const Vec c = to_view(h->view, s.shot[i], &depth);
        // The bucket is shifted by the outer radius in whole units, 6 with the setup's values, and
        // all quads of the shot share it.
        const int32_t bucket = fx_bucket(depth) - fx_trunc(p->ring_outer[i]);
        const auto at = [&](int ring, int32_t k) { return Vec{c.x + s.ring_x[i][ring][k], c.y + s.ring_y[i][ring][k], c.z}; };
        // Each quad spans the centre and three neighbouring ring points, so steps of two cover the
        // 16 segments with 8 quads. The ring therefore needs an even number of segments.
        for (int32_t k = 0; k < kRingPoints - 1; k += 2) {
            q.v[0] = {p->ring_centre_rgba, c.x, c.y, c.z};
            for (int n = 1; n < 4; ++n) {
                const Vec v = at(0, k + n - 1);
                q.v[n] = {p->ring_rgba, v.x, v.y, v.z};
            }
            queue(&q, bucket);
        }
        for (int32_t k = 0; k < kRingPoints - 1; ++k) {
            const Vec v[4] = {at(0, k), at(0, k + 1), at(1, k + 1), at(1, k)};
            for (int n = 0; n < 4; ++n) q.v[n] = {n < 2 ? p->ring_rgba : clear, v[n].x, v[n].y, v[n].z};
            queue(&q, bucket);
        }
    }
}

void draw_trails(const EffectWorkHeader* h, const FxBarragePart* p, const BarrageScratch& s) {
    GfxQuadTex first, second, third;
    fx_quad_tex_prepare(&first, kFxCameraSpace, fx_texture(p->textures[kTrailTex]), kBlendAdd);
    fx_quad_tex_prepare(&second, kFxCameraSpace, fx_texture(p->textures[kTrailSecondTex]), kBlendAdd);
    fx_quad_tex_prepare(&third, kFxCameraSpace, fx_texture(p->textures[kTrailTex]), kBlendGlow);
    GfxQuadTex* quads[3] = {&first, &second, &third};
    for (int32_t i = 0; i < kFxBarrageShots; ++i) {
        const int32_t seed = 7 + 25 * i;
        for (int32_t j = 0; j < kFxTrailElements; ++j) {
            if (!running(p->trail_timer[i][j])) continue;
            // Gives each element a fixed roll from its number, with an extra turn from the
            // remainder by 5 that breaks up the regular spacing.
            const int64_t base = int64_t{seed + j} * 38272;
            const int64_t c = int64_t{(seed + j) % 5} * 4995;
            for (int32_t l = 0; l < kFxTrailLayers; ++l) {
                const FxTrailLayer& layer = p->trail_layers[l];
                const uint8_t alpha = s.trail_alpha[i][j][l];
                if (l == 2 && alpha == 0) continue;
                // The first two layers' roll goes through single precision, as the sum was formed.
                const int64_t g = l < 2 ? fx_trunc(static_cast<float>(fx_angle(base + c)) + layer.roll_add) : base + c;
                // The first two layers fade through alpha alone. The third, drawn with the other
                // blend, has its colour scaled by the same ratio as its alpha, so both reach zero
                // together.
                const FxRgba colour = l < 2 ? rgba(layer.rgb, alpha)
                                            : FxRgba{share(layer.rgb[0], alpha, layer.alpha_max),
                                                     share(layer.rgb[1], alpha, layer.alpha_max),
                                                     share(layer.rgb[2], alpha, layer.alpha_max), alpha};
                float depth = 0.0f;
                const Vec at = to_view(h->view, s.trail[i][j][l], &depth);
                fx_sprite_corners(quads[l], at, s.trail_size[i][j][l], g - 0x2000);
                std::memcpy(&quads[l]->colour, &colour, sizeof colour);
                queue(quads[l], fx_bucket(depth));
            }
        }
    }
}

void draw_glows(const EffectWorkHeader* h, const FxBarragePart* p, const BarrageScratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    for (int32_t i = 0; i < kFxBarrageShots; ++i) {
        if (!running(p->glow_timer[i])) continue;
        float depth = 0.0f;
        const Vec c = to_view(h->view, p->launch_pos[i], &depth);
        const FxRgba core = rgba(p->glow_core_rgb, s.glow_core[i]);
        const FxRgba outer = rgba(p->glow_rgb, s.glow_outer[i]);
        const FxRgba clear = rgba(p->glow_rgb, 0);
        // Pairs of circle indices from build_glows. The first two bands run from the core colour
        // on the middle circle to the outer colour on either side; the last two run on from there
        // to zero alpha at the rims.
        const int bands[4][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 4}};
        for (int b = 0; b < 4; ++b) {
            const int inner = bands[b][0], outer_c = bands[b][1];
            const FxRgba ci = b < 2 ? core : outer, co = b < 2 ? outer : clear;
            for (int32_t k = 0; k < kGlowPoints - 1; ++k) {
                const float* ix = s.glow_x[i][inner];
                const float* iy = s.glow_y[i][inner];
                const float* ox = s.glow_x[i][outer_c];
                const float* oy = s.glow_y[i][outer_c];
                q.v[0] = {ci, c.x + ix[k], c.y + iy[k], c.z};
                q.v[1] = {ci, c.x + ix[k + 1], c.y + iy[k + 1], c.z};
                q.v[2] = {co, c.x + ox[k + 1], c.y + oy[k + 1], c.z};
                q.v[3] = {co, c.x + ox[k], c.y + oy[k], c.z};
                queue(&q, fx_bucket(depth));
            }
        }
    }
}

// Moves the flying shots and turns an overrun timer into an arrival. At the setup's rate of 512 a
// shot starting from 0 reaches 0x4000 on the 32nd step and arrives on the 33rd. The light state is
// shared, so the last flying or arrived shot in index order decides it for the frame.
void fly_shots(EffectWorkHeader* h, FxBarragePart* p) {
    for (int32_t i = 0; i < kFxBarrageShots; ++i) {
        if (p->shot_state[i] == kFxShotArrived) {
            p->light_state = 2;
        } else if (p->shot_state[i] == kFxShotFlying) {
            p->shot_timer[i] += p->shot_rate;
            // The value 2 starts the launch glow, which fx_barrage_update then advances. It is set
            // once per flight, on the first step with a positive timer, and pins the glow to the
            // actor's place at that moment.
            if (p->shot_timer[i] > 0 && p->shot_launched[i] == 0) p->launch_pos[i] = p->pos, p->shot_launched[i] = 2;
            p->light_state = 1;
            if (p->shot_timer[i] > kFull) {
                // This is the signal step_slots waits for to start a blast slot; nothing here
                // takes it back.
                h->hit = 1;
                p->shot_state[i] = kFxShotArrived;
                // A zero timer takes the ring off the screen and lets the origin follow the actor
                // again, while the arrived state keeps the trail running to its end.
                p->shot_timer[i] = 0;
                p->shot_origin[i] = p->launch_pos[i] = p->pos;
                p->shot_launched[i] = 0;
                p->light_state = 2;
            }
        }
    }
}

// Ages the trail elements of flying and arrived shots. It must run after fly_shots, so that a shot
// arriving this frame already stops renewing its trail.
void step_trails(FxBarragePart* p, const BarrageScratch& s) {
    for (int32_t i = 0; i < kFxBarrageShots; ++i) {
        const int32_t state = p->shot_state[i];
        if (state != kFxShotFlying && state != kFxShotArrived) continue;
        int32_t passed = 0;
        for (int32_t j = 0; j < kFxTrailElements; ++j) {
            int32_t& t = p->trail_timer[i][j];
            t += p->trail_rate;
            if (t <= kFull) continue;
            ++passed;
            // In flight the overshoot is carried into the next life, which keeps the elements'
            // spacing: 0x4400 becomes 0x400. After arrival the element is parked at kFull, where
            // it is not drawn.
            t = state == kFxShotFlying ? t - kFull : kFull;
            p->trail_pos[i][j] = s.shot[i];
            ++p->trail_spawns[i][j];
        }
        // Parked elements pass kFull again on each step and are counted anew, so the count is
        // complete once the last one has run out. This needs a positive trail_rate.
        if (state == kFxShotArrived && passed == kFxTrailElements) p->shot_state[i] = kFxShotFinished;
    }
}

// ---- the blast ----

struct BlastScratch {
    Vec sprites[kFxBlastSlots][kClusters][kClusterSprites];
    float sizes[kFxBlastSlots][kClusters][kClusterSprites];
    uint8_t sprite_alpha[kFxBlastSlots], glint_alpha[kFxBlastSlots];
    int32_t tilt[kFxBlastSlots][kFxBlastRings][2];
    Vec ring[kFxBlastSlots][kFxBlastRings][3][kRingGonPoints];
    uint8_t ring_alpha[kFxBlastSlots][kFxBlastRings];
    Vec spark_head[kFxBlastSlots][kBlastSparks], spark_tail[kFxBlastSlots][kBlastSparks];
    uint8_t spark_alpha[kFxBlastSlots];
};

// Unit vector from an elevation and a heading, with y pointing along the elevation.
Vec direction(int64_t up, int64_t around) {
    const float c = fx_cos16(up);
    return {c * fx_sin16(around), fx_sin16(up), c * fx_cos16(around)};
}

// Scatters ten clusters of five sprites for each slot. Cluster centres lie on a sphere round the
// blast centre and sprites on a smaller one round each cluster; both radii follow the sine of the
// timer, so they burst out fast and slow down.
void build_clusters(const FxBlastPart* p, BlastScratch* s) {
    const int64_t spin = int64_t{p->cluster_spin} * p->count;
    // Both numbers run on across the slots, so no two clusters or sprites share a seed.
    // draw_clusters works out the same cluster number from its indices.
    int64_t h = 7, w = 7;
    for (int32_t i = 0; i < kFxBlastSlots; ++i) {
        const int32_t t = p->burst_timer[i];
        const int32_t m = clamp_ramp(t);
        const float sm = fx_sin16(m);
        const float z = static_cast<float>(m) * p->cluster_size_amp / kFullF + p->cluster_size_base;
        for (int32_t c = 0; c < kClusters; ++c, ++h) {
            const float b = std::fabs(sm * p->cluster_radius_amp) + p->cluster_radius_base;
            const Vec centre = plus(p->centre, [&] {
                const Vec d = direction(18771 * h, -26318 * h);
                return Vec{d.x * b, d.y * b, d.z * b};
            }());
            const float g = std::fabs(sm * p->cluster_radius_amp * p->cluster_spread) + p->cluster_radius_base;
            for (int32_t n = 0; n < kClusterSprites; ++n) {
                const int64_t number = w + n;
                // The spin is added after the scatter angle, so the sprites circle their cluster
                // as the frame count rises while the cluster centre keeps its direction.
                const int64_t big_i = fx_angle(-28077 * h * number) + spin;
                const int64_t big_l = fx_angle(25650 * h * number) + spin;
                const Vec d = direction(big_i, big_l);
                s->sprites[i][c][n] = plus(centre, {d.x * g, d.y * g, d.z * g});
                s->sizes[i][c][n] = std::fabs(fx_sin16(big_i) * 0.3f * p->cluster_size_amp) + z;
            }
            w += kClusterSprites;
        }
        // The sprites hold their alpha for half the life and then fade. The glint waits until
        // 4096, rises to its top at 8192 and fades with them: at 6144 a glint_alpha of 128 gives
        // 2048 * 128 >> 12 = 64.
        if (t > 8191) {
            s->sprite_alpha[i] = static_cast<uint8_t>((p->cluster_alpha * (kFull - m)) >> 13);
            s->glint_alpha[i] = static_cast<uint8_t>((p->glint_alpha * (kFull - m)) >> 13);
        } else {
            s->sprite_alpha[i] = p->cluster_alpha;
            s->glint_alpha[i] = t > 4095 ? static_cast<uint8_t>(((m - 4096) * p->glint_alpha) >> 12) : 0;
        }
    }
}

// Builds three concentric twelve-sided outlines for each ring, flat in the y = 0 plane;
// draw_blast_rings tilts and places them through the root transform.
void build_rings(const FxBlastPart* p, BlastScratch* s) {
    // About half of the 5461 step between corners, so on odd frames the corners fall between those
    // of the even ones.
    const int32_t o = odd(p->count) ? 2730 : 0;
    const int32_t thirds[3] = {0, 5461, 10922};
    for (int32_t i = 0; i < kFxBlastSlots; ++i) {
        for (int32_t k = 0; k < kFxBlastRings; ++k) {
            const int32_t b = 7 + 5 * i + k;
            const int32_t f = clamp_ramp(p->ring_timer[i][k]);
            s->tilt[i][k][0] = 17718 * i + 17696 * b;
            s->tilt[i][k][1] = 38805 * i + 13344 * b;
            const float e = static_cast<float>(f) * p->ring_radius / kFullF;
            const float d = static_cast<float>(f) * p->ring_band / kFullF;
            // The band widens along with the radius: halfway through the life a radius of 80 and a
            // band of 10 give 35, 40 and 45.
            const float radii[3] = {e - d, e, e + d};
            for (int r = 0; r < 3; ++r)
                for (int32_t n = 0; n < kRingGonPoints; ++n) {
                    // Quarter turns are exact and only the steps inside them are rounded, so the
                    // error does not add up. Point 12 comes to 4 * 0x4000, a full turn, and closes
                    // the ring on point 0.
                    const int64_t angle = o + int64_t{0x4000} * (n / 3) + thirds[n % 3];
                    s->ring[i][k][r][n] = {radii[r] * fx_sin16(angle), 0.0f, radii[r] * fx_cos16(angle)};
                }
            s->ring_alpha[i][k] = p->ring_timer[i][k] < 0x2000 ? p->ring_alpha
                                                               : static_cast<uint8_t>(((kFull - f) * p->ring_alpha) >> 13);
        }
    }
}

// Place of a spark at age b. The reach follows a sine that slows towards the end, with the
// vertical part cut to 0.8. The arc uses twice the angle, so it is 0 at both ends of the life and
// highest halfway; with the setup's lengths the longest spark, 64, rises 8 and one of 32 rises 4.
Vec spark_point(const FxBlastPart* p, int32_t b, int64_t e, int64_t v, float big_f) {
    const float l = fx_sin16(b) * big_f;
    const float ce = fx_cos16(e);
    const float arc = fx_sin16(int64_t{2} * b) * big_f * p->spark_arc / (p->spark_len_base + p->spark_len_amp);
    return plus(p->centre, {l * ce * fx_sin16(v), arc + 0.8f * l * fx_sin16(e), l * ce * fx_cos16(v)});
}

void build_sparks(const FxBlastPart* p, BlastScratch* s) {
    for (int32_t i = 0; i < kFxBlastSlots; ++i) {
        const int32_t a = p->spark_timer[i];
        const int32_t b = clamp_ramp(a);
        // The tail is the same path seen spark_lag earlier. The clamp holds it at the centre until
        // the head has that much lead: with a lag of 2560 and b at 2048 it is still 0, so the
        // streak stretches out of the centre.
        const int32_t c = clamp_ramp(fx_trunc(static_cast<float>(b) - p->spark_lag));
        const int64_t g = 7 + int64_t{kBlastSparks} * i;
        for (int32_t j = 0; j < kBlastSparks; ++j) {
            const int64_t d = g + j;
            const int64_t e = 39507 * g + 17238 * (d % 3) - int64_t{26029} * j;
            const int64_t v = 16946 * g + 29237 * (d % 5) + int64_t{16946} * j;
            const float big_f = std::fabs(fx_sin16(e) * p->spark_len_amp) + p->spark_len_base;
            s->spark_head[i][j] = spark_point(p, b, e, v, big_f);
            s->spark_tail[i][j] = spark_point(p, c, e, v, big_f);
        }
        // Full alpha for three quarters of the life, then a fall over the last quarter: at 0x3800
        // an alpha of 255 is down to 127.
        s->spark_alpha[i] = a < 0x3000 ? p->spark_alpha : static_cast<uint8_t>(((kFull - b) * p->spark_alpha) >> 12);
    }
}

void draw_clusters(const EffectWorkHeader* h, const FxBlastPart* p, const BlastScratch& s) {
    GfxQuadTex sprite, glint;
    fx_quad_tex_prepare(&sprite, kFxCameraSpace, fx_texture(p->textures[0]), kBlendAdd);
    fx_quad_tex_prepare(&glint, kFxCameraSpace, fx_texture(p->textures[0]), kBlendGlow);
    for (int32_t i = 0; i < kFxBlastSlots; ++i) {
        if (!running(p->burst_timer[i])) continue;
        const FxRgba colour = rgba(p->cluster_rgb, s.sprite_alpha[i]);
        const uint8_t ga = s.glint_alpha[i];
        const FxRgba glint_colour = {share(p->glint_rgb[0], ga, p->glint_alpha), share(p->glint_rgb[1], ga, p->glint_alpha),
                                     share(p->glint_rgb[2], ga, p->glint_alpha), ga};
        for (int32_t c = 0; c < kClusters; ++c) {
            // The 10 has to match kClusters: the number then equals the h that build_clusters used
            // for the same cluster.
            const int64_t number = 7 + 10 * i + c;
            for (int32_t n = 0; n < kClusterSprites; ++n) {
                const int64_t roll = 48062 * number + int64_t{p->cluster_roll} * p->count + 8192 + int64_t{26710} * n;
                const float size = s.sizes[i][c][n];
                float depth = 0.0f;
                const Vec at = to_view(h->view, s.sprites[i][c][n], &depth);
                fx_sprite_corners(&sprite, at, size, roll - 0x4000);
                std::memcpy(&sprite.colour, &colour, sizeof colour);
                queue(&sprite, fx_bucket(depth));
                // Only the first and fourth sprite of a cluster carry a glint, a fifth larger than
                // the sprite and with the same roll.
                if ((n != 0 && n != 3) || ga == 0) continue;
                fx_sprite_corners(&glint, at, size * 1.2f, roll - 0x4000);
                std::memcpy(&glint.colour, &glint_colour, sizeof glint_colour);
                queue(&glint, fx_bucket(depth));
            }
        }
    }
}

// Draws each ring as two textured bands that meet at the bright middle outline. It uses the
// header's root transform as working space and leaves it set to the last ring drawn, which is why
// the header is not const here.
void draw_blast_rings(EffectWorkHeader* h, const FxBlastPart* p, const BlastScratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->textures[1]), kBlendAdd);
    for (int32_t i = 0; i < kFxBlastSlots; ++i) {
        for (int32_t k = 0; k < kFxBlastRings; ++k) {
            if (!running(p->ring_timer[i][k])) continue;
            // The root fields must be complete before fx_transform, since the corners below go
            // through root_modelview.
            h->root_position = p->centre;
            h->root_rotation[0] = s.tilt[i][k][0];
            h->root_rotation[1] = s.tilt[i][k][1];
            h->root_rotation[2] = 0;
            h->root_scale = {1.0f, 1.0f, 1.0f};
            h->root_flags = 0;
            fx_transform(h);
            const FxRgba edge = rgba(p->ring_edge_rgb, 0), core = rgba(p->ring_core_rgb, s.ring_alpha[i][k]);
            for (int band = 0; band < 2; ++band) {
                const Vec* a = s.ring[i][k][band];
                const Vec* b = s.ring[i][k][band + 1];
                // The edge colour has zero alpha, so the inner band fades in towards the middle
                // and the outer band fades out from it. The texture's v runs 0 to 0.5 across the
                // first and 0.5 to 1 across the second.
                const FxRgba near = band == 0 ? edge : core, far = band == 0 ? core : edge;
                const float v0 = band == 0 ? 0.0f : 0.5f, v1 = v0 + 0.5f;
                const float us[4] = {0, 1, 1, 0}, vs[4] = {v0, v0, v1, v1};
                for (int32_t n = 0; n < kRingGonPoints - 1; ++n) {
                    const Vec corners[4] = {a[n], a[n + 1], b[n + 1], b[n]};
                    for (int c = 0; c < 4; ++c) q.v[c].colour = c < 2 ? near : far, q.v[c].u = us[c], q.v[c].v = vs[c];
                    float depth = 0.0f;
                    prim_view_transform(corners, h->root_modelview, &q, &depth);
                    queue(&q, fx_bucket(depth) - 1);
                }
            }
        }
    }
}

// Draws each spark as a beam between head and tail. The width is halved at the second end, and the
// alpha runs from 0 at the head to its current value at the tail.
void draw_blast_sparks(const EffectWorkHeader* h, const FxBlastPart* p, const BlastScratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->textures[2]), kBlendAdd);
    for (int32_t i = 0; i < kFxBlastSlots; ++i) {
        if (!running(p->spark_timer[i])) continue;
        const FxRgba head = rgba(p->spark_head_rgb, 0), tail = rgba(p->spark_tail_rgb, s.spark_alpha[i]);
        for (int32_t j = 0; j < kBlastSparks; ++j) {
            float depth[2];
            const Vec a = to_view(h->view, s.spark_head[i][j], &depth[0]);
            const Vec b = to_view(h->view, s.spark_tail[i][j], &depth[1]);
            Vec corners[4];
            fx_beam_quad(corners, a, b, depth, p->spark_width, p->spark_width * 0.5f);
            for (int c = 0; c < 4; ++c) {
                q.v[c].colour = c < 2 ? head : tail;
                q.v[c].x = corners[c].x, q.v[c].y = corners[c].y, q.v[c].z = corners[c].z;
            }
            queue(&q, fx_bucket(depth[0]) - 1);
        }
    }
}

// Advances a life timer once; true when it ended on this step.
bool advance_life(int32_t* timer, int32_t rate) {
    *timer += rate;
    // A timer of exactly kFull is still alive; only passing it ends the life. The reset to 0 then
    // hides the element.
    if (*timer <= kFull) return false;
    *timer = 0;
    return true;
}

// Starts idle slots on a hit and ages the busy ones, and runs after the drawing. Burst, rings and
// sparks each have a done flag, so one that ends early is not restarted while the others play on.
void step_slots(const EffectWorkHeader* h, FxBlastPart* p) {
    bool started = false;
    for (int32_t i = 0; i < kFxBlastSlots; ++i) {
        if (!p->burst_active[i]) {
            // At most one slot starts per call, so while hit stays 1 the idle slots begin one
            // frame apart instead of all together.
            if (h->hit != 1 || started) continue;
            p->burst_active[i] = 1;
            started = true;
        }
        p->light_state = 1;
        if (!p->burst_done[i] && advance_life(&p->burst_timer[i], p->burst_rate)) p->burst_done[i] = 1;
        for (int32_t k = 0; k < kFxBlastRings; ++k)
            if (!p->ring_done[i][k] && advance_life(&p->ring_timer[i][k], p->ring_rate)) p->ring_done[i][k] = 1;
        if (!p->spark_done[i] && advance_life(&p->spark_timer[i], p->spark_rate)) p->spark_done[i] = 1;
        // Only the last ring is checked, because the setup gives it the longest wait and all rings
        // share one rate, so it cannot end before the others.
        if (p->burst_done[i] && p->ring_done[i][kFxBlastRings - 1] && p->spark_done[i]) {
            p->burst_done[i] = p->spark_done[i] = 0;
            for (int32_t& done : p->ring_done[i]) done = 0;
            p->burst_active[i] = 0;
            // A slot still active sets the state back to 1, later in this loop or on the next
            // update, so the light falls to off only when no slot is left playing.
            p->light_state = 2;
        }
    }
}

// ---- the embers ----

struct EmberScratch {
    Vec at[kFxEmbers];
    float size[kFxEmbers];
    bool visible[kFxEmbers];
};

// Flies each ember from a start point round the centre into the centre. The start is worked out
// only on frames when the ember waits or has just wrapped; in between it is kept, while the centre
// is read live.
void build_embers(FxEmberPart* p, EmberScratch* s) {
    int32_t finished = 0;
    for (int32_t i = 0; i < kFxEmbers; ++i) {
        int32_t& t = p->ember_timer[i];
        const int64_t n = p->ember_restarts[i];
        const int64_t g = int64_t{p->wobble_speed} * p->count + int64_t{14416} * i + 13702 * n;
        const int64_t k = 0x4000 - int64_t{24011} * i + 5379 * n;
        const float wobble = 0.2f * p->size_amp * fx_sin16(g);
        if (t >= 1 && t <= kFull) {
            s->visible[i] = true;
            p->ember_alpha[i] = t < 8193 ? static_cast<uint8_t>((t * p->alpha_max) >> 13) : p->alpha_max;
            const Vec& a = p->ember_start[i];
            const float share_t = static_cast<float>(t) / kFullF;
            s->at[i] = {a.x + (p->centre.x - a.x) * share_t, a.y + (p->centre.y - a.y) * share_t,
                        a.z + (p->centre.z - a.z) * share_t};
            // The ember shrinks on its way in: the sine goes from 1 to 0 as t reaches kFull,
            // leaving size_base plus the wobble.
            s->size[i] = p->size_amp * fx_sin16(0x4000 - t) + p->size_base + wobble;
            continue;
        }
        int32_t m = 0;
        int64_t hh = 0;
        bool fixed = false;
        // Once the phase is past the middle of the fade, an ember that has run out is parked and
        // hidden instead of being started again.
        if (t > kFull && p->phase > kEffectPhaseFadeMiddle) {
            t = kFull;
            s->visible[i] = false;
            ++finished;
            m = kFull, hh = 0x8000, fixed = true;
        } else if (t > kFull) {
            // Carries the overshoot into the next life. If a step was longer than a whole life, t
            // can still be at kFull or above, and the ember is hidden for this frame.
            t -= kFull;
            ++p->ember_restarts[i];
            s->visible[i] = t < kFull;
        } else {
            s->visible[i] = t == 0;
        }
        if (!fixed) {
            m = clamp_ramp(t);
            // Angle of the lift above the shell: 8192 at t = 0, and 24576 + 8192 = 0x8000 at a
            // full life, where the sine is 0. The parked case sets the same end value directly.
            hh = int64_t{t} * 24576 / 16384 + 8192;
        }
        p->ember_alpha[i] = t > 8192 ? p->alpha_max : static_cast<uint8_t>((m * p->alpha_max) >> 13);
        const float o = fx_sin16(0x4000 - m), sk = fx_sin16(k), u = fx_sin16(k - 0x4000);
        const float r = p->shell_radius;
        p->ember_start[i] = plus(p->centre, {u * o * r * fx_sin16(g), fx_sin16(hh) * p->rise + sk * o * r,
                                             u * o * r * fx_sin16(g + 0x4000)});
        s->at[i] = p->ember_start[i];
        s->size[i] = p->size_amp * o + p->size_base + wobble;
    }
    // Parked embers overrun again after each advance and are counted anew, so the part ends on the
    // first frame when none is left in flight or waiting.
    if (finished == kFxEmbers) p->phase = kEffectPhaseEnded;
}

void draw_embers(const EffectWorkHeader* h, const FxEmberPart* p, const EmberScratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->texture), kBlendAdd);
    for (int32_t i = 0; i < kFxEmbers; ++i) {
        if (!s.visible[i]) continue;
        const int64_t roll = int64_t{p->roll_speed} * p->count + int64_t{8352} * i - int64_t{6384} * (i / 3);
        const uint8_t a = p->ember_alpha[i];
        // The colour is dimmed in step with the alpha: at 24 of 48 a channel of 128 becomes 64.
        const FxRgba colour = {share(p->ember_rgb[0], a, p->alpha_max), share(p->ember_rgb[1], a, p->alpha_max),
                               share(p->ember_rgb[2], a, p->alpha_max), a};
        float depth = 0.0f;
        const Vec at = to_view(h->view, s.at[i], &depth);
        fx_sprite_corners(&q, at, s.size[i], roll - 0x2000);
        std::memcpy(&q.colour, &colour, sizeof colour);
        queue(&q, fx_bucket(depth));
    }
}

}  // namespace

// Sets the look and the rates but not the shot timers, shot states, light level or frame count.
// The updates read those from the first frame, so the part has to arrive zeroed.
void fx_barrage_setup(EffectWorkHeader* h, FxBarragePart* p, int32_t light_slot, const uint8_t light_rgb[3]) {
    fx_textures_take(p->textures, kBarrageTextures, 4);
    h->root_scale = {1.0f, 1.0f, 1.0f};
    p->shot_rate = 512;
    for (int32_t i = 0; i < kFxBarrageShots; ++i) {
        p->ring_inner[i] = 2.0f, p->ring_outer[i] = 6.0f;
        // Spreads the elements evenly over one life through negative start times, so they leave
        // the shot one after another.
        for (int32_t j = 0; j < kFxTrailElements; ++j) p->trail_timer[i][j] = -(j * kFull / kFxTrailElements);
    }
    p->ring_centre_rgba = {255, 239, 223, 255};
    p->ring_rgba = {128, 32, 0, 128};
    p->flicker_angle = 2048, p->flicker_scale = 1.2f;
    p->trail_rate = 2048;
    p->trail_layers[0] = {3.0f, 3.0f, 16.0f, 10.0f, 5.0f, {128, 64, 32}, 48};
    p->trail_layers[1] = {2.0f, 1.0f, 16.0f, 8.0f, 2.0f, {128, 64, 32}, 64};
    p->trail_layers[2] = {5.0f, 3.0f, 0.0f, 8.0f, 2.0f, {32, 32, 32}, 128};
    p->glow_rate = 768;
    p->glow_radius = 32.0f, p->glow_band_a = 0.2f, p->glow_band_b = 2.0f;
    p->glow_core_rgb[0] = 255, p->glow_core_rgb[1] = 128, p->glow_core_rgb[2] = 128, p->glow_core_alpha = 128;
    p->glow_rgb[0] = 128, p->glow_rgb[1] = 32, p->glow_rgb[2] = 0, p->glow_alpha = 128;
    p->glow_flicker_angle = 1024;
    p->light_slot = light_slot, p->light_flags = 4;
    std::memcpy(p->light_rgb, light_rgb, 3);
    p->light_pos = kBarrageLightPos;
}

// Runs one frame of the barrage. The actor's point has to be taken first, because the builders pin
// waiting shots, and launch places of idle glows, to it.
void fx_barrage_update(EffectWorkHeader* h, FxBarragePart* p) {
    p->pos = h->actor_point;
    // The scratch lives on the stack, so raising the shot, element or layer counts is limited
    // here. The build calls fill it before the drawing reads it.
    static_assert(sizeof(BarrageScratch) < 64 * 1024);
    BarrageScratch s;
    build_shots(h, p, &s);
    build_trails(p, &s);
    build_glows(p, &s);
    draw_rings(h, p, s);
    draw_trails(h, p, s);
    draw_glows(h, p, s);
    fly_shots(h, p);
    step_trails(p, s);
    for (int32_t i = 0; i < kFxBarrageShots; ++i) {
        if (p->shot_launched[i] != 2) continue;
        p->glow_timer[i] += p->glow_rate;
        // At 768 a step the glow ends on its 22nd step, well before a shot at 512 arrives on its
        // 33rd. Keep that order when changing rates: an arrival clears shot_launched, and the glow
        // timer would then stop partway.
        if (p->glow_timer[i] > kFull) p->glow_timer[i] = 0, p->shot_launched[i] = 3;
    }
    p->light_pos = kBarrageLightPos;
    step_light(&p->light_state, &p->light_level, 0x3000, 0x1000);
    set_light(p->light_slot, p->light_flags, p->light_rgb, p->light_level, p->light_pos);
    ++p->count;
}

void fx_blast_setup(EffectWorkHeader* h, FxBlastPart* p, FxBlastLook look, int32_t light_slot,
                    const uint8_t light_rgb[3]) {
    const bool wide = look == FxBlastLook::wide;
    const int32_t textures[3] = {wide ? 40 : 41, 7, 38};
    fx_textures_take(p->textures, textures, 3);
    h->root_scale = {1.0f, 1.0f, 1.0f};
    const int32_t burst_stagger[kFxBlastSlots] = {0, -2457, -4915, -7372, -9830};
    const int32_t spark_stagger[kFxBlastSlots] = {0, -3276, -6553, -9830, -13107};
    for (int32_t i = 0; i < kFxBlastSlots; ++i) {
        // The wait applies to a slot's first run only, since advance_life puts the timers back to
        // 0. At 640 a step the fifth slot's -9830 turns positive on the 16th step.
        p->burst_timer[i] = wide ? burst_stagger[i] : 0;
        p->spark_timer[i] = wide ? spark_stagger[i] : 0;
        for (int32_t k = 0; k < kFxBlastRings; ++k) p->ring_timer[i][k] = (wide ? -6144 : -2048) * k;
    }
    p->burst_rate = wide ? 640 : 768;
    p->cluster_spin = 80, p->cluster_roll = 128;
    const uint8_t cluster[2][3] = {{128, 64, 32}, {128, 56, 40}};
    std::memcpy(p->cluster_rgb, cluster[wide ? 0 : 1], 3);
    p->cluster_alpha = wide ? 64 : 96;
    p->glint_rgb[0] = 24, p->glint_rgb[1] = 32, p->glint_rgb[2] = 32, p->glint_alpha = 128;
    p->cluster_radius_amp = wide ? 20.0f : 18.0f, p->cluster_radius_base = wide ? 4.0f : 2.0f;
    p->cluster_spread = 0.8f;
    p->cluster_size_amp = wide ? 16.0f : 20.0f, p->cluster_size_base = wide ? 4.0f : 2.0f;
    p->ring_rate = wide ? 1024 : 768;
    p->ring_radius = wide ? 80.0f : 50.0f, p->ring_band = 10.0f;
    p->ring_core_rgb[0] = 128, p->ring_core_rgb[1] = 80, p->ring_core_rgb[2] = 64;
    p->ring_edge_rgb[0] = 255, p->ring_edge_rgb[1] = 64, p->ring_edge_rgb[2] = 32;
    p->ring_alpha = 64;
    p->spark_rate = wide ? 896 : 512;
    p->spark_len_amp = 32.0f, p->spark_len_base = 32.0f, p->spark_width = 2.0f;
    p->spark_lag = wide ? 2560.0f : 2048.0f, p->spark_arc = 8.0f;
    p->spark_tail_rgb[0] = 255, p->spark_tail_rgb[1] = 64, p->spark_tail_rgb[2] = 0;
    p->spark_head_rgb[0] = 255, p->spark_head_rgb[1] = 32, p->spark_head_rgb[2] = 0;
    p->spark_alpha = 255;
    p->light_slot = light_slot, p->light_flags = 4;
    std::memcpy(p->light_rgb, light_rgb, 3);
}

// Runs one frame of the blast. The centre follows the target, so sprites, rings and sparks in play
// move along with it.
void fx_blast_update(EffectWorkHeader* h, FxBlastPart* p) {
    p->centre = h->target_point0;
    BlastScratch s;
    build_clusters(p, &s);
    build_rings(p, &s);
    build_sparks(p, &s);
    draw_clusters(h, p, s);
    draw_blast_rings(h, p, s);
    draw_blast_sparks(h, p, s);
    step_slots(h, p);
    // Past the last fade phase the light is neither stepped nor set, while the timers and the
    // frame count go on.
    if (p->phase <= kEffectPhaseFadeLast) {
        p->light_pos = p->centre;
        step_light(&p->light_state, &p->light_level, 0x2000, 0x2000);
        set_light(p->light_slot, p->light_flags, p->light_rgb, p->light_level, p->light_pos);
    }
    ++p->count;
}

void fx_ember_setup(EffectWorkHeader* h, FxEmberPart* p, float rise) {
    const int32_t texture = 0;
    fx_textures_take(&p->texture, &texture, 1);
    h->root_scale = {1.0f, 1.0f, 1.0f};
    // Small negative starts let the embers set off almost together: the first advance of 768 takes
    // ember 11 from -704 to 64 and ember 12 from -768 to 0.
    for (int32_t i = 0; i < kFxEmbers; ++i) p->ember_timer[i] = -64 * i;
    p->rate_base = 768, p->rate_growth = 48, p->roll_speed = 339, p->wobble_speed = 1112;
    p->shell_radius = 20.0f, p->size_base = 2.0f, p->size_amp = 10.0f, p->rise = rise;
    p->ember_rgb[0] = p->ember_rgb[1] = p->ember_rgb[2] = 128;
    p->alpha_max = 48;
}

// Runs one frame of the embers, building from the current timers before moving them.
void fx_ember_update(const EffectWorkHeader* h, FxEmberPart* p) {
    EmberScratch s;
    build_embers(p, &s);
    draw_embers(h, p, s);
    for (int32_t& t : p->ember_timer) {
        // In the last fade phase waiting embers skip their flight: they are put at the end of
        // life, and the following advance takes them past it so build_embers can count them as
        // finished. The others speed up with the frame count, by 768 on frame 0 and 1248 on frame
        // 10.
        if (p->phase >= kEffectPhaseFadeLast && t < 0) t = kFull;
        else t += p->rate_base + p->rate_growth * p->count;
    }
    ++p->count;
}
