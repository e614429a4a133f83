/*
 * Draws bursts whose rays fan out in a frame turned by each record's own angles. The tick ages a
 * record, copies what drawing needs into a Shape, and draw rebuilds every ray from the random
 * bytes and the age. Aging comes before the copy, so that the shape has this tick's life and
 * width. No ray is stored between ticks, so changing the bytes during a burst would make its rays
 * jump.
 */
#include "port/core/src/game/fxkit/fx_streak_turned.h"

#include <cmath>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint8_t kFadeLife = 15;
constexpr float kByteMax = 255.0f;

// The zero test also covers a ray of no length: both arguments are then 0 and the result is a
// quarter turn, not 0.
float aim_atan2(float y, float x) {
    if (x == 0.0f) return y < 0.0f ? -kHalfPi : kHalfPi;
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// What the two burst records share, read once per tick.
struct Shape {
    uint8_t life, life_total, flags, cell, ray_count, random_first;
    uint32_t texture;
    FxRgba head, tail;
    int32_t length_cap;
    float spread, rise, half_width;
    Vec position, rotation;
    // Decides how ray_step reads the vertical part, and so which meaning flag 0x01 has:
    // kFxStreakUpward and kFxStreakRaisedRise share that bit.
    bool turned;
};

// One ray's step of growth; `k` moves on to the next ray's bytes.
Vec ray_step(const Shape& b, const uint8_t* bytes, uint32_t* k) {
    auto at = [&](uint32_t n) { return static_cast<float>(bytes[(*k + n) & 0xFF]); };
    Vec s;
    s.x = (at(0) - at(1)) * b.spread / kByteMax;
    if (b.turned) {
        float share = at(4) / kByteMax;
        // With a spread of 0.9 and a rise of 3.5, a byte of 51 gives a share of 0.2, raised to
        // 0.7, and a height step of 2.205.
        if ((b.flags & kFxStreakRaisedRise) && share < 0.5f) share += 0.5f;
        s.y = b.spread * b.rise * share;
    } else {
        // Two bytes give a height of either sign, one byte a height from zero up. `k` must later
        // move by the six or five bytes this uses, or the next ray would overlap or skip some.
        const float cy = (b.flags & kFxStreakUpward) ? at(4) : at(4) - at(5);
        s.y = cy * b.spread / kByteMax * (b.rise != 0.0f ? b.rise : 1.0f);
    }
    s.z = (at(2) - at(3)) * b.spread / kByteMax;
    *k += !b.turned && !(b.flags & kFxStreakUpward) ? 6 : 5;
    return s;
}

void draw(const FxTimelineView& view, const Shape& b, const uint8_t* bytes) {
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd,
                     (b.flags & kFxStreakCompareAlways) != 0);
    const bool mirrored = b.cell == 0 && (b.flags & kFxStreakMirror);
    const uint32_t wrap = mirrored ? kFxWrapMirror : kFxWrapClamp;
    fx_tl_prim_texture(&q, b.texture, wrap, wrap);
    const FxAtlasCell c = mirrored ? FxAtlasCell{0.0f, 2.0f, 0.0f, 2.0f} : fx_atlas_cell(b.cell);
    const float us[4] = {c.u0, c.u1, c.u1, c.u0}, vs[4] = {c.v0, c.v0, c.v1, c.v1};
    for (int i = 0; i < 4; ++i) q.v[i].u = us[i], q.v[i].v = vs[i];
    FxRgba head = b.head, tail = b.tail;
    // An alpha of 0xFF becomes 15 x 15 = 225 at life 15, so the largest product still fits a byte.
    if (b.life <= kFadeLife && !(b.flags & kFxStreakNoFade)) {
        head.a = static_cast<uint8_t>(b.life * (head.a >> 4));
        tail.a = static_cast<uint8_t>(b.life * (tail.a >> 4));
    }
    q.v[0].colour = q.v[1].colour = q.v[2].colour = head;
    q.v[3].colour = tail;

    Mtx base;
    fx_tl_euler(view, b.rotation, b.position, base);
    const int32_t age = static_cast<int32_t>(b.life_total) - b.life;
    // The tail trails by at most `length_cap` steps: with 7, a ray of age 5 still starts at the
    // centre, and one of age 12 has its tail at step 5.
    const int32_t t = age < b.length_cap ? age : b.length_cap;
    const float w = b.half_width;
    uint32_t k = b.random_first;
    for (int32_t i = 0; i < b.ray_count; ++i) {
        const Vec s = ray_step(b, bytes, &k);
        const float fa = static_cast<float>(age), ft = static_cast<float>(t);
        const Vec d = {s.x * fa, s.y * fa, s.z * fa};
        // The lean from the vertical, then the heading about y. A flat ray has a `d.y` of 0 and so
        // leans a quarter turn.
        const Vec aim = {aim_atan2(fx_sqrtf(d.x * d.x + d.z * d.z), d.y), aim_atan2(d.x, d.z), 0.0f};
        Mtx turn, m;
        mtx_euler_rotation(turn, &aim);
        MtxConcat34(base, turn, m);
        const Vec tail_at = {d.x - s.x * ft, d.y - s.y * ft, d.z - s.z * ft};
        const float l1 = vec_mag(&d), l2 = vec_mag(&tail_at);
        const Vec first[4] = {{0.0f, l1, -w}, {0.0f, l1 + w, 0.0f}, {0.0f, l1, w}, {0.0f, l2, 0.0f}};
        const Vec second[4] = {{-w, l1, 0.0f}, {0.0f, l1 + w, 0.0f}, {w, l1, 0.0f}, {0.0f, l2, 0.0f}};
        fx_tl_prim_draw(&q, first, m);
        fx_tl_prim_draw(&q, second, m);
    }
}

// Ages one record; true when it draws this tick.
template <typename Burst>
bool age(Burst& b) {
    if (b.life == 0) return false;
    // Waiting costs no life: with a delay of 2, two ticks draw nothing and the third draws at age
    // 1.
    if (b.delay > 0) {
        --b.delay;
        return false;
    }
    --b.life;
    b.half_width += b.half_width_step;
    return true;
}

const uint8_t* bytes_of(const void* record, int32_t random) {
    return static_cast<const uint8_t*>(record) + random;
}

}  // namespace

void fx_streak_turned_link(FxStreakTurned* burst, const uint8_t* random_bytes) {
    burst->random = static_cast<int32_t>(random_bytes - reinterpret_cast<const uint8_t*>(burst));
}

void fx_streak_turned_tick(FxStreakTurned* bursts, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxStreakTurned& b = bursts[i];
        if (!age(b)) continue;
        // Filled by position, so the order must match Shape's members; swapping two of one type,
        // such as the colours, would still compile.
        const Shape shape = {b.life,        b.life_total, b.flags,  b.cell,       b.ray_count,
                             b.random_first, b.texture,   b.colour_head, b.colour_tail, b.length_cap,
                             b.spread,       b.rise,      b.half_width,  b.position,    b.rotation,
                             true};
        draw(view, shape, bytes_of(&b, b.random));
    }
}
