// b114: a beam charges at the attacker, grows into a tube that bends the
// screen behind it, and bursts at the target until its base slides in.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_refraction_beam.h"

extern const uint32_t b114_work_size = 1500;

void b114_prolog() {}

void b114_epilog() { fx_release_lights(1); }

int32_t b114_main(void* work, int32_t command) { return beam_plain_module_main(work, command); }
