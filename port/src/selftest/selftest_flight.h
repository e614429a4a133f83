#pragma once
// The flight recorder group's sub-steps that present through the SDK layer. Main thread only.
#include "port/src/selftest/selftest_report.h"

void selftest_flight_capture(SelftestReporter& report);
void selftest_flight_toggles(SelftestReporter& report);
void selftest_flight_shutdown(SelftestReporter& report);
