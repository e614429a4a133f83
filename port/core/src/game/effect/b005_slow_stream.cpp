// b005: b004's stream and impact, later, slower and smaller, from the
// attacker's point itself; it runs on when a texture is missing.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_stream_impact.h"

namespace {

constexpr FxStreamModule kModule = {
    .joint = 67,
    .actor_raise = 0.0f,
    .stream_from = 15,
    .impact_from = 60,
    .floors = {34, 39, 110, 118, 125},
    .look = {.arc = 8.0f, .flow_speed = 633, .rise_size = 8.0f, .burst_reach = 6.0f, .mote_size_base = 2.0f,
             .puff_glow_colour = {16, 32, 32, 128}},
    .stream = {},
    .impact = {},
    .refuses_missing_texture = false,
    .overlay_level = -1,
    .ending = {.cap = 200, .rule = FxCap::above, .hit_answer = kFxHit},
};

}  // namespace

extern const uint32_t b005_work_size = 780;

void b005_prolog() {}

void b005_epilog() { fx_release_lights(2); }

int32_t b005_main(void* work, int32_t command) { return fx_stream_module_main(work, command, kModule); }
