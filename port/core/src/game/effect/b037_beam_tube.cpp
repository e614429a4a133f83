// b037: a blue light swells at the attacker with a rim of sprites, then a
// translucent tube that bends the screen behind it shoots to the target, rings
// flow along it and sprite bursts fountain past the target while it hits. The
// tube starts at one joint and stops following it before the tail withdraws.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_beam_tube_module.h"

namespace {

constexpr int32_t kTextures[] = {49, 44};
constexpr int32_t kOwnerJoints[] = {73};

constexpr FxBeamTubeModule kModule = {
    .textures = kTextures, .texture_count = 2, .owner_joints = kOwnerJoints, .joint_count = 1,
    .source = FxBeamTubeSource::owner_point, .actor_until = 109,
    .tube_from = 30, .grow_from = 70, .retract_from = 110,
    .look = {.bucket_bias = 10.0f, .reach_step = 1317,
             .tube_radius = 4.0f, .tube_wobble = 0.5f, .tube_color = {0x60, 0x70, 0x80, 0x30},
             .ring_bias = 15.0f, .ring_step = 1317, .ring_radius_jitter = 1.5f, .ring_radius = 3.0f,
             .ring_size_jitter = 1.5f, .ring_size = 4.0f, .ring_color = {0x60, 0x70, 0x80, 0x10},
             .splash_radius_jitter = 16.0f, .splash_radius = 24.0f, .splash_size_jitter = 4.0f, .splash_size = 10.0f,
             .splash_rise = 48.0f, .splash_lift = 32.0f, .splash_color = {0x60, 0x70, 0x80, 0x40},
             .rim_bias = 20.0f, .rim_radius_jitter = 2.0f, .rim_radius = 8.0f, .rim_size_jitter = 2.0f,
             .rim_size = 6.0f, .rim_color = {0x60, 0x70, 0x80, 0x20}},
};

}  // namespace

extern const uint32_t b037_work_size = 1500;

void b037_prolog() {}

void b037_epilog() { fx_release_lights(1); }

int32_t b037_main(void* work, int32_t command) { return fx_beam_tube_main(work, command, kModule); }
