// b052: a double blow at the target. Dust rises twice round the attacker; on
// each blow a shower of coloured spinning sprites, four sprays of streaks and
// bouncing sparks burst from the target under a warm light.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_double_blow.h"

namespace {

// Supplies the settings and one callback for a timeline that runs elsewhere: b052_main passes
// kModule and blow to fx_double_blow_main, built for kStreaks streak bursts. blow takes free
// records from the sprite and streak pools of the work block and fills them in, keeping no state
// of its own. The work block has to hold b052_work_size bytes, the size of the same template
// instance.
constexpr int32_t kTextures[kFxDoubleBlowTextures] = {43, 7, 45, 1, 38};
constexpr FxPointBind kPoints[2] = {{0, 34}, {1, 33}};
// The blows are 14 frames apart (31 and 45) and a burst lives 24, so both sets overlap: 2 x 4
// sprays need 8 of these 10 slots.
constexpr int32_t kStreaks = 10;
constexpr int32_t kShower = 20, kSprays = 4;

static_assert(sizeof(FxDoubleBlowWork<kStreaks>) == 13680);

constexpr FxDoubleBlowModule kModule = {
    .work_size = sizeof(FxDoubleBlowWork<kStreaks>),
    .textures = kTextures,
    .points = kPoints,
    .point_count = 2,
    .first_dust = 16,
    .second_dust = 33,
    .first_blow = 31,
    .second_blow = 45,
    .end = 97,
    .height = 15.0f,
    .sparks = 50,
    .light_life = 30,
    .light_colour = {255, 128, 96, 255},
};

// Keeps six random bits and sets bit 6, so a channel lies in 64 to 127 and is never dark: 0x5A3
// gives 0x5A & 63 = 26, then 26 | 64 = 90.
uint8_t shade(uint32_t r) { return static_cast<uint8_t>(((r >> 4) & 63) | 64); }

void blow(FxDoubleBlowWork<kStreaks>* l, const Vec& p) {
    for (int32_t i = 0; i < kShower; ++i) {
        FxSpinSprite* s = fx_pool_take(l->spin_sprites, kFxDoubleBlowSpinSprites);
        // A full pool costs sprites but does not stop the blow.
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->delay = static_cast<uint8_t>((fx_rand() >> 4) & 7);
        s->life = s->total = static_cast<uint8_t>((((fx_rand() & 0xFF) >> 4) & 7) + 26);
        s->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        s->texture = l->tex[3];
        const uint8_t r = shade(fx_rand());
        const uint8_t g = shade(fx_rand());
        s->colour = {r, g, shade(fx_rand()), 64};
        s->blend = 1;
        s->size = 0.8f;
        s->growth = 0.4f;
        s->position = p;
        s->velocity.x = fx_rnd_spread(180, 0.0f);
        s->velocity.y = fx_rnd_spread(180, 0.0f);
        s->velocity.z = fx_rnd_spread(180, 0.0f);
    }

    for (int32_t i = 0; i < kSprays; ++i) {
        FxStreakBurst* b = fx_pool_take(l->streaks, kStreaks);
        if (b == nullptr) continue;
        std::memset(b, 0, sizeof(*b));
        b->life = b->life_total = 24;
        b->delay = static_cast<uint8_t>(i);
        b->flags = kFxStreakCompareAlways;
        b->texture = l->tex[4];
        // Has to come after the memset, which would wipe anything the link stores in the record.
        fx_streak_burst_link(b, l->random);
        b->colour_head = {192, 128, 64, 128};
        b->colour_tail = {192, 48, 48, 128};
        b->ray_count = 50;
        b->random_first = fx_rnd_byte();
        b->length_cap = 16;
        b->spread = 2.0f;
        b->half_width = 0.8f;
        b->position = p;
    }
}

}  // namespace

extern const uint32_t b052_work_size = kModule.work_size;

void b052_prolog() {}

void b052_epilog() { fx_timeline_light_epilog(); }

int32_t b052_main(void* work, int32_t command) { return fx_double_blow_main<kStreaks>(work, command, kModule, blow); }
