// z175: the attacker turns to its targets as dust rises round it; sparks spray
// from five of its points in turn, four textured cones grow on one point aimed
// at another, a halo sits on the first and streaks converge on it, a ring
// opens there; then at the targets a flash, a turning ray star, a halo,
// sprites, forty tumbling black chips and six fountains that spray spinning
// squares as they fly up and fall, with a hard camera shake. The attacker
// turns back before the end.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_cone_bands.h"
#include "port/core/src/game/fxkit/fx_cross_streaks.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spark_lines.h"
#include "port/core/src/game/fxkit/fx_spin_quads.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_tilt_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint32_t kWorkSize = 14488;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {7, 2, 18, 56};
constexpr int32_t kTexCone = 0, kTexSprite = 2;
constexpr FxPointBind kPoints[5] = {{0, 74}, {1, 77}, {2, 79}, {3, 20}, {4, 34}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 5};
// The pools cover the peaks. Sparks come ten to a point with lives of 10 to 17, so at one life a
// tick up to 30 are alive on frames 55 and 65. Spin quads come 18 at a time on at most nine
// frames, 162 altogether.
constexpr int32_t kHalos = 3, kCones = 4, kSparks = 30, kStreaks = 50, kChips = 40, kSprites = 8, kSpinQuads = 168;
constexpr int32_t kFountains = 8, kFountainsUsed = 6;
constexpr int32_t kSpinTexture = 58;

// The turn covers 41 frames but 40 steps: frame 9 writes the start heading itself and frame 49
// writes start plus 40 steps, which is the goal. Change kTurnSteps together with these two.
constexpr int32_t kTurnFirst = 9, kTurnLast = 49, kTurnBackFrame = 119, kEndFrame = 152;
constexpr float kTurnSteps = 40.0f;
// With a life of 65 from frame 54, one lost a tick, the cones run out on frame 118. The first halo
// stops following its point on that same frame, so the turn back on 119 does not drag it along.
constexpr int32_t kConeFrame = 54, kFollowLast = 118, kStreakFirst = 69, kStreakLast = 90;
constexpr int32_t kRingFrame = 100, kFlashFrame = 104, kStrikeFrame = 105, kFountainLast = 121;
// Six streaks a tick with a life of 8 make 48 alive at once when a tick costs one life, just under
// the pool of 50.
constexpr int32_t kStreaksPerTick = 6, kSparksPerPoint = 10;
constexpr int32_t kDustFrame = 13, kDustRing = 2;
constexpr float kAimHeight = 13.0f;
// Radians: the first is 90 degrees, the second 360.
constexpr float kHalfTurn = 1.5707964f, kFullTurn = 6.2831855f;

// A flat black chip that tumbles and shrinks with its life.
struct Chip {
    // A life of zero marks a free slot. delay runs out before life starts to fall, and life0 keeps
    // the starting life so that the size can shrink in proportion.
    uint8_t life, delay, life0;
    // Degrees added per tick about x, y and z; chips_tick converts them to radians.
    uint8_t spin_deg[3];
    uint8_t shape;  // 0 triangle, 1 its mirror, 2 square, 3 two-to-one; above, nothing
    uint8_t pad;
    float size;
    float gravity;
    Vec position;
    Vec velocity;
    Vec rotation;
};
static_assert(sizeof(Chip) == 52);

// One cast's state: start sets up the headings, dust and shake, events arms the pools at set
// frames, and tick then moves and draws them.
struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxRing halos[kHalos];
    FxRayBurst burst;
    FxConeBand cones[kCones];
    FxSparkLine sparks[kSparks];
    FxCrossStreak streaks[kStreaks];
    FxTiltRing rings[2];
    Chip chips[kChips];
    FxSprite sprites[kSprites];
    FxSpinQuad spin_quads[kSpinQuads];
    Vec fountain_pos[kFountains];
    Vec fountain_vel[kFountains];
    float start_heading, goal_heading, heading_step;
    FxCameraShake shake;
    FxGroundBurstSmall dust;
};
struct Layout {
    Work w;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

// (r % n x 200 - n x 100) / 100: the even steps from -n to n - 2.
float even_step(int32_t n) { return static_cast<float>((fx_rnd(n) * 200 - n * 100) / 100); }

Vec point_of(const Work& w, int32_t point) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_point_query(w.head.owner, point, &p);
    return p;
}

