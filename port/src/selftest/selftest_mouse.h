#pragma once
// The mouse group's sub-steps that live in files of their own. Main thread only.
#include "port/src/selftest/selftest_report.h"

// The hit tests of the game's screens and the click latch.
void selftest_mouse_hits(SelftestReporter& r);
