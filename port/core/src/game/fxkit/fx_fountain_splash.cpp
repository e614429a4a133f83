/*
 * Plays two fountains of sprites and a ribbon trail at a point that may move from tick to tick. An
 * update turns the particles' life counters into positions, sizes and opacities in a scratch
 * block, shifts the trail, draws from the scratch, and last of all advances the lives. That order
 * matters, since the draws test the same lives the scratch was worked out from. The scatter comes
 * from fixed multiples of the particle index, so no random numbers are needed. Start must come
 * before the first update: it clears the part and staggers the lives.
 */
#include "port/core/src/game/fxkit/fx_fountain_splash.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

constexpr int32_t kTextureCount = 5;
constexpr int32_t kTextures[kTextureCount] = {45, 40, 1, 18, 36};
constexpr int32_t kTexFirst = 1, kTexSecond = 3;

constexpr int32_t kFull = 0x4000;
constexpr int32_t kN = kFxFountainParticles;
constexpr int32_t kStagger = 512;
// Added to a life on each tick; a flight ends at 0x4000. From 0, steps of 640 take 26 ticks and
// steps of 1159 take 15.
constexpr int32_t kLifeStep[2] = {640, 1159};
constexpr int32_t kSpin[2] = {80, 256};
constexpr float kBaseSize[2] = {8.0f, 8.0f}, kSizeGrowth[2] = {10.0f, 8.0f}, kSizeSpread[2] = {3.0f, 4.0f};
constexpr FxRgba kColour[2] = {{128, 80, 48, 32}, {255, 80, 48, 128}};
constexpr uint8_t kSecondSprite[3] = {24, 20, 16};
constexpr float kSecondReach = 1.2f;
constexpr float kTrailWidth = 3.0f, kTrailFringe = 3.0f, kMinSegment = 0.5f;
constexpr FxRgba kTrailCentre = {255, 128, 128, 128}, kTrailEdge = {255, 32, 16, 128};
constexpr int32_t kBlendAdd = 1, kBlendShade = 2;

struct Scratch {
    Vec tp;
    Vec at[2][kN];
    Vec second[kN];
    float size[2][kN];
    uint8_t alpha[2][kN];
    float width[kFxTrailPoints];
};

void fountain_points(FxFountainSplashPart* p, int f, Scratch* s) {
    const float rise = p->look.rise[f], spread = p->look.spread[f];
    for (int32_t k = 0; k < kN; ++k) {
        const int32_t life = p->life[f][k];
        int32_t c = 0;
        // A waiting particle keeps its base on the moving point, so it takes off from where that
        // point was on its last waiting tick.
        if (life < 1) {
            p->base[f][k] = s->tp;
        } else {
            c = life < kFull ? life : kFull;
        }
        const int64_t fa = 22627 + int64_t{9048} * k, a = 9046 + int64_t{21336} * k;
        const float sc = fx_sin16(c), sf = fx_sin16(fa);
        const float r = sf * sc * spread;
        const float wobble = fx_sin16(22611 * int64_t{k} + 21539);
        const Vec& b = p->base[f][k];
        float h;
        if (f == 0) {
            h = std::fabs(sc * (sf * spread + rise));
            s->size[f][k] = (std::fabs(wobble * kSizeSpread[f]) + kSizeGrowth[f]) * sc + kBaseSize[f];
            // The first fountain also works out a twin position, 1.2 times as far out and as high
            // and turned by a fixed angle; fountain_draws uses it for odd particles.
            const float r2 = r * kSecondReach;
            s->second[k] = {b.x + fx_sin16(a + 18515) * r2, b.y + h * kSecondReach, b.z + fx_cos16(a + 18515) * r2};
        } else {
            h = std::fabs(fx_cos16(fa) * sc * (sf * spread + rise));
            s->size[f][k] = std::fabs(sc * (wobble * kSizeSpread[f] + kSizeGrowth[f])) + kBaseSize[f];
        }
        s->at[f][k] = {b.x + fx_sin16(a) * r, b.y + h, b.z + fx_cos16(a) * r};
        const uint8_t peak = kColour[f].a;
        // Opacity holds for half the counter's range, then falls to 0. Both branches meet at 8192;
        // at 12288 a peak of 128 gives 4096 * 128 >> 13 = 64.
        s->alpha[f][k] = static_cast<uint8_t>(c < 8192 ? peak : ((kFull - c) * peak) >> 13);
    }
}

