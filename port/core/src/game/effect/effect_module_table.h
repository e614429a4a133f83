#pragma once
// The table of the 233 battle effect modules, the stub module that stands in for
// any module that must not or cannot run, and the runner's test module that
// stands in for the table's modules until their own code is built.
// Main thread only.
#include <cstdint>

// A module's kind: its name's letter.
enum EffectModuleKind : uint32_t {
    kEffectKindBasic = 0,    // b: a monster's basic attack
    kEffectKindSpecial = 1,  // z: a special attack
    kEffectKindOther = 2,    // e: loadable, but no row of the table holds one
};
inline constexpr uint32_t kEffectKindCount = 3;
inline constexpr uint32_t kEffectNumberNone = 0xFFFF;

// A module main's commands below 0; 0 and above start the module with that argument.
enum EffectCommand : int32_t {
    kEffectCmdFrame = -1,
    kEffectCmdPausedFrame = -2,  // a pause is requested: finishing pauses the slot
    kEffectCmdAbortFrame = -3,
};

// A module main's answers; any answer but kEffectAnswerFinished is kept as the
// slot's result for the battle to read.
enum EffectAnswer : int32_t {
    kEffectAnswerGoOn = 0,
    kEffectAnswerHitFrame = 1,  // the timeline modules' hit frames, and b007, b010, b011
    kEffectAnswerHit = 3,       // a part's hit window is open
    kEffectAnswerFinished = 5,
};

using EffectProlog = void (*)();
using EffectEpilog = void (*)();
using EffectMain = int32_t (*)(void* work, int32_t command);

struct EffectModuleDef {
    char name[5];  // "b000", "z310"; "stub" for the stub
    uint32_t kind;
    uint32_t number;
    EffectProlog prolog;
    EffectEpilog epilog;
    EffectMain main;
    const uint32_t* work_size;  // bytes
};

inline constexpr uint32_t kEffectModuleRows = 233;
inline constexpr uint32_t kEffectBasicRows = 183;  // b000 to b182

const EffectModuleDef* effect_module_table();
// The first row of that kind and number, or null.
const EffectModuleDef* effect_module_find(int32_t kind, int32_t number);

// Finishes at once, whatever it is given; kind and number all bits set.
const EffectModuleDef* effect_stub_module();
int32_t effect_stub_main(void* work, int32_t command);

// Every row runs the runner's test module until the row's own module is built:
// it keeps its frame count in its work area, answers kEffectAnswerHitFrame on
// frame kEffectTestHitFrame and finishes after kEffectTestFrames frames, so a
// battle sees an effect that lasts and lands a hit. It draws nothing and makes
// no random draws.
inline constexpr int32_t kEffectTestFrames = 30;
inline constexpr int32_t kEffectTestHitFrame = 15;

// The row under its own name running the test module, whatever its own code;
// null for no such row.
const EffectModuleDef* effect_test_module_row(int32_t kind, int32_t number);

// How often the test module's prolog and epilog have been called in this run.
void effect_test_module_calls(int32_t* prologs, int32_t* epilogs);

// 1 when the row runs its module's own code, 0 while it runs the test module.
int effect_module_runs_own_code(const EffectModuleDef* module);

// "%c%03d" (b, z, e; ? for any other kind) in one of four buffers used in turn,
// so that four names can stand in one message.
const char* effect_module_name(int32_t kind, int32_t number);
