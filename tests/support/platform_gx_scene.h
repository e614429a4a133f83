#pragma once
// What the scenes of the drawing tests share: the GX enumeration values they
// pass to the SDK, written out by number so that a scene states what it asks
// for, and a quad of one colour.
#include <cstdint>

#include "platform/gx/gx.h"
#include "platform/gx/vertex_writers.h"

namespace test_support {

inline constexpr uint32_t kColor0A0 = 4, kNull = 0xFF;
inline constexpr uint32_t kSrcReg = 0, kSrcVtx = 1, kAttenNone = 2;
inline constexpr uint32_t kPosXyz = 1, kClrRgba = 1, kRgba8 = 5, kTexSt = 1;
inline constexpr uint32_t kOrthographic = 1;
inline constexpr uint32_t kTevZero = 15, kTevRasColor = 10, kTevTexColor = 8, kTevTexAlpha = 4, kTevAlphaZero = 7;
inline constexpr uint32_t kIdentity = 60, kPostIdentity = 125;
inline constexpr uint32_t kBlendNone = 0, kFactorZero = 0, kFactorOne = 1, kLogicCopy = 3;
inline constexpr uint32_t kCompareAlways = 7, kAlphaOpAnd = 0;
inline constexpr uint32_t kClamp = 0;

// A quad of colour c at depth z, for a scene with direct positions (x, y, z) and colours (RGBA8).
inline void quad(float x0, float y0, float x1, float y1, float z, GXColor c) {
    GXBegin(GX_QUADS, 0, 4);
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        GXWriteVtx3F32(xs[i], ys[i], z);
        GXWriteVtxColor4U8(c.r, c.g, c.b, c.a);
    }
    GXEnd();
}

}  // namespace test_support