void trail_points(FxFountainSplashPart* p, Scratch* s) {
    for (int32_t j = 0; j < kFxTrailPoints; ++j) {
        // 0.03125 is 1/32, so the width runs from 3 at the newest point to 0 at the 33rd.
        s->width[j] = kTrailWidth - static_cast<float>(j) * kTrailWidth * 0.03125f;
    }
    std::memmove(&p->trail[1], &p->trail[0], sizeof(Vec) * (kFxTrailPoints - 1));
    p->trail[0] = s->tp;
    // The first update gathers the whole trail on the point; the zeroed positions would otherwise
    // draw a ribbon to the world origin.
    if (p->age == 0) {
        for (Vec& t : p->trail) t = s->tp;
    }
}

int64_t turn(const FxFountainSplashPart* p, int f, int32_t k) {
    // Spin follows the part's age, not the particle's life, so a respawn does not reset the turn.
    return int64_t{p->age} * kSpin[f] + int64_t{8352} * k - int64_t{6384} * (k / 3) - 0x2000;
}

// Both ends are left out: 0 and below is waiting, and kFull is where a finished particle is held.
bool alive(int32_t life) { return life >= 1 && life <= kFull - 1; }

void sprite(const EffectWorkHeader* h, GfxQuadTex* q, const Vec& at, float size, FxRgba colour, int64_t t) {
    std::memcpy(&q->colour, &colour, sizeof colour);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&at, h->view, &c, &depth);
    fx_sprite_corners(q, c, size, t);
    fx_host().prim_add(q, fx_bucket(depth, size));
}

void fountain_draws(const EffectWorkHeader* h, const FxFountainSplashPart* p, const Scratch& s) {
    // A texture gone since the start leaves its sprites queued without one.
    GfxQuadTex glow, shade, second;
    const void* first_texture = fx_texture(p->tex[kTexFirst]);
    fx_quad_tex_prepare(&glow, kFxCameraSpace, first_texture, kBlendAdd);
    fx_quad_tex_prepare(&shade, kFxCameraSpace, first_texture, kBlendShade);
    fx_quad_tex_prepare(&second, kFxCameraSpace, fx_texture(p->tex[kTexSecond]), kBlendAdd);
    for (int32_t k = 0; k < kN; ++k) {
        if (!alive(p->life[0][k])) continue;
        const uint8_t a = s.alpha[0][k];
        sprite(h, &glow, s.at[0][k], s.size[0][k], {kColour[0].r, kColour[0].g, kColour[0].b, a}, turn(p, 0, k));
        if ((k & 1) == 0) continue;
        const uint8_t peak = kColour[0].a;
        // The dark sprite's colour is scaled along with its alpha: opacity 32 gives 24, 20, 16 and
        // opacity 16 gives 12, 10, 8.
        const FxRgba dark = {static_cast<uint8_t>(fx_div(kSecondSprite[0] * a, peak)),
                             static_cast<uint8_t>(fx_div(kSecondSprite[1] * a, peak)),
                             static_cast<uint8_t>(fx_div(kSecondSprite[2] * a, peak)), a};
        sprite(h, &shade, s.second[k], s.size[0][k], dark, turn(p, 0, k));
    }
    for (int32_t k = 0; k < kN; ++k) {
        if (!alive(p->life[1][k])) continue;
        sprite(h, &second, s.at[1][k], s.size[1][k], {kColour[1].r, kColour[1].g, kColour[1].b, s.alpha[1][k]},
               turn(p, 1, k));
    }
}

