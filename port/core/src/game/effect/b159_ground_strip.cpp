// b159: the attacker swings a ribbon and kicks up dust twice; at the blow a
// line of ground points runs from the target away from the attacker's side,
// and along it a strip of beams, rings and blade clusters lights up outwards,
// with ray bursts, halos and rings at the target, a camera shake and an orange
// light; then sprites spray along the line for a while.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_pillar_field.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_tilt_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "port/core/src/game/fxkit/fx_timeline_layout.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Layout is asserted to be exactly this many bytes, so a field added to Work has to fit inside the
// 15736 or the build stops.
constexpr uint32_t kWorkSize = 15736;
constexpr int32_t kTextureCount = 6;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 5, 52, 8};
// Positions in Work::tex, not texture numbers. They follow the order of kTextures, so reordering
// that table means changing these as well.
constexpr int32_t kTexTrail = 0, kTexSpray = 3, kTexRingWater = 4, kTexRing = 5;
constexpr FxPointBind kPoints[2] = {{0, 30}, {1, 31}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr FxRayBurstArm kGroundRays = {.life = 19,
                                       .flags = kFxRaysUpward,
                                       .tip = {0x40, 0x00, 0x80, 0x00},
                                       .centre = {0x80, 0x80, 0x80, 0x80},
                                       .rays = 35,
                                       .rise = 0.5f,
                                       .reach = 6.0f,
                                       .half_width = 1.5f};
// The strip takes 20 rings, one at its first point and one for each of its 19 links, so kRings has
// no slack. Burst also reads line[i] once per blade cluster, so kPillars must not exceed
// kLinePoints.
constexpr int32_t kTrailPoints = 20, kSprites = 100, kHalos = 3, kTexRings = 4, kRayBursts = 8;
constexpr int32_t kLinePoints = 20, kBeams = 20, kPillars = 20, kRings = 20;
constexpr int32_t kWaterArena = 2;

// The spray window has to open after kBurstFrame, because burst fills the line points that spray
// reads.
constexpr int32_t kTrailFrame = 27, kBurstFrame = 37, kSprayFirst = 42, kSprayLast = 60, kEndFrame = 94;
constexpr int32_t kFirstDust = 21, kSecondDust = 36;  // compared with the counter after its raise
constexpr float kHalfPi = 1.5707964f;
constexpr float kLineStep = 7.0f;

constexpr uint8_t kBeamNoFade = 0x40;
constexpr uint8_t kBeamOnTop = 0x80;
constexpr int32_t kOnTopBucket = 1;
// The halo and the flash at the burst.
constexpr FxRingArm kHalo = {.life = 26,
                             .flags = kFxRingTintedRim | kFxRingOnTop,
                             .band = {0x40, 0x00, 0x80, 0x40},
                             .radius = 2.0f,
                             .width = 2.0f,
                             .growth = 0.8f};
constexpr FxRingArm kFlash = {.life = 8, .band = {0, 0, 0, 0}, .radius = 50.0f, .width = 0.0f, .growth = 0.0f};

// A glowing beam between two world points: a core line fading to the corners
// of a camera-facing square at each end.
struct Beam {
    // A life of 0 marks an idle beam. The delay runs out before life starts to fall, and life0
    // keeps the starting life so that the age can be worked out for the fade-in.
    uint8_t life, delay, life0, flags;
    float half_width;
    FxRgba edge;
    FxRgba core;
    Vec start;
    Vec end;
};
static_assert(sizeof(Beam) == 40);

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxTrailPoint trail_points[kTrailPoints];
    FxTrail trail;
    FxSprite sprites[kSprites];
    FxRing halos[kHalos];
    FxGroundRing tex_rings[kTexRings];
    FxRayBurst bursts[kRayBursts];
    Beam beams[kBeams];
    FxPillarField pillars[kPillars];
    Vec line[kLinePoints];
    FxTiltRing rings[kRings];
    FxCameraShake shake;
    FxGroundBurst dust;
};
using Layout = FxTimelineLayout<Work, kWorkSize>;
static_assert(sizeof(Layout) == kWorkSize);

// The dust gets both of its frames here and then runs by itself from tick. The camera state is
// saved now, well before burst arms the shake.
void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->w.dust, l->w.head, kFirstDust, 1, kSecondDust, 0);
    fx_camera_shake_save(&l->w.shake);
}

