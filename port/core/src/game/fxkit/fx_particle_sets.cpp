/*
 * Turns a caller's parallel arrays into camera-space quads and queues them with the host. Both
 * functions prepare their quad records once, then walk the elements, skip those whose life is out
 * of range and rewrite the fields that differ from one element to the next. The arrays are read
 * and not changed, so ageing and movement are the caller's work.
 */
#include "port/core/src/game/fxkit/fx_particle_sets.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBlendSubtract = 2;
constexpr float kTailNarrowing = 0.7f;
constexpr float kGlowGrowth = 1.5f;

// Zero and negative counters are elements not yet started, and 0x4000 and above are finished ones.
bool shown(int32_t v) { return v >= 1 && v <= 0x3FFF; }

// Scales a colour channel by the current alpha over the full one: channel 100 at 64 of 128 gives
// 50. A g above full can pass 255 and wrap in the byte; a full of 0 gives 0 instead of dividing by
// it.
uint8_t glow_channel(uint8_t channel, uint8_t g, uint8_t full) {
    return full == 0 ? 0 : static_cast<uint8_t>(uint32_t{channel} * g / full);
}

}  // namespace

void fx_streak_set_draw(const Mtx view, const FxStreakSet& set) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(set.tex), kBlendAdd);
    const float ul = set.rect[0] / set.tex_size[0], vt = set.rect[1] / set.tex_size[1];
    const float ur = (set.rect[0] + set.rect[2]) / set.tex_size[0], vb = (set.rect[1] + set.rect[3]) / set.tex_size[1];
    const float u[4] = {ul, ur, ur, ul}, v[4] = {vt, vt, vb, vb};
    // The texture corners are the same for the whole set, so the loop below leaves them alone.
    for (int n = 0; n < 4; ++n) q.v[n].u = u[n], q.v[n].v = v[n];
    for (int32_t i = 0; i < set.count; ++i) {
        if (!shown(set.life[i])) continue;
        for (int n = 0; n < 4; ++n) q.v[n].colour = {set.rgb[0], set.rgb[1], set.rgb[2], n < 2 ? set.alpha[i] : uint8_t{0}};
        Vec head, tail;
        float depth[2] = {0.0f, 0.0f};
        point_view_transform(&set.head[i], view, &head, &depth[0]);
        point_view_transform(&set.tail[i], view, &tail, &depth[1]);
        Vec band[4];
        fx_beam_quad(band, head, tail, depth, set.width[i], set.width[i] * kTailNarrowing);
        for (int n = 0; n < 4; ++n) q.v[n].x = band[n].x, q.v[n].y = band[n].y, q.v[n].z = band[n].z;
        fx_host().prim_add(&q, fx_bucket(depth[0]));
    }
}

void fx_sprite_set_draw(const Mtx view, const FxGlowSpriteSet& set) {
    GfxQuadTex odd, even, glow;
    fx_quad_tex_prepare(&odd, kFxCameraSpace, fx_texture(set.tex_odd), kBlendAdd);
    fx_quad_tex_prepare(&even, kFxCameraSpace, fx_texture(set.tex_even), kBlendAdd);
    fx_quad_tex_prepare(&glow, kFxCameraSpace, fx_texture(set.tex_even), kBlendSubtract);
    // The product is taken in 64 bits, since age times spin could overflow 32.
    const int64_t base = fx_angle(int64_t{set.age} * set.spin);
    const FxRgba g = set.glow_rgba;
    for (int32_t i = 0; i < set.count; ++i) {
        if (!shown(set.life[i])) continue;
        Vec c;
        float depth = 0.0f;
        point_view_transform(&set.centre[i], view, &c, &depth);
        // Spreads the sprites over different angles, with a step back after every third: i = 3
        // adds 0x61E0 - 0x18F0 = 0x48F0 to the shared angle.
        const int64_t turn = base - 0x2000 + int64_t{0x20A0} * i - int64_t{0x18F0} * (i / 3);
        const float size = set.size[i];
        const int32_t bucket = fx_bucket(depth, size);
        const bool is_odd = (i & 1) != 0;
        if (set.core_alpha[i] != 0) {
            GfxQuadTex& core = is_odd ? odd : even;
            const FxRgba colour = {set.core_rgb[0], set.core_rgb[1], set.core_rgb[2], set.core_alpha[i]};
            std::memcpy(&core.colour, &colour, sizeof colour);
            fx_sprite_corners(&core, c, size, turn);
            fx_host().prim_add(&core, bucket);
        }
        // An even sprite ends here. An odd one can show its glow with no core, as the two alphas
        // are tested apart.
        const uint8_t a = set.glow_alpha[i];
        if (!is_odd || a == 0) continue;
        const FxRgba colour = {glow_channel(g.r, a, g.a), glow_channel(g.g, a, g.a), glow_channel(g.b, a, g.a), a};
        std::memcpy(&glow.colour, &colour, sizeof colour);
        fx_sprite_corners(&glow, c, size * kGlowGrowth, turn);
        fx_host().prim_add(&glow, bucket);
    }
}
