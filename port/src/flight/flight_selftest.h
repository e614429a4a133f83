#pragma once
// The flight recorder's self-check on synthetic frames (no GPU) and the
// accessors that the self test's flight recorder group looks inside with.
// Main thread only.
#include <cstddef>
#include <cstdint>

// Failed checks (0: all passed); text gets the first failure or "". Writes two
// recordings, into folder and into folder + "_b".
int port_flight_selftest(const char* folder, char* text, size_t text_size);
// Ring frame i (0 the oldest): 1 with pixels, 0 without, -1 outside the ring.
int port_flight_test_frame(int i, int32_t* tick, int32_t* index_in_tick, float* alpha, uint32_t* width,
                           uint32_t* height, const uint8_t** pixels);
void port_flight_test_counts(int* ring, int* free_frames, int* retired, int* busy, double* megabytes);
// Stops the threads, then shuts down and starts again; 1 when the threads went and came back.
int port_flight_test_restart();
