#include "platform/os/os_exit.h"

#include <unistd.h>

#include <cstdio>

namespace platform::os {

void exit_at_once(int code) {
    std::fflush(nullptr);
    _exit(code);
}

void exit_copy_at_once(int code) { _exit(code); }

}  // namespace platform::os
