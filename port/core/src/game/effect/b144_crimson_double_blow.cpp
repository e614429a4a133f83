// b144: dust rises twice at the attacker's feet; two blows 23 ticks apart strike
// the target, each with deep red streak sprays rising from its centre towards
// the attacker's side, crimson sparks, a white flash, a growing glow, a spinning
// star of rays and a pink light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_spray_blow.h"

namespace {

constexpr uint32_t kWorkSize = 11796;
constexpr int32_t kSparks = 100, kSprays = 16;
static_assert(fx_spray_blow_size(kSparks, kSprays) == kWorkSize);
constexpr FxPointBind kPoints[4] = {{0, 46}, {1, 49}, {2, 65}, {3, 68}};
constexpr float kSideTurn = 0.87266463f;  // 50 degrees
constexpr float kLean = -0.6108653f;      // 35 degrees off the aim
constexpr FxSprayAim kAims[8] = {{0, kLean, 0.0f},  {2, kLean, 0.0f},  {4, kLean, 0.0f},  {6, kLean, 0.0f},
                                 {8, kLean, 0.0f},  {10, kLean, 0.0f}, {12, kLean, 0.0f}, {14, kLean, 0.0f}};

const FxSprayBlowModule kModule = {
    .work_size = kWorkSize,
    .points = kPoints,
    .point_count = 4,
    .sparks = kSparks,
    .sprays = kSprays,
    .dust_ticks = {14, 32},
    .dust_kinds = {1, 0},
    .blow_ticks = {32, 55},
    .blow_turns = {kSideTurn, -kSideTurn},
    .blows = 2,
    .end_tick = 100,
    .height = 13.0f,
    .aims = kAims,
    .aim_count = 8,
    .axis = FxSprayAxis::full,
    .spray_life = 22,
    .spray_texture = 2,
    .spray_head = {128, 48, 48, 128},
    .spray_tail = {128, 48, 48, 64},
    .spray_cell = 11,
    .spray_rise = 3.0f,
    .flash_life = 7,
    .blow_sparks = 50,
    .spark_colour = {192, 32, 64, 128},
    .spark_size = 1.8f,
    .spark_size_step = -0.02f,
    .spark_lift = 0.5f,
    .ray_flags = 0,
    .ray_tip = {64, 0, 128, 0},
};

}  // namespace

extern const uint32_t b144_work_size = kWorkSize;

void b144_prolog() {}

void b144_epilog() { fx_timeline_light_epilog(); }

int32_t b144_main(void* work, int32_t command) { return fx_spray_blow_main(work, command, kModule); }
