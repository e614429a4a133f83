#include "port/core/src/game/fxkit/fx_streak_sprays.h"

#include <cmath>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint8_t kFadeLife = 15;
constexpr float kByteMax = 255.0f;
constexpr uint32_t kBytesPerStreak = 5;
constexpr float kHalf = 0.5f;
constexpr FxAtlasCell kMirrored = {0.0f, 2.0f, 0.0f, 2.0f};

float aim_atan2(float y, float x) {
    if (x == 0.0f) return y < 0.0f ? -kHalfPi : kHalfPi;
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

void draw(const FxTimelineView& view, const FxStreakSpray& s, const uint8_t* bytes) {
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd,
                     (s.flags & kFxSprayCompareAlways) != 0);
    const bool mirrored = s.atlas_cell == 0 && (s.flags & kFxSprayMirror);
    const uint32_t wrap = mirrored ? kFxWrapMirror : kFxWrapClamp;
    fx_tl_prim_texture(&q, s.texture, wrap, wrap);
    const FxAtlasCell c = mirrored ? kMirrored : fx_atlas_cell(s.atlas_cell);
    const float us[4] = {c.u0, c.u1, c.u1, c.u0}, vs[4] = {c.v0, c.v0, c.v1, c.v1};
    for (int i = 0; i < 4; ++i) q.v[i].u = us[i], q.v[i].v = vs[i];
    FxRgba head = s.head_color, tail = s.tail_color;
    if (s.life <= kFadeLife && !(s.flags & kFxSprayNoFade)) {
        head.a = static_cast<uint8_t>((head.a >> 4) * s.life);
        tail.a = static_cast<uint8_t>((tail.a >> 4) * s.life);
    }
    q.v[0].colour = q.v[1].colour = q.v[2].colour = head;
    q.v[3].colour = tail;

    Mtx base;
    fx_tl_euler(view, s.rot, s.pos, base);
    const int32_t age = static_cast<int32_t>(s.full_life) - s.life;
    const int32_t lag = age < s.tail_frames ? age : s.tail_frames;
    const float fa = static_cast<float>(age), fl = static_cast<float>(lag);
    const float w = s.half_width;
    uint32_t k = s.first_byte;
    for (int32_t i = 0; i < s.count; ++i, k += kBytesPerStreak) {
        // Bytes past the table's end wrap to its start.
        auto at = [&](uint32_t n) { return static_cast<float>(bytes[(k + n) & 0xFF]); };
        float f = at(4) / kByteMax;
        if ((s.flags & kFxSprayHalfUp) && f < kHalf) f += kHalf;
        const Vec step = {(at(0) - at(1)) * s.reach / kByteMax, s.reach * s.v_scale * f,
                          (at(2) - at(3)) * s.reach / kByteMax};
        const Vec h = {step.x * fa, step.y * fa, step.z * fa};
        const Vec aim = fx_aim_up_axis(h);
        Mtx turn, m;
        mtx_euler_rotation(turn, &aim);
        MtxConcat34(base, turn, m);
        const Vec g = {h.x - step.x * fl, h.y - step.y * fl, h.z - step.z * fl};
        const float a = vec_mag(&h), e = vec_mag(&g);
        const Vec first[4] = {{0.0f, a, -w}, {0.0f, a + w, 0.0f}, {0.0f, a, w}, {0.0f, e, 0.0f}};
        const Vec second[4] = {{-w, a, 0.0f}, {0.0f, a + w, 0.0f}, {w, a, 0.0f}, {0.0f, e, 0.0f}};
        fx_tl_prim_draw(&q, first, m);
        fx_tl_prim_draw(&q, second, m);
    }
}

}  // namespace

Vec fx_aim_up_axis(const Vec& d) {
    return {aim_atan2(fx_sqrtf(d.x * d.x + d.z * d.z), d.y), aim_atan2(d.x, d.z), 0.0f};
}

void fx_streak_spray_link(FxStreakSpray* spray, const uint8_t* random_bytes) {
    spray->random = static_cast<int32_t>(random_bytes - reinterpret_cast<const uint8_t*>(spray));
}

void fx_streak_sprays_tick(FxStreakSpray* sprays, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxStreakSpray& s = sprays[i];
        if (s.life == 0) continue;
        if (s.delay > 0) {
            --s.delay;
            continue;
        }
        --s.life;
        s.half_width += s.width_step;
        draw(view, s, reinterpret_cast<const uint8_t*>(&s) + s.random);
    }
}
