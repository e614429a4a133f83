/*
 * Renders posed models straight to the screen and copies the result away, and queues the
 * screen-plane prims that show it or flash over it. fx_model_capture works at once through the
 * host, one camera and light per model, while the flash, panel and bar each build a prim in the
 * screen matrix slot and leave it in a bucket. The flash fade keeps its clock in its own record
 * and draws through fx_screen_flash.
 */
#include "port/core/src/game/fxkit/fx_cutin.h"

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr MonsterMask kMaskServiceBits = 0x7FF;
constexpr int16_t kViewport[4] = {0, 640, 0, 480};
constexpr SBL_LightPointDesc kEyeLight = {0.99f, 3.5f, 2};
constexpr int32_t kEveryLight = -1;  // empties the light set in use
constexpr uint16_t kLightFlags = 4;
constexpr int32_t kFullRamp = 0x4000;
constexpr uint32_t kScreenSlot = 2;
constexpr float kScreenZ = 633.0f;
constexpr float kHalfW = 320.0f, kHalfH = 240.0f;
constexpr uint32_t kFlashTag = 0x00006348;
constexpr uint64_t kFlashProgram = 0x9999B;
constexpr uint32_t kCompareAlways = 0x40000000u;
constexpr int32_t kBlendAlpha = 0;
constexpr uint8_t kGrey = 0x80;
constexpr int32_t kFullFlash = 128;

struct FlashQuad {
    GfxPrim head;
    FxRgba colour;
    Vec v[4];
    uint16_t blend;
    uint16_t pad;
};
static_assert(sizeof(FlashQuad) == 72);

// If two views carry the same model id the first one wins; null makes the capture pass over that
// monster.
const FxCaptureView* view_of(int32_t id, const FxCaptureView* views, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (views[i].model_id == id) return &views[i];
    return nullptr;
}

}  // namespace

void fx_model_capture(MonsterMask owner, const FxCaptureView* views, int32_t count) {
    const FxHost& host = fx_host();
    // Only the low 11 bits of the mask are walked, in a local copy that the pops can use up.
    MonsterMask rest = owner & kMaskServiceBits;
    int32_t side = 0, slot = 0;
    const uint8_t white[3] = {0xFF, 0xFF, 0xFF};
    while (host.mask_pop(&rest, &side, &slot)) {
        const int32_t row = host.unit_model(side, slot);
        if (row < 0) continue;
        const FxCaptureView* v = view_of(host.model_id(row), views, count);
        if (v == nullptr) continue;
        // The push and the pop at the end of the loop form a pair, so a failed push has to skip
        // the pop as well.
        if (!host.camera_push(&v->eye, &v->interest, v->scissor, kViewport)) continue;
        // Emptied for each model, otherwise the light placed at the previous monster's eye would
        // also fall on this one.
        host.light_unuse(kEveryLight);
        fx_light_point(kFxLightSlot, kLightFlags, white, kFullRamp, v->eye, kEyeLight);
        host.model_render_posed(row, v->animation, v->frame, kFxShadeNone);
        host.camera_pop();
    }
    // Runs once after the loop, even if no monster was pictured, so the copy target is renewed in
    // any case.
    host.screen_copy_and_clear();
}

void fx_screen_flash(uint8_t alpha, int32_t bucket) {
    FlashQuad q = {};
    q.head.tag = kFlashTag | kCompareAlways;
    q.head.program = kFlashProgram;
    prim_set_matrix(&q, kScreenSlot);
    prim_set_blend(&q, kFxBlendAdd);
    q.colour = {kGrey, kGrey, kGrey, alpha};
    q.v[0] = {-kHalfW, -kHalfH, kScreenZ};
    q.v[1] = {kHalfW, -kHalfH, kScreenZ};
    q.v[2] = {kHalfW, kHalfH, kScreenZ};
    q.v[3] = {-kHalfW, kHalfH, kScreenZ};
    fx_tl_prim_queue(&q, bucket);
}

void fx_flash_fade_start(FxFlashFade* fade, uint8_t ticks) {
    // Zero ticks leaves the fade idle. The delay is cleared here, so a caller that wants one must
    // set it after this call.
    fade->total = fade->count = ticks;
    fade->delay = 0;
}

void fx_flash_fade_tick(FxFlashFade* fade) {
    if (fade->count == 0) return;
    if (fade->delay != 0) {
        --fade->delay;
        return;
    }
    --fade->count;
    // Whole-number division: 10 ticks give a step of 12 and alphas 108, 96 and so on down to 0, as
    // the count is lowered before drawing. A total above 128 gives a step of 0.
    const int32_t step = fade->total != 0 ? kFullFlash / fade->total : 0;
    fx_screen_flash(static_cast<uint8_t>(fade->count * step), 0);
}

void fx_screen_panel(const FxScreenRect& r, uint8_t alpha, int32_t bucket) {
    GfxRectTex q = {};
    q.head.tag = kRectTexTag | kCompareAlways;
    q.head.program = kRectTexProgram;
    prim_set_matrix(&q, kScreenSlot);
    prim_set_blend(&q, kBlendAlpha);
    prim_set_copy_tex(&q, kFxScreenCopyTarget, 0);
    // Packed with red in the lowest byte and alpha in the highest.
    q.colour = kGrey | kGrey << 8 | kGrey << 16 | static_cast<uint32_t>(alpha) << 24;
    q.s0 = r.u0, q.t0 = r.v0, q.x0 = r.x0, q.y0 = r.y0, q.z0 = kScreenZ;
    q.s1 = r.u1, q.t1 = r.v1, q.x1 = r.x1, q.y1 = r.y1, q.z1 = kScreenZ;
    fx_tl_prim_queue(&q, bucket);
}

void fx_screen_bar(const FxScreenBar& bar, uint32_t texture, int32_t bucket) {
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kBlendAlpha, true);
    prim_set_matrix(&q, kScreenSlot);
    fx_tl_prim_texture(&q, texture, kFxWrapClamp, kFxWrapClamp);
    for (int i = 0; i < 4; ++i)
        q.v[i] = {bar.colour[i], bar.u[i], bar.v[i], bar.x[i], bar.y[i], kScreenZ};
    fx_tl_prim_queue(&q, bucket);
}
