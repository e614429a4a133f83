// b122: embers rise at the attacker under a growing light, then a stream of
// glowing motes swirls to where the target stood and strikes it, while an
// impact of point clusters, shock rings and rays plays there; the scene's
// veil is raised throughout.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_stream_impact.h"

namespace {

constexpr int32_t kOverlayLevel = 1;
constexpr FxStreamModule kModule = {
    .joint = 18,
    .actor_raise = 0.0f,
    .stream_from = 0,
    .impact_from = 60,
    .floors = {39, 40, 114, 115, 130},
    .look = {.arc = 10.0f, .flow_speed = 640, .rise_size = 4.0f, .burst_reach = 8.0f, .mote_size_base = 4.0f,
             .puff_glow_colour = {16, 24, 24, 128}},
    .stream = {.spread = 10.0f, .spread_base = 0.2f, .blob_size_base = 3.0f, .flow_wobble = 10,
               .blob_colour = {128, 64, 128, 64}, .mote_colour = {128, 112, 96, 16}},
    // Its cluster sprites are turned a quarter turn back from b004's.
    .impact = {.textures = {40, 7, 38},
               .puff_speed = 512,
               .puff_corner_turn = -0x4000,
               .puff_colour = {128, 88, 64, 48},
               .hub_reach = 24.0f,
               .hub_base = 10.0f,
               .puff_size_range = 16.0f,
               .puff_size_base = 8.0f,
               .ring_speed = 640,
               .ring_radius = 64.0f,
               .ring_width = 10.0f,
               .ring_colour = {128, 80, 32},
               .streak_speed = 1152,
               .streak_reach = 80.0f,
               .streak_width = 1.5f,
               .streak_colour_in = {128, 64, 0},
               .streak_colour_out = {255, 64, 32}},
    .refuses_missing_texture = false,
    .overlay_level = kOverlayLevel,
    .ending = {.cap = 300, .rule = FxCap::above, .hit_answer = kFxHit},
};

}  // namespace

extern const uint32_t b122_work_size = 780;

void b122_prolog() {}

void b122_epilog() {
    fx_host().set_overlay_level(kOverlayLevel);
    fx_release_lights(2);
}

int32_t b122_main(void* work, int32_t command) { return fx_stream_module_main(work, command, kModule); }
