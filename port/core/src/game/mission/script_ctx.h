#pragma once
// The mission-script interpreter's shared core: the one context that the map's
// and the hub's interpreters step, fetching commands, calls and returns, and the
// checks that keep a script from a mod inside its arrays. A command that fails a
// check is refused with one warning naming the script and the command, and holds
// the script where it stands. Main thread only.
#include <cstdint>

struct HubCmd;
struct MissionOpInfo;

constexpr int32_t kScriptStackDepth = 4;
constexpr int32_t kScriptVars = 16;

// Interpreter modes.
constexpr int32_t kScriptModeHub = 0;
constexpr int32_t kScriptModeBriefing = 2;
constexpr int32_t kScriptModeStart = 3;
constexpr int32_t kScriptModeLoop = 4;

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

// A branch target that names no command.
constexpr uint16_t kScriptBranchNone = 0xFFFF;
// Steps one frame may run before the script is taken to be circling.
constexpr int32_t kScriptStepsPerFrame = 4096;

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
// The map's start: the start block runs from three commands before the main loop.
void map_script_start();
// The script's file name for warnings.
void map_script_set_name(const char* name);
const char* map_script_name();

bool script_offset_valid(int32_t offset);
bool script_branch_none(uint32_t target);
// The scene whose interpreter steps the script ("map" or "hub"), which tags its refusals.
void script_set_runner(const char* scene);
// Refuses the current command: one warning naming the scene, the script and the command, then a yield.
void script_refuse(const char* why);
void script_yield();
// A command that the scene's interpreter does not run holds the script on it for good:
// one line names the scene, the script and the command, then a yield.
void script_hold(const char* scene);
bool script_waiting();
void script_set_waiting(bool on);
// The first operand of the current command outside its array (null: none), and
// whether the command's extra records fit in the script.
const char* script_operand_fault(const HubCmd* cmd, const MissionOpInfo& op);
// The monster a command names at an operand (offsets count from the command's
// first byte): 0xBA there stands for a 16-bit id held in the command's spare
// bytes, so a mod's script can name a new monster. Any other byte is itself.
int32_t newmon_script_operand(const uint8_t* command, int32_t offset, uint8_t operand);
// Clears the yield flag and runs steps until one yields; the steps run.
int32_t script_run_frame(void (*step)());
