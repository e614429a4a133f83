// b161: the attacker turns to its targets; streaks converge on its point 0
// from a plane across the arena while a glint and halos sit there and glowing
// rings shrink round its point 1; then stars of rays pour out of point 0 along
// the line from between points 1 and 2, a ring widens round it, and at the
// targets a screen zoom, a half-transparent black picture of the target and
// small black stars of rays show through a long hit window. At the end the
// attacker turns back.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_cross_streaks.h"
#include "port/core/src/game/fxkit/fx_glints.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_screen_zoom.h"
#include "port/core/src/game/fxkit/fx_tilt_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint32_t kWorkSize = 7640;
constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {37, 8, 47};
constexpr int32_t kTexGlowRing = 1;
constexpr FxPointBind kPoints[3] = {{0, 84}, {1, 85}, {2, 82}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 3};
// Plain bursts live 24 ticks and dark ones 18, with one new burst of each kind per tick, so each
// pool is exactly as large as its number of live bursts. A longer life needs a larger pool.
constexpr int32_t kHalos = 3, kGlints = 3, kStreaks = 100, kGlowRings = 8, kPlainBursts = 24, kDarkBursts = 18;

// The turn covers factors 0 to 40 and arrives at frame 49. The way back covers 0 to 39, and the
// end frame sets the start heading itself, which finishes the turn without rounding error.
constexpr int32_t kTurnFirst = 9, kTurnLast = 49, kTurnBackFirst = 154, kTurnBackLast = 193, kEndFrame = 194;
constexpr float kTurnSteps = 40.0f;
constexpr int32_t kStreakFirst = 19, kStreakLast = 46, kStreaksPerTick = 10;
constexpr int32_t kPlainFirst = 91, kPlainLast = 139, kRingFrame = 99, kStrikeFrame = 103;
constexpr int32_t kDarkFirst = 103, kDarkLast = 143;
constexpr int32_t kHitFirst = 103, kHitFrames = 48;
// Blur alpha starts at 0x80, so 31 steps of 4, for life 31 down to 1, bring it from 128 to 4.
constexpr uint8_t kBlurFadeLife = 31, kBlurFadeStep = 4;
// In radians kHalfTurn is a quarter of a circle and kFullTurn a whole one.
constexpr float kHalfTurn = 1.5707964f, kFullTurn = 6.2831855f;

// This bit is passed on when the quad is begun and is separate from kGlowFront, which picks the
// draw bucket.
constexpr uint8_t kGlowOnTop = 0x01;
constexpr uint8_t kGlowFollow = 0x02;
constexpr uint8_t kGlowNoFade = 0x40;
constexpr uint8_t kGlowFront = 0x80;  // every quad at bucket 1

// A textured ring band facing the camera, soft towards its middle circle.
struct GlowRing {
    uint8_t life, delay, life0, flags;
    uint32_t tex;
    FxRgba mid;
    FxRgba edge;
    int32_t segments;  // a quarter turn's, at most 9
    MonsterMask point_mask;
    uint32_t point;
    // The two bounding circles of the band. The steps are added before drawing, so a ring is never
    // shown at its starting radii.
    float radius_a, radius_b;
    float step_a, step_b;
    float u_step;
    Vec position;
};
static_assert(sizeof(GlowRing) == 60);

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxScreenZoomPoint zoom;
    FxRing halos[kHalos];
    FxGlint glints[kGlints];
    FxCrossStreak streaks[kStreaks];
    GlowRing glow_rings[kGlowRings];
    FxRayBurstNoSpin plain_bursts[kPlainBursts];
    FxRayBurst dark_bursts[kDarkBursts];
    FxTiltRing rings[2];
    FxScreenZoom blur;
    float start_heading, goal_heading, heading_step;
    FxCameraShake shake;
};
struct Layout {
    Work w;
    // Takes up what Work leaves, so the random bytes stay at the end of the block. If Work
    // outgrows the block the unsigned subtraction wraps to a huge size and the build fails.
    uint8_t spare[kWorkSize - sizeof(Work) - kFxRandomBytes];
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    Work& w = l->w;
    fx_camera_shake_save(&w.shake);
    // The zeros stand in for any query that writes nothing.
    Vec rot = {0.0f, 0.0f, 0.0f}, from = {0.0f, 0.0f, 0.0f}, to = {0.0f, 0.0f, 0.0f};
    fx_host().mask_rotation(w.head.owner, &rot);
    fx_mask_position(w.head.owner, &from);
    fx_mask_center(w.head.target, &to);
    // Read before the first turn, because both the turn and the return are computed from this
    // value and not from the live rotation.
    w.start_heading = rot.y;
    w.goal_heading = fx_atan2(to.x - from.x, to.z - from.z);
    // Moves the goal into the range from -pi/2 to 3pi/2, so that a target near the half-circle
    // mark doesn't flip sign. An angle of -2.5 becomes about 3.78; from a start of 3.1 that is a
    // small turn instead of nearly a full circle.
    if (w.goal_heading < -kHalfTurn) w.goal_heading += kFullTurn;
    // Worked out after the wrap above. A difference of 1 radian gives 0.025 a tick.
    w.heading_step = (w.goal_heading - w.start_heading) / kTurnSteps;
}

