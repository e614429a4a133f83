/*
 * Clamps the sticks and triggers of the four port statuses in place. Three public entry points
 * share one loop and differ only in the stick form they choose: octagon with rescale, octagon
 * without, or circle. Each form removes the dead zone first and then pulls the point back along
 * its own direction, so the limits apply to values measured from the dead zone's edge.
 */
#include "platform/input/pad_clamp.h"

#include <cmath>
#include <cstdint>

namespace platform::pad {
namespace {

// The console SDK's parameter block, in its own order.
struct ClampParams {
    uint8_t trigger_min;
    uint8_t trigger_max;
    int8_t main_deadzone;
    int8_t main_max;
    int8_t main_xy;
    int8_t c_deadzone;
    int8_t c_max;
    int8_t c_xy;
};
static_assert(sizeof(ClampParams) == 8);

constexpr ClampParams kClampParams = {30, 180, 15, 72, 40, 15, 59, 31};
constexpr int8_t kMainCircleRadius = 56;
constexpr int8_t kCCircleRadius = 44;

enum class StickForm { Standard, Sdk, Circle };

// |v| in 8 bits, so that -128 gives 128 as the console's code does.
int32_t magnitude(int8_t v) {
    return v < 0 ? static_cast<uint8_t>(-static_cast<int32_t>(v)) : v;
}

void clamp_statuses(PadStatus status[kPadPortCount], StickForm form) {
    const ClampParams& p = kClampParams;
    for (int i = 0; i < kPadPortCount; ++i) {
        PadStatus& s = status[i];
        // A port reporting an error keeps its fields exactly as they came.
        if (s.error != kPadErrNone) continue;
        if (form == StickForm::Circle) {
            clamp_stick_circle(&s.stick_x, &s.stick_y, kMainCircleRadius, p.main_deadzone);
            clamp_stick_circle(&s.cstick_x, &s.cstick_y, kCCircleRadius, p.c_deadzone);
        } else {
            bool rescale = form == StickForm::Standard;
            clamp_stick_octagon(&s.stick_x, &s.stick_y, {p.main_max, p.main_xy, p.main_deadzone}, rescale);
            clamp_stick_octagon(&s.cstick_x, &s.cstick_y, {p.c_max, p.c_xy, p.c_deadzone}, rescale);
        }
        s.trigger_l = clamp_trigger(s.trigger_l, p.trigger_min, p.trigger_max);
        s.trigger_r = clamp_trigger(s.trigger_r, p.trigger_min, p.trigger_max);
    }
}

}  // namespace

void clamp_stick_octagon(int8_t* x, int8_t* y, StickOctagon octagon, bool rescale) {
    const int32_t max = octagon.max;
    const int32_t xy = octagon.xy;
    const int32_t dz = octagon.deadzone;
    int32_t ax = magnitude(*x);
    int32_t ay = magnitude(*y);
    if (ax <= dz && ay <= dz) {
        *x = 0;
        *y = 0;
        return;
    }
    // An axis inside the dead zone becomes 0 while the other goes on, so (10, 71) continues as (0,
    // 56).
    ax = ax > dz ? ax - dz : 0;
    ay = ay > dz ? ay - dz : 0;
    if (rescale) {
        // The console-side rescale runs in 16-bit arithmetic; keep its truncation.
        ax = static_cast<int16_t>(static_cast<int16_t>(ax * max) / static_cast<int16_t>(127 - dz));
        ay = static_cast<int16_t>(static_cast<int16_t>(ay * max) / static_cast<int16_t>(127 - dz));
    }
    // The octagon's corners lie at (max, 0) and (xy, xy). With 72 and 40 the limit is 2880; the
    // point (72, 72) weighs 72*40 + 32*72 = 5184 and scales to 72*2880/5184 = 40 on both axes.
    const int32_t limit = xy * max;
    const int32_t w = ay * xy > ax * xy ? ay * xy + (max - xy) * ax : ax * xy + (max - xy) * ay;
    if (limit < w) {
        ax = ax * limit / w;
        ay = ay * limit / w;
    }
    *x = static_cast<int8_t>(*x < 0 ? -ax : ax);
    *y = static_cast<int8_t>(*y < 0 ? -ay : ay);
}

void clamp_stick_circle(int8_t* x, int8_t* y, int8_t radius, int8_t deadzone) {
    auto cut = [deadzone](int32_t v) -> int32_t {
        if (-deadzone < v && v < deadzone) return 0;
        return v > 0 ? v - deadzone : v + deadzone;
    };
    int32_t cx = cut(*x);
    int32_t cy = cut(*y);
    const int32_t r = radius;
    const int32_t squared = cx * cx + cy * cy;
    if (r * r < squared) {
        // The length is at least the radius here, so a positive radius rules out division by zero.
        // From (127, 0) with radius 56 the cut leaves 112, and 112*56/112 gives 56.
        const int32_t len = static_cast<int32_t>(std::sqrt(static_cast<double>(squared)));
        cx = cx * r / len;
        cy = cy * r / len;
    }
    *x = static_cast<int8_t>(cx);
    *y = static_cast<int8_t>(cy);
}

uint8_t clamp_trigger(uint8_t value, uint8_t min, uint8_t max) {
    // The early return keeps the subtraction from wrapping. With the window 30..180, 31 gives 1
    // and 180 or more gives 150.
    if (value <= min) return 0;
    return static_cast<uint8_t>((value < max ? value : max) - min);
}

}  // namespace platform::pad

void pad_clamp_standard(PadStatus status[kPadPortCount]) {
    platform::pad::clamp_statuses(status, platform::pad::StickForm::Standard);
}

// Raw 71 on one main stick axis gives 56 here, where the standard form gives 56*72/112 = 36.
void pad_clamp_sdk(PadStatus status[kPadPortCount]) {
    platform::pad::clamp_statuses(status, platform::pad::StickForm::Sdk);
}

void pad_clamp_circle(PadStatus status[kPadPortCount]) {
    platform::pad::clamp_statuses(status, platform::pad::StickForm::Circle);
}
