// z094: twelve glowing bolts leave twelve points of the actor's body and fly
// in arcs to the targets, one volley of a bolt per target after another, each
// trailing sparks and swelling into a fading disc where it lands. From the
// first impact every target is ringed by radial streaks and glows under a
// green light while the camera shakes; the effect ends once the last streak
// and glow have faded. A texture that no longer resolves leaves its quads
// without one; they are queued all the same.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Row i of this table supplies the start point of bolt i: z094_main registers the joints in this
// order and tick reads them back by the same index. Reordering the entries changes which bolt
// leaves from where, and so which target and volley each joint serves.
constexpr int32_t kBolts = 12;
constexpr int32_t kJoints[kBolts] = {59, 68, 60, 69, 61, 70, 63, 71, 64, 57, 65, 58};
constexpr FxEnding kEnding = {250, FxCap::above, kFxHit};
constexpr int32_t kCameraSlot = 0;
// These frames are tied to the speeds below. The first volley counts from 0 at frame 40 and gains
// 336 an update, so its 49th update, at frame 88 with one frame per tick, reaches 16464 and passes
// kLife. A bolt delayed by the whole of kVolleySpan lands after 122 updates and finishes swelling
// after 130, at frame 169, just before the fade. Changing a speed means moving these frames too.
constexpr int32_t kFirstFrame = 40, kImpactFrame = 88, kFadeFrame = 170;
constexpr int32_t kShakeFirst = 90, kShakeLast = 179, kShakeEase = 150;
constexpr float kShake = 3.0f;

constexpr int32_t kTextureCount = 5;
constexpr int32_t kTextures[kTextureCount] = {46, 40, 1, 22, 45};
// Indices into kTextures, and so into VolleyPart::tex, not texture numbers. They must follow any
// reordering of that table.
constexpr int32_t kTexSpark = 1, kTexGlow = 2, kTexStreak = 4;

constexpr int32_t kImpact = 5;  // the phase from the first impact
// Counters share one scale: below 0 an item waits, from 0 to kLife it lives. Only bolts go on,
// swelling from kLife to kSwellEnd.
constexpr int32_t kLife = 0x4000, kSwellEnd = 0x8000;
constexpr int32_t kVolleySpan = 0x6000;
// Each count times its gap further down equals kLife (32 * 512, 128 * 128, 64 * 256). The
// staggered counters thus cover exactly one life and keep an even flow when they wrap; change a
// count and its gap together.
constexpr int32_t kSparks = 32, kStreaks = 128, kGlows = 64;
constexpr int32_t kFlightSpeed = 336, kSwellSpeed = 2048, kSparkSpeed = 633, kSparkTurn = 280, kSparkGap = 512;
constexpr int32_t kStreakStep = 1043, kStreakGap = 128, kGlowStep = 512, kGlowGap = 256;
constexpr float kArcWidth = 24.0f, kArcDepth = 16.0f;
constexpr float kDiscInner = 2.0f, kDiscOuter = 10.0f, kSwell = 6.0f, kFlicker = 1.15f;
constexpr FxRgba kDiscCentre = {128, 128, 128, 255}, kDiscRing = {0, 128, 32, 128}, kDiscRim = {0, 64, 0, 0};
constexpr float kSparkRadius = 1.0f, kSparkRadiusGrowth = 2.5f, kSparkSize = 4.0f, kSparkSizeGrowth = 8.0f,
                kSparkSizeSpread = 1.0f;
constexpr FxRgba kSpark = {48, 128, 48, 32};
constexpr float kStreakReach = 48.0f, kStreakWidth = 0.5f, kStreakWidthGrowth = 1.5f, kStreakWidthSpread = 0.2f;
constexpr int32_t kStreakTail = 3328;
constexpr FxRgba kStreak = {128, 255, 128, 255};
constexpr float kStreakU0 = 16.0f / 128.0f, kStreakU1 = 32.0f / 128.0f, kStreakV1 = 16.0f / 64.0f;
constexpr float kGlowRadius = 32.0f, kGlowSize = 6.0f, kGlowSizeGrowth = 10.0f, kGlowSizeSpread = 4.0f;
constexpr FxRgba kGlow = {96, 255, 48, 64}, kHalo = {32, 48, 32, 128};
constexpr uint8_t kLightColour[3] = {0, 255, 32};
constexpr uint16_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
enum LightState : int32_t { kLightOff = 0, kLightRising = 1, kLightFalling = 2 };
constexpr int32_t kBlendAdd = 1, kBlendShade = 2;

