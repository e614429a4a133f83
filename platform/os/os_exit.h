#pragma once
// Ending the process at once. Any thread.

namespace platform::os {

// Ends the process with `code` once the C streams are flushed, running no exit
// handler and no static destructor: for an end forced while other threads still run,
// whose objects those destructors would take from under them.
[[noreturn]] void exit_at_once(int code);

}  // namespace platform::os
