#include "port/core/src/game/fxkit/fx_swing_impact.h"

#include <cstring>

#include "port/core/src/game/fxkit/fx_hit_arms.h"

namespace {

constexpr uint8_t kBlendAdd = 1;

}  // namespace

Vec fx_swing_impact(MonsterMask target, const FxSwingImpactParts& parts, const FxSwingImpactLook& look) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(target, &c);
    c.y = look.height;

    fx_ray_burst_arm(parts.rays,
                     {.life = 24,
                      .flags = kFxRaysCompareAlways,
                      .tip = look.ray_tip,
                      .centre = look.ray_centre,
                      .rays = look.rays,
                      .rise = look.ray_rise,
                      .reach = look.ray_reach,
                      .half_width = 0.8f,
                      .spin = {0.0f, 0.034906585f, 0.0f}},  // two degrees a tick
                     parts.random, c);

    FxRing* halos = parts.halos;
    fx_ring_clear_arm(&halos[0], look.halo, c);
    FxRing* flash = halos[1].life == 0 ? &halos[1] : (halos[2].life == 0 ? &halos[2] : nullptr);
    if (flash != nullptr) fx_ring_clear_arm(flash, look.flash, c);

    for (int32_t i = 0; i < kFxSwingSparks; ++i) {
        FxSprite* s = fx_pool_take(parts.sparks, kFxSwingSparks);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->delay = static_cast<uint8_t>(fx_rnd_byte() & 7);
        s->life = s->life0 = static_cast<uint8_t>((fx_rnd_byte() & 7) + 28);
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = parts.spark_texture;
        s->colour = look.spark_colour;
        s->blend = kBlendAdd;
        s->size = look.spark_size;
        s->growth = -0.03f;
        s->gravity = look.spark_gravity;
        s->position = c;
        s->velocity.x = fx_rnd_spread(190, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.3f);
        s->velocity.z = fx_rnd_spread(190, 0.0f);
    }

    fx_point_light_arm(parts.light, 30, 0, 0, look.light_colour, 3.5f, c);
    return c;
}
