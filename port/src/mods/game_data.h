#pragma once
// Installing the game data read from main.dol into the game's tables, and the
// small writes through which mods change one value. Main thread only.
#include <cstdint>

// Once per run: the main.dol tables, then the text bank and the cut-scene scripts.
// Later calls do nothing.
void gamedata_init_once();
// (Re)fills every game table from the disc's records; mods call it before they
// apply a new mod set.
void gamedata_install();

struct ArenaDef;
ArenaDef* gamedata_arena_table();

constexpr int32_t kModDataTableCount = 13;
int32_t moddata_table_count();
const char* moddata_table_name(int32_t index);
