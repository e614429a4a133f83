#pragma once
// The map interpreter's opcode handlers. Main thread only.
#include <cstdint>

struct ScriptCtx;
struct MapState;

// Runs one opcode of the map's set; false for an opcode outside it.
bool map_script_run_op(int32_t op, ScriptCtx& c, MapState& m);

// The two sounds of a won mission's fanfare, which the mission's end command
// starts and leaving the map fades, and the missions that end without them.
constexpr uint16_t kSoundFanfareA = 0x8704;
constexpr uint16_t kSoundFanfareB = 0x8705;
bool mission_without_fanfare(uint32_t story, uint32_t mission);