// State that lasts between ticks. z094_main clears it to zero, which gives phase 0, age 0 and the
// light off; start_volley and stagger then set the counters that must not begin at 0.
struct VolleyPart {
    uint32_t tex[kTextureCount];
    Vec saved_eye, saved_interest;
    Vec start[kBolts];
    // Modelview of each bolt's own space: the origin is its start point and the y axis runs to its
    // target. Heads and sparks are both computed in this space.
    Mtx bolt_mtx[kBolts];
    Vec target[kEffectWorkRows];
    // aim overwrites this for each bolt, so afterwards it holds the goal of the last one, and
    // light() places the light there. With three targets that is target[11 % 3], the third.
    Vec current_target;
    int32_t age;
    int32_t phase;
    // Negative while waiting, 0 to kLife in flight, then up to kSwellEnd while the disc swells. It
    // rests at kSwellEnd, where nothing is drawn.
    int32_t bolt[kBolts];
    Vec spark_origin[kBolts][kSparks];
    int32_t spark[kBolts][kSparks];
    int32_t streak[kStreaks];
    int32_t glow[kGlows];
    int32_t light_state;
    int32_t light;
};

struct Layout {
    EffectWorkHeader header;
    VolleyPart volley;
};
// Fields added to VolleyPart count against this limit, and the build stops once they pass it.
static_assert(sizeof(Layout) <= 9544);

// Values derived afresh on each update and left uninitialised on the stack. The point functions
// must therefore fill them before a draw or advance_bolts reads them.
struct Scratch {
    float length[kBolts];
    Vec head[kBolts];
    float inner[kBolts], outer[kBolts];
    uint8_t centre_alpha[kBolts], ring_alpha[kBolts];
    Vec spark[kBolts][kSparks];
    float spark_size[kBolts][kSparks];
    uint8_t spark_alpha[kBolts][kSparks];
    float streak_width[kStreaks];
    Vec streak_outer[kStreaks], streak_inner[kStreaks];
    uint8_t streak_alpha[kStreaks];
    float glow_size[kGlows];
    Vec glow1[kGlows], glow2[kGlows];
    uint8_t glow_alpha[kGlows], halo_alpha[kGlows];
};

