#pragma once
// What the map's start block of a mission script may do before the main loop runs,
// read from the script alone (the hub asks it before the map is entered). Main
// thread only.

struct MissionScript;
struct ScriptCtx;

#include <cstdint>

// The teams of the player units that a way through the start block builds (command 42;
// 0 when none does), walked as
// the map's interpreter runs it from `from` (its command, mode and call stack): jumps,
// calls and returns are followed, both ways of every test, up to the marker that starts
// the main loop; a command the map refuses or does not run holds the script there. A
// story mission's map goes on from the command after the briefing's block end, where
// the hub leaves the script.
uint32_t mission_start_player_teams(const MissionScript& script, const ScriptCtx& from);
