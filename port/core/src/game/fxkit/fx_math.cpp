/*
 * Supplies a square root refined from a reciprocal estimate, and an arctangent that fx_beam_aim
 * uses to turn the line between two points into integer binary angles.
 */
#include "port/core/src/game/fxkit/fx_math.h"

#include <cmath>

#include "port/core/src/game/draw/gx_hooks.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kBinaryHalfTurn = 32768.0f;

int32_t binary_angle(float radians) { return static_cast<int32_t>(radians * kBinaryHalfTurn / kPi); }

}  // namespace

float fx_sqrtf(float x) {
    // Written as a negated comparison so that NaN also takes this exit.
    if (!(x > 0.0f)) return x;
    const double v = x;
    double r = game_rsqrt(v);
    // Each Newton step sharpens the estimate of 1/sqrt(v); the final multiplication by v turns it
    // into sqrt(v).
    r = (3.0 - r * r * v) * (r * 0.5);
    r = (3.0 - r * r * v) * (r * 0.5);
    return static_cast<float>((3.0 - r * r * v) * (r * 0.5) * v);
}

float fx_atan2(float y, float x) {
    if (x == 0.0f) return y >= 0.0f ? kHalfPi : -kHalfPi;
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

void fx_beam_aim(const Vec* from, const Vec* to, int32_t* pitch, int32_t* heading) {
    const float dx = to->x - from->x;
    const float dy = to->y - from->y;
    const float dz = to->z - from->z;
    const float level = dx * dx + dz * dz;
    const float h = level > 0.0f ? fx_sqrtf(level) : 0.0f;
    // Through the double-precision atan2: the float one lands a unit off on some aims.
    const float up = fx_atan2(h, dy);
    // Coincident points give 0x4000 for both angles, because fx_atan2(0, 0) is +pi/2.
    const float around = fx_atan2(dx, dz);
    *pitch = binary_angle(up);
    *heading = binary_angle(around);
}