int32_t clamp_life(int32_t c) { return c < 0 ? 0 : (c > kLife ? kLife : c); }
float share(int32_t c) { return static_cast<float>(c) / 16384.0f; }
// Unit vector from two angles, with y as the pole. A quarter turn is 0x4000. Fed with fixed
// multiples of an item's index, it gives each spark or streak a scattered direction that stays the
// same from frame to frame without being stored.
Vec dir(int64_t h, int64_t v) { return {fx_sin16(h) * fx_sin16(v), fx_cos16(v), fx_cos16(h) * fx_sin16(v)}; }
Vec scaled(const Vec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
bool odd(const VolleyPart* p) { return (p->age & 1) != 0; }

// Takes the textures and staggers the spark, streak and glow counters below zero. The bolts are
// left at 0 because their delays depend on the target count, which tick reads on frame 0. A zero
// return makes z094_main finish at once.
int start_volley(VolleyPart* p) {
    const int all = fx_textures_take(p->tex, kTextures, kTextureCount);
    for (int32_t i = 0; i < kBolts; ++i) {
        for (int32_t j = 0; j < kSparks; ++j) p->spark[i][j] = -kSparkGap * j;
    }
    for (int32_t k = 0; k < kStreaks; ++k) p->streak[k] = -kStreakGap * k;
    for (int32_t j = 0; j < kGlows; ++j) p->glow[j] = -kGlowGap * j;
    return all;
}

// --- Points ----------------------------------------------------------------

void bolt_points(const VolleyPart* p, Scratch* s) {
    for (int32_t i = 0; i < kBolts; ++i) {
        const int32_t c = p->bolt[i];
        const int32_t e = clamp_life(c);
        const int32_t o = c <= kLife ? 0 : (c < kSwellEnd ? c - kLife : kLife);
        // Spreads the arcs around the flight axis, each bolt turned by 0x3832, about 79 degrees,
        // from the one before.
        const int64_t a = 0x4000 + int64_t{0x3832} * i;
        // Zero at both ends of the flight and 1 halfway, so the path bows out yet still meets
        // start and target exactly.
        const float bulge = fx_sin16(2 * int64_t{e});
        // One minus the cosine makes the bolt gather speed: halfway through its count it has
        // covered only about 29 percent of the length, and at kLife the whole of it.
        s->head[i] = {fx_sin16(a - 0x4000) * bulge * kArcWidth, (1.0f - fx_cos16(e)) * s->length[i],
                      fx_sin16(a) * bulge * kArcWidth - bulge * kArcDepth};
        float grow = c > kLife - 1 ? 1.0f + kSwell * share(o) : 1.0f;
        if (odd(p)) grow *= kFlicker;
        s->inner[i] = kDiscInner * grow;
        s->outer[i] = kDiscOuter * grow;
        // The shift by 12 matches the 0x1000 counts left from 0x3000 on, so the fade starts
        // without a jump: 255 at 0x3000, 127 at 0x3800, 0 at kLife.
        const bool fading = o >= 0x3000;
        s->centre_alpha[i] = static_cast<uint8_t>(fading ? ((kLife - o) * kDiscCentre.a) >> 12 : kDiscCentre.a);
        s->ring_alpha[i] = static_cast<uint8_t>(fading ? ((kLife - o) * kDiscRing.a) >> 12 : kDiscRing.a);
    }
}

void spark_points(VolleyPart* p, Scratch* s) {
    for (int32_t i = 0; i < kBolts; ++i) {
        for (int32_t j = 0; j < kSparks; ++j) {
            // Numbers the sparks across all bolts, so no two bolts share the same scatter.
            const int32_t n = kSparks * i + j;
            const int32_t c = p->spark[i][j];
            int32_t e = 0;
            if (c <= 0) {
                // A waiting spark rides along with the head. Once its counter is positive the
                // origin stays put, which is what leaves the trail behind the bolt.
                p->spark_origin[i][j] = s->head[i];
            } else {
                e = c < kLife ? c : kLife;
            }
            const float rho = kSparkRadiusGrowth * share(e) + kSparkRadius;
            s->spark[i][j] = plus(p->spark_origin[i][j], scaled(dir(0x2356 + int64_t{0x5358} * n, 0x5863 + int64_t{0x2358} * n), rho));
            s->spark_size[i][j] =
                (fx_sin16(0x5423 + int64_t{0x5853} * n) * kSparkSizeSpread + kSparkSizeGrowth) * share(e) + kSparkSize;
            s->spark_alpha[i][j] = static_cast<uint8_t>(e < 0x2000 ? kSpark.a : ((kLife - e) * kSpark.a) >> 13);
        }
    }
}

void streak_points(const VolleyPart* p, Scratch* s) {
    for (int32_t k = 0; k < kStreaks; ++k) {
        const int32_t c = p->streak[k], e = clamp_life(c);
        const Vec d = dir(0x2356 + int64_t{0x5358} * k, 0x5863 + int64_t{0x2358} * k);
        s->streak_width[k] =
            fx_sin16(e) * (fx_sin16(0x5423 + int64_t{0x5853} * k) * kStreakWidthSpread + kStreakWidthGrowth) + kStreakWidth;
        s->streak_outer[k] = scaled(d, static_cast<float>(e) * kStreakReach / 16384.0f);
        // The inner end follows the outer one at a fixed 3328 counts, or 9.75 units. While e is
        // below 3328 it lies on the far side of the centre, so a young streak crosses the middle
        // of the target.
        s->streak_inner[k] = scaled(d, static_cast<float>(e - kStreakTail) * kStreakReach / 16384.0f);
        s->streak_alpha[k] = static_cast<uint8_t>(c < 0x2000 ? kStreak.a : ((kLife - e) * kStreak.a) >> 13);
    }
}

void glow_points(const VolleyPart* p, Scratch* s) {
    for (int32_t j = 0; j < kGlows; ++j) {
        const int32_t c = p->glow[j], e = clamp_life(c);
        const int64_t a = 0x2356 + int64_t{0x5358} * j, b = 0x9863 + int64_t{0x2358} * j;
        const float rho = fx_sin16(e) * kGlowRadius;
        const float lean = fx_sin16(b - 0x4000) * rho;
        s->glow_size[j] = fx_sin16(e) * (fx_sin16(0x5423 + int64_t{0x5853} * j) * kGlowSizeSpread + kGlowSizeGrowth) + kGlowSize;
        s->glow1[j] = {fx_sin16(a) * lean, fx_sin16(b) * rho, fx_cos16(a) * lean};
        // The halo sits 1.2 times as far out as its glow and is turned slightly around the
        // vertical axis, so the two don't coincide.
        s->glow2[j] = {1.2f * lean * fx_sin16(a + 0x4358), 1.2f * fx_sin16(b) * rho, 1.2f * lean * fx_sin16(a - 0x358)};
        const int32_t fading = 0x3200 - e > 0 ? 0x3200 - e : 0;
        s->glow_alpha[j] = static_cast<uint8_t>(c <= 0x21FF ? kGlow.a : ((fading * kGlow.a) >> 9) / 7);
        s->halo_alpha[j] = static_cast<uint8_t>(c <= 0x2FFF ? kHalo.a : ((kLife - e) * kHalo.a) >> 12);
    }
}

// --- Draws -----------------------------------------------------------------

void bolt_draw(const VolleyPart* p, const Scratch& s) {
    // The small turn on odd updates goes with the 15 percent growth in bolt_points; together they
    // make the disc flicker.
    const int64_t turn = odd(p) ? 0x800 : 0;
    for (int32_t i = 0; i < kBolts; ++i) {
        if (p->bolt[i] < 1 || p->bolt[i] > kSwellEnd - 1) continue;
        Vec c;
        float depth = 0.0f;
        point_view_transform(&s.head[i], p->bolt_mtx[i], &c, &depth);
        DiscShape shape;
        fx_disc_points(&shape, turn, s.inner[i], s.outer[i], 1.0f);
        const FxRgba centre = {kDiscCentre.r, kDiscCentre.g, kDiscCentre.b, s.centre_alpha[i]};
        const FxRgba ring = {kDiscRing.r, kDiscRing.g, kDiscRing.b, s.ring_alpha[i]};
        fx_glow_disc_draw(c, fx_bucket(depth, static_cast<float>(fx_trunc(s.outer[i]))), centre, ring, kDiscRim, shape);
    }
}

// A textured quad set up once per draw pass; put() changes only its colour and corners. Just the
// centre is transformed, and the corners are laid out around it in camera space, so the sprite
// faces the viewer.
struct Sprite {
    GfxQuadTex q;
    void put(const Mtx m, const Vec& at, float size, FxRgba colour, int64_t turn, float offset) {
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&at, m, &c, &depth);
        fx_sprite_corners(&q, c, size, turn - 0x2000);
        fx_host().prim_add(&q, fx_bucket(depth, offset));
    }
};

