#pragma once
// The environment switch that turns the test program into a crashing child.
inline constexpr const char* kCrashChildVariable = "TALVOR_CRASH_CHILD";
