/*
 * Turns points of the beam's frame into camera-facing textured quads. One quad is prepared at
 * construction and reused: a colour holds for the sprites put after it, and each put rewrites the
 * corners before queueing.
 */
#include "port/core/src/game/fxkit/fx_strip_sprites.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_host.h"

namespace {

constexpr int32_t kBlendAdd = 1;
constexpr float kCellWidth = 0.25f;

}  // namespace

FxStripSprites::FxStripSprites(const EffectWorkHeader* h, uint32_t texture)
    : h_(h) {
    fx_quad_tex_prepare(&q_, kFxCameraSpace, fx_texture(texture), kBlendAdd);
}

void FxStripSprites::colour(FxRgba c) { std::memcpy(&q_.colour, &c, sizeof c); }

void FxStripSprites::put(const Vec& at, float size, int32_t group, int32_t index, std::optional<float> deeper_than,
                         float bias, float second_bias) {
    Vec c;
    float depth = 0.0f;
    point_view_transform(&at, h_->root_modelview, &c, &depth);
    // A depth equal to the limit is dropped too.
    if (deeper_than && !(depth > *deeper_than)) return;
    const int64_t turn = 0xD460 + int64_t{0x50A0} * index - int64_t{0x18F0} * (index / 3) + int64_t{0x4850} * group;
    fx_sprite_corners(&q_, c, size, turn);
    // The remainder picks cell 1, 2 or 3: group 0, index 0 gives 14 % 3 = 2, so cell 3 and u from
    // 0.75 to 1.
    const float u0 = static_cast<float>(1 + (14 + group + index) % 3) * kCellWidth;
    const float u[4] = {u0, u0 + kCellWidth, u0 + kCellWidth, u0};
    for (int i = 0; i < 4; ++i) q_.corners[i].s = u[i];
    fx_host().prim_add(&q_, fx_trunc((depth - bias - second_bias) * 4.0f));
}
