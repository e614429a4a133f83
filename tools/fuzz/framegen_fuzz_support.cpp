// What frame generation's pairing asks of the rest of the program when the
// offline re-pairing is fuzzed alone: no settings are registered, no projection
// is the HUD's, and a table that cannot grow ends the run as in the program.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "port/core/src/game/draw/display_layer.h"
#include "port/src/framegen/tick.h"
#include "port/src/settings/settings.h"

const SettingDesc* settings_find_descriptor(const char*) { return nullptr; }
uint32_t settings_generation() { return 0; }
int32_t settings_get_int(const char*) { return 0; }
int display_is_hud_projection(const float*) { return 0; }

[[noreturn]] void framegen_out_of_memory(size_t bytes) {
    std::fprintf(stderr, "[framegen] out of memory (%zu bytes)\n", bytes);
    std::abort();
}
