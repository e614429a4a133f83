// b034: b032's orb blast in red from one joint of the attacker, with four-cell
// sparks and a faster schedule.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_orb_shot.h"

namespace {

// Feeds the shared orb module a blast look, a schedule and a joint table, all constant, and
// returns its answer from b034_main unchanged. Since the module gets everything through kModule, a
// change to the effect is a change to these tables. The state of a running effect stays in the
// caller's work block.
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};
// The flight starts at 38 where b032 waits until 85, but the fade follows 92 ticks later instead
// of 65, so the orb is out for longer although the whole run is shorter.
constexpr FxOrbSchedule kSchedule = {.form = 20, .grow = 30, .fly = 38, .stop_sparks = 80, .fade = 130, .end = 170};

constexpr FxOrbShotLook kOrb = {
    .build = FxOrbBuild::blast,
    .textures = {45, 40, 1, 45, 36, 0},
    .glow_radius = 3.0f,
    .glow_step = 0x400,
    .glow_center_color = {0xFF, 0xB0, 0xB0, 0x60},
    .glow_rim_color = {0xFF, 0x40, 0x40, 0x60},
    .spike_root_color = {0x80, 0x70, 0x70},
    .spike_tip_color = {0xFF, 0x40, 0x40},
    .head_step = 0x300,
    .lens_draw_radius = 18.0f,
    .lens_sample_radius = 16.0f,
    .lens_size_step = 0x400,
    .lens_color = {0x80, 0x60, 0x60},
    .tendrils = 64,
    .tendril_points = 7,
    .tendril_step = 1024,
    .tendril_reach = 35.0f,
    .tendril_width = 0.4f,
    .tendril_color = {0x80, 0x80, 0x80},
    .ripple_colors = {0xD0, 0xFF, 0x80, 0xD0, 0x80, 0xD0, 0x00, 0xFF},
    .src = {.step = 1159, .travel = 8.0f, .big_factor = 1.0f, .size = {0.5f, 1.0f, 1.0f},
            .colour = {0x80, 0x80, 0x80, 0x80}, .flicker = 1.0f,
            .atlas = {4, 128.0f, 64.0f, {0, 32, 64, 96}, {32, 32, 32, 32}, {32, 32, 32, 32}, {32, 32, 32, 32}}},
    .head = {.step = 1159, .travel = 8.0f, .big_factor = 4.0f, .size = {1.0f, 1.0f, 1.0f},
             .colour = {0x80, 0x80, 0x80, 0x80}, .flicker = 1.0f,
             .atlas = {4, 128.0f, 64.0f, {96, 32, 64, 0}, {0, 32, 0, 32}, {32, 32, 32, 32}, {32, 32, 32, 32}}},
};

// All three slots hold the same joint, so sparks and orb share one place. actor_point is an index
// into joints, and 2 is the last one that joint_count allows. actor_until falls one tick before
// the flight at 38.
constexpr FxOrbShotModule kModule = {.look = &kOrb,
                                     .joints = {100, 100, 100},
                                     .joint_count = 3,
                                     .actor_point = 2,
                                     .actor_raise = 0.0f,
                                     .actor_until = 37,
                                     .schedule = kSchedule,
                                     .ending = kEnding};

}  // namespace

extern const uint32_t b034_work_size = 16680;

void b034_prolog() {}

void b034_epilog() { fx_release_lights(1); }

int32_t b034_main(void* work, int32_t command) { return fx_orb_shot_module_main(work, command, kModule); }
