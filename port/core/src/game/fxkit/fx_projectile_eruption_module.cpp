/*
 * Runs a special attack in three parts: a gathering ring, a projectile with flames, sparks, a
 * shock ring and a light, and an eruption at the target. The start command clears the parts and
 * takes their textures; later ticks run them as the frame counter passes the module's times. Those
 * times act by raising a part's phase, which the part reads on its next update. The projectile
 * keeps signed progress counters between ticks and derives positions, sizes and alphas from them
 * into a scratch record, which is drawn before the counters advance.
 */
#include "port/core/src/game/fxkit/fx_projectile_eruption_module.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_eruption.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gather.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

constexpr int32_t kEndFrame = 150;
constexpr FxEnding kEnding = {300, FxCap::above, kFxHit};

constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {46, 18, 1, 22};
// Places in kTextures and in the part's tex array, not texture numbers: kTexFlame picks entry 2,
// which is texture 1.
constexpr int32_t kTexSpark = 1, kTexFlame = 2, kTexFlameSecond = 3;

// The end of the progress counters. Divided by 16384 they give 0 to 1.
constexpr int32_t kFull = 0x4000;
constexpr int32_t kFlames = 16, kSparks = 16;
// Added once a tick: a step of 1024 fills a counter in 16 ticks, 4096 in 4, and 1159 leaves a
// remainder that is carried into the next run.
constexpr int32_t kGrowStep = 1024, kFlightStep = 1024, kFlameStep = 4096, kSparkStep = 1159, kShockStep = 768;
enum FlightState : int32_t { kWaiting = 0, kFlying = 2, kRingRun = 3 };
enum LightState : int32_t { kLightOff = 0, kLightRising = 1, kLightFalling = 2 };
constexpr int32_t kFlickerTurn = 0x800;
constexpr float kFlickerScale = 1.2f;
constexpr float kInner = 2.0f, kOuter = 6.0f;
constexpr FxRgba kDiscCentre = {255, 239, 223, 255}, kDiscRim = {128, 32, 0, 128}, kBlack = {0, 0, 0, 0};
constexpr float kSparkRise = 8.0f, kSparkSpread = 8.0f, kSparkBase = 8.0f, kSparkGrowth = 8.0f, kSparkSizeSpread = 4.0f;
constexpr FxRgba kSpark = {255, 96, 32, 128};
constexpr int32_t kSparkSpin = 256;
constexpr float kShockRadius = 64.0f, kShockWidth = 4.0f;
constexpr FxRgba kShockOuter = {255, 96, 96, 128}, kShockInner = {255, 32, 0, 0};
constexpr uint8_t kLightColour[3] = {255, 32, 0};
constexpr uint16_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kBlendAdd = 1, kBlendShade = 2;

// One of three sprites drawn for each flame. Angle A sets how far the sprite sits from the flame's
// spawn point and angle B in which direction; both are a start value plus one share per flame and
// one per restart, so a restarted flame shifts its place.
struct FlameLayer {
    float wobble, wobble_base, turn_offset, growth, base;
    FxRgba colour;
    int32_t texture, blend;
    int64_t a0, ak, an, b0, bk, bn;  // the layer's angles A and B
};
// The first two layers add light; the third, drawn last for a flame, shades.
constexpr FlameLayer kLayers[3] = {
    {3.0f, 3.0f, 16.0f, 10.0f, 5.0f, {128, 64, 32, 48}, kTexFlame, kBlendAdd, 0xD586, 0x5865, 0x7358, 0x96E6, 0x6635, 0x4358},
    {2.0f, 1.0f, 16.0f, 8.0f, 2.0f, {128, 64, 32, 64}, kTexFlameSecond, kBlendAdd, 0xB586, 0x6865, 0x9358, 0xD6E6, 0x4635,
     0x6358},
    {5.0f, 3.0f, 0.0f, 8.0f, 2.0f, {32, 32, 32, 128}, kTexFlame, kBlendShade, 0xB586, 0x6865, 0x7358, 0xD6E6, 0x4635, 0x9358},
};

