/*
 * Each update builds all four particle kinds into a stack Scratch from their stored progress,
 * queues them between two screen copies, and then advances the progress. Up to
 * kFxBurstChargeEnding sparks and motes fly inward to the actor's point; afterwards they fly
 * outward from the target's. Streamers and rings are built in every phase, but their progress
 * stands still until kFxBurstImpact. The phase is only read after the init, so the owner has to
 * raise it. The header's root fields are overwritten for the rings.
 */
#include "port/core/src/game/fxkit/fx_head_burst.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

constexpr int32_t kTextures[5] = {45, 40, 1, 45, 36};
constexpr int32_t kFull = 0x4000;
constexpr int32_t kBlendCopy = 0, kBlendAdd = 1, kBlendDim = 2;
constexpr int32_t kTrailPoints = 7;
constexpr int32_t kTrailLag = 768;
constexpr float kUvInnerStretch = 1.3f, kUvOuterStretch = 0.7f;

// A life's step and the old value from which it wraps; the rings hold one step short of the whole.
constexpr int32_t kSparkStep = 1152, kSparkWrap = 15232;
// Each wrap is 0x4000 less its step, here 16384 - 1159 = 15225, so testing the old value against
// the wrap equals testing the new one against the whole. A changed step needs its wrap changed
// with it.
constexpr int32_t kMoteStep = 1159, kMoteWrap = 15225;
constexpr int32_t kStreamerStep = 1152, kStreamerWrap = 15232;
constexpr int32_t kRingStep = 768, kRingWrap = 0x3D00;

constexpr uint8_t kSparkRgb[3] = {0x80, 0x60, 0x30};
constexpr uint8_t kDimRgb[3] = {0x08, 0x10, 0x10};
constexpr uint8_t kMoteRgb[3] = {0x80, 0x80, 0x80};
constexpr uint8_t kStreamerRgb[3] = {0xFF, 0xC0, 0x80};
constexpr FxRgba kRingInner = {0x80, 0x70, 0x60, 0};
constexpr uint8_t kRingOuterRgb[3] = {0xFF, 0xC0, 0xA0};
constexpr int32_t kSparkSpin = 80, kMoteSpin = 256;
constexpr float kMoteFlickerSize = 1.2f, kMoteFlickerAlpha = 0.7f, kCompanionReach = 1.2f;

// p0 is the centre for sparks and motes, p1 the one for streamers. The rest is uninitialised until
// the build functions have run, so they must all precede the draws.
struct Scratch {
    Vec p0, p1;
    Vec spark_v[kFxBurstSparks], spark_w[kFxBurstSparks];
    float spark_size[kFxBurstSparks];
    uint8_t spark_alpha[kFxBurstSparks];
    Vec mote[kFxBurstMotes];
    float mote_size[kFxBurstMotes];
    uint8_t mote_alpha[kFxBurstMotes];
    Vec trail[kFxBurstStreamers][kTrailPoints];
    uint8_t streamer_alpha[kFxBurstStreamers];
    Mtx ring_matrix[kFxBurstRings];
    uint8_t ring_outer_alpha[kFxBurstRings];
};

