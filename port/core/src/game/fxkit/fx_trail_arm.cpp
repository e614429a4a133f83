#include "port/core/src/game/fxkit/fx_trail_arm.h"

void fx_trail_arm(FxTrail* trail, const FxTrailArm& arm, const FxTrailPlace& place) {
    FxTrail& t = *trail;
    t.life = t.life_total = arm.life;
    t.delay = 0;
    t.flags = arm.flags;
    t.texture = place.texture;
    fx_trail_link(&t, place.nodes, place.node_count);
    t.history = arm.history;
    t.mode = 0;
    t.point_1 = arm.point_1;
    t.point_2 = arm.point_2;
    t.mask = place.mask;
    t.width = arm.width;
    t.colour_a = arm.colour_a;
    t.colour_b = arm.colour_b;
}
