// z034: a volley of glowing ring trains flies from the actor to its targets,
// sparks spraying from them, the leading ring of each swelling and fading at
// its target; while the strike lands, streaks and flares burst round every
// target under an orange light. A ghost of the previous frame lies over the
// whole screen throughout. The effect ends once the ghost has faded and the
// last flare has stopped.
#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Two state machines share one work block: the ghost runs from the first tick and the volley from
// frame 74, each with its own phase, which tick() moves on at fixed frames after their updates. A
// volley update turns its counters into positions, sizes and alphas in a Scratch, draws those, and
// then advances the counters. A counter below 0 is a delay, and 0 to kLife is one flight or burst.
// Rings and sparks are laid out in world space and drawn once, while streaks and flares are laid
// out about the origin and drawn once per target.
constexpr int32_t kJointMid0 = 84, kJointMid1 = 35;
constexpr FxEnding kEnding = {299, FxCap::above, kFxHit};
constexpr int32_t kVolleyFirstFrame = 74;

constexpr int32_t kVolleyTextureCount = 6;
constexpr int32_t kVolleyTextures[kVolleyTextureCount] = {5, 40, 1, 22, 45, 18};
constexpr int32_t kTexFlareOdd = 1, kTexFlare = 2, kTexStreak = 4, kTexSpark = 5;
constexpr int32_t kGhostTexture = 23;  // required, never drawn

// Volley phases besides the shared fading ones.
constexpr int32_t kStriking = 5;
constexpr int32_t kGhostOn = 1;

// One life of a counter. As a 16-bit angle it is also a quarter turn, so fx_sin16 of a counter
// climbs from 0 to 1 over the life, which the growth formulas below depend on.
constexpr int32_t kLife = 0x4000;
constexpr int32_t kGroups = 8, kRingsPerGroup = 8, kRings = kGroups * kRingsPerGroup;
constexpr int32_t kSparksPerGroup = 32, kSparks = kGroups * kSparksPerGroup;
constexpr int32_t kStreaks = 80, kFlares = 80;
// At 1024 a tick a ring flies for 16 ticks. The lead ring then has 16 more, from 0x4000 to 0x8000,
// to swell at its target.
constexpr int32_t kRingStep = 1024, kLeadRingEnd = 0x8000;
// A group gap of 4096 is four ring steps, so the first trains leave four ticks apart. The relaunch
// spacing is divided by 8 where it is used, and 1536 / 8 = 192 matches kRingGap.
constexpr int32_t kGroupLaunchGap = 4096, kRingGap = 192, kRelaunchSpacing = 1536;
constexpr int32_t kSparkStep = 2130, kSparkGap = 512, kSparkTurn = 128;
constexpr int32_t kStreakStep = 1299, kStreakTail = 3328;
constexpr int32_t kFlareStep = 512;
constexpr int32_t kRimPoints = 17;
// Half of the 0x1000 between two rim points, so on odd ticks the points fall midway between those
// of even ticks.
constexpr int32_t kOddTurn = 0x800;
constexpr float kInnerRadius = 1.0f, kOuterRadius = 2.0f, kSwell = 8.0f, kOddGrowth = 1.1f;
// Each ring of a group a little smaller than the one before (1 - 0.0375 k), kept
// as stored values: computed, the last would fall one float step short.
constexpr float kRingSize[kRingsPerGroup] = {1.0f, 0.9625f, 0.925f, 0.8875f, 0.85f, 0.8125f, 0.775f, 0.7375f};
constexpr float kStreakLength = 48.0f, kFlareRadius = 32.0f;
constexpr uint8_t kRingCentre[3] = {128, 128, 128}, kRingGlow[3] = {255, 32, 0};
// Centre, middle and rim alpha of ring k of a train.
constexpr uint8_t kRingAlpha[kRingsPerGroup][3] = {{255, 128, 0}, {224, 112, 0}, {192, 96, 0}, {160, 80, 0},
                                                   {128, 64, 0},  {96, 48, 0},   {64, 32, 0},  {32, 16, 0}};
constexpr FxRgba kSpark = {255, 80, 16, 128};
constexpr FxRgba kStreak = {255, 208, 128, 255};
constexpr FxRgba kFlare = {255, 96, 48, 64};
constexpr FxRgba kFlareShade = {16, 20, 20, 128};
constexpr float kStreakU0 = 0.125f, kStreakU1 = 0.25f, kStreakV1 = 0.25f;
constexpr int32_t kBlendAdd = 1, kBlendShade = 2, kBlendAlpha = 0;

