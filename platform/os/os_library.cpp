#include "platform/os/os_library.h"

#include <dlfcn.h>

namespace platform::os {

bool keep_library_loaded(const char* name) {
    // The handle is never closed, and RTLD_NODELETE outlasts any close all the same.
    return dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) != nullptr;
}

}  // namespace platform::os
