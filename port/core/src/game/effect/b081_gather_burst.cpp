// b081: b080's story in green and faster: the sparks stream between three of
// the attacker's joints, and the burst at the target comes at frame 55.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_gather_burst.h"

namespace {

constexpr FxPointBind kPoints[] = {{0, 87}, {1, 96}, {2, 69}, {3, 83}};

constexpr FxGatherBurstModule kModule = {
    .points = kPoints,
    .point_count = 4,
    .to_point = true,
    .burst_frame = 55,
    .end_frame = 110,
    .gather_last = 89,
    .fade_first = 94,
    .fade_last = 109,
    .sparks = 3,
    .busy_sparks = 3,
    .busy_first = 0,
    .busy_last = 0,
    .echo_life = 114,
    .light_life = 111,
    .light_colour = {0x40, 0xFF, 0x60, 0xFF},
    .spark_colour = {0x30, 0xC0, 0x50, 0x80},
    .spark_size = 0.8f,
    .ray_tip = {0xC0, 0x50, 0x00, 0x00},
    .ray_length = 2.6f,
    .halo_life = 26,
    .halo_flags = 0x84,
    .halo_band = {0x00, 0xC0, 0x00, 0x38},
    .halo_centre = {0x80, 0x80, 0x80, 0xC0},
    .halo_growth = 1.0f,
};

}  // namespace

extern const uint32_t b081_work_size = kFxGatherBurstWorkSize;

void b081_prolog() {}

void b081_epilog() { fx_timeline_light_epilog(); }

int32_t b081_main(void* work, int32_t command) { return fx_gather_burst_main(work, command, kModule); }