constexpr int32_t kLightRise = 0x1000, kLightFall = 0x300;
constexpr uint8_t kLightColour[3] = {255, 32, 0};
constexpr uint16_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
enum LightState : int32_t { kLightOff = 0, kLightRising = 1, kLightFalling = 2 };

// The ghost: the screen at the focal depth, its alpha a part of kGhostAlpha.
constexpr float kFocal = 633.0f, kHalfWidth = 320.0f, kHalfHeight = 240.0f;
constexpr uint8_t kGhostGrey = 128, kGhostAlpha = 80;
// Eight steps take the ghost's level from 0 to kLife.
constexpr int32_t kGhostStep = 0x800;

struct VolleyPart {
    uint32_t tex[kVolleyTextureCount];
    int32_t ticks;
    int32_t phase;
    // Where a group's train set out. It follows the actor while the lead ring waits and stays put
    // during the flight, so a moving actor does not drag rings already under way.
    Vec launch[kGroups];
    Vec target[kEffectWorkRows];
    Vec centre;
    int32_t ring[kGroups][kRingsPerGroup];
    // The place a spark was shed. It has to outlive the tick, because the spark drifts from here
    // while the rings fly on.
    Vec spark_point[kSparks];
    int32_t spark[kSparks];
    int32_t streak[kStreaks];
    int32_t flare[kFlares];
    int32_t light_state;
    int32_t light_level;
};

struct GhostPart {
    uint32_t tex;
    int32_t ticks;
    int32_t phase;
    int32_t level;
    // A second factor on the ghost's alpha, in parts of kLife; start_ghost sets it to full.
    int32_t second_level;
};

struct Layout {
    EffectWorkHeader header;
    VolleyPart volley;
    GhostPart ghost;
};
// A new field that takes the block past this size stops the build.
static_assert(sizeof(Layout) <= 8488);

// One volley tick's elements, laid out before they are drawn.
struct Scratch {
    // Filled by ring_points and read twice more in the same tick, by spark_points and by
    // advance_rings_and_sparks, as the place where sparks are shed.
    Vec ring_point[kGroups][kRingsPerGroup];
    float inner[kGroups][kRingsPerGroup], outer[kGroups][kRingsPerGroup];
    uint8_t ring_alpha[kGroups][kRingsPerGroup][3];
    Vec spark_at[kSparks];
    float spark_size[kSparks];
    uint8_t spark_alpha[kSparks];
    Vec head[kStreaks], tail[kStreaks];
    float width[kStreaks];
    uint8_t streak_alpha[kStreaks];
    Vec flare1[kFlares], flare2[kFlares];
    float flare_size[kFlares];
    uint8_t flare_alpha1[kFlares], flare_alpha2[kFlares];
};

