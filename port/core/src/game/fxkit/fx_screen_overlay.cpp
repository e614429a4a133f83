/*
 * Spends one tick of an overlay: first its delay, then one life, and with each life spent it
 * queues a single quad showing copy target 0 over the view. The quad lies on the plane at the
 * camera's focal distance, so the half height of 240 plus `margin` gives its reach. Nothing is
 * queued for a free or waiting overlay.
 */
#include "port/core/src/game/fxkit/fx_screen_overlay.h"

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kMainCopyTarget = 0;
constexpr uint32_t kScreenSlot = 2;
constexpr uint32_t kCompareAlwaysTag = 0x40000000u;
constexpr float kHalfH = 240.0f;
constexpr uint8_t kFadeLife = 15;
constexpr int32_t kOverlayBucket = 1;

}  // namespace

void fx_screen_overlay_tick(FxScreenOverlay* overlay) {
    FxScreenOverlay& o = *overlay;
    if (o.life == 0) return;
    if (o.delay > 0) {
        --o.delay;
        return;
    }
    --o.life;
    const FxHost& host = fx_host();
    FxQuadTexColours q = {};
    q.head.tag = kFxQuadTexColoursTag | kCompareAlwaysTag;
    q.head.program = kFxQuadTexColoursProgram;
    prim_set_matrix(&q, kScreenSlot);
    prim_set_blend(&q, o.blend);
    prim_set_copy_tex_mode(&q, kMainCopyTarget, 0, kFxWrapClamp, kFxWrapClamp, 1, 1);
    FxRgba colour = o.colour;
    // Life is already lowered here, so the last sixteen draws see 15 down to 0 and the final one
    // is clear. An alpha of 0x80 gives 8 a life: 120 at 15, 64 at 8.
    if ((o.flags & kFxOverlayFades) && o.life <= kFadeLife) colour.a = static_cast<uint8_t>(o.life * (colour.a >> 4));
    const float w = host.camera_aspect(kFxCameraInUse) * kHalfH, z = host.camera_focal(kFxCameraInUse);
    const float h = o.margin;
    const float pos[4][2] = {{-w - h, -kHalfH - h}, {w + h, -kHalfH - h}, {w + h, kHalfH + h}, {-w - h, kHalfH + h}};
    const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        q.v[i].colour = colour;
        q.v[i].u = uv[i][0], q.v[i].v = uv[i][1];
        q.v[i].x = pos[i][0], q.v[i].y = pos[i][1], q.v[i].z = z;
    }
    fx_tl_prim_queue(&q, kOverlayBucket);
}
