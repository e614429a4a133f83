// z098: the attacker turns to its target; four flat half-ring bands flash in
// front of it, opening towards the target; then the strike lands on the
// target in halos, glints, streak bursts, bouncing sparks and a point light,
// with glowing and darkening squares spinning round it for twenty frames,
// while the attacker turns back.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_glints.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_quads.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_tex_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_layout.h"

namespace {

// Runs as a timeline on a frame counter. On set frames tick arms items from the pools in Work,
// through arcs, strike and spin_pair, then steps every pool, so an item gets its first step on the
// tick that armed it. An item that finds its pool full is left out. Both turns follow the heading
// values that start works out, so start has to run before the first tick.
constexpr uint32_t kWorkSize = 12256;
constexpr int32_t kTextureCount = 3;
// kTexSpark is a position in this list, not a texture number. The arcs and the spinning squares
// pass raw numbers, 43 and 58, instead.
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr int32_t kTexSpark = 1;
constexpr FxPointBind kPoints[2] = {{0, 90}, {1, 92}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kSprites = 150, kHalos = 3, kStreaks = 4, kSpinQuads = 50, kArcs = 16, kGlints = 9;
constexpr int32_t kSpinTexture = 58;

// These are compared with the frame before the increment, so frame 47 is the tick on which n is
// 48. That puts the strike, the first pair of squares and the hit on one tick; kStrikeFrame,
// kSpinFirst and kHitCount have to move together.
constexpr int32_t kArcFrame = 41, kStrikeFrame = 47, kEndFrame = 117;
// By the counter after the tick's increment.
constexpr int32_t kTurnFirst = 4, kTurnLast = 36, kTurnBackFirst = 60, kTurnBackLast = 92;
constexpr int32_t kSpinFirst = 48, kSpinLast = 67, kHitCount = 48;
// One thirty-second, to match the turn windows: 36 - 4 and 92 - 60 are both 32, so each turn ends
// on the full angle.
constexpr float kTurnShare = 0.03125f;
constexpr float kHalfTurn = 1.5707964f, kFullTurn = 6.2831855f;

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sprites[kSprites];
    // The halo, streak and glint pools hold exactly what one strike takes: 3, 4 and 9.
    FxRing halos[kHalos];
    FxRayBurst burst;  // never armed; stepped all the same
    FxStreakBurst streaks[kStreaks];
    FxSpinQuad spin_quads[kSpinQuads];
    FxTexRing arcs[kArcs];
    FxGlint glints[kGlints];
    float heading_start, heading_goal, heading_step;
    // The target's position as start found it. spin_pair works from this copy, while strike reads
    // the position afresh.
    Vec target_pos;
};
using Layout = FxTimelineLayout<Work, kWorkSize>;
// Ties the layout to the byte count that is exported and passed in kDesc.
static_assert(sizeof(Layout) == kWorkSize);

// (r % n x 200 - n x 100) / 100: the even steps from -n to n - 2.
float even_step(int32_t n) { return static_cast<float>((fx_rnd(n) * 200 - n * 100) / 100); }

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    Work& w = l->w;
    Vec rot = {0.0f, 0.0f, 0.0f}, o = {0.0f, 0.0f, 0.0f}, t = {0.0f, 0.0f, 0.0f};
    fx_host().mask_rotation(w.head.owner, &rot);
    fx_mask_position(w.head.owner, &o);
    fx_mask_position(w.head.target, &t);
    w.heading_start = rot.y;
    w.heading_goal = fx_atan2(t.x - o.x, t.z - o.z);
    // Brings a goal below -pi/2 round by a full turn: -3.0 becomes about 3.28, while -1.0 stays.
    if (w.heading_goal < -kHalfTurn) w.heading_goal += kFullTurn;
    // The step keeps its sign. From 0.4 to 2.0 it is 1.6 / 32 = 0.05 a tick, and the turn back
    // subtracts the same step from the goal.
    w.heading_step = (w.heading_goal - w.heading_start) * kTurnShare;
    w.target_pos = t;
}

void turn(const Work& w, float heading) {
    const Vec rot = {0.0f, heading, 0.0f};
    fx_host().mask_set_rotation(w.head.owner, &rot);
}

