#pragma once
// Stack and symbol services: capturing a context with its callers, walking it, naming
// the module and the symbol of a code address (GCC's libbacktrace for functions, files
// and lines). The capture and walk functions are async-signal-safe; the symbol
// lookups use only libbacktrace's own mmap-based memory and a stack-only demangler.
//
// Threads: any. The symbol state is created once, by crash_symbols_init.
#include <cstddef>
#include <cstdint>

#include "port/src/crash/crash_handler.h"

// Sets up the symbol state; called by crash_install, and on first use otherwise.
void crash_symbols_init();

// Captures the caller's context: frame 0 is the return address into the caller.
void crash_capture_context(CrashContext* context);
// Captures the context of a fatal signal from its machine context; walks the live
// thread's stack through the signal frame. A jump to an address outside any code
// (a call through a null pointer) is taken as a leaf whose return address is at RSP.
void crash_capture_signal_context(void* ucontext, CrashContext* context);

// Frame 0 is the context's RIP; returns how many addresses were stored, at least 1.
uint32_t crash_walk_stack(const CrashContext& context, uint64_t* out, uint32_t max_count);

// "name+0xdisp" for a code address, or "?" when no symbol is found.
void crash_describe_address(uint64_t address, char* buffer, size_t size);
// Up to min(max_count, 28) return addresses of the calling function's callers.
uint32_t crash_capture_callers(uint64_t* out, uint32_t max_count);
// Prints the calling thread's stack with symbols to standard error.
void crash_print_stack();
// Whether a walk copes with a call through a null function pointer.
bool crash_selftest_null_call_walk();

// The module text of an address: "file+0xOFFSET", or "(no module)".
void crash_module_text(uint64_t address, char* buffer, size_t size);
// Whether the address lies in executable code of a loaded module.
bool crash_address_in_code(uint64_t address);

struct CrashSymbol {
    char name[256];       // demangled, cut at 255 bytes; empty when none was found
    uint64_t displacement;
    uint64_t size;
    char file[256];       // empty when no source line is known
    int line;
};
// Looks a code or data address up; false when no symbol holds it.
bool crash_lookup_symbol(uint64_t address, CrashSymbol* symbol, bool want_line);

// Demangle a C++ function or type name into the buffer without the heap; a name that
// is not mangled is copied as it is.
void crash_demangle(const char* name, char* buffer, size_t size);
void crash_demangle_type(const char* name, char* buffer, size_t size);

// Runs body; a fatal signal on this thread inside it returns false instead of crashing.
bool crash_guarded(void (*body)(void*), void* data);
// Called first by the signal handler: leaves a guarded section when one is active.
void crash_guard_escape();
