/*
 * Renders one monster, moves the screen into a copy and queues that picture up to ten times around
 * a projected point. fx_silhouette_pass is the outer step: it sets the mask and the alphas, has
 * fx_model_silhouette render and queue, and only then advances wobble, fade and tick, so a pass
 * draws the state it was given. fx_efb_copy_prim sets how the quad gets its picture.
 */
#include "port/core/src/game/fxkit/fx_silhouette.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr float kFocal = 633.0f;
constexpr float kHalfW = 320.0f, kHalfH = 240.0f;
constexpr int64_t kWobbleStepA = 13699, kWobbleStepB = 21891;
constexpr float kStandardU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
constexpr float kStandardV[4] = {0.0f, 0.0f, 1.0f, 1.0f};

float clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

void fx_efb_copy_prim(FxQuadTexColours* q, int32_t flags, int32_t blend) {
    // kFxCopyWhenDrawn is tested first, so it wins when both bits are set; a value with neither,
    // not just kFxCopyNowAndClear, copies and clears at once.
    if (flags & kFxCopyWhenDrawn) {
        q->head.tag |= kPrimCopyFirst;
        prim_set_flags(q, kFxCompareAlways);
        prim_set_copy_tex(q, kFxScreenCopyTarget, 0);
    } else if (flags & kFxCopyAsHeld) {
        q->head.tag &= ~kPrimCopyFirst;
        prim_set_copy_tex(q, kFxScreenCopyTarget, 0);
    } else {
        fx_host().screen_copy_and_clear();
        prim_set_copy_tex(q, kFxScreenCopyTarget, 0);
    }
    for (int i = 0; i < 4; ++i) q->v[i].u = kStandardU[i], q->v[i].v = kStandardV[i];
    prim_set_blend(q, blend);
}

void fx_model_silhouette(const EffectWorkHeader* h, FxSilhouettePart* p, const FxSilhouetteEchoes& echoes) {
    FxQuadTexColours e;
    fx_quad_tex_colours_prepare(&e, kFxCameraSpace, nullptr, kBlendAdd);
    const FxHost& host = fx_host();
    // The pop works on the part's own mask, which is why a pass fills it anew each time.
    host.mask_pop(&p->mask, &p->side, &p->slot);
    p->model_row = host.unit_model(p->side, p->slot);
    p->model_tex = host.model_render(p->model_row);
    fx_efb_copy_prim(&e, kFxCopyNowAndClear, kBlendAdd);

    Vec c;
    float depth = 0.0f;
    point_view_transform(&echoes.point, h->view, &c, &depth);
    // Points in front have negative z, so f is positive: at z -1266 it is 0.5, and a half size of
    // 100 covers 50 pixels.
    const float f = fx_div(-kFocal, c.z);
    const float sx = c.x * f, sy = c.y * f;
    const float hx = p->half_size[0] * f, hy = p->half_size[1] * f;
    const Vec base[4] = {{sx - hx, sy + hy, -kFocal}, {sx + hx, sy + hy, -kFocal}, {sx + hx, sy - hy, -kFocal},
                         {sx - hx, sy - hy, -kFocal}};
    const float wx = p->wobble_x * f, wy = p->wobble_y * f;
    // Both angles start together and part after the first echo, since x and y step by different
    // amounts.
    int64_t a = p->wobble_angle, b = p->wobble_angle;
    const int32_t count = echoes.count < kFxEchoes ? echoes.count : kFxEchoes;
    for (int32_t i = 0; i < count; ++i) {
        const FxRgba colour = {p->echo_color[0], p->echo_color[1], p->echo_color[2], echoes.alpha[i]};
        for (int n = 0; n < 4; ++n) e.v[n].colour = colour;
        const int32_t level = p->echo_level[i] < 0 ? 0 : (p->echo_level[i] > kFull ? kFull : p->echo_level[i]);
        const float l = static_cast<float>(level);
        const float gx = f * p->echo_grow[0] * l / kFullF, gy = f * p->echo_grow[1] * l / kFullF;
        const float share = l / kFullF;
        // Each echo grows round the base, is pulled toward the screen's centre and wobbles.
        const float dx = -share * p->echo_grow[0] * sx / kHalfW + fx_sin16(a) * wx;
        const float dy = -share * p->echo_grow[1] * sy / kHalfH + fx_sin16(b) * wy;
        const float ox[4] = {-gx, gx, gx, -gx}, oy[4] = {gy, gy, -gy, -gy};
        // The corners are laid out anew for each echo because the loop below overwrites them;
        // clamping comes before the offsets, so growth and wobble can still carry an echo past the
        // screen's edge.
        fx_quad_screen_uv(&e, base);
        for (int n = 0; n < 4; ++n) {
            e.v[n].x = clamp(e.v[n].x, -kHalfW, kHalfW) + ox[n] + dx;
            e.v[n].y = clamp(e.v[n].y, -kHalfH, kHalfH) + oy[n] + dy;
        }
        host.prim_add(&e, fx_trunc((depth + p->echo_depth[i]) * 4.0f));
        a += kWobbleStepA, b += kWobbleStepB;
    }
}

void fx_silhouette_pass(const EffectWorkHeader* h, FxSilhouettePart* p, const Vec& point, int32_t count) {
    p->mask = fx_host().owner_mask();
    const int32_t fade = p->fade < 0 ? 0 : (p->fade > kFull ? kFull : p->fade);
    p->alpha = static_cast<uint8_t>((p->alpha_max * fade) >> 14);
    FxSilhouetteEchoes echoes;
    echoes.point = point;
    echoes.count = count;
    for (int32_t i = 0; i < kFxEchoes; ++i) {
        // A level of 0x3800 leaves 2048, so an alpha of 128 drops to 64; from 0x4000 on, `left` is
        // 0 and the echo is clear.
        const int32_t level = p->echo_level[i];
        const int32_t left = kFull - level > 0 ? kFull - level : 0;
        echoes.alpha[i] = level < 0x3000 ? p->alpha : static_cast<uint8_t>((left * p->alpha) >> 12);
    }
    fx_model_silhouette(h, p, echoes);
    p->wobble_angle = fx_angle(int64_t{p->wobble_angle} + p->wobble_speed);
    if (p->phase <= kEffectPhaseFadeMiddle) {
        p->fade = p->fade + p->fade_step > kFull ? kFull : p->fade + p->fade_step;
    } else if ((p->fade -= p->fade_step) <= 0) {
        p->fade = 0;
        p->phase = kEffectPhaseEnded;
    }
    ++p->tick;
}
