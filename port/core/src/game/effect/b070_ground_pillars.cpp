// b070: dust twice at the attacker's feet; then the blow strikes the ground
// under its limb: pale rays rise there one burst after another, a white flash
// and a spreading glow, ripples run out along the ground, debris flies out in
// a full circle, red embers rise, four walls of light shoot up and collapse,
// an orange light burns and the camera shakes up and down.
#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_tex_walls.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

// Strikes the ground under the attacker's limb and raises a column of rays, ripples, debris,
// embers and walls there. start saves the camera and prepares the dust, tick calls impact at frame
// 39, and impact finds the point and hands it to one helper for each kind of particle. The helpers
// only fill slots; the update calls in tick do the moving. The arena kind held by the dust selects
// between water and dry ground for ripples and debris, so the dust must be set up before the
// impact.
constexpr uint32_t kWorkSize = 13312;
constexpr int32_t kTextureCount = 9;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 52, 8, 6, 22, 23, 24};
constexpr FxPointBind kPoints[1] = {{0, 27}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 1};
// These are positions in tex, not texture numbers: kWallTex is slot 5, which holds texture 6. A
// change in the order of kTextures has to be matched here.
constexpr int32_t kEmberTex = 1, kWaterRippleTex = 3, kRippleTex = 4, kWallTex = 5, kSpareTex = 6, kSpareCopy = 9;

constexpr int32_t kHalos = 3;
constexpr int32_t kRayBursts = 12;
constexpr int32_t kRipples = 3;
constexpr int32_t kDebris = 60;
constexpr int32_t kEmbers = 80;
constexpr int32_t kWalls = 4;

constexpr int32_t kFirstDust = 15, kSecondDust = 38;
constexpr int32_t kImpactFrame = 39;
constexpr int32_t kEndFrame = 99;
constexpr uint32_t kWaterArena = 2;
constexpr uint8_t kBlendAdd = 1;
constexpr uint8_t kTurnBits = 0x30;
// Shared by all the ray bursts; ray_bursts then gives each its own delay and turn.
constexpr FxRayBurstArm kRays = {.life = 20,
                                 .flags = kFxRaysUpward,
                                 .tip = {0, 0, 192, 0},
                                 .centre = {128, 128, 128, 96},
                                 .rays = 30,
                                 .rise = 0.6f,
                                 .reach = 6.0f,
                                 .half_width = 1.8f,
                                 .spin = {0.0f, 0.0f, 0.0f}};

// tex has one slot more than kTextureCount, for the copy made in start. The block must total
// kWorkSize exactly, so resizing one pool has to be balanced elsewhere.
struct Work {
    FxTimelineHead head;
    uint32_t tex[10];
    FxRing halos[kHalos];
    FxRayBurst rays[kRayBursts];
    FxGroundRing ripples[kRipples];
    FxGroundPuff debris[kDebris];
    FxSpinSprite embers[kEmbers];
    FxTexWall walls[kWalls];
    FxCameraShake shake;
    FxGroundBurst ground;
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Work) == kWorkSize);

void start(Work* w) {
    fx_timeline_start(w, kDesc);
    // Valid only once the timeline start has loaded the handles. Slot 9 repeats slot 6, so slots 6
    // to 9 stand for 22, 23, 24 and 22.
    w->tex[kSpareCopy] = w->tex[kSpareTex];
    fx_ground_burst_start(&w->ground, w->head, kFirstDust, 1, kSecondDust, 0);
    // Taken at the start, well before impact arms the shake, so what is saved is the camera
    // without this effect's movement.
    fx_camera_shake_save(&w->shake);
}

void ray_bursts(Work* w, const Vec& p) {
    // Gives delays of 0, 2, 4, 6, 8 and 10, six bursts out of twelve slots, which makes the rays
    // rise in waves.
    for (uint8_t delay = 0; delay <= 10; delay += 2) {
        FxRayBurst* b = fx_pool_take(w->rays, kRayBursts);
        if (b == nullptr) continue;
        fx_ray_burst_arm(b, kRays, w->random, p);
        // Set after arming, because the shared description carries no delay and a zero turn; both
        // values here are meant to replace what it gave.
        b->delay = delay;
        // Each burst turns at its own pace, drawn after its rays' first byte.
        b->spin.y = fx_radians(fx_rnd_spread(100, 1.0f));
    }
}

