// z151: a green lightning strike. From frame 72 a spinning sprite and a
// pointed beam aim from the actor's hand, glowing particles spray about it and
// four streaks fly again and again to a struck point on the targets; when the
// first streak is most of the way there the strike lands: the camera shakes,
// a green light flashes between the actor and the struck point, and sixteen
// bolts of soft blossoms and radial sparks burst there. From frame 116 nothing
// restarts, and the effect ends once every bolt and particle has run out. A
// texture that no longer resolves leaves its quads without one; they are
// queued all the same.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_view_sprite.h"

namespace {

// The order matters: tick reads these as points 0 and 1, and update aims the muzzle beam along
// point 0 minus point 1, so swapping them would turn the beam round.
constexpr int32_t kJoints[] = {36, 35};
constexpr FxEnding kEnding = {299, FxCap::above, kFxHit};
constexpr int32_t kCameraSlot = 0;
// tick runs update before it tests the travel and stop frames, so a change made on one of them
// shows in the next update: the stop set on frame 115 is first acted on at 116.
constexpr int32_t kFirstFrame = 72, kTravelFrame = 80, kStopFrame = 115, kLastFadeFrame = 145;
constexpr int32_t kShakeFirst = 78, kShakeLast = 128;
constexpr float kShake = 3.0f;

constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {5, 40, 45};
constexpr int32_t kTexMuzzle = 0, kTexSprite = 1, kTexSpark = 2;

// One life is also a quarter turn for fx_sin16 and fx_cos16 (65536 to the turn), so the sine of a
// clock eases from 0 to 1 as the clock runs from 0 to 16384. Changing this value would break those
// curves as well as the timing.
constexpr int32_t kLife = 0x4000;
constexpr int32_t kParticles = 128, kBolts = 16, kBlossoms = 16, kSparks = 96, kDrawnSparks = 16, kStreaks = 4;
// Clock steps per update: a leg between two targets takes 16384 / 1024 = 16 updates, a particle
// lives about 21, a blossom or spark between 8 and 9.
constexpr int32_t kLegStep = 1024, kParticleStep = 768, kBloomStep = 1923, kSeedStep = 30070;
// The path is 6144 + 16384 = 22528. Streak 0 stands at 12288 after six updates and at 14336 after
// the seventh, the first value to reach 12289; with the first update on frame 72 the strike so
// falls on frame 78, where the camera shake begins as well.
constexpr int32_t kStreakStep = 2048, kStreakLag = 6144, kStreakPath = kStreakLag + kLife, kStrikeAt = 12289;
constexpr int32_t kSparkLag = 3328;
constexpr float kMuzzleWidth = 4.0f, kMuzzleReach = 2.0f, kMuzzleSize = 3.0f, kOddGrowth = 1.2f;
// About 162 degrees per update, so the muzzle sprite seems to jump about rather than turn
// smoothly.
constexpr int32_t kMuzzleTurn = 29575;
constexpr FxRgba kMuzzle = {0, 255, 0, 255};
constexpr float kSprayRadius = 12.0f, kSpraySpread = 3.0f, kSpraySize = 8.0f, kBaseSize = 0.5f;
constexpr float kRiseHeight = 15.0f, kRiseRadius = 2.0f, kRiseSpread = 0.2f, kRiseSize = 2.5f;
constexpr FxRgba kSpray = {96, 128, 96, 16};
constexpr int32_t kRisingAlpha = 8;
constexpr float kBoltOffset = 20.0f, kBlossomRadius = 10.0f, kBlossomSpread = 2.0f, kBlossomSize = 12.0f;
constexpr FxRgba kBlossom = {8, 64, 16, 128}, kHalo = {32, 64, 48, 128};
constexpr float kSparkRadius = 24.0f, kSparkWidth = 1.2f;
constexpr FxRgba kSpark = {128, 255, 128, 255};
constexpr float kSparkU0 = 0.1328125f, kSparkU1 = 0.2421875f, kSparkV0 = 0.015625f, kSparkV1 = 0.234375f;
constexpr float kStreakEnd = 5.0f, kStreakMiddle = 1.2f, kStreakTail = 0.8f;
constexpr FxRgba kStreakHead = {0, 255, 0, 128}, kStreakBody = {32, 255, 64, 128}, kStreakFaded = {0, 255, 0, 0};
// Angles for the x and y offsets of each streak's end about the struck point; both go through the
// sine. Streak 0 has sines 0 and 1, so it ends 5 units straight above the point.
constexpr int32_t kStreakAngles[kStreaks][2] = {{0, 16384}, {21335, 30818}, {42670, 45252}, {64005, 59686}};
constexpr uint8_t kLightColour[3] = {0, 128, 0};
constexpr uint16_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
enum LightState : int32_t { kLightOff = 0, kLightOn = 1, kLightGoing = 2 };
constexpr int32_t kBlendAdd = 1, kBlendShade = 2;

// State that lasts from one tick to the next. z151_main clears all of it at the start, and the
// zero phase, strike and light state count on that.
struct Part {
    uint32_t tex[kTextureCount];
    int32_t phase;
    // Counts updates, not frames, so it is 0 on frame 72. Its lowest bit drives the flicker of the
    // muzzle and the jumping of the light.
    int32_t ticks;
    Vec saved_eye, saved_interest;
    Vec target[kEffectWorkRows];
    Vec struck;
    // Position along the current leg, 0 to kLife; leg is the index of the target the leg starts
    // from, so leg + 1 has to be a target too.
    int32_t leg_progress;
    int32_t travelling;
    int32_t leg;
    Vec actor;
    Vec point1, point0;
    // Where each particle was born. It is frozen for the particle's life, so the spray does not
    // follow the hand once it is out.
    Vec particle_origin[kParticles];
    // Life clocks, as are blossom and spark below: 0 or less is still waiting, 1 to kLife - 1 is
    // on show, kLife or more is over.
    int32_t particle[kParticles];
    uint16_t rising[kParticles];
    Vec bolt_origin[kBolts];
    // Added to the bolt's direction angles and raised at each restart, so that a bolt bursts on
    // another side of the struck point each time.
    int32_t seed[kBolts];
    int32_t blossom[kBolts][kBlossoms];
    int32_t spark[kBolts][kSparks];
    // Path clocks that fit 16 bits: they start no lower than -5632 x 3 = -16896 and stay below
    // 22528 + 2048 = 24576. A longer path or step must keep inside that range.
    int16_t streak[kStreaks];
    Vec streak_start[kStreaks], streak_end[kStreaks];
    // Set once by the first streak to pass kStrikeAt and not cleared again; until then the
    // blossoms and sparks stand still.
    uint16_t strike;
    int32_t light_state;
    int32_t light;
};

struct Layout {
    EffectWorkHeader header;
    Part part;
};
// The spark clocks alone take 16 x 96 x 4 = 6144 bytes, so raising the bolt or spark counts soon
// stops the build here.
static_assert(sizeof(Layout) <= 11096);

// Geometry worked out afresh in each update and not cleared first. The muzzle points are filled
// only up to the first fade, so draw_muzzle has to stay behind the same phase test.
struct Scratch {
    Vec muzzle[2];
    Vec particle[kParticles];
    float particle_size[kParticles];
    uint8_t particle_alpha[kParticles];
    Vec blossom[kBolts][kBlossoms];
    float blossom_size[kBolts][kBlossoms];
    uint8_t blossom_alpha[kBolts][kBlossoms], halo_alpha[kBolts][kBlossoms];
    Vec spark_head[kBolts][kDrawnSparks], spark_tail[kBolts][kDrawnSparks];
    float spark_width[kBolts][kDrawnSparks];
    uint8_t spark_alpha[kBolts][kDrawnSparks];
};

int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kLife ? kLife : v); }
bool odd(const Part* p) { return (p->ticks & 1) != 0; }
// Both ends are left out: 0 and below is waiting, and kLife is where finished clocks are parked
// during the fades.
bool running(int32_t v) { return v >= 1 && v <= kLife - 1; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec scaled(const Vec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
Vec lerp(const Vec& a, const Vec& b, float f) { return plus(a, scaled({b.x - a.x, b.y - a.y, b.z - a.z}, f)); }
// Unit vector with a measured from the +y axis and w turning about it.
Vec sphere(int64_t a, int64_t w) { return {fx_sin16(a) * fx_sin16(w), fx_cos16(a), fx_sin16(a) * fx_cos16(w)}; }

int start_part(EffectWorkHeader* h, Part* p) {
    const int all = fx_textures_take(p->tex, kTextures, kTextureCount);
    h->root_scale = {1.0f, 1.0f, 1.0f};
    // Negative clocks stagger the births. Particle 127 starts at -16256, almost one whole life
    // behind particle 0, so the spray is spread over a full life and stays steady.
    for (int32_t k = 0; k < kParticles; ++k) p->particle[k] = -128 * k;
    for (int32_t k = 0; k < kBolts; ++k) {
        // Sixteen blossoms open 256 apart within a bolt and the bolts follow 1024 apart; the last
        // clock starts at -3840 - 15360 = -19200.
        for (int32_t m = 0; m < kBlossoms; ++m) p->blossom[k][m] = -256 * m - 1024 * k;
        for (int32_t n = 0; n < kSparks; ++n) p->spark[k][n] = -1024 * k;
    }
    // 5632 is a quarter of the 22528 path, so the four streaks are evenly spaced along it.
    for (int32_t i = 0; i < kStreaks; ++i) p->streak[i] = static_cast<int16_t>(-5632 * i);
    return all;
}

// --- Shapes ----------------------------------------------------------------

void struck_point(const EffectWorkHeader* h, Part* p) {
    const int32_t n = h->target_count;
    // With one target there is no leg to travel and the point stays on it; with none, row 0 is
    // read all the same.
    if (n <= 1) {
        p->struck = p->target[0];
        return;
    }
    p->struck = lerp(p->target[p->leg], p->target[p->leg + 1], static_cast<float>(clamp_life(p->leg_progress)) / 16384.0f);
    // Until tick sets travelling the point rests on the first target. The step comes after the
    // point is taken, so it shows in the next update.
    if (p->travelling > 0) p->leg_progress += kLegStep;
    if (p->leg_progress >= kLife) {
        // The last leg runs from target n - 2 to n - 1. With three targets the point changes leg
        // after 16 updates, keeps what it overshot, and after 32 is parked on the last target.
        if (p->leg < n - 2) {
            p->leg_progress -= kLife;
            p->leg += 1;
        } else {
            p->leg_progress = kLife;
        }
    }
}

void streaks(Part* p) {
    for (int32_t i = 0; i < kStreaks; ++i) {
        const Vec offset = {fx_sin16(kStreakAngles[i][0]) * kStreakEnd, fx_sin16(kStreakAngles[i][1]) * kStreakEnd, 0.0f};
        int32_t q = p->streak[i];
        // Both ends are taken together while a streak waits or restarts, and then left alone, so a
        // streak in flight keeps a straight line even if the hand or the struck point moves.
        const auto aim = [&] {
            p->streak_start[i] = p->actor;
            p->streak_end[i] = plus(p->struck, offset);
        };
        if (q <= 0) {
            aim();
            q += kStreakStep;
        } else if (q < kStreakPath) {
            q += kStreakStep;
            if (q >= kStrikeAt && p->strike == 0) p->strike = 1;
        } else {
            // Taking off the path length keeps the remainder and with it the spacing: 23040
            // restarts at 512. From the middle fade on, the streak is held at the end instead,
            // where draw_streaks skips it.
            q = p->phase >= kEffectPhaseFadeMiddle ? kStreakPath : q - kStreakPath;
            aim();
        }
        p->streak[i] = static_cast<int16_t>(q);
    }
}

void particles(Part* p, Scratch* s) {
    for (int32_t k = 0; k < kParticles; ++k) {
        // Fixed multiples of the index scatter the particles without random numbers, so particle k
        // takes the same direction and size in each life.
        const int64_t a = 22627 + int64_t{9048} * k, b = 21539 + int64_t{22611} * k, c = 25430 + int64_t{21336} * k;
        const int32_t v = p->particle[k];
        int32_t t = 0;
        if (v > 0) {
            t = v > kLife ? kLife : v;
        } else {
            // A waiting particle stays tied to the hand, so it sets out from where the hand is at
            // its birth.
            p->particle_origin[k] = p->actor;
        }
        const bool rise = p->rising[k] != 0;
        const float r = (rise ? kRiseRadius : kSprayRadius) * fx_sin16(t);
        Vec offset = {fx_sin16(c - 16384) * fx_sin16(a) * r, fx_cos16(a) * r, fx_sin16(c) * fx_sin16(a) * r};
        // Rising particles keep close to the axis (radius 2 against 12) and climb 15 units evenly
        // over their life.
        if (rise) offset.y += kRiseHeight * static_cast<float>(t) / 16384.0f;
        s->particle[k] = plus(p->particle_origin[k], offset);
        s->particle_size[k] =
            (rise ? fx_sin16(b) * kRiseSpread + kRiseSize : fx_sin16(b) * kSpraySpread + kSpraySize) * fx_sin16(t) + kBaseSize;
        const int32_t peak = rise ? kRisingAlpha : kSpray.a;
        // The peak holds for half the life and then falls evenly: a spray particle at 12288 has
        // 4096 x 16 / 8192 = 8.
        s->particle_alpha[k] = static_cast<uint8_t>(t < 8192 ? peak : (kLife - t) * peak / 8192);
    }
}

void bolts(Part* p, Scratch* s) {
    for (int32_t k = 0; k < kBolts; ++k) {
        const int64_t o = 22627 + int64_t{9048} * k + p->seed[k], hh = 9046 + int64_t{21336} * k + p->seed[k];
        const Vec f = scaled({fx_sin16(o) * fx_sin16(hh), fx_cos16(o), fx_sin16(o) * fx_cos16(hh)}, kBoltOffset);
        for (int32_t m = 0; m < kBlossoms; ++m) {
            const int32_t q = kBlossoms * k + m, v = p->blossom[k][m], t = clamp_life(v);
            // The bolt's origin follows the struck point until its first blossom opens. The test
            // has to come at blossom 0, before any blossom of the bolt is placed from that origin.
            if (m == 0 && v <= 0) p->bolt_origin[k] = p->struck;
            const Vec d = sphere(22627 + int64_t{9048} * q, 9046 + int64_t{21336} * q);
            s->blossom[k][m] = plus(plus(p->bolt_origin[k], f), scaled(d, kBlossomRadius * fx_sin16(t)));
            s->blossom_size[k][m] = (fx_sin16(21539 + int64_t{22611} * q) * kBlossomSpread + kBlossomSize) * fx_sin16(t);
            s->blossom_alpha[k][m] = static_cast<uint8_t>(v < 8192 ? kBlossom.a : kBlossom.a * (kLife - t) / 8192);
            // The halo is absent in the first half, climbs to 128 at 12288 and is back at 0 at the
            // end; at 10240 it is 2048 x 128 / 4096 = 64.
            s->halo_alpha[k][m] = static_cast<uint8_t>(
                v < 8192 ? 0 : (v < 12288 ? (t - 8192) * kHalo.a / 4096 : (kLife - t) * kHalo.a / 4096));
        }
        if (p->spark[k][0] <= 0) p->bolt_origin[k] = p->struck;
        for (int32_t n = 0; n < kDrawnSparks; ++n) {
            const int32_t q = kSparks * k + n, v = p->spark[k][n], t = clamp_life(v);
            const Vec d = sphere(22627 + int64_t{9048} * q, 9046 + int64_t{21336} * q);
            const Vec at = plus(p->bolt_origin[k], f);
            s->spark_head[k][n] = plus(at, scaled(d, kSparkRadius * static_cast<float>(t) / 16384.0f));
            // The tail follows 3328 behind the head and waits at the centre until then. At 6656
            // the head is 9.75 units out and the tail 4.875.
            s->spark_tail[k][n] = plus(at, scaled(d, kSparkRadius * static_cast<float>(clamp_life(t - kSparkLag)) / 16384.0f));
            s->spark_width[k][n] = kSparkWidth * fx_sin16(t);
            // Past 12288 the alpha halves at once and falls to 0 at the end.
            s->spark_alpha[k][n] = static_cast<uint8_t>(v < 12288 ? kSpark.a : kSpark.a * (kLife - t) / 8192);
        }
    }
}

// --- Draws -----------------------------------------------------------------

FxViewSprite sprite(const EffectWorkHeader* h, uint32_t tex, int32_t blend) {
    return fx_view_sprite(h, tex, blend, true);
}

void draw_muzzle(const EffectWorkHeader* h, const Part* p, const Scratch& s) {
    FxViewSprite m = sprite(h, p->tex[kTexMuzzle], kBlendAdd);
    const float grow = odd(p) ? kOddGrowth : 1.0f;
    m.put(s.muzzle[0], kMuzzleSize * grow, kMuzzle, int64_t{p->ticks} * kMuzzleTurn);
    Vec a, b;
    float pair[2] = {0.0f, 0.0f};
    point_view_transform(&s.muzzle[0], h->view, &a, &pair[0]);
    point_view_transform(&s.muzzle[1], h->view, &b, &pair[1]);
    Vec corners[4];
    fx_beam_quad(corners, a, b, pair, kMuzzleWidth * grow, kMuzzleWidth * grow);
    // A triangle from the start's full width to the end point.
    const Vec at[4] = {corners[0], b, corners[1], a};
    const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int n = 0; n < 4; ++n) {
        // The sprite's own quad is used again for the beam: all four corners get new positions and
        // texture coordinates, while texture and colour stay as the sprite left them.
        m.q.corners[n] = {u[n], v[n], at[n].x, at[n].y, at[n].z};
    }
    // The bucket is read after fx_beam_quad, which leaves the nearer depth in the first entry.
    fx_host().prim_add(&m.q, fx_bucket(pair[0]));
}

void draw_streaks(const EffectWorkHeader* h, const Part* p) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    for (int32_t i = 0; i < kStreaks; ++i) {
        const int32_t f = p->streak[i] < kStreakPath ? p->streak[i] : kStreakPath;
        if (f <= 0 || f >= kStreakPath) continue;
        const auto along = [&](int32_t g) {
            return lerp(p->streak_start[i], p->streak_end[i], static_cast<float>(g) / static_cast<float>(kStreakPath));
        };
        // Head, a point just behind it and the tail, held at the start of the path until the head
        // is far enough on. At 8192 they lie at 8192, 7424 and 2048 of 22528.
        const Vec world[3] = {along(f), along(f - 768 > 0 ? f - 768 : 0), along(f - kStreakLag > 0 ? f - kStreakLag : 0)};
        Vec c[3];
        float depth[3];
        for (int n = 0; n < 3; ++n) point_view_transform(&world[n], h->view, &c[n], &depth[n]);
        float pair[2] = {depth[0], depth[1]};
        Vec first[4], second[4];
        // Zero width at the head gives the streak its point. Both pieces go into the bucket of
        // this front one, so they are sorted as one streak.
        fx_beam_quad(first, c[0], c[1], pair, 0.0f, kStreakMiddle);
        const int32_t bucket = fx_bucket(pair[0]);
        float pair2[2] = {depth[1], depth[2]};
        fx_beam_quad(second, c[1], c[2], pair2, kStreakMiddle, kStreakTail);
        const auto put = [&](const Vec* corners, FxRgba front, FxRgba back) {
            for (int n = 0; n < 4; ++n) {
                // fx_beam_quad gives the two corners of the near end first and those of the far
                // end last.
                q.v[n].colour = n < 2 ? front : back;
                q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
            }
            fx_host().prim_add(&q, bucket);
        };
        put(first, kStreakHead, kStreakBody);
        put(second, kStreakBody, kStreakFaded);
    }
}

