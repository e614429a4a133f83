/*
 * Gives callers a texmap_slots_reset that returns without changing any state.
 */
#include "port/core/src/game/game_model_seams.h"

void texmap_slots_reset() {}
