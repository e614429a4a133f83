#include "port/core/src/game/fxkit/fx_spray_streaks.h"

#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};

}  // namespace

void fx_streak_strip_frame(GfxQuadTex* q, const FxStreakStrip& strip, int32_t count, int32_t j) {
    const float tw = strip.tex_w, th = strip.tex_h;
    const float v0 = strip.v_base / th, v1 = (strip.v_base + strip.v_span) / th;
    const int32_t frame_u = static_cast<int32_t>((int64_t{count} * strip.u_step) % strip.tex_w);
    const int16_t u0 = static_cast<int16_t>(strip.u_base + (frame_u + strip.u_step * j) % strip.tex_w);
    const float ua = u0 / tw, ub = (u0 + strip.u_step) / tw;
    const float u[4] = {ua, ub, ub, ua}, v[4] = {v0, v0, v1, v1};
    for (int n = 0; n < 4; ++n) q->corners[n].s = u[n], q->corners[n].t = v[n];
}

void fx_spray_light(FxSprayLight* light, int32_t phase, const Vec& at) {
    light->position = at;
    int32_t& level = light->level;
    if (phase <= 1) {
        if (level <= 0xFFF) level = (level < 0xE00 ? level : 0xE00) + 0x200;
    } else if (phase < kEffectPhaseFadeLast) {
        if (level <= 0x3FFF) level = (level < 0x3E00 ? level : 0x3E00) + 0x200;
    } else if (level > 0) {
        level = level > 0x200 ? level - 0x200 : 0;
    }
    fx_light_point(light->slot, static_cast<uint16_t>(light->flags), light->colour, level, light->position, kLight);
}