void draw_particles(const EffectWorkHeader* h, const Part* p, const Scratch& s) {
    FxViewSprite sp = sprite(h, p->tex[kTexSprite], kBlendAdd);
    for (int32_t k = 0; k < kParticles; ++k) {
        if (!running(p->particle[k])) continue;
        sp.put(s.particle[k], s.particle_size[k], {kSpray.r, kSpray.g, kSpray.b, s.particle_alpha[k]},
               int64_t{8352} * k - int64_t{6384} * (k / 3));
    }
}

void draw_bolts(const EffectWorkHeader* h, const Part* p, const Scratch& s) {
    FxViewSprite blossom = sprite(h, p->tex[kTexSprite], kBlendAdd), halo = sprite(h, p->tex[kTexSprite], kBlendShade);
    for (int32_t k = 0; k < kBolts; ++k) {
        for (int32_t m = 0; m < kBlossoms; ++m) {
            if (!running(p->blossom[k][m])) continue;
            const int64_t turn = int64_t{8352} * m - int64_t{6384} * (m / 3);
            blossom.put(s.blossom[k][m], s.blossom_size[k][m], {kBlossom.r, kBlossom.g, kBlossom.b, s.blossom_alpha[k][m]},
                        turn);
            const uint8_t a = s.halo_alpha[k][m];
            // Only odd blossoms carry a halo. The colour below is scaled along with the alpha, so
            // at half alpha it is {16, 32, 24, 64} and the darkening fades in and out smoothly.
            if ((m & 1) == 0 || a == 0) continue;
            halo.put(s.blossom[k][m], s.blossom_size[k][m],
                     {static_cast<uint8_t>(kHalo.r * a / kHalo.a), static_cast<uint8_t>(kHalo.g * a / kHalo.a),
                      static_cast<uint8_t>(kHalo.b * a / kHalo.a), a},
                     turn);
        }
    }
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexSpark]), kBlendAdd);
    const float u[4] = {kSparkU0, kSparkU1, kSparkU1, kSparkU0}, v[4] = {kSparkV0, kSparkV0, kSparkV1, kSparkV1};
    for (int n = 0; n < 4; ++n) q.v[n].u = u[n], q.v[n].v = v[n];
    // Only the first sixteen sparks of a bolt are drawn.
    for (int32_t k = 0; k < kBolts; ++k) {
        for (int32_t n = 0; n < kDrawnSparks; ++n) {
            if (!running(p->spark[k][n])) continue;
            Vec a, b;
            float pair[2] = {0.0f, 0.0f};
            point_view_transform(&s.spark_head[k][n], h->view, &a, &pair[0]);
            point_view_transform(&s.spark_tail[k][n], h->view, &b, &pair[1]);
            Vec corners[4];
            fx_beam_quad(corners, a, b, pair, s.spark_width[k][n], 0.7f * s.spark_width[k][n]);
            for (int c = 0; c < 4; ++c) {
                // The tail end has alpha 0, so a spark thins out backwards.
                q.v[c].colour = {kSpark.r, kSpark.g, kSpark.b, c < 2 ? s.spark_alpha[k][n] : uint8_t{0}};
                q.v[c].x = corners[c].x, q.v[c].y = corners[c].y, q.v[c].z = corners[c].z;
            }
            fx_host().prim_add(&q, fx_bucket(pair[0]));
        }
    }
}

