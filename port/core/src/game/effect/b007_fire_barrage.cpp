// b007: embers gather at the attacker, four glowing shots fly one after
// another to where the target stood, and each arrival bursts there; the game's
// overlay stays raised while it runs.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_barrage_module.h"

namespace {

constexpr FxBarrageModule kModule = {3, {255, 32, 0}, FxBlastLook::wide, 4, {255, 32, 0}, 15.0f, false, {49, 50, 0}, 2, 19, 30, {47, 57, 67, 77}, 4, 153, true};

}  // namespace

extern const uint32_t b007_work_size = 780;

void b007_prolog() {}

void b007_epilog() {
    fx_release_lights(2);
    fx_host().set_overlay_level(0);
}

int32_t b007_main(void* work, int32_t command) { return fx_barrage_module_main(work, command, kModule); }
