/*
 * Supplies a texture-map slot reset that does nothing when called.
 */
#include "port/core/src/game/model/game_model_seams.h"

void texmap_slots_reset() {}
