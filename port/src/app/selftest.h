#pragma once
// The --selftest runner. Main thread only.

// Runs every self-test group; answers the number of failures.
int selftest_run();
