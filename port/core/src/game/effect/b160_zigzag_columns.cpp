// b160: dust rings the attacker twice; from frame 39 six flickering zigzags
// play between two of its joints under a blinking light that rides on it; at
// the blow the target area gets a flash, a wide disc, three textured columns,
// two turning rings, a cloud of rising sprites and a camera shake, then pairs
// of zigzags strike down every tick and ten growing zigzags follow.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_layout.h"
#include "port/core/src/game/fxkit/fx_zigzag.h"

namespace {

constexpr uint32_t kWorkSize = 13752;
constexpr int32_t kTextureCount = 6;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 52, 8, 49};
constexpr int32_t kTexSprite = 1, kTexColumn = 5;
constexpr FxPointBind kPoints[2] = {{0, 13}, {1, 15}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
// The sprite and line pools are exactly as large as the batches that fill them, since burst and
// lines loop over kSprites and kLines.
constexpr int32_t kHalos = 3, kTexRings = 3, kSprites = 120, kLines = 10, kZigzags = 6, kRises = 20, kColumns = 4;

// The strikes run for 42 ticks, from the burst to 134, and the growing lines start on the tick
// after.
constexpr int32_t kZigzagFrame = 39, kBurstFrame = 93, kRiseLast = 134, kLinesFrame = 135, kEndFrame = 179;
// The hit window opens with the burst and lasts 40 ticks, so it closes two ticks before the last
// strike.
constexpr int32_t kHitFirst = 93, kHitLast = 132;
constexpr int32_t kFirstDust = 14, kSecondDust = 87;  // compared with the counter after its raise
constexpr uint8_t kDustWideRing = 3;
// The height in units at which a strike's upper piece ends.
constexpr float kStrikeTop = 240.0f;
constexpr FxRgba kEdge = {0x00, 0x00, 0x80, 0x00};
constexpr FxRgba kCore = {0x40, 0x40, 0x90, 0x38};
// The blinking halo and the flash at the burst.
constexpr FxRingArm kHalo = {.life = 44,
                             .flags = kFxRingBlink | kFxRingNoFade | kFxRingOnTop,
                             .band = {0, 0, 0, 0},
                             .centre = {0x70, 0x70, 0xC0, 0xC0},
                             .radius = 45.0f,
                             .width = 0.0f,
                             .growth = 0.0f};
constexpr FxRingArm kFlash = {.life = 1,
                              .delay = 1,
                              .flags = kFxRingNoFade | kFxRingOnTop,
                              .band = {0x40, 0x00, 0x80, 0x00},
                              .radius = 100.0f,
                              .width = 2.5f,
                              .growth = 0.0f};

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxRing halos[kHalos];
    FxGroundRing tex_rings[kTexRings];
    FxSpinSprite sprites[kSprites];
    FxZigzagLine lines[kLines];
    FxZigzagPoints zigzags[kZigzags];
    FxZigzagRise rises[kRises];
    FxColumn columns[kColumns];
    FxCameraShake shake;
    FxGroundBurst dust;
};
using Layout = FxTimelineLayout<Work, kWorkSize>;
static_assert(sizeof(Layout) == kWorkSize);

// Shifting an unsigned 32-bit draw right by four leaves at most 28 bits, so the cast can't go
// negative and the callers' % n stays in 0 to n - 1.
int32_t draw_value() { return static_cast<int32_t>(fx_rand() >> 4); }
float hundredths(int32_t v) { return static_cast<float>(v) / 100.0f; }

// Both dust rings use the same kind of burst here. The camera state is saved before burst arms the
// shake.
void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->w.dust, l->w.head, kFirstDust, kDustWideRing, kSecondDust, kDustWideRing);
    fx_camera_shake_save(&l->w.shake);
}

void zigzags(Layout* l) {
    Work& w = l->w;
    // A life of 140 from frame 39 reaches exactly to the end frame, 179. The position passed is a
    // placeholder, because the light follows a point.
    fx_point_light_arm(&l->light, 140, 0, kFxLightBlink | kFxLightFollow, {0x40, 0xC0, 0xFF, 0xFF}, 3.5f,
                       {0.0f, 0.0f, 0.0f});
    // The arm call takes no point or owner, so the follow target is filled in after it.
    l->light.point = 0;
    l->light.mask = w.head.owner;
    // Overwrites the whole array instead of taking free slots. The six zigzags share their
    // settings and differ in width alone, and their life of 140 matches the light's.
    for (FxZigzagPoints& z : w.zigzags) {
        std::memset(&z, 0, sizeof z);
        z.life = z.life0 = 140;
        z.flags = kFxZigzagEndsClear;
        z.gate = 96;
        z.count = 8;
        z.steps = 2;
        z.point_a = 1;
        z.point_b = 0;
        z.reach = 0.8f;
        // The draw gives -0.40 to 0.39, so the half width lies between 0.4 and 1.19. A remainder
        // of 50 gives 0.9.
        z.half_width = hundredths(draw_value() % 80 - 40) + 0.8f;
        z.mask = w.head.owner;
        z.edge = kEdge;
        z.core = kCore;
    }
}

