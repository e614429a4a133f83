#pragma once
// The --selftest runner: the direct tests and the groups in their fixed order,
// one line per check, a line per group with its count, and the failure total.
// Main thread only, once per process, after game_init.
#include <cstdint>

// Runs everything; answers the number of failed checks.
int selftest_run();

// The direct tests' reporter: a FAIL counts straight into the run's total.
void selftest_check(int ok, const char* text);

// A group that cannot run here calls this with the reason (one sentence) and
// returns; the runner counts it as not run, never as passed.
void selftest_not_run(const char* reason);

// PORT_SELFTEST_SKIP: group names separated by blanks or commas that the run leaves
// out (a test driver reruns the others after one of them ended the process).
inline constexpr const char* kSelftestSkipVariable = "PORT_SELFTEST_SKIP";
// PORT_SELFTEST_FATAL: a test switch that ends the run inside the named group, as
// a crash would (a crash report, exit code 3), for the driver that runs the rest.
inline constexpr const char* kSelftestFatalVariable = "PORT_SELFTEST_FATAL";
// Whether name is one of the list's items.
bool selftest_listed(const char* list, const char* name);
