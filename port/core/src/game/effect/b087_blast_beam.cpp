// b087: streaks gather on the attacker, a disc, rays and a shock ring charge
// there, and a blue tube with a glowing core and running bands blasts to the
// target, then slides into it.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_blue_blast_beam.h"

namespace {

constexpr BlastBeamModule kModule = {
    .look = kFxBlueBlastBeamLook,
    .gather = kFxBlueBlastGather,
    .joints = {36, 27},
    .joint_count = 2,
    .gather_from = 10,
    .gather_gate = kEffectPhaseFadeMiddle,
    .gather_finish_from = 55,
    .beam_from = 25,
    .extend_from = 75,
    .fade_from = 115,
};

}  // namespace

extern const uint32_t b087_work_size = 1284;

void b087_prolog() {}

void b087_epilog() { fx_release_lights(1); }

int32_t b087_main(void* work, int32_t command) { return blast_beam_module_main(work, command, kModule); }
