/*
 * Loads the start state of a one-shot hit at `p` and returns; nothing is advanced or drawn here.
 * The ray burst is one object overwritten in place, so a second hit on the same parts replaces
 * rays still running, while streak bursts and sparks come from pools that may have nothing free.
 * The look supplies the colours, ray flags and spark count.
 */
#include "port/core/src/game/fxkit/fx_ray_disc_hit.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

void fx_ray_disc_hit(const FxRayDiscHitParts& parts, const FxRayDiscHitLook& look, const Vec& p) {
    FxRayBurst& r = *parts.rays;
    r.life = r.life0 = 24;
    r.delay = 0;
    r.flags = look.ray_flags;
    r.tip = {0, 0, 192, 0};
    r.centre = {128, 128, 128, 192};
    r.rays = 60;
    r.first_byte = fx_rnd_byte();
    fx_ray_burst_link(&r, parts.random);
    r.reach = 2.8f;
    r.half_width = 1.0f;
    r.position = p;
    r.spin = {0.0f, 0.034906585f, 0.0f};

    fx_ring_arm(parts.disc, {.life = 26, .band = {0, 0, 0, 0}, .radius = 2.0f, .width = 2.0f, .growth = 1.2f}, p);

    for (uint8_t i = 0; i < kFxRayDiscHitStreaks; ++i) {
        FxStreakBurst* b = fx_pool_take(parts.streaks, kFxRayDiscHitStreaks);
        // An empty pool costs only this burst; the rest of the hit still starts.
        if (b == nullptr) continue;
        b->life = b->life_total = 28;
        b->delay = i;
        b->flags = kFxStreakCompareAlways;
        b->texture = parts.texture;
        fx_streak_burst_link(b, parts.random);
        b->colour_head = look.head_color;
        b->colour_tail = look.tail_color;
        b->ray_count = 30;
        b->random_first = fx_rnd_byte();
        b->cell = 0;
        b->length_cap = 12;
        b->spread = 1.6f;
        b->half_width = 1.0f;
        b->half_width_step = 0.0f;
        b->position = p;
    }

    for (int32_t i = 0; i < look.sparks; ++i) {
        FxSprite* s = fx_pool_take(parts.sparks, parts.spark_pool);
        if (s == nullptr) continue;
        s->life = s->life0 = 36;
        // The low random byte shifted down by four gives a delay of 0 to 15, so the sparks don't
        // all leave together; 0xB7 gives 11.
        s->delay = static_cast<uint8_t>((fx_rand() & 0xFF) >> 4);
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = parts.texture;
        s->colour = look.spark_colour;
        s->blend = kFxBlendAdd;
        s->cell = 0;
        s->size = 1.5f;
        s->growth = -0.03f;
        s->gravity = -0.03f;
        s->position = p;
        s->velocity.x = fx_rnd_spread(190, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.3f);
        s->velocity.z = fx_rnd_spread(190, 0.0f);
    }
}
