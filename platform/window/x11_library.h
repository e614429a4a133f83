#pragma once
// The Xlib that SDL loads itself: the window's X calls go through that same library,
// found by name, so that this program neither links nor loads one of its own.
#include "platform/os/os_library.h"

namespace platform::window {

inline constexpr const char* kXlib = "libX11.so.6";

// An Xlib function of the loaded library; null when Xlib is not loaded.
template <typename F>
F xlib(const char* name) {
    return reinterpret_cast<F>(os::loaded_library_symbol(kXlib, name));
}

}  // namespace platform::window
