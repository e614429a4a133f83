#pragma once
// The game's OS services on the host. The game runs on the main thread alone:
// reports go to standard output; interrupts are a flag whose return to "on" runs
// the deferred sound work; the game's threads are routines that the DVD pump runs
// to completion, a suspension leaving the routine at once (setjmp/longjmp back to
// the runner) so that the next run starts it from its beginning. Routines run as
// threads therefore keep their position in their own state and hold no object
// with a destructor on their stack. Main thread only.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

// Reports.
[[gnu::format(printf, 1, 2)]] void os_report(const char* format, ...);
void os_vreport(const char* format, va_list args);
void os_vfprintf(FILE* stream, const char* format, va_list args);

// Interrupts.
int32_t os_disable_interrupts();
int32_t os_restore_interrupts(int32_t flag);
int32_t os_enable_interrupts();
// Work run each time the flag turns from off to on (the sound driver's shutdown
// step); at most four.
void os_add_interrupt_work(void (*work)());
// Called each time the flag turns from on to off (nullptr: none), so that a test
// can see what a critical section's data held when it began.
void os_set_interrupts_off_watch(void (*watch)());
// The game's critical section: interrupts off for the scope, then back as they were.
struct InterruptsOff {
    int32_t saved = os_disable_interrupts();
    ~InterruptsOff() { os_restore_interrupts(saved); }
    InterruptsOff() = default;
    InterruptsOff(const InterruptsOff&) = delete;
    InterruptsOff& operator=(const InterruptsOff&) = delete;
};

// Threads.
enum OsThreadState : uint16_t { kOsThreadReady = 1, kOsThreadRunning = 2, kOsThreadEnded = 8 };
using OsThreadEntry = void* (*)(void* argument);
struct OsThread {
    uint16_t state;
    uint16_t attribute;
    int32_t suspend_count;
    uint32_t priority;
    uint32_t base_priority;
    uint64_t cleared;
    uint8_t* stack_base;  // recorded only: threads run on the main thread's stack
    uint8_t* stack_end;
};
void os_thread_allow(OsThreadEntry entry);
int32_t os_thread_create(OsThread* thread, OsThreadEntry entry, void* argument, void* stack_top, uint32_t stack_size,
                         uint32_t priority, uint16_t attribute);
void os_thread_suspend(OsThread* thread);
void os_thread_resume(OsThread* thread);
OsThread* os_thread_current();
// Answers the freed run slot's index, or -1.
int32_t os_thread_cancel(OsThread* thread);
int32_t os_threads_run();
int32_t os_reset_button_state();
[[noreturn]] void os_reset_exit(int code, int flag);
int32_t os_get_sound_mode();
void os_set_sound_mode(int32_t mode);

// Memory.
inline constexpr uint32_t kGameWorkBytes = 0xD38000;
void* game_arena_init();
uint8_t* game_arena_base();
void* os_heap_alloc(int32_t size);
void os_heap_free(void* block);
void prim_arena_set(uint8_t* begin, uint8_t* end);
uint8_t* prim_arena_get_cursor();
void prim_arena_set_cursor(uint8_t* cursor);
uint8_t* prim_arena_begin();
uint8_t* prim_arena_end();

// 0 loose files, 1 or 2 the MRG archives; 2 in this program.
extern uint32_t game_archive_mode;