Sprite sprite(uint32_t tex, int32_t blend) {
    Sprite out{};
    fx_quad_tex_prepare(&out.q, kFxCameraSpace, fx_texture(tex), blend);
    return out;
}

// Leaves out both resting values: 0 and below is waiting, kLife is finished. The advance functions
// rely on this when they park a counter at kLife.
bool running(int32_t c) { return c >= 1 && c <= kLife - 1; }

void spark_draw(const VolleyPart* p, const Scratch& s) {
    Sprite sp = sprite(p->tex[kTexSpark], kBlendAdd);
    for (int32_t i = 0; i < kBolts; ++i) {
        // All sparks of one bolt share this angle and spin with age, while the index terms set the
        // bolts apart.
        const int64_t turn = int64_t{p->age} * kSparkTurn + (i % 3) * 2128 + int64_t{i} * 6224;
        for (int32_t j = 0; j < kSparks; ++j) {
            if (!running(p->spark[i][j])) continue;
            sp.put(p->bolt_mtx[i], s.spark[i][j], s.spark_size[i][j], {kSpark.r, kSpark.g, kSpark.b, s.spark_alpha[i][j]},
                   turn, s.spark_size[i][j]);
        }
    }
}

void streak_draw(const VolleyPart* p, const Scratch& s, const Mtx m) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexStreak]), kBlendAdd);
    const float u[4] = {kStreakU0, kStreakU1, kStreakU1, kStreakU0}, v[4] = {0.0f, 0.0f, kStreakV1, kStreakV1};
    for (int n = 0; n < 4; ++n) q.v[n].u = u[n], q.v[n].v = v[n];
    for (int32_t k = 0; k < kStreaks; ++k) {
        if (!running(p->streak[k])) continue;
        Vec a, b;
        float pair[2] = {0.0f, 0.0f};
        point_view_transform(&s.streak_outer[k], m, &a, &pair[0]);
        point_view_transform(&s.streak_inner[k], m, &b, &pair[1]);
        Vec corners[4];
        fx_beam_quad(corners, a, b, pair, s.streak_width[k], 0.7f * s.streak_width[k]);
        for (int n = 0; n < 4; ++n) {
            // Corners 0 and 1, on the v = 0 edge, carry the alpha and the other two have none, so
            // the streak fades out across the quad.
            q.v[n].colour = {kStreak.r, kStreak.g, kStreak.b, n < 2 ? s.streak_alpha[k] : uint8_t{0}};
            q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
        }
        fx_host().prim_add(&q, fx_bucket(pair[0]));
    }
}