int32_t clamp_life(int32_t c, int32_t top = kLife) { return c < 0 ? 0 : (c > top ? top : c); }
float share(int32_t c) { return static_cast<float>(c) / 16384.0f; }
Vec lerp(const Vec& a, const Vec& b, float f) {
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}
Vec scaled(const Vec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
// Both ends are excluded, so a counter still waiting at or below 0 and one parked at its end are
// both invisible.
bool drawn(int32_t c, int32_t end = kLife) { return c > 0 && c < end; }
// A direction on the sphere from two 16-bit angles.
Vec sphere(int64_t a, int64_t b) { return {fx_sin16(a) * fx_sin16(b), fx_cos16(b), fx_cos16(a) * fx_sin16(b)}; }

int start_volley(VolleyPart* p) {
    std::memset(p, 0, sizeof(*p));
    const int all = fx_textures_take(p->tex, kVolleyTextures, kVolleyTextureCount);
    for (int32_t g = 0; g < kGroups; ++g) {
        // Ring 3 of group 2 starts at -(8192 + 576) = -8768 and becomes visible once its counter
        // has climbed past 0.
        for (int32_t k = 0; k < kRingsPerGroup; ++k) p->ring[g][k] = -(kGroupLaunchGap * g + kRingGap * k);
        for (int32_t s = 0; s < kSparksPerGroup; ++s) p->spark[g * kSparksPerGroup + s] = -kSparkGap * s;
    }
    // The 80 starts are spread over one life, from 0 down to -16179, so streaks keep appearing
    // instead of bursting together. The flares get the same spread.
    for (int32_t j = 0; j < kStreaks; ++j) p->streak[j] = -(j * kLife / kStreaks);
    for (int32_t i = 0; i < kFlares; ++i) p->flare[i] = -(i * kLife / kFlares);
    // The counters are set up whether or not the textures were found; z034_main decides what a
    // failure means.
    return all;
}

int start_ghost(GhostPart* p) {
    std::memset(p, 0, sizeof(*p));
    p->second_level = kLife;
    const int32_t index = kGhostTexture;
    return fx_textures_take(&p->tex, &index, 1);
}

// --- The ghost -------------------------------------------------------------

// The quad's corners with their screen places, and `centre` moved along its
// line of sight onto the focal plane with its own, unclamped, place.
void screen_uv_centre(FxQuadTexColours* q, const Vec corners[4], Vec* centre, float* u, float* v) {
    fx_quad_screen_uv(q, corners);
    // Scaling by -kFocal / z slides the point along its line of sight. For (100, 60, -1266) k is
    // 0.5, giving (50, 30, -633), u = 50 / 640 + 0.5 = 0.578 and v = 1 - (30 / 480 + 0.5) =
    // 0.4375.
    const float k = fx_div(-kFocal, centre->z);
    *u = centre->x * k / (2.0f * kHalfWidth) + 0.5f;
    *v = 1.0f - (centre->y * k / (2.0f * kHalfHeight) + 0.5f);
    *centre = {centre->x * k, centre->y * k, -kFocal};
}

void ghost_draw(const EffectWorkHeader* h, const GhostPart* p) {
    // The product is formed before the division to keep its precision: a level of 0x2000 gives 80
    // * 8192 / 16384 = 40.
    const uint8_t level_alpha = static_cast<uint8_t>(kGhostAlpha * p->level / kLife);
    const uint8_t alpha = static_cast<uint8_t>(level_alpha * p->second_level / kLife);
    // The corners run top left, top right, bottom right, bottom left. The two quads below rely on
    // this order when they replace corner 2 or corner 0.
    const Vec screen[4] = {{-kHalfWidth, kHalfHeight, -kFocal},
                           {kHalfWidth, kHalfHeight, -kFocal},
                           {kHalfWidth, -kHalfHeight, -kFocal},
                           {-kHalfWidth, -kHalfHeight, -kFocal}};
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, kBlendAlpha);
    fx_copy_quad_preset(&q, kBlendAlpha);
    for (auto& vertex : q.v) vertex.colour = {kGhostGrey, kGhostGrey, kGhostGrey, alpha};
    Vec actor;
    point_view_transform(&h->actor_point, h->view, &actor, nullptr);
    float u = 0.0f, v = 0.0f;
    screen_uv_centre(&q, screen, &actor, &u, &v);
    // Two quads meeting at the actor's place, so the ghost is pinned there.
    FxQuadTexColours first = q;
    // The first quad gives up its bottom right corner and the second its top left. They then share
    // the edges from the actor's place to the other two corners and together still cover the
    // screen.
    first.v[2].x = actor.x, first.v[2].y = actor.y, first.v[2].z = actor.z;
    first.v[2].u = u, first.v[2].v = v;
    fx_host().prim_add(&first, 0);
    FxQuadTexColours second = q;
    second.v[0].x = actor.x, second.v[0].y = actor.y, second.v[0].z = actor.z;
    second.v[0].u = u, second.v[0].v = v;
    fx_host().prim_add(&second, 0);
}

void ghost_update(const EffectWorkHeader* h, GhostPart* p) {
    // Queued before the quads in the same bucket, this copy runs after them. The quads therefore
    // show the copy taken on the tick before.
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    ghost_draw(h, p);
    // A bucket is drawn newest first: on the first tick this copy is taken
    // before the quads, so they never show an empty target.
    if (p->ticks == 0) fx_host().efb_copy(kFxScreenCopyTarget, 0);
    if (p->phase == kGhostOn) {
        // The level was 0 when the quads were queued on the first tick, and it is raised after
        // drawing, so the ghost starts out invisible.
        p->level = p->level + kGhostStep > kLife ? kLife : p->level + kGhostStep;
    } else if (p->phase >= kEffectPhaseFadeLast) {
        // From full, eight updates bring the level to 0 and the ninth takes it below, which ends
        // the phase. A last draw at alpha 0 therefore comes before the end.
        p->level -= kGhostStep;
        if (p->level < 0) {
            p->level = 0;
            p->phase = kEffectPhaseEnded;
        }
    }
    p->ticks += 1;
}

// --- The volley's elements ---------------------------------------------------

const Vec& group_target(const EffectWorkHeader* h, const VolleyPart* p, int32_t g) {
    // Groups share the targets in turn: with three targets, groups 0, 3 and 6 fly to the first.
    // With none, the test also keeps the modulo from dividing by zero.
    return h->target_count > 0 ? p->target[g % h->target_count] : p->centre;
}

