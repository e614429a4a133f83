/*
 * Runs the battle's effects: entries hold the loaded modules, slots the effects under way. A load
 * gives a module an entry; a start takes a slot and calls the module's main with the argument;
 * each tick calls main again with a frame command, until the answer kEffectAnswerFinished ends the
 * slot, or parks it when a pause was requested. One module can run in several slots at once, with
 * its prolog before the first and its epilog after the last. An entry then turns idle, and only
 * idle entries are given up to make room. effect_module_init has to come first.
 */
#include "port/core/src/game/effect/effect_modules.h"

#include <cstdio>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/effect/effect_fx_host.h"
#include "port/core/src/game/effect/effect_module_choice.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/effect/effect_skin_slots.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/host/os_layer.h"

namespace {

constexpr int32_t kPriorityMax = 255;
constexpr uint64_t kFourGiB = uint64_t{1} << 32;

// The first two arrays run in parallel: modules[i] belongs to entries[i] and is null while that
// entry is free.
struct Runner {
    EffectEntry entries[kEffectEntries];
    const EffectModuleDef* modules[kEffectEntries];
    EffectSlot slots[kEffectSlots];
    // The masks of the effect whose main was called last. Start and tick load them before the
    // call, so that a module can read its own.
    uint32_t target_mask;
    uint32_t owner_mask;
    bool camera_warned;
};

Runner g_runner;

bool traced(int32_t level) { return trace_level(kTraceEffects) >= level; }
int32_t frame() { return display_state().frame; }

// A negative wanted value matches anything. An exact valid pair never matches a free entry, which
// has kind 3 and number 0xFFFF, but a wildcard does, so callers test the state as well.
bool matches(uint16_t value, int32_t wanted) { return wanted < 0 || value == static_cast<uint16_t>(wanted); }

uint32_t slot_state(const EffectSlot& s) { return (s.state & kEffectStateMask) >> kEffectStateShift; }
// The delay, the call count and the request flags share this word, so only the state bits may
// change.
void set_slot_state(EffectSlot& s, uint32_t state) {
    s.state = (s.state & ~kEffectStateMask) | (state << kEffectStateShift);
}
bool busy(const EffectSlot& s) { return slot_state(s) != kEffectSlotFree; }
bool valid_slot(int32_t slot) { return slot >= 0 && slot < kEffectSlots; }

// Gives 0 for a free slot only. Flags are added up: a running slot with a pause requested has both
// bits set.
int32_t status_of(const EffectSlot& s) {
    if (!busy(s)) return 0;
    int32_t status = slot_state(s) == kEffectSlotRunning ? kEffectStatusRunning : kEffectStatusPaused;
    if (s.state & kEffectPauseRequest) status |= kEffectStatusPauseRequest;
    if (s.state & kEffectAbortRequest) status |= kEffectStatusAbortRequest;
    return status;
}

void free_entry(int32_t i) {
    g_runner.entries[i] = EffectEntry{static_cast<uint16_t>(kEffectKindCount), kEffectNumberNone, 0,
                                      kEffectEntryFree, 0};
    g_runner.modules[i] = nullptr;
}

bool loaded(const EffectEntry& e) { return e.state == kEffectEntryLinked || e.state == kEffectEntryIdle; }

int32_t entry_index(const EffectEntry* e) { return static_cast<int32_t>(e - g_runner.entries); }

// The module that the slot's entry runs; null when the entry is not LINKED.
const EffectModuleDef* linked_module(const EffectSlot& s) {
    for (int32_t i = 0; i < kEffectEntries; ++i) {
        const EffectEntry& e = g_runner.entries[i];
        if (e.state == kEffectEntryLinked && e.kind == s.kind && e.number == s.number) return g_runner.modules[i];
    }
    return nullptr;
}

// Start and tick both call main through here, so the skin layer is told the slot before each call
// and released after it.
int32_t call_main(int32_t slot, const EffectModuleDef* module, int32_t command) {
    effect_skin_enter_slot(slot);
    const int32_t answer = module->main(effect_module_work_area(slot), command);
    effect_skin_leave_slot();
    return answer;
}

// The sum is the address just past the area, so exactly 4 GiB still passes: the last byte is then
// at 0xFFFFFFFF.
bool ends_below_4gb(const void* area) {
    return reinterpret_cast<uintptr_t>(area) + kEffectSlotAreaBytes <= kFourGiB;
}

bool everything_unloaded() {
    for (const EffectEntry& e : g_runner.entries)
        if (e.state != kEffectEntryFree) return false;
    return true;
}

}  // namespace

