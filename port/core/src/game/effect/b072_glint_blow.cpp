// b072: dust twice at the attacker's feet; at the blow a pale flash with a
// violet rim, four purple streak bursts, pink puffs that spread and swell, grey
// glints that flicker as they fly out fast and slow down, and a yellow light
// that starts a little later.
#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_anim_sprites.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr uint32_t kWorkSize = 11700;
constexpr int32_t kTextureCount = 7;  // a second handle of the last one follows them
constexpr int32_t kTextures[kTextureCount] = {43, 37, 45, 56, 22, 23, 24};
constexpr FxPointBind kPoints[1] = {{0, 47}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 1};
constexpr int32_t kHandles = 8;
constexpr int32_t kHalos = 2;
constexpr int32_t kPuffs = 30;
constexpr int32_t kGlints = 80;
constexpr int32_t kStreaks = 8;

constexpr int32_t kFirstDust = 16, kSecondDust = 33;
constexpr int32_t kImpactFrame = 29;
constexpr int32_t kEndFrame = 78;
constexpr int32_t kImpactStreaks = 4;
constexpr int32_t kImpactGlints = 60;
constexpr float kImpactHeight = 15.0f;
constexpr uint8_t kBlendAlpha = 0;
constexpr uint32_t kTurnBits = 0x30;

struct Members {
    FxTimelineHead head;
    uint32_t tex[kHandles];
    FxRing halos[kHalos];
    FxSpinSprite puffs[kPuffs];
    FxAnimSprite glints[kGlints];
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
        const uint8_t red = static_cast<uint8_t>(64 + (fx_rnd_byte() & 63));
        const uint8_t green = static_cast<uint8_t>(16 + (fx_rnd_byte() & 63));
        s->colour_head = {red, green, 96, 192};
        s->colour_tail = {96, 0, 128, 96};
        s->ray_count = 30;
        s->cell = 0;
        s->length_cap = 12;
        s->spread = 2.0f;
        s->half_width = 0.9f;
        s->half_width_step = 0.0f;
        s->position = p;
    }

    for (int32_t i = 0; i < kPuffs; ++i) {
        FxSpinSprite* s = fx_pool_take(m.puffs, kPuffs);
        if (s == nullptr) continue;
        s->delay = static_cast<uint8_t>(fx_rnd_byte() & 7);
        s->life = s->total = static_cast<uint8_t>(26 + (fx_rnd_byte() & 7));
        s->flags = static_cast<uint8_t>(SBL_Rand() & kTurnBits);
        s->texture = m.tex[3];
        s->blend = kBlendAlpha;
        s->cell = 0;
        s->colour = {255, 128, 192, 128};
        s->size = 0.3f;
        s->growth = 0.35f;
        s->position = p;
        s->velocity.x = spread(170, 0.0f);
        s->velocity.y = spread(170, 0.0f);
        s->velocity.z = spread(170, 0.0f);
    }

    for (int32_t i = 0; i < kImpactGlints; ++i) {
        FxAnimSprite* g = fx_pool_take(m.glints, kGlints);
        if (g == nullptr) continue;
        g->delay = static_cast<uint8_t>(fx_rnd_byte() & 7);
        g->life = g->life_total = static_cast<uint8_t>(20 + (fx_rnd_byte() & 7));
        g->flags = kFxAnimBounce | kFxAnimEased;
        g->colour = {128, 128, 128, 128};
        g->size = 2.8f;
        g->growth = 0.0f;
        g->gravity = 0.0f;
        g->ease_bias = 1.3f;
        g->position = p;
        g->velocity.x = spread(410, 0.0f);
        g->velocity.y = spread(410, 0.0f);
        g->velocity.z = spread(410, 0.0f);
    }

    fx_point_light_arm(&w->light, 18, 3, 0, {255, 255, 64, 255}, 3.5f, p);
}

int32_t tick(Work* w) {
    Members& m = w->m;
    const int32_t frame = fx_timeline_frame(&m.head) + 1;
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kImpactFrame) impact(w);
    fx_point_light_update(&w->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&m.ground, frame);
    fx_anim_sprites_tick(m.glints, kGlints);
    fx_spin_sprites_tick(m.puffs, kPuffs, FxEaseAngle::degrees_of_life);
    fx_ring_pool_tick(m.halos, kHalos);
    fx_streak_burst_tick(m.streaks, kStreaks);
    return frame == kImpactFrame ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b072_work_size = kWorkSize;

void b072_prolog() {}

void b072_epilog() { fx_timeline_light_epilog(); }

int32_t b072_main(void* work, int32_t command) { return fx_timeline_main<Work>(work, command, start, tick); }
