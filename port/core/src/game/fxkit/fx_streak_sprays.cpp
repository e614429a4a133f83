/*
 * Ages spray records and draws each live streak as two crossed quads. A tick counts down the delay
 * first, then takes one from life and widens the streak before drawing, so the first drawing is at
 * age 1. Streak positions are not stored: each drawing works them out from the age and the linked
 * random bytes, which must stay unchanged while the spray lives.
 */
#include "port/core/src/game/fxkit/fx_streak_sprays.h"

#include <cmath>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_streak_quad.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr float kByteMax = 255.0f;
constexpr float kHalf = 0.5f;

// A zero `x` gives a quarter turn even when `y` is zero too, where the library's atan2 would give
// 0.
float aim_atan2(float y, float x) {
    if (x == 0.0f) return y < 0.0f ? -kHalfPi : kHalfPi;
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

void draw(const FxTimelineView& view, const FxStreakSpray& b, const uint8_t* bytes) {
    FxQuadTexColours q;
    fx_streak_quad_begin(&q, {.texture = b.texture,
                              .cell = b.cell,
                              .compare_always = (b.flags & kFxSprayCompareAlways) != 0,
                              .mirror = (b.flags & kFxSprayMirror) != 0,
                              .fades = !(b.flags & kFxSprayNoFade),
                              .life = b.life,
                              .head = b.head_color,
                              .tail = b.tail_color});

    Mtx base;
    fx_tl_euler(view, b.rot, b.pos, base);
    const int32_t age = static_cast<int32_t>(b.life_length) - b.life;
    // With a lag of 7 the tail stays at the centre up to age 7; at age 10 the head is ten steps
    // out and the tail three.
    const int32_t t = age < b.lag ? age : b.lag;
    const float w = b.half_width;
    const float fa = static_cast<float>(age), ft = static_cast<float>(t);
    uint32_t k = b.first;
    for (int32_t i = 0; i < b.count; ++i) {
        auto at = [&](uint32_t n) { return static_cast<float>(bytes[(k + n) & 0xFF]); };
        float up = at(4) / kByteMax;
        // A byte of 51 gives 0.2, raised to 0.7, while 204 stays at 0.8.
        if ((b.flags & kFxSprayLifted) && up < kHalf) up += kHalf;
        const Vec s = {(at(0) - at(1)) * b.length / kByteMax, (b.length * b.rise) * up,
                       (at(2) - at(3)) * b.length / kByteMax};
        k += 5;
        const Vec d = {s.x * fa, s.y * fa, s.z * fa};
        const Vec aim = {aim_atan2(fx_sqrtf(d.x * d.x + d.z * d.z), d.y), aim_atan2(d.x, d.z), 0.0f};
        Mtx turn, m;
        mtx_euler_rotation(turn, &aim);
        MtxConcat34(base, turn, m);
        const Vec tail_at = {d.x - s.x * ft, d.y - s.y * ft, d.z - s.z * ft};
        const float l1 = vec_mag(&d), l2 = vec_mag(&tail_at);
        // Both kites lie along the turned y axis, at right angles, so a streak still shows when
        // one is seen edge on.
        const Vec first[4] = {{0.0f, l1, -w}, {0.0f, l1 + w, 0.0f}, {0.0f, l1, w}, {0.0f, l2, 0.0f}};
        const Vec second[4] = {{-w, l1, 0.0f}, {0.0f, l1 + w, 0.0f}, {w, l1, 0.0f}, {0.0f, l2, 0.0f}};
        fx_tl_prim_draw(&q, first, m);
        fx_tl_prim_draw(&q, second, m);
    }
}

}  // namespace

void fx_streak_spray_link(FxStreakSpray* spray, const uint8_t* random_bytes) {
    spray->bytes = static_cast<int32_t>(random_bytes - reinterpret_cast<const uint8_t*>(spray));
}

void fx_streak_spray_tick(FxStreakSpray* sprays, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxStreakSpray& b = sprays[i];
        if (b.life == 0) continue;
        if (b.delay > 0) {
            --b.delay;
            continue;
        }
        --b.life;
        b.half_width += b.width_growth;
        draw(view, b, reinterpret_cast<const uint8_t*>(&b) + b.bytes);
    }
}
