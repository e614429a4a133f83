/*
 * Turns a monster's ability, art or card slot into text ids and draws the panel that shows them.
 * The ids from hud_item_text_ids are meant for hud_draw_item_panel with the same kind and index,
 * and -1 means there is nothing to write. hud_draw_text_wrapped fetches a message, lets
 * hud_wrap_lines cut it into glyph runs and passes each run to hud_draw_text_fitted, which shrinks
 * it to its limits. No state is kept between calls.
 */
#include "port/core/src/game/hud/item_windows.h"

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/hud/hud_labels.h"
#include "port/core/src/game/hud/hud_text.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

constexpr int32_t kBattleArtName = 427, kBattleArtDescription = 1680;
constexpr int32_t kSpecialName = 614, kSpecialDescription = 1863;
constexpr int32_t kAbilityName = 801, kAbilityKindDescription = 2046;
constexpr int32_t kCardName = 1362, kCardDescription = 2073;
constexpr int32_t kLastCard = 60;
constexpr int32_t kNoStartMessage = 4;
constexpr int32_t kMaxUsesShift = 13;
constexpr float kNameLimit = 256;
constexpr float kShadowOffset = 2;
constexpr uint8_t kOpaque = 128;

constexpr float kPanelX = 304, kPanelY = 88, kPanelW = 320, kPanelH = 156;
constexpr float kNameX = 328, kArtNameX = 342, kNameY = 100, kArtIconX = 329, kArtIconY = 113, kArtIcon = 26;
constexpr float kCardX = 316, kCardY = 101, kCardSize = 26;
constexpr float kDescriptionX = 316, kDescriptionY = 132, kGlyph = 24;
constexpr float kNameBoxW = 272, kNameBoxH = 120, kDescriptionBoxW = 296, kDescriptionBoxH = 104;
// With 128 glyphs to a line, a name of ordinary length is not wrapped but squeezed to the name
// box; descriptions wrap after 24.
constexpr int32_t kNameLine = 128, kDescriptionLine = 24;
constexpr uint8_t kDescriptionGrey = 96;
constexpr int32_t kIconBattleArt = 54, kIconSpecial = 53;

// Bits outside kGlyphIndexMask do not take part in the comparison.
bool same(uint16_t a, uint16_t b) { return (a & kGlyphIndexMask) == (b & kGlyphIndexMask); }

}  // namespace

void hud_item_text_ids(const BattleUnitMonster* entry, int32_t kind, int32_t index, int32_t* name,
                       int32_t* description) {
    *name = *description = -1;
    // Both ids are already -1 here, so this return and each case below that finds nothing leave
    // that answer.
    if (entry == nullptr || entry->def == nullptr || entry->roster == nullptr) return;
    const int32_t level = entry->stats.level, id = entry->id;
    // A requirement of 0 is never reached, whatever the level; at level 10 a requirement of 10
    // passes and 11 does not.
    const auto reached = [level](uint8_t req) { return req != 0 && req <= level; };
    if (kind == kItemCard && index >= 0 && index < 3) {
        // For a card the name is the bare card number, not a text id, because hud_draw_card_name
        // needs it for the record and adds kCardName itself.
        const int32_t card = entry->roster->card[index].skill;
        if (card <= kLastCard) *name = card, *description = kCardDescription + card;
    } else if (kind == kItemArt && (index == 0 || index == 1)) {
        const uint8_t req = index == 0 ? entry->def->battle_art.req_level : entry->def->special.req_level;
        if (reached(req)) {
            // A mod's new monster brings its own texts: the mods map its ids.
            *name = monster_text_id(id, id + (index == 0 ? kBattleArtName : kSpecialName));
            *description = monster_text_id(id, id + (index == 0 ? kBattleArtDescription : kSpecialDescription));
        }
    } else if (kind == kItemAbility && index >= 0 && index < 3) {
        const MonsterAbility& a = entry->def->ability[index];
        // Names lie three to a monster: monster 2 with index 1 has 801 + 6 + 1 = 808 before the
        // mapping. The description depends on the ability's kind alone, so monsters share it and
        // it needs no mapping.
        if (reached(a.req_level)) {
            *name = monster_text_id(id, kAbilityName + 3 * id + index);
            *description = kAbilityKindDescription + a.kind;
        }
    }
}

