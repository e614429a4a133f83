#pragma once
// The frame-generation group's sub-steps kept in their own files. Main thread only.
#include "port/src/selftest/selftest_report.h"

void selftest_framegen_instances(SelftestReporter& report);
void selftest_framegen_copy_images(SelftestReporter& report);
void selftest_framegen_camera(SelftestReporter& report);
void selftest_framegen_shadow(SelftestReporter& report);
