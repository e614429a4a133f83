#pragma once
// Xlib with XTEST, for tests that press keys and move the mouse on the program's
// window; include it last. Xlib's macros None, Bool, Status and Relative are names
// in the project's headers: they end here, after every Xlib header that uses them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#undef None
#undef Bool
#undef Status
#undef Relative