// Sets the whole rotation, so pitch and roll become zero and the heading alone remains.
void turn(const Work& w, float heading) {
    const Vec rot = {0.0f, heading, 0.0f};
    fx_host().mask_set_rotation(w.head.owner, &rot);
}

// Clears the slot, which also zeroes the position. Tick writes point 0 into both halos before the
// pool is drawn, so the order there matters.
void arm_halo(FxRing& h, uint8_t life, FxRgba band, FxRgba centre, float radius, float width, float growth) {
    std::memset(&h, 0, sizeof h);
    h.life = h.life0 = life;
    h.flags = kFxRingTintedRim | kFxRingOnTop;
    h.band = band;
    h.centre = centre;
    h.segments = 9;
    h.radius = radius;
    h.width = width;
    h.growth = growth;
}

void first_glint(Work& w) {
    if (fx_pool_take(w.glints, kGlints) == nullptr) return;
    // The glint lives in slot 1 because tick moves glints[1] by index.
    FxGlint& g = w.glints[1];
    std::memset(&g, 0, sizeof g);
    g.life = g.life0 = 14;
    g.flags = kFxGlintShrinkWidth | kFxGlintShrinkLength | kFxGlintFront;
    g.base = {0xA0, 0xA0, 0xC0, 0xC0};
    g.tip = {0x00, 0x00, 0xC0, 0x20};
    g.grow_frames = 11;
    g.width = 3.0f;
    g.length = 20.0f;
    g.length_step = 18.0f;
}

// (r % n x 200 - n x 100) / 100: the even steps from -n to n - 2.
float even_step(int32_t n) { return static_cast<float>((fx_rnd(n) * 200 - n * 100) / 100); }

// Ten streaks a tick with lives of 5 to 8 give at most about 80 at once, so the pool of 100 has
// room.
void spawn_streaks(Work& w) {
    static constexpr FxRgba kRims[4] = {{0, 0, 0x80, 0}, {0x80, 0, 0, 0}, {0, 0x80, 0, 0}, {0, 0, 0x80, 0}};
    for (int32_t i = 0; i < kStreaksPerTick; ++i) {
        FxCrossStreak* s = fx_pool_take(w.streaks, kStreaks);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        // Two random bits add 0 to 3 to the shortest life of 5.
        s->life = s->life0 = static_cast<uint8_t>((fx_rnd_byte() & 3) + 5);
        s->flags = kFxStreakNoFade;
        // Ties the streak to the attacker's point 0 by mask and index; no position is stored for
        // that end.
        s->point_mask = w.head.owner;
        s->point = 0;
        // Gives a width of 3, 5 or 7.
        s->width = even_step(3) + 6.0f;
        // The index runs 0, 1, 2, 3, 0 and so on. Entries 0 and 3 are the same blue, so ten
        // streaks come out as five blue, three red and two green.
        s->rim = kRims[i & 3];
        s->axis = {0x80, 0x80, 0x80, 0x40};
        // The heads spread over x from -180 to 178 and y from -80 to 198, in world units and not
        // relative to the attacker. They share one z plane, whose side depends on facing.
        s->head.x = even_step(180);
        s->head.y = even_step(140) + 60.0f;
        s->head.z = w.head.facing * 60.0f;
    }
}

