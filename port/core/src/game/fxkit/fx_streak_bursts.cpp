/*
 * Ages records of streak bursts and draws each live one as rays flying out from a point, two
 * crossed quads to a ray. No ray has stored state: its step per tick is worked out again on each
 * tick from a table of random bytes, and its place is that step times the record's age. A record
 * must therefore be linked to its table before it is ticked, and the bytes must stay unchanged
 * while it lives. Two of the record kinds are reduced to one common form and share a tick; the
 * third reads its bytes in its own way.
 */
#include "port/core/src/game/fxkit/fx_streak_bursts.h"

#include <cmath>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_streak_quad.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr float kByteMax = 255.0f;
// Bytes 0 to 3 give the two horizontal parts as differences, byte 4 the vertical one.
constexpr uint32_t kAimedRayBytes = 5;
constexpr float kLiftBelow = 0.5f;

// Differs from a plain atan2 when both arguments are zero: it gives a quarter turn instead of 0,
// so a vertical ray gets that as its heading.
float aim_atan2(float y, float x) {
    if (x == 0.0f) return y < 0.0f ? -kHalfPi : kHalfPi;
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// What both forms draw with: the record's look and age, its frame, and each
// ray's step per tick of age.
struct Burst {
    uint8_t life, flags, cell;
    uint32_t texture;
    FxRgba head, tail;
    // `t` is the age held at the record's cap: how many ticks the tail runs behind the head.
    int32_t age, t;
    float half_width;
    Vec position, rotation;
    int32_t rays;
};

// Calls `step_of` once per ray in rising order; the caller whose byte index runs on from ray to
// ray depends on that.
template <typename StepOf>
void draw(const FxTimelineView& view, const Burst& b, StepOf step_of) {
    FxQuadTexColours q;
    fx_streak_quad_begin(&q, {.texture = b.texture,
                              .cell = b.cell,
                              .compare_always = (b.flags & kFxStreakCompareAlways) != 0,
                              .mirror = (b.flags & kFxStreakMirror) != 0,
                              .fades = !(b.flags & kFxStreakNoFade),
                              .life = b.life,
                              .head = b.head,
                              .tail = b.tail});

    Mtx base;
    fx_tl_euler(view, b.rotation, b.position, base);
    const float w = b.half_width;
    const float fa = static_cast<float>(b.age), ft = static_cast<float>(b.t);
    for (int32_t i = 0; i < b.rays; ++i) {
        const Vec s = step_of(i);
        const Vec d = {s.x * fa, s.y * fa, s.z * fa};
        // The quads below are built along the local y axis, so the first angle tilts that axis
        // down to the ray and the second turns it to the ray's heading.
        const Vec aim = {aim_atan2(fx_sqrtf(d.x * d.x + d.z * d.z), d.y), aim_atan2(d.x, d.z), 0.0f};
        Mtx turn, m;
        mtx_euler_rotation(turn, &aim);
        MtxConcat34(base, turn, m);
        // With age 10 and a cap of 4 the head is 10 steps out and the tail 6. Until the age passes
        // the cap the tail stays at the burst's centre and the streak just lengthens.
        const Vec tail_at = {d.x - s.x * ft, d.y - s.y * ft, d.z - s.z * ft};
        const float l1 = vec_mag(&d), l2 = vec_mag(&tail_at);
        // Each quad is a kite: widest at the head, a tip one half width beyond it, and a point at
        // the tail. A step of length 2 at age 10, cap 4 and half width 1 puts the tip at 21 and
        // the tail at 12. The two lie in planes at right angles, so a ray seen edge-on in one
        // still shows in the other.
        const Vec first[4] = {{0.0f, l1, -w}, {0.0f, l1 + w, 0.0f}, {0.0f, l1, w}, {0.0f, l2, 0.0f}};
        const Vec second[4] = {{-w, l1, 0.0f}, {0.0f, l1 + w, 0.0f}, {w, l1, 0.0f}, {0.0f, l2, 0.0f}};
        fx_tl_prim_draw(&q, first, m);
        fx_tl_prim_draw(&q, second, m);
    }
}

// Counts a record down, its half width growing by `width_step`; true when it
// is to be drawn this tick.
template <typename Record>
bool age_one(Record& r, float width_step) {
    // A record with no life left is skipped before its delay is looked at. A delay of 2 passes two
    // ticks undrawn, with life and width untouched, and the third tick draws. The tick that takes
    // life from 1 to 0 is still drawn.
    if (r.life == 0) return false;
    if (r.delay > 0) {
        --r.delay;
        return false;
    }
    --r.life;
    r.half_width += width_step;
    return true;
}

template <typename Record>
Burst burst_of(const Record& r, int32_t cap, const Vec& rotation) {
    // Life has already been counted down, so a record that starts with its full life is first
    // drawn at age 1, not 0.
    const int32_t age = static_cast<int32_t>(r.life_total) - r.life;
    return {r.life,        r.flags,     r.cell, r.texture, r.colour_head, r.colour_tail, age, age < cap ? age : cap,
            r.half_width,  r.position,  rotation, r.ray_count};
}

template <typename Record>
const uint8_t* bytes_of(const Record& r) {
    // The table is found by its byte distance from the record itself, so a record moved without
    // its table has to be linked again.
    return reinterpret_cast<const uint8_t*>(&r) + r.random;
}

// An aimed ray's step per tick of age, from its five bytes at `k`: the
// vertical part is never negative, and with `lift` one below half is raised by half.
Vec aimed_step(const uint8_t* bytes, uint32_t k, float spread, float rise, bool lift) {
    // The index wraps at 256, so the table needs 256 bytes: a ray starting at 255 takes its second
    // byte from 0.
    auto at = [&](uint32_t n) { return static_cast<float>(bytes[(k + n) & 0xFF]); };
    float up = at(4) / kByteMax;
    // With lift the vertical share ends up between 0.5 and 1: a byte of 51 gives 0.2 and becomes
    // 0.7, while 204 gives 0.8 and stays.
    if (lift && up < kLiftBelow) up += kLiftBelow;
    // `rise` scales the vertical part relative to `spread`, and here a rise of 0 lays the rays
    // flat.
    return Vec{(at(0) - at(1)) * spread / kByteMax, spread * rise * up, (at(2) - at(3)) * spread / kByteMax};
}

// An aimed burst on one tick, whichever names its record gives the fields.
struct Aimed {
    Burst look;
    const uint8_t* bytes;
    uint32_t first;
    float spread, rise;
    bool lift;
};

Aimed aimed_of(const FxAimedStreakBurst& r) {
    return {burst_of(r, r.length_cap, r.rotation), bytes_of(r), r.random_first, r.spread, r.rise,
            (r.flags & kFxStreakLift) != 0};
}

// The spray has its own lift flag, but its flags also go to `draw`, which tests them with the
// kFxStreak bits.
Aimed aimed_of(const FxStreakSpray& r) {
    const int32_t age = static_cast<int32_t>(r.life_length) - r.life;
    const Burst look = {r.life, r.flags, r.cell, r.texture, r.head_color, r.tail_color, age,
                        age < r.lag ? age : r.lag, r.half_width, r.pos, r.rot, r.count};
    return {look, reinterpret_cast<const uint8_t*>(&r) + r.bytes, r.first, r.length, r.rise,
            (r.flags & kFxSprayLifted) != 0};
}

// The width step is passed as a member pointer because the record kinds name that field
// differently.
template <typename Record>
void aimed_tick(Record* records, int32_t count, float Record::*width_step) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        Record& r = records[i];
        if (!age_one(r, r.*width_step)) continue;
        // Taken after the ageing, since it copies the age and half width that are drawn.
        const Aimed a = aimed_of(r);
        draw(view, a.look, [&](int32_t ray) {
            return aimed_step(a.bytes, a.first + kAimedRayBytes * static_cast<uint32_t>(ray), a.spread, a.rise, a.lift);
        });
    }
}

}  // namespace

