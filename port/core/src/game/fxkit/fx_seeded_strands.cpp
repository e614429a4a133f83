/*
 * Turns an element's index and restart count into repeatable directions, and draws strings of
 * points as beams. The seed from fx_seed feeds fx_strand_offset, fx_strand_alpha gives the kind of
 * value a set's `alphas` holds, and fx_strands_draw only reads the set, with no state kept between
 * calls.
 */
#include "port/core/src/game/fxkit/fx_seeded_strands.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kLifeFull = 0x4000, kFadeFrom = 0x3000;
constexpr int32_t kStrandBlend = 1;

}  // namespace

FxSeed fx_seed(int32_t wraps, int32_t index) {
    const int64_t w = wraps, n = index;
    const int64_t a1 = 30819 * w + 22627 * n, a2 = 31062 * w + 9046 * n, a3 = 30243 * w + 21539 * n;
    // The remainder keeps a1's sign, and a2 is taken modulo 0x3000 as it stands.
    const int64_t m = a1 % 0x10000;
    // For wraps 0 and index 3, a1 is 67881 and m is 2345, near the pole, so a2 % 0x3000 = 2562 is
    // added and the polar angle becomes 70443, or 4907 once wrapped.
    const bool near_pole = m <= 0x1000 || (m >= 0x7001 && m <= 0x8FFF);
    return {near_pole ? a1 + a2 % 0x3000 : a1, a2, a3};
}

Vec fx_strand_offset(const FxSeed& seed, bool odd, int32_t ramp, float r) {
    const int64_t t = ramp, sign = odd ? -1 : 1;
    // The two wobbles, one slow and wide, one fast and narrow, depend on the ramp alone for a
    // given seed, so points at the same ramp share a direction.
    const int64_t pa = fx_trunc(1792.0f * fx_sin16(seed.wobble + 6 * t));
    const int64_t pb = fx_trunc(336.0f * fx_sin16(seed.wobble + 32 * t));
    const int64_t qa = fx_trunc(1536.0f * fx_cos16(seed.wobble + 6 * t));
    const int64_t qb = fx_trunc(336.0f * fx_cos16(seed.wobble + 32 * t));
    const int64_t theta = seed.polar + sign * (pa + pb), phi = seed.azimuth + sign * (qa + qb);
    return {fx_sin16(phi) * fx_sin16(theta) * r, fx_cos16(theta) * r, fx_cos16(phi) * fx_sin16(theta) * r};
}

uint8_t fx_strand_alpha(int32_t progress, uint8_t full) {
    // Progress must not pass 0x4000, where the difference turns negative; at 0x3800 a full alpha
    // of 128 gives 2048 * 128 / 4096 = 64.
    return static_cast<uint8_t>(progress < kFadeFrom ? full : (kLifeFull - progress) * full / 4096);
}

void fx_strands_draw(const FxStrandSet& set, const Mtx view) {
    GfxQuadTex q;
    // A texture gone since the start leaves the strands queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(set.tex), kStrandBlend);
    for (int32_t k = 0; k < set.strands; ++k) {
        const FxRgba colour = {set.colour.r, set.colour.g, set.colour.b, set.alphas[k]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        const Vec* points = set.points + k * set.points_each;
        // A strand of n points has n - 1 segments, so one with fewer than two draws nothing.
        for (int32_t i = 0; i + 1 < set.points_each; ++i) {
            float depths[2] = {0.0f, 0.0f};
            Vec a, b;
            point_view_transform(&points[i], view, &a, &depths[0]);
            point_view_transform(&points[i + 1], view, &b, &depths[1]);
            Vec corners[4];
            fx_beam_quad(corners, a, b, depths, set.width, set.width);
            const float top = static_cast<float>(i) / 4.0f, bottom = static_cast<float>(i + 1) / 4.0f;
            const float s[4] = {0.0f, 1.0f, 1.0f, 0.0f}, t[4] = {top, top, bottom, bottom};
            for (int n = 0; n < 4; ++n) {
                q.corners[n].s = s[n], q.corners[n].t = t[n];
                q.corners[n].x = corners[n].x, q.corners[n].y = corners[n].y, q.corners[n].z = corners[n].z;
            }
            fx_host().prim_add(&q, fx_bucket(depths[0]));
        }
    }
}
