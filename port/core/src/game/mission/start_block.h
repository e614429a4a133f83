#pragma once
// What a mission script's briefing and its map's start block may do before the main
// loop runs, read from the script alone (the hub asks it before the map is entered,
// the mods when they are read), and the word the map leaves the hub when a start
// block was over with no unit of the player's on the map. Main thread only.

struct MissionScript;
struct ScriptCtx;

#include <cstddef>
#include <cstdint>

// A script's bytes as the disc holds them, in the game's own order; false when they are
// not a whole script.
bool mission_script_from_disc(const uint8_t* bytes, size_t size, MissionScript* out);

// What the hub's briefing leaves before Diro Veza Du opens, walked as the hub's
// interpreter runs it on a first visit: from the first command, markers switching the
// mode, through block ends, up to the block end it reaches in the briefing's mode; a
// command the hub does not run or refuses holds it there. The teams given (command 35)
// and taken away (command 36) change `owned`. The answer is the block end's command, -1
// where the hub never reaches one.
int32_t hub_briefing_walk(const MissionScript& script, uint32_t* owned);

// The teams of the player units (side 0) that the start block builds (command 42; 0 when
// none does), walked as the map's interpreter runs it from `from` (its command, mode and
// call stack) for an army of no unit, with the variables as the map starts them (all 0):
// jumps, calls and returns are followed; a test takes the way the interpreter takes
// with the player's rows as the start block's commands leave them (a row without a unit
// of the player's has no marshal and no monster; an engagement begins only with a row on
// the map, or at a base's garrison) and a variable known, and both ways where it reads
// what only the running map knows; up to the marker that starts the main loop. A command the map refuses or
// does not run holds the script there. A story mission's map goes on from the command
// after the briefing's block end, where the hub leaves the script.
uint32_t mission_start_player_teams(const MissionScript& script, const ScriptCtx& from);

// The map ended a mission whose start block was over with no unit of the player's on
// it; the hub takes the word once, to say so.
void mission_start_note_no_unit();
bool mission_start_take_no_unit();
