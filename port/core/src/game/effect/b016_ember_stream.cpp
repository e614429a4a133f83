// b016: sparks rise at the attacker under a red light, then a dipping stream
// of particles flies to the target, where strands, tilted rings and streaks
// open under a second light; every shown frame keeps a trail of the last.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_stream_impact.h"

namespace {

// Missing textures only hide their quads: this attack always starts.
constexpr FxStreamModule kModule = {
    .joint = 66,
    .actor_raise = 0.0f,
    .stream_from = 5,
    .impact_from = 65,
    .floors = {42, 43, 98, 100, 115},
    .look = {.arc = 10.0f, .flow_speed = 633, .rise_size = 4.0f, .burst_reach = 8.0f, .mote_size_base = 4.0f,
             .puff_glow_colour = {0x10, 0x18, 0x18, 0x80}},
    .stream = {.spread = 8.0f, .spread_base = 0.1f, .blob_size_base = 2.0f, .blob_colour = {0x80, 0x40, 0x80, 0x40},
               .mote_colour = {0x80, 0x70, 0x60, 0x08}},
    // Its strand squares lie a quarter turn back from b004's, as b122's do.
    .impact = {.textures = {40, 7, 38},
               .puff_speed = 768,
               .puff_corner_turn = -0x4000,
               .puff_colour = {0x80, 0x58, 0x40, 0x30},
               .hub_reach = 24.0f,
               .hub_base = 10.0f,
               .puff_size_range = 16.0f,
               .puff_size_base = 8.0f,
               .ring_speed = 640,
               .ring_radius = 64.0f,
               .ring_width = 10.0f,
               .ring_colour = {0x80, 0x50, 0x20},
               .streak_speed = 1152,
               .streak_reach = 80.0f,
               .streak_width = 1.5f,
               .streak_colour_in = {0x80, 0x40, 0x00},
               .streak_colour_out = {0xFF, 0x40, 0x20}},
    .refuses_missing_texture = false,
    .overlay_level = 1,  // every shown frame keeps a trail of the last
    .ending = {.cap = 200, .rule = FxCap::above, .hit_answer = kFxHit},
};

}  // namespace

extern const uint32_t b016_work_size = 780;

void b016_prolog() {}

void b016_epilog() {
    fx_host().set_overlay_level(0);
    fx_release_lights(2);
}

int32_t b016_main(void* work, int32_t command) { return fx_stream_module_main(work, command, kModule); }
