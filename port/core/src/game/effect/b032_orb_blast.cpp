// b032: sparks rise from the attacker's two points, an orb forms between them,
// flies to the target and blasts there with spikes and ripples of the screen.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_orb_shot.h"

namespace {

// Sets up an orb blast as constant tables and leaves all the work to the shared orb module, which
// b032_main calls with kModule on every command. The look selects the blast build, the schedule
// gives the times of its steps, and the ending caps the run at 300. What changes from call to call
// is kept in the caller's work block, not here.
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};
// Sparks stop and the fade begins on the same tick, 150, which is 65 after the flight starts.
constexpr FxOrbSchedule kSchedule = {.form = 35, .grow = 65, .fly = 85, .stop_sparks = 150, .fade = 150, .end = 190};

// Both atlases give a count of 2, although their arrays have room for four cells; the second
// source cell starts at u = 0, the first at 96 of 128.
constexpr FxOrbShotLook kOrb = {
    .build = FxOrbBuild::blast,
    .textures = {45, 40, 1, 45, 36, 0},
    .glow_radius = 3.0f,
    .glow_step = 0x400,
    .glow_center_color = {0xFF, 0xFF, 0xB0, 0x60},
    .glow_rim_color = {0xFF, 0xFF, 0x30, 0x60},
    .spike_root_color = {0x80, 0x80, 0x70},
    .spike_tip_color = {0xFF, 0xFF, 0x40},
    .head_step = 0x300,
    .lens_draw_radius = 18.0f,
    .lens_sample_radius = 16.0f,
    .lens_size_step = 0x400,
    .lens_color = {0x80, 0x80, 0x30},
    .tendrils = 64,
    .tendril_points = 7,
    .tendril_step = 1024,
    .tendril_reach = 35.0f,
    .tendril_width = 0.4f,
    .tendril_color = {0x80, 0x80, 0x00},
    .ripple_colors = {0xD0, 0xFF, 0xD0, 0xFF, 0x30, 0xD0, 0x00, 0xFF},
    .src = {.step = 1159, .travel = 8.0f, .big_factor = 1.0f, .size = {0.5f, 1.0f, 1.0f},
            .colour = {0x80, 0x80, 0x80, 0x80}, .flicker = 1.0f,
            .atlas = {2, 128.0f, 64.0f, {96, 0, 64, 96}, {32, 32, 32, 32}, {32, 32, 32, 32}, {32, 32, 32, 32}}},
    .head = {.step = 1159, .travel = 8.0f, .big_factor = 4.0f, .size = {1.0f, 1.0f, 1.0f},
             .colour = {0x80, 0x80, 0x80, 0x80}, .flicker = 1.0f,
             .atlas = {2, 128.0f, 64.0f, {64, 96, 64, 0}, {0, 0, 0, 32}, {32, 32, 32, 32}, {32, 32, 32, 32}}},
};

// actor_until lies one tick after the start of the flight at 85, so the two need to be moved
// together.
constexpr FxOrbShotModule kModule = {.look = &kOrb,
                                     .joints = {50, 70, 100},
                                     .joint_count = 3,
                                     .actor_point = -1,
                                     .actor_raise = 0.0f,
                                     .actor_until = 86,
                                     .schedule = kSchedule,
                                     .ending = kEnding};

}  // namespace

extern const uint32_t b032_work_size = 16680;

void b032_prolog() {}

void b032_epilog() { fx_release_lights(1); }

int32_t b032_main(void* work, int32_t command) { return fx_orb_shot_module_main(work, command, kModule); }
