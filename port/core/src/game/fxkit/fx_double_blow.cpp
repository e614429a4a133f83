/*
 * Scatters bouncing sparks from one point and arms a light there, taking free records from a pool
 * that successive blows share. The light is armed even when the pool has no room for a spark.
 */
#include "port/core/src/game/fxkit/fx_double_blow.h"

#include <cstring>

#include "game/sbl/mtx.h"

void fx_double_blow_sparks(FxSprite* sparks, uint32_t texture, FxPointLight* light, const FxDoubleBlowModule& m,
                           const Vec& p) {
    for (int32_t i = 0; i < m.sparks; ++i) {
        FxSprite* s = fx_pool_take(sparks, kFxDoubleBlowSparks);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->life = s->life0 = 36;
        // The top four bits of a random byte give a wait of 0 to 15 ticks, so the sparks don't all
        // appear at once.
        s->delay = static_cast<uint8_t>((fx_rand() & 0xFF) >> 4);
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = texture;
        s->colour = {192, 96, 64, 128};
        s->blend = 1;
        s->size = 1.5f;
        s->growth = -0.03f;
        s->gravity = -0.04f;
        s->position = p;
        s->velocity.x = fx_rnd_spread(190, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.3f);
        s->velocity.z = fx_rnd_spread(190, 0.0f);
    }
    fx_point_light_arm(light, m.light_life, 0, 0, m.light_colour, 3.0f, p);
}
