/*
 * Holds the interrupt flag, the deferred work and the stored sound mode in one global state.
 * Turning the flag back on goes through os_restore_interrupts, which decides whether the work
 * runs.
 */
#include "port/core/src/game/os_layer.h"

namespace {

constexpr int kInterruptWorkSlots = 4;

struct OsLayerState {
    int32_t interrupts_on = 1;
    void (*work[kInterruptWorkSlots])() = {};
    int32_t sound_mode = 1;
};

OsLayerState g_os;

void run_interrupt_work() {
    for (auto* work : g_os.work)
        if (work != nullptr) work();
}

}  // namespace

uint32_t game_archive_mode = 2;

int32_t os_disable_interrupts() {
    const int32_t previous = g_os.interrupts_on;
    g_os.interrupts_on = 0;
    return previous;
}

int32_t os_restore_interrupts(int32_t flag) {
    const int32_t previous = g_os.interrupts_on;
    g_os.interrupts_on = flag != 0 ? 1 : 0;
    // With nested pairs the inner restore gets 0 and runs nothing; the outer one gets 1 and runs
    // the work once.
    if (previous == 0 && g_os.interrupts_on != 0) run_interrupt_work();
    return previous;
}

int32_t os_enable_interrupts() { return os_restore_interrupts(1); }

void os_add_interrupt_work(void (*work)()) {
    for (auto*& slot : g_os.work)
        if (slot == work) return;
    // With all four slots taken by other functions, the call registers nothing.
    for (auto*& slot : g_os.work)
        if (slot == nullptr) {
            slot = work;
            return;
        }
}

int32_t os_get_sound_mode() { return g_os.sound_mode; }
void os_set_sound_mode(int32_t mode) { g_os.sound_mode = mode; }
