// z162: the attacker's picture rushes out of it in a thickening zoom blur; at
// the strike the arena's model row 22 starts its animation, two hundred
// spinning shards fly across the arena's middle towards +z, a subtractive star
// of rays dims the scene round a point on the far side, the screen swells
// about that point and the camera shakes hard.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_screen_zoom.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint32_t kWorkSize = 10860;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 54};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, nullptr, 0};
constexpr int32_t kShards = 200;

// The blur is armed for the 58 frames from 39 to 96 and so gives way just as the strike begins;
// the effect returns finished on frame 169 without drawing.
constexpr int32_t kBlurFrame = 39, kStrikeFrame = 97, kAnimFrame = 139, kEndFrame = 169;
constexpr int32_t kHitFirst = 97, kHitFrames = 32;  // answered on frames 97 to 128
constexpr uint8_t kBlurLayersMost = 8;
constexpr int32_t kArenaRow = 22;
constexpr int32_t kStrikeAnim = 1, kAfterAnim = 2;
constexpr float kFarSide = 40.0f, kStrikeHeight = 10.0f;

constexpr uint8_t kShardFront = 0x80;  // queued at bucket 0
constexpr int32_t kShardBlendSubtract = 2;
constexpr int32_t kFrontBucket = 0;

// A spinning flat triangle that shrinks to its centre over its life.
struct Shard {
    // A life of 0 marks a free entry, which shards_tick passes over. life0 keeps the starting life
    // so that the size can shrink in proportion.
    uint8_t life, delay, life0, flags;
    // Degrees added about each axis per tick, 0 to 63.
    uint8_t spin_deg[3];
    uint8_t blend;
    float size;
    FxRgba colour;
    Vec position;
    Vec velocity;
    Vec rotation;
};
static_assert(sizeof(Shard) == 52);

// A triangle of one colour.
struct TriOneColour {
    GfxPrim head;
    FxRgba colour;
    // Corners as fx_tl_prim_place leaves them; shards_tick reads them back to tell which face
    // shows.
    Vec v[3];
    uint16_t blend;
    uint16_t pad;
    uint32_t pad2;
};
static_assert(sizeof(TriOneColour) == 64);
constexpr uint32_t kTriOneColourTag = 0x00003240;
constexpr uint64_t kTriOneColourProgram = 0x999B;

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    Shard shards[kShards];
    FxScreenZoom blur;
    FxScreenZoomPoint zoom;
    FxRayBurst burst;
    FxCameraShake shake;
};
// The spare bytes are sized so that the random bytes end exactly at kWorkSize. A larger Work eats
// into the spare, and one that no longer fits stops the build.
struct Layout {
    Work w;
    uint8_t spare[kWorkSize - sizeof(Work) - kFxRandomBytes];
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

// (r % n x 200 - n x 100) / 100: the even steps from -n to n - 2.
float even_step(int32_t n) { return static_cast<float>((fx_rnd(n) * 200 - n * 100) / 100); }

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_camera_shake_save(&l->w.shake);
}

void arm_blur(Work& w) {
    FxScreenZoom& b = w.blur;
    b.life = b.full_life = 58;
    b.delay = 0;
    b.flags = 0;
    // tick also counts layers up before the blur is armed, so the reset here is what makes them
    // build from nothing: one each on frames 40, 42 and so on to the eighth on 54.
    b.layer_count = 0;
    b.blend_mode = 1;
    b.mask = w.head.owner;
    b.inset = 0.01f;
    b.colour = {0x80, 0x80, 0x80, 0x30};
}

void spawn_shard(Work& w) {
    Shard* s = fx_pool_take(w.shards, kShards);
    // With the pool full the shard is simply left out.
    if (s == nullptr) return;
    s->life = s->life0 = 18;
    s->flags = 0;
    // Waits of 0 to 15 ticks spread the start; with a life of 18 the last shard is gone after 33
    // ticks.
    s->delay = static_cast<uint8_t>(fx_rnd_byte() & 15);
    for (uint8_t& spin : s->spin_deg) spin = static_cast<uint8_t>(fx_rnd_byte() & 63);
    // even_step(4) gives -4, -2, 0 or 2, so the size is 6, 8, 10 or 12.
    s->size = even_step(4) + 10.0f;
    s->blend = kShardBlendSubtract;
    s->colour = {0xC0, 0xC0, 0x10, 0xFF};
    s->position.x = even_step(80);
    s->position.y = even_step(30) - 5.0f;
    s->position.z = even_step(40);
    // Sideways and upward speeds come out as -1, 1 or 3.
    s->velocity.x = even_step(3) + 2.0f;
    s->velocity.y = even_step(3) + 2.0f;
    // 1 or 3, so each shard moves towards +z whichever way the owner faces.
    s->velocity.z = even_step(2) + 3.0f;
}

constexpr FxRayBurstArm kStormRays = {.life = 32,
                                      .flags = kFxRaysCompareAlways,
                                      .tip = {0x10, 0x10, 0x10, 0x10},
                                      .centre = {0, 0, 0, 0},
                                      .rays = 200,
                                      .reach = 50.0f,
                                      .half_width = 1.0f};

