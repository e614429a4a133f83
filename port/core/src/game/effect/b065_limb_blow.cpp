// b065: dust twice at the attacker's feet and a ribbon after its
// limb, then at the target a still star of rays, halos, pink sparks, orange
// blades leaning 60 degrees and a warm light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_still_star_limb_blow.h"

namespace {

constexpr FxPointBind kPoints[] = {{0, 38}, {1, 39}};

constexpr FxLimbBlowModule kModule = fx_still_star_limb_blow({
    .points = kPoints,
    .first_dust = 15,
    .second_dust = 30,
    .trail_frame = 20,
    .trail_life = 20,
    .trail_tip = {128, 128, 128, 64},
    .trail_base = {128, 32, 0, 64},
    .hit_frame = 29,
    .end_frame = 77,
    .spark_colour = {192, 96, 96, 128},
    .spark_gravity = -0.03f,
    .blade_cell = 11,
    .blade_colour = {224, 128, 64, 128},
    .blade_turn = 1.0471976f,
});

}  // namespace

extern const uint32_t b065_work_size = kModule.work_size;

void b065_prolog() {}

void b065_epilog() { fx_timeline_light_epilog(); }

int32_t b065_main(void* work, int32_t command) { return fx_limb_blow_main(work, command, kModule); }
