/*
 * Decides whether a battle can run in an arena by testing five 16-bit cursor masks for positions
 * on which the camera's cursor search can stop. The masks come from the disc's table, the game's
 * own records or a view installed by pointer, which must stay alive until it is cleared or
 * replaced. While a view is set, arena_can_hold_battle reads it in place of the records. A refusal
 * writes a sentence and appends the arena's note; an acceptance may mark the arena as used until
 * arena_used_take collects the bits.
 */
#include "port/core/src/game/engage/arena_masks.h"

#include <cstdio>
#include <cstring>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/dol_tables.h"

namespace {

constexpr uint32_t kCameraPositionBits = (1u << 10) - 1;  // positions 0..9
constexpr uint32_t kChoicePositionBits = (1u << 5) - 1;   // positions 0..4
constexpr int32_t kMaskRows = 3;
// Words 0 to 2 of a mask array are the cursor_mask rows; these two index the words behind them.
constexpr int32_t kMaskB = 3, kMaskC = 4;

const ArenaView* g_view = nullptr;
// Bit n stands for arena n, so the arena ids have to stay below 64.
uint64_t g_used = 0;
// An empty string means the arena has no note; the extra byte holds the terminator.
char g_notes[kArenaIdCount][kArenaNoteMax + 1];
char g_note_last[kArenaNoteMax + 1];

// Expects text to hold a terminated string already, since the note goes behind it. A note that
// does not fit is cut, but g_note_last receives it whole even when the caller's buffer has no
// room.
void note_append(int32_t arena, char* text, size_t size) {
    if (arena < 0 || arena >= kArenaIdCount || g_notes[arena][0] == '\0') return;
    const size_t used = std::strlen(text);
    if (used + 1 < size) std::snprintf(text + used, size - used, "; %s", g_notes[arena]);
    std::snprintf(g_note_last, sizeof g_note_last, "%s", g_notes[arena]);
}

}  // namespace

int32_t arena_cursor_start(int32_t like) { return like == 14 || like == 17 || like == 18 ? 2 : 3; }

int arena_masks_check(int32_t like, const uint16_t masks[kArenaMaskWords], char* text, size_t size) {
    const int32_t start = arena_cursor_start(like);
    const char* word = nullptr;
    // Row 1 must have a usable position of its own, whatever the other two rows allow.
    if ((masks[1] & kCameraPositionBits) == 0) {
        std::snprintf(text, size, "cursor_mask.1 allows no position 0 to 9, so the camera's cursor search never ends");
        return 0;
    }
    // One row with the start bit is enough. With start 3 the tested bit is 0x08, so masks 0x00,
    // 0x01 and 0x08 pass together, while 0x00, 0x01 and 0x04 do not.
    if ((((masks[0] | masks[1] | masks[2]) >> start) & 1u) == 0) {
        std::snprintf(text, size,
                      "no row of cursor_mask allows the start position %d, so the camera's cursor search can never end",
                      start);
        return 0;
    }
    // Only bits 0 to 4 count here: a mask of 0x20 has a bit set and is still refused.
    if ((masks[kMaskB] & kChoicePositionBits) == 0) word = "cursor_mask_b";
    else if ((masks[kMaskC] & kChoicePositionBits) == 0) word = "cursor_mask_c";
    if (word != nullptr) {
        std::snprintf(text, size, "%s allows no position 0 to 4, so moving that camera cursor never ends", word);
        return 0;
    }
    // Success leaves an empty string, so text from an earlier check cannot pass for a reason; a
    // zero size must not be written to.
    if (size > 0) text[0] = '\0';
    return 1;
}

void arena_masks_read(const ArenaDef& def, uint16_t out[kArenaMaskWords]) {
    for (int32_t r = 0; r < kMaskRows; ++r) out[r] = def.cursor_mask[r];
    out[kMaskB] = def.cursor_mask_b;
    out[kMaskC] = def.cursor_mask_c;
}

void arena_masks_write(ArenaDef& def, const uint16_t masks[kArenaMaskWords]) {
    for (int32_t r = 0; r < kMaskRows; ++r) def.cursor_mask[r] = masks[r];
    def.cursor_mask_b = masks[kMaskB];
    def.cursor_mask_c = masks[kMaskC];
}

