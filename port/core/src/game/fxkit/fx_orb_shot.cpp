/*
 * Simulates and draws an orb that forms at a source, flies to a target and bursts there, with a
 * glow, spikes, tendrils, two layers of sparks, ripples and a lens that bends the screen copy. In
 * a tick, fx_orb_update places the geometry in a Scratch, queues it for drawing and only then
 * advances the state for the next tick. The phase decides which parts move: fx_orb_schedule raises
 * it by frame number, while the step from flying to landed comes from the head's own progress. The
 * module main at the end wraps this in the shared frame, and fx_orb_create must have filled the
 * part before the first update.
 */
#include "port/core/src/game/fxkit/fx_orb_shot.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

// One on the scale of the lives, levels and progress below. As an angle the same number is a
// quarter turn, which sparks_place uses when it passes a life straight to fx_sin16.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBehindAll = -1;
constexpr int32_t kGlowPoints = 17;
// Angle steps of a 32nd and a 16th of the 0x10000 turn, so that 33 lens points and 17 glow points
// end where they began and close their circles.
constexpr int32_t kLensStep = 2048;
constexpr int32_t kGlowStep = 0x1000;
constexpr int64_t kLensRingTurn = 9299;
constexpr float kJitter = 1.05f;
constexpr float kTendrilThin = 0.3f;
constexpr float kFlickerSize = 1.2f, kFlickerAlpha = 0.7f;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
enum LightMode : int32_t { kLightOff = 0, kLightRising = 1, kLightFalling = 2 };

bool odd(int32_t v) { return (v & 1) != 0; }
// raised and lowered stop at their bound, so they can run on each tick after the end is reached
// without going past it.
int32_t raised(int32_t v, int32_t step, int32_t top = kFull) { return v + step > top ? top : v + step; }
int32_t lowered(int32_t v, int32_t step) { return v - step < 0 ? 0 : v - step; }
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }
Vec to_view(const Mtx m, const Vec& p, float* depth = nullptr) {
    Vec out;
    float d = 0.0f;
    point_view_transform(&p, m, &out, depth != nullptr ? depth : &d);
    return out;
}
Vec offset(const Vec& c, float x, float y) { return {c.x + x, c.y + y, c.z}; }

// One tick's geometry, living on the stack of fx_orb_update. It starts uninitialised: head_pos and
// beam_length must be set before the placing functions run, and these must run before the drawing
// functions that read their results.
struct Scratch {
    float beam_length;
    Vec head_pos;
    // Index 0 is the edge of the core and index 1 the outer edge of the halo.
    float glow_sin[2][kGlowPoints], glow_cos[2][kGlowPoints];
    FxBurstGeom spikes;
    Vec head_local;
    Vec tendril[kFxOrbTendrilsMax][kFxOrbTendrilPointsMax];
    uint8_t tendril_alpha[kFxOrbTendrilsMax];
    struct Spark {
        Vec at;
        float size;
        uint8_t alpha;
    } src[kFxOrbSparks], head[kFxOrbSparks];
    uint8_t ripple_alpha[kFxOrbRipples][2];
};

// The bucket of the part's prims other than the sparks.
int32_t part_bucket(const FxOrbShotPart& p) { return p.build == FxOrbBuild::blast ? fx_bucket(p.depth) : 0; }

void tendrils_place(const FxOrbShotPart& p, Scratch* s) {
    // The reach follows the lens size, so the tendrils grow with the lens. With the divisor of
    // 0x8000 set in fx_orb_create, a lens size of 0x4000 gives half of tendril_reach and 0x8000
    // gives all of it.
    const float reach = fx_div(static_cast<float>(p.lens_size) * p.tendril_reach, static_cast<float>(p.tendril_reach_div));
    for (int32_t j = 0; j < p.tendrils; ++j) {
        const int32_t life = p.tendril_life[j];
        const int32_t run = life < 0 ? 0 : (life > kFull ? kFull : life);
        for (int32_t k = 0; k < p.tendril_points; ++k) {
            // Later points lag the first by tendril_spacing each. With a run of 2000 and a spacing
            // of 768 the points stand at 2000, 1232, 464 and then 0, so the tail stays in the head
            // until its turn comes.
            const int32_t g = run - k * p.tendril_spacing < 0 ? 0 : run - k * p.tendril_spacing;
            const FxSpread a = fx_spread_angles(p.tendril_cycle[j], j, g, kFxSwarmSeeds);
            const float rho = reach * static_cast<float>(g) / kFullF;
            const Vec& c = s->head_pos;
            s->tendril[j][k] = {c.x + fx_sin16(a.azimuth) * fx_sin16(a.polar) * rho, c.y + fx_cos16(a.polar) * rho,
                                c.z + fx_cos16(a.azimuth) * fx_sin16(a.polar) * rho};
        }
        // The alpha is held up to life 0x3000 and fades over the last quarter. An alpha of 96 at
        // life 0x3800 becomes 2048 * 96 / 4096 = 48.
        s->tendril_alpha[j] = life < 0x3000 ? p.tendril_alpha
                                            : static_cast<uint8_t>((kFull - life) * p.tendril_alpha / 4096);
    }
}

