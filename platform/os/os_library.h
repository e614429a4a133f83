#pragma once
// Shared libraries that the process keeps loaded for its whole run. Any thread.

namespace platform::os {

// Loads a shared library by the name the dynamic loader searches for and keeps it
// mapped until the process ends, however often its other users open and close it;
// false when it cannot be loaded.
bool keep_library_loaded(const char* name);

// A symbol of a library the process has already loaded, without loading it;
// nullptr when the library is not loaded or lacks the symbol.
void* loaded_library_symbol(const char* library, const char* symbol);

}  // namespace platform::os
