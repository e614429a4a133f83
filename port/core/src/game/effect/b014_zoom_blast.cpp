// b014: the screen swells into a reddish zoom blur centred on the attacker,
// four ribbons trail pairs of its joints, and at the blow the target explodes:
// forty textured cylinders grow out of it, a red shock wave spreads under a
// white flash, a star of rays turns, large sprites swell while sparks bounce
// away, an orange light shines and the camera shakes; then the blur dies down.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_cylinders.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Plays one effect from a single Layout block, driven by a frame number. start sets the block up;
// tick then arms the blur on frame 0, the ribbons on frame 54 and the impact pieces on frame 74,
// and steps the pools on each call until frame 119. Arming fills slots in the Layout and the pool
// ticks work on those same slots. Arming comes before the ticks, which lets a new piece be stepped
// on the frame that armed it.
constexpr uint32_t kWorkSize = 13064;
constexpr int32_t kTextureCount = 5;
// The order matters, as the arming code picks handles by index: the ribbons take tex[0], the
// sparks tex[1], the cylinders tex[3] and the large sprites tex[4].
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 59, 18};
constexpr FxPointBind kPoints[6] = {{0, 29}, {1, 32}, {2, 34}, {3, 52}, {4, 58}, {5, 60}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 6};
constexpr int32_t kRings = 3;
constexpr uint8_t kTrailPoints = 64;
constexpr int32_t kTrails = 4;
constexpr int32_t kZooms = 2;
constexpr uint32_t kUnused = 1408;
constexpr int32_t kCylinders = 40;
// One impact asks for 6 + 120 = 126 sprites, so an empty pool has 14 slots to spare.
constexpr int32_t kSprites = 140;
constexpr int32_t kLargeSprites = 6, kSparks = 120;

constexpr int32_t kTrailFrame = 54;
constexpr int32_t kImpactFrame = 74;
// Leaves 45 frames after the impact. The longest spark needs a delay of 4 plus a life of 37, 41
// frames at one count a frame, so longer lives call for a later end.
constexpr int32_t kEndFrame = 119;
constexpr int32_t kZoomRiseFrom = 1, kZoomRiseTo = 15, kZoomFallFrom = 81, kZoomFallTo = 95;
constexpr float kImpactHeight = 18.0f;

// The whole screen copied and laid back over itself in layers, each enlarged a
// little more about a monster's place on the screen.
inline constexpr uint8_t kZoomBucketNearer = 0x01;
inline constexpr uint8_t kZoomBucketTwo = 0x02;
inline constexpr uint8_t kZoomBucketZero = 0x80;
struct FxScreenZoom {
    uint8_t life;  // 0 idle
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    uint8_t layers;
    uint8_t blend;
    uint8_t pad[2];
    MonsterMask mask;  // rendered, and the zoom's centre
    float zoom_step;   // how much further each layer zooms in
    FxRgba colour;
};
static_assert(sizeof(FxScreenZoom) == 20);

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxRing rings[kRings];
    FxRayBurst rays;
    FxTrailPoint trail_points[kTrailPoints];
    FxTrail trails[kTrails];
    FxScreenZoom zooms[kZooms];
    uint8_t unused[kUnused];
    FxCylinder cylinders[kCylinders];
    FxSprite sprites[kSprites];
    FxCameraShake shake;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// The block must come to exactly kWorkSize bytes, so a changed pool count has to be made up by
// another member or by a new size.
static_assert(sizeof(Layout) == kWorkSize);

constexpr float kFocal = 633.0f;
constexpr float kHalfW = 320.0f, kHalfH = 240.0f;
constexpr int32_t kZoomBucketOffset = 10;
constexpr uint32_t kScreenSlot = 2;

// The fixed buckets win over depth, and Two wins when both are set. Otherwise the offset always
// applies: a depth bucket of 100 becomes 110 with the Nearer flag and 90 without it.
int32_t zoom_bucket(const FxScreenZoom& z, float depth) {
    if (z.flags & kZoomBucketTwo) return 2;
    if (z.flags & kZoomBucketZero) return 0;
    return fx_bucket(depth) + ((z.flags & kZoomBucketNearer) ? kZoomBucketOffset : -kZoomBucketOffset);
}

