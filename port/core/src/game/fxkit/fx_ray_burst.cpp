/*
 * Ages bursts of rays and draws them as crossed triangles. The tick functions walk an array of
 * records, skip idle ones, count down delays, and pass live ones to draw, which sets up one
 * coloured prim through begin and then rebuilds the rays from the shared random bytes. Nothing
 * about a ray is stored, so its shape holds only while those bytes and first_byte stay unchanged.
 * A burst must be linked to its bytes before its first drawn tick.
 */
#include "port/core/src/game/fxkit/fx_ray_burst.h"

#include <cmath>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

// Multiplied by a 4-bit value in faded, so a fade life above 17 could overflow the byte.
constexpr uint8_t kFadeLife = 15;
constexpr float kByteMax = 255.0f;

// The caller picks the angle for x == 0, so a level ray or one with no z part gets a definite
// quarter turn.
float atan2_or(float y, float x, float when_x_zero) {
    if (x == 0.0f) return when_x_zero;
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendSubtract = 2;

enum class Colours { glow, tint };

// Drops the low four bits: 0x80 at life 10 gives 8 * 10 = 80, and 255 at life 15 gives 225. Bytes
// below 16 go straight to 0.
uint8_t faded(uint8_t byte, uint8_t life) { return static_cast<uint8_t>((byte >> 4) * life); }

// The spinning record has no such field; 0 makes draw skip the scaling.
float xz_scale(const FxRayBurst&) { return 0.0f; }
float xz_scale(const FxRayBurstNoSpin& b) { return b.xz_scale; }

// The prim with the burst's blend and its tip and centre colours.
template <typename Burst>
void begin(FxTriColours* t, const Burst& b, Colours rule) {
    // Life has already been lowered this tick, so a fading burst's last draw has life 0 and its
    // faded bytes are 0.
    const bool fading = b.life <= kFadeLife && !(b.flags & kFxRaysNoFade);
    int32_t blend = kFxBlendAdd;
    FxRgba tip = {b.tip.r, b.tip.g, b.tip.b, 0};
    FxRgba centre = b.centre;
    if (rule == Colours::glow) {
        if (fading) centre.a = faded(centre.a, b.life);
    } else if (b.flags & kFxRaysAlphaBlend) {
        blend = kBlendAlpha;
        tip = b.tip;
        if (fading) tip.a = faded(tip.a, b.life), centre.a = faded(centre.a, b.life);
    } else {
        blend = kBlendSubtract;
        tip = b.tip;
        if (fading) tip = {faded(tip.r, b.life), faded(tip.g, b.life), faded(tip.b, b.life), faded(tip.a, b.life)};
    }
    fx_tl_prim_begin(t, sizeof *t, kFxTriColoursTag, kFxTriColoursProgram, blend,
                     (b.flags & kFxRaysCompareAlways) != 0);
    t->v[0].colour = tip;
    t->v[1].colour = tip;
    t->v[2].colour = centre;
}

template <typename Burst>
void draw(const FxTimelineView& view, const Burst& b, const uint8_t* bytes, Colours rule) {
    FxTriColours t;
    begin(&t, b, rule);
    Mtx burst;
    fx_tl_euler(view, b.rotation, b.position, burst);
    // With life0 20 and hold 12, the first draw at life 19 gives grow 1; from life 12 on it stays
    // at 8.
    const int32_t hold = b.hold > b.life ? b.hold : b.life;
    const float grow = static_cast<float>(static_cast<int32_t>(b.life0) - hold);
    const bool upward = (b.flags & kFxRaysUpward) != 0;
    uint32_t k = b.first_byte;
    // The index wraps at 256, so the linked block must have 256 readable bytes.
    auto byte = [&](uint32_t i) { return static_cast<float>(bytes[(k + i) & 0xFF]); };
    for (int32_t i = 0; i < b.rays; ++i) {
        float dx = (byte(0) - byte(1)) * b.reach / kByteMax;
        float dz = (byte(2) - byte(3)) * b.reach / kByteMax;
        const float xz = xz_scale(b);
        if (xz != 0.0f) dx *= xz, dz *= xz;
        dx *= grow;
        dz *= grow;
        // One byte keeps the sign fixed; a difference of two lets rays point either way.
        const float y = upward ? byte(4) : byte(4) - byte(5);
        k += upward ? 5 : 6;
        float dy = y * b.reach / kByteMax;
        if (b.rise != 0.0f) dy *= b.rise;
        dy *= grow;
        const float level = dx * dx + dz * dz;
        const float h = level == 0.0f ? 0.0f : fx_sqrtf(level);
        // Tilt from +y, then heading about y, which brings the local y axis onto the ray's
        // direction.
        const Vec aim = {atan2_or(h, dy, kHalfPi), atan2_or(dx, dz, dx >= 0.0f ? kHalfPi : -kHalfPi), 0.0f};
        Mtx turn, ray;
        mtx_euler_rotation(turn, &aim);
        MtxConcat34(burst, turn, ray);
        const Vec d = {dx, dy, dz};
        const float length = vec_mag(&d);
        const float w = b.half_width;
        // Corner order matches the colours set in begin: two tips, then the centre at the origin.
        // The second triangle stands at right angles, so the ray keeps some width when seen
        // edge-on to the first.
        const Vec first[3] = {{0.0f, length, w}, {0.0f, length, -w}, {0.0f, 0.0f, 0.0f}};
        const Vec second[3] = {{w, length, 0.0f}, {-w, length, 0.0f}, {0.0f, 0.0f, 0.0f}};
        fx_tl_prim_draw(&t, first, ray);
        fx_tl_prim_draw(&t, second, ray);
    }
}

void ticks(FxRayBurst* bursts, int32_t count, Colours rule) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxRayBurst& b = bursts[i];
        if (b.life == 0) continue;
        // A waiting burst neither ages nor turns.
        if (b.delay > 0) {
            --b.delay;
            continue;
        }
        --b.life;
        b.rotation.x += b.spin.x;
        b.rotation.y += b.spin.y;
        b.rotation.z += b.spin.z;
        draw(view, b, reinterpret_cast<const uint8_t*>(&b) + b.random, rule);
    }
}

}  // namespace

void fx_ray_burst_link(FxRayBurst* burst, const uint8_t* random_bytes) {
    // The distance goes stale if the record moves relative to the bytes; link again after copying
    // one alone.
    burst->random = static_cast<int32_t>(random_bytes - reinterpret_cast<const uint8_t*>(burst));
}

void fx_ray_burst_tick(FxRayBurst* bursts, int32_t count) { ticks(bursts, count, Colours::glow); }

void fx_ray_burst_tint_tick(FxRayBurst* bursts, int32_t count) { ticks(bursts, count, Colours::tint); }

void fx_ray_burst_nospin_link(FxRayBurstNoSpin* burst, const uint8_t* random_bytes) {
    burst->random = static_cast<int32_t>(random_bytes - reinterpret_cast<const uint8_t*>(burst));
}

void fx_ray_burst_nospin_tick(FxRayBurstNoSpin* bursts, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxRayBurstNoSpin& b = bursts[i];
        if (b.life == 0) continue;
        if (b.delay > 0) {
            --b.delay;
            continue;
        }
        --b.life;
        draw(view, b, reinterpret_cast<const uint8_t*>(&b) + b.random, Colours::glow);
    }
}
