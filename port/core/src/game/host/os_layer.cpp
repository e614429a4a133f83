/*
 * Keeps one global state for the interrupt flag, the run slots, the sound mode and two memory
 * ranges. A thread gets to run when its entry was allowed first, os_thread_create gave it a slot
 * and os_thread_resume brought its suspend count to zero; os_threads_run then calls the routine
 * through run_slot until it returns or suspends itself. The heap calls and the prim_arena setters
 * work between os_disable_interrupts and os_restore_interrupts, and the restore runs the deferred
 * work when the flag goes from zero to nonzero.
 */
#include "port/core/src/game/host/os_layer.h"

#include <csetjmp>
#include <cstdint>
#include <cstdlib>

#include "game/sbl/memory.h"
#include "platform/os/os_memory.h"

namespace {

constexpr int kWorkSlots = 4;
constexpr int kEntries = 4;
constexpr int kRunSlots = 4;
constexpr int32_t kRunsBeforeLastPass = 63;
constexpr uintptr_t kArenaAlignment = 32;

struct RunSlot {
    OsThread* thread;
    OsThreadEntry entry;
    void* argument;
};

struct OsLayerState {
    int32_t interrupts_on = 1;
    void (*work[kWorkSlots])() = {};
    void (*off_watch)() = nullptr;
    int32_t sound_mode = 1;
    OsThreadEntry entries[kEntries] = {};
    RunSlot slots[kRunSlots] = {};
    OsThread* current = nullptr;
    OsThread default_thread{};
    // One buffer serves all slots, so only one routine can be in progress; it is valid only while
    // the run_slot call that filled it is still active.
    std::jmp_buf jump;
    uint8_t* arena_base = nullptr;
    uint8_t* prim_begin = nullptr;
    uint8_t* prim_end = nullptr;
    uint8_t* prim_cursor = nullptr;
};

OsLayerState g_os;

void run_interrupt_work() {
    for (auto* work : g_os.work)
        if (work != nullptr) work();
}

bool entry_allowed(OsThreadEntry entry) {
    for (OsThreadEntry e : g_os.entries)
        if (e == entry) return true;
    return false;
}

// Runs one slot's entry; a suspension of the running thread jumps back here.
void run_slot(RunSlot& slot) {
    OsThread* thread = slot.thread;
    g_os.current = thread;
    thread->state = kOsThreadRunning;
    if (setjmp(g_os.jump) == 0) {
        slot.entry(slot.argument);
        thread->state = kOsThreadEnded;
        // The slot is emptied only on a normal return; after a suspension it stays, so that a
        // later run can call the entry again.
        slot = RunSlot{};
    }
    g_os.current = nullptr;
    // Still "running" here means that a suspension cut the routine short; an ended state stays,
    // also when the routine cancelled itself and then suspended.
    if (thread->state == kOsThreadRunning) thread->state = kOsThreadReady;
}

}  // namespace

uint32_t game_archive_mode = 2;

void os_report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    os_vreport(format, args);
    va_end(args);
}

void os_vreport(const char* format, va_list args) {
    std::vprintf(format, args);
    std::fflush(stdout);
}

void os_vfprintf(FILE* stream, const char* format, va_list args) { std::vfprintf(stream, format, args); }

int32_t os_disable_interrupts() {
    const int32_t previous = g_os.interrupts_on;
    g_os.interrupts_on = 0;
    // The flag is already off here, so a section opened inside the watch, like any nested section,
    // does not call it again.
    if (previous != 0 && g_os.off_watch != nullptr) g_os.off_watch();
    return previous;
}

void os_set_interrupts_off_watch(void (*watch)()) { g_os.off_watch = watch; }

int32_t os_restore_interrupts(int32_t flag) {
    const int32_t previous = g_os.interrupts_on;
    g_os.interrupts_on = flag;
    // In nested sections the inner call restores 0, so the work waits for the outermost one. The
    // flag is already on here: a work routine that turns it off and on again re-enters this run.
    if (previous == 0 && flag != 0) run_interrupt_work();
    return previous;
}

int32_t os_enable_interrupts() { return os_restore_interrupts(1); }

void os_add_interrupt_work(void (*work)()) {
    // A routine already registered is not added twice; with all slots taken, a new one is ignored.
    for (auto* slot : g_os.work)
        if (slot == work) return;
    for (auto*& slot : g_os.work)
        if (slot == nullptr) {
            slot = work;
            return;
        }
}

void os_thread_allow(OsThreadEntry entry) {
    if (entry == nullptr || entry_allowed(entry)) return;
    for (OsThreadEntry& e : g_os.entries)
        if (e == nullptr) {
            e = entry;
            return;
        }
}

