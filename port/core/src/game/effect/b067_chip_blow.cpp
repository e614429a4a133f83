// b067: a close-range blow: dust twice at the attacker's feet and a brown
// ribbon after its limb; at the target a large pale flash, four streak bursts
// yellow at the head and red at the tail, grey puffs, slate chips that fly out,
// fall and bounce once, and a short orange light.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bounce_sprites.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"

namespace {

constexpr uint32_t kWorkSize = 15044;
constexpr int32_t kTextureCount = 7;  // a second handle of the last one follows them
constexpr int32_t kTextures[kTextureCount] = {43, 37, 45, 1, 22, 23, 24};
constexpr FxPointBind kPoints[2] = {{0, 23}, {1, 24}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kHandles = 8;
constexpr int32_t kNodes = 20;
constexpr int32_t kHalos = 2;
constexpr int32_t kPuffs = 30;
constexpr int32_t kChips = 120;
constexpr int32_t kStreaks = 8;

constexpr int32_t kFirstDust = 16, kSecondDust = 30;
constexpr int32_t kTrailFrame = 20;
constexpr int32_t kImpactFrame = 29;
constexpr int32_t kEndFrame = 82;
constexpr int32_t kImpactStreaks = 4;
constexpr int32_t kImpactChips = 80;
constexpr int32_t kFirstChipTexture = 4;
constexpr float kImpactHeight = 15.0f;
constexpr uint8_t kBlendAlpha = 0;
constexpr uint32_t kTurnBits = 0x30;

struct Members {
    FxTimelineHead head;
    uint32_t tex[kHandles];
    FxTrailPoint nodes[kNodes];
    FxTrail trail;
    FxRing halos[kHalos];
    FxSpinSprite puffs[kPuffs];
    FxBounceSprite chips[kChips];
    FxStreakBurst streaks[kStreaks];
    FxGroundBurst ground;
};
// The declared size leaves room that nothing touches before the light.
struct Work {
    Members m;
    uint8_t spare[kWorkSize - sizeof(Members) - sizeof(FxPointLight) - kFxRandomBytes];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Work) == kWorkSize);

void start(Work* w) {
    fx_timeline_start(w, kDesc);
    w->m.tex[kHandles - 1] = w->m.tex[kHandles - 2];
    fx_ground_burst_start(&w->m.ground, w->m.head, kFirstDust, 1, kSecondDust, 0);
}

void arm_trail(Work* w) {
    FxTrail& t = w->m.trail;
    std::memset(&t, 0, sizeof t);
    t.life = t.life_total = 20;
    t.texture = w->m.tex[0];
    fx_trail_link(&t, w->m.nodes, kNodes);
    t.history = 8;
    t.point_1 = 1, t.point_2 = 0, t.point_3 = 0;
    t.mask = w->m.head.owner;
    t.width = 1.0f;
    t.colour_a = {60, 30, 10, 128};
    t.colour_b = {60, 30, 10, 64};
}

float spread(int32_t range, float bias) { return static_cast<float>(fx_rnd(range) - range / 2) / 100.0f + bias; }

void impact(Work* w) {
    Members& m = w->m;
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_center(m.head.target, &p);
    p.y = kImpactHeight;

    FxRing* flash = fx_pool_take(m.halos, kHalos);
    if (flash != nullptr) {
        flash->life = flash->life0 = 9;
        flash->delay = 2;
        flash->flags = kFxRingOnTop;
        flash->band = {64, 0, 64, 64};
        flash->centre = {192, 192, 192, 192};
        flash->segments = 9;
        flash->radius = 28.0f;
        flash->width = 0.0f;
        flash->growth = 0.0f;
        flash->position = p;
    }

    for (int32_t k = 0; k < kImpactStreaks; ++k) {
        FxStreakBurst* s = fx_pool_take(m.streaks, kStreaks);
        if (s == nullptr) continue;
        s->life = s->life_total = static_cast<uint8_t>(18 + (fx_rnd_byte() & 7));
        s->delay = 0;
        s->flags = kFxStreakCompareAlways;
        s->texture = m.tex[1];
        fx_streak_burst_link(s, w->random);
        s->random_first = fx_rnd_byte();
        const uint8_t red = static_cast<uint8_t>(96 + (fx_rnd_byte() & 63));
        const uint8_t green = static_cast<uint8_t>(96 + (fx_rnd_byte() & 63));
        s->colour_head = {red, green, 32, 192};
        s->colour_tail = {160, 0, 0, 96};
        s->ray_count = 25;
        s->cell = 0;
        s->length_cap = 12;
        s->spread = 2.0f;
        s->half_width = 0.5f;
        s->half_width_step = 0.0f;
        s->position = p;
    }

    for (int32_t i = 0; i < kPuffs; ++i) {
        FxSpinSprite* s = fx_pool_take(m.puffs, kPuffs);
        if (s == nullptr) continue;
        s->delay = static_cast<uint8_t>(fx_rnd_byte() & 7);
        s->life = s->total = static_cast<uint8_t>(28 + (fx_rnd_byte() & 7));
        s->flags = static_cast<uint8_t>(SBL_Rand() & kTurnBits);
        s->texture = m.tex[3];
        s->blend = kBlendAlpha;
        s->cell = 0;
        s->colour.r = static_cast<uint8_t>(0x80 + (fx_rnd_byte() & 15));
        s->colour.g = static_cast<uint8_t>(0x80 + (fx_rnd_byte() & 15));
        s->colour.b = static_cast<uint8_t>(0x80 + (fx_rnd_byte() & 15));
        s->colour.a = 80;
        s->size = 0.3f;
        s->growth = 0.4f;
        s->position = p;
        s->velocity.x = spread(180, 0.0f);
        s->velocity.y = spread(180, 0.0f);
        s->velocity.z = spread(180, 0.0f);
    }

    for (int32_t i = 0; i < kImpactChips; ++i) {
        FxBounceSprite* c = fx_pool_take(m.chips, kChips);
        if (c == nullptr) continue;
        c->delay = static_cast<uint8_t>(fx_rnd_byte() & 15);
        c->life = c->life_total = static_cast<uint8_t>(28 + (fx_rnd_byte() & 15));
        c->flags = static_cast<uint8_t>(kFxBounceDamped | kFxBounceEased | kFxBounceNoFade | (SBL_Rand() & kTurnBits));
        c->bounces = 1;
        c->texture = m.tex[kFirstChipTexture + (fx_rnd_byte() & 3)];
        c->blend = kBlendAlpha;
        c->colour = {96, 96, 176, 128};
        c->size = 1.6f;
        c->growth = -0.01f;
        c->gravity = -0.1f;
        c->ease_bias = 1.3f;
        c->position = p;
        c->velocity.x = spread(150, 0.0f);
        c->velocity.y = spread(180, 0.25f);
        c->velocity.z = spread(150, 0.0f);
    }

    fx_point_light_arm(&w->light, 16, 0, 0, {255, 192, 64, 255}, 3.5f, p);
}

int32_t tick(Work* w) {
    Members& m = w->m;
    const int32_t frame = fx_timeline_frame(&m.head) + 1;
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kTrailFrame) arm_trail(w);
    if (frame == kImpactFrame) impact(w);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&m.ground, frame);
    fx_trail_tick(&m.trail, 1);
    fx_bounce_sprites_tick(m.chips, kChips);
    fx_spin_sprites_tick(m.puffs, kPuffs, FxEaseAngle::degrees_of_life);
    fx_ring_pool_tick(m.halos, kHalos);
    fx_streak_burst_tick(m.streaks, kStreaks);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b067_work_size = kWorkSize;

void b067_prolog() {}

void b067_epilog() { fx_timeline_light_epilog(); }

int32_t b067_main(void* work, int32_t command) { return fx_timeline_main<Work>(work, command, start, tick); }
