// b060: a double blow at the target. Dust rises twice round the attacker; on
// each blow a flash disc lights the target after a short wait, four sprays of
// orange streaks, a shower of pale spinning sprites and bouncing sparks burst
// from it under a yellow light.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_double_blow.h"

namespace {

// Describes a double blow as data and supplies the burst that each blow sets off. b060_main hands
// kModule and blow to fx_double_blow_main; blow then fills flash rings, streak bursts and spinning
// sprites inside the shared work block. The block's type, blow and the main call all take kStreaks
// as their template argument, so the three must agree. A pool with no free slot costs the blow
// that one particle and nothing else.
constexpr int32_t kTextures[kFxDoubleBlowTextures] = {43, 7, 45, 1, 38};
constexpr int32_t kStreaks = 8;
// Four bursts a blow against eight slots leave room for the bursts of both blows at once.
constexpr int32_t kSprays = 4, kShower = 20;

static_assert(sizeof(FxDoubleBlowWork<kStreaks>) == 13568);

constexpr FxDoubleBlowModule kModule = {
    .work_size = sizeof(FxDoubleBlowWork<kStreaks>),
    .textures = kTextures,
    .points = nullptr,
    .point_count = 0,
    .first_dust = 15,
    .second_dust = 32,
    .first_blow = 57,
    .second_blow = 74,
    .end = 127,
    .height = 15.0f,
    .sparks = 45,
    .light_life = 16,
    .light_colour = {255, 192, 64, 255},
};

// Keeps four random bits and sets the top one, so a channel lands in 128 to 143: 0xF7 gives 15,
// then 143.
uint8_t pale(uint32_t r) { return static_cast<uint8_t>(((r & 0xFF) >> 4) | 128); }

void blow(FxDoubleBlowWork<kStreaks>* l, const Vec& p) {
    // A life of zero marks a free ring. The second slot lets a blow flash while the other ring
    // still runs; with both in use there is no flash.
    FxRing* flash = l->rings[0].life == 0 ? &l->rings[0] : (l->rings[1].life == 0 ? &l->rings[1] : nullptr);
    if (flash != nullptr) {
        std::memset(flash, 0, sizeof(*flash));
        flash->life = flash->life0 = 9;
        flash->delay = 2;
        flash->flags = kFxRingOnTop;
        flash->band = {64, 64, 0, 64};
        flash->centre = {192, 192, 192, 192};
        flash->segments = 9;
        flash->radius = 25.0f;
        flash->position = p;
    }

    for (int32_t i = 0; i < kSprays; ++i) {
        FxStreakBurst* b = fx_pool_take(l->streaks, kStreaks);
        if (b == nullptr) continue;
        std::memset(b, 0, sizeof(*b));
        // Three random bits give a life of 18 to 25: a byte of 0xF0 becomes 15, is masked to 7 and
        // ends as 25.
        b->life = b->life_total = static_cast<uint8_t>((((fx_rand() & 0xFF) >> 4) & 7) + 18);
        b->random_first = fx_rnd_byte();
        const uint8_t red = static_cast<uint8_t>(128 + ((fx_rand() >> 4) & 63));
        const uint8_t green = static_cast<uint8_t>(64 + ((fx_rand() >> 4) & 63));
        b->colour_head = {red, green, 48, 128};
        b->flags = kFxStreakCompareAlways;
        b->texture = l->tex[1];
        fx_streak_burst_link(b, l->random);
        b->colour_tail = {160, 96, 48, 96};
        b->ray_count = 25;
        b->length_cap = 9;
        b->spread = 2.0f;
        b->half_width = 0.3f;
        b->position = p;
    }

    for (int32_t i = 0; i < kShower; ++i) {
        FxSpinSprite* s = fx_pool_take(l->spin_sprites, kFxDoubleBlowSpinSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->delay = static_cast<uint8_t>((fx_rand() >> 4) & 7);
        // Bit 3 is already set in 24, so four random bits spread the life over 24 to 31 only.
        s->life = s->total = static_cast<uint8_t>(((fx_rand() & 0xFF) >> 4) | 24);
        s->flags = static_cast<uint8_t>(fx_rand() & 0x30);
        s->texture = l->tex[3];
        const uint8_t r = pale(fx_rand());
        const uint8_t g = pale(fx_rand());
        s->colour = {r, g, pale(fx_rand()), 96};
        s->size = 0.3f;
        s->growth = 0.4f;
        s->position = p;
        s->velocity.x = fx_rnd_spread(180, 0.0f);
        s->velocity.y = fx_rnd_spread(180, 0.0f);
        s->velocity.z = fx_rnd_spread(180, 0.0f);
    }
}

}  // namespace

extern const uint32_t b060_work_size = kModule.work_size;

void b060_prolog() {}

void b060_epilog() { fx_timeline_light_epilog(); }

int32_t b060_main(void* work, int32_t command) { return fx_double_blow_main<kStreaks>(work, command, kModule, blow); }