// The gathering ring's grey sparks and amber glows.
constexpr FxGatherLook kRingLookD = {
    .first = {1280, 20, 512, 24.0f, 1.0f, 1.0f, {128, 128, 128, 255}},
    .second = {1024, 10, 0, 20.0f, 4.0f, 8.0f, {128, 96, 64, 32}},
    .atlas_w = 128.0f,
    .atlas_h = 64.0f,
    .cell_u = 32,
    .cell_v = 16,
    .cell_w = 16,
    .cell_h = 16,
};

// State kept from tick to tick. A flame or spark counter at or below 0 is still waiting, one up to
// kFull is running.
struct ProjectilePart {
    uint32_t tex[kTextureCount];
    Vec position;
    int32_t age;
    int32_t phase;
    Vec launch;
    int32_t grow;
    int32_t flight;
    int32_t flight_state;
    Vec flame_spawn[kFlames];
    int32_t flame[kFlames];
    int32_t flame_restarts[kFlames];
    Vec spark_spawn[kSparks];
    int32_t spark[kSparks];
    Vec shock_centre;
    int32_t shock;
    int32_t light_state;
    int32_t light;
};

// The caller's work block, cast to this layout. The assertion below bounds its size, so a part
// that grows must still fit in 8388 bytes.
struct Layout {
    EffectWorkHeader header;
    ProjectilePart projectile;
    FxEruptionPart eruption;
    FxGatherPart ring;
};
static_assert(sizeof(Layout) <= 8388);

// Values of a single update. The point functions fill it, draws reads it and fly takes the current
// position from it, so projectile_points must come first.
struct Scratch {
    Vec current;
    DiscShape disc;
    Vec flame[3][kFlames];
    float flame_size[3][kFlames];
    uint8_t flame_alpha[3][kFlames];
    Vec spark[kSparks];
    float spark_size[kSparks];
    uint8_t spark_alpha[kSparks];
    DiscShape shock;  // the outer circle as the inner one
    uint8_t shock_alpha[2];
};

