// b041: a ribbon trails two of the attacker's joints for most of the effect; a
// wave of glowing half rings then runs along a bowed arc from the attacker to
// the target, and the blow throws out a flash, sprays of streaks and a hundred
// bouncing sparks under a point light.
#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_ray_disc_hit.h"
#include "port/core/src/game/fxkit/fx_ring_bands.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// Runs a fixed schedule off one frame counter. tick arms the ribbon at frame 8, stores the arc in
// path at frame 9, lays one band per frame along that stored arc from 83 to 102 and strikes at
// 101. The ribbon, the bands and the blow fill slots of the pools in Layout, and the tick calls
// that close the same frame advance them. The path therefore has to be stored before the first
// band reads it, and start has to run before any step uses the texture handles.
constexpr uint32_t kWorkSize = 8064;
constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr FxPointBind kPoints[2] = {{0, 90}, {1, 92}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kSprites = 100;
constexpr int32_t kRings = 3;
constexpr int32_t kStreakBursts = kFxRayDiscHitStreaks;
constexpr uint8_t kTrailPoints = 20;
constexpr int32_t kTrails = 2;
constexpr int32_t kBands = 16, kBandRoom = 18;
constexpr int32_t kPathPoints = 20, kPathRoom = 25;
// Dividing by the steps rather than the points puts the last point on the target: at k = 19 the
// distance is 19 * length / 19.
constexpr int32_t kPathSteps = kPathPoints - 1;
constexpr float kBow = 10.0f;
// At 180 degrees the cosine is -1 and the sine about 0, so the whole bow goes along the local -x
// axis.
constexpr float kBowAngle = 180.0f;

constexpr int32_t kTrailFrame = 8;
constexpr int32_t kPathFrame = 9;
constexpr int32_t kFirstBandFrame = 83, kLastBandFrame = 102;
constexpr int32_t kImpactFrame = 101;
constexpr int32_t kEndFrame = 149;
constexpr FxRayDiscHitLook kHit = {.ray_flags = 0,
                                   .head_color = {0xC0, 0x30, 0x40, 0x90},
                                   .tail_color = {0xC0, 0x30, 0x40, 0x60},
                                   .sparks = kSprites,
                                   .spark_colour = {0xC0, 0x60, 0x40, 0x80}};

struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sprites[kSprites];
    FxRing rings[kRings];
    FxRayBurst rays;
    FxStreakBurst streaks[kStreakBursts];
    FxTrailPoint trail_points[kTrailPoints];
    FxTrail trails[kTrails];
    FxRingBand bands[kBandRoom];
    Vec path[kPathRoom];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// Ties the struct to the size that is exported and put in kDesc, so a change to a member or a pool
// count needs kWorkSize changed with it.
static_assert(sizeof(Layout) == kWorkSize);

// An x of zero gives a quarter turn even when y is zero too, where std::atan2 would give 0. A zero
// vector therefore still yields a finite aim, half pi in both angles.
float guarded_atan2(float y, float x) {
    if (x == 0.0f) return y < 0.0f ? -kHalfPi : kHalfPi;
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// The rotation that turns the local +y axis onto v.
Vec aim_of(const Vec& v) {
    // Pitch weighs the horizontal length against the height, and yaw weighs x against z. For (0,
    // 0, 1) the pitch is half pi and the yaw 0.
    return {guarded_atan2(fx_sqrtf(v.x * v.x + v.z * v.z), v.y), guarded_atan2(v.x, v.z), 0.0f};
}

void start(Layout* l) { fx_timeline_start(l, kDesc); }

void arm_trail(Layout* l) {
    FxTrail* t = fx_pool_take(l->trails, kTrails);
    if (t == nullptr) return;
    fx_trail_arm(t, l->trail_points, kTrailPoints, l->tex[0], l->head.owner,
                 {.life = 92, .colour_a = {0x50, 0x50, 0x80, 0x60}, .colour_b = {0x80, 0x00, 0x00, 0x40}});
}

// From the attacker to the target in equal steps, bowed sideways at the middle.
void arc_path(Layout* l) {
    Vec a = {0.0f, 0.0f, 0.0f}, b = {0.0f, 0.0f, 0.0f};
    // Both ends are read once, so the bands do not follow a target that moves after frame 9, while
    // impact reads the target's position again.
    fx_mask_position(l->head.owner, &a);
    fx_mask_position(l->head.target, &b);
    const Vec d = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float length = vec_mag(&d);
    const Vec aim = aim_of(d);
    Mtx r;
    mtx_euler_rotation(r, &aim);
    const float psi = fx_radians(kBowAngle);
    l->path[0] = a;
    for (int32_t k = 1; k < kPathPoints; ++k) {
        // The sine is 0 at both ends and largest at points 9 and 10: 9 * 180 / 19 is about 85
        // degrees, a bow of about 9.97.
        const float bow = kBow * fx_dsin(fx_radians(static_cast<float>(k) * (180.0f / kPathSteps)));
        const Vec q = {bow * fx_dcos(psi), static_cast<float>(k) * length / kPathSteps, bow * fx_dsin(psi)};
        Vec turned;
        mtx_mult_vec(r, &q, &turned);
        l->path[k] = {a.x + turned.x, a.y + turned.y, a.z + turned.z};
    }
}

// Twenty bands pass through 16 slots, so early slots must come free for later ones; with none free
// the band is left out.
void band(Layout* l, int32_t i) {
    FxRingBand* b = fx_pool_take(l->bands, kBands);
    if (b == nullptr) return;
    // A slot may be reused, so it is cleared before the fields that stay unset below can carry
    // over old values.
    std::memset(b, 0, sizeof(*b));
    b->life = b->life0 = 8;
    b->flags = kFxBandCompareAlways | kFxBandHalf;
    b->colour_inner = {0x80, 0x00, 0x00, 0x20};
    b->colour_outer = {0x60, 0x60, 0x80, 0xC0};
    b->blend = 1;
    b->quarter_segments = 18;
    b->texture_index = 43;
    b->tilt = 30.0f;
    b->radius_outer = 10.0f;
    b->radius_inner = 2.0f;
    b->v_span = 2.0f;
    b->position = l->path[i];
    // The last band has no next point: it keeps the direction of the path's last step.
    const int32_t from = i + 1 < kPathPoints ? i : i - 1;
    const Vec e = {l->path[from + 1].x - l->path[from].x, l->path[from + 1].y - l->path[from].y,
                   l->path[from + 1].z - l->path[from].z};
    b->rotation = aim_of(e);
}

void impact(Layout* l) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_position(l->head.target, &p);
    const FxRayDiscHitParts parts = {.rays = &l->rays, .disc = &l->rings[0], .streaks = l->streaks,
                                     .sparks = l->sprites, .spark_pool = kSprites, .texture = l->tex[1],
                                     .random = l->random};
    fx_ray_disc_hit(parts, kHit, p);
    fx_point_light_arm(&l->light, 30, 0, 0, {0xFF, 0x60, 0x80, 0xFF}, 3.5f, p);
}

int32_t tick(Layout* l) {
    const int32_t frame = fx_timeline_frame(&l->head);
    // Tested first, so nothing is armed or advanced on the end frame.
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kTrailFrame) arm_trail(l);
    if (frame == kPathFrame) arc_path(l);
    const bool hit = frame == kImpactFrame;
    if (hit) impact(l);
    // Frame 83 lays band 0 and frame 102 band 19, one frame after the blow.
    if (frame >= kFirstBandFrame && frame <= kLastBandFrame) band(l, frame - kFirstBandFrame);
    fx_point_light_update(&l->light);
    fx_ring_band_tick(l->bands, kBands);
    fx_sprite_pool_tick(l->sprites, kSprites);
    fx_ring_pool_tick(l->rings, kRings);
    fx_ray_burst_tick(&l->rays, 1);
    fx_streak_burst_tick(l->streaks, kStreakBursts);
    // Ticks one slot, enough for the single ribbon armed; a second live ribbon needs a higher
    // count.
    fx_trail_tick(l->trails, 1, FxSplineSum::linear_term_first);
    return hit ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b041_work_size = kWorkSize;

void b041_prolog() {}

void b041_epilog() { fx_timeline_light_epilog(); }

int32_t b041_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