// The targets' aim point at the height of the strike.
Vec aim_point(const Work& w) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w.head.target, &c);
    // The targets' own height is dropped: the flash and the strike both sit at 13, while x and z
    // follow the centre.
    c.y = kAimHeight;
    return c;
}

void start(Layout* l) {
    // Keep this first: the lines below read owner, facing and target from the head.
    fx_timeline_start(l, kDesc);
    Work& w = l->w;
    FxGroundBurstSmall& d = w.dust;
    d.kind = static_cast<uint32_t>(fx_arena());
    d.mask = w.head.owner;
    d.facing = w.head.facing;
    d.trigger_frame[0] = kDustFrame;
    d.style[0] = kDustRing;
    Vec rot = {0.0f, 0.0f, 0.0f}, from = {0.0f, 0.0f, 0.0f}, to = {0.0f, 0.0f, 0.0f};
    fx_host().mask_rotation(w.head.owner, &rot);
    fx_mask_position(w.head.owner, &from);
    fx_mask_center(w.head.target, &to);
    w.start_heading = rot.y;
    // x comes before z, so heading 0 looks along +z and a target straight along +x gives 90
    // degrees.
    w.goal_heading = fx_atan2(to.x - from.x, to.z - from.z);
    // Moves the goal from the range -180 to 180 degrees into -90 to 270, which spares a long turn
    // when the attacker faces near 180. From 3.14 to a raw goal of -3.0 would be -6.14 radians;
    // with the goal at 3.28 it is 0.14.
    if (w.goal_heading < -kHalfTurn) w.goal_heading += kFullTurn;
    w.heading_step = (w.goal_heading - w.start_heading) / kTurnSteps;
    fx_camera_shake_save(&w.shake);
}

// Writes the x and z rotations as zero and sets the heading alone, on the way out as on the turn
// back.
void turn(const Work& w, float heading) {
    const Vec rot = {0.0f, heading, 0.0f};
    fx_host().mask_set_rotation(w.head.owner, &rot);
}

void sparks_at(Work& w, const Vec& p) {
    for (int32_t i = 0; i < kSparksPerPoint; ++i) {
        FxSparkLine* s = fx_pool_take(w.sparks, kSparks);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->life = s->life0 = static_cast<uint8_t>((fx_rnd_byte() & 7) + 10);
        s->flags = kFxSparkBounce;
        s->line_width = 15;
        s->gravity = 9;
        s->position = p;
        s->velocity.x = fx_rnd_spread(150, 0.0f);
        s->velocity.y = fx_rnd_spread(150, 0.8f);
        s->velocity.z = fx_rnd_spread(150, 0.0f);
    }
}

void arm_halo(FxRing* h, uint8_t life, uint8_t flags, FxRgba band, FxRgba centre, float radius, float growth,
              const Vec& p) {
    // Callers pass fx_pool_take's result straight in, so a full pool ends here without a halo.
    if (h == nullptr) return;
    std::memset(h, 0, sizeof(*h));
    h->life = h->life0 = life;
    h->flags = flags;
    h->band = band;
    h->centre = centre;
    h->segments = 9;
    h->radius = radius;
    h->growth = growth;
    h->position = p;
}

