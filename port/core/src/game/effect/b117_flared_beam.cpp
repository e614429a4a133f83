// b117: a beam that widens into a cone towards the target, over a stream of
// sprites that sink from the attacker; its light never brightens.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_beam_stream_module.h"

namespace {

constexpr FxBeamStreamModule kModule = {
    .beam =
        {
            .step = 1874,
            .tube_flare = 4.0f,
            .tube_radius = 3.5f,
            .tube_wave = 0.8f,
            .tube_v_step = 16,
            .sparkle_size_wave = 2.0f,
            .sparkle_rgba = {0x40, 0x60, 0x80, 0x18},
            .burst_radius = 48.0f,
            .burst_size_wave = 2.0f,
            .burst_size = 8.0f,
            .ring_radius_wave = 1.0f,
            .ring_radius = 4.0f,
            .ring_size = 3.0f,
            .ring_rgba = {0x60, 0x70, 0x80, 0x10},
        },
    .shape = kBeamFlared,
    .stream_life_step = 768,
    .joints = {62, 63, 64},
    .joint_count = 3,
    .actor_point_1_over_mean = true,
    .beam_from = 73,
    .grow_from = 70,
    .close_from = 130,
    .fade_step = 0x800,
    .ending = {.cap = 300, .rule = FxCap::above, .hit_answer = kFxHit},
};

}  // namespace

extern const uint32_t b117_work_size = 2792;

void b117_prolog() {}

void b117_epilog() { fx_release_lights(1); }

int32_t b117_main(void* work, int32_t command) { return fx_beam_stream_module_main(work, command, kModule); }
