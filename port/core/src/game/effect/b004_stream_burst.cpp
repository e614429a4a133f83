// b004: motes rise from the attacker, then a sagging stream of blobs pours
// through the target, which an impact of smoke, shock rings and streaks strikes.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_stream_impact.h"

namespace {

constexpr FxStreamModule kModule = {
    .joint = 21,
    .actor_raise = 4.0f,
    .stream_from = 0,
    .impact_from = 60,
    .floors = {42, 48, 70, 78, 90},
    .look = {.arc = 16.0f, .flow_speed = 889, .rise_size = 16.0f, .burst_reach = 10.0f, .mote_size_base = 4.0f,
             .puff_glow_colour = {16, 24, 24, 128}},
    .stream = {},
    .impact = {},
    .refuses_missing_texture = true,
    .overlay_level = -1,
    .ending = {.cap = 200, .rule = FxCap::above, .hit_answer = kFxHit},
};

}  // namespace

extern const uint32_t b004_work_size = 780;

void b004_prolog() {}

void b004_epilog() { fx_release_lights(2); }

int32_t b004_main(void* work, int32_t command) { return fx_stream_module_main(work, command, kModule); }
