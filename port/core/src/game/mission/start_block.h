#pragma once
// What the map's start block of a mission script may do before the main loop runs,
// read from the script alone (the hub asks it before the map is entered). Main
// thread only.

struct MissionScript;
struct ScriptCtx;

// Whether a way through the start block builds a player unit (command 42), walked as
// the map's interpreter runs it from `from` (its command, mode and call stack): jumps,
// calls and returns are followed, both ways of every test, up to the marker that starts
// the main loop; a command the map refuses or does not run holds the script there. A
// story mission's map goes on from the command after the briefing's block end, where
// the hub leaves the script.
bool mission_start_gives_player_unit(const MissionScript& script, const ScriptCtx& from);