// --- The update ------------------------------------------------------------

void light(Part* p) {
    int32_t& level = p->light;
    // The level drops by a whole kLife at a time, so a light at 16384 is out on its first update
    // in this state; the lit state below likewise goes from 0 to full in one step.
    if (p->light_state == kLightGoing && level >= 0) {
        const bool out = level <= kLife;
        level -= kLife;
        if (out) p->light_state = kLightOff, level = 0;
    } else if (p->light_state == kLightOn && level <= kLife) {
        level = level < 0 ? level + kLife : kLife;
    }
    // The light jumps between the struck point on odd updates and the hand on even ones, which
    // makes the flash. It is sent while off as well, with level 0.
    fx_light_point(kFxLightSlot, kLightFlags, kLightColour, level, odd(p) ? p->struck : p->actor, kLight);
}

// The particles; true when every one has run out, which counts only in the last fade.
bool advance_particles(Part* p) {
    int32_t done = 0;
    for (int32_t k = 0; k < kParticles; ++k) {
        int32_t& v = p->particle[k];
        if (p->phase == kEffectPhaseFadeLast) {
            // In the last fade a particle not yet born is counted as finished at once, and the
            // others run to the end and stay there, so all are done within 22 updates.
            v = v < 0 ? kLife : (v + kParticleStep > kLife ? kLife : v + kParticleStep);
            if (v == kLife) ++done;
            continue;
        }
        v += kParticleStep;
        if (v < kLife) continue;
        v -= kLife;
        // The overshoot is kept, so a reborn particle may start above 0 and would miss the
        // anchoring that particles does for waiting ones. That is why the origin is set here too.
        p->particle_origin[k] = p->actor;
        // Particles are still reborn during the middle fade, but as the faint rising kind.
        if (p->phase == kEffectPhaseFadeMiddle) p->rising[k] = 1;
    }
    return done == kParticles;
}