void arm_trail(Work& w) {
    fx_trail_arm(&w.trail, w.trail_points, kTrailPoints, w.tex[kTexTrail], w.head.owner,
                 {.life = 30, .colour_a = {0x50, 0x50, 0x80, 0x60}, .colour_b = {0x40, 0x10, 0x80, 0x40}});
}

// The aim point on the ground, the direction from it to the target's bounds
// and a step of `length` that way; false when there is no target.
bool ground_line(const Work& w, float length, Vec* c, float* heading, Vec* step) {
    // Both callers give up on false, so without a target neither the strip nor the spray appears.
    if (w.head.target == 0) return false;
    *c = {0.0f, 0.0f, 0.0f};
    // The result starts at the origin and p starts as a copy of it, so a position query that
    // writes nothing gives two zero differences instead of stray values.
    fx_mask_center(w.head.target, c);
    Vec p = *c;
    fx_mask_position(w.head.target, &p);
    *heading = fx_atan2(p.x - c->x, p.z - c->z);
    // A quarter turn of pitch lays the upright vector flat and the yaw swings it to the heading.
    // With heading 0 and length 7, (0, 7, 0) becomes about (0, 0, 7). The step's length therefore
    // doesn't depend on how far apart the two target positions are.
    const Vec turn = {kHalfPi, *heading, 0.0f};
    Mtx m;
    mtx_euler_rotation(m, &turn);
    const Vec up = {0.0f, length, 0.0f};
    mtx_mult_vec(m, &up, step);
    return true;
}

// Note the colour order, b before a. Clearing the slot leaves delay, radius_b, growth_b and
// rotation at zero, and a full pool drops the ring silently.
void ring_spawn(Work& w, uint8_t life, FxRgba b, FxRgba a, int32_t segments, float radius, float growth,
                const Vec& p) {
    FxTiltRing* r = fx_pool_take(w.rings, kRings);
    if (r == nullptr) return;
    std::memset(r, 0, sizeof(*r));
    r->life = r->total = life;
    r->colour_b = b;
    r->colour_a = a;
    r->segments = segments;
    r->radius_a = radius;
    r->growth_a = growth;
    r->position = p;
}

void tex_rings_spawn(Work& w, const Vec& c) {
    // The low byte of the dust's kind picks between the two looks, so the dust must have been
    // started before this runs. It changes the texture, colours, starting radius and texture step,
    // while timing and growth stay the same.
    const bool water = static_cast<int32_t>(w.dust.kind & 0xFF) == kWaterArena;
    for (int32_t r = 0; r < 3; ++r) {
        FxGroundRing* g = fx_pool_take(w.tex_rings, kTexRings);
        if (g == nullptr) continue;
        std::memset(g, 0, sizeof(*g));
        g->life = g->total = 24;
        // The three rings start 0, 3 and 6 ticks apart and are turned by 0, 0.13 and 0.26 radians,
        // so their segments don't line up.
        g->delay = static_cast<uint8_t>(3 * r);
        g->texture = w.tex[water ? kTexRingWater : kTexRing];
        g->colour_b = water ? FxRgba{0x20, 0x20, 0x20, 0x00} : FxRgba{0x30, 0x30, 0x30, 0x00};
        g->colour_a = water ? FxRgba{0x60, 0x60, 0x60, 0x40} : FxRgba{0x80, 0x80, 0x80, 0x50};
        g->segments = 9;
        g->radius_a = water ? 4.0f : 3.0f;
        g->growth_a = 2.0f;
        g->growth_b = 1.5f;
        g->u_step = water ? 0.5f : 2.0f;
        g->position = {c.x, 0.5f, c.z};
        g->turn.y = 0.13f * static_cast<float>(r);
    }
}