void arcs(Work& w) {
    Vec o = {0.0f, 0.0f, 0.0f}, c = {0.0f, 0.0f, 0.0f};
    fx_mask_position(w.head.owner, &o);
    o.y += 2.0f;
    fx_mask_center(w.head.target, &c);
    // Levels the aim: d.y becomes zero, so all the bands stand at the owner's raised height.
    c.y = o.y;
    // A hundredth of the way to the target serves as the spacing. With the target 200 units off,
    // the bands stand 0, 2, 4 and 6 units out.
    const Vec d = {(c.x - o.x) * 0.01f, (c.y - o.y) * 0.01f, (c.z - o.z) * 0.01f};
    const Vec aim = {fx_atan2(fx_sqrtf(d.x * d.x + d.z * d.z), d.y), fx_atan2(d.x, d.z), 0.0f};
    for (int32_t i = 0; i < 4; ++i) {
        FxTexRing* a = fx_pool_take(w.arcs, kArcs);
        if (a == nullptr) continue;
        std::memset(a, 0, sizeof(*a));
        a->life = a->full_life = 4;
        a->delay = static_cast<uint8_t>(i);
        a->flags = kFxTexRingCompareAlways | kFxTexRingHalf;
        a->color_b = {0x80, 0x00, 0x00, 0x00};
        a->color_a = {0xC0, 0xC0, 0xC0, 0xC0};
        a->blend_mode = 1;
        a->segments = 18;
        a->tex_index = 43;
        a->radius_a = 25.0f;
        a->radius_b = 14.0f;
        a->tex_repeat = 2.0f;
        const float k = static_cast<float>(i);
        a->pos = {o.x + k * d.x, o.y + k * d.y, o.z + k * d.z};
        a->rot = aim;
    }
}

// Accepts the result of fx_pool_take directly, so a null from a full pool ends here. The memset
// clears what the slot's last user left, and fields not set below stay zero.
void arm_halo(FxRing* h, uint8_t life, uint8_t flags, FxRgba band, FxRgba centre, float radius, float width,
              float growth, const Vec& p) {
    if (h == nullptr) return;
    std::memset(h, 0, sizeof(*h));
    h->life = h->life0 = life;
    h->flags = flags;
    h->band = band;
    h->centre = centre;
    h->segments = 9;
    h->radius = radius;
    h->width = width;
    h->growth = growth;
    h->position = p;
}

void arm_glint(FxGlint* g, uint8_t life, uint8_t flags, uint8_t grow, float width, float length, float angle,
               float length_step, float angle_step, const Vec& p) {
    if (g == nullptr) return;
    std::memset(g, 0, sizeof(*g));
    g->life = g->life0 = life;
    g->flags = flags;
    g->base = {0xC0, 0xA0, 0xA0, 0xC0};
    g->tip = {0xC0, 0x00, 0x20, 0x00};
    g->grow_frames = grow;
    g->width = width;
    g->length = length;
    g->angle = angle;
    g->length_step = length_step;
    g->angle_step = angle_step;
    g->position = p;
}

