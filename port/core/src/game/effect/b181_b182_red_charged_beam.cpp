// b181 and b182: a red charge gathers at the attacker's joint under a growing
// orb and a burst ring, a wide beam runs to where the target stood, and sparks,
// motes, streaks and picture-bending rings burst there. They differ in the
// joint, the schedule and their values: b182 shoots sooner with bigger orbs,
// a slimmer tube and a paler beam.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_amber_charged_beam.h"
#include "port/core/src/game/fxkit/fx_orange_charged_beam.h"

namespace {

constexpr uint16_t kMoteCells[16] = {96, 32, 64, 0, 0, 32, 0, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr FxRgba kStreakColour = {255, 192, 128, 96};
constexpr uint8_t kPaleRingColours[8] = {128, 255, 112, 192, 96, 160, 0, 128};

FxBurstValues burst_values(const FxBurstLook& start, const FxBurstLook& restart) {
    FxBurstValues v;
    v.start = start;
    v.restart = restart;
    for (int i = 0; i < 16; ++i) v.mote_cell_table[i] = kMoteCells[i];
    v.echo_by_alpha = true;
    v.ring_plane = FxRingPlane::xz;
    return v;
}

FxBurstLook look(float streak_length, float streak_width, float inner_radius, float outer_radius,
                 const uint8_t (&rings)[8], int32_t spark_step, const float (&spark)[4], FxRgba spark_colour,
                 const uint8_t (&glow)[3], float mote_base, float mote_spread, const float (&mote)[3]) {
    FxBurstLook l{streak_length, streak_width, kStreakColour, {inner_radius, outer_radius}, {}, spark_step,
                  {spark[0], spark[1], spark[2], spark[3]}, spark_colour, {glow[0], glow[1], glow[2]},
                  1159, mote_base, mote_spread};
    for (int i = 0; i < 8; ++i) l.ring_colours[i] = rings[i];
    for (int i = 0; i < 3; ++i) l.mote_shape[i] = mote[i];
    return l;
}

// b162's beam with rays and a flash as wide as b181's larger fans.
constexpr FxBeamValues kWideOrangeBeam = [] {
    FxBeamValues beam = kFxOrangeBeam;
    beam.ray_root[0] = beam.ray_tip[0] = 20.0f;
    beam.ray_root[1] = beam.ray_tip[1] = 30.0f;
    beam.flash_radius = 300.0f;
    beam.flash_width = 40.0f;
    return beam;
}();

// b163's beam with larger orbs, wider rays and a wider flash.
constexpr FxBeamValues kLargeAmberBeam = [] {
    FxBeamValues beam = kFxAmberBeam;
    beam.glow_radii[0] = beam.glow_radii[2] = 60.0f;
    beam.glow_radii[1] = beam.glow_radii[3] = 120.0f;
    beam.ray_root[0] = beam.ray_tip[0] = 20.0f;
    beam.ray_root[1] = beam.ray_tip[1] = 30.0f;
    beam.flash_radius = 500.0f;
    return beam;
}();

const FxChargedBeamModule kB181 = {
    .joint = 14,
    .cap = 240,
    .schedule = kFxOrangeBeamSchedule,
    .near_fan_radius = 512.0f,
    .far_fan_radius = 768.0f,
    .look = {.far_glow = true, .far_glow_offset = 40.0f * 3, .core_offset = 10.0f, .far_fan = true,
             .fan_gate = FxFanGate::each_own},
    .beam = kWideOrangeBeam,
    .burst = burst_values(
        look(400.0f, 10.0f, 400.0f, 600.0f, kPaleRingColours, 1152, {150.0f, 40.0f, 80.0f, 40.0f},
             {128, 64, 32, 24}, {8, 16, 20}, 10.0f, 200.0f, {2.0f, 4.0f, 2.0f}),
        look(1280.0f, 8.0f, 500.0f, 700.0f, {255, 255, 96, 160, 64, 160, 0, 128}, 640,
             {300.0f, 80.0f, 150.0f, 80.0f}, {128, 64, 32, 64}, {16, 20, 24}, 80.0f, 500.0f, {4.0f, 8.0f, 4.0f})),
};

const FxChargedBeamModule kB182 = {
    .joint = kFxAmberBeamJoint,
    .cap = kFxAmberBeamCap,
    .schedule = kFxAmberBeamSchedule,
    .near_fan_radius = 400.0f,
    .far_fan_radius = 600.0f,
    .look = {.far_glow = true, .far_glow_offset = 120.0f * 3, .core_offset = 10.0f, .far_fan = true,
             .fan_gate = FxFanGate::each_own},
    .beam = kLargeAmberBeam,
    .burst = burst_values(
        look(400.0f, 10.0f, 500.0f, 700.0f, kPaleRingColours, 1152, {150.0f, 30.0f, 60.0f, 30.0f},
             {128, 96, 48, 24}, {8, 16, 16}, 10.0f, 200.0f, {2.0f, 4.0f, 2.0f}),
        look(1280.0f, 8.0f, 500.0f, 700.0f, kPaleRingColours, 640, {300.0f, 60.0f, 100.0f, 60.0f},
             {128, 80, 48, 32}, {16, 20, 24}, 40.0f, 480.0f, {5.0f, 2.5f, 5.0f})),
};

}  // namespace

extern const uint32_t b181_work_size = 1224;

void b181_prolog() {}

void b181_epilog() { fx_release_lights(1); }

int32_t b181_main(void* work, int32_t command) { return fx_charged_beam_main(work, command, kB181); }

extern const uint32_t b182_work_size = 1224;

void b182_prolog() {}

void b182_epilog() { fx_release_lights(1); }

int32_t b182_main(void* work, int32_t command) { return fx_charged_beam_main(work, command, kB182); }
