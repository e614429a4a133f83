#include "platform/os/os_exit.h"

#include <unistd.h>

#include <cstdio>

namespace platform::os {

void exit_at_once(int code) {
    std::fflush(nullptr);
    _exit(code);
}

void exit_copy_at_once(int code) { _exit(code); }

int process_id() { return static_cast<int>(getpid()); }

}  // namespace platform::os
