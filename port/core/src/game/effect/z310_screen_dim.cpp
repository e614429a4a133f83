// z310: dims the whole screen. A black rectangle over the 640 x 480 frame
// darkens by 8 a tick up to half strength and stays there; the tick after it
// arrives answers the hit. It keeps no header and never finishes by itself:
// the runner ends its slot from outside.
#include <cstring>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

enum DimState : uint8_t { kRising = 0, kHeld = 1 };

struct Work {
    uint8_t state;
    uint8_t alpha;
};
static_assert(sizeof(Work) == 2);

constexpr uint8_t kAlphaStep = 8, kAlphaHeld = 128;
constexpr uint32_t kScreenMatrixSlot = 2;
constexpr float kScreenDepth = 633.0f;
constexpr int32_t kLastBucket = 0;  // drawn after everything else in the table

void draw_dim(uint8_t alpha) {
    GfxRect r{};
    r.head.tag = kRectTag | kPrimCompareAlways;
    r.head.program = kRectProgram;
    const FxRgba black = {0, 0, 0, alpha};
    std::memcpy(&r.colour, &black, sizeof black);
    prim_set_blend(&r, 0);
    prim_set_matrix(&r, kScreenMatrixSlot);
    r.x0 = -static_cast<float>(kFrameWidth / 2), r.y0 = -static_cast<float>(kFrameHeight / 2), r.z0 = kScreenDepth;
    r.x1 = static_cast<float>(kFrameWidth / 2), r.y1 = static_cast<float>(kFrameHeight / 2), r.z1 = kScreenDepth;
    fx_host().prim_add(&r, kLastBucket);
}

}  // namespace

extern const uint32_t z310_work_size = sizeof(Work);

void z310_prolog() {}

void z310_epilog() {}

int32_t z310_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    if (command >= 0) {
        w->state = kRising;
        w->alpha = 0;
        return kFxGoOn;
    }
    int32_t result = kFxGoOn;
    if (w->state == kRising) {
        if (w->alpha >= kAlphaHeld) {
            w->state = kHeld;
            result = kFxHitFrame;
        } else {
            w->alpha = static_cast<uint8_t>(w->alpha + kAlphaStep);
        }
    }
    draw_dim(w->alpha);
    return result;
}