void ring_points(const EffectWorkHeader* h, VolleyPart* p, Scratch* s) {
    const bool odd = (p->ticks & 1) != 0;
    for (int32_t g = 0; g < kGroups; ++g) {
        // Renewed until the lead ring's counter is above 0, then frozen for the whole train,
        // including the rings that start after it.
        if (p->ring[g][0] <= 0) p->launch[g] = h->actor_point;
        const Vec& to = group_target(h, p, g);
        for (int32_t k = 0; k < kRingsPerGroup; ++k) {
            const int32_t c = p->ring[g][k];
            // The clamp holds a waiting ring at the launch point and a swelling one on the target.
            // The target is read afresh each tick, so the flight bends if it moves.
            s->ring_point[g][k] = lerp(p->launch[g], to, share(clamp_life(c)));
            const int32_t swell = clamp_life(c - kLife);
            const float factor = kRingSize[k];
            // Rings other than the lead stop at kLife, where swell is still 0, so the lead ring
            // alone grows. At counter 0x6000 swell is 0x2000 and the factor 1 + 8 * 0.5 = 5.
            float grow = c > kLife - 1 ? 1.0f + kSwell * share(swell) : 1.0f;
            // Growing by a tenth on alternate ticks makes the rings flicker, together with the
            // turn in ring_draw.
            if (odd) grow *= kOddGrowth;
            s->inner[g][k] = kInnerRadius * factor * grow;
            s->outer[g][k] = kOuterRadius * factor * grow;
            for (int32_t a = 0; a < 3; ++a) {
                const int32_t alpha = kRingAlpha[k][a];
                // Alpha holds for three quarters of the swell and falls over the last: at swell
                // 0x3800 the centre has 255 * 2048 / 4096 = 127.
                s->ring_alpha[g][k][a] = static_cast<uint8_t>(swell > 0x2FFF ? alpha * (kLife - swell) / 4096 : alpha);
            }
        }
    }
}

void spark_points(VolleyPart* p, Scratch* s) {
    for (int32_t n = 0; n < kSparks; ++n) {
        const int32_t g = n / kSparksPerGroup;
        const int32_t c = p->spark[n];
        // A waiting spark rides on its group's lead ring, so ring_points must have run first. Once
        // its counter is positive it stays where it was let go.
        if (c <= 0) p->spark_point[n] = s->ring_point[g][0];
        const int32_t e = c < kLife ? c : kLife;
        // The jitter hangs on the index alone, so a spark keeps its own size and reach from tick
        // to tick instead of trembling.
        const float jitter = std::fabs(fx_sin16(21539 + int64_t{22611} * n));
        // A spark drifts from 0.5 out to between 1 and 2 units, quickly at first and slowing as
        // the sine levels off.
        const float distance = (jitter + 0.5f) * fx_sin16(e) + 0.5f;
        const Vec d = sphere(9046 + int64_t{21336} * n, 22627 + int64_t{9048} * n);
        const Vec& at = p->spark_point[n];
        s->spark_at[n] = {at.x + distance * d.x, at.y + distance * d.y, at.z + distance * d.z};
        s->spark_size[n] = (jitter + 2.0f) * fx_sin16(e) + 3.0f;
        // Full alpha for the first half of the life, then a straight fall: at 0x3000 it is 4096 *
        // 128 / 8192 = 64.
        s->spark_alpha[n] = static_cast<uint8_t>(e < 0x2000 ? kSpark.a : (kLife - e) * kSpark.a / 8192);
    }
}

void streak_points(const VolleyPart* p, Scratch* s) {
    for (int32_t j = 0; j < kStreaks; ++j) {
        const int32_t c = clamp_life(p->streak[j]);
        const Vec d = sphere(9046 + int64_t{21336} * j, 22627 + int64_t{9048} * j);
        s->head[j] = scaled(d, static_cast<float>(c) * kStreakLength / 16384.0f);
        // The tail trails the head by 3328 counts, or 9.75 units. Early in the life its distance
        // is negative, so the streak starts out reaching across the centre: at 1299 the tail
        // stands at -5.9.
        s->tail[j] = scaled(d, static_cast<float>(c - kStreakTail) * kStreakLength / 16384.0f);
        // The width grows from 0.8 to between 1.6 and 2.0, depending on the streak's index.
        s->width[j] = fx_sin16(c) * (fx_sin16(21539 + int64_t{22611} * j) * 0.2f + 1.0f) + 0.8f;
        s->streak_alpha[j] = static_cast<uint8_t>(c < 0x2000 ? kStreak.a : (kLife - c) * kStreak.a / 8192);
    }
}