bool odd(int32_t count) { return (count & 1) != 0; }
float abs_of(float v) { return v < 0.0f ? -v : v; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

void circle(Vec out[kFxBurstCirclePoints], float r) {
    for (int32_t k = 0; k < kFxBurstCirclePoints; ++k) {
        const int64_t t = int64_t{k} * 65536 / 24;
        out[k] = {r * fx_sin16(t), 0.0f, r * fx_sin16(t + 0x4000)};
    }
}

// The direction of particle k's flight, its length `reach`.
Vec flight(int64_t a, int64_t b, float reach) {
    // A quarter turn back from b gives minus its cosine, so the three products form a unit vector
    // times reach, with b as the height angle and a as the heading.
    const float ncb = fx_sin16(b - 0x4000);
    return {fx_sin16(a) * ncb * reach, fx_sin16(b) * reach, fx_sin16(a + 0x4000) * ncb * reach};
}

// Full for the first half, then a straight fall to 0: f = 0x3000 with full = 128 gives 4096 * 128
// >> 13 = 64.
uint8_t tail_alpha(int32_t f, int32_t full) { return static_cast<uint8_t>(f < 0x2000 ? full : ((kFull - f) * full) >> 13); }

void build_sparks(FxHeadBurst* b, const FxHeadBurstSizes& z, Scratch* s) {
    for (int64_t k = 0; k < kFxBurstSparks; ++k) {
        const int64_t a = 9046 + 21336 * k, bb = 39011 + 9048 * k, c = 21539 + 22611 * k;
        int32_t f = b->spark_progress[k];
        // A waiting spark follows the centre; once started it keeps the centre it set out from.
        if (f <= 0) {
            b->spark_pos[k] = s->p0;
            f = 0;
        } else if (f > kFull) {
            f = kFull;
        }
        // While charging, the flight runs backwards and stays tied to the centre, so sparks arrive
        // at it. A waiting spark then has f = 0x4000 and alpha 0.
        if (b->phase <= kFxBurstChargeEnding) {
            b->spark_pos[k] = s->p0;
            f = kFull - f;
        }
        const float sn = fx_sin16(f), reach = z.spark_reach * sn, ncb = fx_sin16(bb - 0x4000);
        s->spark_size[k] = (abs_of(z.spark_size_swing * fx_sin16(c)) + z.spark_size_grow) * sn + z.spark_size_base;
        s->spark_v[k] = plus(b->spark_pos[k], flight(a, bb, reach));
        // The companion keeps the spark's height angle but heads 18515, about 102 degrees, further
        // round. The two offsets differ by 49152, three quarters of a turn, so the z term is the
        // cosine of the x term's angle.
        const Vec companion = {fx_sin16(a + 18515) * ncb * reach, fx_sin16(bb) * reach,
                               fx_sin16(a - 30637) * ncb * reach};
        s->spark_w[k] = {b->spark_pos[k].x + kCompanionReach * companion.x,
                         b->spark_pos[k].y + kCompanionReach * companion.y,
                         b->spark_pos[k].z + kCompanionReach * companion.z};
        s->spark_alpha[k] = tail_alpha(f, 24);
    }
}

void build_motes(FxHeadBurst* b, const FxHeadBurstSizes& z, Scratch* s) {
    for (int64_t k = 0; k < kFxBurstMotes; ++k) {
        const int64_t a = 9046 + 21336 * k, bb = 39011 + 9048 * k, c = 21539 + 22611 * k;
        int32_t f = b->mote_progress[k];
        if (f > kFull) {
            f = kFull;
        } else if (f <= 0) {
            b->mote_pos[k] = s->p0;
            f = 0;
        }
        if (b->phase <= kFxBurstChargeEnding) {
            b->mote_pos[k] = s->p0;
            f = kFull - f;
        }
        const float sn = fx_sin16(f);
        s->mote[k] = plus(b->mote_pos[k], flight(a, bb, z.mote_reach * sn + z.mote_reach_base));
        float size = (z.mote_size_swing * fx_sin16(c) + z.mote_size_offset) * sn + z.mote_size_base;
        uint8_t alpha = tail_alpha(f, 128);
        // Every second update the motes are 1.2 times as large and dimmer, 128 becoming 89, which
        // makes them flicker.
        if (odd(b->count)) {
            size *= kMoteFlickerSize;
            alpha = static_cast<uint8_t>(fx_trunc(static_cast<float>(alpha) * kMoteFlickerAlpha));
        }
        s->mote_size[k] = size;
        s->mote_alpha[k] = alpha;
    }
}

int32_t wrap32(int64_t v) { return fx_angle(v); }

void build_streamers(const FxHeadBurst& b, const FxHeadBurstSizes& z, Scratch* s) {
    for (int32_t j = 0; j < kFxBurstStreamers; ++j) {
        const int32_t n = b.streamer_progress[j];
        // The number of wraps enters all three seeds, so a streamer takes a new course on each
        // repeat but holds it within one flight.
        const int64_t q = b.streamer_wraps[j];
        const int32_t dd = wrap32(30819 * q + 22627 * int64_t{j});
        const int32_t cv = wrap32(31062 * q + 9046 * int64_t{j});
        const int32_t fb = wrap32(30243 * q + 21539 * int64_t{j});
        const int32_t dm = dd % 65536;
        // Away from straight up and down.
        const bool steep = dm < 0x1001 || (dm >= 0x7001 && dm <= 0x8FFF);
        // u is measured from the vertical, so courses near 0 or 0x8000 are pushed aside. On the
        // first flight of j = 3, dd = 67881 leaves 2345, which is steep, and cv = 27138 adds 27138
        // % 12288 = 2562.
        const int64_t e = steep ? int64_t{dd} + cv % 12288 : int64_t{dd};
        const float sign = (j & 1) != 0 ? -1.0f : 1.0f;
        for (int32_t i = 0; i < kTrailPoints; ++i) {
            // Point i stands where the tip was 768 * i of progress earlier. Clamping keeps points
            // that have not set out on the centre.
            int64_t m = int64_t{n} - int64_t{kTrailLag} * i;
            m = m < 0 ? 0 : (m > kFull ? kFull : m);
            // The bends depend on the seeds and m, not on the update count, so the tail retraces
            // the tip's path. Over a flight the 32 * m terms make 8 small turns and the 6 * m
            // terms one and a half wide ones; odd streamers bend the opposite way.
            const int64_t t0 = fx_trunc(336.0f * fx_sin16(fb + 32 * m) * sign);
            const int64_t t1 = fx_trunc(1536.0f * fx_sin16(fb + 6 * m + 0x4000) * sign);
            const int64_t t2 = fx_trunc(336.0f * fx_sin16(fb + 32 * m + 0x4000) * sign);
            const int64_t t3 = fx_trunc(1792.0f * fx_sin16(fb + 6 * m) * sign);
            const int64_t u = e + t0 + t3, an = int64_t{cv} + t1 + t2;
            const float r = z.streamer_radius * static_cast<float>(m) / 16384.0f;
            s->trail[j][i] = plus(s->p1, {fx_sin16(an) * fx_sin16(u) * r, fx_sin16(u + 0x4000) * r,
                                          fx_sin16(an + 0x4000) * fx_sin16(u) * r});
        }
        const int32_t left = n > kFull ? 0 : kFull - n;
        s->streamer_alpha[j] = static_cast<uint8_t>(n < 0x3000 ? 96 : left * 96 / 4096);
    }
}

void build_rings(EffectWorkHeader* h, FxHeadBurst* b, Scratch* s) {
    for (int64_t j = 0; j < kFxBurstRings; ++j) {
        int32_t c = b->ring_progress[j];
        if (c <= 0) {
            b->ring_centre[j] = b->head;
            c = 0;
        } else if (c > kFull) {
            c = kFull;
        }
        h->root_rotation[0] = fx_angle(22627 + 9048 * j);
        h->root_rotation[1] = fx_angle(9046 + 21336 * j);
        h->root_rotation[2] = 0;
        h->root_position = b->ring_centre[j];
        const float scale = static_cast<float>(c) / 16384.0f;
        h->root_scale = {scale, scale, scale};
        fx_transform(h);
        // The next ring reuses the header's root fields, so the matrix has to be saved before the
        // loop goes on.
        std::memcpy(s->ring_matrix[j], h->root_modelview, sizeof(Mtx));
        // Alpha climbs to 128 in the first quarter and falls in the last: c = 0x800 and c = 0x3800
        // both give 64.
        s->ring_outer_alpha[j] = static_cast<uint8_t>(c < 0x1000 ? c >> 5 : (c < 0x3000 ? 128 : ((kFull - c) * 128) >> 12));
    }
}

// A camera-facing square about world point p, queued by its depth less its half-size.
void add_square(GfxQuadTex* q, const EffectWorkHeader& h, const Vec& p, float half, int64_t turn,
                const uint8_t rgb[3], uint8_t alpha) {
    const FxRgba colour = {rgb[0], rgb[1], rgb[2], alpha};
    std::memcpy(&q->colour, &colour, sizeof colour);
    Vec v;
    float z = 0.0f;
    point_view_transform(&p, h.view, &v, &z);
    fx_sprite_corners(q, v, half, turn);
    fx_host().prim_add(q, fx_bucket(z, half));
}

void draw_sparks(const EffectWorkHeader& h, const FxHeadBurst& b, const Scratch& s) {
    GfxQuadTex bright, dim;
    const void* tex = fx_texture(b.tex[1]);
    fx_quad_tex_prepare(&bright, kFxCameraSpace, tex, kBlendAdd);
    fx_quad_tex_prepare(&dim, kFxCameraSpace, tex, kBlendDim);
    for (int32_t k = 0; k < kFxBurstSparks; ++k) {
        if (!fx_sprite_alive(b.spark_progress[k])) continue;
        const int64_t turn = fx_sprite_set_turn(int64_t{kSparkSpin} * b.count, k);
        add_square(&bright, h, s.spark_v[k], s.spark_size[k], turn, kSparkRgb, s.spark_alpha[k]);
        if (k & 1) add_square(&dim, h, s.spark_w[k], s.spark_size[k], turn, kDimRgb, s.spark_alpha[k]);
    }
}

void draw_motes(const EffectWorkHeader& h, const FxHeadBurst& b, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(b.tex[3]), kBlendAdd);
    // One cell of the sheet.
    constexpr float kU[4] = {0.75f, 1.0f, 1.0f, 0.75f}, kV[4] = {0.0f, 0.0f, 0.5f, 0.5f};
    for (int n = 0; n < 4; ++n) q.corners[n].s = kU[n], q.corners[n].t = kV[n];
    for (int32_t k = 0; k < kFxBurstMotes; ++k) {
        if (!fx_sprite_alive(b.mote_progress[k])) continue;
        add_square(&q, h, s.mote[k], s.mote_size[k], fx_sprite_set_turn(int64_t{kMoteSpin} * b.count, k), kMoteRgb,
                   s.mote_alpha[k]);
    }
}