void halos(Work* w, const Vec& p) {
    fx_ring_arm(&w->halos[0], {.life = 33, .band = {64, 0, 64, 0}, .radius = 10.0f, .width = 0.0f, .growth = 0.8f},
                {p.x, p.y + 2.0f, p.z});
    // Searches only the slots after the first, so the flash can never displace the glow armed
    // above.
    FxRing* flash = fx_pool_take(w->halos + 1, kHalos - 1);
    if (flash != nullptr)
        fx_ring_arm(flash, {.life = 8, .band = {0, 0, 0, 0}, .radius = 50.0f, .width = 0.0f, .growth = 0.0f}, p);
}

void ripples(Work* w, const Vec& p, bool water) {
    for (int32_t k = 0; k < 3; ++k) {
        FxGroundRing* r = fx_pool_take(w->ripples, kRipples);
        if (r == nullptr) continue;
        r->life = r->total = 28;
        // The ripples follow each other at 0, 3 and 6, each turned 0.13 radians further than the
        // one before so their segments do not line up.
        r->delay = static_cast<uint8_t>(3 * k);
        r->flags = 0;
        r->texture = w->tex[water ? kWaterRippleTex : kRippleTex];
        r->colour_b = water ? FxRgba{32, 32, 32, 0} : FxRgba{48, 48, 48, 0};
        r->colour_a = water ? FxRgba{96, 96, 96, 64} : FxRgba{128, 128, 128, 80};
        r->segments = 9;
        r->radius_a = water ? 4.0f : 3.0f;
        r->radius_b = 0.0f;
        // One edge grows faster than the other, so the band widens as it spreads. On dry ground
        // ten steps take the edges from 3 and 0 to 23 and 15.
        r->growth_a = 2.0f;
        r->growth_b = 1.5f;
        r->u_step = water ? 0.5f : 2.0f;
        r->position = {p.x, 0.5f, p.z};
        r->turn = {0.0f, 0.13f * static_cast<float>(k), 0.0f};
    }
}

// Sends one piece every 6 degrees, 60 in all, which closes the circle exactly. Changing kDebris
// without changing that step leaves a gap or an overlap.
void debris(Work* w, const Vec& p, uint32_t arena) {
    const bool water = arena == kWaterArena;
    for (int32_t i = 0; i < kDebris; ++i) {
        FxGroundPuff* d = fx_pool_take(w->debris, kDebris);
        if (d == nullptr) continue;
        const float a = fx_radians(static_cast<float>(6 * i));
        d->kind = static_cast<uint8_t>(arena);
        d->position = p;
        float m = 0.0f;
        if (water) {
            d->delay = static_cast<uint8_t>(fx_rnd_byte() & 3);
            d->life = d->total = 28;
            d->flags = static_cast<uint8_t>(fx_rand() & kTurnBits);
            // The speed along the ground, drawn for each piece and split into x and z below. Piece
            // 15 points at 90 degrees, so all of its speed goes into x.
            m = fx_rnd_spread(80, 1.4f);
            d->velocity.y = fx_rnd_spread(80, 1.5f);
            d->gravity = 15;
            d->size = 1.5f;
            d->growth = 0.4f;
        } else {
            d->delay = static_cast<uint8_t>(fx_rnd_byte() & 7);
            // Dry debris lives 28 to 35 steps and has no gravity, so it drifts low and outwards.
            // Water drops all live 28 and leave with a real upward speed.
            d->life = d->total = static_cast<uint8_t>(28 + (fx_rnd_byte() & 7));
            d->flags = static_cast<uint8_t>(fx_rand() & kTurnBits);
            m = fx_rnd_spread(100, 1.8f);
            d->velocity.y = 0.02f;
            d->gravity = 0;
            d->size = 1.8f;
            d->growth = 0.2f;
        }
        d->velocity.x = fx_dsin(a) * m;
        d->velocity.z = fx_dcos(a) * m;
    }
}

