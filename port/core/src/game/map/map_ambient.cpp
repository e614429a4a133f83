/*
 * Sets up three particle clouds and a fan of flat quads, then moves them one frame per call. The
 * set-up copies a table row into each cloud and points it at its own particle row; the update
 * functions work through those pointers. A particle with an age of 0 or less is waiting and is
 * left alone; the steps here set a new waiting age at rebirth but do not count it up. The set-up
 * must run first, since an unset cloud has a count of zero and its update does nothing.
 */
#include <cstdint>

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/state/game_random.h"

// The map's ambient clouds (sparks over lava, smoke over sand, ripples on water)
// and the step-trail fan: their set-up and the per-frame steps that run paused or not.

namespace {

constexpr int32_t kCloudImageKind = 0;
constexpr int32_t kCloudImageSub = 1;
constexpr int32_t kTrailImage = 7;
constexpr int32_t kSparksParticles = 64;
constexpr int32_t kSmokeParticles = 128;
constexpr int32_t kRipplesParticles = 128;
constexpr float kCloudRadius = 10.0f;
constexpr float kRippleHeight = 20.0f;
constexpr float kRiseStep = 0.4f;
constexpr uint8_t kSparksFall = 1;
constexpr uint8_t kSmokeFall = 4;
constexpr uint8_t kRipplesFall = 8;
constexpr float kRippleSpread = 1.1f;
constexpr float kRippleLift = 1.05f;
constexpr int32_t kRebirthFrames = 8;
constexpr float kTrailSpin = 0.02f;
// With the unit of 0.0001 below, this range covers one full turn: 62832 * 0.0001 = 6.2832 radians.
constexpr uint32_t kTrailAngleRange = 62832;
// One trail quad, lying flat beside the unit; the trail's scale spreads it outward.
constexpr Vec kTrailCorners[4] = {{-3.0f, 0.0f, 8.0f}, {3.0f, 0.0f, 8.0f}, {3.0f, 0.0f, 14.0f}, {-3.0f, 0.0f, 14.0f}};
constexpr float kTrailAngleUnit = 0.0001f;

struct CloudSetup {
    uint32_t flags;
    int32_t count;
    int32_t image;
    float size[2];
    uint8_t color[4];
};

constexpr uint32_t kRisingCloud = kHudGrowing | kHudSpinning | kHudPaused;
// Rows are looked up by cloud number, so their order must match the kCloud constants. The fourth
// colour byte is also the alpha a reborn particle starts from.
constexpr CloudSetup kCloudSetups[kCloudCount] = {
    {kRisingCloud, kSparksParticles, 0, {32, 32}, {80, 80, 64, 32}},
    {kRisingCloud, kSmokeParticles, 1, {32, 32}, {128, 128, 128, 32}},
    {kHudSpinning | kHudPaused, kRipplesParticles, 2, {4, 8}, {128, 128, 128, 128}},
};

// Each row has room for 128 particles, the largest count in the table; sparks use 64 of them. A
// larger count in the table needs a larger array.
HudParticle g_particles[kCloudCount][kSmokeParticles];
HudParticles g_clouds[kCloudCount];
Vec g_trail_angles[kTrailQuads];
HudQuadFan g_fan;

// A non-negative draw gives -7 to 0: 13 gives -5. The spread keeps particles from starting again
// in step.
int32_t rebirth_age() { return -(game_rand() % kRebirthFrames); }

// A point on the circle of radius r at a random angle.
void place_on_circle(HudParticle& p, float r) {
    const int32_t a = game_rand();
    // One draw serves both axes. 0x4000 is a quarter turn of the 16-bit angle, so the second sine
    // acts as the cosine and the point stays on the circle.
    p.x = sin16(2 * a) * r;
    p.z = sin16(2 * a + 0x4000) * r;
}

// The radius depends on the index and runs from 5 to 9, so a ripple returns to the same ring each
// time: particle 7 has radius 7.
int32_t ripple_radius(int32_t i) { return i % 5 + 5; }

// Rising particles (sparks, smoke): up by 0.4 a frame, fading; reborn on the ground.
void rise(HudParticles& cloud, uint8_t fall) {
    for (int32_t i = 0; i < cloud.count; ++i) {
        HudParticle& p = cloud.particles[i];
        if (p.age <= 0) continue;
        p.y += kRiseStep;
        // The fall sets the life: from alpha 32, sparks last 32 steps and smoke 8. At rebirth just
        // the height is reset, as x and z did not change.
        hud_step_down_u8(&p.alpha, 0, fall);
        if (p.alpha == 0) {
            p.y = 0.0f;
            p.age = int16_t(rebirth_age());
            p.alpha = cloud.color[3];
        }
    }
}

float random_trail_angle() { return float(SBL_Rand() % kTrailAngleRange) * kTrailAngleUnit; }

}  // namespace