// Wipes slots and entries directly, without calling on_end or an epilog for effects that were
// still running.
void effect_module_init() {
    InterruptsOff off;
    for (int32_t i = 0; i < kEffectEntries; ++i) free_entry(i);
    for (int32_t slot = 0; slot < kEffectSlots; ++slot) {
        g_runner.slots[slot] = EffectSlot{};
        effect_skin_clear_slot(slot);
    }
    g_runner.target_mask = 0;
    g_runner.owner_mask = 0;
    g_runner.camera_warned = false;  // init runs once a run: the warning is once a run
    fx_host_install(&effect_fx_host());
}

// Among the matches the lowest priority wins, and on a tie the lowest index: priorities 40, 10, 10
// give the second entry. A negative state accepts free entries too.
EffectEntry* effect_module_find_entry(int32_t kind, int32_t number, int32_t state) {
    InterruptsOff off;
    EffectEntry* best = nullptr;
    for (EffectEntry& e : g_runner.entries) {
        if (!matches(e.kind, kind) || !matches(e.number, number) || (state >= 0 && e.state != state)) continue;
        if (best == nullptr || e.priority < best->priority) best = &e;
    }
    return best;
}

// Not a pure lookup: an idle entry that is found becomes linked again, which protects it from
// being replaced. Kind and number must match exactly.
EffectEntry* effect_module_get_entry(int32_t kind, int32_t number) {
    InterruptsOff off;
    for (EffectEntry& e : g_runner.entries) {
        if (!loaded(e) || e.kind != static_cast<uint16_t>(kind) || e.number != static_cast<uint16_t>(number)) continue;
        e.state = kEffectEntryLinked;
        return &e;
    }
    return nullptr;
}

// Returns 1 when the module is loaded afterwards, else 0. Without force a loaded module only gets
// its new priority; with force it is unloaded, which ends its running effects, and loaded again.
int effect_module_load(int32_t kind, int32_t number, int32_t priority, int force) {
    if (kind < 0 || kind >= static_cast<int32_t>(kEffectKindCount) || number < 0 ||
        number >= static_cast<int32_t>(kEffectNumberNone))
        return 0;
    InterruptsOff off;
    if (EffectEntry* e = effect_module_get_entry(kind, number)) {
        // Read before the unload below, which sets the entry's priority back to 0.
        if (priority < 0 || priority > kPriorityMax) priority = e->priority;  // "keep"
        if (force == 0) {
            e->priority = static_cast<uint8_t>(priority);
            return 1;
        }
        effect_module_unload(kind, number);
    }
    int32_t index = -1;
    for (int32_t i = 0; i < kEffectEntries && index < 0; ++i)
        if (g_runner.entries[i].state == kEffectEntryFree) index = i;
    if (index < 0) {
        // No entry is free, so the idle one with the lowest priority goes. Linked entries are
        // never pushed out; when all are linked the load fails.
        EffectEntry* idle = effect_module_find_entry(kEffectAny, kEffectAny, kEffectEntryIdle);
        if (idle == nullptr) return 0;
        index = entry_index(idle);
        effect_module_unload(idle->kind, idle->number);
    }
    const EffectModuleDef* module = effect_module_choose(kind, number);
    // For a new module there is no old priority to keep, so -1 becomes 0 and 300 becomes 255, the
    // most that the entry's byte holds.
    const int32_t clamped = priority < 0 ? 0 : priority > kPriorityMax ? kPriorityMax : priority;
    g_runner.modules[index] = module;
    g_runner.entries[index] = EffectEntry{static_cast<uint16_t>(kind), static_cast<uint16_t>(number),
                                          static_cast<uint8_t>(clamped), kEffectEntryLinked, 0};
    if (traced(1))
        std::printf("[effects] f%d load %s into entry %d, priority %d%s: %s\n", frame(),
                    effect_module_name(kind, number), index, clamped, force != 0 ? " (forced)" : "",
                    module == effect_stub_module() ? "stub" : "C");
    return 1;
}