void zoom_draw(const FxTimelineView& view, const FxScreenZoom& z) {
    const FxHost& host = fx_host();
    // Popping takes the monster out of the mask, so it works on a copy; z.mask is still needed for
    // the centre below and for the next frames. A mask with nobody left draws nothing.
    MonsterMask rest = z.mask;
    int32_t side = 0, slot = 0;
    if (!host.mask_pop(&rest, &side, &slot)) return;
    // The monster is rendered before the screen is copied, so that it is part of the picture the
    // layers enlarge.
    host.model_render(host.unit_model(side, slot));
    host.screen_copy_and_clear();

    Vec p = {0.0f, 0.0f, 0.0f}, c = {0.0f, 0.0f, 0.0f};
    fx_mask_position(z.mask, &p);
    float depth = 0.0f;
    point_view_transform(&p, view.view, &c, &depth);
    // Projects the monster's position to pixels measured from the middle of the screen. The sign
    // of y flips because the quads below count y downwards.
    const float sx = fx_div(kFocal * c.x, depth), sy = fx_div(-kFocal * c.y, depth);
    // The same point as a texture coordinate from 0 to 1: sx = 160 gives (160 + 320) / 640 = 0.75.
    const float cu = (sx + kHalfW) / (2.0f * kHalfW), cv = (sy + kHalfH) / (2.0f * kHalfH);
    const int32_t bucket = zoom_bucket(z, depth);

    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, z.blend, true);
    prim_set_matrix(&q, kScreenSlot);
    prim_set_copy_tex_mode(&q, kFxScreenCopyTarget, 0, kFxWrapClamp, kFxWrapClamp, 1, 1);
    // At a depth of kFocal the projection used for sx and sy has a factor of 1, so the corners can
    // be given in pixels.
    for (auto& v : q.v) v.colour = z.colour, v.z = kFocal;
    struct Corner {
        float x, y, u, v;
    };
    for (int32_t i = 0; i < z.layers; ++i) {
        // Layer 0 is the plain picture. Layer 7 with a step of 0.01 has t = 0.07, so the range
        // 0.07 to 0.93 is stretched over the whole screen, about 1.16 times larger. The four quads
        // meet at (sx, sy) with the fixed coordinate (cu, cv), which keeps the monster in place
        // while the rest moves outwards.
        const float t = static_cast<float>(i) * z.zoom_step;
        const Corner quads[4][4] = {
            {{-kHalfW, -kHalfH, t, t}, {sx, -kHalfH, cu, t}, {sx, sy, cu, cv}, {-kHalfW, sy, t, cv}},
            {{sx, -kHalfH, cu, t}, {kHalfW, -kHalfH, 1.0f - t, t}, {kHalfW, sy, 1.0f - t, cv}, {sx, sy, cu, cv}},
            {{-kHalfW, sy, t, cv}, {sx, sy, cu, cv}, {sx, kHalfH, cu, 1.0f - t}, {-kHalfW, kHalfH, t, 1.0f - t}},
            {{sx, sy, cu, cv}, {kHalfW, sy, 1.0f - t, cv}, {kHalfW, kHalfH, 1.0f - t, 1.0f - t},
             {sx, kHalfH, cu, 1.0f - t}},
        };
        for (const auto& quad : quads) {
            for (int k = 0; k < 4; ++k) q.v[k].x = quad[k].x, q.v[k].y = quad[k].y, q.v[k].u = quad[k].u, q.v[k].v = quad[k].v;
            fx_tl_prim_queue(&q, bucket);
        }
    }
}

void fx_screen_zoom_tick(FxScreenZoom* zooms, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxScreenZoom& z = zooms[i];
        if (z.life == 0) continue;
        // The delay runs out before life starts to count, so a delayed zoom still gets its full
        // number of frames.
        if (z.delay > 0) {
            --z.delay;
            continue;
        }
        // Counting down before drawing gives a life of n exactly n drawings, the last one with
        // life already at 0.
        --z.life;
        zoom_draw(view, z);
    }
}

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_camera_shake_save(&l->shake);
}

