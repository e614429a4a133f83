#pragma once
// The mouse group's sub-steps that live in files of their own. Main thread only.
#include "port/src/selftest/selftest_report.h"

// The hit tests of the game's screens and the click latch.
void selftest_mouse_hits(SelftestReporter& r);
// The side buttons and their settings, a right click's override, and the battle
// camera driven by the wheel and by middle drags.
void selftest_mouse_side_battle(SelftestReporter& r);
// The mouse items of input scripts.
void selftest_mouse_script(SelftestReporter& r);
// The mouse settings in the settings file; the file in force is never written.
void selftest_mouse_settings_file(SelftestReporter& r);
