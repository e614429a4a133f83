#pragma once
// The versus core's self tests: group 42 inside --selftest, and the soak that
// --selftest-versus plays. Main thread only.
#include <cstddef>

// Sets up and queues the soak's session with its observer; 1, or 0 with a sentence.
int selftest_versus_soak_start(char* msg, size_t size);
// The start-up's step for --selftest-versus: the soak's session queued; 1, or 0
// with the sentence for the player.
int versus_soak_prepare(char* error, size_t error_size);