void rings_build(FxOrbShotPart* p, Scratch* s) {
    // From landing on, the whole lens swells by a twentieth on odd ticks, drawn and sampled radii
    // alike, which makes it shiver.
    const float jitter = p->phase >= kFxOrbLanded && odd(p->tick) ? kJitter : 1.0f;
    const float ra = p->lens_draw_radius * static_cast<float>(p->lens_size) / kFullF * jitter;
    const float rb = p->lens_sample_radius * static_cast<float>(p->lens_size) / kFullF * jitter;
    const int32_t a = p->lens_alpha;
    for (int32_t e = 0; e < kFxLensEdges; ++e) {
        // The inner half keeps the full alpha and the outer half loses an eighth per edge. With
        // 96, edge 8 is still 96, edge 12 is 48 and edge 16 is 0, so the lens has no hard rim.
        const int32_t v = e <= 7 ? a : a - (e - 8) * a / 8;
        p->lens_ring_alpha[e] = static_cast<uint8_t>(int64_t{v} * p->lens_alpha_level / kFull);
    }
    for (int32_t i = 0; i < kFxLensRings; ++i) {
        const float ri = static_cast<float>(i + 1) * 0.0625f;
        const float r_a = ra * ri, r_b = rb * ri;
        // The twist swings up to a quarter turn either way. The added kLensRingTurn sets
        // neighbouring rings at different points of the swing, so the picture is sheared between
        // rings rather than turned as a whole.
        const float w = fx_sin16(int64_t{p->tick} * p->lens_wobble_speed + kLensRingTurn * i) * kFullF;
        for (int32_t k = 0; k < kFxLensPoints; ++k) {
            const int32_t t = k * kLensStep;
            const int32_t t2 = fx_trunc(static_cast<float>(t) + w);
            p->lens_rings[0][i][k] = fx_cos16(t) * r_a;
            p->lens_rings[1][i][k] = fx_sin16(t) * r_a;
            p->lens_rings[2][i][k] = fx_cos16(t2) * r_b;
            p->lens_rings[3][i][k] = fx_sin16(t2) * r_b;
        }
    }
    // The head in the beam's own space, where the beam runs along y. lens_draw takes it through
    // beam_mtx; a progress of 0x2000 puts it halfway along beam_length.
    s->head_local = {0.0f, static_cast<float>(p->head_progress) * s->beam_length / kFullF, 0.0f};
}

void circle_pair_build(FxOrbShotPart* p, Scratch* s) {
    const int32_t start = odd(p->tick) ? p->glow_odd_turn : 0;
    const float m = odd(p->tick) ? p->glow_odd_scale : 1.0f;
    p->glow_center = s->head_pos;
    const float r = static_cast<float>(p->glow_level) * p->glow_radius / kFullF;
    const float r0 = r * m;
    // r0 already holds the odd-tick scale, so the halo gets it twice. With a ratio of 2 and a
    // scale of 1.05 the halo is 2.205 times the unscaled radius on odd ticks and 2 times on even
    // ones.
    const float r1 = r0 * p->glow_halo_ratio * m;
    for (int32_t j = 0; j < kGlowPoints; ++j) {
        const int64_t t = start + int64_t{kGlowStep} * j;
        s->glow_sin[0][j] = fx_sin16(t) * r0, s->glow_cos[0][j] = fx_cos16(t) * r0;
        s->glow_sin[1][j] = fx_sin16(t) * r1, s->glow_cos[1][j] = fx_cos16(t) * r1;
    }
}

// Places one layer of sparks from their lives and also writes the layer's bases, so it has to run
// before the lives are advanced. A spark's direction depends on its index alone; where it starts
// and how far it has come change with time.
void sparks_place(const FxOrbShotPart& p, FxOrbSparkLayer* layer, bool head, const Vec& head_pos, Scratch::Spark* out) {
    const bool flicker = layer->flicker != 0.0f && odd(p.tick);
    for (int32_t i = 0; i < kFxOrbSparks; ++i) {
        const int32_t life = layer->life[i];
        int32_t d = life > kFull ? kFull : life;
        if (life <= 0) {
            d = 0;
            // A waiting spark has its base renewed on each tick, so it sets out from where the
            // source or head is at that moment. Once it is moving the base stays put, and the
            // spark does not follow the orb.
            layer->base[i] = head ? head_pos : p.source_points[i & 1];
        }
        const int64_t theta = 39011 + int64_t{9048} * i, psi = 9046 + int64_t{21336} * i;
        const int64_t kappa = 21539 + int64_t{22611} * i;
        const bool big = head && layer->mark[i] != 0;
        // Over a life of 0 to 0x4000 this is the rising quarter of a sine, so a spark leaves fast
        // and slows: at half its life it has covered about 0.71 of the way.
        const float sd = fx_sin16(d);
        // Head sparks start on a sphere of layer->radius round the head, while source sparks start
        // at the point itself.
        const float r = head ? layer->radius + sd * layer->travel * (big ? layer->big_factor : 1.0f)
                             : sd * layer->travel;
        const float lean = fx_sin16(theta - 0x4000);
        const Vec& b = layer->base[i];
        out[i].at = {b.x + fx_sin16(psi) * lean * r, b.y + fx_sin16(theta) * r, b.z + fx_cos16(psi) * lean * r};
        // The shot's big head sparks grow twice as much.
        const float growth = big && p.build == FxOrbBuild::shot ? layer->size[1] * 2.0f : layer->size[1];
        float size = layer->size[0] + sd * (growth + layer->size[2] * fx_sin16(kappa));
        // Full alpha for the first half of the life, then a straight fall. At d = 0x3000 the
        // remaining 0x1000 shifted by 13 leaves half.
        uint8_t alpha = d < 0x2000 ? layer->colour.a : static_cast<uint8_t>(((kFull - d) * layer->colour.a) >> 13);
        if (flicker) {
            size *= kFlickerSize;
            alpha = static_cast<uint8_t>(fx_trunc(static_cast<float>(alpha) * kFlickerAlpha));
        }
        out[i].size = size;
        out[i].alpha = alpha;
    }
}