void flare_points(const VolleyPart* p, Scratch* s) {
    for (int32_t i = 0; i < kFlares; ++i) {
        const int32_t raw = p->flare[i];
        const int32_t e = clamp_life(raw);
        const float r = fx_sin16(e) * kFlareRadius;
        const int64_t a = 9046 + int64_t{21336} * i, b = 39011 + int64_t{9048} * i;
        // A quarter turn back makes this minus the cosine of b, so the three parts below still
        // form a direction of length 1.
        const float q = fx_sin16(b - 0x4000);
        s->flare1[i] = scaled({fx_sin16(a) * q, fx_sin16(b), fx_cos16(a) * q}, r);
        // The shade sprite flies at the same slope but about a quarter turn round the vertical
        // axis and a fifth further out, so it does not cover the flare it belongs to.
        s->flare2[i] = scaled({fx_sin16(a + 0x4358) * q, fx_sin16(b), fx_sin16(a + 0x8358) * q}, 1.2f * r);
        s->flare_size[i] = fx_sin16(e) * (fx_sin16(21539 + int64_t{22611} * i) * 4.0f + 12.0f) + 8.0f;
        const int32_t fading = 0x3200 - e > 0 ? 0x3200 - e : 0;
        // The glow is gone by 0x3200, well before the life ends. At 0x2A00 it is 2048 * 64 / 512 /
        // 7 = 36.
        s->flare_alpha1[i] = static_cast<uint8_t>(raw <= 0x21FF ? kFlare.a : fading * kFlare.a / 512 / 7);
        // The shade holds longer than the glow and fades over the last quarter: at 0x3800 it is
        // 2048 * 128 / 4096 = 64.
        s->flare_alpha2[i] = static_cast<uint8_t>(raw <= 0x2FFF ? kFlareShade.a : (kLife - e) * kFlareShade.a / 4096);
    }
}

// --- Drawing ---------------------------------------------------------------

void ring_draw(const EffectWorkHeader* h, const VolleyPart* p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const int32_t turn = (p->ticks & 1) != 0 ? kOddTurn : 0;
    for (int32_t g = 0; g < kGroups; ++g) {
        for (int32_t k = 0; k < kRingsPerGroup; ++k) {
            // The lead ring stays visible through its swell, while the others vanish on reaching
            // the target.
            if (!drawn(p->ring[g][k], k == 0 ? kLeadRingEnd : kLife)) continue;
            Vec c;
            float depth = 0.0f;
            // The centre is taken into camera space before the rim is built round it at one depth,
            // so a ring faces the camera from any side.
            point_view_transform(&s.ring_point[g][k], h->view, &c, &depth);
            // Sixteen steps of 0x1000 make a full turn, so point 16 falls on point 0 and closes
            // the ring without a wrapped index.
            Vec inner[kRimPoints], outer[kRimPoints];
            for (int32_t i = 0; i < kRimPoints; ++i) {
                const int64_t a = turn + int64_t{0x1000} * i;
                const float x = fx_sin16(a), y = fx_sin16(a + 0x4000);
                inner[i] = {c.x + s.inner[g][k] * x, c.y + s.inner[g][k] * y, c.z};
                outer[i] = {c.x + s.outer[g][k] * x, c.y + s.outer[g][k] * y, c.z};
            }
            const uint8_t* alpha = s.ring_alpha[g][k];
            const FxRgba centre = {kRingCentre[0], kRingCentre[1], kRingCentre[2], alpha[0]};
            const FxRgba middle = {kRingGlow[0], kRingGlow[1], kRingGlow[2], alpha[1]};
            const FxRgba rim = {kRingGlow[0], kRingGlow[1], kRingGlow[2], alpha[2]};
            const int32_t bucket = fx_bucket(depth, static_cast<float>(fx_trunc(s.outer[g][k])));
            const auto put = [&](int n, const Vec& at, FxRgba colour) {
                q.v[n].colour = colour;
                q.v[n].x = at.x, q.v[n].y = at.y, q.v[n].z = at.z;
            };
            // The inner disc: a quad holds the centre and three neighbouring rim points, so eight
            // of them cover the 16 segments. The last one uses points 14, 15 and 16.
            for (int32_t m = 0; m < 8; ++m) {
                put(0, c, centre);
                put(1, inner[2 * m], middle);
                put(2, inner[2 * m + 1], middle);
                put(3, inner[2 * m + 2], middle);
                fx_host().prim_add(&q, bucket);
            }
            // The outer band, 16 quads running from the middle alpha to the rim's 0, so the ring
            // has no hard edge.
            for (int32_t i = 0; i < kRimPoints - 1; ++i) {
                put(0, inner[i], middle);
                put(1, inner[i + 1], middle);
                put(2, outer[i + 1], rim);
                put(3, outer[i], rim);
                fx_host().prim_add(&q, bucket);
            }
        }
    }
}