void hud_draw_item_panel(int32_t kind, int32_t index, int32_t name, int32_t description, uint8_t alpha) {
    // The window comes before the id check, so a slot with nothing to show still gets its empty
    // panel.
    window_draw(1, kPanelX, kPanelY, kPanelW, kPanelH, alpha);
    if (name < 0 || description < 0) return;
    const uint8_t grey[4] = {kOpaque, kOpaque, kOpaque, alpha};
    const uint8_t shadow[4] = {kHudShadowRgb[0], kHudShadowRgb[1], kHudShadowRgb[2], alpha};
    if (kind == kItemAbility) {
        hud_draw_text_wrapped(kNameLine, name, grey, shadow, kNameX, kNameY, kGlyph, kGlyph, 0, kNameBoxW, kNameBoxH);
    } else if (kind == kItemArt) {
        icon_draw(index == 0 ? kIconBattleArt : kIconSpecial, kArtIconX, kArtIconY, kArtIcon, kArtIcon, alpha);
        hud_draw_text_wrapped(kNameLine, name, grey, shadow, kArtNameX, kNameY, kGlyph, kGlyph, 0, kNameBoxW,
                              kNameBoxH);
    } else if (kind == kItemCard) {
        hud_draw_card_name(name, kCardX, kCardY, kCardSize, kCardSize, grey, 0);
    }
    const uint8_t dim[4] = {kDescriptionGrey, kDescriptionGrey, kDescriptionGrey, alpha};
    hud_draw_text_wrapped(kDescriptionLine, description, dim, shadow, kDescriptionX, kDescriptionY, kGlyph, kGlyph, 0,
                          kDescriptionBoxW, kDescriptionBoxH);
}

int hud_draw_card_name(int32_t card, float x, float y, float w, float h, const uint8_t* colour, int with_uses) {
    const SkillDef* def = skill_def_get(card);
    if (def == nullptr) return 0;
    icon_draw_color(hud_card_icon(card), colour, x + w / 2, y + h / 2, w, h);
    const uint8_t shadow[4] = {kHudShadowRgb[0], kHudShadowRgb[1], kHudShadowRgb[2], colour[3]};
    float start = x + w;
    if (with_uses) {
        uint16_t uses[8];
        // The count starts at bit 13, so 0x6000 gives 3; a count of 0 prints kLabelNoCount instead
        // of a number.
        const int32_t max_uses = def->refill_uses >> kMaxUsesShift;
        const int32_t n =
            max_uses != 0 ? text_printf(8, uses, 0, "%d", max_uses) : text_convert(kLabelNoCount, 8, uses, 0);
        const uint8_t yellow[4] = {colour[0], colour[1], 0, colour[3]};
        hud_draw_text_fitted(n, uses, yellow, shadow, x + w + 4, y, w, h, 0, kNameLimit, h);
        // One box width for the icon and one for each character of the count: with w 26 and two
        // characters the name starts at x + 78.
        start = x + w * static_cast<float>(n + 1);
    }
    uint16_t glyphs[kMessageCodesMax];
    const int32_t n = text_get_message(kMessageCodesMax, glyphs, kCardName + card);
    // The limit covers the line from the icon's left edge, so a name starting 78 units in has 178
    // of the 256 left.
    hud_draw_text_fitted(n, glyphs, colour, shadow, start, y, w, h, 0, kNameLimit - (start - x), h);
    return 1;
}