void draw_streamers(const EffectWorkHeader& h, const FxHeadBurst& b, const FxHeadBurstSizes& z, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(b.tex[4]), kBlendAdd);
    const float w = odd(b.count) ? z.streamer_width_odd : z.streamer_width_even;
    for (int32_t j = 0; j < kFxBurstStreamers; ++j) {
        const FxRgba colour = {kStreamerRgb[0], kStreamerRgb[1], kStreamerRgb[2], s.streamer_alpha[j]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        for (int32_t seg = 0; seg + 1 < kTrailPoints; ++seg) {
            // v grows by a quarter per segment, so two neighbours agree at their seam and the tail
            // ends at 1.5.
            const float v0 = static_cast<float>(seg) / 4.0f, v1 = static_cast<float>(seg + 1) / 4.0f;
            const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vs[4] = {v0, v0, v1, v1};
            Vec p0, p1;
            float depths[2] = {0.0f, 0.0f};
            point_view_transform(&s.trail[j][seg], h.view, &p0, &depths[0]);
            point_view_transform(&s.trail[j][seg + 1], h.view, &p1, &depths[1]);
            Vec corners[4];
            fx_beam_quad(corners, p0, p1, depths, w, w);
            for (int n = 0; n < 4; ++n) {
                q.corners[n].s = us[n], q.corners[n].t = vs[n];
                q.corners[n].x = corners[n].x, q.corners[n].y = corners[n].y, q.corners[n].z = corners[n].z;
            }
            fx_host().prim_add(&q, fx_bucket(depths[0]));
        }
    }
}