bool odd(const ProjectilePart* p) { return (p->age & 1) != 0; }
int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// Counts kFull as still running, which keeps the launch point and the shock centre fixed at the
// end of a run, while drawn below leaves kFull out.
bool in_flight(int32_t c) { return c >= 1 && c <= kFull; }
bool drawn(int32_t c) { return c >= 1 && c <= kFull - 1; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

int start_projectile(const EffectWorkHeader* h, ProjectilePart* p) {
    const int all = fx_textures_take(p->tex, kTextures, kTextureCount);
    p->position = h->actor_point;
    // The negative starts stagger the elements. At 4096 a tick, flames 0 to 3 appear on the first
    // step, 4 to 7 on the second.
    for (int32_t k = 0; k < kFlames; ++k) p->flame[k] = -1024 * k;
    for (int32_t k = 0; k < kSparks; ++k) p->spark[k] = -1024 * k;
    return all;
}

void projectile_points(const EffectWorkHeader* h, ProjectilePart* p, Scratch* s) {
    // Before take-off the launch point follows the actor; once the counter is above 0 it stays, so
    // the path does not bend when the actor moves.
    if (!in_flight(p->flight)) p->launch = p->position;
    const Vec& to = h->target_point0;
    const float f = static_cast<float>(p->flight) / 16384.0f;
    // A straight line from launch to target: a flight of 4096 is a quarter of the way.
    s->current = {p->launch.x + (to.x - p->launch.x) * f, p->launch.y + (to.y - p->launch.y) * f,
                  p->launch.z + (to.z - p->launch.z) * f};
    const float g = static_cast<float>(clamp_full(p->grow)) / 16384.0f;
    // Odd ticks turn the outline and scale it by 1.2, which makes the disc flicker.
    fx_disc_points(&s->disc, odd(p) ? kFlickerTurn : 0, kInner * g, kOuter * g, odd(p) ? kFlickerScale : 1.0f);
}

void flame_points(ProjectilePart* p, Scratch* s) {
    for (int32_t k = 0; k < kFlames; ++k) {
        int32_t q = p->flame[k];
        if (q <= 0) {
            q = 0;
            p->flame_spawn[k] = s->current;  // a flame not yet started follows the projectile
        }
        const int64_t n = p->flame_restarts[k];
        for (int l = 0; l < 3; ++l) {
            const FlameLayer& L = kLayers[l];
            // The distance from the spawn point lies between wobble_base and wobble_base + wobble,
            // so 3 to 6 for the first layer.
            const float r = std::fabs(fx_sin16(L.a0 + L.ak * k + L.an * n) * L.wobble) + L.wobble_base;
            const int64_t b = L.b0 + L.bk * k + L.bn * n;
            // The y and z offsets are alike.
            s->flame[l][k] = plus(p->flame_spawn[k], {r * fx_sin16(b), r * fx_cos16(b), r * fx_cos16(b)});
            // Grows in a line with q. Flame 0 has no extra growth, so its first layer goes from 5
            // to 15; others gain up to 40 per cent more growth.
            s->flame_size[l][k] =
                (std::fabs(fx_sin16(int64_t{0x3268} * k) * L.growth * 0.4f) + L.growth) * static_cast<float>(q) / 16384.0f + L.base;
            const int32_t peak = L.colour.a;
            int32_t a;
            if (l < 2) {
                // Full alpha for the first half, then down to 0: the first layer's 48 is 24 at q =
                // 0x3000.
                a = q < 0x2000 ? peak : ((kFull - q) * peak) >> 13;
            } else {
                // The shade stays out for the first quarter, climbs to its peak at 0x3000 and
                // falls to 0 over the last quarter. The shifts of 13 and 12 match those spans, so
                // the pieces meet at the peak.
                a = q < 0x1000 ? 0 : (q < 0x3000 ? ((q - 0x1000) * peak) >> 13 : ((kFull - q) * peak) >> 12);
            }
            s->flame_alpha[l][k] = static_cast<uint8_t>(a);
        }
    }
}

void spark_points(ProjectilePart* p, Scratch* s) {
    for (int32_t k = 0; k < kSparks; ++k) {
        // Held at kFull so that the alpha below cannot go negative.
        int32_t q = p->spark[k] < kFull ? p->spark[k] : kFull;
        if (p->spark[k] <= 0) {
            q = 0;
            p->spark_spawn[k] = s->current;
        }
        const int64_t d = 0x9863 + int64_t{0x2358} * k, e = 0x5423 + int64_t{0x5853} * k, f = 0x2356 + int64_t{0x5358} * k;
        // The sideways reach starts at 0 with q, so a spark leaves from its spawn point; x and z
        // share it and f gives the heading.
        const float t = fx_sin16(q) * kSparkSpread * fx_sin16(d - 0x4000);
        s->spark[k] = plus(p->spark_spawn[k], {fx_sin16(f) * t, fx_sin16(d) * fx_sin16(q) * kSparkRise, fx_cos16(f) * t});
        // Starts at 8 and stays at or below 20, the growth factor lying between 4 and 12.
        s->spark_size[k] = std::fabs(fx_sin16(q) * (fx_sin16(e) * kSparkSizeSpread + kSparkGrowth)) + kSparkBase;
        s->spark_alpha[k] = static_cast<uint8_t>(q < 0x2000 ? kSpark.a : ((kFull - q) * kSpark.a) >> 13);
    }
}

void shock_points(ProjectilePart* p, Scratch* s) {
    const int32_t c = p->shock > 0 ? p->shock : 0;
    // While no ring runs, its centre follows the actor; a running ring stays where it began.
    if (!in_flight(p->shock)) p->shock_centre = p->position;
    const float r = static_cast<float>(c) * kShockRadius / 16384.0f;
    // The larger radius goes in as the inner circle, so draws must take the inner arrays as the
    // ring's outer edge. At half progress the band runs from 28 to 32.
    fx_disc_points(&s->shock, odd(p) ? kFlickerTurn : 0, r, r - kShockWidth, 1.0f);
    const bool fading = p->shock >= 0x2000;
    // Fades over the second half: the outer alpha of 128 is 64 at 0x3000.
    s->shock_alpha[0] = static_cast<uint8_t>(fading ? kShockOuter.a * (kFull - c) / 8192 : kShockOuter.a);
    s->shock_alpha[1] = static_cast<uint8_t>(fading ? kShockInner.a * (kFull - c) / 8192 : kShockInner.a);
}

struct Sprite {
    GfxQuadTex q;
};

Sprite sprite(uint32_t tex, int32_t blend) {
    Sprite out{};
    fx_quad_tex_prepare(&out.q, kFxCameraSpace, fx_texture(tex), blend);
    return out;
}

// The blend and texture stay as sprite() set them; colour and corners are rewritten, so one record
// serves a whole run of sprites. The offset shifts the depth bucket alone, not the position.
void put(const EffectWorkHeader* h, Sprite* sp, const Vec& at, float size, FxRgba colour, int64_t turn, float offset) {
    std::memcpy(&sp->q.colour, &colour, sizeof colour);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&at, h->view, &c, &depth);
    fx_sprite_corners(&sp->q, c, size, turn - 0x2000);
    fx_host().prim_add(&sp->q, fx_bucket(depth, offset));
}

