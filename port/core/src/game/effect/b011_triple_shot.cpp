// b011: embers gather at the attacker and three shots fly to the target at
// growing intervals, each bursting there.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_barrage_module.h"

namespace {

constexpr FxBarrageModule kModule = {3, {255, 32, 0}, FxBlastLook::tight, 4, {255, 32, 0}, 15.0f, false, {35, 36, 0}, 2, 25, 45, {50, 72, 115, -1}, 3, 180, false};

}  // namespace

extern const uint32_t b011_work_size = 780;

void b011_prolog() {}

void b011_epilog() {
    fx_release_lights(2);
}

int32_t b011_main(void* work, int32_t command) { return fx_barrage_module_main(work, command, kModule); }