// Lays out the line first, since the rings, beams and blade clusters below copy their positions
// from it. Tick calls this before the pool ticks, so what is armed here is stepped in the same
// tick.
void burst(Layout* l) {
    Work& w = l->w;
    Vec c, v;
    float heading = 0.0f;
    if (!ground_line(w, kLineStep, &c, &heading, &v)) return;
    c.y = 0.1f;
    for (int32_t i = 0; i < kLinePoints; ++i) {
        const float fi = static_cast<float>(i);
        // fx_rnd(6) gives 0 to 5, so the jitter is one of -6, -4, -2, 0, 2 or 4 units along x. A
        // draw of 4 gives (800 - 600) / 100 = 2.
        const float jitter = static_cast<float>(fx_rnd(6) * 200 - 600) / 100.0f;
        // Point i lies i steps of 7 units from the aim point, which puts the last one 133 units
        // out before jitter. The fixed height lifts the line just off the ground.
        w.line[i] = {c.x + jitter + fi * v.x, 0.05f, c.z + fi * v.z};
    }
    ring_spawn(w, 32, {0xC0, 0xC0, 0xC0, 0xC0}, {0xC0, 0x50, 0x00, 0x00}, 9, 8.0f, 0.6f, w.line[0]);
    tex_rings_spawn(w, c);
    // Twenty points make 19 links, and the bound keeps line[u + 1] inside the array.
    for (int32_t u = 0; u + 1 < kLinePoints; ++u) {
        if (Beam* b = fx_pool_take(w.beams, kBeams)) {
            // Delay and life add up to 32 + u ticks. Link 5 waits 2 and lives 35, link 18 waits 9
            // and lives 41, so the strip lights up outwards and also goes out from the target's
            // end. The beam isn't cleared first, so a new field in Beam needs a value here.
            b->life = b->life0 = static_cast<uint8_t>(32 + u - (u >> 1));
            b->delay = static_cast<uint8_t>(u >> 1);
            // This value sets neither kBeamNoFade nor kBeamOnTop, so these beams fade at both ends
            // of their life and are sorted by depth.
            b->flags = 1;
            b->half_width = 5.0f;
            b->edge = {0x80, 0x40, 0x10, 0x00};
            b->core = {0xC0, 0x80, 0x80, 0x50};
            b->start = w.line[u];
            b->end = w.line[u + 1];
        }
        // The ring at the far end of a link has no delay; its life of 32 + u equals the beam's
        // delay plus life.
        ring_spawn(w, static_cast<uint8_t>(32 + u), {0xC0, 0x60, 0x30, 0x48}, {0xC0, 0x60, 0x30, 0x00}, 4, 9.0f,
                   0.0f, w.line[u + 1]);
    }
    for (int32_t i = 0; i < kPillars; ++i) {
        FxPillarField* f = fx_pool_take(w.pillars, kPillars);
        if (f == nullptr) continue;
        std::memset(f, 0, sizeof(*f));
        f->life = f->life0 = 32;
        // One more tick of delay per point sends the clusters outwards at 7 units a tick.
        f->delay = static_cast<uint8_t>(i);
        f->blades = 25;
        f->seed = fx_rnd_byte();
        f->cell = 10;
        // The seed, blade count and cell are set before this call so that it receives a filled-in
        // field along with the effect's random bytes.
        fx_pillar_field_link(f, l->random);
        f->height = 12.0f;
        f->spread = 4.5f;
        f->half_width = 1.5f;
        f->colour = {0x80, 0x60, 0x30, 0x20};
        f->position = w.line[i];
        // The pitch is 33 degrees in radians, and the yaw is the heading of the line.
        f->rotation = {0.57595867f, heading, 0.0f};
    }
    const Vec at = {c.x, 0.1f, c.z};
    // Six stars at the same spot start two ticks apart, with delays 0 to 10. The spin below is 0.5
    // to 1.49 degrees: a draw of 75 gives 25 / 100 + 1 = 1.25. If no slot is free, that draw isn't
    // made.
    for (int32_t k = 0; k < 6; ++k) {
        FxRayBurstArm arm = kGroundRays;
        arm.delay = static_cast<uint8_t>(2 * k);
        // Each star turns at its own random rate, drawn after its first byte.
        if (FxRayBurst* r = fx_ray_burst_pool_arm(w.bursts, kRayBursts, arm, l->random, at))
            r->spin.y = fx_radians(static_cast<float>(fx_rnd(100) - 50) / 100.0f + 1.0f);
    }
    fx_ring_clear_arm(&w.halos[0], kHalo, at);
    fx_ring_pool_arm(&w.halos[1], 2, kFlash, at);  // the first free of the other two
    fx_camera_shake_arm(&w.shake, 12, 0, 14.0f, 0.7f);
    fx_point_light_arm(&l->light, 32, 0, 0, {0xFF, 0xC0, 0x70, 0xFF}, 3.5f, {c.x, 15.0f, c.z});
}

