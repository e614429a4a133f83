/*
 * Computes and queues the geometry of an orb's lens, its wisps and a set of sheet-cut sprites. The
 * lens and the wisps work in two steps: a place function fills a shape with points, and a draw
 * function turns that shape into quads, so a shape must be placed before it is drawn. Lives, fades
 * and growth run on a scale where 0x4000 is one, while angles count 0x10000 to the turn. The state
 * lies with the caller, and nothing here advances a life or a cycle.
 */
#include "port/core/src/game/fxkit/fx_orb_lens.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_element_hash.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kInvFull = 1.0f / 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr float kWispPointWidth = 4.0f;
constexpr float kOddWispWidth = 0.3f;

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }

}  // namespace

// Entries 0 to 8 hold the full value, and the rest drop by an eighth each until entry 16 is zero.
// With full 96 and fade 0x2000, entry 12 is 96 - 4 * 96 / 8 = 48, halved by the fade to 24.
void fx_lens_alphas(uint8_t alphas[kFxLensAlphas], uint8_t full, int32_t fade) {
    for (int32_t k = 0; k < kFxLensAlphas; ++k) {
        const int32_t a = k <= 7 ? full : full - (k - 8) * full / 8;
        alphas[k] = static_cast<uint8_t>(a * fade / kFull);
    }
}

void fx_lens_rings_place(FxLensShape* s, float draw, float sample, const float twist[kFxLensRings]) {
    for (int32_t j = 0; j < kFxLensRings; ++j) {
        const float share = static_cast<float>(j + 1);
        for (int32_t p = 0; p < kFxLensPoints; ++p) {
            // Thirty-two steps of 0x800 make one whole turn, so point 32 falls on point 0 again
            // and closes the ring without a special case in the drawing.
            const int32_t t = p * 0x800;
            const int32_t w = fx_trunc(static_cast<float>(t) + twist[j]);
            s->draw_x[j][p] = fx_cos16(t) * draw * share / 16.0f;
            s->draw_y[j][p] = fx_sin16(t) * draw * share / 16.0f;
            s->sample_x[j][p] = fx_cos16(w) * sample * share / 16.0f;
            s->sample_y[j][p] = fx_sin16(w) * sample * share / 16.0f;
        }
    }
}

void fx_lens_draw(FxQuadTexColours* q, const Vec& c, const FxLensShape& s, const uint8_t rgb[3],
                  const uint8_t alphas[kFxLensAlphas], int32_t bucket) {
    auto quad = [&](const int32_t ring[4], const int32_t point[4], const uint8_t alpha[4]) {
        Vec sample[4], at[4];
        for (int n = 0; n < 4; ++n) {
            q->v[n].colour = {rgb[0], rgb[1], rgb[2], alpha[n]};
            // A negative ring stands for the centre, which is both sampled and drawn in place, so
            // the twist never moves the middle of the lens.
            if (ring[n] < 0) {
                sample[n] = at[n] = c;
                continue;
            }
            sample[n] = {c.x + s.sample_x[ring[n]][point[n]], c.y + s.sample_y[ring[n]][point[n]], c.z};
            at[n] = {c.x + s.draw_x[ring[n]][point[n]], c.y + s.draw_y[ring[n]][point[n]], c.z};
        }
        fx_quad_screen_uv(q, sample);
        // The positions go in after the texture coordinates are taken from the sample points. This
        // difference between the two sets of points is what bends the picture.
        for (int n = 0; n < 4; ++n) q->v[n].x = at[n].x, q->v[n].y = at[n].y, q->v[n].z = at[n].z;
        fx_host().prim_add(q, bucket);
    };
    // The disc inside ring 0 is a fan in which one quad spans two steps, centre, p, p + 1 and p +
    // 2, so 16 quads close it.
    for (int32_t p = 0; p + 2 < kFxLensPoints; p += 2) {
        const int32_t ring[4] = {-1, 0, 0, 0}, point[4] = {0, p, p + 1, p + 2};
        const uint8_t alpha[4] = {alphas[0], alphas[1], alphas[1], alphas[1]};
        quad(ring, point, alpha);
    }
    // Ring j takes alpha j + 1 because entry 0 belongs to the centre. The outer edge of the last
    // band thus uses entry 16, which fx_lens_alphas leaves at zero.
    for (int32_t j = 1; j < kFxLensRings; ++j) {
        for (int32_t p = 0; p + 1 < kFxLensPoints; ++p) {
            const int32_t ring[4] = {j - 1, j - 1, j, j}, point[4] = {p, p + 1, p + 1, p};
            const uint8_t alpha[4] = {alphas[j], alphas[j], alphas[j + 1], alphas[j + 1]};
            quad(ring, point, alpha);
        }
    }
}

