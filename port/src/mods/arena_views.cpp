/*
 * Folds a mod's edits into one view per arena: its cursor masks, the arena it behaves like and
 * whether the mod defines it. Masks that fail the check are taken out of the edit list itself, so
 * later users of the list do not see them. The views of several mods can then be merged, with a
 * mod's own say going first. A separate check walks a mission script for engagements in arenas
 * that cannot hold a battle.
 */
#include "port/src/mods/arena_views.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/file_convert.h"
#include "port/src/mods/mod_catalog.h"

namespace {

constexpr size_t kMaskOffset = offsetof(ArenaDef, cursor_mask);
constexpr size_t kMaskBytes = sizeof(uint16_t) * kArenaMaskWords;
constexpr size_t kScriptBytes = 16688;
constexpr size_t kScriptCommands = 304;
constexpr size_t kScriptSlotBytes = 16;
constexpr int32_t kScriptSlots = 1024;
constexpr uint8_t kEngageAtPoint = 33;
constexpr size_t kEngageArenaByte = 11;
constexpr uint8_t kTerrainArena = 0xFF;

// The word is meaningful only when this returns true: an address in another arena's masks also
// fills it in. Edits for a new monster are ruled out before their target is looked at.
bool is_mask_edit(const ModDataEdit& edit, int32_t arena, int32_t* word) {
    return edit.kind == kEditMember && edit.new_monster_key.empty() && arena_mask_member(edit.target, word) == arena;
}

}  // namespace

int32_t arena_mask_member(const uint8_t* address, int32_t* word) {
    if (address == nullptr) return -1;
    for (int32_t a = 0; a < kArenaIdCount; ++a) {
        const auto* record = reinterpret_cast<const uint8_t*>(a < kArenaCount ? &game_arena_defs[a]
                                                                              : new_arena_def_slot(a));
        // The records lie in two separate places, the game's table and the new arenas' slots, so
        // the address is compared with each record's mask range in turn.
        if (address < record + kMaskOffset || address >= record + kMaskOffset + kMaskBytes) continue;
        // Byte 4 of the masks gives word 2, and so does byte 5.
        if (word != nullptr) *word = static_cast<int32_t>((address - record - kMaskOffset) / sizeof(uint16_t));
        return a;
    }
    return -1;
}

// Takes each arena in three steps: gather what the edits say, lay the mask edits over a base, then
// keep or refuse the result. The view and flags are filled afresh, while edits may shrink.
void arena_view_build(ModDataEditList* edits, ArenaView* view, ArenaFlags* flags, int report, ArenaReportFn sink,
                      void* context) {
    arena_view_init(view);
    std::memset(flags, 0, sizeof *flags);
    for (int32_t a = 0; a < kArenaIdCount; ++a) {
        bool named = false, has_masks = false;
        int32_t donor = -1, like = -1;
        const ModDataEdit* first_mask = nullptr;
        for (const ModDataEdit& edit : *edits) {
            int32_t word = 0;
            if (a >= kArenaEmpty && edit.arena_id == a) named = true;
            if (edit.kind == kEditNewArena && edit.arena_id == a && edit.arena_member == kArenaDonor)
                donor = static_cast<int32_t>(edit.value);
            if (edit.kind == kEditNewArena && edit.arena_id == a && edit.arena_member == kArenaLike)
                like = static_cast<int32_t>(edit.value);
            if (is_mask_edit(edit, a, &word) && !has_masks) {
                has_masks = true;
                first_mask = &edit;
            }
        }
        // An explicit likeness wins over the donor, and without either the arena counts as
        // kArenaEmpty. With donor 7 and no likeness it behaves like 7.
        if (named) view->like[a] = static_cast<uint8_t>(like >= 0 ? like : donor >= 0 ? donor : kArenaEmpty);
        uint16_t base[kArenaMaskWords] = {};
        char kept[80];
        if (donor >= 0) {
            // When the disc's masks cannot be read the whole build ends, and this arena and those
            // after it keep their initial masks.
            if (!arena_masks_disc(donor, base)) break;
            std::snprintf(kept, sizeof kept, "the masks of its donor, arena %d", donor);
        } else if (a < kArenaCount) {
            if (!arena_masks_disc(a, base)) break;
            std::snprintf(kept, sizeof kept, "the disc's masks");
        } else {
            // The base stays all zero here, so the mod must bring masks of its own.
            std::snprintf(kept, sizeof kept, "no camera position, so nothing may name it");
        }
        uint16_t final_masks[kArenaMaskWords];
        std::memcpy(final_masks, base, sizeof base);
        // Applied in list order: the last edit of a word wins.
        for (const ModDataEdit& edit : *edits) {
            int32_t word = 0;
            if (is_mask_edit(edit, a, &word)) final_masks[word] = static_cast<uint16_t>(edit.value);
        }
        if (a >= kNewArenaFirst) view->defined[a] = named ? 1 : 0;
        if (a >= kArenaEmpty) {
            // A donor counts as giving masks even without a mask edit, since its masks were copied
            // into the base.
            flags->mask_giver[a] = has_masks || donor >= 0;
            flags->own_say[a] = donor >= 0 || named || has_masks;
        }
        char reason[200];
        // Masks equal to the base are not checked, so an edit that repeats the present values is
        // never refused.
        if (has_masks && std::memcmp(final_masks, base, sizeof base) != 0 &&
            !arena_masks_check(view->like[a], final_masks, reason, sizeof reason)) {
            // The report flag governs the message alone; the edits are removed either way.
            if (report) {
                if (sink != nullptr) {
                    char text[700];
                    std::snprintf(text, sizeof text,
                                  "data/%s line %d: %s.%d: refused cursor masks (cursor_mask = [0x%X, 0x%X, 0x%X], "
                                  "cursor_mask_b = 0x%X, cursor_mask_c = 0x%X): %s: every battle in arena %d would "
                                  "hang; the arena keeps %s",
                                  first_mask->file.c_str(), first_mask->line,
                                  first_mask->arena_id >= 0 ? "new_arena" : "arena", a, final_masks[0], final_masks[1],
                                  final_masks[2], final_masks[3], final_masks[4], reason, a, kept);
                    sink(context, kModRefused, text);
                }
                // Has to come after the message, because first_mask points into this list and
                // erasing would leave it dangling.
                edits->erase(std::remove_if(edits->begin(), edits->end(),
                                            [a](const ModDataEdit& edit) {
                                                int32_t word = 0;
                                                return is_mask_edit(edit, a, &word);
                                            }),
                             edits->end());
            }
            std::memcpy(final_masks, base, sizeof base);
            // Without a donor the refused edits were the mod's only masks. own_say stays set, so a
            // merge still does not replace this arena.
            if (donor < 0) flags->mask_giver[a] = 0;
        }
        std::memcpy(view->masks[a], final_masks, sizeof final_masks);
    }
}

