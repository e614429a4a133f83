#pragma once
// The effect library's math that every module carries: a square root, and the
// aim of a line as two 16-bit binary angles (0x8000 half a turn), by which a
// beam model whose long axis is +Y is turned: about X by the pitch, then about
// Y by the heading. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

// x itself when x is not above 0 (NaN included).
float fx_sqrtf(float x);
// atan2 taken in double precision; for x 0, +pi/2 when y is not below 0, else -pi/2.
float fx_atan2(float y, float x);
// pitch: the angle between the line and +Y (level 0x4000); heading: about Y from +Z (+X 0x4000).
void fx_beam_aim(const Vec* from, const Vec* to, int32_t* pitch, int32_t* heading);
