/*
 * Builds one vortex round its own zero point and draws it at every target through that target's
 * matrix. An update first turns the part's levels into a Mesh and the swirl's ring arrays, then
 * queues disc, strands, orbs and swirl for one target after another, and last moves the levels on,
 * so a tick shows the state left by the tick before or by the start. The phase word decides which
 * levels move, and the schedule raises it from the frame number. Levels are counted in 16384ths
 * and angles in 65536ths of a turn.
 */
#include "port/core/src/game/fxkit/fx_vortex_swirl.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_seeded_strands.h"

namespace {

constexpr int32_t kDiscSegments = 12;
// The order fixes the slots in the part's `tex`; kOrbTex and kStrandTex index that array and must
// follow any reordering.
constexpr int32_t kTextures[5] = {45, 40, 1, 1, 36};
constexpr int32_t kOrbTex = 3, kStrandTex = 4;
constexpr int32_t kStrandPoints = 7;
constexpr int32_t kDiscStriking = 0x8000;
constexpr int32_t kOrbHalfWay = 0x2000;
constexpr float kSizePerScale = 40.0f;
constexpr float kOddStrandWidth = 0.3f;
constexpr float kSwirlRingStep = 0.125f;
constexpr int32_t kOrbBlend = 0;

// One tick's geometry, shared by all targets: it is relative to the vortex's centre, so one build
// serves every draw. The swirl's ring points live in the part instead, which is why build_swirl
// takes the part writable.
struct Mesh {
    Vec disc_origin;
    DiscShape rings;
    float disc_outer_base;
    Vec swirl_origin;
    Vec orb_pos[kFxVortexOrbs];
    float orb_size[kFxVortexOrbs];
    uint8_t orb_alpha[kFxVortexOrbs];
    Vec strand_points[kFxVortexStrands][kStrandPoints];
    uint8_t strand_alpha[kFxVortexStrands];
};

int32_t clamp_life(int32_t t) { return t < 0 ? 0 : (t > kFxLifeFull ? kFxLifeFull : t); }
int32_t min_of(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t max_of(int32_t a, int32_t b) { return a > b ? a : b; }

void build_rings(const FxVortexPart& v, Mesh* m) {
    m->disc_origin = {0.0f, 0.0f, 0.0f};
    m->disc_outer_base = fx_flicker_circles(&m->rings, v.count, v.disc_grow, v.disc_radius, v.disc_outer_scale,
                                            v.disc_flicker_angle, v.disc_flicker_scale, kDiscSegments);
}

// A strand is a trail of seven points, each `strand_spacing` behind the one before. With progress
// 2000 and spacing 768 they stand at 2000, 1232 and 464, and the last four are clamped to 0, where
// the radius is 0 as well.
void build_strands(const FxVortexPart& v, Mesh* m) {
    const float reach = fx_div(static_cast<float>(v.swirl_size) * v.strand_radius, static_cast<float>(v.swirl_size_max));
    for (int32_t k = 0; k < kFxVortexStrands; ++k) {
        // The wrap count is part of the seed, so a strand that has run out and begun again is
        // seeded differently from its last run.
        const FxSeed seed = fx_seed(v.strand_wraps[k], k);
        for (int32_t i = 0; i < kStrandPoints; ++i) {
            const int32_t t = clamp_life(v.strand_progress[k] - i * v.strand_spacing);
            m->strand_points[k][i] = fx_strand_offset(seed, (k & 1) != 0, t, static_cast<float>(t) * reach / 16384.0f);
        }
        // Takes the raw progress, which is below 0 for a strand that has not started.
        m->strand_alpha[k] = fx_strand_alpha(v.strand_progress[k], v.strand_colour.a);
    }
}

// Sets the swirl's alphas and its two point sets: the plain rings, which are drawn, and the
// twisted ones, which say where the screen copy is read. While `swirl_fade` is 0 every alpha is 0,
// so the swirl is queued but does not show.
void build_swirl(FxVortexPart* v, Mesh* m) {
    const int32_t d = v->swirl_alpha, e = v->swirl_fade;
    for (int r = 0; r <= 4; ++r) v->swirl_ring_alpha[r] = static_cast<uint8_t>((d * e) >> 14);
    // The outer rings fade out in quarters: at alpha 255 and full fade, entries 5 to 8 are 192,
    // 128, 64 and 0, so the swirl has no hard edge.
    v->swirl_ring_alpha[5] = static_cast<uint8_t>(((d - d / 4) * e) >> 14);
    v->swirl_ring_alpha[6] = static_cast<uint8_t>(((d - d / 2) * e) >> 14);
    v->swirl_ring_alpha[7] = static_cast<uint8_t>(((d - ((3 * d) >> 2)) * e) >> 14);
    v->swirl_ring_alpha[8] = 0;
    const float rh = v->swirl_radius[0] * static_cast<float>(v->swirl_size) / 16384.0f;
    const float rv = v->swirl_radius[1] * static_cast<float>(v->swirl_size) / 16384.0f;
    for (int32_t i = 0; i < kFxVortexRings; ++i) {
        const float ri = rh * static_cast<float>(i + 1) * kSwirlRingStep;
        const float mi = rv * static_cast<float>(i + 1) * kSwirlRingStep;
        // The twist differs from ring to ring. Ring 0 does not turn at all, ring 3 turns most, as
        // 15519 is close to a quarter turn, and ring 7 at 36211 is past the half turn and goes
        // slightly the other way.
        const float twist = fx_sin16(int64_t{5173} * i) * static_cast<float>(v->swirl_twist);
        for (int32_t j = 0; j < kFxVortexRingPoints; ++j) {
            // Sixteen steps of 0x1000 make a full turn, so point 16 falls on point 0 and closes
            // the ring.
            const int64_t a = int64_t{j} * 0x1000;
            const int64_t t = fx_trunc(static_cast<float>(a) + twist);
            v->swirl_ring_x[i][j] = fx_cos16(a) * ri, v->swirl_ring_y[i][j] = fx_sin16(a) * ri;
            v->swirl_twist_x[i][j] = fx_cos16(t) * mi, v->swirl_twist_y[i][j] = fx_sin16(t) * mi;
        }
    }
    m->swirl_origin = {0.0f, 0.0f, 0.0f};
}

void build_orbs(const FxVortexPart& v, Mesh* m) {
    for (int32_t i = 0; i < kFxVortexOrbs; ++i) {
        const int32_t progress = v.orb_progress[i];
        const int32_t e = clamp_life(progress);
        // Fixed strides scatter the orbs: `a` and `b` are the two angles of an orb's direction,
        // `c` shifts its size so that the orbs do not pulse together.
        const int64_t a = 39011 + int64_t{9048} * i, b = 9046 + int64_t{21336} * i, c = 21539 + int64_t{22611} * i;
        // The distance falls from the full radius to the centre as `e` rises to 0x4000. For a
        // radius of 32 it is 32 at 0, about 9.4 at 0x2000 and 0 at 0x4000.
        const float f = (1.0f - fx_sin16(0x8000 - e)) * v.orb_radius;
        m->orb_pos[i] = {-fx_sin16(b) * fx_cos16(a) * f, fx_sin16(a) * f, -fx_cos16(b) * fx_cos16(a) * f};
        m->orb_size[i] = fx_cos16(e) * (v.orb_size_swell + v.orb_size_wobble * fx_sin16(c) +
                                        v.orb_size_jitter * fx_sin16(int64_t{v.orb_angle} + c)) +
                         v.orb_size_base;
        // Fades in over the first half of the way: with alpha 32 an orb at 0x1000 has 16, and at
        // 0x2000 the shift by 13 gives just the full 32, so there is no step.
        m->orb_alpha[i] = static_cast<uint8_t>(progress > kOrbHalfWay ? v.orb_alpha : (e * v.orb_alpha) >> 13);
    }
}

// Uses `target_matrix`, so the update must have set it for the current target before any draw.
Vec seen(const FxVortexPart& v, const Vec& p, float* depth) {
    Vec c;
    point_view_transform(&p, v.target_matrix, &c, depth);
    return c;
}

void draw_disc(const FxVortexPart& v, const Mesh& m) {
    float depth = 0.0f;
    const FxRgba rim = v.disc_rim_colour;
    fx_glow_disc_draw(seen(v, m.disc_origin, &depth), 0, v.disc_centre_colour, rim, {rim.r, rim.g, rim.b, 0}, m.rings);
}

void draw_strands(const FxVortexPart& v, const Mesh& m) {
    // Every second tick the strands are drawn at 0.3 of their width, which makes them flicker.
    const float width = (v.count & 1) ? v.strand_width * kOddStrandWidth : v.strand_width;
    fx_strands_draw({&m.strand_points[0][0], m.strand_alpha, kFxVortexStrands, kStrandPoints, v.strand_colour, width,
                     v.tex[kStrandTex]},
                    v.target_matrix);
}

void draw_orbs(const FxVortexPart& v, const Mesh& m) {
    GfxQuadTex q;
    // A texture gone since the start leaves the orbs queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(v.tex[kOrbTex]), kOrbBlend);
    const float w = v.orb_sheet_size[0], h = v.orb_sheet_size[1];
    for (int32_t i = 0; i < kFxVortexOrbs; ++i) {
        const int32_t progress = v.orb_progress[i];
        // Leaves out orbs that have not started and those at the very end of their way.
        if (progress < 1 || progress > kFxLifeFull - 1) continue;
        int32_t k = v.orb_frames != 0 ? i % v.orb_frames : i;
        if (k < 0 || k >= kFxVortexOrbFrames) k = 0;  // only four frames are kept
        const float x = v.orb_frame_x[k], y = v.orb_frame_y[k], fw = v.orb_frame_w[k], fh = v.orb_frame_h[k];
        const float left = fx_div(x, w), right = fx_div(x + fw, w), top = fx_div(y, h), bottom = fx_div(y + fh, h);
        q.corners[0].s = left, q.corners[0].t = top;
        q.corners[1].s = right, q.corners[1].t = top;
        q.corners[2].s = right, q.corners[2].t = bottom;
        q.corners[3].s = left, q.corners[3].t = bottom;
        const FxRgba colour = {v.orb_rgb[0], v.orb_rgb[1], v.orb_rgb[2], m.orb_alpha[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        float depth = 0.0f;
        const Vec c = seen(v, m.orb_pos[i], &depth);
        const int64_t g = int64_t{v.count} * v.orb_spin + int64_t{8352} * i - int64_t{6384} * (i / 3);
        // The square's corners sit an eighth of a turn before its angle.
        fx_sprite_corners(&q, c, m.orb_size[i], g - 0x2000);
        fx_host().prim_add(&q, fx_bucket(depth, m.orb_size[i]));
    }
}

void draw_swirl(const FxVortexPart& v, const Mesh& m) {
    FxQuadTexColours q;
    const int32_t blend = v.swirl_blend_flag != 0 ? 1 : 0;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, blend);
    fx_copy_quad_preset(&q, blend);
    float depth = 0.0f;
    const Vec c = seen(v, m.swirl_origin, &depth);
    // The offsets are added after the view transform, so the swirl faces the camera and the
    // target's scale does not change its radius.
    const auto plain = [&](int32_t r, int32_t j) { return Vec{c.x + v.swirl_ring_x[r][j], c.y + v.swirl_ring_y[r][j], c.z}; };
    const auto twisted = [&](int32_t r, int32_t j) {
        return Vec{c.x + v.swirl_twist_x[r][j], c.y + v.swirl_twist_y[r][j], c.z};
    };
    const auto colour = [&](int n, uint8_t alpha) { q.v[n].colour = {v.swirl_rgb[0], v.swirl_rgb[1], v.swirl_rgb[2], alpha}; };
    const auto queue = [&](const Vec src[4], const Vec pos[4]) {
        // The texture coordinates come from the twisted points and the corners from the plain
        // ones; this difference is the whole distortion.
        fx_quad_screen_uv(&q, src);
        for (int n = 0; n < 4; ++n) q.v[n].x = pos[n].x, q.v[n].y = pos[n].y, q.v[n].z = pos[n].z;
        fx_host().prim_add(&q, 0);
    };
    const uint8_t* alpha = v.swirl_ring_alpha;
    colour(0, alpha[0]);
    for (int n = 1; n < 4; ++n) colour(n, alpha[1]);
    // The middle disc is a fan of eight quads, each spanning two of the sixteen ring sides. The
    // count equals kFxVortexRings only by value: it depends on the number of ring points, not of
    // rings.
    for (int32_t j = 0; j < kFxVortexRings; ++j) {
        const Vec src[4] = {c, twisted(0, 2 * j), twisted(0, 2 * j + 1), twisted(0, 2 * j + 2)};
        const Vec pos[4] = {c, plain(0, 2 * j), plain(0, 2 * j + 1), plain(0, 2 * j + 2)};
        queue(src, pos);
    }
    for (int32_t r = 1; r < kFxVortexRings; ++r) {
        // Ring r - 1 has alpha entry r, since entry 0 belongs to the centre; hence one entry more
        // than there are rings.
        colour(0, alpha[r]), colour(1, alpha[r]), colour(2, alpha[r + 1]), colour(3, alpha[r + 1]);
        for (int32_t k = 0; k + 1 < kFxVortexRingPoints; ++k) {
            const Vec src[4] = {twisted(r - 1, k), twisted(r - 1, k + 1), twisted(r, k + 1), twisted(r, k)};
            const Vec pos[4] = {plain(r - 1, k), plain(r - 1, k + 1), plain(r, k + 1), plain(r, k)};
            queue(src, pos);
        }
    }
}

// The scale of the drawn vortex: the target's larger footprint over 40.
float target_scale(const EffectWorkHeader& h, int32_t i) {
    float size[3];
    // A monster without a size record is drawn at scale 1.
    if (!fx_host().monster_size(static_cast<int32_t>(h.target_rows[i]), size)) return 1.0f;
    // A footprint of 30 by 60 gives 1.5; the middle value of the record is not used.
    return (size[2] > size[0] ? size[2] : size[0]) / kSizePerScale;
}

// Moves the levels on for the next tick. The early returns matter: while gathering only the orbs
// move, and before the strike the swirl and the strands stand still.
void advance(EffectWorkHeader* h, FxVortexPart* v) {
    const int32_t p = v->phase;
    // Must come before the fade branch below, which clears the flag again on the tick the orbs'
    // alpha reaches 0 and on those after it.
    if (p >= kFxVortexStriking) h->hit = 1;
    if (p < kFxVortexStriking) {
        v->orb_alpha = static_cast<uint8_t>(min_of(v->orb_alpha + v->orb_alpha_step, v->orb_alpha_max));
    } else if (p == kEffectPhaseFadeLast) {
        const int32_t left = v->orb_alpha - v->orb_alpha_step;
        v->orb_alpha = static_cast<uint8_t>(left > 0 ? left : 0);
        if (left <= 0) h->hit = 0;
    }
    if (p >= 2) v->orb_angle = fx_angle(int64_t{v->orb_angle} + v->orb_angle_speed);
    if (p == kFxVortexGathering || p == kFxVortexOrbsHalting) {
        for (int32_t& t : v->orb_progress) {
            t += v->orb_speed;
            if (p == kFxVortexGathering && t >= kFxLifeFull) t -= kFxLifeFull;
            // An orb short of half way goes on to it and one beyond is set back to it. Later
            // phases no longer change the progress.
            if (p == kFxVortexOrbsHalting && t > kOrbHalfWay - 1) t = kOrbHalfWay;
        }
    }
    if (p == kFxVortexGathering) return;
    if (p < kFxVortexStriking) {
        v->disc_grow = min_of(v->disc_grow + v->disc_grow_step, kFxLifeFull);
        return;
    }
    if (p == kEffectPhaseFadeLast) {
        v->disc_grow = max_of(v->disc_grow - 2 * v->disc_grow_step, 0);
    } else {
        // The disc jumps to twice its full size on the strike. With the start values the fade then
        // takes 1024 a tick off it and needs 32 ticks.
        v->disc_grow = kDiscStriking;
    }
    if (p == kFxVortexTwisting || p == kEffectPhaseFadeLast)
        v->swirl_twist = min_of(v->swirl_twist + v->swirl_twist_step, v->swirl_twist_max);
    v->swirl_size = min_of(v->swirl_size + v->swirl_size_step, v->swirl_size_max);
    if (p < kEffectPhaseFadeLast) {
        // Fades in at twice the step it fades out with.
        v->swirl_fade = min_of(v->swirl_fade + 2 * v->swirl_fade_step, kFxLifeFull);
        for (int32_t k = 0; k < kFxVortexStrands; ++k) {
            v->strand_progress[k] += v->strand_speed;
            if (v->strand_progress[k] >= kFxLifeFull) {
                v->strand_progress[k] -= kFxLifeFull;
                v->strand_wraps[k] += 1;
            }
        }
    } else {
        v->swirl_fade = max_of(v->swirl_fade - v->swirl_fade_step, 0);
        // In the fade the strands no longer wrap: they run to their end and stay there.
        for (int32_t& t : v->strand_progress) t = min_of(t + v->strand_speed, kFxLifeFull);
    }
}

}  // namespace

// Clears the whole part, so `target_points` must be filled after this call. The values are set
// even when a texture is missing.
int fx_vortex_init(FxVortexPart* v) {
    std::memset(v, 0, sizeof(*v));
    const int all = fx_textures_take(v->tex, kTextures, 5);
    v->disc_radius = 2.0f, v->disc_outer_scale = 2.0f;
    v->disc_flicker_angle = 0x0AAA, v->disc_flicker_scale = 1.05f;
    v->disc_grow_step = 512;
    v->disc_centre_colour = {0x80, 0x60, 0xFF, 0x80};
    v->disc_rim_colour = {0x60, 0x00, 0xFF, 0x40};
    v->swirl_fade_step = 512;
    v->swirl_twist_max = 0x6000, v->swirl_twist_step = 384;
    v->swirl_radius[0] = 30.0f, v->swirl_radius[1] = 30.0f;
    // The size starts at its maximum, so the step has an effect only if a smaller size is set
    // afterwards.
    v->swirl_size = 0x4000, v->swirl_size_max = 0x4000, v->swirl_size_step = 1024;
    v->swirl_rgb[0] = 0xA0, v->swirl_rgb[1] = 0x80, v->swirl_rgb[2] = 0xFF;
    v->swirl_alpha = 0xFF;
    // Evenly staggered starts at or below 0, so that the strands set out one after another rather
    // than all at once.
    for (int32_t k = 0; k < kFxVortexStrands; ++k) v->strand_progress[k] = -(kFxLifeFull * k / kFxVortexStrands);
    v->strand_speed = 1152, v->strand_spacing = 768;
    v->strand_radius = 60.0f, v->strand_width = 0.5f;
    v->strand_colour = {0x80, 0x80, 0x80, 0x60};
    for (int32_t k = 0; k < kFxVortexOrbs; ++k) v->orb_progress[k] = -(kFxLifeFull * k / kFxVortexOrbs);
    v->orb_speed = 256;
    v->orb_radius = 32.0f, v->orb_size_base = 8.0f, v->orb_size_swell = 12.0f, v->orb_size_wobble = 4.0f;
    v->orb_angle_speed = 1664;
    v->orb_size_jitter = 1.0f;
    v->orb_rgb[0] = 0x60, v->orb_rgb[1] = 0x20, v->orb_rgb[2] = 0x80;
    v->orb_alpha = 0x20, v->orb_alpha_max = 0x20, v->orb_alpha_step = 1;
    v->orb_frames = 1;
    v->orb_sheet_size[0] = 64.0f, v->orb_sheet_size[1] = 64.0f;
    const int16_t xs[4] = {0, 32, 64, 96}, ys[4] = {0, 32, 32, 32}, ws[4] = {64, 32, 32, 32}, hs[4] = {64, 32, 32, 32};
    for (int k = 0; k < kFxVortexOrbFrames; ++k) {
        v->orb_frame_x[k] = xs[k], v->orb_frame_y[k] = ys[k], v->orb_frame_w[k] = ws[k], v->orb_frame_h[k] = hs[k];
    }
    return all;
}

// The header's root transform is overwritten for each target and keeps that of the last one.
// Without targets nothing is drawn, but the copy is still queued and the levels still move.
void fx_vortex_update(EffectWorkHeader* h, FxVortexPart* v) {
    Mesh m;
    build_rings(*v, &m);
    build_strands(*v, &m);
    build_swirl(v, &m);
    build_orbs(*v, &m);
    for (int32_t i = 0; i < h->target_count && i < kEffectWorkRows; ++i) {
        v->target_index = i;
        v->target_point = v->target_points[i];
        const float s = target_scale(*h, i);
        h->root_position = v->target_point;
        h->root_rotation[0] = h->root_rotation[1] = h->root_rotation[2] = 0;
        h->root_scale = {s, s, s};
        fx_transform(h);
        MtxCopy34(h->root_modelview, v->target_matrix);
        draw_disc(*v, m);
        draw_strands(*v, m);
        draw_orbs(*v, m);
        draw_swirl(*v, m);
    }
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    advance(h, v);
    v->count += 1;
}

void fx_vortex_schedule(FxVortexPart* v, int32_t frame) {
    if (frame < 20) return;
    fx_phase_floor(&v->phase, kFxVortexOrbsHalting);
    if (frame >= 45) fx_phase_floor(&v->phase, kFxVortexWobbling);
    if (frame >= 50) fx_phase_floor(&v->phase, kFxVortexStriking);
    // An exact test, so that a phase already past the strike is not lowered. The line above may
    // have set the striking phase in this same call, so a late first call still gets here.
    if (frame >= 80 && v->phase == kFxVortexStriking) v->phase = kFxVortexTwisting;
    if (frame >= 120) fx_phase_floor(&v->phase, kEffectPhaseFadeLast);
}
