#pragma once
// The refraction beam: a tube from the actor to where the target stood on the
// first tick, drawn as a scrolling textured layer over a layer that shows the
// screen copy through a second, differently waving ring grid; sparkle rings
// that run along it, a ring of sprites at its base and one riding its tip,
// and bursts at the target once it is full. Everything is placed in the
// beam's own frame, whose +y runs from the part's position to the tip. A
// missing texture leaves the textured layer without one; it is queued all the
// same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kBeamSparkleRings = 32;
inline constexpr int32_t kBeamBursts = 16;
inline constexpr int32_t kBeamRingSprites = 48;

// The beam's phase word.
enum BeamPhase : int32_t {
    kBeamCharging = 0,
    kBeamGrowing = 4,
    kBeamFull = 5,
    kBeamClosing = kEffectPhaseFadeLast,
    kBeamEnded = kEffectPhaseEnded,
};

struct BeamPart {
    uint32_t tube_tex;
    uint32_t spare_tex;   // taken at the start; nothing draws with it
    uint32_t sprite_tex;  // a strip of four cells side by side
    Vec pos;
    int32_t count;
    int32_t phase;
    int32_t self_schedule;  // negative: the part's own schedule runs
    int32_t fade;           // closing progress, 0..0x4000
    float min_depth;
    float max_depth;  // of the deepest tube quad of the tick
    float depth_bias;
    int32_t grow;  // length, 0..0x4000 of the full distance
    int32_t grow_step;
    float tube_flare;  // the flared variant's widening at the tip
    float tube_radius;
    float tube_wave;
    int32_t tube_spin;
    int16_t tube_u_speed, tube_v_speed;
    int16_t tube_u_div, tube_v_div;
    int16_t tube_u_step, tube_v_step;
    FxRgba tube_near_rgba;
    FxRgba tube_far_rgba;
    float sparkle_depth_bias;
    int32_t sparkle_pos[kBeamSparkleRings];
    int32_t sparkle_step;
    float sparkle_radius_wave;
    float sparkle_radius;
    float sparkle_size_wave;
    float sparkle_size;
    FxRgba sparkle_rgba;
    int32_t burst_pos[kBeamBursts];
    int32_t burst_done[kBeamBursts];
    int32_t burst_step;
    float burst_wave;
    float burst_radius;
    float burst_size_wave;
    float burst_size;
    float burst_rise;
    float burst_back;
    FxRgba burst_rgba;  // its alpha is where a burst's fade starts
    float ring_depth_bias;
    int32_t ring_pos[kBeamRingSprites];
    int32_t ring_step;
    float ring_radius_wave;
    float ring_radius;
    float ring_size_wave;
    float ring_size;
    FxRgba ring_rgba;
    int32_t light_level;  // 0..0x1000
    int32_t light_slot;
    int32_t light_flags;
    uint8_t light_rgb[3];
    uint8_t pad;
    Vec light_pos;
};

// The start values in which the modules' beams differ; the defaults are the
// plain beam's.
struct BeamStart {
    int32_t step = 1317;  // of the growth and of the sparkle rings
    float tube_flare = 0.0f;
    float tube_radius = 4.0f;
    float tube_wave = 0.5f;
    int16_t tube_v_step = 8;
    float sparkle_radius_wave = 1.5f;
    float sparkle_radius = 3.0f;
    float sparkle_size_wave = 1.5f;
    float sparkle_size = 4.0f;
    FxRgba sparkle_rgba = {0x60, 0x70, 0x80, 0x10};
    float burst_radius = 24.0f;
    float burst_size_wave = 4.0f;
    float burst_size = 10.0f;
    float burst_rise = 48.0f;
    float burst_back = 32.0f;
    float ring_depth_bias = 20.0f;
    float ring_radius_wave = 2.0f;
    float ring_radius = 8.0f;
    float ring_size_wave = 2.0f;
    float ring_size = 6.0f;
    FxRgba ring_rgba = {0x60, 0x70, 0x80, 0x20};
};

// How the tube is built and the rings tested: the plain beam has 32 ring rows,
// the flared one 16 that widen towards the tip and rings that must lie deeper.
struct BeamShape {
    int32_t tube_rows;
    bool flared;
    float ring_depth_factor;  // times min_depth
};
inline constexpr BeamShape kBeamPlain = {.tube_rows = 32, .flared = false, .ring_depth_factor = 1.0f};
inline constexpr BeamShape kBeamFlared = {.tube_rows = 16, .flared = true, .ring_depth_factor = 1.5f};

// Fills the part with its start values, taking the textures 49, 37 and 44.
void beam_part_start(BeamPart* p, const BeamStart& start);
// One tick of the part: follow, aim, build, draw, queue the screen copy, light,
// advance, and end once every burst has finished (clearing the hit).
void beam_part_update(EffectWorkHeader* h, BeamPart* p, const BeamShape& shape);
// The main's closing step: `fade` raised by `step`, never past 0x4000.
void beam_fade_step(BeamPart* p, int32_t step);

// The main of the modules that run the plain beam alone from owner point 0
// (joint 1): updates from frame 20, growing from frame 60, closing from frame
// 116 with the base sliding in by 0x500 a tick, capped past frame 300.
int32_t beam_plain_module_main(void* work, int32_t command);
