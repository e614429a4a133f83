/*
 * Fills one constant table of function pointers and hands its address to the game side, which
 * calls back through it instead of including the port's modules. Most entries point straight at
 * functions of other modules. The small functions above the table adapt the rest: they fix an
 * argument, turn indexes into pointers or reduce a lookup to a number or a yes/no. No state is
 * kept here, so an answer comes from the module behind the entry at the time of the call.
 */
#include "port/src/frame/game_services.h"

#include "platform/gfx/renderer.h"
#include "port/core/src/game/host/port_services.h"
#include "port/src/card/card_check.h"
#include "port/src/card/card_folder.h"
#include "port/src/crash/crash_stack.h"
#include "port/src/display/display.h"
#include "port/src/framegen/framegen.h"
#include "port/src/input/input.h"
#include "port/src/input/input_pad_clamp.h"
#include "port/src/input/mouse_hit.h"
#include "port/src/input/mouse_map.h"
#include "port/src/menu/debug_menu_boot.h"
#include "port/src/settings/settings.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/mods/mod_install.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/src/mods/new_missions.h"
#include "port/src/mods/effect_skins.h"
#include "port/src/mods/route_map.h"
#include "port/src/mods/new_monsters.h"
#include "port/src/mods/scene_buffer.h"
#include "port/src/mods/stage_names.h"

namespace {

int32_t msaa_samples() { return display_msaa_samples(); }

// Looked up by key on each call, with no copy kept here.
int32_t effects_mode() { return settings_get_int("effects.mode"); }

uint32_t pipelines_queued() { return platform::gfx::frame_stats().pipelines_queued; }

// The battle's HP, energy and experience changes pass the cheats (kind 0 is a hit;
// poison and sacrifice are changes over time).
int32_t battle_hp_cheat(int32_t side, int32_t slot, int32_t kind, int32_t old_hp, int32_t new_hp) {
    // The hook takes a two-way flag, so the kinds other than 0 collapse to 1: kind 2 and kind 3
    // both arrive as 1. `side` and `slot` are used as indexes without a check here, so the caller
    // must pass a valid pair.
    return cheat_battle_hp_hook(&battle_side(side).mon[slot], kind != 0 ? 1 : 0, old_hp, new_hp);
}
int32_t battle_energy_cheat(int32_t side, int32_t slot, int32_t old_energy, int32_t new_energy) {
    return cheat_battle_energy_hook(&battle_side(side).mon[slot], old_energy, new_energy);
}
int32_t battle_exp_cheat(int32_t side, int32_t kind, int32_t amount) { return cheat_battle_exp_hook(side, kind, amount); }

bool added_monster(int32_t monster) { return newmon_get(monster) != nullptr; }

// The index counts from the first new monster: index 0 asks for kNewMonsterFirstId itself, index 2
// for the id two above it. A key of 0 means that no monster has that id.
uint64_t new_monster_key(int32_t index) {
    const NewMonster* monster = newmon_get(index + kNewMonsterFirstId);
    return monster ? monster->key_hash : 0;
}

// A stage past the disc's minimaps has one only when a mod gives its record.
bool minimap_replaced(int32_t id) {
    // Only the presence of an owner counts; which mod it is gets dropped.
    return mods_record_override_owner("Texture/MINIMAP.MRG", static_cast<uint32_t>(id)) != nullptr;
}

// Stops the build when the two sizes differ, since each side has its own constant for the same
// path length.
static_assert(kPortFolderBytes == kCardFolderBytes, "the game and the card folder agree on the longest folder");

// Designated initializers must follow the declaration order of PortServices, so a new service goes
// at the same place in both. An entry left out compiles silently as the member's default. Static
// storage keeps the address valid for the whole run.
const PortServices kPortServices = {
    .pad_read = input_pad_read_hook,
    .pad_clamp = pad_clamp_one,
    .msaa_samples = msaa_samples,
    .capture_callers = crash_capture_callers,
    .describe_address = crash_describe_address,
    .card_check_slot_a = card_check_slot_a,
    .card_slot_a_ensure = card_slot_a_ensure,
    .card_slot_a_folder = card_slot_a_folder,
    .framegen_flush_unpaced = framegen_present_rest,
    .framegen_draw_done = framegen_draw_done,
    .first_scene = debug_menu_first_scene,
    .scene_buffer = port_scene_buffer,
    .stage_offsets = nullptr,
    .arena_offsets = nullptr,
    .monster_model_path = newmon_model_file,
    .minimap_replaced = minimap_replaced,
    .own_picture = newmon_picture_file,
    .read_own_picture = newmon_read_picture,
    .donor_picture = newmon_picture_index,
    .added_monster = added_monster,
    .new_monster_index = newmon_index_find,
    .new_monster_key = new_monster_key,
    .monster_donor = newmon_donor,
    .newmon_text_id = newmon_text_id,
    .stage_base_name_id = stage_base_name_id,
    .mission_script_name = mission_script_name,
    .mission_new_icon = mission_new_icon,
    .mission_is_ending = mission_is_ending,
    .mission_title_id = mission_title_id,
    .save_marker_write = save_mission_marker_write,
    .save_mission_check = save_mission_check,
    .save_notice = save_notice,
    .effects_mode = effects_mode,
    .effect_skin_choose = effect_skin_choose,
    .effect_skin = effect_skin_get,
    .pipelines_queued = pipelines_queued,
    .battle_hp_cheat = battle_hp_cheat,
    .battle_energy_cheat = battle_energy_cheat,
    .battle_exp_cheat = battle_exp_cheat,
    .map_clock_held = cheat_clock_held,
    .map_team_speed = cheat_team_speed,
    .file_length = mods_file_length,
    .patch_read = mods_patch_read,
    .routes_mission_start = routes_mission_start,
    .routes_battle_started = routes_battle_started,
    .routes_check_orders = routes_check_orders,
    .routes_ai_deploy = routes_ai_deploy,
    .routes_step_enemy = routes_step_enemy,
    .routes_base_reached = routes_base_reached,
    .mouse_hit_add_row = mouse_hit_add_row,
    .mouse_hit_add_battle_unit = mouse_hit_add_battle_unit,
    .mouse_map_cursor_bounds = mouse_map_cursor_bounds,
    .mouse_map_pointer_to_view = mouse_map_pointer_to_view,
};

}  // namespace

void game_services_install() { port_services_install(&kPortServices); }
