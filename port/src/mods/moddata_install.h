#pragma once
// Installing a merged mod data into the game: every table, message and cut-scene
// script goes back to the disc's, then each edit is applied in merged order.
// Installing none leaves the disc's data alone. Main thread only.
#include <cstdint>

#include "port/src/mods/mod_data.h"

struct ModData;

void moddata_install(const ModData* data);
// The merged data installed last (none at start and after installing none).
const ModData* moddata_installed();
// Writes one member value into its game record; 0 when the edit is refused
// (a unit's monster id that no installed mod defines) or is not a plain value.
int moddata_apply_value(const ModDataEdit& edit);
// Writes a monster-table value of a [new_monster.<key>] section into monster id's
// own records (the monster record, or its entry of a table indexed by id).
int moddata_apply_new_monster_value(const ModDataEdit& edit, int32_t id);
// The message sink of the install's content steps: prints "[mods] %s".
void mods_print_message(void* context, const char* text);