// Drops the low four bits, then takes an unsigned remainder, so the result lies in 0 to n - 1 and
// n must be above zero. For r = 0x123 and n = 90 it gives 18.
int32_t pair(uint32_t r, int32_t n) { return static_cast<int32_t>((r >> 4) % static_cast<uint32_t>(n)); }

void spray(Work& w) {
    Vec c, s1;
    float heading = 0.0f;
    // A length of 1 makes the step a unit direction, which serves below as the sprites' base
    // velocity.
    if (!ground_line(w, 1.0f, &c, &heading, &s1)) return;
    // Every second point gives ten sprites a tick, or 190 requests over the 19 spray ticks against
    // a pool of 100. Requests that find no slot are skipped and draw no random numbers.
    for (int32_t k = 0; k < kLinePoints; k += 2) {
        FxSprite* s = fx_pool_take(w.sprites, kSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        // The draws sit in separate declarators so that their order is fixed. The fifth feeds z
        // and the sixth feeds y, so moving the calls into the velocity below would change which
        // number goes where.
        const uint32_t r1 = fx_rand(), r2 = fx_rand(), r3 = fx_rand();
        const uint32_t r4 = fx_rand(), r5 = fx_rand(), r6 = fx_rand();
        // The upper half of the low byte adds 0 to 15, for a life of 24 to 39. A low byte of 0x9C
        // gives 9 + 24 = 33.
        s->life = s->life0 = static_cast<uint8_t>(((r1 & 0xFF) >> 4) + 24);
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = w.tex[kTexSpray];
        s->colour = {0x80, 0x80, 0x80, 0x80};
        s->blend = 1;
        s->size = 2.0f;
        s->growth = -0.03f;
        // pair(r, 2) is 0 or 1, so the offset on each of these two axes is -2 or 0.
        s->position = {w.line[k].x + static_cast<float>(pair(r2, 2) * 2 - 2), w.line[k].y,
                       w.line[k].z + static_cast<float>(pair(r3, 2) * 2 - 2)};
        // The sideways spread is -0.45 to 0.44 on top of the unit direction. The upward speed
        // stays between 0.4 and 1.59, so a sprite starts by rising.
        s->velocity = {s1.x + static_cast<float>(pair(r4, 90) - 45) / 100.0f,
                       static_cast<float>(pair(r6, 120) - 60) / 100.0f + 1.0f,
                       s1.z + static_cast<float>(pair(r5, 90) - 45) / 100.0f};
    }
}

// One end of a beam: its camera-facing square's corners in camera space, the
// centre and the mean depth.
struct BeamEnd {
    Vec corner[4];
    Vec centre;
    float depth;
};

BeamEnd beam_end(const FxTimelineView& view, const Vec& at, float w) {
    Mtx m;
    fx_tl_billboard(view, at, m);
    const Vec square[4] = {{-w, -w, 0.0f}, {w, -w, 0.0f}, {w, w, 0.0f}, {-w, w, 0.0f}};
    FxQuadColours carrier;
    // This quad is never queued. It is filled in only so that fx_tl_prim_place transforms the
    // square and its vertices can be read back.
    fx_tl_prim_begin(&carrier, sizeof carrier, kFxQuadColoursTag, kFxQuadColoursProgram, kFxBlendAdd, true);
    BeamEnd e;
    e.depth = 0.0f;
    fx_tl_prim_place(&carrier, square, m, &e.depth);
    for (int i = 0; i < 4; ++i) e.corner[i] = {carrier.v[i].x, carrier.v[i].y, carrier.v[i].z};
    // Corners 0 and 1 differ in x, 1 and 2 in y. The square faces the camera, so one corner's z
    // serves for the centre.
    e.centre = {(e.corner[0].x + e.corner[1].x) / 2.0f, (e.corner[1].y + e.corner[2].y) / 2.0f, e.corner[0].z};
    return e;
}

void beams_tick(Work& w) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (Beam& b : w.beams) {
        if (b.life == 0) continue;
        if (b.delay > 0) {
            --b.delay;
            continue;
        }
        // Life falls before the drawing, so the last pass runs at life 0, where the fade makes the
        // alpha zero.
        --b.life;
        const BeamEnd s = beam_end(view, b.start, b.half_width);
        const BeamEnd e = beam_end(view, b.end, b.half_width);
        FxRgba core = b.core, edge = b.edge;
        if (!(b.flags & kBeamNoFade)) {
            // Fades out over the last eight steps. A core alpha of 0x50 has an eighth of 10, so
            // life 7 gives 70 and life 1 gives 10.
            if (b.life < 8) {
                core.a = static_cast<uint8_t>(b.life * (core.a >> 3));
                edge.a = static_cast<uint8_t>(b.life * (edge.a >> 3));
            }
            // Fades in the same way: age is 1 on the first drawn tick and full alpha returns at 8.
            // This overwrites the fade-out, which doesn't matter while lives are 32 or more.
            const int32_t age = b.life0 - b.life;
            if (age < 8) {
                core.a = static_cast<uint8_t>(age * (b.core.a >> 3));
                edge.a = static_cast<uint8_t>(age * (b.edge.a >> 3));
            }
        }
        // All four fins share one bucket, taken from the depth of the beam's end point.
        const int32_t bucket = (b.flags & kBeamOnTop) ? kOnTopBucket : fx_bucket(e.depth);
        // The fins run from the core line to the left, right, top and bottom side midpoints of the
        // squares. Each pair lists the beam's end before its start, so the quad below goes round
        // its outline instead of crossing itself.
        const Vec fins[4][2] = {
            {{e.corner[0].x, e.centre.y, e.centre.z}, {s.corner[0].x, s.centre.y, s.centre.z}},
            {{e.corner[1].x, e.centre.y, e.centre.z}, {s.corner[1].x, s.centre.y, s.centre.z}},
            {{e.centre.x, e.corner[2].y, e.centre.z}, {s.centre.x, s.corner[2].y, s.centre.z}},
            {{e.centre.x, e.corner[0].y, e.centre.z}, {s.centre.x, s.corner[0].y, s.centre.z}},
        };
        FxQuadColours q;
        fx_tl_prim_begin(&q, sizeof q, kFxQuadColoursTag, kFxQuadColoursProgram, kFxBlendAdd, true);
        // Vertices 0 and 1 lie on the core line and 2 and 3 on the outer side. These colours hold
        // for the four fins, and only positions change in the loop.
        q.v[0].colour = q.v[1].colour = core;
        q.v[2].colour = q.v[3].colour = edge;
        for (const auto& fin : fins) {
            const Vec v[4] = {s.centre, e.centre, fin[0], fin[1]};
            for (int i = 0; i < 4; ++i) q.v[i].x = v[i].x, q.v[i].y = v[i].y, q.v[i].z = v[i].z;
            fx_tl_prim_queue(&q, bucket);
        }
    }
}

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    // Returns before any update, so nothing is stepped or drawn on the end tick.
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kTrailFrame) arm_trail(w);
    if (frame == kBurstFrame) burst(l);
    if (frame >= kSprayFirst && frame <= kSprayLast) spray(w);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_camera_shake_update(&w.shake);
    // The dust compares its frames with the raised counter, hence the + 1: its frame 21 comes up
    // when frame is 20.
    fx_ground_burst_tick(&w.dust, frame + 1, FxEaseAngle::degrees_of_life);
    fx_sprite_pool_tick(w.sprites, kSprites);
    fx_ring_pool_tick(w.halos, kHalos);
    fx_ray_burst_tick(w.bursts, kRayBursts);
    fx_pillar_field_tick(w.pillars, kPillars);
    beams_tick(w);
    fx_tilt_rings_tick(w.rings, kRings);
    fx_trail_tick(&w.trail, 1, FxSplineSum::linear_term_first);
    fx_ground_rings_tick(w.tex_rings, kTexRings);
    // The hit is reported for this one tick, whether or not burst found a target.
    return frame == kBurstFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

// A const at namespace scope is private to its source file by default; extern makes it visible to
// the rest of the program.
extern const uint32_t b159_work_size = kWorkSize;

void b159_prolog() {}

void b159_epilog() { fx_timeline_light_epilog(); }

int32_t b159_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
