#pragma once
// GX command streams and matrices built in memory for the frame-generation
// checks: a writer of big-endian commands and the helpers that make rotated,
// scaled and moved matrices. Main thread only.
#include <cstddef>
#include <cstdint>

constexpr size_t kFgStreamBytes = 8192;

struct fgtest_stream {
    uint8_t bytes[kFgStreamBytes];
    uint32_t count;
};

void fgtest_stream_u8(fgtest_stream* s, uint8_t v);
void fgtest_stream_u16(fgtest_stream* s, uint16_t v);
void fgtest_stream_u32(fgtest_stream* s, uint32_t v);
void fgtest_stream_u64(fgtest_stream* s, uint64_t v);
void fgtest_stream_f32(fgtest_stream* s, float v);
void fgtest_stream_cp(fgtest_stream* s, uint8_t reg, uint32_t value);
void fgtest_stream_vertex_format(fgtest_stream* s);
void fgtest_stream_reset(fgtest_stream* s);
void fgtest_stream_viewport(fgtest_stream* s);
void fgtest_stream_projection(fgtest_stream* s, const float p[6]);
void fgtest_stream_position_matrix(fgtest_stream* s, uint32_t slot, const float m[12]);
void fgtest_stream_normal_matrix(fgtest_stream* s, const float m[9]);
void fgtest_stream_post_matrix(fgtest_stream* s, uint32_t offset, const float m[12]);
void fgtest_stream_draw(fgtest_stream* s, uint16_t first, uint16_t n);
void fgtest_stream_draw_done(fgtest_stream* s);
void fgtest_stream_ext(fgtest_stream* s, uint16_t code);

// Rotation about the normalised axis (x, y, z), row-major 3x3, right-handed.
void fgtest_rotation(double x, double y, double z, double angle, double out[9]);
// The 3x4 matrix R(a, 1, b; angle) with columns scaled and translation t.
void fgtest_matrix(float out[12], double a, double b, double angle, double sx, double sy, double sz, double tx,
                   double ty, double tz);
double fgtest_max_diff(const float* p, const float* q, int n);
// The group's random numbers: 16 bits of a linear congruential state.
uint32_t fgtest_rand(uint32_t* state);
