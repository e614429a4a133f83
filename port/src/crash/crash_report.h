#pragma once
// The crash report writer: one plain-text report in the first report folder that can
// be written, copied to standard error. It allocates nothing and uses no stdio, so it
// works after heap corruption and from a signal handler.
//
// Threads: crash_write_report runs on the thread that took the fatal path (or on the
// report thread); the self-test hook may run on any thread while no crash is under way.
#include <cstdint>

#include "port/src/crash/crash_handler.h"

void crash_write_report(const char* message, const CrashExceptionRecord* record,
                        const CrashContext* context);

// The path of the report last written (empty when none could be saved).
const char* crash_report_path();
// What the last report said first of its fault: the message, and the exception's name.
const char* crash_report_fault();

// The name of an exception, after the system's signal and code.
const char* crash_exception_name(const CrashExceptionRecord& record);

// Writes a complete report for a made-up write fault at address 0x10 and returns the
// report's path (empty when no folder could be written). Nothing is signalled.
const char* port_crash_write_test_report();

// Test hook: called by the writer once everything but the symbolised stack is on disk.
void crash_set_before_symbols_hook(void (*hook)());