void cones(Work& w) {
    struct Shape {
        float bottom, top, height, scroll;
    };
    // From tall and narrow to short and wide: the first closes to 0.2 at the top over a height of
    // 12, the last opens to 2 over a height of 6, and the four share the same two points.
    constexpr Shape kShapes[kCones] = {{1.0f, 0.2f, 12.0f, 0.2f}, {1.0f, 1.0f, 10.0f, 0.2f},
                                       {1.0f, 1.8f, 8.0f, 0.1f}, {1.0f, 2.0f, 6.0f, 0.1f}};
    for (const Shape& s : kShapes) {
        FxConeBand* c = fx_pool_take(w.cones, kCones);
        if (c == nullptr) continue;
        std::memset(c, 0, sizeof(*c));
        c->life = c->life0 = 65;
        c->flags = kFxConeEnvelope;
        c->texture = w.tex[kTexCone];
        c->segments = 4;
        c->point_a = 1;
        c->point_b = 0;
        c->mask = w.head.owner;
        c->radius_a = s.bottom;
        c->radius_b = s.top;
        c->height = s.height;
        c->scroll = s.scroll;
        c->colour_b = {0x80, 0x80, 0x80, 0x80};
    }
}

void streaks(Work& w, const Vec& p0) {
    for (int32_t i = 0; i < kStreaksPerTick; ++i) {
        FxCrossStreak* s = fx_pool_take(w.streaks, kStreaks);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->life = s->life0 = 8;
        s->flags = kFxStreakLongTail | kFxStreakNoFade;
        s->point_mask = w.head.owner;
        s->width = 0.5f;
        s->rim = {0xC0, 0x40, 0x00, 0x00};
        s->axis = {0xC0, 0x60, 0x40, 0x40};
        // An axis gets 2r - 40 for a draw r from 0 to 39, so -40 to 38. The draws run z, x, y;
        // another order would give the axes different values from the same random sequence.
        const float z = even_step(40), x = even_step(40), y = even_step(40);
        s->head = {p0.x + x, p0.y + y, p0.z + z};
    }
}

void ring(Work& w) {
    FxTiltRing* r = fx_pool_take(w.rings, 2);
    if (r == nullptr) return;
    const Vec p0 = point_of(w, 0), p1 = point_of(w, 1);
    const Vec d = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    std::memset(r, 0, sizeof(*r));
    r->life = r->total = 16;
    r->flags = kFxTiltCompareAlways;
    r->colour_b = {0xA0, 0x20, 0x00, 0x00};
    r->colour_a = {0x80, 0x80, 0x80, 0x50};
    r->segments = 9;
    r->radius_a = 5.0f;
    r->radius_b = 3.0f;
    r->growth_a = 2.5f;
    r->growth_b = 1.5f;
    r->position = p0;
    // Turns the ring to face along d. The first angle is how far d leans from straight up, the
    // second is its heading: d = (0, 0, 5) gives 90 degrees and 0, d = (0, 5, 0) gives 0 and 0.
    r->rotation = {fx_atan2(fx_sqrtf(d.x * d.x + d.z * d.z), d.y), fx_atan2(d.x, d.z), 0.0f};
}

void strike_sprites(Work& w, const Vec& c) {
    for (int32_t i = 0; i < kSprites; ++i) {
        FxSprite& s = w.sprites[i];
        std::memset(&s, 0, sizeof s);
        s.life = s.life0 = 32;
        s.delay = static_cast<uint8_t>(fx_rnd_byte() & 3);
        s.flags = static_cast<uint8_t>(fx_rand() & 0x30);
        s.texture = w.tex[kTexSprite];
        s.colour = {0xC0, 0x60, 0x10, 0xC0};
        s.blend = 1;
        s.size = 2.0f;
        s.growth = i == 0 ? 1.0f : 0.7f;
        s.gravity = -0.01f;
        s.position = c;
        constexpr float kOffsets[kSprites][3] = {{0, 0, 0},  {0, 0, 0},  {0, 5, 0},  {0, -5, 0},
                                                 {5, 0, 0},  {-5, 0, 0}, {0, 0, -5}, {0, 0, -5}};
        s.position.x += kOffsets[i][0], s.position.y += kOffsets[i][1], s.position.z += kOffsets[i][2];
        s.velocity.x = fx_rnd_spread(100, 0.0f);
        s.velocity.y = fx_rnd_spread(100, 0.5f);
        s.velocity.z = fx_rnd_spread(100, 0.0f);
    }
}