void spawn_glow_ring(Work& w) {
    GlowRing* g = fx_pool_take(w.glow_rings, kGlowRings);
    if (g == nullptr) return;
    std::memset(g, 0, sizeof(*g));
    // Eight steps of -30 take the radii from 340 and 240 to 100 and 0 on the last draw. A longer
    // life would push radius_b below zero.
    g->life = g->life0 = 8;
    g->flags = kGlowOnTop | kGlowFollow | kGlowNoFade | kGlowFront;
    g->tex = w.tex[kTexGlowRing];
    g->mid = {0x80, 0x80, 0x80, 0x40};
    g->edge = {0x20, 0x20, 0xC0, 0x00};
    g->segments = 9;
    g->point_mask = w.head.owner;
    g->point = 1;
    g->radius_a = 340.0f;
    g->radius_b = 240.0f;
    g->step_a = -30.0f;
    g->step_b = -30.0f;
    g->u_step = 1.0f;
}

// Leaves position and rotation at zero; tick fills them in for the whole pool before it is drawn.
void spawn_plain_burst(Layout* l) {
    FxRayBurstNoSpin* b = fx_pool_take(l->w.plain_bursts, kPlainBursts);
    if (b == nullptr) return;
    std::memset(b, 0, sizeof(*b));
    b->life = b->life0 = 24;
    b->flags = kFxRaysUpward;
    b->tip = {0x00, 0x00, 0x80, 0x00};
    b->centre = {0x60, 0x60, 0x80, 0x30};
    b->rays = 25;
    // The first byte is set before the link call, which receives it with the effect's random
    // bytes.
    b->first_byte = fx_rnd_byte();
    fx_ray_burst_nospin_link(b, l->random);
    b->rise = 1.0f;
    b->xz_scale = 1.0f;
    b->reach = 40.0f;
    b->half_width = 2.0f;
}

// Black adds nothing under additive blending, so these rays use alpha blending, with the centre's
// alpha of 0x80 doing the darkening.
constexpr FxRayBurstArm kDarkRays = {.life = 18,
                                     .flags = kFxRaysCompareAlways | kFxRaysAlphaBlend,
                                     .tip = {0, 0, 0, 0},
                                     .centre = {0, 0, 0, 0x80},
                                     .rays = 12,
                                     .reach = 4.0f,
                                     .half_width = 0.2f};

void spawn_dark_burst(Layout* l) {
    Work& w = l->w;
    Vec p = {0.0f, 0.0f, 0.0f};
    // The target's position is taken once per star, so older stars stay where the target was when
    // they were spawned.
    fx_mask_position(w.head.target, &p);
    fx_ray_burst_pool_arm(w.dark_bursts, kDarkBursts, kDarkRays, l->random, p);
}

// Fills two single effects in place: the zoom at the target's position at this moment, and the
// black picture, which refers to the target by its mask.
void strike(Work& w) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_position(w.head.target, &p);
    FxScreenZoomPoint& z = w.zoom;
    z.life = z.life0 = 60;
    z.delay = 0;
    z.flags = kFxZoomPointFades;
    z.blend = 1;
    z.inset = 0.01f;
    z.centre_colour = {0x80, 0x80, 0x80, 0x80};
    z.edge_colour = {0x80, 0x80, 0x80, 0x50};
    z.centre = p;
    FxScreenZoom& b = w.blur;
    b.life = b.full_life = 64;
    b.delay = 0;
    b.flags = kFxZoomBucketTwo;
    b.layer_count = 1;
    b.blend_mode = 0;
    b.mask = w.head.target;
    b.inset = 0.01f;
    // Black at alpha 0x80. Tick lowers this alpha, so it must be set again on each strike.
    b.colour = {0, 0, 0, 0x80};
}

