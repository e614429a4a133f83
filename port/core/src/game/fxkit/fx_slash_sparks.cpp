/*
 * Fills free sprite records with sparks that start around one point and share one tilted line of
 * flight. The turn is built once, and each spark's random speed along y is then rotated by it.
 */
#include "port/core/src/game/fxkit/fx_slash_sparks.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr uint8_t kBlendAdd = 1;
constexpr uint32_t kTurnBits = 0x30;

}  // namespace

void fx_slash_sparks_throw(FxSpinSprite* pool, int32_t pool_size, uint32_t texture, const FxSlashSparks& sparks,
                           const Vec& at, float tilt) {
    Mtx turn;
    const Vec angles = {0.0f, 0.0f, tilt};
    mtx_euler_rotation(turn, &angles);
    for (int32_t i = 0; i < sparks.count; ++i) {
        FxSpinSprite* s = fx_pool_take(pool, pool_size);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->life = s->total = sparks.life;
        // The sum is stored in eight bits, so a delay_base above 240 can wrap: 250 plus a drawn 10
        // gives 4.
        s->delay = static_cast<uint8_t>(sparks.delay_base + (fx_rnd_byte() & 15));
        s->flags = static_cast<uint8_t>(fx_rand() & kTurnBits);
        s->texture = texture;
        s->colour = sparks.colour;
        s->blend = kBlendAdd;
        s->cell = sparks.cell;
        s->size = sparks.size;
        s->growth = sparks.growth;
        const float dx = fx_rnd_spread(sparks.scatter, 0.0f);
        const float dz = fx_rnd_spread(sparks.scatter, 0.0f);
        s->position = {at.x + dx, at.y, at.z + dz};
        // With count 10 and rising 6, sparks 0 to 5 get +speed and 6 to 9 get -speed.
        const float speed = i < sparks.rising ? sparks.speed : -sparks.speed;
        const Vec along = {0.0f, fx_rnd_spread(sparks.speed_range, speed), 0.0f};
        mtx_mult_vec(turn, &along, &s->velocity);
    }
}
