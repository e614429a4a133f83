// b154: a red and blue ribbon trails behind two of the attacker's joints as it
// swings while dust rises behind it; the blow lands with a slowly turning star
// of rays, a white flash ringed in purple with a growing glow, bouncing blue
// sparks, nine sets of crossed red and blue quads and an orange light; dust
// rises again towards the target.
#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"
#include "port/core/src/game/fxkit/fx_trail_arm.h"

namespace {

// This one number feeds the descriptor, the size check on Layout and the exported b154_work_size,
// so the three cannot drift apart.
constexpr uint32_t kWorkSize = 11956;
constexpr int32_t kTextureCount = 3;
// The three indexes on the next line pick slots of Layout::tex, which has the same length.
// Reordering this list means changing those indexes with it.
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45};
constexpr int32_t kRibbonTexture = 0, kSparkTexture = 1, kQuadTexture = 2;
// The first number of each pair is the slot that later code asks for: arm_ribbon names slots 1 and
// 0, not 49 and 50.
constexpr FxPointBind kPoints[2] = {{0, 49}, {1, 50}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, kPoints, 2};
constexpr int32_t kSparks = 100, kNodes = 20, kDiscs = 3, kSets = 9;
constexpr FxRingArm kFlash = {
    .life = 7, .delay = 2, .band = {64, 0, 128, 0}, .radius = 40.0f, .width = 2.5f, .growth = 0.0f};
constexpr FxRingArm kHalo = {
    .life = 29, .flags = 0, .band = {64, 0, 128, 0}, .radius = 3.0f, .width = 2.0f, .growth = 1.0f};
// The record's declared size leaves this much past its pools, before the light.
constexpr uint32_t kUnused = 424;
// Ticks count from one. The first dust shares tick 16 with the ribbon, the second follows the blow
// by two ticks, and tick 78 ends the effect without drawing.
constexpr int32_t kRibbonTick = 16, kBlow = 31, kSecondDust = 33, kEnd = 78;
constexpr float kBlowHeight = 15.0f;

// This is laid over the caller's work block, so the effect allocates nothing. start prepares the
// head and the dust, tick arms the ribbon and then the blow, and the pools are stepped on each
// tick from the first one until the end. Pool sizes match what one blow takes: 100 sparks and nine
// sets, with one of the three discs to spare.
struct Layout {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxSprite sparks[kSparks];
    FxTrailPoint nodes[kNodes];
    FxTrail ribbon;
    FxRing discs[kDiscs];
    FxRayBurst rays;
    FxCrossColumns sets[kSets];
    FxGroundBurst burst;
    uint8_t unused[kUnused];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
// Growing or shrinking a pool stops the build here until kUnused or kWorkSize is adjusted to
// match.
static_assert(sizeof(Layout) == kWorkSize);

// The 1 and 0 after the two dust ticks are the values b155 names kFanAway and kFanTowards: the
// first burst goes behind the attacker, the second towards the target.
void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    fx_ground_burst_start(&l->burst, l->head, kRibbonTick, 1, kSecondDust, 0);
}

// The trail works on l->nodes, a neighbouring member, so the points and the ribbon share the
// lifetime of the work block. The two ends differ in strength as well as hue: blue has alpha 96,
// red 128.
void arm_ribbon(Layout* l) {
    static constexpr FxTrailArm kRibbon = {.life = 30,
                                           .flags = 0,
                                           .history = 8,
                                           .point_1 = 1,
                                           .point_2 = 0,
                                           .width = 1.0f,
                                           .colour_a = {0, 0, 128, 96},
                                           .colour_b = {128, 0, 0, 128}};
    fx_trail_arm(&l->ribbon, l->nodes, kNodes, l->tex[kRibbonTexture], l->head.owner, kRibbon);
}

