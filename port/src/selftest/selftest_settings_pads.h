#pragma once
// The settings keys group's sub-steps with virtual SDL gamepads. Main thread only.
#include "port/src/selftest/selftest_report.h"

// The binding slot whose id is `id` ("a", "lstick_up"), -1 when the table has none.
int selftest_keys_slot(const char* id);

// A gamepad on port 0: name, default mapping, rebinding, capture, deadzone, Back.
void selftest_settings_gamepad(SelftestReporter& r);
// GameCube-style controllers and their own deadzones beside an ordinary pad.
void selftest_settings_deadzones(SelftestReporter& r);