// Negative kind or number unloads all modules that match. Returns 1 when at least one was
// unloaded.
int effect_module_unload(int32_t kind, int32_t number) {
    InterruptsOff off;
    int any = 0;
    for (int32_t i = 0; i < kEffectEntries; ++i) {
        // A copy, because ending the slots may change the entry's state.
        const EffectEntry e = g_runner.entries[i];
        if (!loaded(e) || !matches(e.kind, kind) || !matches(e.number, number)) continue;
        // Must come before free_entry: effect_module_end finds the module's epilog through the
        // entry, and with the entry gone the epilog would be skipped.
        effect_module_end_matching(e.kind, e.number);
        if (traced(1)) std::printf("[effects] f%d unload %s from entry %d\n", frame(), effect_module_name(e.kind, e.number), i);
        free_entry(i);
        any = 1;
    }
    // No module is loaded, so no work area holds a texture handle any more: the
    // table starts afresh and a long session never runs out of handles.
    if (everything_unloaded()) effect_texture_handles_clear();
    return any;
}

// Skips modules that still have a busy slot, since an idle entry may be replaced by the next load.
// Returns how many entries changed.
int32_t effect_module_mark_idle(int32_t kind, int32_t number) {
    InterruptsOff off;
    int32_t count = 0;
    for (EffectEntry& e : g_runner.entries) {
        if (e.state != kEffectEntryLinked || !matches(e.kind, kind) || !matches(e.number, number)) continue;
        if (effect_module_status(e.kind, e.number) != 0) continue;
        e.state = kEffectEntryIdle;
        ++count;
    }
    return count;
}

// The reverse of marking idle: the entries are kept from replacement again, without any prolog
// call.
int32_t effect_module_mark_linked(int32_t kind, int32_t number) {
    InterruptsOff off;
    int32_t count = 0;
    for (EffectEntry& e : g_runner.entries) {
        if (e.state != kEffectEntryIdle || !matches(e.kind, kind) || !matches(e.number, number)) continue;
        e.state = kEffectEntryLinked;
        ++count;
    }
    return count;
}

// Returns the slot, or -1 both when the start is refused and when the effect finishes on its start
// call. on_end tells the two apart: it is called in the second case only.
int32_t effect_module_start_cb(int32_t kind, int32_t number, int32_t argument, uint32_t target_mask,
                               uint32_t owner_mask, EffectOnEnd on_end, uint64_t on_end_arg) {
    if (kind < 0 || kind >= static_cast<int32_t>(kEffectKindCount) || number < 0 ||
        number >= static_cast<int32_t>(kEffectNumberNone))
        return -1;
    EffectEntry* entry = effect_module_get_entry(kind, number);
    if (entry == nullptr) return -1;
    const EffectModuleDef* module = g_runner.modules[entry_index(entry)];
    int32_t slot = -1;
    // Searches from the last slot down, so on an empty table the first effect gets the highest
    // slot.
    for (int32_t i = kEffectSlots - 1; i >= 0 && slot < 0; --i)
        if (!busy(g_runner.slots[i])) slot = i;
    if (slot < 0) {
        if (traced(1))
            std::printf("[effects] f%d start %s refused: all %d slots busy\n", frame(), effect_module_name(kind, number),
                        kEffectSlots);
        return -1;
    }
    // Only the first of several overlapping effects of a module runs the prolog. The check comes
    // before the new slot turns busy, or it would count itself.
    if (effect_module_status(kind, number) == 0) module->prolog();
    const bool stub = module == effect_stub_module();
    if (!stub) {
        void* area = effect_module_work_area(slot);
        if (!ends_below_4gb(area)) {
            std::fprintf(stderr, "[effects] work area %p of slot %d is above 4 GB: effect %s not started\n", area,
                         slot, module->name);
            return -1;
        }
        const int32_t camera = effect_camera_selected();
        // Only a warning, given once until the next init; the effect starts all the same.
        if (frame() > 0 && camera != 0 && effect_camera_stack_depth() == 0 && !g_runner.camera_warned) {
            g_runner.camera_warned = true;
            std::fprintf(stderr, "[effects] warning: %s started with camera slot %d selected, not the 3D camera (slot 0)\n",
                         module->name, camera);
        }
    }
    // Set before main is called, as the module may ask for its masks during the start call.
    g_runner.target_mask = target_mask;
    g_runner.owner_mask = owner_mask;
    int32_t monster = -1;
    int32_t other_model = 0;
    const int32_t skin = effect_skin_bind_slot(slot, kind, number, &monster, &other_model);
    const int32_t answer = call_main(slot, module, argument);
    {
        InterruptsOff off;
        // The slot turns busy only now, so during the start call it still counts as free. Calls,
        // delay and result begin at 0; the start call is not counted and its answer is not stored.
        g_runner.slots[slot] = EffectSlot{static_cast<uint16_t>(kind), static_cast<uint16_t>(number), argument,
                                          target_mask, owner_mask, kEffectSlotRunning << kEffectStateShift, on_end,
                                          on_end_arg, 0};
    }
    if (traced(1)) {
        char who[64] = "";
        if (monster >= 0)
            std::snprintf(who, sizeof who, ", monster %d%s", monster,
                          other_model != 0 ? " (module made for another model)" : "");
        std::printf("[effects] f%d start slot %d %s (%s) arg %d b 0x%X c 0x%X -> %d (camera slot %d, stack %d, model "
                    "camera %d)%s%s%s\n",
                    frame(), slot, effect_module_name(kind, number), module->name, argument, target_mask, owner_mask,
                    answer, effect_camera_selected(), effect_camera_stack_depth(), effect_model_camera_row(), who,
                    skin >= 0 ? ", skin " : "", skin >= 0 ? effect_skin_name(skin) : "");
    }
    // Goes through the normal end, so on_end and the epilog run even for an effect that never saw
    // a frame.
    if (answer == kEffectAnswerFinished) {
        effect_module_end(slot);
        return -1;
    }
    return slot;
}