// These are the rays of the star at the targets, in spite of the name: strike arms them, and the
// fountains do not use them. The spin of 0.017453292 is one degree about y.
constexpr FxRayBurstArm kFountainRays = {.life = 36,
                                         .flags = kFxRaysCompareAlways,
                                         .tip = {0x80, 0x80, 0x00, 0x00},
                                         .centre = {0x80, 0x80, 0x80, 0x20},
                                         .rays = 120,
                                         .reach = 2.5f,
                                         .half_width = 1.0f,
                                         .spin = {0.0f, 0.017453292f, 0.0f}};

// Runs once, on frame 105, from events. tick calls fountains later in that same frame, so the
// fountain positions have to be set here before their first step.
void strike(Layout* l) {
    Work& w = l->w;
    const Vec c = aim_point(w);
    strike_sprites(w, c);
    // Four units along each of six directions a sixth of a turn apart, as the table stores them.
    constexpr float kDirections[kFountains][2] = {
        {4.0f, 0.0f},         {1.9999999f, 3.4641018f},  {-2.0000002f, 3.4641016f}, {-4.0f, -0.00000035f},
        {-1.9999996f, -3.4641018f}, {2.0000014f, -3.4641008f}, {4.0f, 0.0000007f}, {1.9999985f, 3.4641025f}};
    // The last two entries repeat the first two directions and fountains does not move them, but
    // they still use up a random draw each, so dropping them would change the chips that follow.
    for (int32_t k = 0; k < kFountains; ++k) {
        w.fountain_pos[k] = c;
        // A fountain that starts with a vertical speed of 4 loses 0.4 a tick: it peaks 18 units up
        // after nine ticks and is 6.8 above its start after the 17th and last. Sideways it has
        // gone 68 by then.
        w.fountain_vel[k] = {kDirections[k][0], fx_rnd_spread(250, 4.0f), kDirections[k][1]};
    }
    for (int32_t i = 0; i < kChips; ++i) {
        Chip* ch = fx_pool_take(w.chips, kChips);
        if (ch == nullptr) continue;
        std::memset(ch, 0, sizeof(*ch));
        ch->life = ch->life0 = 42;
        // Staggers the start by 0 to 7 ticks. A chip that waits 7 first moves on frame 112 and
        // still has 2 of its 42 life left after frame 151, when the effect stops.
        ch->delay = static_cast<uint8_t>(fx_rnd_byte() & 7);
        for (uint8_t& spin : ch->spin_deg) spin = static_cast<uint8_t>(fx_rnd_byte() & 31);
        ch->size = 3.4f;
        ch->shape = static_cast<uint8_t>(fx_rnd_byte() & 3);
        ch->gravity = -0.06f;
        ch->position = c;
        ch->velocity.x = fx_rnd_spread(260, 0.0f);
        ch->velocity.y = fx_rnd_spread(180, 1.4f);
        ch->velocity.z = fx_rnd_spread(260, 0.0f);
    }
    fx_ray_burst_arm(&w.burst, kFountainRays, l->random, c);
    arm_halo(fx_pool_take(w.halos, kHalos), 38, kFxRingTintedRim | kFxRingOnTop, {0x90, 0x40, 0x00, 0x00},
             {0x90, 0x80, 0x80, 0x80}, 5.0f, 0.5f, c);
    fx_camera_shake_arm(&w.shake, 24, 0, 18.0f, 0.7f);
}

void spin_quad(Work& w, const Vec& at, uint8_t life, uint8_t flags) {
    FxSpinQuad* s = fx_pool_take(w.spin_quads, kSpinQuads);
    if (s == nullptr) return;
    std::memset(s, 0, sizeof(*s));
    s->life = s->life0 = life;
    s->flags = flags;
    s->radius = 2.8f;
    s->radius_step = 0.45f;
    s->angle = even_step(90) + 90.0f;
    s->angle_step = fx_rnd_spread(250, 0.0f);
    s->position.x = at.x + fx_rnd_spread(650, 0.0f);
    s->position.y = at.y + fx_rnd_spread(650, 0.0f);
    s->position.z = at.z + fx_rnd_spread(650, 0.0f);
}

