#pragma once
// The effect-module runner: 16 loaded-module entries with priorities and 4
// running-effect slots. A caller loads a module into an entry, starts it in a
// slot with an argument and two monster masks, and the runner calls the module's
// main once a frame with the slot's 32 KiB work area until it answers finished.
// Kinds and numbers are plain integers; -1 means any where a function says so.
// Changes to the tables run with the game's interrupt flag cleared. Main thread only.
#include <cstdint>

#include "port/core/src/game/effect/effect_module_table.h"

inline constexpr int32_t kEffectEntries = 16;
inline constexpr int32_t kEffectSlots = 4;
inline constexpr int32_t kEffectAny = -1;

enum EffectEntryState : uint8_t {
    kEffectEntryFree = 0,
    kEffectEntryLoading = 1,  // never set here: a load is whole when it returns
    kEffectEntryLinked = 2,
    kEffectEntryIdle = 3,     // loaded and not running: evicted first
};

struct EffectEntry {
    uint16_t kind;    // kEffectKindCount while free
    uint16_t number;  // kEffectNumberNone while free
    uint8_t priority;
    uint8_t state;    // EffectEntryState
    uint64_t reserved;
};

using EffectOnEnd = void (*)(uint64_t argument);

// The slot's state word.
inline constexpr uint32_t kEffectCallsMask = 0xFFFFF;
inline constexpr uint32_t kEffectDelayShift = 20;
inline constexpr uint32_t kEffectDelayMask = 0xFFu << kEffectDelayShift;
inline constexpr uint32_t kEffectStateShift = 28;
inline constexpr uint32_t kEffectStateMask = 3u << kEffectStateShift;
inline constexpr uint32_t kEffectPauseRequest = 1u << 30;
inline constexpr uint32_t kEffectAbortRequest = 1u << 31;

enum EffectSlotState : uint32_t { kEffectSlotFree = 0, kEffectSlotRunning = 1, kEffectSlotPaused = 2 };

struct EffectSlot {
    uint16_t kind;  // kind and number stay after the slot ends, until its next start
    uint16_t number;
    int32_t argument;
    uint32_t target_mask;
    uint32_t owner_mask;
    uint32_t state;
    EffectOnEnd on_end;
    uint64_t on_end_arg;
    int32_t result;  // main's answer on the last tick
};

// A slot's status value.
enum EffectSlotStatus : int32_t {
    kEffectStatusRunning = 1 << 0,
    kEffectStatusPaused = 1 << 1,
    kEffectStatusPauseRequest = 1 << 2,
    kEffectStatusAbortRequest = 1 << 3,
};

void effect_module_init();

int effect_module_load(int32_t kind, int32_t number, int32_t priority, int force);
int effect_module_unload(int32_t kind, int32_t number);
EffectEntry* effect_module_get_entry(int32_t kind, int32_t number);
EffectEntry* effect_module_find_entry(int32_t kind, int32_t number, int32_t state);
int32_t effect_module_mark_idle(int32_t kind, int32_t number);
int32_t effect_module_mark_linked(int32_t kind, int32_t number);

int32_t effect_module_start_cb(int32_t kind, int32_t number, int32_t argument, uint32_t target_mask,
                               uint32_t owner_mask, EffectOnEnd on_end, uint64_t on_end_arg);
int32_t effect_module_start(int32_t kind, int32_t number, int32_t argument, uint32_t target_mask,
                            uint32_t owner_mask);
void effect_module_tick(int32_t kind, int32_t number);
int effect_module_end(int32_t slot);
int effect_module_end_matching(int32_t kind, int32_t number);

int32_t effect_module_status(int32_t kind, int32_t number);
int32_t effect_module_slot_status(int32_t slot);
int32_t effect_module_get_calls(int32_t slot);
int32_t effect_module_get_result(int32_t slot);
int effect_module_set_delay(int32_t slot, int32_t frames);
int effect_module_request_pause(int32_t slot, int on);

uint32_t effect_module_get_target_mask();
uint32_t effect_module_get_owner_mask();
void effect_module_set_target_mask(uint32_t mask);
void effect_module_set_owner_mask(uint32_t mask);

void* effect_module_work_area(int32_t slot);
// The entry's record (0 to 15) and the module it runs, or null.
const EffectEntry* effect_module_entry(int32_t index);
const EffectModuleDef* effect_module_entry_module(int32_t index);