// Uses the header's root transform as a work area, overwriting rotation, position and scale for
// each ripple. Whatever needs the beam's own transform must therefore read the copy in beam_mtx,
// taken before this runs.
void ripples_place(EffectWorkHeader* h, FxOrbShotPart* p, Scratch* s) {
    for (int32_t m = 0; m < kFxOrbRipples; ++m) {
        int32_t life = p->ripple_life[m];
        if (life <= 0) {
            // Until its life turns positive a ripple stays with the target; after that it opens
            // where the target was.
            p->ripple_center[m] = h->target_point;
            life = 0;
        } else if (life > kFull) {
            life = kFull;
        }
        h->root_rotation[0] = fx_angle(22627 + int64_t{9048} * m);
        h->root_rotation[1] = fx_angle(9046 + int64_t{21336} * m);
        h->root_rotation[2] = 0;
        h->root_position = p->ripple_center[m];
        // The life serves directly as the scale, so a ripple opens from nothing to the full size
        // of its circles at 0x4000.
        const float k = static_cast<float>(life) / kFullF;
        h->root_scale = {k, k, k};
        fx_transform(h);
        MtxCopy34(h->root_modelview, p->ripple_mtx[m]);
        for (int edge = 0; edge < 2; ++edge) {
            const int32_t a = p->ripple_colors[6 + edge];
            // Rises over the first quarter of the life, holds for two quarters and falls over the
            // last. An alpha of 128 is 64 both at life 0x800 and at 0x3800.
            s->ripple_alpha[m][edge] = static_cast<uint8_t>(life < 0x1000   ? (a * life) >> 12
                                                            : life < 0x3000 ? a
                                                                            : (a * (kFull - life)) >> 12);
        }
    }
}

void glow_draw(const EffectWorkHeader* h, const FxOrbShotPart& p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const Vec c = to_view(h->view, p.glow_center);
    const int32_t bucket = part_bucket(p);
    const auto core = [&](int32_t k) { return offset(c, s.glow_sin[0][k], s.glow_cos[0][k]); };
    const auto halo = [&](int32_t k) { return offset(c, s.glow_sin[1][k], s.glow_cos[1][k]); };
    const FxRgba rim = p.glow_rim_color;
    const FxRgba clear = {rim.r, rim.g, rim.b, 0};
    // Eight quads of two steps each fill the core from its centre. The second loop adds 16 quads
    // that run from the rim colour to the same colour at alpha 0, so the halo melts into the
    // background.
    for (int32_t k = 0; k + 2 < kGlowPoints; k += 2) {
        const Vec v[4] = {c, core(k), core(k + 1), core(k + 2)};
        for (int n = 0; n < 4; ++n) q.v[n] = {n == 0 ? p.glow_center_color : rim, v[n].x, v[n].y, v[n].z};
        queue(&q, bucket);
    }
    for (int32_t k = 0; k + 1 < kGlowPoints; ++k) {
        const Vec v[4] = {core(k), core(k + 1), halo(k + 1), halo(k)};
        for (int n = 0; n < 4; ++n) q.v[n] = {n < 2 ? rim : clear, v[n].x, v[n].y, v[n].z};
        queue(&q, bucket);
    }
}

void spikes_draw(const EffectWorkHeader* h, const FxOrbShotPart& p, const Scratch& s) {
    // The ramp first rises when the orb has landed, so there are no spikes during the flight.
    if (p.spikes.ramp <= 0) return;
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p.spike_tex), kBlendAdd);
    const FxBurstGeom& g = s.spikes;
    const FxRgba root = {p.spikes.core_rgb[0], p.spikes.core_rgb[1], p.spikes.core_rgb[2], g.alpha};
    const FxRgba tip = {p.spikes.tip_rgb[0], p.spikes.tip_rgb[1], p.spikes.tip_rgb[2], 0};
    const int32_t bucket = part_bucket(p);
    float depth[2];
    // The rays share one centre, so it is transformed once; only depth[1] changes from ray to ray.
    const Vec c = to_view(h->view, g.centre, &depth[0]);
    for (int32_t i = 0; i < kFxBurstRays; ++i) {
        const Vec t = to_view(h->view, g.tips[i], &depth[1]);
        Vec corners[4];
        fx_beam_quad(corners, c, t, depth, g.base_width, g.tip_width);
        for (int n = 0; n < 4; ++n) {
            q.v[n].colour = n < 2 ? root : tip;
            q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
        }
        queue(&q, bucket);
    }
}

void tendrils_draw(const EffectWorkHeader* h, const FxOrbShotPart& p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p.tendril_tex), kBlendAdd);
    const float width = odd(p.tick) ? p.tendril_width * kTendrilThin : p.tendril_width;
    const int32_t bucket = part_bucket(p);
    for (int32_t j = 0; j < p.tendrils; ++j) {
        const FxRgba colour = {p.tendril_color[0], p.tendril_color[1], p.tendril_color[2], s.tendril_alpha[j]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        for (int32_t k = 0; k + 1 < p.tendril_points; ++k) {
            float depth[2];
            const Vec a = to_view(h->view, s.tendril[j][k], &depth[0]);
            const Vec b = to_view(h->view, s.tendril[j][k + 1], &depth[1]);
            Vec corners[4];
            fx_beam_quad(corners, a, b, depth, width, width);
            // The texture advances a quarter of its length per segment, whatever the segment's
            // size, so it stretches as the tendril grows.
            const float v0 = static_cast<float>(k) / 4, v1 = static_cast<float>(k + 1) / 4;
            const float us[4] = {0, 1, 1, 0}, vs[4] = {v0, v0, v1, v1};
            for (int n = 0; n < 4; ++n) q.corners[n] = {us[n], vs[n], corners[n].x, corners[n].y, corners[n].z};
            queue(&q, bucket);
        }
    }
}