void spark_draw(const EffectWorkHeader* h, const VolleyPart* p, const Scratch& s) {
    GfxQuadTex q;
    // A texture gone since the start leaves the sparks queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexSpark]), kBlendAdd);
    for (int32_t n = 0; n < kSparks; ++n) {
        if (!drawn(p->spark[n])) continue;
        const int32_t g = n / kSparksPerGroup;
        const FxRgba colour = {kSpark.r, kSpark.g, kSpark.b, s.spark_alpha[n]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&s.spark_at[n], h->view, &c, &depth);
        // Sparks of one group turn together and groups start at different angles: group 4 is
        // offset by 1 * 2128 + 4 * 6224 = 27024.
        const int64_t turn = int64_t{p->ticks} * kSparkTurn + (g % 3) * 2128 + int64_t{g} * 6224;
        fx_sprite_corners(&q, c, s.spark_size[n], turn - 0x2000);
        fx_host().prim_add(&q, fx_bucket(depth, s.spark_size[n]));
    }
}

// The matrix places the streaks, so the same Scratch serves one target after another.
void streak_draw(const VolleyPart* p, const Scratch& s, const Mtx m) {
    FxQuadTexColours q;
    // A texture gone since the start leaves the streaks queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexStreak]), kBlendAdd);
    const float u[4] = {kStreakU0, kStreakU1, kStreakU1, kStreakU0}, v[4] = {0.0f, 0.0f, kStreakV1, kStreakV1};
    for (int n = 0; n < 4; ++n) q.v[n].u = u[n], q.v[n].v = v[n];
    for (int32_t j = 0; j < kStreaks; ++j) {
        if (!drawn(p->streak[j])) continue;
        Vec head, tail;
        float depth[2] = {0.0f, 0.0f};
        point_view_transform(&s.head[j], m, &head, &depth[0]);
        point_view_transform(&s.tail[j], m, &tail, &depth[1]);
        Vec corners[4];
        fx_beam_quad(corners, head, tail, depth, s.width[j], 0.7f * s.width[j]);
        for (int n = 0; n < 4; ++n) {
            // Two corners carry the streak's alpha and the other two 0, so it fades out along its
            // length.
            q.v[n].colour = {kStreak.r, kStreak.g, kStreak.b, n < 2 ? s.streak_alpha[j] : uint8_t{0}};
            q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
        }
        fx_host().prim_add(&q, fx_bucket(depth[0]));
    }
}

void flare_draw(const VolleyPart* p, const Scratch& s, const Mtx m) {
    // Three prepared quads, so switching between textures and blends inside the loop needs no new
    // preparation. Even flares use one texture and odd ones another, and the odd ones also get a
    // shade.
    GfxQuadTex even, odd, shade;
    // A texture gone since the start leaves the flares queued without one.
    fx_quad_tex_prepare(&even, kFxCameraSpace, fx_texture(p->tex[kTexFlare]), kBlendAdd);
    fx_quad_tex_prepare(&odd, kFxCameraSpace, fx_texture(p->tex[kTexFlareOdd]), kBlendAdd);
    fx_quad_tex_prepare(&shade, kFxCameraSpace, fx_texture(p->tex[kTexFlare]), kBlendShade);
    for (int32_t i = 0; i < kFlares; ++i) {
        if (!drawn(p->flare[i])) continue;
        const int64_t turn = 8192 + int64_t{8352} * i - int64_t{i / 3} * 6384;
        const float size = s.flare_size[i];
        const bool is_odd = (i & 1) != 0;
        GfxQuadTex* first = is_odd ? &odd : &even;
        // The glow fades out before the counter ends, so a flare can pass drawn() and still have
        // nothing to show here.
        if (s.flare_alpha1[i] != 0) {
            Vec c;
            float depth = 0.0f;
            point_view_transform(&s.flare1[i], m, &c, &depth);
            const FxRgba colour = {kFlare.r, kFlare.g, kFlare.b, s.flare_alpha1[i]};
            std::memcpy(&first->colour, &colour, sizeof colour);
            fx_sprite_corners(first, c, size, turn - 0x4000);
            fx_host().prim_add(first, fx_bucket(depth, size));
        }
        if (is_odd && s.flare_alpha2[i] != 0) {
            Vec c;
            float depth = 0.0f;
            point_view_transform(&s.flare2[i], m, &c, &depth);
            const int32_t a = s.flare_alpha2[i];
            // The colour is scaled along with the alpha, so the shade weakens in both: at alpha 64
            // it is {8, 10, 10, 64}.
            const FxRgba colour = {static_cast<uint8_t>(kFlareShade.r * a / 128),
                                   static_cast<uint8_t>(kFlareShade.g * a / 128),
                                   static_cast<uint8_t>(kFlareShade.b * a / 128), static_cast<uint8_t>(a)};
            std::memcpy(&shade.colour, &colour, sizeof colour);
            fx_sprite_corners(&shade, c, 1.2f * size, turn - 0x4000);
            fx_host().prim_add(&shade, fx_bucket(depth, size));
        }
    }
}

