#pragma once
// Monsters that mods add live at ids 187 to 9999, which depend on the mods
// installed. A save stores each id's key hash; loading puts every saved record
// back at the id its key has now, and empties what no installed mod defines.
// Main thread only.
#include <cstdint>

struct NewMonsterRemap {
    int32_t moved;
    int32_t removed;
    int32_t given_new_record;
};

// On the data part of a loaded save (the saved SaveCtx bytes): a version 1 save
// holds no keys, so its extra monsters are all emptied.
NewMonsterRemap save_remap_new_monsters(uint8_t* data, bool from_version_1);
// The keys of the installed new monsters, written into the data part before a save.
void save_write_new_monster_keys(uint8_t* data);
