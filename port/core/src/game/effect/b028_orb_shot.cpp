// b028: grey sparks rise from the attacker's two points, an orb forms above
// them, flies slowly to where the target stood and bursts there with spikes,
// ripples of the screen and a point light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_orb_shot.h"

namespace {

// Runs an orb shot wholly from constants: look, schedule and ending are gathered in kModule, and
// b028_main hands that table, with the caller's work block and command, to the shared orb module
// and returns its answer unchanged. The file keeps no changing state of its own, so whatever must
// last between calls lies in the work block. Lights are released in the epilog.
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};
// The ticks rise from field to field, and the last, 220, stays under the cap of 300 in kEnding.
constexpr FxOrbSchedule kSchedule = {.form = 40, .grow = 41, .fly = 64, .stop_sparks = 65, .fade = 180, .end = 220};

constexpr FxOrbShotLook kOrb = {
    .build = FxOrbBuild::shot,
    .textures = {45, 40, 1, 45, 36, 18},
    .glow_radius = 4.0f,
    .glow_step = 0x400,
    .glow_center_color = {0xFF, 0xA0, 0xA0, 0x80},
    .glow_rim_color = {0xFF, 0x30, 0x00, 0x80},
    .spike_root_color = {0x80, 0x70, 0x60},
    .spike_tip_color = {0xFF, 0x40, 0x00},
    .head_step = 0x100,
    .lens_draw_radius = 16.0f,
    .lens_sample_radius = 14.0f,
    .lens_size_step = 0x400,
    .lens_color = {0x80, 0x40, 0x10},
    .tendrils = 80,
    .tendril_points = 9,
    .tendril_step = 0x600,
    .tendril_reach = 60.0f,
    .tendril_width = 0.5f,
    .tendril_color = {0xFF, 0x60, 0x40},
    .ripple_colors = {0xD0, 0xFF, 0x60, 0xE0, 0x20, 0xE0, 0x00, 0xFF},
    .src = {.step = 903, .travel = 16.0f, .big_factor = 1.0f, .size = {2.0f, 2.0f, 2.0f},
            .colour = {0x80, 0x80, 0x80, 0x80}, .flicker = 1.0f,
            .atlas = {4, 128.0f, 64.0f, {0, 96, 96, 0}, {32, 32, 32, 32}, {32, 32, 32, 32}, {32, 32, 32, 32}}},
    .head = {.step = 647, .travel = 8.0f, .big_factor = 6.0f, .size = {4.0f, 8.0f, 2.0f},
             .colour = {0xFF, 0x60, 0x20, 0x80}, .flicker = 0.0f,
             .atlas = {1, 1.0f, 1.0f, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
};

// kOrb is held by address, so it needs static storage for this constant to compile and for the
// pointer to stay valid. An actor_point of -1 is no index into joints, unlike the 2 that b034
// gives.
constexpr FxOrbShotModule kModule = {.look = &kOrb,
                                     .joints = {80, 50},
                                     .joint_count = 2,
                                     .actor_point = -1,
                                     .actor_raise = 12.0f,
                                     .actor_until = 55,
                                     .updates_from = 10,
                                     .schedule = kSchedule,
                                     .ending = kEnding};

}  // namespace

// A const at namespace scope is private to its file by default; extern lets other files link to
// it.
extern const uint32_t b028_work_size = 16820;

void b028_prolog() {}

void b028_epilog() { fx_release_lights(1); }

int32_t b028_main(void* work, int32_t command) { return fx_orb_shot_module_main(work, command, kModule); }