// --- Counters ----------------------------------------------------------------

void light(VolleyPart* p) {
    if (p->light_state == kLightRising) {
        // Capping at 0x3000 before adding makes the level climb 0x1000, 0x2000, 0x3000, 0x4000 and
        // then hold there.
        if (p->light_level <= kLife) p->light_level = (p->light_level < 0x3000 ? p->light_level : 0x3000) + kLightRise;
    } else if (p->light_state == kLightFalling && p->light_level >= 0) {
        // Decided before the subtraction, so the last step lands on 0 and no negative level
        // reaches the light. From 0x4000 the fall takes 22 ticks.
        const bool out = p->light_level <= kLightFall;
        p->light_level -= kLightFall;
        if (out) p->light_state = kLightOff, p->light_level = 0;
    }
    // Set again on each volley tick, even at level 0, so it follows the centre and a finished fade
    // really reaches the light.
    fx_light_point(kFxLightSlot, kLightFlags, kLightColour, p->light_level, p->centre, kLight);
}

void advance_rings_and_sparks(const EffectWorkHeader* h, VolleyPart* p, const Scratch& s) {
    for (int32_t g = 0; g < kGroups; ++g) {
        int32_t* ring = p->ring[g];
        for (int32_t k = 0; k < kRingsPerGroup; ++k) {
            const int32_t end = k == 0 ? kLeadRingEnd : kLife;
            ring[k] = ring[k] + kRingStep > end ? end : ring[k] + kRingStep;
        }
        int32_t* spark = &p->spark[g * kSparksPerGroup];
        // The lead ring has finished its swell, so the whole group starts over. In later phases it
        // stays parked at its end, where ring_draw skips it.
        if (p->phase <= kEffectPhaseFadeFirst && ring[0] >= kLeadRingEnd) {
            p->launch[g] = h->actor_point;
            // Ring 7 restarts at -10752 / 8 = -1344. The lead ring restarts at 0, so the groups
            // keep the distance between them that they had at the start.
            for (int32_t k = 0; k < kRingsPerGroup; ++k) ring[k] = -(k * kRelaunchSpacing) / 8;
            for (int32_t n = 0; n < kSparksPerGroup; ++n) spark[n] = -kSparkGap * n;
        }
        // Sparks wait with their lead ring. Right after a relaunch this also leaves their fresh
        // staggered counters untouched.
        if (ring[0] <= 0) continue;
        for (int32_t n = 0; n < kSparksPerGroup; ++n) {
            spark[n] += kSparkStep;
            if (spark[n] <= kLife - 1) continue;
            // While the lead ring is in flight a spent spark starts again and keeps the overshoot:
            // 15900 + 2130 - 16384 = 1646. Once the ring has arrived the spark is parked instead.
            spark[n] = ring[0] < kLife ? spark[n] - kLife : kLife;
            // A restarted spark usually has a positive counter, so spark_points would not move it.
            // It is placed here on one of the first four rings, as laid out this tick.
            p->spark_point[g * kSparksPerGroup + n] = s.ring_point[g][n % 4];
        }
    }
}

// Streaks and flares; true when every one has stopped.
bool advance_bursts(VolleyPart* p) {
    const bool late = p->phase >= kEffectPhaseFadeLast;
    // Counted afresh on each call. A parked counter is pushed past its end and parked again, so it
    // counts again, and the sum is complete once everything rests.
    int32_t stopped = 0;
    for (int32_t& c : p->streak) {
        // A streak still waiting is retired without being shown.
        if (late && c < 0) {
            c = kLife;
            ++stopped;
            continue;
        }
        c += kStreakStep;
        if (c <= kLife - 1) continue;
        if (late) {
            c = kLife;
            ++stopped;
        } else {
            // Keeping the overshoot holds the even spacing: 15700 + 1299 - 16384 = 615.
            c -= kLife;
        }
    }
    for (int32_t& c : p->flare) {
        // A flare held here first counts as stopped on the next tick.
        if (late && c < 0) {
            c = kLife;
            continue;
        }
        c += kFlareStep;
        // A flare may rest at exactly kLife for a tick, where it is not drawn, while a streak
        // wraps on reaching it.
        if (c <= kLife) continue;
        if (late) {
            c = kLife;
            ++stopped;
        } else {
            c -= kLife;
        }
    }
    return stopped == kStreaks + kFlares;
}

