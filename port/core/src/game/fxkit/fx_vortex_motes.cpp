/*
 * Draws motes that circle inwards around a centre, each on its own staggered cycle. Within a tick
 * the points are laid out first, then drawn, then stepped: the draw tests the same levels the
 * layout was made from, so stepping in between would pair a mote with the wrong place and alpha.
 */
#include "port/core/src/game/fxkit/fx_vortex_motes.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr int32_t kHalf = 0x2000;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kFrontBucket = 0;

}  // namespace

void fx_vortex_motes_init(FxVortexMotes* m, const FxVortexMotesLook& look) {
    // Starts are spread evenly over one cycle, all at or below 0, so the motes appear one by one.
    for (int32_t k = 0; k < kFxVortexMotes; ++k) m->level[k] = -(kFull * k / kFxVortexMotes);
    m->step = look.step, m->orbit_step = look.orbit_step, m->spin = look.spin;
    m->radius_min = look.radius_min, m->radius = look.radius;
    m->size_min = look.size_min, m->size = look.size, m->wobble = look.wobble;
    m->rgba = look.rgba;
}

void fx_vortex_motes_points(FxVortexMotes* m, int32_t frame, const Vec& home, FxVortexMoteTick* out) {
    const int32_t alpha_max = m->rgba.a;
    for (int32_t k = 0; k < kFxVortexMotes; ++k) {
        int32_t t = m->level[k];
        if (t <= 0) {
            t = 0;
            // A waiting mote takes the current centre; once under way it keeps that one, even if
            // home moves.
            m->home[k] = home;
        } else if (t > kFull) {
            t = kFull;
        }
        // Runs from 1 at birth to 0 at the end, so the orbit shrinks to radius_min and the mote to
        // size_min.
        const float away = fx_sin16(kFull - t);
        const float r = m->radius_min + away * m->radius;
        const int64_t a = 0x9863 + int64_t{0x2358} * k;
        const int64_t c = int64_t{frame} * m->orbit_step + 0x6356 + int64_t{0x5358} * k;
        const float cos_a = fx_cos16(a);
        const Vec& centre = m->home[k];
        // The sine a quarter turn back is minus the cosine, so x and y trace a circle about z, at
        // a height fixed by the mote's own angle.
        out->position[k] = {centre.x + fx_cos16(c) * cos_a * r, centre.y + fx_sin16(c) * fx_sin16(a - kFull) * r,
                            centre.z + fx_sin16(a) * r};
        out->half_diagonal[k] = (fx_sin16(0x5423 + int64_t{0x5853} * k) * m->wobble + m->size) * away + m->size_min;
        // Fades in over the first half and then stays full; a mote ends by shrinking inwards, not
        // by fading.
        out->alpha[k] = static_cast<uint8_t>(t <= kHalf ? alpha_max * t / kHalf : alpha_max);
    }
}

void fx_vortex_motes_draw(const FxVortexMotes& m, const FxVortexMoteTick& laid, const Mtx view, uint32_t tex,
                          int32_t frame, bool scaled) {
    // A texture gone since the start leaves the motes queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(tex), kBlendAdd);
    const int32_t alpha_max = m.rgba.a;
    const int64_t base = int64_t{frame} * m.spin - 0x2000;
    for (int32_t k = 0; k < kFxVortexMotes; ++k) {
        if (m.level[k] < 1 || m.level[k] >= kFull) continue;
        const int32_t a = laid.alpha[k];
        FxRgba colour = {m.rgba.r, m.rgba.g, m.rgba.b, laid.alpha[k]};
        // Tints the colour down with the alpha: a red of 200 at alpha 64 of 128 becomes 100.
        if (scaled) {
            colour.r = static_cast<uint8_t>(fx_div(m.rgba.r * a, alpha_max));
            colour.g = static_cast<uint8_t>(fx_div(m.rgba.g * a, alpha_max));
            colour.b = static_cast<uint8_t>(fx_div(m.rgba.b * a, alpha_max));
        }
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&laid.position[k], view, &c, &depth);
        fx_sprite_corners(&q, c, laid.half_diagonal[k], base + int64_t{0x20A0} * k - int64_t{0x18F0} * (k / 3));
        fx_host().prim_add(&q, kFrontBucket);
    }
}

void fx_vortex_motes_step(FxVortexMotes* m, const Vec& home) {
    for (int32_t k = 0; k < kFxVortexMotes; ++k) {
        m->level[k] += m->step;
        if (m->level[k] >= kFull) {
            // Keeps the overshoot, so the stagger between motes survives each restart.
            m->level[k] -= kFull;
            m->home[k] = home;
        }
    }
}