// Three rows of three sets share the centre c and differ in their random turns, cell and colour.
// The nine takes can use up the whole pool; if a slot is missing, that set is skipped and the loop
// goes on.
void sets(Layout* l, const Vec& c) {
    constexpr FxRgba kRed = {128, 64, 64, 128}, kBlue = {64, 64, 128, 128};
    for (int32_t j = 0; j < 3; ++j) {
        const bool odd = (j & 1) != 0;
        for (int32_t k = 0; k < 3; ++k) {
            // The angles are drawn before the pool is asked, so a skipped set still uses up these
            // three random numbers. Separate declarators also fix the order of the draws.
            const int32_t a1 = fx_rnd(90), a2 = fx_rnd(90), a3 = fx_rnd(90);
            FxCrossColumns* q = fx_pool_take(l->sets, kSets);
            if (q == nullptr) continue;
            q->life = q->total = 28;
            q->delay = 0;
            q->flags = 0;
            q->texture = l->tex[kQuadTexture];
            q->count = 30;
            q->first = fx_rnd_byte();
            fx_cross_columns_link(q, l->random);
            q->rise = 3.2f;
            q->spread = 2.0f;
            q->half_width = 0.3f;
            q->position = c;
            // The second set of each three swaps the first's cell and colour and turns
            // a quarter more about z; the third turns a quarter more about x.
            const bool second = k == 1;
            // Cell and colour always go together: cell 11 is red and cell 12 is blue. Rows 0 and 2
            // run red, blue, red, and row 1, where odd is true, runs blue, red, blue, which makes
            // five red sets and four blue. Changing one expression without the other breaks the
            // pairing.
            q->cell = static_cast<uint8_t>(second ? 12 - odd : 11 + odd);
            q->colour = (second != odd) ? kBlue : kRed;
            // The sums are in whole degrees and become radians on the next lines. With a1 = 30,
            // the first two sets turn 30 degrees about x and the third turns 120.
            const int32_t x = a1 + (k == 2 ? 90 : 0), z = a3 + (second ? 90 : 0);
            q->turn = {fx_radians(static_cast<float>(x)), fx_radians(static_cast<float>(a2)),
                       fx_radians(static_cast<float>(z))};
        }
    }
}

constexpr FxRayBurstArm kBlowRays = {.life = 25,
                                     .tip = {0, 64, 128, 0},
                                     .centre = {128, 128, 128, 192},
                                     .rays = 50,
                                     .rise = 1.5f,
                                     .reach = 1.8f,
                                     .half_width = 0.6f,
                                     .spin = {0.0f, 0.031415924f, 0.0f}};

// All parts of the blow share one point: x and z come from the target's centre, while y is
// replaced by the fixed kBlowHeight, so the burst sits at the same height whatever the target's
// own centre is. The point is taken once, so the burst does not follow a target that moves later.
void blow(Layout* l) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_center(l->head.target, &c);
    c.y = kBlowHeight;

    fx_ray_burst_arm(&l->rays, kBlowRays, l->random, c);

    // Each ring is tested by itself, so a full pool loses that ring and nothing else.
    if (FxRing* d = fx_pool_take(l->discs, kDiscs)) fx_ring_arm(d, kFlash, c);
    if (FxRing* d = fx_pool_take(l->discs, kDiscs)) fx_ring_arm(d, kHalo, c);

    for (int32_t i = 0; i < kSparks; ++i) {
        FxSprite* s = fx_pool_take(l->sparks, kSparks);
        if (s == nullptr) continue;
        s->life = s->life0 = 36;
        // The mask gives a delay of 0 to 15, which spreads the hundred sparks out instead of
        // releasing them together.
        s->delay = static_cast<uint8_t>((fx_rand() >> 4) & 15);
        s->flags = kFxSpriteBounce | kFxSpriteNoFade;
        s->texture = l->tex[kSparkTexture];
        s->colour = {64, 96, 192, 128};
        s->blend = kFxBlendAdd;
        s->cell = 0;
        s->size = 1.5f;
        s->growth = -0.03f;
        s->gravity = -0.03f;
        s->position = c;
        s->velocity.x = fx_rnd_spread(190, 0.0f);
        s->velocity.y = fx_rnd_spread(220, 0.3f);
        s->velocity.z = fx_rnd_spread(190, 0.0f);
    }

    sets(l, c);
    fx_point_light_arm(&l->light, 30, 0, 0, {255, 128, 96, 255}, 3.5f, c);
}

// Arming comes before the updates, so whatever is armed on a tick gets its first step on that same
// tick. The end test comes before both, so nothing is stepped on tick 78. The hit is reported on
// tick 31 alone, together with the blow.
int32_t tick(Layout* l) {
    const int32_t c = fx_timeline_frame(&l->head) + 1;
    if (c == kEnd) return kFxTimelineFinished;
    if (c == kRibbonTick) arm_ribbon(l);
    if (c == kBlow) blow(l);
    fx_point_light_update(&l->light, FxLightEnd::black_at_zero);
    fx_ground_burst_tick(&l->burst, c, FxEaseAngle::degrees_of_life);
    fx_sprite_pool_tick(l->sparks, kSparks);
    fx_trail_tick(&l->ribbon, 1, FxSplineSum::linear_term_first);
    fx_ring_pool_tick(l->discs, kDiscs);
    fx_ray_burst_tick(&l->rays, 1);
    fx_cross_columns_tick(l->sets, kSets);
    return c == kBlow ? kFxTimelineHit : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b154_work_size = kWorkSize;

void b154_prolog() {}

void b154_epilog() { fx_timeline_light_epilog(); }

int32_t b154_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
