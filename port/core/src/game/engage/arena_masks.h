#pragma once
// Whether an arena can hold a battle: it must be defined, and its camera cursor
// masks must let every cursor search end. While mods are read and resolved, a
// view of what one mod (or all mods together) gives arenas 0 to 49 stands in
// for the installed tables; the checks record which arenas another mod
// provides and append a note per arena to their sentences. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/data/new_arenas.h"

constexpr int32_t kArenaMaskWords = 5;  // cursor_mask rows 0..2, cursor_mask_b, cursor_mask_c
constexpr size_t kArenaNoteMax = 239;

struct ArenaView {
    uint8_t defined[kArenaIdCount];
    uint8_t like[kArenaIdCount];
    uint16_t masks[kArenaIdCount][kArenaMaskWords];
    uint8_t provider[kArenaIdCount];  // 0: the view's own mod or the disc; n: its n-th required mod
};

// The cursor search's start position for an arena that behaves like `like`.
int32_t arena_cursor_start(int32_t like);
// 1 when the masks let every cursor search end, else 0 with the reason.
int arena_masks_check(int32_t like, const uint16_t masks[kArenaMaskWords], char* text, size_t size);
// The disc's masks of arena 0..19 (1), or 0 when the disc's arena table is not read.
int arena_masks_disc(int32_t arena, uint16_t out[kArenaMaskWords]);
// The masks in the game's records: arenas 0..19 and the mods' defined arenas 20..49.
int arena_masks_live(int32_t arena, uint16_t out[kArenaMaskWords]);
void arena_masks_read(const ArenaDef& def, uint16_t out[kArenaMaskWords]);
void arena_masks_write(ArenaDef& def, const uint16_t masks[kArenaMaskWords]);

// The disc's view: arenas 0..19 defined, each like itself, with the disc's masks (the
// game's records when the disc's table is not read).
void arena_view_init(ArenaView* view);
void arena_view_set(const ArenaView* view);
void arena_view_clear();

// Arenas that a check found provided by another mod, as bits; taking clears them.
void arena_used_clear();
uint64_t arena_used_take();

void arena_note_set(int32_t arena, const char* text);
void arena_notes_clear();
const char* arena_note_last();

// 1 when the arena is defined and its camera cursor searches end; otherwise 0
// with one sentence in text.
int arena_can_hold_battle(int32_t arena, char* text, size_t size);
