// b146: sprites gather into the attacker, then purple-rimmed rings of bent
// air run along the line to the target on a wave, widening, and burst there
// while sparks fly from the target for as long as it hits. b073's wave shot in
// purple, later and longer, with four more textures taken that nothing draws.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_wave_shot_module.h"

namespace {

constexpr int32_t kTextures[] = {46, 41, 1, 22, 45};

const FxWaveShotModule kModule = {
    .joint = 39,
    .textures = kTextures,
    .texture_count = 5,
    .gather_from = 15,
    .gather_stop = 30,
    .waves_from = 45,
    .hit_from = 72,
    .waves_stop = 120,
    .ring_a_color = {0x80, 0x40, 0x80, 0x80},
    .ring_b_color = {0xDF, 0x90, 0xFF, 0x80},
    .outline_color = {0x80, 0x20, 0x80, 0x30},
    .fleck_color = {0x80, 0x40, 0x80, 0x80},
    .fleck_atlas_rect = {96, 32, 32, 32},
    .gather_first_colour = {0x80, 0x80, 0x80, 0x40},
    .gather_second_colour = {0x30, 0x40, 0x40, 0x08},
};

}  // namespace

extern const uint32_t b146_work_size = kFxWaveShotWorkSize;

void b146_prolog() {}

void b146_epilog() { fx_release_lights(2); }

int32_t b146_main(void* work, int32_t command) { return fx_wave_shot_module_main(work, command, kModule); }
