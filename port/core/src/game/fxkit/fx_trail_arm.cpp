/*
 * Builds a ready trail record, alive and with empty rails, from a set of arming values.
 */
#include "port/core/src/game/fxkit/fx_trail_arm.h"

#include <cstring>

void fx_trail_arm(FxTrail* trail, FxTrailPoint* points, uint8_t pool_size, uint32_t texture, MonsterMask owner,
                  const FxTrailArm& arm) {
    FxTrail& t = *trail;
    // Must precede the link: a later clear would leave the rails at 0, a valid index.
    std::memset(&t, 0, sizeof t);
    t.life = t.life_total = arm.life;
    t.flags = arm.flags;
    t.texture = texture;
    fx_trail_link(&t, points, pool_size);
    t.history = arm.history;
    t.mode = arm.mode;
    t.point_1 = arm.point_1, t.point_2 = arm.point_2, t.point_3 = arm.point_3;
    t.mask = owner;
    t.width = arm.width;
    t.colour_a = arm.colour_a;
    t.colour_b = arm.colour_b;
}
