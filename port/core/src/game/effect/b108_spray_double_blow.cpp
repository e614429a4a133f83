// b108: dust rises twice at the attacker's feet, away from the target and then
// towards it; two blows twelve ticks apart strike the target, each with orange
// streak sprays aimed back at the attacker and turned to one side, bouncing
// sparks, a white flash, a growing glow, a spinning star of rays and a pink light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_spray_blow.h"

namespace {

constexpr uint32_t kWorkSize = 11796;
constexpr int32_t kSparks = 100, kSprays = 16;
static_assert(fx_spray_blow_size(kSparks, kSprays) == kWorkSize);
constexpr FxPointBind kPoints[4] = {{0, 46}, {1, 49}, {2, 65}, {3, 68}};
constexpr float kSideTurn = 0.87266463f;  // 50 degrees
constexpr FxSprayAim kAims[8] = {{0, 0.0f, 0.0f},  {2, 0.0f, 0.0f},  {4, 0.0f, 0.0f},  {6, 0.0f, 0.0f},
                                 {8, 0.0f, 0.0f},  {10, 0.0f, 0.0f}, {12, 0.0f, 0.0f}, {14, 0.0f, 0.0f}};

const FxSprayBlowModule kModule = {
    .work_size = kWorkSize,
    .points = kPoints,
    .point_count = 4,
    .sparks = kSparks,
    .sprays = kSprays,
    .dust_ticks = {13, 30},
    .dust_kinds = {1, 0},
    .blow_ticks = {44, 56},
    .blow_turns = {kSideTurn, -kSideTurn},
    .blows = 2,
    .end_tick = 102,
    .height = 13.0f,
    .aims = kAims,
    .aim_count = 8,
    .axis = FxSprayAxis::level,
    .spray_life = 22,
    .spray_texture = 1,
    .spray_head = {192, 96, 32, 128},
    .spray_tail = {192, 96, 32, 64},
    .spray_cell = 0,
    .spray_rise = 3.0f,
    .flash_life = 7,
    .blow_sparks = 50,
    .spark_colour = {192, 96, 32, 128},
    .spark_size = 1.6f,
    .spark_size_step = -0.03f,
    .spark_lift = 0.5f,
    .ray_flags = kFxRaysCompareAlways,
    .ray_tip = {128, 0, 64, 0},
};

}  // namespace

extern const uint32_t b108_work_size = kWorkSize;

void b108_prolog() {}

void b108_epilog() { fx_timeline_light_epilog(); }

int32_t b108_main(void* work, int32_t command) { return fx_spray_blow_main(work, command, kModule); }