void glow_draw(const VolleyPart* p, const Scratch& s, const Mtx m) {
    Sprite odd_glow = sprite(p->tex[kTexSpark], kBlendAdd), even_glow = sprite(p->tex[kTexGlow], kBlendAdd),
           halo = sprite(p->tex[kTexGlow], kBlendShade);
    for (int32_t j = 0; j < kGlows; ++j) {
        if (!running(p->glow[j])) continue;
        const int64_t turn = int64_t{j} * 0x20A0 - int64_t{j / 3} * 0x18F0;
        const float size = s.glow_size[j];
        const bool is_odd = (j & 1) != 0;
        // A glow has faded out by 0x3200 while its halo lasts until kLife, so the two are tested
        // separately.
        if (s.glow_alpha[j] != 0) {
            (is_odd ? odd_glow : even_glow).put(m, s.glow1[j], size, {kGlow.r, kGlow.g, kGlow.b, s.glow_alpha[j]}, turn, size);
        }
        if (!is_odd || s.halo_alpha[j] == 0) continue;
        const uint8_t a = s.halo_alpha[j];
        // The halo's colour is scaled down with its alpha, so both fade together: an alpha of 64,
        // half of kHalo.a, gives {16, 24, 16}.
        const FxRgba colour = {static_cast<uint8_t>(fx_div(kHalo.r * a, kHalo.a)),
                               static_cast<uint8_t>(fx_div(kHalo.g * a, kHalo.a)),
                               static_cast<uint8_t>(fx_div(kHalo.b * a, kHalo.a)), a};
        halo.put(m, s.glow2[j], 1.5f * size, colour, turn, size);
    }
}

// --- The update ------------------------------------------------------------

void aim(EffectWorkHeader* h, VolleyPart* p, Scratch* s) {
    const int32_t n = h->target_count;
    for (int32_t i = 0; i < kBolts; ++i) {
        // With no target a bolt stays at its start point.
        p->current_target = n > 0 ? p->target[i % n] : p->start[i];
        Vec v;
        vec_sub(&p->current_target, &p->start[i], &v);
        s->length[i] = vec_mag(&v);
        fx_beam_aim(&p->start[i], &p->current_target, &h->root_rotation[0], &h->root_rotation[1]);
        h->root_rotation[2] = 0;
        h->root_position = p->start[i];
        h->root_scale = {1.0f, 1.0f, 1.0f};
        fx_transform(h);
        MtxCopy34(h->root_modelview, p->bolt_mtx[i]);
    }
}