void strike(Layout* l) {
    Work& w = l->w;
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_position(w.head.target, &p);
    const FxRgba band = {0x80, 0x00, 0x00, 0x20}, white = {0xC0, 0xC0, 0xC0, 0xC0};
    constexpr uint8_t kHaloFlags = kFxRingTintedRim | kFxRingOnTop;
    arm_halo(fx_pool_take(w.halos, kHalos), 18, kHaloFlags, band, {0xC0, 0xC0, 0xC0, 0x80}, 3.0f, 4.0f, 3.5f, p);
    arm_halo(fx_pool_take(w.halos, kHalos), 36, kHaloFlags, band, white, 1.0f, 0.0f, 0.6f, p);
    // A brief flash: two ticks of life at a fixed radius of 80, with no growth and no fade.
    arm_halo(fx_pool_take(w.halos, kHalos), 2, kFxRingNoFade | kFxRingOnTop, {0, 0, 0, 0}, white, 80.0f, 0.0f,
             0.0f, p);

    constexpr uint8_t kShrink = kFxGlintShrinkWidth | kFxGlintShrinkLength;
    arm_glint(fx_pool_take(w.glints, kGlints), 26, kShrink | kFxGlintNoFade | kFxGlintFront, 22, 0.8f, 5.0f, 0.0f,
              5.0f, 0.0f, p);
    // Both tables share an index, so the longest glint, 10, also has the largest step, 2.6. The
    // angles go from -30 to 127.5 in steps of 22.5.
    constexpr float kLengths[8] = {10, 4, 6, 4, 8, 4, 6, 4};
    constexpr float kSteps[8] = {2.6f, 1.4f, 1.8f, 1.4f, 2.0f, 1.4f, 1.8f, 1.4f};
    for (int32_t i = 0; i < 8; ++i)
        arm_glint(fx_pool_take(w.glints, kGlints), 20, kFxGlintShrinkWidth | kFxGlintFront, 16, 0.6f, kLengths[i],
                  static_cast<float>(i) * 22.5f - 30.0f, kSteps[i], -3.0f, p);

    for (int32_t k = 0; k < kStreaks; ++k) {
        FxStreakBurst* s = fx_pool_take(w.streaks, kStreaks);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->life = s->life_total = 28;
        s->delay = static_cast<uint8_t>(k);
        s->flags = kFxStreakCompareAlways;
        s->texture = w.tex[kTexSpark];
        // Has to follow the memset, which would wipe anything the link stores in the burst.
        fx_streak_burst_link(s, l->random);
        s->colour_head = {0xC0, 0x30, 0x10, 0x90};
        s->colour_tail = {0xC0, 0x30, 0x10, 0x60};
        s->ray_count = 35;
        s->random_first = fx_rnd_byte();
        s->length_cap = 18;
        s->spread = 1.6f;
        s->half_width = 0.8f;
        s->position = p;
    }

    for (int32_t i = 0; i < kSprites; ++i) {
        FxSprite* s = fx_pool_take(w.sprites, kSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->life = s->life0 = 36;
        // Keeps the top four bits of a random byte, so delays run from 0 to 15: 0xB7 gives 11.
        s->delay = static_cast<uint8_t>((fx_rand() & 0xFF) >> 4);
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = w.tex[kTexSpark];
        s->colour = {0xC0, 0x30, 0x10, 0x80};
        s->blend = 1;
        s->size = fx_rnd_spread(180, 1.5f);
        s->growth = -0.03f;
        s->gravity = -0.04f;
        s->position = p;
        s->velocity.x = fx_rnd_spread(280, 0.0f);
        s->velocity.y = fx_rnd_spread(250, 0.6f);
        s->velocity.z = fx_rnd_spread(280, 0.0f);
    }
    fx_point_light_arm(&l->light, 30, 0, 0, {0xFF, 0x60, 0x80, 0xFF}, 3.5f, p);
}

// Arms one glowing and one darkening square. Twenty ticks of this make 40 squares, which fit the
// 50 slots even if none is freed meanwhile.
void spin_pair(Work& w) {
    constexpr uint8_t kFlags[2] = {kFxSpinBlue, kFxSpinSubtract};
    for (uint8_t flags : kFlags) {
        FxSpinQuad* s = fx_pool_take(w.spin_quads, kSpinQuads);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->life = s->life0 = 20;
        s->flags = flags;
        s->radius = 3.0f;
        s->radius_step = 1.0f;
        s->angle_step = fx_rnd_spread(150, 0.0f);
        s->position = w.target_pos;
        // Each axis draws its own offset from -6, -4, -2, 0, 2 and 4.
        s->position.x += even_step(6);
        s->position.y += even_step(6);
        s->position.z += even_step(6);
    }
}

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    const int32_t n = frame + 1;
    // Returns before any pool is stepped, after putting back the exact heading read at the start.
    if (frame == kEndFrame) {
        turn(w, w.heading_start);
        return kFxTimelineFinished;
    }
    if (frame == kArcFrame) arcs(w);
    if (frame == kStrikeFrame) strike(l);
    // Worked out from the start each time, so rounding does not pile up: n = 4 gives the start, 20
    // the halfway angle and 36 the goal.
    if (n >= kTurnFirst && n <= kTurnLast) turn(w, w.heading_start + static_cast<float>(n - kTurnFirst) * w.heading_step);
    if (n >= kTurnBackFirst && n <= kTurnBackLast)
        turn(w, w.heading_goal - static_cast<float>(n - kTurnBackFirst) * w.heading_step);
    if (n >= kSpinFirst && n <= kSpinLast) spin_pair(w);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_ring_pool_tick(w.halos, kHalos);
    fx_spin_quads_tick(w.spin_quads, kSpinQuads, kSpinTexture);
    fx_tex_rings_tick(w.arcs, kArcs);
    fx_sprite_pool_tick(w.sprites, kSprites);
    fx_ray_burst_tick(&w.burst, 1);
    fx_streak_burst_tick(w.streaks, kStreaks);
    fx_glints_tick(w.glints, kGlints);
    return n == kHitCount ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t z098_work_size = kWorkSize;

void z098_prolog() {}

void z098_epilog() { fx_timeline_light_epilog(); }

int32_t z098_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
