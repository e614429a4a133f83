#pragma once
// What one mod gives arenas 0 to 49: which it defines, what each behaves like
// and its camera cursor masks, built from the mod's edits when its data is read.
// Cursor-mask edits that would hang every battle in an arena are refused there
// (in report mode, and removed from the mod's edits); the arena keeps its
// donor's or the disc's masks. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/engage/arena_masks.h"
#include "port/src/mods/mod_data.h"

struct ArenaFlags {
    uint8_t mask_giver[kArenaIdCount];  // the mod gives arena a >= 19 masks of its own
    uint8_t own_say[kArenaIdCount];     // the mod has a say of its own about arena a >= 19
};

using ArenaReportFn = void (*)(void* context, int32_t severity, const char* text);

// The arena whose cursor-mask word (0..4) an address names, or -1.
int32_t arena_mask_member(const uint8_t* address, int32_t* word);
void arena_view_build(ModDataEditList* edits, ArenaView* view, ArenaFlags* flags, int report, ArenaReportFn sink,
                      void* context);
// The engagement commands of a mission script (at least 16,688 bytes) whose arena cannot
// hold a battle; the first is described in text.
int32_t script_engagements_check(const uint8_t* script, size_t size, char* text, size_t text_size);
// Arenas 19..49 that the source provides and the target has no say of its own about.
void arena_view_merge(ArenaView* target, const ArenaFlags* flags, const ArenaView& source);
