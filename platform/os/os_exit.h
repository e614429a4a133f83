#pragma once
// Ending the process at once. Any thread.

namespace platform::os {

// Ends the process with `code` once the C streams are flushed, running no exit
// handler and no static destructor: for an end forced while other threads still run,
// whose objects those destructors would take from under them.
[[noreturn]] void exit_at_once(int code);
// The same without flushing: for a forked copy of the process, whose C stream
// buffers hold the original's output too.
[[noreturn]] void exit_copy_at_once(int code);
// This process's id: a forked copy's differs from the one of the process it came from.
int process_id();

}  // namespace platform::os
