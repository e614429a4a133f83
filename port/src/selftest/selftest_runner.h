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

// Whether name is one of the list's items.
bool selftest_listed(const char* list, const char* name);