void draws(const EffectWorkHeader* h, const ProjectilePart* p, const Scratch& s) {
    // The disc shows strictly between launch and arrival, so growth before launch goes on unseen.
    if (p->flight >= 1 && p->flight <= kFull - 1) {
        Vec c;
        float depth = 0.0f;
        point_view_transform(&s.current, h->view, &c, &depth);
        fx_glow_disc_draw(c, fx_bucket(depth, static_cast<float>(fx_trunc(kOuter))), kDiscCentre, kDiscRim, kBlack, s.disc);
    }
    Sprite layers[3] = {sprite(p->tex[kLayers[0].texture], kLayers[0].blend),
                        sprite(p->tex[kLayers[1].texture], kLayers[1].blend),
                        sprite(p->tex[kLayers[2].texture], kLayers[2].blend)};
    for (int32_t k = 0; k < kFlames; ++k) {
        if (!drawn(p->flame[k])) continue;
        // The last term steps at k = 3, 8 and 13, which breaks up the even spacing of the angles.
        const int64_t turn = 0x49F15 + int64_t{0xA903} * k - int64_t{0x618F} * ((7 + k) / 5);
        for (int l = 0; l < 3; ++l) {
            const FlameLayer& L = kLayers[l];
            const uint8_t a = s.flame_alpha[l][k];
            FxRgba colour = {L.colour.r, L.colour.g, L.colour.b, a};
            if (l == 2) {
                if (a == 0) continue;
                // The shade's colour sinks along with its alpha: 32 at half of the peak alpha
                // becomes 16.
                colour = {static_cast<uint8_t>(fx_div(L.colour.r * a, L.colour.a)),
                          static_cast<uint8_t>(fx_div(L.colour.g * a, L.colour.a)),
                          static_cast<uint8_t>(fx_div(L.colour.b * a, L.colour.a)), a};
            }
            put(h, &layers[l], s.flame[l][k], s.flame_size[l][k], colour, turn + fx_trunc(L.turn_offset), 0.0f);
        }
    }
    Sprite sparks = sprite(p->tex[kTexSpark], kBlendAdd);
    for (int32_t k = 0; k < kSparks; ++k) {
        if (!drawn(p->spark[k])) continue;
        const int64_t turn = int64_t{p->age} * kSparkSpin + int64_t{0x20A0} * k - int64_t{0x18F0} * (k / 3);
        put(h, &sparks, s.spark[k], s.spark_size[k], {kSpark.r, kSpark.g, kSpark.b, s.spark_alpha[k]}, turn,
            s.spark_size[k]);
    }
    if (drawn(p->shock)) {
        FxQuadColours q;
        fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&p->shock_centre, h->view, &c, &depth);
        const FxRgba outer = {kShockOuter.r, kShockOuter.g, kShockOuter.b, s.shock_alpha[0]};
        const FxRgba inner = {kShockInner.r, kShockInner.g, kShockInner.b, s.shock_alpha[1]};
        const DiscShape& d = s.shock;
        // Each segment reads points i and i + 1, so the outline needs one point more than it has
        // segments.
        for (int32_t i = 0; i < kFxDiscSegments; ++i) {
            const float x[4] = {d.inner_x[i], d.inner_x[i + 1], d.outer_x[i + 1], d.outer_x[i]};
            const float y[4] = {d.inner_y[i], d.inner_y[i + 1], d.outer_y[i + 1], d.outer_y[i]};
            for (int n = 0; n < 4; ++n) {
                q.v[n].colour = n < 2 ? outer : inner;
                q.v[n].x = c.x + x[n], q.v[n].y = c.y + y[n], q.v[n].z = c.z;
            }
            fx_host().prim_add(&q, fx_bucket(depth));
        }
    }
}