void draw_rings(const FxHeadBurst& b, const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, kBlendCopy);
    fx_copy_quad_preset(&q, kBlendCopy);
    q.v[0].colour = q.v[1].colour = kRingInner;
    for (int32_t j = 0; j < kFxBurstRings; ++j) {
        if (!fx_sprite_alive(b.ring_progress[j])) continue;
        q.v[2].colour = q.v[3].colour = {kRingOuterRgb[0], kRingOuterRgb[1], kRingOuterRgb[2], s.ring_outer_alpha[j]};
        for (int32_t m = 0; m + 1 < kFxBurstCirclePoints; ++m) {
            // The looked-up band is crossed against the drawn one, its inner circle stretched by
            // 1.3 and its outer shrunk to 0.7. These points only give texture coordinates; the
            // drawn band's positions are written afterwards.
            const Vec looked[4] = {b.ring_uv_inner[m], b.ring_uv_inner[m + 1], b.ring_uv_outer[m + 1],
                                   b.ring_uv_outer[m]};
            Vec seen[4];
            for (int n = 0; n < 4; ++n) {
                float unused = 0.0f;
                point_view_transform(&looked[n], s.ring_matrix[j], &seen[n], &unused);
            }
            fx_quad_screen_uv(&q, seen);
            const Vec band[4] = {b.ring_inner[m], b.ring_inner[m + 1], b.ring_outer[m + 1], b.ring_outer[m]};
            float depth = 0.0f;
            prim_view_transform(band, s.ring_matrix[j], &q, &depth);
            fx_host().prim_add(&q, 0);
        }
    }
}

// A life that wraps back by `wrap` once its old value reached it, or stops at the whole.
void run_life(int32_t* life, int32_t step, int32_t wrap, bool again, Vec* pos, const Vec& at) {
    // The overshoot is kept on a wrap: 15500 with the sparks' step of 1152 becomes 15500 - 15232 =
    // 268, the same as 16652 - 16384.
    const int32_t old = *life;
    *life = old + step;
    if (old < wrap) return;
    if (!again) {
        *life = kFull;
        return;
    }
    *life = old - wrap;
    *pos = at;
}

