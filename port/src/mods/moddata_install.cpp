/*
 * Puts a merged set of mod data into the running game's tables. moddata_install runs the base
 * installers, then registers new monsters, stages and arenas, and only then walks the edits and
 * sends each to a handler by its kind. Values for a new monster are moved from the shared template
 * record to the monster's own record. Text, event or unit monster edits that cannot be used are
 * printed and skipped, so one bad edit does not stop the rest.
 */
#include "port/src/mods/moddata_install.h"

#include <cstdio>

#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/moddata_schema.h"
#include "port/src/mods/new_missions.h"
#include "port/src/mods/effect_skins.h"
#include "port/src/mods/new_monsters.h"
#include "port/src/mods/port_arenas.h"
#include "port/src/mods/port_stages.h"
#include "port/src/mods/props.h"

namespace {

// Borrowed, not owned: nothing here frees it, so the data must outlive its use through
// moddata_installed(). Null until the first install, and again after an install of null.
const ModData* g_installed = nullptr;

// A unit's monster id must name a monster the game has: a roster monster, none, or a new monster of a mod.
bool unit_monster_usable(int64_t id) {
    // The upper bound is tested before the cast to int32_t, which could otherwise wrap a huge id
    // onto a valid one.
    return (id >= 0 && id < kRosterMonsterCount) || id == kMonsterByteNone ||
           (id <= kNewMonsterLastId && newmon_get(static_cast<int32_t>(id)) != nullptr);
}

// An edit of a [new_monster.<key>] section goes to the monster's own records once it has an id.
void apply_new_monster_edit(const ModDataEdit& edit) {
    const int32_t id = newmon_find(edit.new_monster_key.c_str());
    // A key with no id has no records to write to, so its edit is dropped without a message.
    if (id < 0) return;
    if (edit.kind == kEditText) {
        const int set = textbank_set(newmon_text_message(id, edit.monster_text_slot),
                                     edit.text.empty() ? nullptr : edit.text.c_str(),
                                     edit.codes.empty() ? nullptr : edit.codes.data(),
                                     static_cast<int32_t>(edit.codes.size()), edit.wide);
        if (!set)
            std::printf("[mods] %s (%s line %d) does not fit the text bank's spare room and is not applied\n",
                        edit.path.c_str(), edit.file.c_str(), edit.line);
    } else if (edit.kind == kEditMember) {
        moddata_apply_new_monster_value(edit, id);
    }
}

// For a text edit, value holds the message number. Empty text or an empty code list is passed on
// as null.
void apply_text(const ModDataEdit& edit) {
    const int set = textbank_set(static_cast<int32_t>(edit.value), edit.text.empty() ? nullptr : edit.text.c_str(),
                                 edit.codes.empty() ? nullptr : edit.codes.data(),
                                 static_cast<int32_t>(edit.codes.size()), edit.wide);
    if (!set)
        std::printf("[mods] text %d (%s line %d) does not fit the text bank's spare room and is not applied\n",
                    static_cast<int32_t>(edit.value), edit.file.c_str(), edit.line);
}

void apply_events(const ModDataEdit& edit) {
    if (!events_install_block(edit.bytes.data(), edit.bytes.size()))
        std::printf("[mods] %s does not pass the event script check and is not applied\n", edit.file.c_str());
}

}  // namespace

// Returns 1 only when the value was stored. Edits of a new monster's section are turned away here,
// because their target is the template and not a live record.
int moddata_apply_value(const ModDataEdit& edit) {
    if (edit.kind != kEditMember || !edit.new_monster_key.empty() || !edit.member || !edit.target) return 0;
    if (moddata_member_is_unit_monster_id(edit.member) && !unit_monster_usable(edit.value)) {
        std::printf("[mods] %s = %lld (%s line %d): no installed mod defines a new monster with id %lld; not applied\n",
                    edit.path.c_str(), static_cast<long long>(edit.value), edit.file.c_str(), edit.line,
                    static_cast<long long>(edit.value));
        return 0;
    }
    moddata_store_value(*edit.member, edit.target, edit.value, edit.number);
    return 1;
}

// The target must lie in the template record or in element 0 of the member's parallel array; it is
// then moved to the same place for this id. Anything else returns 0 and writes nothing.
int moddata_apply_new_monster_value(const ModDataEdit& edit, int32_t id) {
    if (edit.kind != kEditMember || !edit.member || !edit.target || !newmon_id_in_range(id)) return 0;
    const uint8_t* scratch = newmon_template_record();
    uint8_t* own = reinterpret_cast<uint8_t*>(&game_monster_defs[id]);
    if (edit.target >= scratch && edit.target < scratch + sizeof(MonsterDef)) {
        // Keeps the offset within the record: a target 8 bytes into the template is written 8
        // bytes into game_monster_defs[id].
        moddata_store_value(*edit.member, own + (edit.target - scratch), edit.value, edit.number);
        return 1;
    }
    auto* parallel = static_cast<uint8_t*>(edit.member->parallel);
    if (parallel && edit.target >= parallel && edit.target < parallel + edit.member->parallel_stride) {
        // Steps by whole elements, in bytes: with a stride of 4 and id 200, a target at byte 1
        // moves to byte 801.
        moddata_store_value(*edit.member, edit.target + size_t(id) * edit.member->parallel_stride, edit.value,
                            edit.number);
        return 1;
    }
    return 0;
}

void mods_print_message(void*, const char* text) { std::printf("[mods] %s\n", text); }

void moddata_install(const ModData* data) {
    gamedata_init_once();
    gamedata_install();
    props_uninstall();
    textbank_install();
    events_install_disc();
    // Monsters come before the edits, which look up their ids by key and check unit monster ids
    // against them.
    new_monsters_resolve(data, mods_print_message, nullptr);
    new_monsters_install(data);
    const int32_t stages = new_stages_collect(data, mods_print_message, nullptr);
    for (int32_t n = 0; n < stages; ++n) new_stage_install(*new_stage_get(data, n));
    const int32_t arenas = new_arenas_collect(data, mods_print_message, nullptr);
    for (int32_t n = 0; n < arenas; ++n) new_arena_install(*new_arena_get(data, n));
    // Edits are stored in item order, so where two write the same place the later one stands.
    for (int32_t i = 0; i < moddata_count(data); ++i) {
        const ModDataEdit& edit = *moddata_item(data, i, nullptr, nullptr);
        if (!edit.new_monster_key.empty()) {
            apply_new_monster_edit(edit);
            continue;
        }
        switch (edit.kind) {
        case kEditMember: moddata_apply_value(edit); break;
        case kEditText: apply_text(edit); break;
        case kEditEvents: apply_events(edit); break;
        default: break;  // content entries: their own installers read them
        }
    }
    newmon_assign_card_numbers();
    effect_skins_install(data);
    if (data) arena_masks_install(data->last_masks, data->last_mask_flags);
    else arena_masks_install(nullptr, nullptr);
    props_install(data ? data->props : nullptr);
    // Set before the steps below, so moddata_installed() already gives them the new data; during
    // the steps above it still gives the previous one.
    g_installed = data;
    new_missions_install(data);
    newmon_report();
    newmon_clear_stale_refs();
    stage_missions_check();
}

const ModData* moddata_installed() { return g_installed; }
