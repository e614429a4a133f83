// b068: dust twice at the attacker's feet and a late, short ribbon after
// its limb, then at the target a still star of rays, halos, sparks, blades
// leaning 100 degrees and a warm light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_still_star_limb_blow.h"

namespace {

constexpr FxPointBind kPoints[] = {{0, 42}, {1, 43}};

constexpr FxLimbBlowModule kModule = fx_still_star_limb_blow({
    .points = kPoints,
    .first_dust = 19,
    .second_dust = 37,
    .trail_frame = 32,
    .trail_life = 16,
    .trail_tip = {80, 80, 128, 96},
    .trail_base = {96, 96, 0, 64},
    .hit_frame = 33,
    .end_frame = 80,
    .spark_colour = {192, 96, 64, 128},
    .spark_gravity = -0.04f,
    .blade_cell = 10,
    .blade_colour = {128, 96, 64, 128},
    .blade_turn = -1.7453293f,
});

}  // namespace

extern const uint32_t b068_work_size = kModule.work_size;

void b068_prolog() {}

void b068_epilog() { fx_timeline_light_epilog(); }

int32_t b068_main(void* work, int32_t command) { return fx_limb_blow_main(work, command, kModule); }
