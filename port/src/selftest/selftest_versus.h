#pragma once
// The versus core's self tests: group 42 inside --selftest, and the soak that
// --selftest-versus plays. Main thread only.
#include <cstddef>

// Sets up and queues the soak's session with its observer; 1, or 0 with a sentence.
int selftest_versus_soak_start(char* msg, size_t size);