// Returns how many engagements are bad, though text describes the first alone. A null or short
// script gives 0, the same as one with no bad engagement.
int32_t script_engagements_check(const uint8_t* script, size_t size, char* text, size_t text_size) {
    if (text != nullptr && text_size > 0) text[0] = '\0';
    if (script == nullptr || size < kScriptBytes) return 0;
    int32_t bad = 0;
    for (int32_t slot = 0; slot < kScriptSlots;) {
        // The size test above covers the last slot: 304 + 16 x 1024 = 16688. Slot 2 starts at 336,
        // printed as 0x150.
        const uint8_t* command = script + kScriptCommands + kScriptSlotBytes * static_cast<size_t>(slot);
        if (command[0] != 0) {
            ++slot;
            continue;
        }
        const uint8_t opcode = command[1];
        // The descriptor tells how many data records to step over. With two of them the walk goes
        // from slot 10 to 13, so their bytes are not taken for opcodes. An op without a descriptor
        // is one slot long.
        const MissionOpInfo* info = mission_script_op_info(opcode);
        if (opcode == kEngageAtPoint && command[kEngageArenaByte] != kTerrainArena) {
            const int32_t arena = command[kEngageArenaByte];
            char reason[300];
            if (!arena_can_hold_battle(arena, reason, sizeof reason) && bad++ == 0 && text != nullptr)
                std::snprintf(text, text_size,
                              "command %d (offset 0x%X), an engagement at a point (opcode 33), names arena %d: %s (byte "
                              "11 takes 0xFF for the terrain's arena, or an arena that can hold a battle)",
                              slot, static_cast<unsigned>(kScriptCommands + kScriptSlotBytes * slot), arena, reason);
        }
        // A command's data records follow it and are no commands.
        slot += 1 + (info != nullptr ? info->extra_records : 0);
    }
    return bad;
}

void arena_view_merge(ArenaView* target, const ArenaFlags* flags, const ArenaView& source) {
    for (int32_t a = kArenaEmpty; a < kArenaIdCount; ++a) {
        // Without flags the target has no say of its own and takes whatever the source provides.
        // When several sources are merged in turn, the later one wins an arena.
        if (source.provider[a] == 0 || (flags != nullptr && flags->own_say[a])) continue;
        target->defined[a] = 1;
        target->like[a] = source.like[a];
        std::memcpy(target->masks[a], source.masks[a], sizeof target->masks[a]);
        target->provider[a] = source.provider[a];
    }
}
