// b073: points gather into the attacker, then rings of distorted air run along
// the line to the target, rising and widening, and burst there while flecks
// scatter from the target. Grey-blue rings with a cyan outline; the gathering
// starts at once.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_wave_shot_module.h"

namespace {

constexpr int32_t kTextures[] = {45};

const FxWaveShotModule kModule = {
    .joint = 60,
    .textures = kTextures,
    .texture_count = 1,
    .gather_from = 0,
    .gather_stop = 20,
    .waves_from = 37,
    .hit_from = 64,
    .waves_stop = 80,
    .ring_a_color = {0x80, 0x80, 0x80, 0x40},
    .ring_b_color = {0x80, 0x90, 0xA0, 0x80},
    .outline_color = {0x20, 0x70, 0x80, 0x30},
    .fleck_color = {0x80, 0x80, 0x80, 0x80},
    .fleck_atlas_rect = {32, 32, 32, 32},
    .gather_first_colour = {0x80, 0x80, 0x80, 0x80},
    .gather_second_colour = {0x40, 0x60, 0x80, 0x08},
};

}  // namespace

extern const uint32_t b073_work_size = kFxWaveShotWorkSize;

void b073_prolog() {}

void b073_epilog() { fx_release_lights(2); }

int32_t b073_main(void* work, int32_t command) { return fx_wave_shot_module_main(work, command, kModule); }