void light(VolleyPart* p) {
    int32_t& level = p->light;
    if (p->light_state == kLightRising) {
        // Climbs by 0x1000 an update, reaches 0x4000 on the fourth and stays there, because the
        // level is capped at 0x3000 before each addition.
        if (level <= kLife) level = (level < 0x3000 ? level : 0x3000) + 0x1000;
    } else if (p->light_state == kLightFalling && level >= 0) {
        // Tested before the subtraction so that the level ends at exactly 0. From 0x4000 the fall
        // takes 22 updates.
        const bool out = level <= 0x300;
        level -= 0x300;
        if (out) p->light_state = kLightOff, level = 0;
    }
    fx_light_point(kFxLightSlot, kLightFlags, kLightColour, level, p->current_target, kLight);
}

// Moves the counters on after drawing. The heads in s are still those just drawn, so a recycled
// spark starts where the bolt was last seen.
void advance_bolts(VolleyPart* p, const Scratch& s) {
    for (int32_t i = 0; i < kBolts; ++i) {
        int32_t& b = p->bolt[i];
        b += b < kLife ? kFlightSpeed : kSwellSpeed;
        if (b > kSwellEnd) b = kSwellEnd;
        for (int32_t j = 0; j < kSparks; ++j) {
            int32_t& c = p->spark[i][j];
            // Sparks hold still until their bolt sets off; otherwise a late volley would use up
            // its stagger while waiting.
            if (b >= 0) c += kSparkSpeed;
            if (c < kLife) continue;
            // While the bolt lives the remainder is kept, which preserves the spacing between
            // sparks. Once the bolt is done, the spark parks at kLife and is not drawn again.
            c = b >= kSwellEnd ? kLife : c - kLife;
            p->spark_origin[i][j] = s.head[i];
        }
    }
}

// Streaks and glows; true when every one finished on this update.
bool advance_rings(VolleyPart* p) {
    const bool fading = p->phase >= kEffectPhaseFadeLast;
    // Counted anew on each call. A parked counter passes kLife again on every update and is set
    // back, so it is counted each time and the total can reach 192 in a single call.
    int32_t finished = 0;
    for (int32_t& c : p->streak) {
        // A streak still waiting when the fade begins is retired without ever being shown.
        if (fading && c < 0) {
            c = kLife;
            ++finished;
            continue;
        }
        c += kStreakStep;
        if (c < kLife) continue;
        if (fading) {
            c = kLife;
            ++finished;
        } else {
            c -= kLife;
        }
    }
    for (int32_t& c : p->glow) {
        if (fading && c < 0) {
            c = kLife;  // counted from the next update on
            continue;
        }
        c += kGlowStep;
        // Unlike a streak, a glow may rest at exactly kLife for one update, as those with an even
        // index do: steps of 512 land right on 16384. It is neither drawn nor counted until the
        // next update.
        if (c <= kLife) continue;
        if (fading) {
            c = kLife;
            ++finished;
        } else {
            c -= kLife;
        }
    }
    return finished == kStreaks + kGlows;
}