// Advances the counters after the draw. The arrival test comes before the flames, sparks and ring,
// so they already stop restarting in the tick in which the projectile lands.
void fly(ProjectilePart* p, const Scratch& s) {
    p->flight += kFlightStep;
    // Taken on the first call: the light begins to rise and the shock ring is centred on the
    // actor.
    if (p->flight >= 0 && p->flight_state == kWaiting) {
        p->shock_centre = p->position;
        p->light_state = kLightRising;
        p->flight_state = kFlying;
    }
    // Reached on the 17th step, at 17408. Holding the counter at kFull makes later calls come
    // through here again and settle on the same values, with the light still sent falling.
    if (p->flight > kFull) {
        p->light_state = kLightFalling;
        p->phase = kEffectPhaseFadeLast;
        p->flight = kFull;
        p->launch = p->position;
        p->flight_state = kWaiting;
        p->shock_centre = p->position;
    }
    const bool arrived = p->phase == kEffectPhaseFadeLast;
    for (int32_t k = 0; k < kFlames; ++k) {
        p->flame[k] += kFlameStep;
        // Exactly kFull is kept for one tick and not drawn. Flame 0 goes 4096, 8192, 12288, 16384,
        // then 20480 wraps to 4096 at a new spawn point.
        if (p->flame[k] <= kFull) continue;
        p->flame[k] = arrived ? kFull : p->flame[k] - kFull;
        p->flame_spawn[k] = s.current;
        p->flame_restarts[k] += 1;
    }
    for (int32_t k = 0; k < kSparks; ++k) {
        if (arrived) {
            // After arrival a spark runs out its course and rests at kFull, where it is no longer
            // drawn. One still waiting below 0 starts all the same and flies once.
            p->spark[k] = p->spark[k] + kSparkStep > kFull ? kFull : p->spark[k] + kSparkStep;
            continue;
        }
        p->spark[k] += kSparkStep;
        // The remainder is kept: spark 0 reaches 17385 on its 15th step and goes on from 1001.
        if (p->spark[k] >= kFull) p->spark[k] -= kFull, p->spark_spawn[k] = s.current;
    }
    p->shock += kShockStep;
    if (p->shock > kFull) {
        // In flight the ring starts over from 0; after arrival it rests at kFull and is not drawn.
        p->shock = arrived ? kFull : 0;
        p->flight_state = kRingRun;
    }
}

// Moves the level in steps of 0x800, so a full rise or fall takes 8 ticks. The light is set on
// every call, also at level 0, and sits at the actor's point rather than at the projectile.
void light(const EffectWorkHeader* h, ProjectilePart* p) {
    int32_t& i = p->light;
    if (p->light_state == kLightRising) {
        // Capping before the step makes 0x4000 the resting level, since 0x3800 + 0x800 gives it
        // again.
        if (i <= kFull) i = (i < 0x3800 ? i : 0x3800) + 0x800;
    } else if (p->light_state == kLightFalling && i >= 0) {
        // Tested before the subtraction, so the last step lands on 0 and not below.
        const bool out = i <= 0x800;
        i -= 0x800;
        if (out) p->light_state = kLightOff, i = 0;
    }
    fx_light_point(kFxLightSlot, kLightFlags, kLightColour, i, h->actor_point, kLight);
}