void arm_zoom(Layout* l) {
    FxScreenZoom& z = l->zooms[0];
    std::memset(&z, 0, sizeof z);
    // Armed and ticked on frame 0, the zoom is drawn through frame 94, the frame on which
    // zoom_layers takes away the last layer.
    z.life = z.life0 = 95;
    z.blend = 1;
    z.mask = l->head.owner;
    z.zoom_step = 0.01f;
    z.colour = {128, 32, 16, 40};
}

// The four ribbons are handed the same trail_points array and differ only in their two rails, so
// its contents must not be taken to belong to one ribbon.
void arm_trail(Layout* l, FxTrail* t, uint8_t rail_a, uint8_t rail_b) {
    fx_trail_arm(t, l->trail_points, kTrailPoints, l->tex[0], l->head.owner,
                 {.life = 40,
                  .flags = 0,
                  .point_1 = rail_a,
                  .point_2 = rail_b,
                  .colour_a = {128, 32, 16, 96},
                  .colour_b = {128, 32, 16, 32}});
}

// Points 1 and 4 each serve as the second rail of two ribbons, so the four ribbons form two pairs,
// each joined along a common edge.
void trails(Layout* l) {
    // The points are asked for only so that a miss is traced.
    Vec unused = {0.0f, 0.0f, 0.0f};
    for (int32_t p = 0; p < 3; ++p) fx_point_query(l->head.owner, p, &unused);
    arm_trail(l, &l->trails[0], 0, 1);
    arm_trail(l, &l->trails[1], 2, 1);
    for (int32_t p = 3; p < 6; ++p) fx_point_query(l->head.owner, p, &unused);
    arm_trail(l, &l->trails[2], 3, 4);
    arm_trail(l, &l->trails[3], 5, 4);
}

// Angles come in steps of two degrees: a draw of 0 gives -180, 90 gives 0 and 179 gives 178.
float random_angle() { return fx_radians(static_cast<float>(fx_rnd(180) * 200 - 18000) / 100.0f); }

void cylinders(Layout* l, const Vec& p) {
    // Every slot is overwritten without a look for a free one, so a second call would cut off
    // cylinders still growing.
    for (FxCylinder& c : l->cylinders) {
        std::memset(&c, 0, sizeof c);
        c.delay = static_cast<uint8_t>((fx_rand() >> 4) & 3);
        // Life is 26 to 29 frames, and rise takes the same number.
        c.life = c.life0 = c.rise = static_cast<uint8_t>(((fx_rand() >> 4) & 3) + 26);
        c.flags = kFxCylinderCompareAlways;
        c.texture = l->tex[3];
        c.top = {128, 128, 128, 32};
        c.bottom = {128, 128, 128, 64};
        c.segments = 4;
        c.radius = 2.0f;
        c.u_span = 2.0f;
        c.height_rate = 4.0f;
        c.position = p;
        // The cylinders share one position, so only these random turns spread them into a burst.
        c.rotation.x = random_angle();
        c.rotation.y = random_angle();
        c.rotation.z = random_angle();
    }
}

// A draw of 0 gives -8, 4 gives 0 and 7 gives 6, in steps of 2.
float offset8() { return static_cast<float>(fx_rnd(8) * 200 - 800) / 100.0f; }

