/*
 * Ages a pool of falling sparks and draws each live one as a blended line strip, all inside one
 * run. The line width is state of that run, so it is set before the first strip and reset before
 * the run is linked. Each spark's motion is worked out first, because its strip is built from the
 * old, the new and the coming position.
 */
#include "port/core/src/game/fxkit/fx_spark_lines.h"

#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

// A textured three-point line strip with a colour per vertex.
struct FxLineTexColours {
    GfxPrim head;
    struct Vertex {
        FxRgba colour;
        float u, v, x, y, z;
    } v[3];
    GfxPrimTex tex;
};
static_assert(sizeof(FxLineTexColours) == 96);

constexpr uint32_t kLineTag = 0x00882260;
constexpr uint64_t kLineProgram = 0x9DB9DB9DBull;
constexpr int32_t kSparkTexture = 37;
constexpr int32_t kLineTexOffset = 5;
constexpr int32_t kWidthReset = -1;
constexpr float kGravityUnit = -0.01f;
constexpr float kBounce = -0.7f;
constexpr float kFloor = 0.0f;
constexpr float kV = 0.5f;
constexpr FxRgba kHead = {160, 160, 64, 128}, kBody = {128, 96, 32, 96}, kTail = {96, 32, 0, 64};

}  // namespace

void fx_spark_lines_tick(FxSparkLine* sparks, int32_t count) {
    void* run = fx_host().run_begin();
    // The width is read even when record 0 is free, so the pool needs at least one record and a
    // width kept there.
    fx_host().run_line_width(sparks[0].line_width, kLineTexOffset);
    const uint32_t texture = fx_host().texture_lookup(kSparkTexture);
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxSparkLine& s = sparks[i];
        if (s.life == 0) continue;
        if (s.delay > 0) {
            --s.delay;
            continue;
        }
        // Life drops before drawing, so a record with life 1 is drawn once more and is then free.
        --s.life;
        const Vec old = s.position;
        s.velocity.y += static_cast<float>(s.gravity) * kGravityUnit;
        s.position = {s.position.x + s.velocity.x, s.position.y + s.velocity.y, s.position.z + s.velocity.z};
        if (!(s.flags & kFxSparkNoFloor) && s.position.y < kFloor) {
            s.position.y = kFloor;
            // A fall of -0.5 turns into a rise of 0.35. The head point below uses the turned
            // speed, so it already points upwards on the tick of the bounce.
            if (s.flags & kFxSparkBounce) s.velocity.y *= kBounce;
        }

        FxLineTexColours p;
        fx_tl_prim_begin(&p, sizeof p, kLineTag, kLineProgram, kFxBlendAdd, false);
        const FxRgba colours[3] = {kHead, kBody, kTail};
        for (int k = 0; k < 3; ++k) p.v[k].colour = colours[k], p.v[k].u = 0.0f, p.v[k].v = kV;
        fx_tl_prim_texture(&p, texture, kFxWrapMirror, kFxWrapClamp, 0);
        const Vec points[3] = {
            {s.position.x + s.velocity.x, s.position.y + s.velocity.y, s.position.z + s.velocity.z}, s.position, old};
        float depth = 0.0f;
        if (fx_tl_prim_place(&p, points, view.view, &depth)) fx_host().run_prim_add(&p);
    }
    fx_host().run_line_width(kWidthReset, kWidthReset);
    fx_host().run_link(run, 0);
}