void advance_bolts(EffectWorkHeader* h, Part* p, bool particles_done) {
    h->hit = 1;
    if (p->phase < kEffectPhaseFadeMiddle) {
        p->light_state = kLightOn;
        for (int32_t k = 0; k < kBolts; ++k) {
            for (int32_t& v : p->blossom[k]) v += kBloomStep;
            for (int32_t& v : p->spark[k]) v += kBloomStep;
            // The whole bolt restarts together once its last blossom is over. Clocks that ran past
            // kLife meanwhile are neither drawn nor able to overflow.
            if (p->blossom[k][kBlossoms - 1] < kLife) continue;
            for (int32_t m = 0; m < kBlossoms; ++m) p->blossom[k][m] = -256 * m;
            // On the first round a bolt's sparks leave together; from the second on they are
            // staggered, the last drawn one by 128 x 15 / 3 = 640.
            for (int32_t n = 0; n < kSparks; ++n) p->spark[k][n] = -(128 * n / 3);
            p->bolt_origin[k] = p->struck;
            p->seed[k] += kSeedStep;
        }
        return;
    }
    p->light_state = kLightGoing;
    int32_t ended = 0;
    const auto step = [&](int32_t& v) {
        v = v + kBloomStep > kLife ? kLife : v + kBloomStep;
        if (v == kLife) ++ended;
    };
    for (int32_t k = 0; k < kBolts; ++k) {
        for (int32_t& v : p->blossom[k]) step(v);
        for (int32_t& v : p->spark[k]) step(v);
    }
    // All 16 x (16 + 96) = 1792 clocks must be at the end, the undrawn sparks included. The hit
    // then goes off even if particles are left, while the effect ends only when those are done
    // too.
    if (ended == kBolts * (kBlossoms + kSparks)) {
        h->hit = 0;
        if (particles_done) p->phase = kEffectPhaseEnded;
    }
}

