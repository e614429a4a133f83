// b010: embers gather at the attacker's second point and one shot flies to
// the target, bursting there under a yellower light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_barrage_module.h"

namespace {

constexpr FxBarrageModule kModule = {4, {255, 80, 0}, FxBlastLook::tight, 3, {255, 80, 0}, 0.0f, true, {69, 72, 71}, 3, 8, 40, {50, -1, -1, -1}, 1, 140, false};

}  // namespace

extern const uint32_t b010_work_size = 780;

void b010_prolog() {}

void b010_epilog() {
    fx_release_lights(2);
}

int32_t b010_main(void* work, int32_t command) { return fx_barrage_module_main(work, command, kModule); }
