/*
 * Ages, moves and draws an array of fragments that the caller owns, keeping no state here between
 * ticks. Each live record first waits out its delay, then loses one life per tick while its
 * position and rotation are stepped in place. A textured quad is then built from its shape and
 * size and queued if it can be placed.
 */
#include "port/core/src/game/fxkit/fx_fragments.h"

#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kTextures[3] = {22, 23, 24};
constexpr int32_t kBucket = 1;
constexpr FxRgba kColour = {0x10, 0x10, 0x10, 0x80};
constexpr int32_t kBlendAlpha = 0;

// Shapes 0 to 4 are squares of half size s / 2 (0 and 1 would otherwise cover no
// area), 5 to 7 tall quads of half width s and half height 1.5 s.
void corners(const FxFragment& f, Vec out[4]) {
    const bool tall = f.shape >= 5;
    const float hx = tall ? f.size : f.size * 0.5f;
    const float hy = tall ? f.size * 1.5f : f.size * 0.5f;
    out[0] = {-hx, -hy, 0.0f};
    out[1] = {hx, -hy, 0.0f};
    out[2] = {hx, hy, 0.0f};
    out[3] = {-hx, hy, 0.0f};
}

// Shapes 2 to 4 and 5 to 7 each run through textures 0 to 2, so shape 6 gives 1.
int32_t texture_of(uint8_t shape) {
    if (shape < 2) return shape;
    return shape < 5 ? shape - 2 : shape - 5;
}

}  // namespace

void fx_fragments_tick(FxFragment* fragments, int32_t count) {
    const FxHost& host = fx_host();
    uint32_t textures[3];
    for (int32_t i = 0; i < 3; ++i) textures[i] = host.texture_lookup(kTextures[i]);
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxFragment& f = fragments[i];
        if (f.life == 0) continue;
        // Waiting costs no life: a delay of 3 passes three undrawn ticks first.
        if (f.delay > 0) {
            --f.delay;
            continue;
        }
        // Life falls before the draw, so a fragment with life 1 is still drawn in this tick and is
        // free from the next.
        --f.life;
        f.position.y += f.y_speed;
        f.rotation.x += fx_radians(static_cast<float>(f.spin_deg[0]));
        f.rotation.y += fx_radians(static_cast<float>(f.spin_deg[1]));
        f.rotation.z += fx_radians(static_cast<float>(f.spin_deg[2]));
        Mtx m;
        fx_tl_euler(view, f.rotation, f.position, m);
        GfxQuadTex q;
        fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, kBlendAlpha, (f.flags & kFxFragmentOnTop) != 0);
        // The mask keeps the index within the three handles.
        fx_tl_prim_texture(&q, textures[texture_of(f.shape & (kFxFragmentShapes - 1))], kFxWrapClamp, kFxWrapClamp);
        const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        for (int k = 0; k < 4; ++k) q.corners[k].s = us[k], q.corners[k].t = vs[k];
        q.colour = static_cast<uint32_t>(kColour.r) | static_cast<uint32_t>(kColour.g) << 8 |
                   static_cast<uint32_t>(kColour.b) << 16 | static_cast<uint32_t>(kColour.a) << 24;
        Vec c[4];
        corners(f, c);
        float depth = 0.0f;
        if (fx_tl_prim_place(&q, c, m, &depth)) fx_tl_prim_queue(&q, kBucket);
    }
}
