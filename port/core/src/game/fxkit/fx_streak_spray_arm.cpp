/*
 * Clears a spray record and fills it from the blow's shared values and this spray's own place,
 * ready for the spray tick.
 */
#include "port/core/src/game/fxkit/fx_streak_spray_arm.h"

#include <cstring>

#include "port/core/src/game/fxkit/fx_timeline.h"

void fx_streak_spray_arm(FxStreakSpray* spray, const FxStreakSprayArm& arm, const FxStreakSprayPlace& place,
                         const uint8_t* random_bytes) {
    FxStreakSpray& s = *spray;
    std::memset(&s, 0, sizeof s);
    s.life = s.life_length = arm.life;
    s.delay = place.delay;
    s.flags = kFxSprayCompareAlways;
    s.texture = place.texture;
    s.cell = arm.cell;
    s.count = arm.count;
    s.first = fx_rnd_byte();
    // This must follow the clearing, with the record where it will stay, as the link stores a
    // distance from it.
    fx_streak_spray_link(&s, random_bytes);
    s.lag = arm.lag;
    s.length = arm.length;
    s.rise = arm.rise;
    s.half_width = arm.half_width;
    s.width_growth = arm.width_growth;
    s.head_color = arm.head_color;
    s.tail_color = arm.tail_color;
    s.pos = place.pos;
    s.rot = place.rot;
}
