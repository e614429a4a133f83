#pragma once
// The commands that the map's and the hub's interpreters run alike, over the
// shared context. Each ends as the interpreter's handlers do: it advances,
// yields or jumps. Main thread only.
#include <cstdint>

struct ScriptCtx;
struct HudFade;

constexpr uint8_t kOverlayFull = 128;

// Runs one of the common commands (talk 22, wait 25, set a variable 28, take 36,
// preload a picture 43, sound 64); false for any other opcode.
bool script_run_common_op(int32_t op, ScriptCtx& c);
// Fade commands 13 and 14 over an overlay, toward the colour level given.
void script_op_fade(ScriptCtx& c, HudFade& overlay, uint8_t level);
// Command 12: starts its event on the first frame; true once it has ended (the
// waiting flag cleared, pc not moved).
bool script_op_event(ScriptCtx& c);
// Command 35; true when a monster was given with its notice asked for (pc not moved).
bool script_op_give(ScriptCtx& c);
// Taking a target t: none advances, anything else calls the block (no yield).
void script_take(ScriptCtx& c, uint32_t target);