void sparks_draw(const EffectWorkHeader* h, const FxOrbShotPart& p, const FxOrbSparkLayer& layer, uint32_t texture,
                 const Scratch::Spark* sparks) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(texture), kBlendAdd);
    const FxSparkAtlas& at = layer.atlas;
    // A table of at most four cells: any other count shows the first cell.
    const int32_t cells = at.cells >= 1 && at.cells <= kFxAtlasCells ? at.cells : 1;
    for (int32_t i = 0; i < kFxOrbSparks; ++i) {
        // Lives of 0 or less are waiting sparks, and 0x4000 is where the advance functions park
        // finished ones. Skipping both ends is what makes a stopped layer vanish.
        if (layer.life[i] < 1 || layer.life[i] > kFull - 1) continue;
        const int32_t c = i % cells;
        const float u0 = fx_div(static_cast<float>(at.u[c]), at.width);
        const float u1 = fx_div(static_cast<float>(at.u[c] + at.w[c]), at.width);
        const float v0 = fx_div(static_cast<float>(at.v[c]), at.height);
        const float v1 = fx_div(static_cast<float>(at.v[c] + at.h[c]), at.height);
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
        for (int n = 0; n < 4; ++n) q.corners[n].s = us[n], q.corners[n].t = vs[n];
        const FxRgba colour = {layer.colour.r, layer.colour.g, layer.colour.b, sparks[i].alpha};
        std::memcpy(&q.colour, &colour, sizeof colour);
        float depth = 0.0f;
        const Vec c3 = to_view(h->view, sparks[i].at, &depth);
        // The index terms give neighbouring sparks different starting angles: sparks 0 to 3 begin
        // at 0, 8352, 16704 and 18672 before the common eighth of a turn is taken off. The sum is
        // 64-bit so that a large tick cannot overflow it.
        const int64_t turn =
            int64_t{p.tick} * layer.spin - 0x2000 + int64_t{8352} * i - int64_t{6384} * (i / 3);
        fx_sprite_corners(&q, c3, sparks[i].size, turn);
        queue(&q, fx_bucket(depth, sparks[i].size));
    }
}

// Prepares a quad without a texture of its own and then applies the screen-copy preset, in that
// order, so that the preset has the last word on the prim's settings.
void copy_quad(FxQuadTexColours* q, const FxOrbShotPart& p) {
    const int32_t blend = p.copy_blend != 0 ? kBlendAdd : kBlendAlpha;
    fx_quad_tex_colours_prepare(q, kFxCameraSpace, nullptr, blend);
    fx_copy_quad_preset(q, blend);
}

void ripples_draw(const FxOrbShotPart& p, const Scratch& s) {
    FxQuadTexColours q;
    copy_quad(&q, p);
    const int32_t bucket = part_bucket(p);
    const uint8_t* rgb = p.ripple_colors;
    for (int32_t m = 0; m < kFxOrbRipples; ++m) {
        if (p.ripple_life[m] < 1 || p.ripple_life[m] > kFull - 1) continue;
        // The first six bytes hold the three colour channels in pairs, inner then outer. The last
        // two are the alphas that ripples_place has already scaled by the life.
        const FxRgba inner = {rgb[0], rgb[2], rgb[4], s.ripple_alpha[m][0]};
        const FxRgba outer = {rgb[1], rgb[3], rgb[5], s.ripple_alpha[m][1]};
        for (int n = 0; n < 4; ++n) q.v[n].colour = n < 2 ? inner : outer;
        for (int32_t k = 0; k + 1 < kFxOrbRipplePoints; ++k) {
            const Vec sample[4] = {p.ripple_sample_a[k], p.ripple_sample_a[k + 1], p.ripple_sample_b[k + 1],
                                   p.ripple_sample_b[k]};
            // The quad is transformed twice. The first pass puts the sample points in view space
            // only to derive the texture coordinates, and the second overwrites the positions with
            // the ring that is seen. Swapping the passes would draw the sample shape instead. With
            // the radii from fx_orb_create the inner edge at 64 samples at 83.2 and the outer edge
            // at 84 samples at 58.8, so the picture inside a ripple is turned inside out.
            prim_view_transform(sample, p.ripple_mtx[m], &q, nullptr);
            Vec corners[4];
            for (int n = 0; n < 4; ++n) corners[n] = {q.v[n].x, q.v[n].y, q.v[n].z};
            fx_quad_screen_uv(&q, corners);
            const Vec ring[4] = {p.ripple_ring_a[k], p.ripple_ring_a[k + 1], p.ripple_ring_b[k + 1],
                                 p.ripple_ring_b[k]};
            prim_view_transform(ring, p.ripple_mtx[m], &q, nullptr);
            queue(&q, bucket);
        }
    }
}