// The order matters: aim gives the lengths, bolt_points the heads, spark_points uses those heads,
// and the counters move only after everything is drawn.
void volley_update(EffectWorkHeader* h, VolleyPart* p) {
    Scratch s;
    aim(h, p, &s);
    bolt_points(p, &s);
    spark_points(p, &s);
    streak_points(p, &s);
    glow_points(p, &s);
    bolt_draw(p, s);
    spark_draw(p, s);
    if (p->phase >= kImpact) {
        // Every target is drawn from the same points, so all show the same pattern at the same
        // moment.
        for (int32_t t = 0; t < h->target_count; ++t) {
            h->root_rotation[0] = h->root_rotation[1] = h->root_rotation[2] = 0;
            h->root_position = p->target[t];
            h->root_scale = {1.0f, 1.0f, 1.0f};
            fx_transform(h);
            streak_draw(p, s, h->root_modelview);
            glow_draw(p, s, h->root_modelview);
        }
    }
    light(p);
    advance_bolts(p, s);
    if (p->phase < kImpact) {
        p->age += 1;
        return;
    }
    h->hit = p->phase < kEffectPhaseFadeLast ? 1 : 0;
    if (p->phase >= kEffectPhaseFadeLast) {
        // Takes effect on the next update, since light() has already run. Setting it again after
        // the light has gone out changes nothing, as the level stays at 0.
        p->light_state = kLightFalling;
    } else if (p->light_state == kLightOff) {
        p->light_state = kLightRising;
    }
    // Called once per update, outside the target loop, so the speed does not depend on the number
    // of targets and the effect still ends when there are none.
    const bool done = advance_rings(p);
    p->age += 1;
    if (done) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

// Bolts i / t with the same quotient form one volley. With three targets there are four volleys
// 6144 counts apart, the last starting at -18432 and waiting 55 updates. Without targets the bolts
// leave singly, 2048 counts apart.
void stagger(const EffectWorkHeader* h, VolleyPart* p) {
    const int32_t t = h->target_count;
    const int32_t volleys = fx_div(kBolts, t);
    for (int32_t i = 0; i < kBolts; ++i) {
        p->bolt[i] = t > 0 ? -fx_div((i / t) * kVolleySpan, volleys) : -(i * kVolleySpan) / kBolts;
    }
}

void shake(const EffectWorkHeader* h, const VolleyPart* p) {
    const int32_t frame = h->frame;
    // The offset is added to the view saved at the start, not to the current one, so it cannot
    // build up, and outside the shaking frames the camera returns exactly to that view.
    Vec eye = p->saved_eye, interest = p->saved_interest;
    if (frame >= kShakeFirst && frame <= kShakeLast) {
        // Full strength until frame 150, then a straight fall to 0.1 at frame 179.
        const float a = frame < kShakeEase ? kShake : static_cast<float>(180 - frame) * kShake / 30.0f;
        // A quarter turn per frame, so the offset runs down, zero, up, zero. Eye and interest move
        // alike, which shifts the picture without tilting it.
        const float s = a * fx_sin16(int64_t{0x4000} * frame + 0x4000);
        eye.y += s;
        interest.y += s;
    }
    fx_host().camera_set_eye(kCameraSlot, &eye);
    fx_host().camera_set_interest(kCameraSlot, &interest);
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    VolleyPart* p = &l->volley;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    // Target points are read once, so the bolts fly to where the targets stood on frame 0 even if
    // they move later.
    if (h->frame == 0) {
        fx_header_read_target_points(p->target);
        stagger(h, p);
    }
    fx_frame_aim(h);
    for (int32_t i = 0; i < kBolts; ++i) {
        // The start point follows the body while the bolt waits and is frozen once it has left;
        // otherwise the actor's movement would drag the whole arc along.
        if (p->bolt[i] <= 0) fx_frame_owner_point(i, &p->start[i]);
    }
    // Runs before the phase is raised below, so impact and fade first show on the tick after their
    // frame.
    if (h->frame >= kFirstFrame && p->phase <= kEffectPhaseFadeLast) volley_update(h, p);
    if (h->frame >= kImpactFrame) fx_phase_floor(&p->phase, kImpact);
    if (h->frame >= kFadeFrame) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
    if (p->phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
    } else {
        shake(h, p);
    }
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

// The extern is needed because a const at namespace scope is otherwise visible only within its own
// source file in C++.
extern const uint32_t z094_work_size = kEffectWorkHeaderBytes;

void z094_prolog() {}

void z094_epilog() { fx_release_lights(2); }

// A negative command advances one frame; any other starts the effect. Starting clears only the
// volley part and leaves the header's contents alone.
int32_t z094_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    std::memset(&l->volley, 0, sizeof(l->volley));
    fx_host().camera_slot_eye(kCameraSlot, &l->volley.saved_eye);
    fx_host().camera_slot_interest(kCameraSlot, &l->volley.saved_interest);
    if (!start_volley(&l->volley)) return kFxFinished;
    fx_header_start_joints(&l->header, kJoints, kBolts);
    return kFxGoOn;
}
