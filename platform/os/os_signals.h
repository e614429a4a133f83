#pragma once
// The process's answer to signals it does not end on. Main thread, at start.

namespace platform::os {

// A write to a socket or pipe whose other end is gone fails with EPIPE instead of
// ending the process with SIGPIPE: the X connection a server closed (xkill) is then
// said by Xlib's lost-connection handler, and the run ends as a close does.
void ignore_broken_pipes();

}  // namespace platform::os