int32_t os_thread_create(OsThread* thread, OsThreadEntry entry, void* argument, void* stack_top, uint32_t stack_size,
                         uint32_t priority, uint16_t attribute) {
    if (thread == nullptr) return 0;
    thread->state = kOsThreadReady;
    thread->attribute = attribute;
    // A thread starts suspended and needs one os_thread_resume before os_threads_run picks it up.
    thread->suspend_count = 1;
    thread->priority = thread->base_priority = priority;
    thread->cleared = 0;
    thread->stack_base = static_cast<uint8_t*>(stack_top);
    thread->stack_end = static_cast<uint8_t*>(stack_top) - stack_size;
    // An entry that was not allowed still answers 1, but gets no slot and so is not run.
    if (entry == nullptr || !entry_allowed(entry)) return 1;
    RunSlot* slot = nullptr;
    // A thread created again takes over its old slot, so it never holds two.
    for (RunSlot& s : g_os.slots)
        if (s.thread == thread) slot = &s;
    for (RunSlot& s : g_os.slots)
        if (slot == nullptr && s.thread == nullptr) slot = &s;
    if (slot == nullptr) return 0;
    *slot = {thread, entry, argument};
    return 1;
}

void os_thread_suspend(OsThread* thread) {
    if (thread == nullptr) return;
    ++thread->suspend_count;
    // Does not return to the caller. The count is raised first, so the runner skips the thread
    // until it is resumed.
    if (thread == g_os.current) std::longjmp(g_os.jump, 1);
}

void os_thread_resume(OsThread* thread) {
    if (thread != nullptr && thread->suspend_count > 0) --thread->suspend_count;
}

// Outside a run the answer is the default thread, never null; suspending that one only raises its
// count, because current is null.
OsThread* os_thread_current() { return g_os.current != nullptr ? g_os.current : &g_os.default_thread; }

int32_t os_thread_cancel(OsThread* thread) {
    if (thread == nullptr) return -1;
    // Cancelling the running thread does not leave its routine, which goes on until it returns or
    // suspends.
    thread->state = kOsThreadEnded;
    for (int32_t i = 0; i < kRunSlots; ++i)
        if (g_os.slots[i].thread == thread) {
            g_os.slots[i] = RunSlot{};
            return i;
        }
    return -1;
}

int32_t os_threads_run() {
    // A nested run would overwrite the jump buffer and current, so a call from inside a routine
    // does nothing.
    if (g_os.current != nullptr) return 0;
    int32_t runs = 0;
    for (;;) {
        int32_t runs_before_last = -1;
        for (RunSlot& slot : g_os.slots) {
            OsThread* t = slot.thread;
            if (t == nullptr || t->state == kOsThreadEnded || t->suspend_count != 0) continue;
            runs_before_last = runs;
            run_slot(slot);
            ++runs;
        }
        // Threads that keep resuming each other would loop forever. The passes end when one ran
        // nothing, or when 63 or more runs came before its last run: with two runs per pass, pass
        // 32 has 63 before its last and the total is 64.
        if (runs_before_last < 0 || runs_before_last >= kRunsBeforeLastPass) break;
    }
    return runs;
}

int32_t os_reset_button_state() { return 0; }

void os_reset_exit(int, int) {
    std::fflush(stdout);
    std::exit(0);
}

int32_t os_get_sound_mode() { return g_os.sound_mode; }
void os_set_sound_mode(int32_t mode) { g_os.sound_mode = mode; }

void* game_arena_init() {
    const uintptr_t low = reinterpret_cast<uintptr_t>(OSGetArenaLow());
    // Without a main-memory block (or one too small for the work area) nothing is
    // reserved: moving the low bound would point it at no memory at all.
    const uintptr_t high = reinterpret_cast<uintptr_t>(OSGetArenaHigh());
    if (low == 0 || high < low || high - low < kGameWorkBytes + kArenaAlignment) return OSGetArenaHigh();
    // Rounds up to 32 bytes, for example 0x1005 to 0x1020; the size check above leaves room for
    // the bytes this skips.
    const uintptr_t base = (low + kArenaAlignment - 1) & ~(kArenaAlignment - 1);
    g_os.arena_base = reinterpret_cast<uint8_t*>(base);
    OSSetArenaLow(g_os.arena_base + kGameWorkBytes);
    return OSGetArenaHigh();
}

uint8_t* game_arena_base() { return g_os.arena_base; }

void* os_heap_alloc(int32_t size) {
    const int32_t flag = os_disable_interrupts();
    void* block = SBL_HeapAlloc(size);
    os_restore_interrupts(flag);
    return block;
}

void os_heap_free(void* block) {
    const int32_t flag = os_disable_interrupts();
    SBL_Free(block);
    os_restore_interrupts(flag);
}

void prim_arena_set(uint8_t* begin, uint8_t* end) {
    const int32_t flag = os_disable_interrupts();
    g_os.prim_begin = begin;
    g_os.prim_end = end;
    g_os.prim_cursor = begin;
    os_restore_interrupts(flag);
}

uint8_t* prim_arena_get_cursor() { return g_os.prim_cursor; }

void prim_arena_set_cursor(uint8_t* cursor) {
    const int32_t flag = os_disable_interrupts();
    g_os.prim_cursor = cursor;
    os_restore_interrupts(flag);
}

uint8_t* prim_arena_begin() { return g_os.prim_begin; }
uint8_t* prim_arena_end() { return g_os.prim_end; }
