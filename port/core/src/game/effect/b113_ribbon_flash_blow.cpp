// b113: dust rises at the attacker's feet, a band trails between two of its
// joints, and the blow opens a turning star of rays high on the target under a
// growing glow and a short wide flash, with four bursts of streaks, sparks
// thrown up and down, rising crossed quads and an orange light; dust rises
// again towards the target.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ribbon_blow.h"

namespace {

constexpr uint32_t kWorkSize = 13816;
// The record's declared size leaves 424 bytes unused between its pools and the light.
static_assert(fx_ribbon_blow_pools(0) + 424 + sizeof(FxPointLight) + kFxRandomBytes == kWorkSize);
constexpr FxPointBind kPoints[2] = {{0, 22}, {1, 26}};

const FxRibbonBlowModule kModule = {
    .work_size = kWorkSize,
    .points = kPoints,
    .dust_ticks = {14, 32},
    .dust_kinds = {1, 0},
    .ribbon_tick = 20,
    .ribbon_life = 22,
    .ribbon_colour_b = {0, 0, 128, 64},
    .blow_tick = 30,
    .end_tick = 75,
    .height = 15.0f,
    .star_rise = 1.5f,
    .star_reach = 1.5f,
    .star_half_width = 0.5f,
    .glow_life = 24,
    .glow_growth = 1.2f,
    .flash = true,
    .streak_life = 16,
    .streak_count = 25,
    .streak_cell = 12,
    .streak_tail = 12,
    .streak_half_width = 0.6f,
    .streak_width_step = 0.02f,
    .streak_tail_colour = {0, 0, 128, 96},
    .rings = 0,
    .light_colour = {255, 128, 96, 255},
};

}  // namespace

extern const uint32_t b113_work_size = kWorkSize;

void b113_prolog() {}

void b113_epilog() { fx_timeline_light_epilog(); }

int32_t b113_main(void* work, int32_t command) { return fx_ribbon_blow_main(work, command, kModule); }
