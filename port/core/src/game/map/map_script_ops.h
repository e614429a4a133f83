#pragma once
// What the interpreter's core and its opcode handlers share. Main thread only.
#include <cstdint>

struct ScriptCtx;
struct MapState;

// A branch target that names no command.
constexpr uint16_t kScriptBranchNone = 0xFFFF;
// Steps one frame may run before the script is taken to be circling.
constexpr int32_t kScriptStepsPerFrame = 4096;

bool script_offset_valid(int32_t offset);
bool script_branch_none(uint32_t target);
// Refuses the current command: one warning naming the script and the command, then a yield.
void script_refuse(const char* why);
void script_yield();
// Runs one opcode of the map's set; false for an opcode outside it.
bool map_script_run_op(int32_t op, ScriptCtx& c, MapState& m);
