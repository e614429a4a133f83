#pragma once
// Mods' new arenas: collected once per merged data from its [new_arena.<id>]
// edits, installed into the game's arena records (a copy of a disc arena or
// empty, with the mod's scenery laid out for the scene buffer), and reset each
// time the game data is installed. After every edit is applied, arenas whose
// cursor masks would hang a battle get working masks back. Main thread only.
#include <cstdint>

#include "port/src/mods/scenery_piece.h"

struct ModData;

// The new arenas of the merged data (the first call collects); sink takes sentences.
int32_t new_arenas_collect(const ModData* data, ScenerySinkFn sink, void* context);
const NewArena* new_arena_get(const ModData* data, int32_t n);
void new_arena_install(const NewArena& arena);
// No arena of a mod: arena 19's offsets as the program started, arenas 20..49 empty.
void new_arenas_reset();
// For arenas 0..19 and the defined arenas 20..49 whose masks fail: the last mod's
// masks (when given and passing) or the disc's are written back, one line each.
// The answer is the number of arenas written.
int32_t arena_masks_install(const uint16_t (*last_masks)[5], const uint8_t* last_flags);
