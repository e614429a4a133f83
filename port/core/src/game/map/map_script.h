#pragma once
// The mission-script interpreter: one step runs one 16-byte command of the
// loaded script over the shared context; the map's update steps it until a
// command yields. Scripts may come from mods, so every target, every operand
// that indexes an array and the call depth are checked before a command runs;
// a command that fails a check is refused with one warning and holds the
// script where it stands. Main thread only.
#include <cstdint>

struct HubCmd;

constexpr int32_t kScriptStackDepth = 4;
constexpr int32_t kScriptVars = 16;

// Interpreter modes.
constexpr int32_t kScriptModeHub = 0;
constexpr int32_t kScriptModeBriefing = 2;
constexpr int32_t kScriptModeStart = 3;
constexpr int32_t kScriptModeLoop = 4;
constexpr int32_t kScriptModeEngage = 9;

// The save context's flags word: the protocol between the scenes.
constexpr uint32_t kSaveScriptStarted = 0x1;
constexpr uint32_t kSaveStoryMission = 0x2;
constexpr uint32_t kSaveStartGoto = 0x4;
constexpr uint32_t kSaveBriefingOver = 0x8;
constexpr uint32_t kSaveWaiting = 0x80;
constexpr uint32_t kSavePopupClosable = 0x100;
constexpr uint32_t kSaveYield = 0x400;

// What map_script_fetch answers beside an opcode.
constexpr int32_t kFetchMarker = 0x4C6B;
constexpr int32_t kFetchBlockEnd = -1;
constexpr int32_t kFetchNone = 0;

struct ScriptCtx {
    int32_t wait;
    int32_t mode;
    int32_t pc;
    int32_t sp;
    HubCmd* cmd;
    uint16_t stack[kScriptStackDepth];
    uint8_t vars[kScriptVars];
    int32_t entry_a_pc;
    int32_t loop_pc;
};

ScriptCtx* map_get_script_ctx();
int32_t map_script_fetch(ScriptCtx* ctx);
// A byte offset calls, -1 returns; the new pc. A call past the stack or to an
// offset outside the script is refused: pc stays and -1 is answered.
int32_t map_script_call(int32_t target);
void map_script_step();
// Clears the yield flag and steps until a command yields; the steps run.
int32_t map_script_run_frame();
// The start block runs from three commands before the main loop's entry.
void map_script_start();
// The script's file name for warnings.
void map_script_set_name(const char* name);
const char* map_script_name();
