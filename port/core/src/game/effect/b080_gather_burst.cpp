// b080: blue sparks stream from two of the attacker's joints down to its feet
// while a zoom echo of it swells over the screen; at the blow a star of rays,
// halos, streaks and a hundred bouncing sparks burst at the target.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_gather_burst.h"

namespace {

constexpr FxPointBind kPoints[] = {{0, 30}, {1, 18}, {2, 24}};

constexpr FxGatherBurstModule kModule = {
    .points = kPoints,
    .point_count = 3,
    .to_point = false,
    .burst_frame = 89,
    .end_frame = 140,
    .gather_last = 119,
    .fade_first = 124,
    .fade_last = 139,
    .sparks = 2,
    .busy_sparks = 4,
    .busy_first = 70,
    .busy_last = 92,
    .echo_life = 183,
    .light_life = 183,
    .light_colour = {0x60, 0x80, 0xFF, 0xFF},
    .spark_colour = {0x40, 0x60, 0xC0, 0x80},
    .spark_size = 1.0f,
    .ray_tip = {0x00, 0x00, 0xC0, 0x00},
    .ray_length = 2.8f,
    .halo_life = 28,
    .halo_flags = 0x80,
    .halo_band = {0x10, 0x30, 0x80, 0x30},
    .halo_centre = {0xC0, 0xC0, 0xC0, 0xC0},
    .halo_growth = 1.2f,
};

}  // namespace

extern const uint32_t b080_work_size = kFxGatherBurstWorkSize;

void b080_prolog() {}

void b080_epilog() { fx_timeline_light_epilog(); }

int32_t b080_main(void* work, int32_t command) { return fx_gather_burst_main(work, command, kModule); }