// Draws the lens at the head, taking texture coordinates from the twisted rings and positions from
// the plain ones. Both sets lie flat in view space round the transformed centre, so the lens faces
// the camera whatever the beam's direction.
void lens_draw(const FxOrbShotPart& p, const Scratch& s) {
    FxQuadTexColours q;
    copy_quad(&q, p);
    const int32_t bucket = part_bucket(p);
    const Vec c = to_view(p.beam_mtx, s.head_local);
    const auto drawn = [&](int32_t r, int32_t k) { return offset(c, p.lens_rings[0][r][k], p.lens_rings[1][r][k]); };
    const auto sampled = [&](int32_t r, int32_t k) { return offset(c, p.lens_rings[2][r][k], p.lens_rings[3][r][k]); };
    const auto alphas = [&](uint8_t first, uint8_t rest) {
        for (int n = 0; n < 4; ++n) {
            q.v[n].colour = {p.lens_color[0], p.lens_color[1], p.lens_color[2], n == 0 ? first : rest};
        }
    };
    const auto emit = [&](const Vec sample[4], const Vec at[4]) {
        fx_quad_screen_uv(&q, sample);
        for (int n = 0; n < 4; ++n) q.v[n].x = at[n].x, q.v[n].y = at[n].y, q.v[n].z = at[n].z;
        queue(&q, bucket);
    };
    alphas(p.lens_ring_alpha[0], p.lens_ring_alpha[1]);
    for (int32_t k = 0; k + 2 < kFxLensPoints; k += 2) {
        const Vec sample[4] = {c, sampled(0, k), sampled(0, k + 1), sampled(0, k + 2)};
        const Vec at[4] = {c, drawn(0, k), drawn(0, k + 1), drawn(0, k + 2)};
        emit(sample, at);
    }
    // Band r lies between rings r - 1 and r. The alphas are shifted by one because entry 0 is the
    // centre, so ring r - 1 has entry r and ring r has entry r + 1.
    for (int32_t r = 1; r < kFxLensRings; ++r) {
        for (int n = 0; n < 4; ++n) {
            q.v[n].colour = {p.lens_color[0], p.lens_color[1], p.lens_color[2],
                             n < 2 ? p.lens_ring_alpha[r] : p.lens_ring_alpha[r + 1]};
        }
        for (int32_t k = 0; k + 1 < kFxLensPoints; ++k) {
            const Vec sample[4] = {sampled(r - 1, k), sampled(r - 1, k + 1), sampled(r, k + 1), sampled(r, k)};
            const Vec at[4] = {drawn(r - 1, k), drawn(r - 1, k + 1), drawn(r, k + 1), drawn(r, k)};
            emit(sample, at);
        }
    }
}

// Steps the light's level, sends it, and then picks the mode from the phase. The mode chosen at
// the end thus acts on the level one tick later.
void light(FxOrbShotPart* p, const Vec& head_pos) {
    p->light_pos = head_pos;
    if (p->light_mode == kLightFalling) {
        if (p->light_level >= 0) {
            const int32_t before = p->light_level;
            p->light_level -= 0x300;
            // The last step may be a short one: from 0x4000 the level drops by 0x300 a tick to
            // 0x100 after 21 ticks, and tick 22 sets it to zero and turns the light off instead of
            // letting it go negative.
            if (before <= 0x300) p->light_mode = kLightOff, p->light_level = 0;
        }
    } else if (p->light_mode == kLightRising && p->light_level <= kFull) {
        // Climbs by 0x1000 a tick from zero to 0x4000 in four ticks and then stays, since the
        // level is cut to 0x3000 before the step is added.
        p->light_level = (p->light_level < 0x3000 ? p->light_level : 0x3000) + 0x1000;
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_color, p->light_level, p->light_pos,
                   kLight);
    if (p->phase <= 3) {
        if (p->light_mode == kLightRising) p->light_mode = kLightFalling;
        return;
    }
    if (p->light_mode == kLightOff) p->light_mode = kLightRising;
    if (p->phase <= kEffectPhaseFadeMiddle && p->light_mode == kLightRising) p->light_mode = kLightFalling;
}

void advance_source_sparks(FxOrbShotPart* p) {
    FxOrbSparkLayer& l = p->src;
    for (int32_t i = 0; i < kFxOrbSparks; ++i) {
        int32_t& life = l.life[i];
        // With the layer stopped, a spark that has not set out yet goes straight to the parked
        // value and never appears. Those under way finish their flight and are parked below.
        if (l.stop != 0 && life < 0) {
            life = kFull;
            continue;
        }
        // While accel is zero, as sparks_fill leaves it, the tick has no influence and a life
        // simply grows by step.
        life = fx_angle(int64_t{life} + int64_t{p->tick} * l.accel + l.step);
        if (life < kFull) continue;
        if (l.stop != 0) {
            life = kFull;
        } else {
            // Taking off 0x4000 rather than setting zero keeps the overshoot, so the spacing
            // between sparks survives the wrap: 0x3F00 plus 0x200 goes on at 0x100.
            life -= kFull;
            l.base[i] = p->source_points[i & 1];
            ++l.mark[i];
        }
    }
}

void advance_head_sparks(FxOrbShotPart* p, const Vec& head_pos) {
    FxOrbSparkLayer& l = p->head;
    for (int32_t i = 0; i < kFxOrbSparks; ++i) {
        int32_t& life = l.life[i];
        if (l.stop != 0 && life < 0) life = kFull;
        life = fx_angle(int64_t{life} + int64_t{p->tick} * l.accel + l.step);
        if (life < kFull) continue;
        // The head layer is ended by the phase, not by its stop flag alone: in the last fade
        // sparks that finish are parked instead of starting again.
        if (p->phase == kEffectPhaseFadeLast) {
            life = kFull;
        } else {
            life -= kFull;
            l.base[i] = head_pos;
            // Sparks that start again once the flight is over are marked, and sparks_place sends
            // them farther by big_factor. Those already in the air at landing keep their ordinary
            // reach until they wrap.
            if (p->phase != kFxOrbFlying) l.mark[i] = 1;
        }
    }
}

