/*
 * Throws chips into the free records of a pool and then moves, bounces and draws them tick by
 * tick. fx_debris_throw draws each chip's random values once, at spawn; from then on the pool tick
 * runs step on every record and draws those for which it returns true. A life of 0 marks a free
 * record, so a chip that dies gives its place to a later throw without further work.
 */
#include "port/core/src/game/fxkit/fx_debris.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr float kDamping = 0.3f;
constexpr uint8_t kFadeLife = 3;
constexpr float kHalfTurnDegrees = 180.0f;
constexpr uint32_t kTurnBits = 0x30;
constexpr uint8_t kDrawnTicks = 15;
constexpr uint8_t kTextureChoices = 3;  // a mask: four handles

// The share of the velocity added before the plain step: 1, or for an eased
// chip half of (cos of its life's progress over half a turn + ease).
float eased(const FxDebris& d) {
    if (!(d.flags & kFxDebrisEased)) return 1.0f;
    // A chip written with no life at spawn has no curve to follow: it stays at its start.
    const float progress = d.life0 == 0 ? 0.0f
                                        : static_cast<float>(d.life0 - d.life) *
                                              (kHalfTurnDegrees / static_cast<float>(d.life0));
    // With ease 1.3 the factor falls from 1.15 at the start of the life to 0.15 at its end.
    // Together with the plain step, the chip moves from 2.15 down to 1.15 times its velocity a
    // tick.
    return (fx_dcos(fx_radians(progress)) + d.ease) / 2.0f;
}

bool step(FxDebris& d) {
    if (d.life == 0) return false;
    if (d.delay > 0) {
        --d.delay;
        return false;
    }
    --d.life;
    // Gravity is added before both moves, so it already counts in this tick's position.
    d.velocity.y += d.gravity;
    const float e = eased(d);
    d.position.x += d.velocity.x * e;
    d.position.y += d.velocity.y * e;
    d.position.z += d.velocity.z * e;
    d.position.x += d.velocity.x;
    d.position.y += d.velocity.y;
    d.position.z += d.velocity.z;
    if (d.position.y < 0.0f) {
        d.position.y = 0.0f;
        // The ground lies at y 0. With one bounce left, the first contact spends it and the second
        // ends the life.
        if (d.bounces == 0) {
            d.life = 0;  // still drawn on this tick
        } else {
            --d.bounces;
        }
        if (d.flags & kFxDebrisDamped) {
            d.velocity.x *= kDamping;
            d.velocity.y *= -kDamping;
            d.velocity.z *= kDamping;
        }
    }
    d.size += d.growth;
    return true;
}

void draw(const FxTimelineView& view, const FxDebris& d) {
    FxRgba colour = d.colour;
    // An alpha of 128 fades through 96, 64 and 32 to 0 at life 0. A chip killed by the ground has
    // life 0 as well, so its last tick shows only if the no-fade flag is set.
    if (!(d.flags & kFxDebrisNoFade) && d.life <= kFadeLife) colour.a = static_cast<uint8_t>((colour.a >> 2) * d.life);
    fx_square_draw(view, {d.position, d.size, d.texture, colour, d.blend, 0, false, d.flags >> kFxDebrisTurnShift});
}

}  // namespace

void fx_debris_throw(FxDebris* pool, int32_t pool_size, const uint32_t* textures, const FxDebrisThrow& chips,
                     const Vec& from) {
    for (int32_t i = 0; i < chips.count; ++i) {
        FxDebris* d = fx_pool_take(pool, pool_size);
        if (d == nullptr) continue;
        // The record may hold an old chip's values. Clearing it also sets the blend to 0, which
        // nothing below writes.
        std::memset(d, 0, sizeof(*d));
        d->delay = static_cast<uint8_t>(fx_rnd_byte() & kDrawnTicks);
        // The sum is cut to eight bits, so chips.life must not exceed 240. The default of 28 gives
        // lives from 28 to 43.
        d->life = d->life0 = static_cast<uint8_t>(chips.life + (fx_rnd_byte() & kDrawnTicks));
        // The random bits 4 and 5 are the quarter turn; a turn bit set in chips.flags would be
        // forced on for every chip.
        d->flags = static_cast<uint8_t>((fx_rand() & kTurnBits) | chips.flags);
        d->bounces = chips.bounces;
        d->texture = textures[fx_rnd_byte() & kTextureChoices];
        d->colour = chips.colour;
        d->size = chips.size;
        d->growth = chips.growth;
        d->gravity = chips.gravity;
        d->ease = chips.ease;
        d->position = from;
        d->velocity.x = fx_rnd_spread(chips.spread, 0.0f);
        d->velocity.y = fx_rnd_spread(chips.rise_spread, chips.rise);
        d->velocity.z = fx_rnd_spread(chips.spread, 0.0f);
    }
}

void fx_debris_pool_tick(FxDebris* pool, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        if (step(pool[i])) draw(view, pool[i]);
    }
}
