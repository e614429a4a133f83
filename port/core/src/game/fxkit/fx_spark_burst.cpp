/*
 * Places, draws and ages bursts of sparks held as flat arrays with `sparks` entries per item, so
 * spark j of item i sits at index sparks * i + j in all of them. The progress counters drive
 * everything: geometry turns them into positions, sizes and alphas, the draw reads those arrays
 * back, and the step moves one item's counters on. Geometry must therefore run before the draw, on
 * the same counters.
 */
#include "port/core/src/game/fxkit/fx_spark_burst.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr int32_t kBlendAdd = 1;

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }

}  // namespace

void fx_spark_burst_geometry(const FxSparkBurstLook& look, const Vec* anchors, const int32_t* prog, Vec* pos,
                             float* size, uint8_t* alpha) {
    for (int32_t i = 0; i < look.items; ++i) {
        for (int32_t j = 0; j < look.sparks; ++j) {
            const int32_t k = look.sparks * i + j;
            // The three angles depend on the index alone, so a spark keeps its direction and size
            // for its whole life without storing them.
            const int64_t a = 22627 + int64_t{9048} * k, b = 9046 + int64_t{21336} * k, c = 21539 + int64_t{22611} * k;
            const int32_t v = prog[k];
            const int32_t h = clamp_full(v);
            const float r = look.radius * fx_sin16(h);
            const float q = fx_sin16(a) * r;
            const Vec& o = anchors[i];
            pos[k] = {o.x + fx_sin16(b) * q, o.y + fx_cos16(a) * r, o.z + fx_cos16(b) * q};
            size[k] = (fx_sin16(c) * look.size_swing + look.size_base + look.size_base2) * fx_sin16(h);
            // Alpha holds for the first half, then falls in a line without a jump: with 128 it is
            // still 128 at 0x2000, 64 at 0x3000 and 0 at 0x4000.
            alpha[k] = v < 0x2000 ? look.alpha : static_cast<uint8_t>(((kFull - h) * look.alpha) >> 13);
        }
    }
}

void fx_spark_burst_draw(const Mtx view, uint32_t tex, const FxSparkBurstLook& look, const int32_t* prog,
                         const Vec* pos, const float* size, const uint8_t* alpha, int32_t counter) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(tex), kBlendAdd);
    for (int32_t k = 0; k < look.items * look.sparks; ++k) {
        if (prog[k] < 1 || prog[k] > kFull - 1) continue;
        const int32_t j = k % look.sparks;
        const FxRgba colour = {look.rgb[0], look.rgb[1], look.rgb[2], alpha[k]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&pos[k], view, &c, &depth);
        const int64_t theta = int64_t{counter} * look.spin - 0x2000 + int64_t{8352} * j - int64_t{j / 3} * 6384;
        fx_sprite_corners(&q, c, size[k], theta);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
}

bool fx_spark_item_step(int32_t* prog, int32_t sparks, int32_t step, bool fading) {
    for (int32_t j = 0; j + 1 < sparks; ++j) {
        int32_t& v = prog[j];
        v = fading && v < 0 ? kFull : (v + step > kFull ? kFull : v + step);
    }
    int32_t& last = prog[sparks - 1];
    // The last counter stays negative here, so the draw goes on skipping it. `sparks` must be at
    // least 1.
    if (fading && last < 0) return true;
    last = fx_angle(int64_t{last} + step);
    return last >= kFull;
}