// Takes one newline, space or whole word per pass. start is the first glyph of the open line, and
// length counts its glyphs so far, spaces included.
int32_t hud_wrap_lines(int32_t count, const uint16_t* glyphs, int32_t per_line, const uint16_t* no_start,
                       int32_t no_start_count, uint16_t newline, uint16_t space, ItemTextLines* lines) {
    int32_t made = 0, start = 0, length = 0;
    const auto end_line = [&](int32_t end) {
        if (made < kItemWrapLines) lines->starts[made] = start, lines->lengths[made] = end - start;
        ++made;
    };
    for (int32_t i = 0; i < count && made < kItemWrapLines;) {
        // The newline belongs to neither line. Two in a row make a line of length 0, which draws
        // nothing but still takes its height.
        if (same(glyphs[i], newline)) {
            end_line(i);
            start = ++i, length = 0;
            continue;
        }
        // A space is counted but never causes a break itself, so the space before a wrapped word
        // stays at the end of the earlier line.
        if (same(glyphs[i], space)) {
            ++length, ++i;
            continue;
        }
        int32_t word = 0;
        while (i + word < count && !same(glyphs[i + word], newline) && !same(glyphs[i + word], space)) ++word;
        bool stays = false;
        // Only the word's first glyph is looked up; a match keeps the word here even when the line
        // grows beyond per_line.
        for (int32_t k = 0; k < no_start_count && !stays; ++k) stays = same(no_start[k], glyphs[i]);
        // With per_line 10, six glyphs already on the line and a word of five make 11, so the line
        // ends before the word and the word opens the next one.
        if (length + word > per_line && !stays) {
            end_line(i);
            start = i, length = 0;
            if (made >= kItemWrapLines) break;
        }
        length += word, i += word;
    }
    // Closes a last line that has no newline after it; a text that ends in a newline gets no extra
    // blank line.
    if (made < kItemWrapLines && length > 0) end_line(start + length);
    return made < kItemWrapLines ? made : kItemWrapLines;
}

void hud_draw_text_wrapped(int32_t per_line, int32_t message, const uint8_t* colour, const uint8_t* shadow, float x,
                           float y, float glyph_w, float glyph_h, float spacing, float max_w, float max_h) {
    uint16_t glyphs[kMessageCodesMax];
    const int32_t n = text_get_message(kMessageCodesMax, glyphs, message);
    uint16_t no_start[kMessageCodesMax];
    int32_t no_start_count = text_get_message(kMessageCodesMax, no_start, kNoStartMessage);
    // The exclamation and question marks are added behind the message's glyphs, within the space
    // still free in the array.
    no_start_count += text_printf(kMessageCodesMax - no_start_count, no_start + no_start_count, 0, "!?");
    ItemTextLines lines{};
    const int32_t made = hud_wrap_lines(n, glyphs, per_line, no_start, no_start_count, text_glyph_newline(),
                                        text_glyph_space(), &lines);
    if (made == 0) return;
    // Lines that would overflow the box are squeezed evenly: six lines of 24 need 144, so in a
    // height of 104 each gets about 17.3, as pitch and as glyph height.
    const float pitch = static_cast<float>(made) * glyph_h > max_h ? max_h / static_cast<float>(made) : glyph_h;
    for (int32_t i = 0; i < made; ++i)
        hud_draw_text_fitted(lines.lengths[i], glyphs + lines.starts[i], colour, shadow, x,
                             y + static_cast<float>(i) * pitch, glyph_w, pitch, spacing, max_w, max_h);
}

void hud_draw_text_fitted(int32_t count, const uint16_t* glyphs, const uint8_t* colour, const uint8_t* shadow, float x,
                          float y, float glyph_w, float glyph_h, float spacing, float max_w, float max_h) {
    if (count <= 0) return;
    float width = 0, height = 0;
    text_measure(count, glyphs, &width, &height, glyph_w, glyph_h, spacing);
    // A text measured at 320 for a limit of 272 gets 0.85 of its glyph width, so 24 becomes 20.4.
    // Small texts are not enlarged, and the spacing is not scaled.
    if (width > max_w && width > 0) glyph_w = max_w / width * glyph_w;
    if (height > max_h && height > 0) glyph_h = max_h / height * glyph_h;
    // The shadow uses the fitted size too and goes first, so that the text covers it.
    text_draw_color_sized(shadow, count, glyphs, x + kShadowOffset, y + kShadowOffset, glyph_w, glyph_h, spacing);
    text_draw_color_sized(colour, count, glyphs, x, y, glyph_w, glyph_h, spacing);
}