void volley_update(EffectWorkHeader* h, VolleyPart* p) {
    p->centre = h->target_point0;
    // Not initialised: the streak and flare arrays are filled just on striking ticks, so they must
    // not be read on others.
    Scratch s;
    ring_points(h, p, &s);
    spark_points(p, &s);
    const bool striking = p->phase >= kStriking;
    if (striking) {
        streak_points(p, &s);
        flare_points(p, &s);
    }
    ring_draw(h, p, s);
    spark_draw(h, p, s);
    if (striking) {
        for (int32_t t = 0; t < h->target_count; ++t) {
            // Streaks and flares lie about the origin, so the header's root is moved to each
            // target in turn and the matrix rebuilt before it is used. The root is left at the
            // last target.
            h->root_rotation[0] = h->root_rotation[1] = h->root_rotation[2] = 0;
            h->root_position = p->target[t];
            h->root_scale = {1.0f, 1.0f, 1.0f};
            fx_transform(h);
            streak_draw(p, s, h->root_modelview);
            flare_draw(p, s, h->root_modelview);
        }
    }
    // Runs before the light's state is changed below, so a change shows from the next tick.
    light(p);
    // Comes after drawing, so the tick shows the counters it was laid out from, and while the
    // Scratch still holds the ring positions.
    advance_rings_and_sparks(h, p, s);
    if (!striking) {
        p->ticks += 1;
        return;
    }
    // The hit lasts from the striking phase until the last fade begins, while bursts already in
    // flight play out.
    h->hit = p->phase < kEffectPhaseFadeLast ? 1 : 0;
    if (p->phase >= kEffectPhaseFadeLast) {
        p->light_state = kLightFalling;
    } else if (p->light_state == kLightOff) {
        p->light_state = kLightRising;
    }
    const bool done = advance_bursts(p);
    p->ticks += 1;
    if (done) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    VolleyPart* v = &l->volley;
    GhostPart* g = &l->ghost;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    // Starts as a copy of point 0, so if the call leaves it alone the midpoint is simply that
    // point.
    Vec other = h->actor_point;
    fx_frame_owner_point(1, &other);
    h->actor_point = {(h->actor_point.x + other.x) * 0.5f, (h->actor_point.y + other.y) * 0.5f,
                      (h->actor_point.z + other.z) * 0.5f};
    // The light has no centre of its own: it follows the targets' mean, taken on frame 0.
    fx_header_target_points(h, v->target);
    fx_frame_aim(h);
    // Each part stops updating once it has ended, even when the other still runs.
    if (g->phase <= kEffectPhaseFadeLast) ghost_update(h, g);
    if (h->frame >= kVolleyFirstFrame && v->phase <= kEffectPhaseFadeLast) volley_update(h, v);
    // Set after the update, so the first ghost update runs in phase 0 and leaves the level alone.
    if (g->phase == 0) g->phase = kGhostOn;
    // These tests hold on every later frame too, so they rely on fx_phase_floor not pulling a
    // further phase back.
    if (h->frame >= 170) fx_phase_floor(&g->phase, kEffectPhaseFadeLast);
    if (h->frame >= 90) fx_phase_floor(&v->phase, kStriking);
    if (h->frame >= 110) fx_phase_floor(&v->phase, kEffectPhaseFadeMiddle);
    // The exact match lets this step happen once and keeps an ended volley from being set back to
    // fading.
    if (h->frame >= 150 && v->phase == kEffectPhaseFadeMiddle) v->phase = kEffectPhaseFadeLast;
    if (g->phase == kEffectPhaseEnded && v->phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z034_work_size = kEffectWorkHeaderBytes;

void z034_prolog() {}

void z034_epilog() { fx_release_lights(1); }

// A negative command runs one tick on the block; any other value sets it up, which has to come
// first.
int32_t z034_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    // Either part lacking a texture finishes the effect at once, before the header is set up.
    if (!start_volley(&l->volley)) return kFxFinished;
    if (!start_ghost(&l->ghost)) return kFxFinished;
    fx_header_start_rows(&l->header, kJointMid0, kJointMid1);
    return kFxGoOn;
}