void fountains(Work& w, bool spray) {
    for (int32_t k = 0; k < kFountainsUsed; ++k) {
        Vec& p = w.fountain_pos[k];
        Vec& v = w.fountain_vel[k];
        // Speed changes before position, and both change on every call; the spray alone is limited
        // to alternate frames.
        v.y -= 0.4f;
        p.x += v.x, p.y += v.y, p.z += v.z;
        if (!spray) continue;
        spin_quad(w, p, 26, 0);
        spin_quad(w, p, 26, 0);
        spin_quad(w, p, 30, kFxSpinSubtract);
    }
}

// A colour word then four positions.
struct QuadOneColour {
    GfxPrim head;
    FxRgba colour;
    Vec v[4];
    uint16_t blend;
    uint16_t pad;
};
static_assert(sizeof(QuadOneColour) == 72);
constexpr uint32_t kQuadOneColourTag = 0x00006348;
constexpr uint64_t kQuadOneColourProgram = 0x9999B;
constexpr int32_t kBlendAlpha = 0;

void chip_corners(const Chip& c, float s, Vec out[4]) {
    const float h = s * 0.5f;
    switch (c.shape) {
        case 0:
            out[0] = {0.0f, s, 0.0f}, out[1] = {0.0f, s, 0.0f};
            out[2] = {0.8f * s, -0.6f * s, 0.0f}, out[3] = {-0.8f * s, -0.6f * s, 0.0f};
            return;
        case 1:  // the triangle mirrored
            // Smaller than shape 0 as well: with s = 2 it is 2 high and 2 wide, against 3.2 by
            // 3.2.
            out[0] = {0.0f, -h, 0.0f}, out[1] = {0.0f, -h, 0.0f};
            out[2] = {h, h, 0.0f}, out[3] = {-h, h, 0.0f};
            return;
        case 2:
            out[0] = {-h, -h, 0.0f}, out[1] = {h, -h, 0.0f}, out[2] = {h, h, 0.0f}, out[3] = {-h, h, 0.0f};
            return;
        case 3:
            out[0] = {-s, -h, 0.0f}, out[1] = {s, -h, 0.0f}, out[2] = {s, h, 0.0f}, out[3] = {-s, h, 0.0f};
            return;
        default:
            for (int i = 0; i < 4; ++i) out[i] = {0.0f, 0.0f, 0.0f};
    }
}

void chips_tick(Chip* pool) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < kChips; ++i) {
        Chip& c = pool[i];
        if (c.life == 0) continue;
        if (c.delay > 0) {
            --c.delay;
            continue;
        }
        // Life falls before the chip is drawn: a chip of size 3.4 first shows at 3.4 / 42 x 41,
        // about 3.32, is 1.7 at half its life and has no size on its last tick.
        --c.life;
        c.velocity.y += c.gravity;
        c.position.x += c.velocity.x, c.position.y += c.velocity.y, c.position.z += c.velocity.z;
        c.rotation.x += fx_radians(c.spin_deg[0]);
        c.rotation.y += fx_radians(c.spin_deg[1]);
        c.rotation.z += fx_radians(c.spin_deg[2]);
        Mtx m;
        fx_tl_euler(view, c.rotation, c.position, m);
        QuadOneColour q;
        fx_tl_prim_begin(&q, sizeof q, kQuadOneColourTag, kQuadOneColourProgram, kBlendAlpha, true);
        q.colour = {0x00, 0x00, 0x00, 0x80};
        // A zero life0 comes only from leftover bytes: such a chip has no size.
        const float s = c.life0 == 0 ? 0.0f : c.size / c.life0 * c.life;
        Vec corners[4];
        chip_corners(c, s, corners);
        float depth = 0.0f;
        // A chip that cannot be placed is left out of this frame, but it has already moved, so its
        // flight goes on unseen.
        if (!fx_tl_prim_place(&q, corners, m, &depth)) continue;
        const Vec* v = q.v;
        // The sign of this cross product tells which side of the chip faces the view, and one side
        // turns dark grey instead of black. It uses the placed corners 0, 2 and 3, because 0 and 1
        // coincide in both triangles and would give zero.
        if ((v[2].y - v[3].y) * (v[0].x - v[3].x) - (v[0].y - v[3].y) * (v[2].x - v[3].x) > 0.0f)
            q.colour = {0x20, 0x20, 0x20, 0x80};
        fx_tl_prim_queue(&q, fx_bucket(depth));
    }
}

