/*
 * Turns the life counters of rings and flecks into positions, sizes and alphas, queues them for
 * drawing, then advances the counters, so a tick shows the state the one before it left. The place
 * functions fill a scratch area on the stack that the draw functions read. Rings are placed in a
 * frame whose y axis runs from source to destination, flecks directly in world space. The caller
 * raises the phase to start the flecks and later to let everything run out; the update itself sets
 * the ended phase.
 */
#include "port/core/src/game/fxkit/fx_wave_shot.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kWaveRun = 0x8000;
constexpr int32_t kFar = 0x5000;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kCirclePoints = 33;
constexpr int32_t kSegments = kCirclePoints - 1;
constexpr int32_t kOutlineStrips = 11;
constexpr float kInnerSample = 0.7f, kOuterSample = 1.3f;
// An untextured line strip of four vertices with a colour each: the quad's layout with another kind.
constexpr uint32_t kLineStripColoursTag = 0x00082358;

// Point k's fixed direction on a sphere, and its size angle.
Vec direction(int32_t k) {
    // Depends on the index alone, so a ring or fleck keeps its direction from tick to tick without
    // storing it. The lean is minus the cosine of phi, which gives the vector length one.
    const int64_t theta = 0x2356 + int64_t{0x5358} * k, phi = 0x9863 + int64_t{0x2358} * k;
    const float lean = fx_sin16(phi - 0x4000);
    return {fx_sin16(theta) * lean, fx_sin16(phi), fx_cos16(theta) * lean};
}
float size_wave(int32_t k) { return fx_sin16(0x5423 + int64_t{0x5853} * k); }
int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// Holds the peak through the first half of the stage, then falls linearly to zero at 0x4000. With
// a peak of 128, 0x2000 still gives 128 and 0x3000 gives 64.
uint8_t fading(int32_t e, uint8_t peak) { return e <= 0x1FFF ? peak : static_cast<uint8_t>(((kFull - e) * peak) >> 13); }

struct Wave {
    Vec at;
    float ra, rb;
    uint8_t alpha[3];  // band inner edge, band outer edge, outline
};

struct Fleck {
    Vec at;
    float size;
    uint8_t alpha;
};

struct Scratch {
    Wave wave[kFxWaves];
    Fleck fleck[kFxFlecks];
};

void place_waves(const FxWaveShotPart& p, float length, Scratch* s) {
    for (int32_t k = 0; k < kFxWaves; ++k) {
        const int32_t w = p.wave_life[k];
        // Splits one life into two stages of 0x4000: e1 is the way along the line, e2 the burst. A
        // life of 0x6000 gives e1 = 0x4000 and e2 = 0x2000. A negative life gives zero for both.
        const int32_t e1 = clamp_life(w), e2 = clamp_life(w - kFull);
        const float j = p.wave_size_jitter * size_wave(k) * static_cast<float>(e1) / kFullF;
        Wave& out = s->wave[k];
        if (w <= kFull - 1) {
            const float f = static_cast<float>(e1) / kFullF;
            // Four times e1 makes one whole sine turn over the run: z is minus the lift at 0x1000,
            // zero at 0x2000, plus the lift at 0x3000 and zero again at the end, where the burst
            // takes over without a jump.
            out.at = {0.0f, length * static_cast<float>(e1) / kFullF, -p.wave_lift * fx_sin16(int64_t{4} * e1)};
            out.ra = p.ring_a_base + p.ring_a_growth * f + j;
            out.rb = p.ring_b_base + p.ring_b_growth * f + j;
        } else {
            const float f = static_cast<float>(e2) / kFullF;
            const Vec d = direction(k);
            const float r = p.wave_burst_radius * f;
            out.at = {r * d.x, length + r * d.y, r * d.z};
            // Starts at 1, so the radii at the first moment of the burst equal those at the end of
            // the line; a start at 0 would make the ring snap smaller.
            const float g = 1.0f + p.ring_spread * f;
            out.ra = p.ring_a_base + p.ring_a_growth * g + j;
            out.rb = p.ring_b_base + p.ring_b_growth * g + j;
        }
        out.alpha[0] = fading(e2, p.ring_a_color.a);
        out.alpha[1] = fading(e2, p.ring_b_color.a);
        out.alpha[2] = fading(e2, p.outline_color.a);
    }
}

