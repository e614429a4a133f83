#pragma once
// What the map's start block of a mission script may do before the main loop runs,
// read from the script alone (the hub asks it before the map is entered). Main
// thread only.

#include <cstdint>

struct MissionScript;

// Whether a path through the start block from command `first` builds a player unit
// (command 42): jumps and calls are followed, and both ways of every test, up to the
// marker that starts the main loop. A story mission's map goes on from the command
// after the briefing's block end, where the hub leaves the script.
bool mission_start_gives_player_unit(const MissionScript& script, int32_t first);
