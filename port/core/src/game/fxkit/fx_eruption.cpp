/*
 * Draws fire that flies from the ground below the target to two impact points while plumes and
 * embers rise along its way. fx_eruption_start sets staggered counters; each fx_eruption_update
 * turns them into sprites for both passes, draws these, and only then advances the counters. The
 * two passes share the counters and the streams' start points, but each keeps its own start points
 * for plumes and embers. When a stream ends during the fade, the update itself moves the phase to
 * its last step, after which every element stops at the end of its current run.
 */
#include "port/core/src/game/fxkit/fx_eruption.h"

#include <cmath>

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_view_sprite.h"

namespace {

constexpr int32_t kTextureCount = 5;
constexpr int32_t kTextures[kTextureCount] = {45, 40, 1, 18, 36};
constexpr int32_t kTexFlame = 1, kTexEmber = 3;

// One full run of a counter. Read as a 16-bit angle it is a quarter turn, so fx_sin16 of a counter
// climbs from 0 to 1 over the run.
constexpr int32_t kFull = 0x4000;
constexpr int32_t kStreams = kFxEruptionStreams, kRisers = kFxEruptionRisers;
constexpr int32_t kStreamStep = 1664, kPlumeStep = 896, kEmberStep = 903;
constexpr int32_t kFlameSpin = 80, kEmberSpin = 256;
constexpr float kSideStep = 32.0f;
constexpr FxRgba kStream = {255, 96, 64, 32}, kPlume = {128, 80, 48, 32}, kEmber = {255, 80, 48, 128};
constexpr uint8_t kGlow[3] = {24, 20, 16};
constexpr float kGlowReach = 1.2f;
constexpr uint8_t kLightColour[3] = {255, 32, 0};
constexpr uint16_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kBlendAdd = 1, kBlendShade = 2;

struct Sprite {
    Vec at, glow;
    float size;
    uint8_t alpha;
};

// The sprites of one impact point for one tick, rebuilt from the counters each time.
struct Pass {
    Sprite stream[kStreams];
    Sprite plume[kRisers];
    Sprite ember[kRisers];
};

// These angles depend on the index alone, so an element keeps its own height, size and heading
// from tick to tick without stored random values.
int64_t height_angle(int32_t k) { return 0x5863 + int64_t{0x2358} * k; }
int64_t size_angle(int32_t k) { return 0x5423 + int64_t{0x5853} * k; }
int64_t heading(int32_t k) { return 0x2356 + int64_t{0x5358} * k; }
int64_t turn(int32_t age, int32_t spin, int32_t k) {
    // The start angle rises by 8352 an index, less 6384 for every full three, so index 3 starts at
    // 18672.
    return int64_t{age} * spin + int64_t{0x20A0} * k - int64_t{0x18F0} * (k / 3);
}
// A counter as the elements read it: 0 until started, at most a full pass.
int32_t pass_of(int32_t c) { return c <= 0 ? 0 : (c >= kFull ? kFull : c); }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

void stream_points(FxEruptionPart* p, const Vec& impact, Pass* s) {
    for (int32_t k = 0; k < kStreams; ++k) {
        const int32_t c = p->stream[k];
        // Until the stream starts, its origin follows the ground point; after that it stays put,
        // so a moving target doesn't drag a flame already in flight.
        if (c <= 0) p->stream_spawn[k] = p->ground;
        const int32_t q = pass_of(c);
        const Vec& from = p->stream_spawn[k];
        // The flame passes the impact point three quarters of the way and goes on.
        const float f = static_cast<float>(q) / 12288.0f;
        const Vec m = {from.x + (impact.x - from.x) * f, from.y + (impact.y - from.y) * f,
                       from.z + (impact.z - from.z) * f};
        // The swing round the path starts at 4 units and ends between 2 and 6, depending on the
        // index.
        const float w = fx_sin16(height_angle(k)) * fx_sin16(q) * 2.0f + 4.0f;
        const int64_t h = heading(k);
        s->stream[k].size = (std::fabs(fx_sin16(size_angle(k)) * 3.0f) + 1.0f) * fx_sin16(q) + 6.0f;
        s->stream[k].at = plus(m, {fx_sin16(h) * w, w, fx_cos16(h) * w});
        s->stream[k].glow = plus(m, {fx_sin16(h + 0x4853) * w * kGlowReach, w * kGlowReach, fx_sin16(h + 0x8853) * w * kGlowReach});
        // Full alpha up to 0x3000, then a straight fade over the last quarter: 32 becomes 16 at
        // 0x3800 and 0 at 0x4000.
        s->stream[k].alpha = static_cast<uint8_t>(q < 0x3000 ? kStream.a : ((kFull - q) * kStream.a) >> 12);
    }
}

// Serves both kinds of riser, which differ in reach, size and alpha. As with the streams, the
// start point follows `spawn` until the counter passes 0.
void riser_points(const int32_t* counters, Vec* spawns, const Vec& spawn, bool plume, Sprite* out) {
    for (int32_t k = 0; k < kRisers; ++k) {
        const int32_t c = counters[k];
        if (c <= 0) spawns[k] = spawn;
        const int32_t q = pass_of(c);
        const float sd = fx_sin16(height_angle(k)), sq = fx_sin16(q), se = fx_sin16(size_angle(k));
        const int64_t h = heading(k);
        const Vec& from = spawns[k];
        Sprite& e = out[k];
        if (plume) {
            const float up = std::fabs(sq * (sd * 10.0f + 32.0f)), t = sd * sq * 10.0f;
            e.size = (std::fabs(se * 3.0f) + 10.0f) * sq + 8.0f;
            e.at = plus(from, {fx_sin16(h) * t, up, fx_cos16(h) * t});
            e.glow = plus(from, {fx_sin16(h + 0x4853) * t * kGlowReach, up * kGlowReach, fx_sin16(h + 0x8853) * t * kGlowReach});
            // Risers fade over the second half of the run: at 0x3000 a plume's 32 has become 16.
            e.alpha = static_cast<uint8_t>(q < 0x2000 ? kPlume.a : ((kFull - q) * kPlume.a) >> 13);
        } else {
            // The cosine can be negative, so without the absolute value some embers would sink
            // below their start point. The glow stays unset here, as draws reads only the place,
            // size and alpha of an ember.
            const float up = std::fabs(fx_cos16(height_angle(k)) * sq * (sd * 16.0f + 48.0f)), t = sd * sq * 16.0f;
            e.size = std::fabs(sq * (se * 4.0f + 8.0f)) + 8.0f;
            e.at = plus(from, {fx_sin16(h) * t, up, fx_cos16(h) * t});
            e.alpha = static_cast<uint8_t>(q < 0x2000 ? kEmber.a : ((kFull - q) * kEmber.a) >> 13);
        }
    }
}

// Both ends are left out, so a waiting element and one stopped at kFull are invisible.
bool drawn(int32_t c) { return c >= 1 && c <= kFull - 1; }

FxRgba glow_of(uint8_t alpha, uint8_t peak) {
    // The glow's colour shrinks along with its alpha: with a peak of 32, an alpha of 16 gives 12,
    // 10, 8 instead of 24, 20, 16. The peak is the full alpha of the flame or plume.
    return {static_cast<uint8_t>(fx_div(kGlow[0] * alpha, peak)), static_cast<uint8_t>(fx_div(kGlow[1] * alpha, peak)),
            static_cast<uint8_t>(fx_div(kGlow[2] * alpha, peak)), alpha};
}

// Flames or plumes, every second one with its darker glow.
void glowing(const EffectWorkHeader* h, const FxEruptionPart* p, const int32_t* counters, const Sprite* s,
             int32_t count, FxRgba colour) {
    FxViewSprite main = fx_view_sprite(h, p->tex[kTexFlame], kBlendAdd, true);
    FxViewSprite shade = fx_view_sprite(h, p->tex[kTexFlame], kBlendShade, true);
    for (int32_t k = 0; k < count; ++k) {
        if (!drawn(counters[k])) continue;
        const int64_t t = turn(p->age, kFlameSpin, k);
        main.put(s[k].at, s[k].size, {colour.r, colour.g, colour.b, s[k].alpha}, t);
        if ((k & 1) != 0) shade.put(s[k].glow, s[k].size, glow_of(s[k].alpha, colour.a), t);
    }
}

void draws(const EffectWorkHeader* h, const FxEruptionPart* p, const Pass& s) {
    glowing(h, p, p->stream, s.stream, kStreams, kStream);
    glowing(h, p, p->plume, s.plume, kRisers, kPlume);
    FxViewSprite ember = fx_view_sprite(h, p->tex[kTexEmber], kBlendAdd, true);
    for (int32_t k = 0; k < kRisers; ++k) {
        if (!drawn(p->ember[k])) continue;
        ember.put(s.ember[k].at, s.ember[k].size, {kEmber.r, kEmber.g, kEmber.b, s.ember[k].alpha},
                  turn(p->age, kEmberSpin, k));
    }
}

// Where pass `j` strikes: with three targets or more the second and third,
// with two the two, with one 32 units to either side of it.
Vec impact(const EffectWorkHeader* h, const FxEruptionPart* p, int j) {
    const int32_t n = h->target_count;
    if (n >= 3) return p->target[j + 1];
    if (n == 2) return p->target[j];
    // A target count of 0 also ends up here and uses the first target entry.
    const Vec& t = p->target[0];
    return {t.x + (j == 0 ? kSideStep : -kSideStep), t.y, t.z};
}

void light(FxEruptionPart* p) {
    int32_t& i = p->light;
    if (p->light_state == 1) {
        // Climbs by 0x1000 a tick and holds at full, so the light takes four ticks to come up from
        // 0.
        if (i <= kFull) i = (i < 0x3000 ? i : 0x3000) + 0x1000;
    } else if (p->light_state == 2 && i >= 0) {
        // Tested before the subtraction so that the level ends at exactly 0. From full it takes 22
        // ticks: after 21 it stands at 256, and the next one switches the light off.
        const bool out = i <= 0x300;
        i -= 0x300;
        if (out) p->light_state = 0, i = 0;
    }
    fx_light_point(kFxSecondLightSlot, kLightFlags, kLightColour, i, p->ground, kLight);
}

}  // namespace