// The order matters: projectile_points gives the current position the flames and sparks spawn
// from, draws shows this tick's state, and only then do the counters move on.
void projectile_update(const EffectWorkHeader* h, ProjectilePart* p) {
    p->position = h->actor_point;
    Scratch s;
    projectile_points(h, p, &s);
    flame_points(p, &s);
    spark_points(p, &s);
    shock_points(p, &s);
    draws(h, p, s);
    p->grow = p->grow + kGrowStep > kFull ? kFull : p->grow + kGrowStep;
    // Until the phase reaches 4 the flight, flames, sparks and ring stand still; the disc's growth
    // and the age go on.
    if (p->phase >= 4) fly(p, s);
    light(h, p);
    p->age += 1;
}

// The camera and the actor's point are refreshed first, because the parts project and place with
// them. The targets are read at frame 0 alone, so the projectile does not follow a target that
// moves later.
int32_t tick(Layout* l, const FxProjectileEruptionModule& m) {
    EffectWorkHeader* h = &l->header;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    if (h->frame == 0) {
        // The projectile flies to the ground below the targets' centre.
        fx_header_target_points(h, l->eruption.target);
        h->target_point.y = 0.0f;
    }
    fx_frame_aim(h);
    const FxProjectileEruptionTimes& t = m.times;
    if (h->frame >= t.first) {
        if (l->ring.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &l->ring);
        if (l->projectile.phase <= kEffectPhaseFadeLast) projectile_update(h, &l->projectile);
    }
    if (h->frame >= t.eruption && l->eruption.phase <= kEffectPhaseFadeLast) fx_eruption_update(h, &l->eruption);
    // The phases are raised after the updates above, so a part acts on its new phase from the next
    // tick.
    if (h->frame >= t.ring_fade) fx_phase_floor(&l->ring.phase, kEffectPhaseFadeLast);
    if (h->frame >= t.launch) fx_phase_floor(&l->projectile.phase, kEffectPhaseFadeMiddle);
    if (h->frame >= t.eruption_fade) fx_phase_floor(&l->eruption.phase, kEffectPhaseFadeMiddle);
    if (h->frame == kEndFrame) {
        h->end_state = kEffectEndStateEnded;
        h->hit = 0;
        // Steps past the end frame so that a further tick would not come through this branch
        // again.
        h->frame = kEndFrame + 1;
        return kFxFinished;
    }
    return fx_frame_tick_end(h, kEnding);
}

// A start stopped by a missing texture leaves the parts after it ended rather
// than running on leftover bytes; the ticks go on with the parts it started.
int32_t start(Layout* l, const FxProjectileEruptionModule& m) {
    std::memset(&l->projectile, 0, sizeof(l->projectile));
    std::memset(&l->eruption, 0, sizeof(l->eruption));
    std::memset(&l->ring, 0, sizeof(l->ring));
    // Set before the starts below, so a part whose start is not reached is passed over by tick,
    // which runs parts up to kEffectPhaseFadeLast.
    l->eruption.phase = l->ring.phase = kEffectPhaseEnded;
    // The order counts: the eruption is tried only when the projectile has its four textures, the
    // ring only when the eruption has started too.
    if (start_projectile(&l->header, &l->projectile) && fx_eruption_start(&l->eruption)) {
        fx_gather_start(&l->ring, kRingLookD);
    }
    fx_header_start_joints(&l->header, m.joints, m.joint_count);
    return kFxGoOn;
}

}  // namespace

// A command of 0 or more starts the effect, a negative one runs a tick. Both must get the same
// work block, as the state lives there, and a start has to come before the first tick.
int32_t fx_projectile_eruption_main(void* work, int32_t command, const FxProjectileEruptionModule& m) {
    auto* l = static_cast<Layout*>(work);
    return command >= 0 ? start(l, m) : tick(l, m);
}