// One-off events by exact frame. Tick calls this before it places the halos, glint and ring, so
// something armed here gets its position in the same tick.
void events(Layout* l, int32_t frame) {
    Work& w = l->w;
    if (frame == 0) {
        arm_halo(w.halos[1], 14, {0x00, 0x00, 0xC0, 0x80}, {0xC0, 0xC0, 0xC0, 0xC0}, 10.0f, 5.0f, 6.0f);
        first_glint(w);
    }
    // A life of 160 from frame 5 carries this halo through to frame 164, past the hit window.
    if (frame == 5) arm_halo(w.halos[0], 160, {0x00, 0x00, 0xC0, 0x00}, {0xC0, 0xC0, 0xC0, 0x60}, 30.0f, 0.0f, 0.0f);
    if (frame == kStreakFirst) fx_camera_shake_arm(&w.shake, 140, 0, 0.3f, 0.0f);
    if (frame == kRingFrame) {
        // Position and rotation are left at zero here, since tick writes both from point 0 and the
        // aim.
        FxTiltRing& r = w.rings[0];
        std::memset(&r, 0, sizeof r);
        r.life = r.total = 32;
        r.flags = kFxTiltCompareAlways;
        r.colour_b = {0x00, 0x00, 0xC0, 0x00};
        r.colour_a = {0x80, 0x80, 0x80, 0x20};
        r.segments = 9;
        r.radius_a = 15.0f;
        r.growth_a = 5.0f;
    }
    if (frame == kStrikeFrame) strike(w);
}