// Moves the state on after the tick has been drawn. The early returns stack the stages: idle moves
// only the source sparks, the forming phases add glow, lens and tendrils, flying adds the head and
// its sparks, and landing adds spikes, ripples and the hit.
void advance(EffectWorkHeader* h, FxOrbShotPart* p, const Vec& head_pos) {
    advance_source_sparks(p);
    if (p->phase == kFxOrbIdle) return;
    const bool fading = p->phase == kEffectPhaseFadeLast;
    if (p->phase < kFxOrbLanded) {
        p->glow_level = raised(p->glow_level, p->glow_step);
    } else {
        // After landing the glow stands at twice its normal level without a ramp, and from there
        // the last fade takes it down by glow_step a tick.
        p->glow_level = fading ? lowered(p->glow_level, p->glow_step) : 2 * kFull;
    }
    // Entry 0 of the step and the cap applies until landing and entry 1 after it. It is chosen
    // before the head moves, so the lens starts growing to its second size one tick after the
    // arrival.
    const int k = p->phase < kFxOrbLanded ? 0 : 1;
    p->lens_size = raised(p->lens_size, p->lens_size_step[k], p->lens_size_cap[k]);
    bool just_landed = false;
    if (p->phase >= kFxOrbFlying) {
        p->head_progress += p->head_step;
        if (p->head_progress >= kFull) {
            p->head_progress = kFull;
            // Only a phase up to flying is changed here. If the schedule has already begun the
            // last fade, the head still arrives but the phase is not pulled back to landed.
            if (p->phase <= kFxOrbFlying) {
                p->phase = kFxOrbLanded;
                p->lens_alpha_level = kFull;
                just_landed = true;
            }
        }
    }
    if (!just_landed) p->lens_alpha_level = fading ? lowered(p->lens_alpha_level, p->lens_fade_step) : kFull;
    for (int32_t j = 0; j < p->tendrils; ++j) {
        if (fading) {
            p->tendril_life[j] = raised(p->tendril_life[j], p->tendril_step);
        } else if ((p->tendril_life[j] += p->tendril_step) >= kFull) {
            p->tendril_life[j] -= kFull;
            ++p->tendril_cycle[j];
        }
    }
    if (p->phase < kFxOrbFlying) return;
    advance_head_sparks(p, head_pos);
    // Reads the phase again, because the head may have landed a few lines above. In that case the
    // spikes, the ripples and the hit start in this same call.
    if (p->phase == kFxOrbFlying) return;
    if (!fading) {
        p->spikes.ramp = raised(p->spikes.ramp, p->spikes.ramp_speed);
        h->hit = 1;
    } else {
        p->spikes.ramp = kFull;
        // The spikes close at a quarter of the speed at which they open. With the ramp speed of
        // 0x1000 from fx_orb_create they open in 4 ticks and fade over 16.
        p->spikes.fade = raised(p->spikes.fade, p->spikes.ramp_speed / 4);
    }
    for (int32_t m = 0; m < kFxOrbRipples; ++m) {
        // A ripple below 0x4000 needs nothing more this tick. One that gets there starts again
        // from the target's present place, or is parked during the last fade, where ripples_draw
        // passes over it.
        if ((p->ripple_life[m] += p->ripple_step) < kFull) continue;
        if (fading) {
            p->ripple_life[m] = kFull;
        } else {
            p->ripple_life[m] -= kFull;
            p->ripple_center[m] = h->target_point;
        }
    }
}

void ripple_circle(Vec* out, float radius, float factor) {
    for (int32_t k = 0; k < kFxOrbRipplePoints; ++k) {
        // Multiplies before dividing, so the rounding does not add up round the circle: point 1 is
        // at 2730 and point 24 at exactly 65536. The circle lies flat in y = 0 and is tilted by
        // the matrix from ripples_place.
        const int64_t a = int64_t{65536} * k / 24;
        out[k] = {fx_sin16(a) * radius * factor, 0.0f, fx_cos16(a) * radius * factor};
    }
}

void sparks_fill(FxOrbSparkLayer* l, const FxOrbShotLook::Sparks& v, float radius) {
    // Negative lives set the sparks off one after another. With a step of 256, spark 10 starts at
    // -1280 and reaches zero after five ticks.
    for (int32_t i = 0; i < kFxOrbSparks; ++i) l->life[i] = -128 * i, l->mark[i] = 0;
    l->flicker = v.flicker;
    l->stop = 0;
    l->step = v.step, l->accel = 0, l->spin = 0;
    l->radius = radius, l->travel = v.travel, l->big_factor = v.big_factor;
    for (int n = 0; n < 3; ++n) l->size[n] = v.size[n];
    l->colour = v.colour;
    l->atlas = v.atlas;
}

}  // namespace

// Translates the vortex beam's values into the common look. It begins with a zeroed record, so a
// field that is not assigned here reaches fx_orb_create as zero.
FxOrbShotLook fx_vortex_beam_look(const FxVortexBeamLook& v) {
    // Its 64 strands of seven points are fixed.
    constexpr int32_t kStrands = 64, kStrandPoints = 7;
    FxOrbShotLook o = {};
    o.build = FxOrbBuild::blast;
    std::memcpy(o.textures, v.textures, sizeof v.textures);
    o.glow_radius = v.disc_radius, o.glow_step = v.disc_step;
    o.glow_center_color = v.disc_centre_colour, o.glow_rim_color = v.disc_rim_colour;
    std::memcpy(o.spike_root_color, v.ray_colour_in, 3);
    std::memcpy(o.spike_tip_color, v.ray_colour_out, 3);
    o.head_step = v.head_step;
    o.lens_draw_radius = v.vortex_radius, o.lens_sample_radius = v.vortex_uv_radius;
    o.lens_size_step = v.vortex_size_step1;
    std::memcpy(o.lens_color, v.vortex_colour, 3);
    o.tendrils = kStrands, o.tendril_points = kStrandPoints, o.tendril_step = v.strand_speed;
    o.tendril_reach = v.strand_radius, o.tendril_width = v.strand_width;
    std::memcpy(o.tendril_color, v.strand_colour, 3);
    std::memcpy(o.ripple_colors, v.lens_colour, 8);
    o.src = v.spark_a, o.head = v.spark_b;
    return o;
}

