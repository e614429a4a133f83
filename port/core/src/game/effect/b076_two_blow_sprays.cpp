// b076: dust twice at the attacker's feet and two blows; at each a row of red
// streak sprays bursts from the target, thrown back towards the attacker at a
// slant of its own, under a flash, a halo, a turning star of orange rays,
// bouncing red sparks and an orange light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_spark_star_hit.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_streak_spray_arm.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"

namespace {

// Stages two blows through one function: tick calls blow at frames 24 and 37 with a different
// slant, and both draw on the same pools. Each call arms up to eight sprays whose direction is
// worked out from where attacker and target stand, then hands the shared hit routine the rings,
// rays, sparks and light with a point at the target. The timeline driver is given start and tick;
// a hit is reported on both blow frames, and frame 90 ends the effect before any update.
constexpr uint32_t kWorkSize = 14716;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 54};
constexpr FxPointBind kPoints[4] = {{0, 15}, {1, 19}, {2, 25}, {3, 30}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 4};
constexpr int32_t kNodes = 20;
// Two blows of 8 fill these 16 slots exactly. The first blow's last spray starts 14 frames late
// and lives 22, to about frame 60, so the second blow at 37 cannot count on reusing slots.
constexpr int32_t kSprays = 16;

constexpr int32_t kFirstDust = 13, kSecondDust = 28;
constexpr int32_t kFirstBlow = 24, kSecondBlow = 37;
constexpr int32_t kEndFrame = 90;
constexpr int32_t kBlowSprays = 8;
constexpr float kImpactHeight = 13.0f;
constexpr FxSparkStarLook kHit = {.flash_delay = 3, .ray_tip = {192, 96, 0, 0}};
constexpr FxStreakSprayArm kSpray = {.life = 22,
                                     .cell = 11,
                                     .count = 35,
                                     .lag = 7,
                                     .length = 0.9f,
                                     .rise = 3.5f,
                                     .half_width = 1.3f,
                                     .width_growth = 0.0f,
                                     .head_color = {128, 48, 48, 128},
                                     .tail_color = {128, 48, 48, 64}};

// How each blow throws its sprays off the line from the target to the attacker.
struct Slant {
    float pitch, yaw;
};
// Radians, added to the aim: -35 degrees of pitch and 60 of yaw here, 20 and -60 for the second
// blow, which therefore swings to the other side.
constexpr Slant kFirstSlant = {-0.6108653f, 1.0471976f};
constexpr Slant kSecondSlant = {0.3490659f, -1.0471976f};

struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxRing halos[kFxSparkStarHalos];
    FxRayBurst rays[kFxSparkStarRays];
    FxSprite sparks[kFxSparkStarSparks];
    FxTrailPoint nodes[kNodes];
    FxStreakSpray sprays[kSprays];
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Work) == kWorkSize);

void start(Work* w) {
    fx_timeline_start(w, kDesc);
    fx_ground_burst_start(&w->ground, w->head, kFirstDust, 1, kSecondDust, 0);
}

// The angles that turn a spray's up axis from the target towards the attacker.
Vec towards_attacker(const Work* w) {
    Vec o = {0.0f, 0.0f, 0.0f}, t = {0.0f, 0.0f, 0.0f};
    fx_mask_position(w->head.owner, &o);
    fx_mask_position(w->head.target, &t);
    const Vec d = {o.x - t.x, o.y - t.y, o.z - t.z};
    const float level = d.x * d.x + d.z * d.z;
    // With the attacker straight above or below, the level distance is zero and h stays 0, leaving
    // the height difference to decide the pitch.
    const float h = level > 0.0f ? fx_sqrtf(level) : 0.0f;
    // Pitch is measured from straight up, yaw from +z towards +x. For d = {3, 0, 4}, h is 5, the
    // pitch from (5, 0) is 90 degrees and the yaw from (3, 4) about 37, so the spray lies level
    // and points at the attacker.
    return {fx_atan2(h, d.y), fx_atan2(d.x, d.z), 0.0f};
}

void blow(Work* w, const Slant& slant) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(w->head.target, &c);
    c.y = kImpactHeight;

    for (int32_t i = 0; i < kBlowSprays; ++i) {
        FxStreakSpray* s = fx_pool_take(w->sprays, kSprays);
        if (s == nullptr) continue;
        const Vec aim = towards_attacker(w);
        // Delays run 0, 2, 4 and so on up to 14, so the row goes off one spray every two frames.
        fx_streak_spray_arm(s, kSpray,
                            {.texture = w->tex[2],
                             .delay = static_cast<uint8_t>(2 * i),
                             .pos = c,
                             .rot = {aim.x + slant.pitch, aim.y + slant.yaw, 0.0f}},
                            w->random);
    }

    // Work holds a single light, so the second blow arms the same one again instead of adding
    // another.
    fx_spark_star_hit({w->halos, w->rays, w->sparks, w->tex[1], w->random, &w->light}, kHit, c);
}

int32_t tick(Work* w) {
    const int32_t frame = fx_timeline_frame(&w->head) + 1;
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kFirstBlow) blow(w, kFirstSlant);
    if (frame == kSecondBlow) blow(w, kSecondSlant);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&w->ground, frame, FxEaseAngle::degrees_of_life);
    fx_sprite_pool_tick(w->sparks, kFxSparkStarSparks);
    fx_ring_pool_tick(w->halos, kFxSparkStarHalos);
    fx_ray_burst_tick(w->rays, kFxSparkStarRays);
    fx_streak_spray_tick(w->sprays, kSprays);
    return frame == kFirstBlow || frame == kSecondBlow ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b076_work_size = kWorkSize;

void b076_prolog() {}

void b076_epilog() { fx_timeline_light_epilog(); }

int32_t b076_main(void* work, int32_t command) { return fx_timeline_main<Work>(work, command, start, tick); }
