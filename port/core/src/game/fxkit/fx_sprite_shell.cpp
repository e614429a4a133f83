/*
 * Works out place, size and alpha for each sprite of a shell from its timer, its index and the
 * shell's settings, filling arrays of the form fx_sprite_set_draw reads. The one thing it changes
 * in the shell is the bases of waiting sprites.
 */
#include "port/core/src/game/fxkit/fx_sprite_shell.h"

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

constexpr int32_t kHalfLife = 0x2000;
constexpr int32_t kFadeShift = 13;

}  // namespace

void fx_sprite_shell_layout(const FxSpriteShell& s, Vec* positions, float* sizes, uint8_t* alphas) {
    const bool flickers = s.flicker != 0.0f && (s.frame & 1) != 0;
    for (int32_t i = 0; i < s.count; ++i) {
        int32_t t = s.timers[i] > kFxLifeFull ? kFxLifeFull : s.timers[i];
        if (t <= 0) {
            t = 0;
            s.bases[i] = s.source;
        }
        const bool boosted = s.boosts[i] != 0;
        const float amp = boosted ? s.radius_amp * s.boost_factor : s.radius_amp;
        const float r = fx_sin16(t) * amp + s.radius;
        // The angles depend on the index alone, so a sprite keeps its direction from tick to tick;
        // h is the horizontal part of r, which keeps the offset's length at r.
        const int64_t th = 0x9863 + int64_t{0x2358} * i;
        const int64_t ph = 0x2356 + int64_t{0x5358} * i;
        const int64_t ps = 0x5423 + int64_t{0x5853} * i;
        const float h = fx_sin16(th - 0x4000) * r;
        positions[i] = {s.bases[i].x + fx_sin16(ph) * h, s.bases[i].y + fx_sin16(th) * r,
                        s.bases[i].z + fx_cos16(ph) * h};
        const float swing = boosted && s.boost_doubles_size ? s.size_amp * 2.0f : s.size_amp;
        float size = fx_sin16(t) * (fx_sin16(ps) * s.size_wobble + swing) + s.size;
        // The fade meets the full alpha at half-life: t = 0x3000 with alpha 128 gives 4096 * 128
        // >> 13 = 64.
        int32_t alpha = t < kHalfLife ? s.alpha : ((kFxLifeFull - t) * s.alpha) >> kFadeShift;
        if (flickers) {
            size *= s.flicker_size;
            alpha = fx_trunc(static_cast<float>(alpha) * s.flicker_alpha);
        }
        sizes[i] = size;
        alphas[i] = static_cast<uint8_t>(alpha);
    }
}
