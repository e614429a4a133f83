// b132: b129's bolts and sparkle clusters with larger embers and shorter
// shards, earlier and longer; the camera stays where it was.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bolt_clusters.h"

namespace {

const FxBoltModule kModule = {
    .look = {.ember_radius = 12.0f,
             .ember_size_var = 3.0f,
             .ember_size = 8.0f,
             .shard_lag = 3328,
             .shard_w = 1.2f,
             .light_rgb = {0, 32, 255}},
    .joints = {35, 36},
    .first_frame = 47,
    .late_from = 135,
    .ending_from = 160,
};

}  // namespace

extern const uint32_t b132_work_size = 780;

void b132_prolog() {}

void b132_epilog() { fx_bolt_module_epilog(); }

int32_t b132_main(void* work, int32_t command) { return fx_bolt_module_main(work, command, kModule); }