// Runs before the frame ranges and the pool ticks in tick, so what it arms is ticked on the same
// frame.
void events(Layout* l, int32_t frame) {
    Work& w = l->w;
    switch (frame) {
        case 39:
            sparks_at(w, point_of(w, 0));
            break;
        case 45:
            sparks_at(w, point_of(w, 1));
            break;
        case kConeFrame:
            cones(w);
            // Slot 0 is written directly because tick steers halos[0] by index up to frame 118.
            // tick sets its position from point 0 later in this same frame, before the ring pool
            // ticks, so the one passed here does not last.
            arm_halo(&w.halos[0], 78, kFxRingBlink | kFxRingTintedRim | kFxRingOnTop, {0x80, 0x40, 0x00, 0x00},
                     {0xC0, 0xC0, 0xC0, 0x30}, 10.0f, 0.0f, w.halos[0].position);
            break;
        case 55:
            sparks_at(w, point_of(w, 2));
            break;
        case 65: {
            const Vec p3 = point_of(w, 3), p4 = point_of(w, 4);
            sparks_at(w, p3);
            sparks_at(w, p4);
            break;
        }
        case kRingFrame:
            ring(w);
            break;
        case kFlashFrame:
            // With a life of 2 the flash overlaps the strike's halo on frame 105; together with
            // the halo in slot 0 they take up all three slots.
            arm_halo(fx_pool_take(w.halos, kHalos), 2, kFxRingNoFade | kFxRingOnTop, {0, 0, 0, 0},
                     {0xC0, 0xC0, 0xC0, 0xC0}, 70.0f, 0.0f, aim_point(w));
            break;
        case kStrikeFrame:
            strike(l);
            break;
        case kTurnBackFrame:
            // Back in one step; the gradual turn ended on frame 49, so nothing overwrites this
            // heading.
            turn(w, w.start_heading);
            break;
        default:
            break;
    }
}

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    // Checked before anything else, so frame 152 moves and draws nothing.
    if (frame == kEndFrame) return kFxTimelineFinished;
    events(l, frame);
    if (frame >= kTurnFirst && frame <= kTurnLast)
        turn(w, w.start_heading + static_cast<float>(frame - kTurnFirst) * w.heading_step);
    if (frame >= kStreakFirst && frame <= kStreakLast) streaks(w, point_of(w, 0));
    if (frame >= kStrikeFrame && frame <= kFountainLast) fountains(w, (w.head.frame & 1) == 0);
    if (frame >= kConeFrame && frame <= kFollowLast) {
        w.halos[0].position = point_of(w, 0);
        point_of(w, 1);  // read and traced, not used
    }
    fx_ground_burst_tick(&w.dust, w.head.frame, FxEaseAngle::degrees_of_life);
    fx_camera_shake_update(&w.shake);
    fx_ring_pool_tick(w.halos, kHalos);
    fx_ray_burst_tick(&w.burst, 1);
    fx_cone_bands_tick(w.cones, kCones);
    fx_sprite_pool_tick(w.sprites, kSprites);
    fx_spark_lines_tick(w.sparks, kSparks);
    fx_cross_streaks_tick(w.streaks, kStreaks);
    fx_tilt_rings_tick(w.rings, 2);
    fx_spin_quads_tick(w.spin_quads, kSpinQuads, kSpinTexture);
    chips_tick(w.chips);
    // The hit is reported on the same frame on which strike runs.
    return frame == kStrikeFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t z175_work_size = kWorkSize;

void z175_prolog() {}

void z175_epilog() { fx_timeline_light_epilog(); }

int32_t z175_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