// Clears the whole part, including the targets that fx_eruption_update reads, so these have to be
// filled in after this call and before the first update.
int fx_eruption_start(FxEruptionPart* p) {
    std::memset(p, 0, sizeof(*p));
    const int all = fx_textures_take(p->tex, kTextures, kTextureCount);
    // Counters at or below 0 are still waiting, so the negative starts stagger the elements:
    // streams 0, 1 and 2 begin at 0, -341 and -682. Nothing is drawn on the first update, since no
    // counter is above 0 yet.
    for (int32_t k = 0; k < kStreams; ++k) p->stream[k] = -(1024 * k) / 3;
    for (int32_t k = 0; k < kRisers; ++k) p->plume[k] = p->ember[k] = -256 * k;
    return all;
}

void fx_eruption_update(EffectWorkHeader* h, FxEruptionPart* p) {
    p->ground = {h->target_point0.x, 0.0f, h->target_point0.z};
    Vec spawn[2];
    for (int j = 0; j < 2; ++j) {
        Pass s;
        stream_points(p, impact(h, p, j), &s);
        // Plumes and embers start from wherever the first stream's sprite is now, which lays them
        // along its path. Both places are kept for the restarts at the end of the update.
        spawn[j] = s.stream[0].at;
        riser_points(p->plume, p->plume_spawn[j], spawn[j], true, s.plume);
        riser_points(p->ember, p->ember_spawn[j], spawn[j], false, s.ember);
        draws(h, p, s);
    }
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    light(p);
    // Raised on every update and lowered again below once a stream has ended in the fade. A stream
    // held at kFull passes the limit again each tick, so the value stays 0 at the end of later
    // updates.
    h->hit = 1;
    // light has already run, so a change of state shows on the next tick. Once the phase is past
    // the middle of the fade, a light that has gone out is not started again.
    if (p->phase <= kEffectPhaseFadeMiddle) {
        if (p->light_state == 0) p->light_state = 1;
    } else if (p->light_state == 1) {
        p->light_state = 2;
    }
    for (int32_t k = 0; k < kStreams; ++k) {
        int32_t& c = p->stream[k];
        c += kStreamStep;
        if (c < kFull) continue;
        if (p->phase >= kEffectPhaseFadeMiddle) {
            p->phase = kEffectPhaseFadeLast;
            h->hit = 0;
            c = kFull;
        } else {
            // The excess is carried over: 16000 plus 1664 restarts at 1280, not 0, which keeps the
            // spacing between the streams.
            c -= kFull;
            p->stream_spawn[k] = p->ground;
        }
    }
    // Read after the stream loop, so the risers learn of the last phase in the same tick in which
    // a stream sets it.
    const bool stopping = p->phase == kEffectPhaseFadeLast;
    const auto rise = [&](int32_t* counters, Vec (*spawns)[kRisers], int32_t step) {
        for (int32_t k = 0; k < kRisers; ++k) {
            counters[k] += step;
            if (counters[k] < kFull) continue;
            if (stopping) {
                counters[k] = kFull;
            } else {
                counters[k] -= kFull;
                // Each pass restarts the riser at its own stream's present place, while the
                // counter is shared by both.
                spawns[0][k] = spawn[0];
                spawns[1][k] = spawn[1];
            }
        }
    };
    rise(p->plume, p->plume_spawn, kPlumeStep);
    rise(p->ember, p->ember_spawn, kEmberStep);
    p->age += 1;
}