// Takes the textures and writes the part's starting values. The values are written even if a
// texture is missing, and the result tells the caller whether to go on. The source points are not
// set here, so fx_orb_read_sources has to run before the first update.
int32_t fx_orb_create(FxOrbShotPart* p, const FxOrbShotLook& look) {
    const int32_t count = look.build == FxOrbBuild::shot ? 6 : 5;
    uint32_t handles[6] = {};
    const int all = fx_textures_take(handles, look.textures, count);
    p->extra_tex = handles[0], p->spike_tex = handles[1], p->extra_tex2 = handles[2];
    p->src_spark_tex = handles[3], p->tendril_tex = handles[4];
    // The blast build takes only five textures, so its head sparks share the source sparks' one;
    // handles[5] stays zero there.
    p->head_spark_tex = look.build == FxOrbBuild::shot ? handles[5] : handles[3];
    p->build = look.build;
    p->tick = 0, p->phase = kFxOrbIdle;
    p->glow_radius = look.glow_radius, p->glow_halo_ratio = 2.0f;
    p->glow_odd_turn = 2048, p->glow_odd_scale = 1.05f;
    p->glow_level = 0, p->glow_step = look.glow_step;
    p->glow_center_color = look.glow_center_color, p->glow_rim_color = look.glow_rim_color;
    p->spikes = {.ramp = 0, .ramp_speed = 0x1000, .fade = 0, .spin = 512, .base_width = 1.0f, .tip_width = 2.0f,
                 .length = 40.0f,
                 .core_rgb = {look.spike_root_color[0], look.spike_root_color[1], look.spike_root_color[2]},
                 .tip_rgb = {look.spike_tip_color[0], look.spike_tip_color[1], look.spike_tip_color[2]},
                 .alpha = 0x60, .unused0 = 0};
    p->head_progress = 0, p->head_step = look.head_step;
    p->lens_alpha_level = 0, p->lens_fade_step = 0x200;
    p->lens_wobble_speed = 1024;
    p->lens_draw_radius = look.lens_draw_radius, p->lens_sample_radius = look.lens_sample_radius;
    p->lens_size = 0;
    p->lens_size_cap[0] = kFull, p->lens_size_cap[1] = 2 * kFull;
    p->tendril_reach_div = 2 * kFull;
    p->lens_size_step[0] = look.lens_size_step, p->lens_size_step[1] = 0x2000;
    std::memcpy(p->lens_color, look.lens_color, 3);
    p->lens_alpha = 0x60;
    // The counts are cut to the size of the Scratch arrays, which tendrils_place fills without a
    // check of its own.
    p->tendrils = look.tendrils < kFxOrbTendrilsMax ? look.tendrils : kFxOrbTendrilsMax;
    p->tendril_points = look.tendril_points < kFxOrbTendrilPointsMax ? look.tendril_points : kFxOrbTendrilPointsMax;
    for (int32_t j = 0; j < kFxOrbTendrilsMax; ++j) {
        // Spreads the starts evenly over one life, so that after the first round the tendrils
        // leave in a steady stream. With 64 tendrils they are 256 apart and the last begins at
        // -16128. A count of zero is kept out of the division.
        p->tendril_life[j] = p->tendrils > 0 ? -(kFull * j / p->tendrils) : 0;
        p->tendril_cycle[j] = 0;
    }
    p->tendril_step = look.tendril_step, p->tendril_spacing = 768;
    p->tendril_reach = look.tendril_reach, p->tendril_width = look.tendril_width;
    std::memcpy(p->tendril_color, look.tendril_color, 3);
    p->tendril_alpha = 0x60;
    p->copy_blend = 0;
    ripple_circle(p->ripple_ring_a, 64.0f, 1.0f);
    ripple_circle(p->ripple_ring_b, 84.0f, 1.0f);
    ripple_circle(p->ripple_sample_a, 64.0f, 1.3f);
    ripple_circle(p->ripple_sample_b, 84.0f, 0.7f);
    for (int32_t m = 0; m < kFxOrbRipples; ++m) p->ripple_life[m] = -2048 * m;
    p->ripple_step = 640;
    std::memcpy(p->ripple_colors, look.ripple_colors, 8);
    sparks_fill(&p->src, look.src, 0.0f);
    sparks_fill(&p->head, look.head, 4.0f);
    p->light_mode = kLightOff, p->light_level = 0;
    p->light_slot = kFxLightSlot, p->light_flags = 4;
    p->light_color[0] = 0xFF, p->light_color[1] = 0x20, p->light_color[2] = 0x00;
    return all ? kFxGoOn : kFxFinished;
}

