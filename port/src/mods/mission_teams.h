#pragma once
// A mod's required and allowed teams checked against what the story owns when the
// mission is reached: a required team the player cannot own by then is never deployed,
// and a mission that allows only such teams (and whose map builds no unit of the
// player's itself) holds its hub for good. What it finds is each mod's message, on the
// Mods page and, when the set is installed, on the console. Main thread only.
#include <cstdint>

struct ModSet;

// One warning of the mod that sets the value, for each team a mission's `required` names
// that its story does not own by then, and for each mission whose `allowed` leaves no team
// the story owns by then while its map's start block builds none: the new game's team and
// the teams the story's earlier scripts give. The scripts are the set's own where it has
// them, else the disc's. The warnings given.
int32_t mission_teams_check(ModSet& set);
