/*
 * Works out where a streak is, which strip frame it shows and how bright the spray's light is. The
 * first two are computed from their arguments alone, so a streak can be placed again for any tick;
 * only the light keeps state, its level moving one step per call.
 */
#include "port/core/src/game/fxkit/fx_spray_streaks.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kSagStreakFull = 0x4000;
constexpr float kSagStreakFullF = 16384.0f;
constexpr float kSagStreakArrival = 12288.0f;  // a streak reaches its goal at 0x3000

// Keeps a negative zero, which the streak's size then carries.
float sag_streak_abs(float v) { return v < 0.0f ? -v : v; }

}  // namespace

FxSagStreak fx_sag_streak_place(const Vec& from, const Vec& to, int32_t v, int32_t j, const FxSagStreakLook& look) {
    const float t = static_cast<float>(v);
    Vec d;
    vec_sub(&to, &from, &d);
    const float spread = look.spread_grow * t / kSagStreakFullF + look.spread_base;
    // The products are 64-bit so that a large index cannot overflow. The quarter turn added for y
    // keeps streak 0 from having no push on both axes.
    const float ox = fx_sin16(int64_t{look.push_x} * j) * spread;
    const float oy = fx_sin16(0x4000 + int64_t{look.push_y} * j) * spread;
    FxSagStreak out;
    // At 0x3000 the straight part is exactly at the goal, and at 0x4000 a third of the way beyond.
    // The sag peaks at 0x2000 and is back to zero at 0x4000.
    out.at = {from.x + d.x * t / kSagStreakArrival + ox,
              from.y + d.y * t / kSagStreakArrival - fx_sin16(int64_t{2} * v) * look.drop + oy,
              from.z + d.z * t / kSagStreakArrival};
    const float jitter = sag_streak_abs(fx_sin16(int64_t{12904} * j) * look.wobble * look.wobble_of);
    out.size = (jitter + look.size_grow) * t / kSagStreakFullF + look.size_base;
    // Both branches meet at 0x3000. With alpha 128, 0x3800 gives 64 and 0x4000 gives 0; a larger v
    // would turn negative and wrap in the byte.
    out.alpha = v < 0x3000 ? look.alpha : static_cast<uint8_t>((look.alpha * (kSagStreakFull - v)) >> 12);
    return out;
}

void fx_streak_strip_frame(GfxQuadTex* q, const FxStreakStrip& strip, int32_t count, int32_t j) {
    const float tw = strip.tex_w, th = strip.tex_h;
    const float v0 = strip.v_base / th, v1 = (strip.v_base + strip.v_span) / th;
    const int32_t frame_u = static_cast<int32_t>((int64_t{count} * strip.u_step) % strip.tex_w);
    // tex_w must not be zero. With tex_w 256, u_step 32, u_base 0, count 9 and j 2, frame_u is 32
    // and u0 is 96.
    const int16_t u0 = static_cast<int16_t>(strip.u_base + (frame_u + strip.u_step * j) % strip.tex_w);
    const float ua = u0 / tw, ub = (u0 + strip.u_step) / tw;
    const float u[4] = {ua, ub, ub, ua}, v[4] = {v0, v0, v1, v1};
    for (int n = 0; n < 4; ++n) q->corners[n].s = u[n], q->corners[n].t = v[n];
}

void fx_spray_light(FxSprayLight* light, int32_t phase, const Vec& at) {
    light->position = at;
    int32_t& level = light->level;
    if (phase <= 1) {
        // Clamping before the step stops the level at exactly 0x1000, eight calls from zero.
        // Flying lifts it on to 0x4000 in the same way.
        if (level <= 0xFFF) level = (level < 0xE00 ? level : 0xE00) + 0x200;
    } else if (phase < kEffectPhaseFadeLast) {
        if (level <= 0x3FFF) level = (level < 0x3E00 ? level : 0x3E00) + 0x200;
    } else if (level > 0) {
        level = level > 0x200 ? level - 0x200 : 0;
    }
    fx_light_point(light->slot, static_cast<uint16_t>(light->flags), light->colour, level, light->position, kLight);
}
