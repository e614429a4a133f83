// b142: a blue light flares at the attacker, then a glassy tube that bends the
// screen behind it opens toward the target; rings of sprites travel along it,
// discs of sprites spray at both ends and fountains burst at the target while
// every tick hits. Then the tube withdraws into the target. A thinner, brighter
// tube than b037's, starting between two joints, opening sooner and standing
// longer.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_beam_tube_module.h"

namespace {

constexpr int32_t kTextures[] = {49, 37, 44};  // 37 is taken and never drawn
constexpr int32_t kOwnerJoints[] = {9, 10, 12};

constexpr FxBeamTubeModule kModule = {
    .textures = kTextures, .texture_count = 3, .owner_joints = kOwnerJoints, .joint_count = 3,
    .source = FxBeamTubeSource::owner_points_mid, .actor_until = 0,
    .tube_from = 10, .grow_from = 25, .retract_from = 120,
    .look = {.bucket_bias = 2.0f, .reach_step = 1573,
             .tube_radius = 1.7f, .tube_wobble = 0.3f, .tube_color = {0x70, 0x75, 0x80, 0x80},
             .ring_bias = 10.0f, .ring_step = 1573, .ring_radius_jitter = 1.0f, .ring_radius = 1.0f,
             .ring_size_jitter = 1.5f, .ring_size = 2.5f, .ring_color = {0x65, 0x75, 0x80, 0x10},
             .splash_radius_jitter = 16.0f, .splash_radius = 16.0f, .splash_size_jitter = 5.0f, .splash_size = 6.0f,
             .splash_rise = 32.0f, .splash_lift = 24.0f, .splash_color = {0x65, 0x75, 0x80, 0x40},
             .rim_bias = 2.0f, .rim_radius_jitter = 2.0f, .rim_radius = 2.0f, .rim_size_jitter = 1.0f, .rim_size = 4.0f,
             .rim_color = {0x65, 0x75, 0x80, 0x10}},
};

}  // namespace

extern const uint32_t b142_work_size = 1500;

void b142_prolog() {}

void b142_epilog() { fx_release_lights(1); }

int32_t b142_main(void* work, int32_t command) { return fx_beam_tube_main(work, command, kModule); }
