#pragma once
// Crash handling: every fatal end of the process (a fatal signal, an uncaught C++
// exception, abort, a fatal SDK log line) goes through crash_fatal, which writes one
// crash report and ends the process with exit code 3. A watchdog ends a report that
// hangs. The module also keeps what the report shows: the breadcrumb ring of recent
// log lines, the version, the phase, the game frame and scene, a settings summary.
//
// Threads: crash_install, crash_set_* and crash_frame_update run on the main thread;
// crash_breadcrumb, crash_breadcrumbf and crash_fatal may be called from any thread.
// All state lives in fixed storage, so a report can be written when the heap is broken.
#include <cstddef>
#include <cstdint>

constexpr int kCrashExitCode = 3;
constexpr uint32_t kCrashBreadcrumbLines = 256;
constexpr size_t kCrashBreadcrumbBytes = 192;
constexpr size_t kCrashSettingsSummaryBytes = 768;
constexpr size_t kCrashFolderBytes = 4096;  // any folder the system opens, and its terminator
constexpr uint32_t kCrashMaxFrames = 48;
constexpr uint32_t kCrashWatchdogMs = 20000;
constexpr uint32_t kCrashReportThreadWaitMs = 60000;
constexpr int32_t kCrashTestDefaultFrame = 120;

// What the system told of a fault: the Linux form of an exception record.
struct CrashExceptionRecord {
    int signal = 0;               // SIGSEGV, SIGBUS, SIGILL, SIGFPE; 0 for a C++ exception nothing caught
    int code = 0;                 // the signal's si_code
    uint64_t address = 0;         // the instruction that failed
    uint64_t fault_address = 0;   // memory faults: the address touched
    int access = -1;              // memory faults: 0 read, 1 write, 2 execute; -1 unknown
    bool stack_overflow = false;
    const char* cxx_type = nullptr;  // C++ exceptions: the type's name (mangled)
    const char* cxx_what = nullptr;  // and its what() text, when it has one
};

// The processor state at the failure, with the callers found by unwinding the live
// thread at the moment it was captured (a report may be written on another thread).
struct CrashContext {
    uint64_t rip = 0, rsp = 0, rbp = 0, rax = 0, rcx = 0, rdx = 0, r8 = 0, r9 = 0;
    uint64_t callers[kCrashMaxFrames] = {};
    uint32_t caller_count = 0;
    bool callers_walked = false;  // false: only the registers are known
};

// Installs crash handling. Reports go to PORT_CRASH_DIR when it is set, else to the
// crash folder of the folders. The phase text is port/src/crash/phase.h's.
void crash_install();
void crash_set_version(const char* text);
// Per pass of the frame loop; also rebuilds the settings summary when a setting changed.
void crash_frame_update(int32_t frame, int32_t scene);
const char* crash_get_folder();

void crash_breadcrumb(const char* text);
void crash_breadcrumbf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A step the fatal path runs after the report, before the process ends (at most
// four; the watchdog still ends a step that hangs). For what must not outlive the
// program, such as a port forwarding on the router.
void crash_add_exit_step(void (*step)());

// The single fatal entry: the first caller writes the report, then the process ends.
[[noreturn]] void crash_fatal(const char* message, const CrashExceptionRecord* record,
                              const CrashContext* context, bool new_stack);


// The program a crash starts, once its report is written, to show the player a box
// ("<program> --crash-notice <report path>"); null or empty: no box.
void crash_set_notice_program(const char* program);

// Hooks for the built-in self test of the crash handler; reset derives the folders again.
void crash_set_report_folders(const char* first, const char* second);
void crash_reset_report_folders();
// How long the watchdog lets a report run (kCrashWatchdogMs unless a test of the
// watchdog asks for less, so that it need not sleep the full twenty seconds).
void crash_set_watchdog_ms(uint32_t ms);
