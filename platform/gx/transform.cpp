// Transform loads: position, normal and texture matrices, the current matrix
// slot, the projection and the viewport, written as XF loads.
//
// Threads: the game's thread only.
#include <cstring>

#include "platform/gx/gx.h"
#include "platform/gx/xf_registers.h"

using namespace platform::gx;

namespace {

// The transform unit's screen coordinates are offset by 340 pixels.
constexpr float kViewportOffset = 340.0f;

// Stores the projection in the state block and sends it in the same call, so the two cannot drift
// apart. The type goes last, after the six coefficients.
void write_projection(uint32_t type, const float p[6]) {
    GXStateBlock& s = state();
    s.projection_type = type;
    std::memcpy(s.projection, p, sizeof s.projection);
    write_xf_header(xf::address(xf::kProjection), xf::kProjectionWords);
    for (int i = 0; i < 6; ++i) write_f32(p[i]);
    write_u32(type);
}

}  // namespace

void GXLoadPosMtxImm(const Mtx m, uint32_t id) {
    // Memory is addressed in rows of four words, so id 3 starts 12 words in. A matrix fills three
    // rows, so ids less than 3 apart overlap.
    write_xf_header(static_cast<uint16_t>(xf::kPositionMatrixMemory + 4 * id), 12);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) write_f32(m[r][c]);
    }
}

void GXLoadPosMtxIndexed(uint16_t index, uint32_t id) {
    write_u8(kCmdLoadIndexA);
    write_u16(index);
    // The count field holds one less than the number of words: 11 stands for the 12 words of a 3x4
    // matrix.
    write_u16(static_cast<uint16_t>(IndexedLoad::CountMinusOne::of(11) | IndexedLoad::Address::of(4 * id)));
}

void GXLoadNrmMtxImm(const Mtx m, uint32_t id) {
    // Normal matrices take three words per id, and the fourth column of each row is not sent.
    write_xf_header(static_cast<uint16_t>(xf::kNormalMatrixMemory + 3 * id), 9);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) write_f32(m[r][c]);
    }
}

void GXLoadTexMtxImm(const float* m, uint32_t id, uint32_t type) {
    // Type 1 sends two rows of four, any other type three rows.
    const uint32_t words = type == 1 ? 8 : 12;
    // Ids from 64 are post-transform matrices: 0x400 + 4 * 64 is their memory's start.
    const uint32_t address = id < 64 ? xf::kPositionMatrixMemory + 4 * id : xf::kNormalMatrixMemory + 4 * id;
    write_xf_header(static_cast<uint16_t>(address), words);
    for (uint32_t i = 0; i < words; ++i) write_f32(m[i]);
}

void GXSetCurrentMtx(uint32_t id) {
    GXStateBlock& s = state();
    // Replaces only the position field, because the same word also holds the matrix indices of
    // texture coordinates 0 to 3.
    s.matrix_index_a = xf::MatrixIndexA::Position::set(s.matrix_index_a, id);
    GXWriteMatrixIndex(0);
}

void GXSetProjection(const Mtx44 m, uint32_t type) {
    // Only the orthographic type takes the translation column.
    const int column = type == 1 ? 3 : 2;
    const float p[6] = {m[0][0], m[0][column], m[1][1], m[1][column], m[2][2], m[2][3]};
    write_projection(type, p);
}

void GXSetProjectionFromVector(const float v[7]) {
    // Any nonzero first element selects the orthographic type; the six coefficients follow it.
    write_projection(v[0] != 0.0f ? 1 : 0, v + 1);
}

void GXSetViewport(float left, float top, float width, float height, float near_z, float far_z) {
    GXSetViewportForField(left, top, width, height, near_z, far_z, 1);
}

void GXSetViewportForField(float left, float top, float width, float height, float near_z,
                           float far_z, uint32_t field) {
    // Field 0 moves the viewport up half a line. The shifted top is also what gets stored, so
    // GXQueryViewport returns it.
    if (field == 0) top -= 0.5f;
    GXStateBlock& s = state();
    const float stored[6] = {left, top, width, height, near_z, far_z};
    std::memcpy(s.viewport, stored, sizeof s.viewport);
    write_xf_header(xf::address(xf::kViewport), xf::kViewportWords);
    write_f32(width * 0.5f);
    // Negative because clip space y points up while screen y points down.
    write_f32(-0.5f * height);
    write_f32(far_z * xf::kDepthRange - near_z * xf::kDepthRange);
    write_f32(left + width * 0.5f + kViewportOffset);
    write_f32(height * 0.5f + top + kViewportOffset);
    write_f32(far_z * xf::kDepthRange);
}

void GXQueryViewport(float v[6]) { std::memcpy(v, state().viewport, sizeof(float) * 6); }

// Repeats the transform on the CPU. p has the layout GXSetProjectionFromVector takes, and vp the
// one GXQueryViewport fills. Depth runs from -1 at near_z to 0 at far_z after the divide.
void GXProjectPoint(float x, float y, float z, const Mtx mv, const float p[7], const float vp[6],
                    float* sx, float* sy, float* sz) {
    const float ex = mv[0][0] * x + mv[0][1] * y + mv[0][2] * z + mv[0][3];
    const float ey = mv[1][0] * x + mv[1][1] * y + mv[1][2] * z + mv[1][3];
    const float ez = mv[2][0] * x + mv[2][1] * y + mv[2][2] * z + mv[2][3];
    float cx, cy, cz, w;
    if (p[0] == 0.0f) {
        cx = ex * p[1] + p[2] * ez;
        cy = ey * p[3] + p[4] * ez;
        cz = ez * p[5] + p[6];
        // The eye looks down negative z, so ez of -2 gives a factor of 0.5.
        w = -1.0f / ez;
    } else {
        cx = ex * p[1] + p[2];
        cy = ey * p[3] + p[4];
        cz = ez * p[5] + p[6];
        w = 1.0f;
    }
    *sx = vp[0] + vp[2] * 0.5f + cx * vp[2] * 0.5f * w;
    *sy = vp[1] + vp[3] * 0.5f - cy * vp[3] * 0.5f * w;
    *sz = vp[5] + cz * (vp[5] - vp[4]) * w;
}