HudParticles& map_cloud(int32_t which) { return g_clouds[which]; }
HudQuadFan& map_trail_fan() { return g_fan; }

void map_ambient_init() {
    for (int32_t c = 0; c < kCloudCount; ++c) {
        const CloudSetup& s = kCloudSetups[c];
        HudParticles& cloud = g_clouds[c];
        cloud = HudParticles{};
        cloud.flags = s.flags;
        cloud.texture = draw_asset_image(kCloudImageKind, kCloudImageSub, s.image);
        // The count is narrowed to a byte, so a table count must not exceed 255.
        cloud.count = uint8_t(s.count);
        cloud.size[0] = s.size[0];
        cloud.size[1] = s.size[1];
        cloud.growth = 1.0f;
        cloud.uv1[0] = cloud.uv1[1] = 1.0f;
        for (int32_t k = 0; k < 4; ++k) cloud.color[k] = s.color[k];
        cloud.particles = g_particles[c];
        for (int32_t i = 0; i < s.count; ++i) {
            HudParticle& p = g_particles[c][i];
            const bool ripples = c == kCloudRipples;
            place_on_circle(p, ripples ? float(ripple_radius(i)) : kCloudRadius);
            p.y = ripples ? kRippleHeight : 0.0f;
            // With no alpha left, a particle's first active step sends it straight through
            // rebirth, where it gets its starting alpha and a new wait.
            p.alpha = 0;
            p.age = int16_t(rebirth_age());
        }
    }
    g_fan = HudQuadFan{};
    g_fan.texture = draw_asset_image(kCloudImageKind, kCloudImageSub, kTrailImage);
    g_fan.count = kTrailQuads;
    g_fan.color[0] = g_fan.color[1] = g_fan.color[2] = 128;
    g_fan.color[3] = 32;
    g_fan.uv1[0] = g_fan.uv1[1] = 1.0f;
    for (int32_t i = 0; i < 4; ++i) g_fan.corners[i] = kTrailCorners[i];
    for (Vec& angles : g_trail_angles) {
        angles.x = random_trail_angle();
        angles.y = random_trail_angle();
        angles.z = random_trail_angle();
    }
    // The fan keeps a pointer to this array, so turning the angles in map_scroll_update reaches it
    // without another copy.
    g_fan.angles = g_trail_angles;
}

void map_sparks_update() { rise(g_clouds[kCloudSparks], kSparksFall); }
void map_smoke_update() { rise(g_clouds[kCloudSmoke], kSmokeFall); }

void map_ripples_update() {
    HudParticles& cloud = g_clouds[kCloudRipples];
    for (int32_t i = 0; i < cloud.count; ++i) {
        HudParticle& p = cloud.particles[i];
        if (p.age <= 0) continue;
        // Scaling moves the ripple away from the cloud's centre. From alpha 128 it takes 16 steps
        // to fade, and a radius of 5 has grown to about 21 after 15 of them. Rebirth therefore has
        // to place x and z again, not just the height.
        p.x *= kRippleSpread;
        p.y *= kRippleLift;
        p.z *= kRippleSpread;
        hud_step_down_u8(&p.alpha, 0, kRipplesFall);
        if (p.alpha == 0) {
            place_on_circle(p, float(ripple_radius(i)));
            p.y = kRippleHeight;
            p.age = int16_t(rebirth_age());
            p.alpha = cloud.color[3];
        }
    }
}

// Turns the trail quads, a full turn in about 314 calls (6.2832 / 0.02).
void map_scroll_update() {
    for (int32_t i = 0; i < g_fan.count; ++i) {
        g_trail_angles[i].x += kTrailSpin;
        g_trail_angles[i].y += kTrailSpin;
        g_trail_angles[i].z += kTrailSpin;
    }
}
