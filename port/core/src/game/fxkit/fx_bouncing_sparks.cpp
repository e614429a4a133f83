/*
 * Fills free sprite records with sparks that leave one point at random speeds; moving and drawing
 * them is left to whatever runs the pool.
 */
#include "port/core/src/game/fxkit/fx_bouncing_sparks.h"

#include <cstring>

#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

void fx_bouncing_sparks_throw(FxSprite* pool, int32_t pool_size, uint32_t texture, const FxBouncingSparks& sparks,
                              const Vec& from) {
    for (int32_t i = 0; i < sparks.count; ++i) {
        FxSprite* s = fx_pool_take(pool, pool_size);
        // A spark without a record draws no random numbers either, so a full pool changes the
        // sequence later callers see.
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        // A mask of 15 adds 0 to 15 ticks. A mask of 0 skips the draw altogether instead of
        // drawing and discarding.
        const uint8_t wait = sparks.delay_mask != 0 ? static_cast<uint8_t>(fx_rnd_byte() & sparks.delay_mask) : 0;
        s->delay = static_cast<uint8_t>(sparks.delay + wait);
        const uint8_t more = sparks.life_mask != 0 ? static_cast<uint8_t>(fx_rnd_byte() & sparks.life_mask) : 0;
        // The sum is cut to a byte, so life plus life_mask should stay within 255.
        s->life = s->life0 = static_cast<uint8_t>(sparks.life + more);
        s->flags = sparks.flags;
        s->texture = texture;
        s->blend = kFxBlendAdd;
        s->colour = sparks.colour;
        s->size = sparks.size;
        s->growth = sparks.growth;
        s->gravity = sparks.gravity;
        s->position = from;
        s->velocity.x = fx_rnd_spread(sparks.spread, 0.0f);
        s->velocity.y = fx_rnd_spread(sparks.rise_spread, sparks.rise);
        s->velocity.z = fx_rnd_spread(sparks.spread, 0.0f);
    }
}