// The target's aim point at height y; false without a target.
bool aim(const Work& w, float y, Vec* c) {
    // The caller's vector is left untouched on false, so callers must return without reading it.
    if (w.head.target == 0) return false;
    *c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w.head.target, c);
    c->y = y;
    return true;
}

// Everything here hangs on the aim point at ground height. Without a target nothing is armed, but
// tick still reports its hits.
void burst(Work& w) {
    Vec c;
    if (!aim(w, 0.0f, &c)) return;
    fx_ring_clear_arm(&w.halos[0], kHalo, {c.x, 6.0f, c.z});
    fx_ring_pool_arm(&w.halos[1], 2, kFlash, {c.x, 15.0f, c.z});  // the first free of the other two

    for (int32_t i = 0; i < kSprites; ++i) {
        FxSpinSprite* s = fx_pool_take(w.sprites, kSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        // The first two draws are kept whole because the delay and flags are cut from their low
        // bytes; the other three go through draw_value for the remainders.
        const uint32_t r1 = fx_rand(), r2 = fx_rand();
        const int32_t r3 = draw_value(), r4 = draw_value(), r5 = draw_value();
        s->life = s->total = 38;
        // Adds 0 to 15 to 18, so the cloud appears gradually, 18 to 33 ticks after the burst.
        s->delay = static_cast<uint8_t>(((r1 & 0xFF) >> 4) + 18);
        // Keeps two random bits, which gives four possible flag values: 0, 0x10, 0x20 and 0x30.
        s->flags = static_cast<uint8_t>(r2 & 0x30);
        s->texture = w.tex[kTexSprite];
        s->colour = {0x60, 0x80, 0xFF, 0xC0};
        s->blend = 1;
        s->size = 2.2f;
        s->growth = -0.06f;
        // The remainder 0 to 14 becomes an offset from -15 to 13 in steps of two, so the sprites
        // start on a square grid round the aim point and several can share a spot.
        s->position = {c.x + hundredths(r3 % 15 * 200 - 1500), 0.0f, c.z + hundredths(r4 % 15 * 200 - 1500)};
        // The upward speed is 1.0 to 6.99, so no sprite starts out falling.
        s->velocity.y = hundredths(r5 % 600 - 300) + 4.0f;
    }

    constexpr float kRadii[3] = {7.0f, 14.0f, 21.0f};
    // The three columns go into fixed slots and stand inside one another, with radii 7, 14 and 21.
    // They aren't cleared first, so a field that isn't set here keeps what the work block held.
    for (int32_t i = 0; i < 3; ++i) {
        FxColumn& col = w.columns[i];
        col.life = col.life0 = 40;
        col.delay = 2;
        col.texture = w.tex[kTexColumn];
        col.top = {0, 0, 0, 0};
        col.bottom = {0x80, 0x80, 0xA0, 0x60};
        col.segments = 6;
        col.hold = 24;
        col.radius = kRadii[i];
        // Starts flat on the ground; the height comes from the step.
        col.height = 0.0f;
        col.height_step = 9.0f;
        col.u_span = 2.0f;
        col.position = c;
        // A random yaw of 0 to 89 whole degrees keeps the three columns from lining up.
        col.rotation.y = fx_radians(static_cast<float>(draw_value() % 90));
    }

    // The two rings begin half a radian apart and spin at equal and opposite rates.
    constexpr float kTurn[2] = {0.0f, 0.5f}, kSpin[2] = {-0.01f, 0.01f};
    for (int32_t i = 0; i < 2; ++i) {
        FxGroundRing* g = fx_pool_take(w.tex_rings, kTexRings);
        if (g == nullptr) continue;
        std::memset(g, 0, sizeof(*g));
        g->life = g->total = 40;
        g->texture = w.tex[kTexColumn];
        g->colour_b = {0x80, 0x80, 0x80, 0xC0};
        g->colour_a = {0x80, 0x80, 0x80, 0x10};
        g->segments = 9;
        g->radius_a = 20.0f;
        g->radius_b = 4.0f;
        g->growth_a = 0.3f;
        g->growth_b = 0.1f;
        g->u_step = 0.125f;
        g->position = {c.x, 0.5f, c.z};
        g->turn.y = kTurn[i];
        g->spin.y = kSpin[i];
    }
    fx_camera_shake_arm(&w.shake, 10, 0, 14.0f, 0.6f);
}

// Adds one upright zigzag from base up to base.y + height. The value r must not be negative: the
// half width is then 0.7 to 2.49, while a negative remainder could bring it below zero.
void rise_spawn(Work& w, const Vec& base, float height, int32_t r) {
    FxZigzagRise* z = fx_pool_take(w.rises, kRises);
    if (z == nullptr) return;
    std::memset(z, 0, sizeof(*z));
    // With two pieces a tick and a life of 4, about eight are live at once, well within the pool
    // of 20.
    z->life = z->life0 = 4;
    z->flags = kFxZigzagEndsClear;
    z->count = 8;
    z->steps = 2;
    z->lines = 2;
    z->jag = 0.4f;
    z->half_width = hundredths(r % 180 - 90) + 1.6f;
    z->edge = kEdge;
    z->core = kCore;
    z->base = base;
    z->height = height;
}

void strike(Work& w) {
    // The five draws come before the target test, so a strike uses up the same amount of the
    // random sequence with or without a target.
    const int32_t r1 = draw_value(), r2 = draw_value(), r3 = draw_value(), r4 = draw_value(), r5 = draw_value();
    Vec c;
    if (!aim(w, 0.0f, &c)) return;
    // The joint between the two pieces lies 80 to 158 units up. A remainder of 10 gives (2000 -
    // 4000) / 100 + 120 = 100.
    const float h = hundredths(r1 % 40 * 200 - 4000) + 120.0f;
    c.x += hundredths(r2 % 15 * 200 - 1500);
    c.z += hundredths(r3 % 15 * 200 - 1500);
    rise_spawn(w, c, h, r4);
    // The second piece starts where the first one ends and covers the rest up to 240: with h at
    // 100 it is 140 tall. As h is at most 158, this height stays positive.
    rise_spawn(w, {c.x, h, c.z}, kStrikeTop - h, r5);
}

void lines(Work& w) {
    Vec c;
    if (!aim(w, 15.0f, &c)) return;
    for (int32_t i = 0; i < kLines; ++i) {
        FxZigzagLine* z = fx_pool_take(w.lines, kLines);
        if (z == nullptr) continue;
        std::memset(z, 0, sizeof(*z));
        const uint32_t r1 = fx_rand(), r2 = fx_rand();
        int32_t r[7];
        // The seven draws are made in index order before use, which ties each number to its field
        // below.
        for (int32_t& v : r) v = draw_value();
        // The delay is 0 to 15 and the life 8 to 23, so the longest line needs 38 ticks and fits
        // into the 44 left before the end frame.
        z->delay = static_cast<uint8_t>((r1 & 0xFF) >> 4);
        z->life = z->life0 = static_cast<uint8_t>(((r2 & 0xFF) >> 4) + 8);
        z->flags = kFxZigzagGrow | kFxZigzagLineEndsClear;
        z->count = 6;
        z->steps = 3;
        // Widths run from 0.1 to 1.29, so the line never turns inside out.
        z->half_width = hundredths(r[0] % 120 - 60) + 0.7f;
        z->edge = kEdge;
        z->core = kCore;
        // Starts lie -8 to 6 units from the aim point in x and z and -5 to 3 in y, in steps of
        // two.
        z->start = {c.x + static_cast<float>(r[1] % 8 * 2 - 8), c.y + static_cast<float>(r[2] % 5 * 2 - 5),
                    c.z + static_cast<float>(r[3] % 8 * 2 - 8)};
        // The end is measured from the start just set, -20 to 18 units on each axis, so start has
        // to be assigned first.
        z->end = {z->start.x + static_cast<float>(r[4] % 20 * 2 - 20), z->start.y + static_cast<float>(r[5] % 20 * 2 - 20),
                  z->start.z + static_cast<float>(r[6] % 20 * 2 - 20)};
    }
}

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    // Leaves before the events and pool ticks, so the effect draws nothing on its last call.
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kZigzagFrame) zigzags(l);
    if (frame == kBurstFrame) burst(w);
    // The first strike falls on the burst's own tick. Spawning before the pool ticks below lets a
    // new piece be stepped at once.
    if (frame >= kBurstFrame && frame <= kRiseLast) strike(w);
    if (frame == kLinesFrame) lines(w);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    // Passes the raised count, so the dust frames 14 and 87 match when frame is 13 and 86.
    fx_ground_burst_tick(&w.dust, frame + 1, FxEaseAngle::degrees_of_life);
    fx_camera_shake_update(&w.shake);
    fx_ring_pool_tick(w.halos, kHalos);
    fx_ground_rings_tick(w.tex_rings, kTexRings);
    fx_zigzag_points_tick(w.zigzags, kZigzags);
    fx_zigzag_lines_tick(w.lines, kLines);
    fx_zigzag_rises_tick(w.rises, kRises);
    fx_spin_sprites_tick(w.sprites, kSprites, FxEaseAngle::degrees_of_life);
    fx_columns_tick(w.columns, kColumns);
    // Asks for a hit on each tick from 93 to 132, independent of whether there is a target.
    return frame >= kHitFirst && frame <= kHitLast ? kFxTimelineHitThree : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b160_work_size = kWorkSize;

void b160_prolog() {}

void b160_epilog() { fx_timeline_light_epilog(); }

int32_t b160_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
