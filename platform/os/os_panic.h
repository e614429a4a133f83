#pragma once
// The console SDK's panic report: prints "PANIC in "<file>" on line <n>." and the
// message on standard error, hands the message to the installed handler and ends
// the process. The port installs its crash report as the handler; without one the
// process aborts. Any thread.
#include <cstddef>

namespace platform::os {

// Receives the panic's whole text; ends the process (it is [[noreturn]] in use:
// the panic aborts when a handler returns).
using PanicHandler = void (*)(const char* text);
void set_panic_handler(PanicHandler handler);

}  // namespace platform::os

[[noreturn]] void OSPanicAbort(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