void place_flecks(FxWaveShotPart* p, Scratch* s) {
    for (int32_t k = 0; k < kFxFlecks; ++k) {
        int32_t e = 0;
        if (p->fleck_life[k] <= 0) {
            // A fleck not yet running is pinned to the current destination. Once its life is
            // positive the anchor stays put, so a moving target does not drag flecks already in
            // flight.
            p->fleck_anchor[k] = p->dest;
        } else {
            e = p->fleck_life[k] > kFull ? kFull : p->fleck_life[k];
        }
        const Vec d = direction(k);
        // The sine of 0 to 0x4000 climbs from 0 to 1, so a fleck leaves fast and slows towards its
        // full radius.
        const float r = p->fleck_radius * fx_sin16(e);
        const Vec& a = p->fleck_anchor[k];
        s->fleck[k].at = {a.x + r * d.x, a.y + r * d.y, a.z + r * d.z};
        s->fleck[k].size = p->fleck_size_base + fx_sin16(e) * (p->fleck_size_growth + p->fleck_size_jitter * size_wave(k));
        s->fleck[k].alpha = e < 0x2000 ? p->fleck_color.a : static_cast<uint8_t>(((kFull - e) * p->fleck_color.a) >> 13);
    }
}

void draw_waves(const EffectWorkHeader* h, const FxWaveShotPart& p, const Scratch& s) {
    FxQuadTexColours band;
    fx_quad_tex_colours_prepare(&band, kFxCameraSpace, nullptr, kBlendAlpha);
    fx_copy_quad_preset(&band, kBlendAlpha);
    FxQuadColours outline;
    fx_quad_colours_prepare(&outline, kFxCameraSpace, kBlendAdd);
    outline.head.tag = (outline.head.tag & ~kFxQuadColoursTag) | kLineStripColoursTag;
    // Odd ticks turn the circle by 0x400, half of a 0x800 segment, so its corners alternate
    // between two positions.
    const int64_t turn = (p.tick & 1) * 0x400;
    for (int32_t k = 0; k < kFxWaves; ++k) {
        // Skips rings still waiting at zero or below and those parked at 0x8000 after their last
        // run.
        if (p.wave_life[k] < 1 || p.wave_life[k] > kWaveRun - 1) continue;
        const Wave& w = s.wave[k];
        Vec a0[kCirclePoints], a1[kCirclePoints], b0[kCirclePoints], b1[kCirclePoints];
        for (int32_t j = 0; j < kCirclePoints; ++j) {
            const int64_t a = turn + int64_t{0x800} * j;
            const float sa = fx_sin16(a), ca = fx_cos16(a);
            const auto at = [&](float r) { return Vec{w.at.x + sa * r, w.at.y, w.at.z + ca * r}; };
            // Points a1 and b1 are the band's visible edges, a0 and b0 the wider ring its picture
            // is taken from. With radii 10 and 20, the picture between 7 and 26 is squeezed into
            // the band.
            a1[j] = at(w.ra), a0[j] = at(kInnerSample * w.ra), b1[j] = at(w.rb), b0[j] = at(kOuterSample * w.rb);
        }
        const FxRgba inner = {p.ring_a_color.r, p.ring_a_color.g, p.ring_a_color.b, w.alpha[0]};
        const FxRgba outer = {p.ring_b_color.r, p.ring_b_color.g, p.ring_b_color.b, w.alpha[1]};
        for (int n = 0; n < 4; ++n) band.v[n].colour = n < 2 ? inner : outer;
        for (int32_t j = 0; j < kSegments; ++j) {
            const Vec from[4] = {a0[j], a0[j + 1], b0[j + 1], b0[j]};
            // Two transforms share one quad. The first projects the sampling ring, whose corners
            // give the texture coordinates; the second overwrites the positions with the visible
            // ring. It must come last, or the band would be drawn at the sampling ring.
            prim_view_transform(from, h->root_modelview, &band, nullptr);
            Vec seen[4];
            for (int n = 0; n < 4; ++n) seen[n] = {band.v[n].x, band.v[n].y, band.v[n].z};
            fx_quad_screen_uv(&band, seen);
            const Vec at[4] = {a1[j], a1[j + 1], b1[j + 1], b1[j]};
            prim_view_transform(at, h->root_modelview, &band, nullptr);
            fx_host().prim_add(&band, 0);
        }
        const FxRgba line = {p.outline_color.r, p.outline_color.g, p.outline_color.b, w.alpha[2]};
        for (int n = 0; n < 4; ++n) outline.v[n].colour = line;
        for (int32_t n = 0; n < kOutlineStrips; ++n) {
            // Neighbouring strips share an end point. The last one uses points 30, 31, 0 and 1:
            // the remainder closes the circle and keeps index 33 out of an array of 33 points.
            const Vec strip[4] = {b1[3 * n], b1[3 * n + 1], b1[(3 * n + 2) % kSegments], b1[(3 * n + 3) % kSegments]};
            float depth = 0.0f;
            prim_view_transform(strip, h->root_modelview, &outline, &depth);
            fx_host().prim_add(&outline, fx_bucket(depth));
        }
    }
}

