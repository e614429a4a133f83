/*
 * Writes GX commands into a fixed buffer and supplies the matrices, comparison and repeatable
 * random numbers that go with them. Each command writer sends a command byte and then its operands
 * through the typed writers, which all end in one bounded append. A stream needs a reset before
 * its first use, because that zeroes the count and puts the vertex format ahead of the draws.
 */
#include "port/src/selftest/framegen_stream.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/base/byte_order.h"

namespace {

constexpr uint8_t kLoadXf = 0x10;
constexpr uint8_t kLoadBp = 0x61;
constexpr uint8_t kExtension = 0x50;
constexpr uint8_t kDrawStripFormat0 = 0x98;
constexpr uint32_t kDrawDoneWord = 0x45000002;

// An append that does not fit is dropped whole and leaves count as it was; the caller is not told.
void put(fgtest_stream* s, const uint8_t* p, size_t n) {
    if (s->count + n > kFgStreamBytes) return;  // fixtures stay well below the buffer
    std::copy(p, p + n, s->bytes + s->count);
    s->count += static_cast<uint32_t>(n);
}

// The upper half of the header is the number of 32-bit words that follow, less one: six floats
// need 0x0005, twelve need 0x000B. Keep n and the header in step, or a reader would lose its place
// in the stream.
void xf(fgtest_stream* s, uint32_t header, const float* v, int n) {
    fgtest_stream_u8(s, kLoadXf);
    fgtest_stream_u32(s, header);
    for (int i = 0; i < n; ++i) fgtest_stream_f32(s, v[i]);
}

}  // namespace

void fgtest_stream_u8(fgtest_stream* s, uint8_t v) { put(s, &v, 1); }
void fgtest_stream_u16(fgtest_stream* s, uint16_t v) {
    uint8_t b[2];
    platform::store_be16(b, v);
    put(s, b, 2);
}
void fgtest_stream_u32(fgtest_stream* s, uint32_t v) {
    uint8_t b[4];
    platform::store_be32(b, v);
    put(s, b, 4);
}
// High word first, so the eight bytes are big-endian as a whole.
void fgtest_stream_u64(fgtest_stream* s, uint64_t v) {
    fgtest_stream_u32(s, static_cast<uint32_t>(v >> 32));
    fgtest_stream_u32(s, static_cast<uint32_t>(v));
}
// Sends the float's bit pattern, not a converted integer: 1.0f goes out as 3F 80 00 00.
void fgtest_stream_f32(fgtest_stream* s, float v) { fgtest_stream_u32(s, std::bit_cast<uint32_t>(v)); }

void fgtest_stream_cp(fgtest_stream* s, uint8_t reg, uint32_t value) {
    fgtest_stream_u8(s, 0x08);
    fgtest_stream_u8(s, reg);
    fgtest_stream_u32(s, value);
}

void fgtest_stream_vertex_format(fgtest_stream* s) {
    fgtest_stream_cp(s, 0x50, 0x00000600);
    fgtest_stream_cp(s, 0x60, 0);
    fgtest_stream_cp(s, 0x70, 0x00000009);
}

void fgtest_stream_reset(fgtest_stream* s) {
    s->count = 0;
    fgtest_stream_vertex_format(s);
}

void fgtest_stream_viewport(fgtest_stream* s) {
    const float v[6] = {320, -240, 16000000, 660, 580, 16000000};
    xf(s, 0x0005101A, v, 6);
}

// The header announces seven words (6 + 1), so the zero after the six floats is part of the same
// load.
void fgtest_stream_projection(fgtest_stream* s, const float p[6]) {
    xf(s, 0x00061020, p, 6);
    fgtest_stream_u32(s, 0);
}

// The slot counts whole matrices of 12 words: slot 2 starts 24 words in. The post matrix writer
// takes its offset in words instead.
void fgtest_stream_position_matrix(fgtest_stream* s, uint32_t slot, const float m[12]) {
    xf(s, 0x000B0000 + 12 * slot, m, 12);
}

void fgtest_stream_normal_matrix(fgtest_stream* s, const float m[9]) { xf(s, 0x00080400, m, 9); }

void fgtest_stream_post_matrix(fgtest_stream* s, uint32_t offset, const float m[12]) {
    xf(s, 0x000B0500 + offset, m, 12);
}

// Writes the vertex count and then consecutive 16-bit indices: first 4 and n 3 give 4, 5, 6.
void fgtest_stream_draw(fgtest_stream* s, uint16_t first, uint16_t n) {
    fgtest_stream_u8(s, kDrawStripFormat0);
    fgtest_stream_u16(s, n);
    for (uint16_t i = 0; i < n; ++i) fgtest_stream_u16(s, static_cast<uint16_t>(first + i));
}

void fgtest_stream_draw_done(fgtest_stream* s) {
    fgtest_stream_u8(s, kLoadBp);
    fgtest_stream_u32(s, kDrawDoneWord);
}

void fgtest_stream_ext(fgtest_stream* s, uint16_t code) {
    fgtest_stream_u8(s, kExtension);
    fgtest_stream_u16(s, code);
}

// The axis may have any length except zero, which would divide by zero and fill the result with
// NaN.
void fgtest_rotation(double x, double y, double z, double angle, double out[9]) {
    const double len = std::sqrt(x * x + y * y + z * z);
    x /= len;
    y /= len;
    z /= len;
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double r[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
                         t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
    std::copy(r, r + 9, out);
}

void fgtest_matrix(float out[12], double a, double b, double angle, double sx, double sy, double sz, double tx,
                   double ty, double tz) {
    double r[9];
    // The fixed 1 in the axis keeps its length above zero whatever a and b are.
    fgtest_rotation(a, 1, b, angle, r);
    const double t[3] = {tx, ty, tz};
    for (int row = 0; row < 3; ++row) {
        // Scaling the columns is R times S, so a point is scaled first, then rotated, then moved.
        out[row * 4 + 0] = static_cast<float>(r[row * 3 + 0] * sx);
        out[row * 4 + 1] = static_cast<float>(r[row * 3 + 1] * sy);
        out[row * 4 + 2] = static_cast<float>(r[row * 3 + 2] * sz);
        out[row * 4 + 3] = static_cast<float>(t[row]);
    }
}

double fgtest_max_diff(const float* p, const float* q, int n) {
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        double d = std::fabs(double{p[i]} - q[i]);
        // std::max would drop a NaN, as comparisons with it are false, so it is returned at once
        // and cannot pass for a small difference.
        if (std::isnan(d)) return NAN;
        worst = std::max(worst, d);
    }
    return worst;
}

uint32_t fgtest_rand(uint32_t* state) {
    *state = *state * 1103515245u + 12345u;
    // The lowest bits of such a generator repeat quickly, so they are skipped. State 0 becomes
    // 12345 and answers 48.
    return (*state >> 8) & 0xFFFF;
}
