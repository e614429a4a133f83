// b118: b114's beam, thinner and quicker to charge, over a stream of sprites
// that sink from the attacker.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_beam_stream_module.h"

namespace {

// Only joints[0] is set. The language zeroes the array's other elements, so joint_count has to
// stay 1 for 58 to be the sole joint used. The frame numbers run 56, 58, 155: two frames lie
// between beam_from and grow_from, then 97 more before close_from.
constexpr FxBeamStreamModule kModule = {
    .beam =
        {
            .step = 1829,
            .tube_radius = 3.0f,
            .tube_wave = 0.3f,
            .sparkle_radius_wave = 1.0f,
            .sparkle_radius = 2.0f,
            .sparkle_rgba = {0x40, 0x60, 0x80, 0x10},
            .ring_radius_wave = 1.0f,
            .ring_radius = 4.0f,
            .ring_size = 3.0f,
            .ring_rgba = {0x60, 0x70, 0x80, 0x18},
        },
    .shape = kBeamPlain,
    .stream_life_step = 512,
    .joints = {58},
    .joint_count = 1,
    .actor_point_1_over_mean = false,
    .beam_from = 56,
    .grow_from = 58,
    .close_from = 155,
    .fade_step = 0x800,
    .ending = {.cap = 300, .rule = FxCap::above, .hit_answer = kFxHit},
};

}  // namespace

extern const uint32_t b118_work_size = 2788;

void b118_prolog() {}

void b118_epilog() { fx_release_lights(1); }

// Every command goes to the shared driver unchanged; behaviour is changed through the table above.
int32_t b118_main(void* work, int32_t command) { return fx_beam_stream_module_main(work, command, kModule); }