int arena_masks_disc(int32_t arena, uint16_t out[kArenaMaskWords]) {
    // The table is read in place as ArenaDef records, so the layout of that struct has to match
    // the table's.
    const auto* disc = reinterpret_cast<const ArenaDef*>(doldata_table(kDolArena));
    if (disc == nullptr || arena < 0 || arena >= kArenaCount) return 0;
    arena_masks_read(disc[arena], out);
    return 1;
}

int arena_masks_live(int32_t arena, uint16_t out[kArenaMaskWords]) {
    // Ids outside the built-in range, negative ones included, go to new_arena_def, and a null
    // answer counts as not defined.
    const ArenaDef* def = arena >= 0 && arena < kArenaCount ? &game_arena_defs[arena] : new_arena_def(arena);
    if (def == nullptr) return 0;
    arena_masks_read(*def, out);
    return 1;
}

void arena_view_init(ArenaView* view) {
    // Zeroing leaves the arenas from kArenaCount up undefined and every provider at 0; the loop
    // then fills in the built-in ones.
    std::memset(view, 0, sizeof *view);
    for (int32_t a = 0; a < kArenaCount; ++a) {
        view->defined[a] = 1;
        view->like[a] = static_cast<uint8_t>(a);
        // Without the disc's table the game's own records stand for it.
        if (!arena_masks_disc(a, view->masks[a])) arena_masks_live(a, view->masks[a]);
    }
}

void arena_view_set(const ArenaView* view) { g_view = view; }
void arena_view_clear() { g_view = nullptr; }

void arena_used_clear() {
    g_used = 0;
    g_note_last[0] = '\0';
}

uint64_t arena_used_take() {
    const uint64_t used = g_used;
    g_used = 0;
    return used;
}

void arena_note_set(int32_t arena, const char* text) {
    if (arena < 0 || arena >= kArenaIdCount) return;
    // A null text clears the note, and a text longer than kArenaNoteMax is cut to fit.
    std::snprintf(g_notes[arena], sizeof g_notes[arena], "%s", text != nullptr ? text : "");
}

void arena_notes_clear() {
    std::memset(g_notes, 0, sizeof g_notes);
    g_note_last[0] = '\0';
}

const char* arena_note_last() { return g_note_last; }

int arena_can_hold_battle(int32_t arena, char* text, size_t size) {
    char none[1];
    if (text == nullptr || size == 0) {
        text = none;
        size = sizeof none;
    }
    text[0] = '\0';
    if (arena < 0 || arena >= kArenaIdCount) {
        std::snprintf(text, size,
                      "the game has arenas 0 to 19 and the mods' new arenas %d to %d only, so a battle in arena %d "
                      "would crash",
                      kNewArenaFirst, kArenaIdCount - 1, arena);
        return 0;
    }
    // The game's own records are what a battle reads, so without a view they are checked
    // (an unread table is all zero and refused rather than let a battle hang).
    uint16_t masks[kArenaMaskWords] = {};
    bool defined = false;
    int32_t like = arena;
    if (g_view != nullptr) {
        defined = g_view->defined[arena] != 0;
        // The view's like value picks the start position, so a new arena is checked against the
        // arena it behaves like.
        like = g_view->like[arena];
        std::memcpy(masks, g_view->masks[arena], sizeof masks);
    } else {
        defined = arena_masks_live(arena, masks) != 0;
        like = port_arena_like(arena);
    }
    if (!defined) {
        // A mod's entry that names it is left out, so nothing crashes: the sentence says whose
        // definition is missing, and the note then names a mod that has one.
        if (g_view != nullptr)
            std::snprintf(text, size,
                          "arena %d is not defined for this mod (neither it nor a mod it requires has a [new_arena] "
                          "entry for it)",
                          arena);
        else
            std::snprintf(text, size,
                          "arena %d is not defined (no installed mod has a [new_arena] entry for it), so a battle in "
                          "it would crash",
                          arena);
        note_append(arena, text, size);
        return 0;
    }
    // The reason needs its own buffer because it is printed into text as part of a longer
    // sentence.
    char reason[200];
    if (!arena_masks_check(like, masks, reason, sizeof reason)) {
        std::snprintf(text, size, "arena %d would hang the battle: %s", arena, reason);
        note_append(arena, text, size);
        return 0;
    }
    // Reached only by an arena that passed, so refused arenas never count as used. Arena 23 from a
    // required mod sets bit 23.
    if (g_view != nullptr && g_view->provider[arena] != 0) g_used |= uint64_t{1} << arena;
    return 1;
}
