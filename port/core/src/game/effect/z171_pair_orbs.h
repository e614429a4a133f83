#pragma once
// z171's work area and the pieces its part tick builds and draws on each pass
// (z171_pair_orbs.cpp runs them; z171_pair_orb_parts.cpp lays them out and
// queues them). Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_work_header.h"
#include "port/core/src/game/state/battle_state.h"

namespace z171 {

inline constexpr int32_t kSides = 2;
inline constexpr int32_t kSparks = 80;
inline constexpr int32_t kWisps = 32;
inline constexpr int32_t kWispPoints = 9;
inline constexpr int32_t kOrbPoints = 17;
inline constexpr int32_t kVortexRings = 16;
inline constexpr int32_t kVortexPoints = 33;
inline constexpr int32_t kShells = 8;
inline constexpr int32_t kShellPoints = 25;
inline constexpr int32_t kRays = 32;
inline constexpr int32_t kBursts = 100;
inline constexpr int32_t kNoRow = -1;

// The main phase word's stages.
enum Phase : int32_t {
    kPanelsIn = 0,
    kFlashUp = 1,
    kFlashDown = 2,
    kPanelsOut = 3,
    kSparking = 4,
    kBursting = 5,
    kClosing = kEffectPhaseFadeMiddle,
    kFlashOnly = kEffectPhaseFadeLast,
};
// A monster's orb: waiting, growing, flying to the targets.
enum SidePhase : int32_t { kOrbWaiting = 0, kOrbGrowing = 1, kOrbFlying = 4 };

struct Cast {
    int32_t first_row, second_row, third_row;
    int32_t first_id, second_id, third_id;
    Vec first_home, second_home, third_home;
    MonsterMask first_mask, second_mask, actor0_mask;  // actor0: the monster in the header's actor row 0
    uint32_t spare_tex, panel_tex, burst_tex, ray_tex, wisp_tex, spark_tex, gradient_tex;
    float depth;
    int32_t first_side;
    Vec emit_points[kSides];
    Vec pass_origin, pass_target, pass_dir;
    int32_t side;
    int32_t side_phase[kSides];
    Vec target_points[kEffectWorkRows];
    int32_t ticks;
    int32_t phase;
    Mtx pass_matrix;
    int32_t travel[kSides];
    int32_t travel_speed[kSides];
};

struct Screen {
    int32_t panel_left_offset, panel_right_offset;
    int32_t panel_alpha, panel_level;
    int32_t flash_alpha, flash_level;
};

struct Orb {
    float ring_scale, halo_scale;
    int32_t odd_twist;
    float odd_scale;
    int32_t ring_size[kSides];
    int32_t ring_growth;
    uint8_t inner_rgba[8];  // R1 R2 G1 G2 B1 B2 A1 A2
    uint8_t outer_rgba[8];
};

struct Vortex {
    int32_t vortex_fade, vortex_fade_step;
    int32_t wobble_speed;
    float plain_radius, wobble_radius;
    int32_t strength[kSides];
    int32_t strength_step[kSides];
    uint8_t vortex_rgb[3];
    uint8_t vortex_alpha;
    uint8_t ring_alpha[kVortexRings + 1];
};

struct Wisps {
    int32_t wisp_count[kSides][kWisps];
    int32_t wisp_restarts[kSides][kWisps];
    int32_t wisp_speed, wisp_spacing;
    float wisp_distance, wisp_width;
    uint8_t wisp_rgba[4];
    int32_t refraction_blend;
};

struct Shells {
    Mtx shell_matrix[kShells];
    Vec shell_pos[kShells];
    Vec ring_64[kShellPoints], ring_84[kShellPoints], ring_83[kShellPoints], ring_59[kShellPoints];
    int32_t shell_count[kShells];
    int32_t shell_speed;
};

struct Rays {
    int32_t ray_growth, ray_growth_step, ray_width_fade, ray_spin;
    float ray_width_root, ray_width_tip, ray_radius;
    uint8_t ray_rgb[3];
    uint8_t ray_alpha;
};

struct Sparks {
    Vec spark_pos[kSides][kSparks];
    int32_t spark_count[kSides][kSparks];
    int32_t spark_speed;
};

struct Burst {
    Vec burst_pos[kBursts];
    int32_t burst_count[kBursts];
    int32_t burst_speed;
};

struct Light {
    int32_t light_slot, light_flags;
    Vec light_pos;
};

struct Work {
    EffectWorkHeader header;
    Cast cast;
    Screen screen;
    Orb orb;
    Vortex vortex;
    Wisps wisps;
    Shells shells;
    Rays rays;
    Sparks sparks;
    Burst burst;
    Light light;
};

// One pass's geometry, built afresh on every pass.
struct Scratch {
    Vec orb_pos;
    float disc[2][kOrbPoints][2];  // disc rim, halo rim; x and y offsets
    Vec spark_point[kSparks];
    float spark_size[kSparks];
    uint8_t spark_alpha[kSparks];
    Vec wisp_point[kWisps][kWispPoints];
    uint8_t wisp_alpha[kWisps];
    float plain[kVortexRings][kVortexPoints][2];
    float wobble[kVortexRings][kVortexPoints][2];
    Vec burst_point[kBursts], burst_second[kBursts];
    float burst_size[kBursts];
    uint8_t burst_alpha[kBursts];
    Vec ray_centre;
    Vec ray_tip[kRays];
    float ray_root_width, ray_tip_width;
    uint8_t shell_alpha[kShells][2];
};

// The start values of every record but the cast's monsters.
void parts_start(Work* w);
void sparks_build(Work* w, Scratch* s);
void orb_rings_build(const Work& w, Scratch* s);
void wisps_build(const Work& w, Scratch* s);
void vortex_build(Work* w, Scratch* s);
void burst_build(Work* w, Scratch* s);
void rays_build(const Work& w, Scratch* s);
void shells_build(Work* w, Scratch* s);
void sparks_draw(const Work& w, const Scratch& s);
void orb_draw(const Work& w, const Scratch& s);
void wisps_draw(const Work& w, const Scratch& s);
void vortex_draw(const Work& w, const Scratch& s);
void burst_draw(const Work& w, const Scratch& s);
void shells_draw(const Work& w, const Scratch& s);
void rays_draw(const Work& w, const Scratch& s);
// The steps that the part tick's phase machine runs.
void spark_step(Work* w);
void orb_step(Work* w);
void ray_burst_step(Work* w);
void shell_step(Work* w);

}  // namespace z171
