#pragma once
// The operating-system services of the crash module, behind a narrow interface.
// Everything below except crash_os_install_handlers, crash_os_start_thread and
// crash_os_refresh_local_offset is async-signal-safe: plain system calls, no heap, no stdio.
#include <cstddef>
#include <cstdint>

struct CrashContext;

// Calendar time in the local zone, without the C library's time-zone lock.
struct CrashLocalTime {
    int year, month, day, hour, minute, second;
};

// Installs the fatal-signal handlers (with an alternate stack for this thread, so
// that a stack overflow still reports) and the handler for uncaught C++ exceptions.
void crash_os_install_handlers();

// The stack protector's failure (a function wrote past its locals): a crash report
// with the stack as it stands. The routine the compiler's check calls ends here.
[[noreturn]] void crash_on_stack_cookie();

// Milliseconds on a clock that starts at boot and never goes back.
uint64_t crash_os_tick_ms();
// Re-reads the local zone's offset from UTC; the report uses the last one read.
void crash_os_refresh_local_offset();
CrashLocalTime crash_os_local_time();

uint32_t crash_os_thread_id();
uint32_t crash_os_process_id();
// Sleeps for the given milliseconds, resuming after signal interruptions.
void crash_os_sleep_ms(uint32_t ms);
[[noreturn]] void crash_os_sleep_forever();
[[noreturn]] void crash_os_exit(int code);

// Starts a detached thread with the given stack size; false when it cannot.
bool crash_os_start_thread(void (*body)(), size_t stack_bytes, const char* name);

// A one-shot event that a signal handler may set and a thread may wait for.
void crash_os_event_init();
void crash_os_event_set();
void crash_os_event_wait();
// A second event that hands a report to the thread that writes it on its own stack.
void crash_os_report_request_set();
void crash_os_report_request_wait();

// Files, by descriptor; every call returns -1 or false on failure.
bool crash_os_make_folder(const char* path);
// Creates a new file; *exists tells whether it failed because the name is taken.
int crash_os_create_new_file(const char* path, bool* exists);
bool crash_os_write_all(int fd, const char* data, size_t size);
void crash_os_flush_to_disk(int fd);
void crash_os_close(int fd);
// Whether standard error leads anywhere that can take a report.
bool crash_os_stderr_usable();
// Reads a whole small file (such as one under /proc) into the buffer; the byte count or -1.
long crash_os_read_file(const char* path, char* buffer, size_t size);
// The program's own path; the length, or 0 when it is unknown.
size_t crash_os_executable_path(char* buffer, size_t size);
// A detached child process for after a crash: prepare once, at start (it may allocate);
// spawn then runs argv[0] with argv and this process's environment, its standard
// streams on /dev/null, and does not wait for it. Spawn is false when it cannot start.
bool crash_os_prepare_spawn();
bool crash_os_spawn(char* const argv[]);
// Reads memory that may be unmapped without faulting; false when it is not readable.
bool crash_os_read_memory(uint64_t address, void* out, size_t size);
// Fills the context's registers from a signal's machine context.
void crash_os_context_registers(const void* ucontext, CrashContext* context);
// Moves a signal's machine context to another instruction and stack pointer, so that
// unwinding through the signal frame continues from there.
void crash_os_set_context_position(void* ucontext, uint64_t rip, uint64_t rsp);