int32_t effect_module_start(int32_t kind, int32_t number, int32_t argument, uint32_t target_mask,
                            uint32_t owner_mask) {
    return effect_module_start_cb(kind, number, argument, target_mask, owner_mask, nullptr, 0);
}

// Calls each matching running slot once, in slot order. Paused slots and those still in their
// delay get no call.
void effect_module_tick(int32_t kind, int32_t number) {
    for (int32_t slot = 0; slot < kEffectSlots; ++slot) {
        EffectSlot& s = g_runner.slots[slot];
        if (slot_state(s) != kEffectSlotRunning || !matches(s.kind, kind) || !matches(s.number, number)) continue;
        const EffectModuleDef* module = linked_module(s);
        if (module == nullptr) continue;
        // A delay of 2 skips two ticks and calls main on the third. Pause and abort requests wait
        // for the delay as well.
        const uint32_t delay = (s.state & kEffectDelayMask) >> kEffectDelayShift;
        if (delay > 0) {
            s.state = (s.state & ~kEffectDelayMask) | ((delay - 1) << kEffectDelayShift);
            continue;
        }
        // An abort wins over a pause when both are requested.
        const int32_t command = (s.state & kEffectAbortRequest)   ? kEffectCmdAbortFrame
                                : (s.state & kEffectPauseRequest) ? kEffectCmdPausedFrame
                                                                  : kEffectCmdFrame;
        g_runner.target_mask = s.target_mask;
        g_runner.owner_mask = s.owner_mask;
        const int32_t answer = call_main(slot, module, command);
        s.result = answer;
        // Read after main returns, so a delay or request that the module set during the call is
        // kept. The mask makes the count wrap to 0 instead of spilling into the other fields.
        const uint32_t calls = ((s.state & kEffectCallsMask) + 1) & kEffectCallsMask;
        s.state = (s.state & ~kEffectCallsMask) | calls;
        if (traced(2))
            std::printf("[effects] f%d tick slot %d %s cmd %d -> %d (call %u)\n", frame(), slot,
                        effect_module_name(s.kind, s.number), command, answer, calls);
        if (answer != kEffectAnswerFinished) continue;
        // Finishing a paused frame only parks the slot: its work area and entry stay, and on_end
        // waits for the real end.
        if (command == kEffectCmdPausedFrame)
            set_slot_state(s, kEffectSlotPaused);
        else
            effect_module_end(slot);
    }
}

// Returns 0 for a bad or free slot, so ending twice does nothing the second time.
int effect_module_end(int32_t slot) {
    if (!valid_slot(slot)) return 0;
    InterruptsOff off;
    EffectSlot& s = g_runner.slots[slot];
    if (!busy(s)) return 0;
    if (traced(1))
        std::printf("[effects] f%d end slot %d %s after %u calls (result %d)\n", frame(), slot,
                    effect_module_name(s.kind, s.number), s.state & kEffectCallsMask, s.result);
    // Called while the slot is still busy. If the callback starts the same module again, it gets
    // another slot, and the module goes on without an epilog and a new prolog.
    if (s.on_end != nullptr) s.on_end(s.on_end_arg);
    // Must come before the status check below, or this slot would count as busy and the epilog
    // would never run. Kind and number stay readable, as only the state bits change.
    set_slot_state(s, kEffectSlotFree);
    for (int32_t i = 0; i < kEffectEntries; ++i) {
        EffectEntry& e = g_runner.entries[i];
        if (e.state != kEffectEntryLinked || e.kind != s.kind || e.number != s.number) continue;
        if (effect_module_status(s.kind, s.number) != 0) break;
        g_runner.modules[i]->epilog();
        e.state = kEffectEntryIdle;
        break;
    }
    effect_skin_clear_slot(slot);
    return 1;
}