void draw_flecks(const EffectWorkHeader* h, const FxWaveShotPart& p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p.fleck_tex), kBlendAdd);
    const int16_t* r = p.fleck_atlas_rect;
    const float w = p.fleck_atlas_size[0], ht = p.fleck_atlas_size[1];
    const float u0 = fx_div(static_cast<float>(r[0]), w), u1 = fx_div(static_cast<float>(r[0] + r[2]), w);
    const float v0 = fx_div(static_cast<float>(r[1]), ht), v1 = fx_div(static_cast<float>(r[1] + r[3]), ht);
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int n = 0; n < 4; ++n) q.corners[n].s = us[n], q.corners[n].t = vs[n];
    for (int32_t k = 0; k < kFxFlecks; ++k) {
        if (p.fleck_life[k] < 1 || p.fleck_life[k] > kFull - 1) continue;
        const Fleck& f = s.fleck[k];
        const FxRgba colour = {p.fleck_color.r, p.fleck_color.g, p.fleck_color.b, f.alpha};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        // Uses the plain view, not the root transform of the rings, because the anchors are
        // already world positions.
        point_view_transform(&f.at, h->view, &c, &depth);
        const int64_t turn = int64_t{p.tick} * p.fleck_spin - 0x2000 + int64_t{0x20A0} * k - int64_t{0x18F0} * (k / 3);
        fx_sprite_corners(&q, c, f.size, turn);
        fx_host().prim_add(&q, fx_bucket(depth, f.size));
    }
}

}  // namespace

void fx_wave_shot_update(EffectWorkHeader* h, FxWaveShotPart* p) {
    p->dest = h->target_point0;
    // The source stops following the actor after the middle fade, while the destination still
    // follows the target.
    if (p->phase <= kEffectPhaseFadeMiddle) p->source = h->actor_point;
    Vec d;
    vec_sub(&p->dest, &p->source, &d);
    const float length = vec_mag(&d);
    h->root_position = p->source;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    fx_beam_aim(&p->source, &p->dest, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    // Must follow the root position, scale and rotation set above and precede the drawing, which
    // reads the resulting matrix.
    fx_transform(h);
    Scratch s;
    const bool flecks = p->phase >= kFxWaveHit;
    place_waves(*p, length, &s);
    if (flecks) place_flecks(p, &s);
    draw_waves(h, *p, s);
    if (flecks) draw_flecks(h, *p, s);
    fx_host().efb_copy(kFxScreenCopyTarget, 0);

    const bool stopping = p->phase == kEffectPhaseFadeLast;
    int32_t waves_done = 0, waves_far = 0;
    for (int32_t& life : p->wave_life) {
        if ((life += p->wave_step) >= kWaveRun) {
            if (!stopping) {
                // Subtracting keeps the overshoot, and with it the spacing between rings: 0x7FF0
                // plus a step of 0x20 restarts at 0x10, not at zero.
                life -= kWaveRun;
            } else {
                // Parked rings are clamped again and recounted every tick, since the counters are
                // local.
                life = kWaveRun;
                ++waves_done;
            }
        }
        if (stopping && life >= kFar) ++waves_far;
    }
    if (!flecks) {
        ++p->tick;
        return;
    }
    if (!stopping) h->hit = 1;
    // The step grows with the tick count, so flecks cycle faster the longer the shot has run.
    const int64_t step = p->fleck_step + int64_t{p->tick} * p->fleck_accel;
    int32_t flecks_done = 0;
    for (int32_t k = 0; k < kFxFlecks; ++k) {
        int32_t& life = p->fleck_life[k];
        // Flecks keep restarting from the current destination until all rings are stopping and at
        // least at 0x5000. After that, those with a negative life are retired unseen and the rest
        // finish their flight and park at 0x4000.
        if (waves_far < kFxWaves) {
            life = fx_angle(life + step);
            if (life >= kFull) life -= kFull, p->fleck_anchor[k] = p->dest;
        } else if (life < 0) {
            life = kFull, ++flecks_done;
        } else {
            life = fx_angle(life + step);
            if (life >= kFull) life = kFull, ++flecks_done;
        }
    }
    ++p->tick;
    // Both sets must be finished in the same tick, which works because parked entries go on being
    // counted. The hit is cleared here along with the phase change.
    if (waves_done == kFxWaves && flecks_done == kFxFlecks) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}
