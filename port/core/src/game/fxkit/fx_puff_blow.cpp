/*
 * Dresses a hit at one point by claiming entries from three caller-owned pools and writing their
 * starting values. It queues no drawing itself; what it leaves behind is the delay, life, growth
 * and velocity stored in the entries. A failed claim skips that piece and the rest of the blow
 * goes on. Random numbers are drawn just for entries that were obtained, so a full pool also
 * changes which random values the later pieces receive.
 */
#include "port/core/src/game/fxkit/fx_puff_blow.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr int32_t kImpactStreaks = 4;
constexpr uint8_t kBlendAlpha = 0;
// Masks a random number down to two bits, so a puff's flags come out as 0, 0x10, 0x20 or 0x30.
constexpr uint32_t kTurnBits = 0x30;

}  // namespace

void fx_puff_blow_impact(const FxPuffBlowParts& parts, const FxPuffBlowLook& look, const Vec& p) {
    if (FxRing* flash = fx_pool_take(parts.halos, kFxPuffBlowHalos)) {
        flash->life = flash->life0 = 9;
        flash->delay = 2;
        flash->flags = kFxRingOnTop;
        flash->band = look.flash_band;
        flash->centre = {192, 192, 192, 192};
        flash->segments = 9;
        flash->radius = 28.0f;
        flash->width = 0.0f;
        flash->growth = 0.0f;
        flash->position = p;
    }

    for (int32_t k = 0; k < kImpactStreaks; ++k) {
        // The pool has eight entries and a blow asks for four, so two blows can overlap with all
        // their bursts.
        FxStreakBurst* s = fx_pool_take(parts.streaks, kFxPuffBlowStreaks);
        if (s == nullptr) continue;
        const uint8_t life = static_cast<uint8_t>(18 + (fx_rnd_byte() & 7));
        const uint8_t first = fx_rnd_byte();
        // The sum is cut to eight bits: a base up to 192 stays in range (192 + 63 = 255), a higher
        // one can wrap to a dark value.
        const uint8_t red = static_cast<uint8_t>(look.streak_red_base + (fx_rnd_byte() & 63));
        const uint8_t green = static_cast<uint8_t>(look.streak_green_base + (fx_rnd_byte() & 63));
        fx_streak_burst_fill(s,
                             {.life = life,
                              .delay = 0,
                              .life_length = life,
                              .flags = kFxStreakCompareAlways,
                              .texture = parts.streak_texture,
                              .head_color = {red, green, look.streak_head_blue, look.streak_head_alpha},
                              .tail_color = look.streak_tail_color,
                              .count = look.streak_count,
                              .first = first,
                              .cell = 0,
                              .lag = look.streak_lag,
                              .length = 2.0f,
                              .half_width = look.streak_half_width,
                              .width_growth = 0.0f,
                              .pos = p},
                             parts.random);
    }

    // The loop asks for as many puffs as the pool holds, so a blow that starts while older puffs
    // live gets just the remainder.
    for (int32_t i = 0; i < kFxPuffBlowPuffs; ++i) {
        FxSpinSprite* s = fx_pool_take(parts.puffs, kFxPuffBlowPuffs);
        if (s == nullptr) continue;
        s->delay = static_cast<uint8_t>(fx_rnd_byte() & 7);
        s->life = s->total = static_cast<uint8_t>(look.puff_life_base + (fx_rnd_byte() & 7));
        s->flags = static_cast<uint8_t>(fx_rand() & kTurnBits);
        s->texture = parts.puff_texture;
        s->blend = kBlendAlpha;
        s->cell = 0;
        s->colour = look.puff_colour;
        if (look.puff_jitter) {
            s->colour.r = static_cast<uint8_t>(look.puff_colour.r + (fx_rnd_byte() & 15));
            s->colour.g = static_cast<uint8_t>(look.puff_colour.g + (fx_rnd_byte() & 15));
            s->colour.b = static_cast<uint8_t>(look.puff_colour.b + (fx_rnd_byte() & 15));
        }
        s->size = 0.3f;
        s->growth = look.puff_growth;
        s->position = p;
        s->velocity.x = fx_rnd_spread(look.puff_spread, 0.0f);
        s->velocity.y = fx_rnd_spread(look.puff_spread, 0.0f);
        s->velocity.z = fx_rnd_spread(look.puff_spread, 0.0f);
    }
}