// Plays one tick in a fixed order: the beam's axis and matrix, the head's position, all placing,
// all drawing, then the light and the advance. What is drawn therefore shows the state left by the
// previous tick and schedule.
void fx_orb_update(EffectWorkHeader* h, FxOrbShotPart* p) {
    Scratch s;
    p->target = h->target_point0;
    // From the last fade on the source is frozen, so a moving actor no longer drags the beam,
    // while the target is still followed.
    if (p->phase <= kEffectPhaseFadeMiddle) p->source = h->actor_point;
    vec_sub(&p->target, &p->source, &p->dir);
    s.beam_length = vec_mag(&p->dir);
    h->root_position = p->source;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    fx_beam_aim(&p->source, &p->target, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    fx_transform(h);
    // Kept apart because ripples_place reuses the root transform later in this tick, and lens_draw
    // still needs the beam's.
    MtxCopy34(h->root_modelview, p->beam_mtx);
    const float share = static_cast<float>(p->head_progress);
    s.head_pos = {p->source.x + p->dir.x * share / kFullF, p->source.y + p->dir.y * share / kFullF,
                  p->source.z + p->dir.z * share / kFullF};
    if (p->build == FxOrbBuild::blast) {
        float from = 0.0f, to = 0.0f;
        to_view(h->view, p->source, &from);
        to_view(h->view, p->target, &to);
        // The blast is sorted by the source's depth if that is smaller than the target's, and by 0
        // otherwise. The shot build does not use the depth, as part_bucket gives it bucket 0.
        p->depth = from < to ? from : 0.0f;
    }
    // Requests the screen copy that the ripples and the lens sample, under a bucket number of its
    // own that differs from the part's.
    fx_host().efb_copy(kFxScreenCopyTarget, kBehindAll);

    tendrils_place(*p, &s);
    rings_build(p, &s);
    circle_pair_build(p, &s);
    fx_burst_build(p->tick, p->spikes, p->target, &s.spikes);
    sparks_place(*p, &p->src, false, s.head_pos, s.src);
    sparks_place(*p, &p->head, true, s.head_pos, s.head);
    ripples_place(h, p, &s);

    glow_draw(h, *p, s);
    spikes_draw(h, *p, s);
    tendrils_draw(h, *p, s);
    sparks_draw(h, *p, p->src, p->src_spark_tex, s.src);
    sparks_draw(h, *p, p->head, p->head_spark_tex, s.head);
    ripples_draw(*p, s);
    lens_draw(*p, s);
    fx_host().efb_copy(kFxScreenCopyTarget, part_bucket(*p));

    // The light must come before the advance, so that it follows the same phase and head position
    // as the picture just queued.
    if (p->build == FxOrbBuild::shot) light(p, s.head_pos);
    advance(h, p, s.head_pos);
    ++p->tick;
}

// Raises the phase from the frame number. The tests hold on all later frames too, so the phase
// guards are what keep an orb that has moved on from being set back. A negative form frame leaves
// out the forming phase, and the landed phase is missing here because advance sets it on arrival.
void fx_orb_schedule(EffectWorkHeader* h, FxOrbShotPart* p, const FxOrbSchedule& s, int32_t f) {
    if (s.form >= 0 && f >= s.form && p->phase <= kFxOrbIdle) p->phase = kFxOrbForming;
    if (f >= s.grow && p->phase < kFxOrbGrown) p->phase = kFxOrbGrown;
    if (f >= s.fly && p->phase < kFxOrbFlying) p->phase = kFxOrbFlying;
    if (f >= s.stop_sparks) p->src.stop = 1;
    if (f >= s.fade) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
    // The end needs the last fade to be in force, which the line above can bring about in the same
    // call. The hit is cleared here because advance raises it but never lowers it.
    if (f >= s.end && p->phase == kEffectPhaseFadeLast) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

// Points 0 and 1 are shared out by index: even source sparks leave from the first and odd ones
// from the second.
void fx_orb_read_sources(FxOrbShotPart* p) {
    fx_frame_owner_point(0, &p->source_points[0]);
    fx_frame_owner_point(1, &p->source_points[1]);
}

namespace {

struct OrbShotWork {
    EffectWorkHeader header;
    FxOrbShotPart orb;
};
// Holds the work to 0x8000 bytes, so enlarging an array in the part beyond that fails at build
// time.
static_assert(sizeof(OrbShotWork) <= 0x8000);

}  // namespace

// A command of zero or more starts the module and a negative one plays a tick. Only the orb is
// cleared at the start, and if its textures cannot be taken the function returns before the frame
// is started or the joints are bound.
int32_t fx_orb_shot_module_main(void* work, int32_t command, const FxOrbShotModule& m) {
    auto* w = static_cast<OrbShotWork*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->orb, 0, sizeof w->orb);
        const int32_t created = fx_orb_create(&w->orb, *m.look);
        if (created != kFxGoOn) return created;
        fx_frame_start(h);
        fx_frame_bind(m.joints, m.joint_count);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_camera(h);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    fx_orb_read_sources(&w->orb);
    // Past actor_until the actor point is no longer written here, so the beam keeps the last
    // origin it was given.
    if (f <= m.actor_until) {
        if (m.actor_point >= 0) {
            fx_frame_owner_point(m.actor_point, &h->actor_point);
        } else {
            // A point not found this tick counts where the source read left it.
            Vec p0 = w->orb.source_points[0], p1 = w->orb.source_points[1];
            fx_frame_owner_point(0, &p0);
            fx_frame_owner_point(1, &p1);
            float y = (p0.y + p1.y) * 0.5f;
            if (m.actor_raise != 0.0f) y += m.actor_raise;
            h->actor_point = {(p0.x + p1.x) * 0.5f, y, (p0.z + p1.z) * 0.5f};
        }
    }
    if (f >= m.updates_from) {
        // The update comes before the schedule, so a phase set on this frame is first drawn on the
        // next one. An ended orb is no longer updated, and its end is passed to the frame below in
        // the same tick.
        if (w->orb.phase <= kEffectPhaseFadeLast) fx_orb_update(h, &w->orb);
        fx_orb_schedule(h, &w->orb, m.schedule, f);
    }
    if (w->orb.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, m.ending);
}
