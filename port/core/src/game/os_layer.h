#pragma once
// The game's OS layer as the sound driver and its interface use it: the interrupt
// flag, which on the console kept callbacks out of critical sections and here is a
// plain global whose return to "on" runs the work deferred while it was off; the
// stored sound mode; the archive mode that picks the game's file names.
// Main thread only.
#include <cstdint>

// Clears the flag; answers its previous value.
int32_t os_disable_interrupts();
// Sets the flag back to `flag`; answers its previous value. Turning it from off to
// on runs the deferred work.
int32_t os_restore_interrupts(int32_t flag);
// Turns the flag on (with the deferred work); answers its previous value.
int32_t os_enable_interrupts();
// Work that runs each time the flag turns from off to on; at most four.
void os_add_interrupt_work(void (*work)());

// 1 stereo, 0 mono.
int32_t os_get_sound_mode();
void os_set_sound_mode(int32_t mode);

// 0 loose files, 1 or 2 the MRG archives; 2 in this program.
extern uint32_t game_archive_mode;