void update(EffectWorkHeader* h, Part* p) {
    // Set first, since the streaks, particles, muzzle and light all start from it.
    p->actor = h->actor_point;
    struck_point(h, p);
    Scratch s;
    if (p->phase <= kEffectPhaseFadeFirst) {
        s.muzzle[0] = p->actor;
        const Vec d = {p->point0.x - p->point1.x, p->point0.y - p->point1.y, p->point0.z - p->point1.z};
        s.muzzle[1] = plus(p->actor, scaled(d, kMuzzleReach * (odd(p) ? kOddGrowth : 1.0f)));
    }
    streaks(p);
    particles(p, &s);
    bolts(p, &s);
    if (p->phase <= kEffectPhaseFadeFirst) draw_muzzle(h, p, s);
    draw_streaks(h, p);
    draw_particles(h, p, s);
    draw_bolts(h, p, s);
    light(p);
    // The particle and bolt clocks move after the drawing, so each frame shows them as they stood
    // on entry. The particles go first because their result decides whether advance_bolts may end
    // the effect.
    const bool particles_done = advance_particles(p);
    if (p->strike != 0) advance_bolts(h, p, particles_done);
    p->ticks += 1;
}

void camera(const EffectWorkHeader* h, const Part* p) {
    Vec eye = p->saved_eye, interest = p->saved_interest;
    if (h->frame >= kShakeFirst && h->frame <= kShakeLast) {
        // A quarter turn per frame gives the pattern -3, 0, 3, 0 from frame 78 on. Eye and
        // interest move alike, so the view shifts without tilting, and each offset starts from the
        // saved pair, so nothing builds up.
        const float s = kShake * fx_sin16(int64_t{h->frame} * 16384 + 16384);
        eye.y += s;
        interest.y += s;
    }
    fx_host().camera_set_eye(kCameraSlot, &eye);
    fx_host().camera_set_interest(kCameraSlot, &interest);
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    Part* p = &l->part;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_read_target_points(p->target);
    fx_frame_aim(h);
    fx_frame_owner_point(0, &p->point0);
    fx_frame_owner_point(1, &p->point1);
    if (h->frame >= kFirstFrame && p->phase <= kEffectPhaseFadeLast) update(h, p);
    if (h->frame >= kTravelFrame && p->travelling <= 0) p->travelling = 1;
    // The phase test keeps an effect that has ended from being put back into a fade.
    if (h->frame >= kStopFrame && p->phase <= kEffectPhaseFadeMiddle) {
        p->phase = h->frame < kLastFadeFrame ? kEffectPhaseFadeMiddle : kEffectPhaseFadeLast;
    }
    // The end cannot come before the last fade, well after the shake, so the camera already stands
    // at its saved place when it is no longer written.
    if (p->phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
    } else {
        camera(h, p);
    }
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z151_work_size = kEffectWorkHeaderBytes;

void z151_prolog() {}

// One light, the one that light drives through kFxLightSlot.
void z151_epilog() { fx_release_lights(1); }

int32_t z151_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    // A negative command is a frame tick; any other sets the effect up again from the beginning.
    if (command < 0) return tick(l);
    std::memset(&l->part, 0, sizeof(l->part));
    // The camera is taken before any shake, since each frame's view is built from this pair.
    fx_host().camera_slot_eye(kCameraSlot, &l->part.saved_eye);
    fx_host().camera_slot_interest(kCameraSlot, &l->part.saved_interest);
    if (!start_part(&l->header, &l->part)) return kFxFinished;
    fx_header_start_joints(&l->header, kJoints, 2);
    return kFxGoOn;
}
