#pragma once
// The map interpreter's opcode handlers. Main thread only.
#include <cstdint>

struct ScriptCtx;
struct MapState;

// Runs one opcode of the map's set; false for an opcode outside it.
bool map_script_run_op(int32_t op, ScriptCtx& c, MapState& m);