void strike(Layout* l) {
    Work& w = l->w;
    // The facing mirrors the point to the side across from the owner. The zoom and the rays share
    // it, so they stay centred on each other.
    const Vec far_point = {0.0f, kStrikeHeight, kFarSide * w.head.facing};
    FxScreenZoomPoint& z = w.zoom;
    z.life = z.life0 = 56;
    z.delay = 0;
    z.flags = kFxZoomPointFades;
    z.blend = 1;
    z.inset = 0.01f;
    z.centre_colour = {0x80, 0x80, 0x80, 0x70};
    z.edge_colour = {0x80, 0x80, 0x80, 0x50};
    z.centre = far_point;
    fx_host().model_anim_play(kArenaRow, kStrikeAnim);
    // As many shards as the pool holds; any still alive would lower the number that get a place.
    for (int32_t i = 0; i < kShards; ++i) spawn_shard(w);

    fx_ray_burst_arm(&w.burst, kStormRays, l->random, far_point);
    fx_camera_shake_arm(&w.shake, 16, 0, 50.0f, 0.7f);
}

uint8_t dimmed(uint8_t byte, int32_t blend) {
    // The back of a shard is a quarter as strong when subtracting: 0xC0 becomes 0x30. With another
    // blend the byte is doubled and wraps past 255.
    return static_cast<uint8_t>(blend == kShardBlendSubtract ? byte / 4 : byte * 2);
}

void shards_tick(Shard* pool) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < kShards; ++i) {
        Shard& s = pool[i];
        if (s.life == 0) continue;
        // The life does not run down during the wait, so a late shard still flies its full 18
        // ticks.
        if (s.delay > 0) {
            --s.delay;
            continue;
        }
        // Counted down before drawing: the first picture is at 17/18 of the size and the last has
        // shrunk to nothing.
        --s.life;
        s.position.x += s.velocity.x, s.position.y += s.velocity.y, s.position.z += s.velocity.z;
        s.rotation.x += fx_radians(s.spin_deg[0]);
        s.rotation.y += fx_radians(s.spin_deg[1]);
        s.rotation.z += fx_radians(s.spin_deg[2]);
        // A zero life0 comes only from leftover bytes: such a shard has no size.
        const float k = s.life0 == 0 ? 0.0f : s.size / s.life0 * s.life / 5.0f;
        Mtx m;
        fx_tl_euler(view, s.rotation, s.position, m);
        TriOneColour t;
        fx_tl_prim_begin(&t, sizeof t, kTriOneColourTag, kTriOneColourProgram, s.blend, false);
        t.colour = s.colour;
        // All three corners lie 5k from the centre, which at full life is the shard's size. A
        // shard of size 10 with 9 of 18 ticks left has k = 1 and corners 5 units out.
        const Vec corners[3] = {{0.0f, 5.0f * k, 0.0f}, {4.0f * k, -3.0f * k, 0.0f}, {-4.0f * k, -3.0f * k, 0.0f}};
        float depth = 0.0f;
        if (!fx_tl_prim_place(&t, corners, m, &depth)) continue;
        const Vec* c = t.v;
        // The sign of the placed triangle's area tells which side is turned to the viewer; a
        // positive one gets the dimmed colour.
        if ((c[1].y - c[2].y) * (c[0].x - c[2].x) - (c[0].y - c[2].y) * (c[1].x - c[2].x) > 0.0f) {
            t.colour = {dimmed(t.colour.r, s.blend), dimmed(t.colour.g, s.blend), dimmed(t.colour.b, s.blend),
                        dimmed(t.colour.a, s.blend)};
        }
        fx_tl_prim_queue(&t, (s.flags & kShardFront) ? kFrontBucket : fx_bucket(depth));
    }
}

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kBlurFrame) arm_blur(w);
    if (frame == kStrikeFrame) strike(l);
    if (frame == kAnimFrame) fx_host().model_anim_set(kArenaRow, kAfterAnim);
    // Must stay before the blur's tick, so that a new layer shows on the frame it is added.
    if (frame < kStrikeFrame && (frame & 1) == 0 && w.blur.layer_count < kBlurLayersMost) ++w.blur.layer_count;
    fx_camera_shake_update(&w.shake);
    fx_ray_burst_tint_tick(&w.burst, 1);
    fx_screen_zooms_tick(&w.blur, 1);
    shards_tick(w.shards);
    fx_screen_zoom_point_tick(&w.zoom);
    // The frame in the head is already one ahead of the one handled here, hence the + 1. The
    // unsigned compare tests both ends at once: on frame 96 the difference is -1, which becomes
    // huge and fails.
    return static_cast<uint32_t>(w.head.frame - (kHitFirst + 1)) < static_cast<uint32_t>(kHitFrames)
               ? kFxTimelineHitThree
               : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t z162_work_size = kWorkSize;

void z162_prolog() {}

void z162_epilog() { fx_timeline_light_camera_epilog(); }

int32_t z162_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
