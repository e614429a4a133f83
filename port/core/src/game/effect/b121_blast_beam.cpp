// b121: rays converge on the attacker, a disc opens there, and a blue tube with
// a glowing core and travelling rings blasts to where the target stood, sparks
// spraying at both ends, then slides into it: b087's beam from one joint,
// sooner, with no spare texture.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_blue_blast_beam.h"

namespace {

constexpr BlastBeamLook kLook = [] {
    BlastBeamLook look = kFxBlueBlastBeamLook;
    look.takes_spare_texture = false;
    return look;
}();

constexpr GatherValues kGather = [] {
    GatherValues gather = kFxBlueBlastGather;
    gather.spare_size = 0.0f;
    return gather;
}();

constexpr BlastBeamModule kModule = {
    .look = kLook,
    .gather = kGather,
    .joints = {57, 0},
    .joint_count = 1,
    .gather_from = 0,
    .gather_gate = kEffectPhaseFadeLast,
    .gather_finish_from = 30,
    .beam_from = 0,
    .extend_from = 45,
    .fade_from = 85,
};

}  // namespace

extern const uint32_t b121_work_size = 1284;

void b121_prolog() {}

void b121_epilog() { fx_release_lights(1); }

int32_t b121_main(void* work, int32_t command) { return blast_beam_module_main(work, command, kModule); }
