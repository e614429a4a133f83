#pragma once
// Monsters that mods add live at ids 187 to 9999, which depend on the mods
// installed. A save stores each id's key hash; loading puts every saved record
// back at the id its key has now. A monster whose mod is not installed is set
// aside, whole, at the top of the extra ids with the place it held in its team, out
// of play: the game's own saves keep it there, and a load with its mod installed
// again gives it back to its team. Main thread only.
#include <cstdint>

struct NewMonsterRemap {
    int32_t moved;
    int32_t set_aside;         // kept aside: their mod is not installed
    int32_t given_back;        // set aside by an earlier load, their mod installed again
    int32_t given_new_record;
};

// On the data part of a loaded save (the saved SaveCtx bytes): a version 1 save
// holds no keys, so its extra monsters are all emptied. A load that leaves monsters
// set aside tells the player on screen (the port's save notice).
NewMonsterRemap save_remap_new_monsters(uint8_t* data, bool from_version_1);
// The keys of the installed new monsters, written into the data part before a save;
// the monsters set aside keep theirs.
void save_write_new_monster_keys(uint8_t* data);