void fx_wisps_place(const FxWisps& w, int32_t orb_size, int32_t size_unit, const Vec& base, const Vec& dir,
                    int32_t grow, FxWispShape* s) {
    const float reach = fx_div(static_cast<float>(orb_size) * w.reach, static_cast<float>(size_unit));
    const float g = static_cast<float>(grow) * kInvFull;
    const Vec o = {dir.x * g, dir.y * g, dir.z * g};
    for (int32_t i = 0; i < kFxWisps; ++i) {
        const int32_t life = w.life[i];
        const FxElementHash h = fx_trail_hash(w.cycle[i], i);
        const int32_t m = fx_off_poles(h);
        for (int32_t k = 0; k < kFxWispPoints; ++k) {
            // Point 0 leads and the others follow point_step apart on the same path. With life
            // 4096 and a step of 768, point 5 is at 256 and point 6, at -512, is held at 0, which
            // is the orb's tip.
            const int32_t gk = clamp_full(life - k * w.point_step);
            int32_t c0 = fx_trunc(1536.0f * fx_cos16(int64_t{h.r} + 6 * gk));
            int32_t c1 = fx_trunc(336.0f * fx_sin16(int64_t{h.r} + 32 * gk));
            int32_t c2 = fx_trunc(336.0f * fx_cos16(int64_t{h.r} + 32 * gk));
            int32_t c3 = fx_trunc(1792.0f * fx_sin16(int64_t{h.r} + 6 * gk));
            // Odd wisps curl the opposite way, as all four angle offsets change sign.
            if ((i & 1) != 0) c0 = -c0, c1 = -c1, c2 = -c2, c3 = -c3;
            const int64_t phi = int64_t{m} + c1 + c3, theta = int64_t{h.l} + c0 + c2;
            const float radius = static_cast<float>(gk) * reach * kInvFull;
            s->point[i][k] = {base.x + (o.x + radius * (fx_sin16(theta) * fx_sin16(phi))),
                              base.y + (o.y + radius * fx_cos16(phi)),
                              base.z + (o.z + radius * (fx_cos16(theta) * fx_sin16(phi)))};
            s->point_width[i][k] = kWispPointWidth;
        }
        // The alpha holds until 0x3000 and then falls in a line: at 0x3800 the remaining 0x800
        // shifted by 12 gives half of alpha_max, and at 0x4000 it gives none.
        s->alpha[i] = life < 0x3000 ? w.alpha_max : static_cast<uint8_t>(((kFull - life) * w.alpha_max) >> 12);
    }
}

void fx_wisps_draw(const Mtx view, uint32_t tex, const FxWisps& w, const FxWispShape& s, int32_t tick,
                   const int32_t* bucket) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(tex), kBlendAdd);
    const float width = (tick & 1) != 0 ? w.width * kOddWispWidth : w.width;
    for (int32_t i = 0; i < kFxWisps; ++i) {
        const FxRgba colour = {w.colour[0], w.colour[1], w.colour[2], s.alpha[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        for (int32_t k = 0; k + 1 < kFxWispPoints; ++k) {
            Vec a, b;
            float pair[2] = {0.0f, 0.0f};
            point_view_transform(&s.point[i][k], view, &a, &pair[0]);
            point_view_transform(&s.point[i][k + 1], view, &b, &pair[1]);
            Vec corners[4];
            fx_beam_quad(corners, a, b, pair, width, width);
            const float v0 = static_cast<float>(k) / 4.0f, v1 = static_cast<float>(k + 1) / 4.0f;
            const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, v[4] = {v0, v0, v1, v1};
            for (int n = 0; n < 4; ++n) {
                q.corners[n].s = u[n], q.corners[n].t = v[n];
                q.corners[n].x = corners[n].x, q.corners[n].y = corners[n].y, q.corners[n].z = corners[n].z;
            }
            fx_host().prim_add(&q, bucket != nullptr ? *bucket : fx_bucket(pair[0]));
        }
    }
}

void fx_sprite_cells_draw(const Mtx view, uint32_t tex, int32_t blend, const FxSpriteCells& set, const int32_t* life,
                          int32_t count, const Vec* pos, const float* size, const uint8_t* alpha, int32_t tick) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(tex), blend);
    for (int32_t i = 0; i < count; ++i) {
        // Zero and below is a sprite still waiting and 0x4000 is a finished one; neither is drawn.
        if (life[i] < 1 || life[i] > kFull - 1) continue;
        // The table has four columns, so cells_across may be 4 at most. At zero or below, sprites
        // 0 to 2 take their own column and the later ones share column 3.
        const int32_t col = set.cells_across > 0 ? i % set.cells_across : (i < 4 ? i : 3);
        const float l = set.cells[col], t = set.cells[4 + col], wc = set.cells[8 + col], hc = set.cells[12 + col];
        const float u0 = l / set.sheet_width, u1 = (l + wc) / set.sheet_width;
        const float v0 = t / set.sheet_height, v1 = (t + hc) / set.sheet_height;
        const float u[4] = {u0, u1, u1, u0}, v[4] = {v0, v0, v1, v1};
        for (int n = 0; n < 4; ++n) q.corners[n].s = u[n], q.corners[n].t = v[n];
        const FxRgba colour = {set.colour[0], set.colour[1], set.colour[2], alpha[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&pos[i], view, &c, &depth);
        // The 64-bit product keeps a long-running tick times spin from overflowing before the
        // angle is reduced.
        const int64_t theta = int64_t{tick} * set.spin + int64_t{8352} * i - int64_t{6384} * (i / 3);
        fx_sprite_corners(&q, c, size[i], theta - 0x2000);
        fx_host().prim_add(&q, fx_bucket(depth, size[i]));
    }
}
