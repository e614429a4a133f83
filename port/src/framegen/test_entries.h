#pragma once
// Frame generation's test entries: each runs one step on scratch ticks built
// from the bytes given, leaving the live ticks, settings and switches alone.
// The self-test's frame-generation group and the unit tests call them.
//
// Threads: the main thread only.
#include <cstddef>
#include <cstdint>

// 1 when the stream walks to its end; the matrix writes and draw-done tokens found.
int framegen_test_walk(const uint8_t* bytes, size_t length, int* matrices, int* draw_dones);
// 0 for a jump; else 1 with the blend at alpha (count 12: a position matrix, else a normal matrix).
int framegen_test_blend(const float* previous, const float* current, int count, float alpha, float* out);
// 1 when both walk, with the later tick's pairs, moving pairs and jumps.
int framegen_test_pair(const uint8_t* previous, size_t previous_length, const uint8_t* later, size_t later_length,
                       int* pairs, int* moving, int* jumps);
// The later tick's matrix writes (-1 when a stream does not walk); per write up to
// capacity its partner, its pairing-record class and its match decision.
int framegen_test_match(const uint8_t* previous, size_t previous_length, const uint8_t* later, size_t later_length,
                        bool matching, int* partners, uint8_t* verdicts, uint8_t* statuses, int capacity);

struct FramegenTestCamera {
    int32_t moved;
    int32_t agreeing;
    int32_t samples;
    double turn_deg;
    double move;
    int32_t pairs, moving, jumps, cut;
    int32_t left_as_is;  // 0 when the n-th matrix was blended at alpha
    float values[12];
};
int framegen_test_camera(const uint8_t* previous, size_t previous_length, const uint8_t* later, size_t later_length,
                         bool estimate, float alpha, int n, FramegenTestCamera* out);

// References found (-1 when the stream does not walk), after the stream is
// rewritten for that replay.
int framegen_test_copy_images(const uint8_t* stream, size_t length, int versions, int replay, bool interpolated,
                              uint64_t* pointers, uint32_t* data_versions, uint8_t* kinds, uint8_t* after_copy,
                              int capacity);

struct FramegenTestShadow {
    int32_t later_found, previous_found, paired, moving;
    float values[12];
    int32_t restored;
};
int framegen_test_shadow(const uint8_t* previous, size_t previous_length, const float (*previous_noted)[12],
                         int previous_count, const uint8_t* later, size_t later_length, const float (*later_noted)[12],
                         int later_count, float alpha, int n, FramegenTestShadow* out);