void fx_streak_burst_link(FxStreakBurst* burst, const uint8_t* random_bytes) {
    burst->random = static_cast<int32_t>(random_bytes - reinterpret_cast<const uint8_t*>(burst));
}

void fx_streak_burst_fill(FxStreakBurst* burst, const FxTimelineStreakBurst& v, const uint8_t* random_bytes) {
    burst->life = v.life;
    burst->delay = v.delay;
    // Copied apart from `life`: with a total of 30 and a life of 20, the burst is first drawn at
    // age 11, its rays already well out.
    burst->life_total = v.life_length;
    burst->flags = v.flags;
    burst->texture = v.texture;
    fx_streak_burst_link(burst, random_bytes);
    burst->colour_head = v.head_color;
    burst->colour_tail = v.tail_color;
    burst->ray_count = v.count;
    burst->random_first = v.first;
    burst->cell = v.cell;
    burst->length_cap = v.lag;
    burst->rise = v.rise;
    burst->spread = v.length;
    burst->half_width = v.half_width;
    burst->half_width_step = v.width_growth;
    burst->position = v.pos;
}

void fx_streak_burst_tick(FxStreakBurst* bursts, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    const Vec unturned = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < count; ++i) {
        FxStreakBurst& b = bursts[i];
        if (!age_one(b, b.half_width_step)) continue;
        const uint8_t* bytes = bytes_of(b);
        const bool upward = (b.flags & kFxStreakUpward) != 0;
        // A rise of 0 counts as 1 here, leaving the vertical part unscaled.
        const float rise = b.rise != 0.0f ? b.rise : 1.0f;
        uint32_t k = b.random_first;
        draw(view, burst_of(b, b.length_cap, unturned), [&](int32_t) {
            auto at = [&](uint32_t n) { return static_cast<float>(bytes[(k + n) & 0xFF]); };
            // Upward rays use one byte and never point down; the others take a difference and may
            // go either way. With bytes 204 and 51 and a spread of 10, that is 8 or 6 before the
            // rise.
            const float cy = upward ? at(4) : at(4) - at(5);
            const Vec s = {(at(0) - at(1)) * b.spread / kByteMax, cy * b.spread / kByteMax * rise,
                           (at(2) - at(3)) * b.spread / kByteMax};
            // Has to match the bytes read above, or neighbouring rays would share or skip bytes.
            k += upward ? 5 : 6;
            return s;
        });
    }
}

void fx_aimed_streak_burst_link(FxAimedStreakBurst* burst, const uint8_t* random_bytes) {
    burst->random = static_cast<int32_t>(random_bytes - reinterpret_cast<const uint8_t*>(burst));
}

void fx_aimed_streak_burst_tick(FxAimedStreakBurst* bursts, int32_t count) {
    aimed_tick(bursts, count, &FxAimedStreakBurst::half_width_step);
}

// In this record `bytes` holds the distance to the table, not a pointer.
void fx_streak_spray_link(FxStreakSpray* spray, const uint8_t* random_bytes) {
    spray->bytes = static_cast<int32_t>(random_bytes - reinterpret_cast<const uint8_t*>(spray));
}

void fx_streak_spray_tick(FxStreakSpray* sprays, int32_t count) {
    aimed_tick(sprays, count, &FxStreakSpray::width_growth);
}