int effect_module_end_matching(int32_t kind, int32_t number) {
    int any = 0;
    for (int32_t slot = 0; slot < kEffectSlots; ++slot) {
        const EffectSlot& s = g_runner.slots[slot];
        if (matches(s.kind, kind) && matches(s.number, number)) any |= effect_module_end(slot);
    }
    return any;
}

// Bits of all matching slots are combined, so one running and one paused effect give both. 0 means
// that none is busy.
int32_t effect_module_status(int32_t kind, int32_t number) {
    int32_t status = 0;
    for (const EffectSlot& s : g_runner.slots)
        if (busy(s) && matches(s.kind, kind) && matches(s.number, number)) status |= status_of(s);
    return status;
}

int32_t effect_module_slot_status(int32_t slot) { return valid_slot(slot) ? status_of(g_runner.slots[slot]) : 0; }

int32_t effect_module_get_calls(int32_t slot) {
    if (!valid_slot(slot) || !busy(g_runner.slots[slot])) return -1;
    return static_cast<int32_t>(g_runner.slots[slot].state & kEffectCallsMask);
}

// Holds the last tick's answer while the slot is busy. Once the effect has ended it gives -1, not
// kEffectAnswerFinished.
int32_t effect_module_get_result(int32_t slot) {
    if (!valid_slot(slot) || !busy(g_runner.slots[slot])) return -1;
    return g_runner.slots[slot].result;
}

int effect_module_set_delay(int32_t slot, int32_t frames) {
    if (!valid_slot(slot)) return 0;
    InterruptsOff off;
    EffectSlot& s = g_runner.slots[slot];
    if (!busy(s)) return 0;
    // Replaces what is left of an earlier delay. Only the low eight bits count: 300 becomes 44.
    s.state = (s.state & ~kEffectDelayMask) | ((static_cast<uint32_t>(frames) & 0xFFu) << kEffectDelayShift);
    return 1;
}

// Switching on only makes the request; the slot is paused once main finishes a paused frame.
// Switching off resumes a paused slot or withdraws a request not yet met.
int effect_module_request_pause(int32_t slot, int on) {
    if (!valid_slot(slot)) return 0;
    EffectSlot& s = g_runner.slots[slot];
    if (!busy(s)) return 0;
    if (on != 0) {
        if (slot_state(s) != kEffectSlotRunning) return 0;
        s.state |= kEffectPauseRequest;
        return 1;
    }
    if (slot_state(s) == kEffectSlotPaused) set_slot_state(s, kEffectSlotRunning);
    // The flag outlives the pause itself, so without this the next tick would send a paused frame
    // again.
    s.state &= ~kEffectPauseRequest;
    return 1;
}

uint32_t effect_module_get_target_mask() { return g_runner.target_mask; }
uint32_t effect_module_get_owner_mask() { return g_runner.owner_mask; }
// Changes only the shared copy, not the slot's own mask, so the value lasts until the next start
// or tick loads another.
void effect_module_set_target_mask(uint32_t mask) { g_runner.target_mask = mask; }
void effect_module_set_owner_mask(uint32_t mask) { g_runner.owner_mask = mask; }

void* effect_module_work_area(int32_t slot) {
    if (void* area = effect_work_slot_area(slot)) return area;
    // Without low memory only the stub runs, which never touches its area.
    constexpr uint32_t kArenaWorkOffset = 0x148000;
    uint8_t* arena = game_arena_base();
    // Null when there is no arena or the slot number is out of range.
    if (arena == nullptr || !valid_slot(slot)) return nullptr;
    return arena + kArenaWorkOffset + static_cast<uint32_t>(slot) * kEffectSlotAreaBytes;
}

const EffectEntry* effect_module_entry(int32_t index) {
    return index >= 0 && index < kEffectEntries ? &g_runner.entries[index] : nullptr;
}

// Null for a free entry as well as for an index out of range.
const EffectModuleDef* effect_module_entry_module(int32_t index) {
    return index >= 0 && index < kEffectEntries ? g_runner.modules[index] : nullptr;
}
