#pragma once
// The item description window and its texts, shared by the team screens and the
// battle's windows: the text ids of a monster's abilities, arts and item cards,
// the description window, a skill card's line, and texts wrapped into lines or
// fitted to a box, with their shadows. Screen units of 640 x 480. Main thread only.
#include <cstdint>

#include "port/core/src/game/state/save_ctx.h"

inline constexpr int32_t kItemWrapLines = 10;

enum ItemKind : int32_t { kItemAbility = 0, kItemArt = 1, kItemCard = 2 };

// Writes the name and description ids of one ability (kind 0, index 0..2), art
// (kind 1: 0 the battle art, 1 the special) or item card (kind 2, slot 0..2);
// -1 for both when the entry or the thing is missing or not yet reached.
void hud_item_text_ids(const BattleUnitMonster* entry, int32_t kind, int32_t index, int32_t* name,
                       int32_t* description);
void hud_draw_item_panel(int32_t kind, int32_t index, int32_t name, int32_t description, uint8_t alpha);
// A card's icon centred in the box and its name after it (with its uses first
// when asked); 0 when the card has no record.
int hud_draw_card_name(int32_t card, float x, float y, float w, float h, const uint8_t* colour, int with_uses);

struct ItemTextLines {
    int32_t starts[kItemWrapLines];
    int32_t lengths[kItemWrapLines];
};
// Breaks glyphs into lines of at most `per_line` glyphs before whole words; a
// word whose first glyph is in no_start stays on its line. The line count.
int32_t hud_wrap_lines(int32_t count, const uint16_t* glyphs, int32_t per_line, const uint16_t* no_start,
                       int32_t no_start_count, uint16_t newline, uint16_t space, ItemTextLines* lines);
void hud_draw_text_wrapped(int32_t per_line, int32_t message, const uint8_t* colour, const uint8_t* shadow, float x,
                           float y, float glyph_w, float glyph_h, float spacing, float max_w, float max_h);
void hud_draw_text_fitted(int32_t count, const uint16_t* glyphs, const uint8_t* colour, const uint8_t* shadow, float x,
                          float y, float glyph_w, float glyph_h, float spacing, float max_w, float max_h);
