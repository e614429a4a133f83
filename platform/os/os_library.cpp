#include "platform/os/os_library.h"

#include <dlfcn.h>

namespace platform::os {

bool keep_library_loaded(const char* name) {
    // The handle is never closed, and RTLD_NODELETE outlasts any close all the same.
    return dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) != nullptr;
}

void* loaded_library_symbol(const char* library, const char* symbol) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    void* found = dlsym(handle, symbol);
    dlclose(handle);  // drops only the reference NOLOAD added
    return found;
}

}  // namespace platform::os
