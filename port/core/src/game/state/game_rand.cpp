// The game's C-library style generator alone, apart from the state hash, so
// that code which draws from it (the effect modules) links without the battle's records.
#include "port/core/src/game/state/game_random.h"

namespace {

uint32_t g_seed = 1;

}  // namespace

int32_t game_rand() {
    g_seed = g_seed * 1103515245u + 12345u;
    return static_cast<int32_t>((g_seed >> 16) & 0x7FFF);
}

void game_srand(uint32_t seed) { g_seed = seed; }
uint32_t rand_get_seed() { return g_seed; }
void rand_set_seed(uint32_t seed) { g_seed = seed; }