void advance(EffectWorkHeader* h, FxHeadBurst* b, const Scratch& s) {
    const int32_t p = b->phase;
    // Lives do not repeat while the charge ends or once the effect runs out. Sparks parked at
    // 0x4000 by the charge's end start again after it, at 16384 - 15232 = 1152 and from the new
    // centre.
    const bool again = p != kFxBurstChargeEnding && p < kFxBurstRunningOut;
    for (int32_t k = 0; k < kFxBurstSparks; ++k) run_life(&b->spark_progress[k], kSparkStep, kSparkWrap, again, &b->spark_pos[k], s.p0);
    for (int32_t k = 0; k < kFxBurstMotes; ++k) run_life(&b->mote_progress[k], kMoteStep, kMoteWrap, again, &b->mote_pos[k], s.p0);
    // Returning here keeps the streamers' and rings' negative starts intact, so their waits count
    // from the impact: at 768 an update, ring 1 turns positive after 3.
    if (p < kFxBurstImpact) return;
    for (int32_t k = 0; k < kFxBurstStreamers; ++k) {
        int32_t& n = b->streamer_progress[k];
        if (p < kFxBurstRunningOut) {
            const int32_t old = n;
            n += kStreamerStep;
            if (old >= kStreamerWrap) n = old - kStreamerWrap, b->streamer_wraps[k] += 1;
        } else {
            // Limiting the old value to the wrap makes the sum stop at exactly 0x4000, since 15232
            // + 1152 = 16384.
            n = (n < kStreamerWrap ? n : kStreamerWrap) + kStreamerStep;
        }
    }
    for (int32_t j = 0; j < kFxBurstRings; ++j) {
        int32_t& c = b->ring_progress[j];
        if (p <= kEffectPhaseFadeMiddle) {
            const int32_t old = c;
            c += kRingStep;
            if (old >= kRingWrap) c = old - kRingWrap, b->ring_centre[j] = b->head;
            // The header's hit flag is set on every update from the impact through
            // kEffectPhaseFadeMiddle, not just once.
            h->hit = 1;
        } else {
            c = (c < kRingWrap ? c : kRingWrap) + kRingStep;
        }
    }
}

}  // namespace

// Returns what fx_textures_take reports and sets up the rest regardless. No particle position is
// needed, as progress of 0 or less makes the first build set it, but anchor1 is not filled here
// and the update reads it while charging.
int fx_head_burst_init(FxHeadBurst* b, const FxHeadBurstSizes& z) {
    const int all = fx_textures_take(b->tex, kTextures, 5);
    b->count = 0;
    b->phase = kFxBurstCharging;
    for (int32_t k = 0; k < kFxBurstStreamers; ++k) b->streamer_progress[k] = -256 * k, b->streamer_wraps[k] = 0;
    for (int32_t j = 0; j < kFxBurstRings; ++j) b->ring_progress[j] = -2048 * j;
    // The starts are spread evenly over one whole flight, so the stream has no gaps once it
    // repeats.
    for (int32_t k = 0; k < kFxBurstSparks; ++k) b->spark_progress[k] = -(kFull * k / kFxBurstSparks);
    for (int32_t k = 0; k < kFxBurstMotes; ++k) b->mote_progress[k] = -128 * k;
    circle(b->ring_inner, z.ring_inner);
    circle(b->ring_outer, z.ring_outer);
    circle(b->ring_uv_inner, z.ring_inner * kUvInnerStretch);
    circle(b->ring_uv_outer, z.ring_outer * kUvOuterStretch);
    return all;
}

void fx_head_burst_update(EffectWorkHeader* h, FxHeadBurst* b, const FxHeadBurstSizes& z) {
    b->anchor = h->actor_point;
    b->head = h->target_point0;
    Scratch s;
    if (b->phase <= kFxBurstChargeEnding) {
        s.p0 = b->anchor, s.p1 = b->anchor1;
    } else {
        s.p0 = s.p1 = b->head;
    }
    const FxHost& host = fx_host();
    host.efb_copy(kFxScreenCopyTarget, -1);
    build_sparks(b, z, &s);
    build_motes(b, z, &s);
    build_streamers(*b, z, &s);
    build_rings(h, b, &s);
    draw_sparks(*h, *b, s);
    draw_motes(*h, *b, s);
    draw_streamers(*h, *b, z, s);
    draw_rings(*b, s);
    host.efb_copy(kFxScreenCopyTarget, 0);
    // The draws test the same progress the builds used, so advancing has to come after them;
    // earlier, a particle could be judged by one life and drawn with the values of another.
    advance(h, b, s);
    b->count += 1;
}