void trail_draw(const EffectWorkHeader* h, FxFountainSplashPart* p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const FxRgba edge_clear = {kTrailEdge.r, kTrailEdge.g, kTrailEdge.b, 0};
    Vec last[4][2] = {};  // each quad's vertices 3 and 2 of the segment before
    for (int32_t j = 0; j + 1 < kFxTrailPoints; ++j) {
        Vec corners[16];
        const int ok = fx_flat_ribbon(corners, p->trail[j], p->trail[j + 1], s.width[j], s.width[j + 1], kTrailFringe);
        p->drawn[j] = ok;
        for (int32_t quad = 0; quad < 4; ++quad) {
            const FxRgba colours[4] = {quad < 2 ? kTrailEdge : edge_clear, quad < 2 ? kTrailCentre : kTrailEdge,
                                       quad < 2 ? kTrailCentre : kTrailEdge, quad < 2 ? kTrailEdge : edge_clear};
            float depth = 0.0f;
            prim_view_transform(&corners[4 * quad], h->view, &q, &depth);
            for (int n = 0; n < 4; ++n) q.v[n].colour = colours[n];
            // Joined to the segment before, when that one was drawn.
            if (j > 0 && p->drawn[j - 1] != 0) {
                // Two segments share a trail point but not a side direction, so their edges would
                // part at a bend. v[0] and v[1] therefore take over the earlier v[3] and v[2],
                // after the view transform because that is the space `last` is kept in.
                q.v[0].x = last[quad][0].x, q.v[0].y = last[quad][0].y, q.v[0].z = last[quad][0].z;
                q.v[1].x = last[quad][1].x, q.v[1].y = last[quad][1].y, q.v[1].z = last[quad][1].z;
            }
            last[quad][0] = {q.v[3].x, q.v[3].y, q.v[3].z};
            last[quad][1] = {q.v[2].x, q.v[2].y, q.v[2].z};
            // A segment shorter than 0.5 is worked out but not queued, as happens while the point
            // stands still.
            if (ok) fx_host().prim_add(&q, fx_bucket(depth));
        }
    }
}

void advance(FxFountainSplashPart* p, const Vec& tp) {
    for (int f = 0; f < 2; ++f) {
        for (int32_t k = 0; k < kN; ++k) {
            int32_t& life = p->life[f][k];
            life += kLifeStep[f];
            if (life < kFull) continue;
            // From this phase on a finished particle is held at kFull, where it is neither drawn
            // nor respawned; one still waiting or in flight plays on to its end.
            if (p->phase >= kEffectPhaseFadeLast) {
                life = kFull;
            } else {
                // The remainder is kept so that the rhythm does not drift: 16000 + 640 = 16640
                // restarts at 256. That is already above 0, where fountain_points no longer moves
                // the base, so it is set here.
                life -= kFull;
                p->base[f][k] = tp;
            }
        }
    }
}

}  // namespace

int fx_flat_ribbon(Vec corners[16], const Vec& a, const Vec& b, float wa, float wb, float fringe) {
    Vec d;
    vec_sub(&a, &b, &d);
    const int ok = vec_mag(&d) >= kMinSegment ? 1 : 0;
    const Vec down = {0.0f, -100.0f, 0.0f};
    Vec n;
    // The cross product with a vertical vector is horizontal and at right angles to the segment.
    // For a = (4, 0, 0) and b at the origin it normalizes to (0, 0, 1), so a width of 3 puts the
    // first corner at (4, 0, 3).
    vec_cross(&down, &d, &n);
    // A vertical or empty segment has no side: no width rather than a division by zero.
    if (n.x != 0.0f || n.y != 0.0f || n.z != 0.0f) vec_normalize(&n, &n);
    const auto at = [&](const Vec& p, float w) { return Vec{p.x + n.x * w, p.y + n.y * w, p.z + n.z * w}; };
    const Vec out[16] = {
        at(a, wa),           a,          b,          at(b, wb),
        at(a, -wa),          a,          b,          at(b, -wb),
        at(a, wa * fringe),  at(a, wa),  at(b, wb),  at(b, wb * fringe),
        at(a, -wa * fringe), at(a, -wa), at(b, -wb), at(b, -wb * fringe),
    };
    for (int i = 0; i < 16; ++i) corners[i] = out[i];
    return ok;
}

int fx_fountain_splash_start(FxFountainSplashPart* p, const FxFountainSplashLook& look) {
    std::memset(p, 0, sizeof(*p));
    const int all = fx_textures_take(p->tex, kTextures, kTextureCount);
    for (int f = 0; f < 2; ++f) {
        // Particle 31 starts at -15872 and turns positive after 25 ticks in the first fountain, 14
        // in the second.
        for (int32_t k = 0; k < kN; ++k) p->life[f][k] = -kStagger * k;
    }
    p->look = look;
    return all;
}

void fx_fountain_splash_update(const EffectWorkHeader* h, FxFountainSplashPart* p) {
    Scratch s;
    s.tp = h->target_point0;
    fx_host().efb_copy(kFxScreenCopyTarget, -1);
    fountain_points(p, 0, &s);
    fountain_points(p, 1, &s);
    trail_points(p, &s);
    fountain_draws(h, p, s);
    trail_draw(h, p, s);
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    advance(p, s.tp);
    p->age += 1;
}
