// b089: b087's blast beam in green, without tube or bands, quicker to fire.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_blast_beam.h"

namespace {

// Tunes the shared beam driver by data alone: b089_main passes this table with the caller's work
// block to blast_beam_module_main, so whatever changes between calls lives in that block. The
// table is constexpr and holds no run state. Its start values overlap on purpose of order:
// gathering from 0, beam from 25, gather finishing from 35, extension from 44 and fading from 85.
constexpr BlastBeamModule kModule = {
    .look =
        {
            .tube_radius = 0.0f,
            .tube_colour = {0x30, 0x80, 0x30, 0x80},
            .core_width = 1.0f,
            .core_colour_centre = {0x70, 0x80, 0x70, 0x80},
            .core_colour_edge = {0x00, 0x80, 0x00, 0x80},
            .disc_inner = 4.0f,
            .disc_outer = 12.0f,
            .disc_colour_centre = {0xD0, 0xFF, 0xD0, 0xFF},
            .disc_colour_rim = {0x00, 0xFF, 0x00, 0x80},
            .band_width_outer = 0.0f,
            .band_colour_mid = {0x60, 0x80, 0x60, 0x80},
            .band_colour_side = {0x00, 0x80, 0x00, 0x80},
            .burst_radius = 16.0f,
            .ray_width_outer = 2.0f,
            .ray_colour_inner = {0x70, 0x80, 0x70},
            .ray_colour_outer = {0x00, 0xFF, 0x00},
            .shock_radius = 32.0f,
            .shock_width = 1.0f,
            .shock_colour_mid = {0x60, 0x80, 0x60},
            .shock_colour_side = {0x00, 0xFF, 0x00},
            .light_rgb = {0x00, 0xFF, 0x00},
        },
    .gather =
        {
            .stagger = 176,
            .base_speed = 512,
            .acceleration = 80,
            .radius = 16.0f,
            .half_width = 0.4f,
            .spare_size = 0.2f,
            .trail_step = 1536,
            .head_colour = {0x40, 0x80, 0x40, 0xFF},
            .tail_colour = {0x40, 0x80, 0x40, 0xFF},
        },
    .joints = {75, 0},
    .joint_count = 1,
    .gather_from = 0,
    .gather_gate = kEffectPhaseFadeLast,
    .gather_finish_from = 35,
    .beam_from = 25,
    .extend_from = 44,
    .fade_from = 85,
};

}  // namespace

// A const at namespace scope has internal linkage by default in C++, so extern keeps this symbol
// visible to other files.
extern const uint32_t b089_work_size = 1284;

void b089_prolog() {}

// Gives back one light, the count that goes with the single light_rgb entry in the table.
void b089_epilog() { fx_release_lights(1); }

int32_t b089_main(void* work, int32_t command) { return blast_beam_module_main(work, command, kModule); }