void sprites(Layout* l, const Vec& p) {
    // The large sprites take their slots first, so if the pool runs short it is the sparks that go
    // missing.
    for (int32_t i = 0; i < kLargeSprites; ++i) {
        FxSprite* s = fx_pool_take(l->sprites, kSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->delay = static_cast<uint8_t>((fx_rand() >> 4) & 3);
        s->life = s->life0 = 32;
        s->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        s->texture = l->tex[4];
        s->colour = {192, 96, 16, 192};
        s->blend = 1;
        s->size = 4.0f;
        s->growth = 0.8f;
        s->position = p;
        s->position.x += offset8();
        s->position.y += offset8();
        s->position.z += offset8();
    }
    for (int32_t i = 0; i < kSparks; ++i) {
        FxSprite* s = fx_pool_take(l->sprites, kSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        // Four random bits give 0 to 15, so a spark lives 22 to 37 frames.
        s->life = s->life0 = static_cast<uint8_t>(((fx_rand() & 0xFF) >> 4) + 22);
        // One more than the longest delay of the large sprites, so the sparks set off after them.
        s->delay = 4;
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = l->tex[1];
        s->colour = {192, 64, 16, 128};
        s->blend = 1;
        s->size = 1.6f;
        s->growth = -0.02f;
        s->gravity = -0.03f;
        s->position = p;
        s->velocity.x = static_cast<float>(fx_rnd(300) - 150) / 100.0f;
        // The added 0.8 tilts the range upwards, from -0.15 to 1.74, while x and z stay spread
        // about zero.
        s->velocity.y = static_cast<float>(fx_rnd(190) - 95) / 100.0f + 0.8f;
        s->velocity.z = static_cast<float>(fx_rnd(210) - 105) / 100.0f;
    }
}

void impact(Layout* l) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &p);
    // Every piece of the blow shares this point. The height is fixed, so it does not follow the
    // target's own centre.
    p.y = kImpactHeight;

    fx_ray_burst_arm(&l->rays,
                     {.life = 28,
                      .flags = kFxRaysCompareAlways,
                      .tip = {192, 0, 0, 0},
                      .centre = {128, 128, 128, 192},
                      .rays = 60,
                      .reach = 2.8f,
                      .half_width = 1.0f,
                      .spin = {0.0f, 0.0349066f, 0.0f}},
                     l->random, p);

    fx_ring_clear_arm(&l->rings[0],
                      {.life = 32,
                       .flags = kFxRingTintedRim | kFxRingOnTop,
                       .band = {192, 0, 0, 48},
                       .radius = 2.2f,
                       .width = 2.0f,
                       .growth = 1.2f},
                      p);
    // Offers only the last two slots, so rings[0], armed just above, cannot be taken again.
    fx_ring_pool_arm(&l->rings[1], 2, {.life = 8, .band = {0, 0, 0, 0}, .radius = 60.0f, .width = 0.0f, .growth = 0.0f},
                     p);

    cylinders(l, p);
    sprites(l, p);
    fx_camera_shake_arm(&l->shake, 12, 1, 14.0f, 0.8f);
    fx_point_light_arm(&l->light, 38, 0, 0, {255, 112, 48, 255}, 3.5f, p);
}

// The blur gains a layer on every other frame at the start and loses one on
// every other frame near the end.
void zoom_layers(Layout* l, int32_t frame) {
    // Counting from 1 makes the odd values fall on frames 0, 2, 4 and so on.
    const int32_t c = frame + 1;
    if (!(c & 1)) return;
    // Eight odd values lie in 1 to 15 and eight in 81 to 95, so the layers climb to 8 and return
    // to 0. The two ranges must stay equally long, or the unsigned count would wrap or leave
    // layers over.
    uint8_t& layers = l->zooms[0].layers;
    if (c >= kZoomRiseFrom && c <= kZoomRiseTo) ++layers;
    if (c >= kZoomFallFrom && c <= kZoomFallTo) --layers;
}

int32_t tick(Layout* l) {
    const int32_t frame = fx_timeline_frame(&l->head);
    // Tested first, so the last frame arms and draws nothing.
    if (frame == kEndFrame) return kFxTimelineFinished;
    // Must run before zoom_layers, as it clears the layer count and would wipe out the first
    // layer.
    if (frame == 0) arm_zoom(l);
    if (frame == kTrailFrame) trails(l);
    const bool hit = frame == kImpactFrame;
    if (hit) impact(l);
    zoom_layers(l, frame);
    fx_point_light_update(&l->light);
    fx_camera_shake_update(&l->shake);
    fx_trail_tick(l->trails, kTrails, FxSplineSum::linear_term_first);
    fx_sprite_pool_tick(l->sprites, kSprites);
    fx_screen_zoom_tick(l->zooms, kZooms);
    fx_ring_pool_tick(l->rings, kRings);
    fx_ray_burst_tick(&l->rays, 1);
    fx_cylinder_pool_tick(l->cylinders, kCylinders);
    // The hit is reported on the impact frame alone, after the new pieces have had their first
    // tick.
    return hit ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b014_work_size = kWorkSize;

void b014_prolog() {}

void b014_epilog() { fx_timeline_light_epilog(); }

int32_t b014_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
