// b109: dust rises at the attacker's feet away from the target and then towards
// it; one blow strikes the target with eighteen orange streak sprays fanned to
// both sides, level and raised, bouncing sparks, a white flash, a growing glow,
// a spinning star of rays and a pink light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_spray_blow.h"

namespace {

constexpr uint32_t kWorkSize = 10884;
constexpr int32_t kSparks = 80, kSprays = 18;
static_assert(fx_spray_blow_size(kSparks, kSprays) == kWorkSize);
constexpr float kSide = 0.87266463f;      // 50 degrees
constexpr float kHigh = -1.0471976f;      // 60 degrees up from level
constexpr float kRaised = -0.5235988f;    // 30 degrees
// Each side, each tilt, released two ticks apart.
constexpr FxSprayAim kAims[18] = {
    {0, kHigh, -kSide},   {2, kHigh, -kSide},   {4, kHigh, -kSide},   {0, kRaised, -kSide}, {2, kRaised, -kSide},
    {4, kRaised, -kSide}, {0, 0.0f, -kSide},    {2, 0.0f, -kSide},    {4, 0.0f, -kSide},    {0, kHigh, kSide},
    {2, kHigh, kSide},    {4, kHigh, kSide},    {0, kRaised, kSide},  {2, kRaised, kSide},  {4, kRaised, kSide},
    {0, 0.0f, kSide},     {2, 0.0f, kSide},     {4, 0.0f, kSide}};

const FxSprayBlowModule kModule = {
    .work_size = kWorkSize,
    .points = nullptr,
    .point_count = 0,
    .sparks = kSparks,
    .sprays = kSprays,
    .dust_ticks = {13, 30},
    .dust_kinds = {1, 0},
    .blow_ticks = {30, 0},
    .blow_turns = {0.0f, 0.0f},
    .blows = 1,
    .end_tick = 76,
    .height = 13.0f,
    .aims = kAims,
    .aim_count = 18,
    .axis = FxSprayAxis::level,
    .spray_life = 24,
    .spray_texture = 1,
    .spray_head = {192, 96, 32, 128},
    .spray_tail = {192, 96, 32, 64},
    .spray_cell = 0,
    .spray_rise = 3.5f,
    .flash_life = 8,
    .blow_sparks = 80,
    .spark_colour = {192, 96, 32, 128},
    .spark_size = 1.6f,
    .spark_size_step = -0.03f,
    .spark_lift = 0.7f,
    .ray_flags = kFxRaysCompareAlways,
    .ray_tip = {128, 0, 64, 0},
};

}  // namespace

extern const uint32_t b109_work_size = kWorkSize;

void b109_prolog() {}

void b109_epilog() { fx_timeline_light_epilog(); }

int32_t b109_main(void* work, int32_t command) { return fx_spray_blow_main(work, command, kModule); }
