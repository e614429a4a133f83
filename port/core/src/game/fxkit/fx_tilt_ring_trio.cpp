/*
 * Fills up to three free records of a tilt ring pool from one set of values, giving each its own
 * delay and rotation; fx_tilt_rings_tick later ages and draws them.
 */
#include "port/core/src/game/fxkit/fx_tilt_ring_trio.h"

#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr float kEighthTurn = 0.7853982f;
constexpr Vec kTurns[3] = {{kEighthTurn, kEighthTurn, 0.0f}, {kEighthTurn, -kEighthTurn, 0.0f}, {-0.5235988f, 0.0f, 0.0f}};

}  // namespace

void fx_tilt_ring_trio_arm(FxTiltRing* pool, int32_t count, const FxTiltRingTrio& trio, const Vec& at) {
    for (int32_t i = 0; i < 3; ++i) {
        FxTiltRing* r = fx_pool_take(pool, count);
        if (r == nullptr) continue;
        // A nonzero life marks the record as taken, so the next fx_pool_take finds another one.
        r->life = r->total = trio.life;
        // Exact while delay_step is at most 127, as the third delay is twice it and must fit a
        // byte.
        r->delay = static_cast<uint8_t>(i * trio.delay_step);
        r->flags = kFxTiltCompareAlways;
        r->colour_b = trio.colour_b;
        r->colour_a = trio.colour_a;
        r->segments = 9;
        r->radius_a = 0.0f;
        r->radius_b = 0.0f;
        r->growth_a = trio.growth_a;
        r->growth_b = trio.growth_b;
        r->position = at;
        r->velocity = {0.0f, 0.0f, 0.0f};
        r->rotation = kTurns[i];
        r->spin = {0.0f, 0.0f, 0.0f};
    }
}
