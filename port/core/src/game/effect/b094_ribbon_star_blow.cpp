// b094: a band trails between two of the attacker's joints; dust rises at its
// feet in a half fan and then a full ring; the blow opens a turning star of
// rays at the target under a growing glow, with four bursts of streaks, sparks
// thrown up and down, three spreading rings, rising crossed quads and a green
// light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ribbon_blow.h"

namespace {

constexpr uint32_t kWorkSize = 13784;
// The record's declared size leaves 72 bytes unused between its pools and the light.
static_assert(fx_ribbon_blow_pools(4) + 72 + sizeof(FxPointLight) + kFxRandomBytes == kWorkSize);
constexpr FxPointBind kPoints[2] = {{0, 67}, {1, 71}};

const FxRibbonBlowModule kModule = {
    .work_size = kWorkSize,
    .points = kPoints,
    .dust_ticks = {60, 66},
    .dust_kinds = {1, 2},
    .ribbon_tick = 45,
    .ribbon_life = 28,
    .ribbon_colour_b = {0, 128, 0, 64},
    .blow_tick = 61,
    .end_tick = 110,
    .height = 10.0f,
    .star_rise = 1.6f,
    .star_reach = 1.8f,
    .star_half_width = 0.6f,
    .glow_life = 22,
    .glow_growth = 1.4f,
    .flash = false,
    .streak_life = 20,
    .streak_count = 45,
    .streak_cell = 5,
    .streak_tail = 14,
    .streak_half_width = 0.8f,
    .streak_width_step = 0.03f,
    .streak_tail_colour = {0, 96, 16, 48},
    .rings = 4,
    .light_colour = {96, 255, 128, 255},
};

}  // namespace

extern const uint32_t b094_work_size = kWorkSize;

void b094_prolog() {}

void b094_epilog() { fx_timeline_light_epilog(); }

int32_t b094_main(void* work, int32_t command) { return fx_ribbon_blow_main(work, command, kModule); }