// Embers scatter around the point at ground level and wait 12 to 27 steps, so they appear after
// the first burst.
void embers(Work* w, const Vec& p) {
    for (int32_t i = 0; i < kEmbers; ++i) {
        FxSpinSprite* e = fx_pool_take(w->embers, kEmbers);
        if (e == nullptr) continue;
        e->delay = static_cast<uint8_t>(12 + (fx_rnd_byte() & 15));
        e->life = e->total = 36;
        e->flags = static_cast<uint8_t>(fx_rand() & kTurnBits);
        e->texture = w->tex[kEmberTex];
        e->blend = kBlendAdd;
        e->cell = 0;
        e->colour = {255, 96, 96, 192};
        e->size = 2.2f;
        // Tied to the life of 36: 2.2 less 36 times 0.06 leaves 0.04, so the ember shrinks to
        // almost nothing without going below zero.
        e->growth = -0.06f;
        e->position.x = p.x + fx_rnd_spread(1400, 0.0f);
        e->position.y = 0.0f;
        e->position.z = p.z + fx_rnd_spread(1400, 0.0f);
        e->velocity.y = fx_rnd_spread(420, 2.3f);
    }
}

void walls(Work* w, const Vec& p) {
    // Needs one radius for each wall; raising kWalls alone would leave the added walls with a
    // radius of zero.
    constexpr float kRadii[kWalls] = {3.0f, 5.5f, 8.0f, 10.5f};
    for (int32_t i = 0; i < kWalls; ++i) {
        // Writes the slots directly without asking the pool, which works because impact runs once
        // and nothing else here uses the walls.
        FxTexWall& wall = w->walls[i];
        wall.life = wall.life_length = 30;
        wall.delay = 0;
        wall.texture = w->tex[kWallTex];
        wall.top_colour = {0, 0, 0, 0};
        wall.bottom_colour = {128, 128, 128, 128};
        wall.segments = 6;
        wall.hold = 22;
        wall.radius = kRadii[i];
        wall.height = 0.0f;
        wall.height_growth = 10.0f;
        wall.u_span = 5.0f;
        wall.pos = p;
        wall.rot = {0.0f, fx_radians(static_cast<float>(fx_rnd(90))), 0.0f};
    }
}

void impact(Work* w) {
    // The blow lands on the ground under the limb; an unbound limb strikes under the attacker.
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_position(w->head.owner, &p);
    // Must come after the attacker's position, which stays as the fallback. Point 0 is the one
    // bound by kPoints.
    fx_point_query(w->head.owner, 0, &p);
    p.y = 0.0f;
    // Only the low byte names the arena: a kind of 0x102 counts as 2, the water arena.
    const uint32_t arena = w->ground.kind & 0xFF;
    ray_bursts(w, p);
    halos(w, p);
    ripples(w, p, arena == kWaterArena);
    debris(w, p, arena);
    embers(w, p);
    walls(w, p);
    // Raised to 16 units, since p itself lies on the ground.
    fx_point_light_arm(&w->light, 36, 0, 0, {255, 128, 96, 255}, 3.5f, {p.x, 16.0f, p.z});
    fx_camera_shake_arm(&w->shake, 14, 0, 15.0f, 0.8f);
}

int32_t tick(Work* w) {
    const int32_t frame = fx_timeline_frame(&w->head) + 1;
    if (frame == kEndFrame) return kFxTimelineFinished;
    // Comes before the updates, so the shake, light and particles armed here all advance in the
    // tick that returns the hit.
    if (frame == kImpactFrame) impact(w);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&w->ground, frame, FxEaseAngle::degrees_of_life);
    fx_camera_shake_update(&w->shake);
    fx_ring_pool_tick(w->halos, kHalos);
    fx_ray_burst_tick(w->rays, kRayBursts);
    fx_ground_rings_tick(w->ripples, kRipples);
    fx_ground_puffs_tick(w->debris, kDebris, FxEaseAngle::degrees_of_life);
    fx_spin_sprites_tick(w->embers, kEmbers, FxEaseAngle::degrees_of_life);
    fx_tex_walls_tick(w->walls, kWalls);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b070_work_size = kWorkSize;

void b070_prolog() {}

void b070_epilog() { fx_timeline_light_epilog(); }

int32_t b070_main(void* work, int32_t command) { return fx_timeline_main<Work>(work, command, start, tick); }