// Steps and draws the glow rings: two bands per segment, from each bounding
// circle in to the middle one.
void glow_rings_tick(GlowRing* pool) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < kGlowRings; ++i) {
        GlowRing& g = pool[i];
        if (g.life == 0) continue;
        if (g.delay > 0) {
            --g.delay;
            continue;
        }
        --g.life;
        // Stepping comes before drawing: the first picture has radii 310 and 210.
        g.radius_a += g.step_a;
        g.radius_b += g.step_b;
        // Looked up again each tick, so the ring moves with the joint.
        if (g.flags & kGlowFollow) fx_point_query(g.point_mask, static_cast<int32_t>(g.point), &g.position);
        Mtx m;
        fx_tl_billboard(view, g.position, m);
        FxQuadTexColours q;
        fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd,
                         (g.flags & kGlowOnTop) != 0);
        FxRgba edge = g.edge, mid = g.mid;
        // An eighth of the alpha per step over the last ticks, unless kGlowNoFade is set, as it is
        // on the rings spawned here.
        if (g.life <= 7 && !(g.flags & kGlowNoFade)) {
            edge.a = static_cast<uint8_t>(g.life * (edge.a >> 3));
            mid.a = static_cast<uint8_t>(g.life * (mid.a >> 3));
        }
        q.v[0].colour = q.v[1].colour = edge;
        q.v[2].colour = q.v[3].colour = mid;
        fx_tl_prim_texture(&q, g.tex, 1, kFxWrapClamp);
        // Guards the division by n below.
        if (g.segments <= 0) continue;
        // With nine segments per quarter turn a step is 10 degrees and the full circle has 36.
        const int32_t n = g.segments < 9 ? g.segments : 9;
        auto circle = [&](float r, int32_t j) {
            const float a = fx_radians(static_cast<float>(j) * 90.0f / static_cast<float>(n));
            return Vec{r * fx_dcos(a), r * fx_dsin(a), 0.0f};
        };
        auto middle = [&](const Vec& a, const Vec& b) {
            return Vec{(a.x - b.x) * 0.5f + b.x, (a.y - b.y) * 0.5f + b.y, (a.z - b.z) * 0.5f + b.z};
        };
        for (int32_t j = 1; j <= 4 * n; ++j) {
            const float u0 = static_cast<float>(j - 1) * g.u_step, u1 = u0 + g.u_step;
            const Vec a0 = circle(g.radius_a, j - 1), a1 = circle(g.radius_a, j);
            const Vec b0 = circle(g.radius_b, j - 1), b1 = circle(g.radius_b, j);
            const Vec m0 = middle(a0, b0), m1 = middle(a1, b1);
            // Both bands list their bounding circle first and the middle circle second, which
            // matches the edge colour on vertices 0 and 1 and the middle colour on 2 and 3.
            const Vec bands[2][4] = {{a0, a1, m1, m0}, {b0, b1, m1, m0}};
            for (int k = 0; k < 2; ++k) {
                // v is 0 on circle a, 1 on circle b and 0.5 in the middle, so the two bands
                // together span the texture once.
                const float v = static_cast<float>(k);
                const float uv[4][2] = {{u0, v}, {u1, v}, {u1, 0.5f}, {u0, 0.5f}};
                for (int c = 0; c < 4; ++c) q.v[c].u = uv[c][0], q.v[c].v = uv[c][1];
                float depth = 0.0f;
                // A band that can't be placed is left out, and the rest of the ring goes on.
                if (!fx_tl_prim_place(&q, bands[k], m, &depth)) continue;
                fx_tl_prim_queue(&q, (g.flags & kGlowFront) ? 1 : fx_bucket(depth));
            }
        }
    }
}

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    // A point that gives no position stands at the origin for this tick.
    Vec p0 = {0.0f, 0.0f, 0.0f}, p1 = {0.0f, 0.0f, 0.0f}, p2 = {0.0f, 0.0f, 0.0f};
    fx_point_query(w.head.owner, 0, &p0);
    fx_point_query(w.head.owner, 1, &p1);
    fx_point_query(w.head.owner, 2, &p2);
    // The vector from the midpoint of points 1 and 2 to point 0.
    const Vec d = {p0.x - ((p1.x - p2.x) * 0.5f + p2.x), p0.y - ((p1.y - p2.y) * 0.5f + p2.y),
                   p0.z - ((p1.z - p2.z) * 0.5f + p2.z)};
    // Pitch is measured from straight up: a level d gives a quarter turn and an upright one gives
    // 0. This tilts the effects' upward axis onto d, with the yaw taken from x and z.
    const Vec aim = {fx_atan2(fx_sqrtf(d.x * d.x + d.z * d.z), d.y), fx_atan2(d.x, d.z), 0.0f};

    events(l, frame);
    if (frame == kEndFrame) {
        turn(w, w.start_heading);
        return kFxTimelineFinished;
    }
    if (frame >= kTurnFirst && frame <= kTurnLast)
        turn(w, w.start_heading + static_cast<float>(frame - kTurnFirst) * w.heading_step);
    if (frame >= kTurnBackFirst && frame <= kTurnBackLast)
        turn(w, w.goal_heading - static_cast<float>(frame - kTurnBackFirst) * w.heading_step);

    // Must come before the pool ticks, which draw at these positions.
    w.halos[0].position = w.halos[1].position = w.glints[1].position = w.rings[0].position = p0;
    w.rings[0].rotation = aim;
    if (frame >= kStreakFirst && frame <= kStreakLast) {
        spawn_streaks(w);
        // True at frames 19, 23 and so on up to 43, which makes seven rings. With a life of 8, two
        // overlap.
        if ((frame + 1) % 4 == 0) spawn_glow_ring(w);
    }
    // The test also holds at life 0, where the byte goes on falling and wraps. That value isn't
    // carried over, because strike writes the colour afresh.
    if (w.blur.life <= kBlurFadeLife) w.blur.colour.a = static_cast<uint8_t>(w.blur.colour.a - kBlurFadeStep);
    if (frame >= kPlainFirst && frame <= kPlainLast) spawn_plain_burst(l);
    // Rewrites the whole pool, so older bursts also stay on point 0 and swing with the aim.
    for (FxRayBurstNoSpin& b : w.plain_bursts) b.position = p0, b.rotation = aim;
    if (frame >= kDarkFirst && frame <= kDarkLast) spawn_dark_burst(l);
    fx_camera_shake_update(&w.shake);

    fx_ring_pool_tick(w.halos, kHalos);
    fx_glints_tick(w.glints, kGlints);
    fx_tilt_rings_tick(w.rings, 2);
    glow_rings_tick(w.glow_rings);
    fx_cross_streaks_tick(w.streaks, kStreaks);
    fx_ray_burst_nospin_tick(w.plain_bursts, kPlainBursts);
    fx_ray_burst_tint_tick(w.dark_bursts, kDarkBursts);
    fx_screen_zoom_point_tick(&w.zoom);
    fx_screen_zooms_tick(&w.blur, 1);
    // One unsigned comparison checks both ends: below 104 the difference wraps to a huge number
    // and fails. Counter values 104 to 151 pass, which are 48 ticks, and the + 1 allows for the
    // counter having been raised already.
    return static_cast<uint32_t>(w.head.frame - (kHitFirst + 1)) < static_cast<uint32_t>(kHitFrames)
               ? kFxTimelineHitThree
               : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b161_work_size = kWorkSize;

void b161_prolog() {}

void b161_epilog() { fx_timeline_light_epilog(); }

int32_t b161_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
