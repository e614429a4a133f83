/*
 * Edits the player's gold, levels, monsters, marshals and cards through the game's own state
 * calls, and turns one-line text commands into those edits. An edit first asks a guard, which
 * answers with a sentence when cheats are off or the scene does not allow the change; the edit
 * stores that sentence as its message and returns -1. Past the guard it checks its arguments,
 * changes the state and leaves a message telling the outcome. cheat_command splits a line at its
 * colons, picks the action by the first word and, when told to run, shows that message as a toast.
 * Nothing here takes a lock, so calls must stay on the main thread.
 */
#include "port/src/menu/cheat_actions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/src/menu/cheat_lists.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/cheat_win.h"
#include "port/src/menu/menu_story.h"
#include "port/src/menu/menu_page_cheats_lists.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/overlay/notices.h"

namespace {

constexpr int32_t kSide = 0;
// Teams are numbered from 0 to 9, so 10 stands for no team.
constexpr int32_t kTeamNone = 10;
// A formation or start unit whose marshal number is above 56 is treated as having no marshal.
constexpr int32_t kMarshalLast = 56;
// For monsters, mode 0 takes all that are owned, 1 just those standing in a team and 2 the single
// id given.
constexpr int32_t kModeOne = 2;
constexpr int32_t kModeTeams = 1;
constexpr uint32_t kIdMax16 = 0xFFFF;
constexpr uint16_t kNoMonster = 0xFFFF;
// The same size as one output field of cheat_command_split, so a piece of the copied command fits
// its field whole.
constexpr size_t kCommandBytes = 64;

constexpr const char* kOff = "Cheats are off: turn on \"Enable cheats\" first.";
constexpr const char* kChanging = "The game is changing scene: try again in a moment.";
constexpr const char* kNoGame = "Start or load a game first.";
constexpr const char* kBattle = "Not during a battle: wait until it is over.";
constexpr const char* kCardMenu =
    "Leave the Diro Veza Du screen first (it lists your monsters and cards as they were when it opened).";

// The range test must come first: it keeps an id from a typed command from indexing past the
// monsters that monster_flags is read for here.
bool has_roster_place(uint32_t id) { return id < kMonsterIdCount && (monster_flags[id] & kMonsterHasRoster); }

int32_t roster_level(const RosterEntry* r) { return level_from_exp(r->exp); }

int32_t team_of(uint32_t id) { return monster_get_team(kSide, static_cast<int32_t>(id)); }

// A built team shows the new levels at once; its current hit points stay.
void refresh_units() {
    // A unit is rebuilt only if it already has a marshal and the low four bits of side_team name a
    // real team. The roster's experience is then copied into the battle stats by hand, because the
    // unit keeps its own copy beside the roster pointer.
    for (int32_t slot = 0; slot < kUnitSlots; ++slot) {
        BattleUnit* unit = unit_get(kSide, slot);
        if (!unit || !unit->marshal_def || !unit->marshal || (unit->side_team & 0x0F) >= kTeamNone) continue;
        if (!unit_build_from_formation(kSide, slot, -1, 0)) continue;
        unit->marshal_stats.exp = unit->marshal->exp;
        for (BattleUnitMonster& m : unit->monster)
            if (m.roster) m.stats.exp = m.roster->exp;
    }
}

// Callers dereference the formation after this returns true, so the null test belongs here. It
// also requires the slot to be owned, which leaves out marshals that are merely listed for a
// locked slot.
bool formation_marshal_ok(int32_t slot) {
    const Formation* f = formation_get(kSide, slot);
    return f && f->marshal <= kMarshalLast && marshal_def_get(f->marshal) && marshal_is_owned(kSide, slot);
}

// Gives the story's start unit to a team slot without pulling monsters out of teams they already
// serve in. Say the unit holds monsters 5, 9 and 12, and 9 is in team 3: 9 goes back to team 3,
// the formation becomes 5, none, 12, and stayed grows by 1. The caller must have checked that the
// start unit exists and has a marshal, since unit is used here without a test. The result is 1 so
// that callers can add up the slots.
int32_t unlock_slot(int32_t story, int32_t slot, int32_t* stayed) {
    const StartUnitDef* unit = cheats_start_unit(story, slot);
    int32_t other_team[3];
    for (int32_t i = 0; i < 3; ++i) {
        // Memberships are noted before start_unit_give runs, because the give assigns the unit's
        // monsters and the earlier team could not be looked up reliably afterwards. Only slots
        // with an owned marshal count as teams.
        other_team[i] = -1;
        uint16_t id = unit->monster[i].id;
        if (!has_roster_place(id)) continue;
        for (int32_t t = 0; t < kTeams; ++t) {
            const Formation* f = t != slot && marshal_is_owned(kSide, t) ? formation_get(kSide, t) : nullptr;
            if (f && std::find(std::begin(f->monster), std::end(f->monster), id) != std::end(f->monster))
                other_team[i] = t;
        }
    }
    start_unit_give(slot);
    uint16_t kept[3];
    for (int32_t i = 0; i < 3; ++i) {
        kept[i] = unit->monster[i].id;
        if (other_team[i] < 0) continue;
        // The roster's team number is put back, and the new formation gets an empty place instead,
        // so one monster is not listed in two teams.
        monster_set_team(kSide, unit->monster[i].id, other_team[i]);
        kept[i] = kNoMonster;
        ++*stayed;
    }
    formation_set(kSide, slot, unit->marshal, kept[0], kept[1], kept[2]);
    // Brings the roster into line with the formation just set: a monster still marked with this
    // slot but absent from the kept three would otherwise claim a team that does not list it.
    for (int32_t id = 0; id < kMonsterIdCount; ++id) {
        if (!has_roster_place(id) || team_of(id) != slot) continue;
        if (std::find(std::begin(kept), std::end(kept), id) == std::end(kept)) monster_set_team(kSide, id, kTeamNone);
    }
    return 1;
}

// The scene type as the game keeps it, a signed byte: -2 while a scene change is under
// way, -1 the debug menu.
int32_t scene_type() { return static_cast<int8_t>(game_state().scene_cur); }

// Text that does not begin with a number gives 0, so gold_set with a word after the colon sets the
// gold to 0.
uint32_t parse_u32(const char* text) { return static_cast<uint32_t>(std::strtoul(text, nullptr, 10)); }

}  // namespace

// Null means the edit may go ahead. An unlisted scene number falls to the default and is refused,
// so a new scene has to be added here before edits work in it.
const char* cheats_edit_refusal(int32_t scene) {
    switch (scene) {
        case -2: return kChanging;
        case -1: return kNoGame;
        case 0:
        case 3: return kBattle;
        case 1:
        case 2:
        case 5:
        case 6: return nullptr;
        default: return kNoGame;
    }
}

// Stricter than the edit guard: scenes 1 and 2 allow gold and level changes but not gifts, since
// the open screen works from lists made when it opened.
const char* cheats_roster_refusal(int32_t scene) {
    return scene == 1 || scene == 2 ? kCardMenu : cheats_edit_refusal(scene);
}

// The cheat switch is tested before the scene, so with cheats off the player is told to turn them
// on, whatever the scene.
const char* cheats_edit_guard() { return cheats_enabled() ? cheats_edit_refusal(scene_type()) : kOff; }
const char* cheats_roster_guard() { return cheats_enabled() ? cheats_roster_refusal(scene_type()) : kOff; }

// The table holds one row of kTeams units per story, laid end to end: with ten teams, story 2 and
// slot 3 give entry 23.
const StartUnitDef* cheats_start_unit(int32_t story, int32_t slot) {
    if (story < 0 || story >= kStoryCount || slot < 0 || slot >= kTeams) return nullptr;
    return &game_start_units[story * kTeams + slot];
}

// Levels 2 to 99 pass unchanged, 1 and below become 1, and 100 and above become kLevelMax.
int32_t cheats_clamp_level(int32_t level) { return level >= 100 ? kLevelMax : level < 2 ? 1 : level; }

// On the world map the map keeps its own counter of the gold in force.
uint32_t cheats_current_gold() {
    if (game_current_scene() != kSceneMap) return save_get_gold();
    // A negative map counter is read as 0; cast straight to unsigned it would show as billions.
    return static_cast<uint32_t>(std::max(map_get_state().gold, 0));
}

int32_t cheats_gold_set(uint32_t amount) {
    if (const char* refusal = cheats_edit_guard()) {
        cheats_set_message("%s", refusal);
        return -1;
    }
    uint32_t gold = std::min(amount, kCheatGoldMax);
    save_set_gold(gold);
    // The map's counter must change along with the save's, or cheats_current_gold would go on
    // answering the old amount there.
    if (game_current_scene() == kSceneMap) map_get_state().gold = static_cast<int32_t>(gold);
    cheats_count_gold_level_action();
    cheats_set_message("Gold set to %u.", gold);
    return 1;
}

int32_t cheats_gold_add(int32_t delta) {
    // The guard runs here as well as in cheats_gold_set, so that a refusal comes before any gold
    // is read.
    if (const char* refusal = cheats_edit_guard()) {
        cheats_set_message("%s", refusal);
        return -1;
    }
    // The sum is made in 64 bits, so a large delta cannot overflow before the clamp. With
    // 9,999,990 gold and a delta of 50, the sum 10,000,040 is held at 9,999,999 and moved below is
    // 9.
    const int64_t before = cheats_current_gold();
    const int64_t gold = std::clamp<int64_t>(before + delta, 0, kCheatGoldMax);
    // This call also counts the action and writes its own message, which the text below replaces;
    // counting here again would count one press twice.
    const int32_t set = cheats_gold_set(static_cast<uint32_t>(gold));
    if (set != 1) return set;
    // What the press did, not only where the gold ended: an amount held at either end
    // says so.
    const int64_t moved = gold - before;
    // Filled only when the clamp changed the sum. Taking 100 from 30 gold ends at 0 and reads
    // "Took 30 gold, down to none: 0 now."
    const char* held = gold != before + delta ? gold == 0 ? ", down to none" : ", up to the most the game shows" : "";
    if (moved >= 0)
        cheats_set_message("Added %lld gold%s: %lld now.", static_cast<long long>(moved), held,
                           static_cast<long long>(gold));
    else
        cheats_set_message("Took %lld gold%s: %lld now.", static_cast<long long>(-moved), held,
                           static_cast<long long>(gold));
    return set;
}

// Formations of slots without an owned marshal are skipped, so leftover ids in a locked slot do
// not count. The comparison keeps id at 32 bits, so an oversized one matches nothing.
int32_t cheats_monster_in_team(uint32_t id) {
    for (int32_t t = 0; t < kTeams; ++t) {
        const Formation* f = marshal_is_owned(kSide, t) ? formation_get(kSide, t) : nullptr;
        if (f && std::find(std::begin(f->monster), std::end(f->monster), id) != std::end(f->monster)) return 1;
    }
    return 0;
}

// A monster in a team counts as owned even when its owned flag is not set, so the gifts pass over
// it and do not reset its progress.
int32_t cheats_monster_owned(uint32_t id) {
    if (!has_roster_place(id)) return 0;
    return monster_is_owned(kSide, static_cast<int32_t>(id)) || cheats_monster_in_team(id) ? 1 : 0;
}

// Raises levels and never lowers them: a monster at or above the target is left as it is. Returns
// how many changed, which may be 0, or -1 for a guard's refusal or an id that is not owned.
int32_t cheats_raise_monsters(int32_t mode, uint32_t id, int32_t level) {
    if (const char* refusal = cheats_edit_guard()) {
        cheats_set_message("%s", refusal);
        return -1;
    }
    level = cheats_clamp_level(level);
    if (mode == kModeOne && (id > kIdMax16 || !cheats_monster_owned(id))) {
        cheats_set_message("That monster is not in your collection.");
        return -1;
    }
    int32_t raised = 0;
    for (uint32_t m = 0; m < static_cast<uint32_t>(kMonsterIdCount); ++m) {
        // For a single monster the ownership test was already made above, so the loop just looks
        // for its id; the other modes test each monster here.
        if (mode == kModeOne ? m != id : !cheats_monster_owned(m)) continue;
        if (mode == kModeTeams && !cheats_monster_in_team(m)) continue;
        RosterEntry* r = monster_roster_get(kSide, static_cast<int32_t>(m));
        const MonsterDef* def = monster_def_get(static_cast<int32_t>(m));
        if (!r || !def || roster_level(r) >= level) continue;
        // The level is handed over as the experience it needs, and the roster entry is rewritten
        // from the monster's definition.
        monster_apply_level(exp_for_level(level), def, r);
        ++raised;
    }
    cheats_count_gold_level_action();
    if (raised) {
        // Needed only when something changed; without it a team already built would go on showing
        // the old levels.
        refresh_units();
        cheats_set_message("%s raised to level %d.", menu::menu_count(raised, "monster", "monsters").c_str(), level);
    } else {
        cheats_set_message("No monster was below level %d.", level);
    }
    return raised;
}

// Marshal levels belong to the team slot, not to the marshal's number, so slot picks the entry.
// Any mode but kModeOne takes every slot with an unlocked marshal.
int32_t cheats_raise_marshals(int32_t mode, int32_t slot, int32_t level) {
    if (const char* refusal = cheats_edit_guard()) {
        cheats_set_message("%s", refusal);
        return -1;
    }
    level = cheats_clamp_level(level);
    int32_t raised = 0;
    for (int32_t t = 0; t < kTeams; ++t) {
        if (mode == kModeOne && t != slot) continue;
        if (!formation_marshal_ok(t)) continue;
        MarshalEntry* entry = marshal_roster_get(kSide, t);
        // The formation pointer can be used untested because formation_marshal_ok has just checked
        // it for this slot.
        const MarshalDef* def = marshal_def_get(formation_get(kSide, t)->marshal);
        if (!entry || level_from_exp(entry->exp) >= level) continue;
        marshal_apply_level(exp_for_level(level), def, entry);
        ++raised;
    }
    cheats_count_gold_level_action();
    if (raised) {
        refresh_units();
        cheats_set_message("%s raised to level %d.", menu::menu_count(raised, "marshal", "marshals").c_str(), level);
    } else {
        cheats_set_message("No marshal was below level %d.", level);
    }
    return raised;
}

// Returns 1 when the monster was given, 0 when it has no roster place or is owned already, and -1
// when the guard refused.
int32_t cheats_give_monster(uint32_t id, int32_t level) {
    if (const char* refusal = cheats_roster_guard()) {
        cheats_set_message("%s", refusal);
        return -1;
    }
    level = cheats_clamp_level(level);
    // The id is range-checked before it is cast to signed, and the definition is looked up only if
    // a roster entry was found.
    RosterEntry* r = id <= kIdMax16 && has_roster_place(id) ? monster_roster_get(kSide, static_cast<int32_t>(id)) : nullptr;
    const MonsterDef* def = r ? monster_def_get(static_cast<int32_t>(id)) : nullptr;
    if (!r || !def) {
        cheats_set_message("Monster %u has no place in the roster (only monsters 0 to 176 can be owned).", id);
        return 0;
    }
    char name[kCheatNameBytes];
    cheats_monster_name(id, name, kCheatNameBytes);
    // Must come before roster_init_from_def, which writes the entry afresh at the given level and
    // would wipe what an owned monster has gained.
    if (cheats_monster_owned(id)) {
        cheats_set_message("You already have %s: the roster holds one of each monster (giving it again would reset it).",
                           name[0] ? name : "that monster");
        return 0;
    }
    roster_init_from_def(level, def, r);
    monster_set_owned(kSide, static_cast<int32_t>(id), 1);
    monster_set_seen(kSide, static_cast<int32_t>(id), 1);
    // A new monster starts outside every team, as no formation lists it yet.
    monster_set_team(kSide, static_cast<int32_t>(id), kTeamNone);
    cheats_count(kCheatCountGifts, 1);
    cheats_set_message("%s joined your collection at level %d. Put it into a team in Diro Veza Du.",
                       name[0] ? name : "The monster", level);
    return 1;
}

int32_t cheats_give_all(int32_t level) {
    if (const char* refusal = cheats_roster_guard()) {
        cheats_set_message("%s", refusal);
        return -1;
    }
    level = cheats_clamp_level(level);
    int32_t given = 0;
    for (uint32_t id = 0; id < static_cast<uint32_t>(kMonsterIdCount); ++id) {
        // Owned monsters are skipped and keep their levels; the requested level goes to the newly
        // given ones.
        if (!has_roster_place(id) || cheats_monster_owned(id)) continue;
        RosterEntry* r = monster_roster_get(kSide, static_cast<int32_t>(id));
        const MonsterDef* def = monster_def_get(static_cast<int32_t>(id));
        if (!r || !def) continue;
        roster_init_from_def(level, def, r);
        monster_set_owned(kSide, static_cast<int32_t>(id), 1);
        monster_set_seen(kSide, static_cast<int32_t>(id), 1);
        monster_set_team(kSide, static_cast<int32_t>(id), kTeamNone);
        ++given;
    }
    cheats_count(kCheatCountGifts, static_cast<uint64_t>(given));
    if (given)
        cheats_set_message("%s joined your collection at level %d.", menu::menu_count(given, "monster", "monsters").c_str(),
                           level);
    else cheats_set_message("You already have every monster: the collection is complete.");
    return given;
}

// kModeOne unlocks one slot, any other mode all the locked slots the story has a marshal for.
// Returns the number unlocked.
int32_t cheats_unlock_marshals(int32_t mode, uint32_t slot) {
    if (const char* refusal = cheats_roster_guard()) {
        cheats_set_message("%s", refusal);
        return -1;
    }
    int32_t story = save_get_story();
    int32_t unlocked = 0, stayed = 0;
    if (mode == kModeOne) {
        const StartUnitDef* unit = cheats_start_unit(story, static_cast<int32_t>(slot));
        // This also turns away slots out of range, for which cheats_start_unit answers null,
        // before the slot is used in any other lookup. Slots count from 0 in the code and from 1
        // in the message.
        if (!unit || unit->marshal > kMarshalLast) {
            cheats_set_message("This story has no marshal in team slot %u.", slot + 1);
            return 0;
        }
        if (marshal_is_owned(kSide, static_cast<int32_t>(slot))) {
            cheats_set_message("That marshal is already unlocked.");
            return 0;
        }
        unlocked = unlock_slot(story, static_cast<int32_t>(slot), &stayed);
    } else {
        for (int32_t s = 0; s < kTeams; ++s) {
            const StartUnitDef* unit = cheats_start_unit(story, s);
            if (unit && unit->marshal <= kMarshalLast && !marshal_is_owned(kSide, s))
                unlocked += unlock_slot(story, s, &stayed);
        }
    }
    cheats_count(kCheatCountGifts, static_cast<uint64_t>(unlocked));
    if (!unlocked) {
        cheats_set_message("Every marshal of this story is unlocked already.");
        return 0;
    }
    if (stayed)
        cheats_set_message("%s unlocked with their teams; %s already in another team and stayed there. Deploy them "
                           "in Diro Veza Du.",
                           menu::menu_count(unlocked, "marshal", "marshals").c_str(),
                           stayed == 1 ? "1 of their monsters was" : (std::to_string(stayed) + " of their monsters were").c_str());
    else
        cheats_set_message("%s unlocked with their teams. Deploy them in Diro Veza Du.",
                           menu::menu_count(unlocked, "marshal", "marshals").c_str());
    return unlocked;
}

int32_t cheats_give_cards(uint32_t item, int32_t count) {
    if (const char* refusal = cheats_roster_guard()) {
        cheats_set_message("%s", refusal);
        return -1;
    }
    // The bound is tested first, so skill_def_get is asked only about item numbers below
    // kCheatCardItems.
    if (item >= static_cast<uint32_t>(kCheatCardItems) || !skill_def_get(static_cast<int32_t>(item))) {
        cheats_set_message("There is no item %u.", item);
        return 0;
    }
    if (count <= 0) {
        cheats_set_message("No card added: ask for one card or more.");
        return 0;
    }
    // Cards go in one at a time until the count is met or skill_card_add reports no room, so a
    // huge count ends at the stock limit. Asking for 10 with 4 places free adds 4 and says the
    // stock is full.
    int32_t added = 0;
    while (added < count && skill_card_add(static_cast<int32_t>(item))) ++added;
    cheats_count(kCheatCountGifts, static_cast<uint64_t>(added));
    if (added == 0) {
        cheats_set_message("Your card stock is full (%d of %d): use or sell cards first.", skill_card_count(),
                           kSkillStockPlaces);
        return 0;
    }
    char name[kCheatNameBytes];
    cheats_item_name(item, name, kCheatNameBytes);
    const char* shown = name[0] ? name : "the card";
    if (added == count)
        cheats_set_message("%d x %s added (%d of %d).", count, shown, skill_card_count(), kSkillStockPlaces);
    else cheats_set_message("%d x %s added; the stock is now full (%d).", added, shown, kSkillStockPlaces);
    return added;
}

// Asks for as many cards as the whole stock holds; with some places taken, the loop in
// cheats_give_cards stops at the last free one.
int32_t cheats_fill_cards(uint32_t item) { return cheats_give_cards(item, kSkillStockPlaces); }

void cheats_game_status(CheatGameStatus* out) {
    *out = CheatGameStatus{};
    out->scene = scene_type();
    out->refusal = cheats_edit_refusal(out->scene);
    out->ok = out->refusal == nullptr;
    // Compares the pointer, not the text, so the refusal must return kNoGame itself. During a
    // scene change or a battle the refusal is another sentence, and in_game stays 1.
    out->in_game = out->refusal != kNoGame;
    out->in_battle = out->scene == 0 || out->scene == 3;
    out->gold = cheats_current_gold();
    out->story = save_get_story();
    for (uint32_t id = 0; id < static_cast<uint32_t>(kMonsterIdCount); ++id) {
        if (!cheats_monster_owned(id)) continue;
        ++out->monsters_owned;
        // Adds the 0 or 1 answer, so monsters_in_teams counts a subset of monsters_owned.
        out->monsters_in_teams += cheats_monster_in_team(id);
    }
    for (int32_t t = 0; t < kTeams; ++t) out->marshals_unlocked += formation_marshal_ok(t) ? 1 : 0;
}

// "monster:12:50" gives "monster", "12", "50" and returns 3. Null text counts as empty and gives 1
// with three empty fields.
int32_t cheat_command_split(const char* text, char fields[3][64]) {
    char copy[kCommandBytes];
    std::snprintf(copy, sizeof copy, "%s", text ? text : "");
    int32_t n = 1;
    char* parts[3] = {copy, nullptr, nullptr};
    for (char* c = copy; *c; ++c) {
        if (*c != ':') continue;
        *c = '\0';
        // A third colon ends the third field, and whatever follows it is dropped.
        if (n == 3) break;
        parts[n++] = c + 1;
    }
    // All three fields are written, the absent ones as empty strings, so a caller may read any of
    // them whatever the count.
    for (int32_t i = 0; i < 3; ++i) std::snprintf(fields[i], 64, "%s", parts[i] ? parts[i] : "");
    return n;
}

namespace {

// The quiet commands show no toast, but the autoplay controller prints the message
// after every command: it must tell what this command did, not the action before it.
void quiet_message(const std::string& word, int32_t value) {
    if (word == "on") {
        if (cheats_enabled()) cheats_set_message("Cheats are on.");  // under a lock the refusal is written already
    } else if (word == "off") {
        cheats_set_message("Cheats are off.");
    } else if (!cheats_enabled()) {
        cheats_set_message("%s", kOff);
    } else {
        // The value is the one read back after setting, so the message shows what took effect, not
        // what was typed.
        cheats_set_message("%s is %d.", word.c_str(), value);
    }
}

}  // namespace

// Returns 0 once the command is recognised, even if a guard then refuses the action; that refusal
// appears only in the message.
int32_t cheat_command(const char* text, int32_t run, char* error, size_t size) {
    const int story = menu_story_command(text ? text : "", run, error, size);
    // Only an answer of 1 lets the text go on to the cheat commands; any other is returned as the
    // final result.
    if (story != 1) return story;
    char f[3][64];
    int32_t n = cheat_command_split(text, f);
    const std::string word = f[0];
    enum class Kind { None, Quiet, Toast } kind = Kind::None;
    int32_t level = 0;
    // Each branch sets kind outside this wrapper and acts inside it, so with run 0 the same tests
    // check a command without changing the game.
    auto act = [&](auto action) {
        if (run) action();
    };
    if (word == "on" || word == "off") {
        kind = Kind::Quiet;
        act([&] {
            cheats_set_enabled(word == "on");
            quiet_message(word, 0);
        });
    } else if ((word == "invincible" || word == "onehit") && n == 2) {
        kind = Kind::Quiet;
        act([&] {
            const bool invincible = word == "invincible";
            (invincible ? cheat_set_invincible : cheat_set_one_hit)(std::atoi(f[1]));
            quiet_message(word, invincible ? cheat_invincible() : cheat_one_hit());
        });
    } else if (word == "gold_set" && n == 2) {
        kind = Kind::Toast;
        act([&] { cheats_gold_set(parse_u32(f[1])); });
    } else if (word == "gold_add" && n == 2) {
        kind = Kind::Toast;
        act([&] { cheats_gold_add(std::atoi(f[1])); });
    } else if (word == "monsters" && n == 3 && (std::strcmp(f[1], "all") == 0 || std::strcmp(f[1], "teams") == 0)) {
        kind = Kind::Toast;
        level = std::atoi(f[2]);
        act([&] { cheats_raise_monsters(std::strcmp(f[1], "teams") == 0 ? kModeTeams : 0, 0, level); });
    } else if (word == "marshals" && n == 3 && (std::strcmp(f[1], "all") == 0 || std::strcmp(f[1], "teams") == 0)) {
        kind = Kind::Toast;
        act([&] { cheats_raise_marshals(0, 0, std::atoi(f[2])); });
    } else if (word == "monster" && n == 3) {
        kind = Kind::Toast;
        act([&] { cheats_raise_monsters(kModeOne, static_cast<uint32_t>(std::atoi(f[1])), std::atoi(f[2])); });
    } else if (word == "marshal" && n == 3) {
        kind = Kind::Toast;
        act([&] { cheats_raise_marshals(kModeOne, std::atoi(f[1]), std::atoi(f[2])); });
    } else if (word == "give_monster" && n == 3) {
        kind = Kind::Toast;
        // A negative id becomes a very large unsigned number, which the 16-bit bound in
        // cheats_give_monster turns away.
        act([&] { cheats_give_monster(static_cast<uint32_t>(std::atoi(f[1])), std::atoi(f[2])); });
    } else if (word == "give_all" && n == 2) {
        kind = Kind::Toast;
        act([&] { cheats_give_all(std::atoi(f[1])); });
    } else if (word == "unlock" && n == 2) {
        kind = Kind::Toast;
        bool all = std::strcmp(f[1], "all") == 0;
        // With "all" the slot is ignored and 0 is passed as a filler.
        act([&] { cheats_unlock_marshals(all ? 0 : kModeOne, all ? 0 : static_cast<uint32_t>(std::atoi(f[1]))); });
    } else if (word == "give_card" && n == 3) {
        kind = Kind::Toast;
        act([&] { cheats_give_cards(static_cast<uint32_t>(std::atoi(f[1])), std::atoi(f[2])); });
    } else if (word == "fill_cards" && n == 2) {
        kind = Kind::Toast;
        act([&] { cheats_fill_cards(static_cast<uint32_t>(std::atoi(f[1]))); });
    } else if (word == "win_now" && n == 1) {
        kind = Kind::Toast;
        act([&] { cheat_win_now(); });
    } else if (n == 2) {
        // Reached only by two-field commands that no branch above took. The keyword and its setter
        // and getter come from the switch table, so a new switch there needs no branch here.
        for (int32_t i = 0; i < kCheatSwitches; ++i) {
            const CheatSwitch& s = cheat_switch_at(i);
            if (word != s.keyword) continue;
            kind = Kind::Quiet;
            act([&] {
                s.set(std::atoi(f[1]));
                quiet_message(word, s.get());
            });
        }
    }
    if (kind == Kind::None) {
        std::snprintf(error, size,
                      "menu script: unknown cheat '%s' (on, off, invincible:0|1, onehit:0|1, gold_set:N, gold_add:N, "
                      "monsters:all|teams:LEVEL, monster:ID:LEVEL, marshals:all:LEVEL, marshal:SLOT:LEVEL, "
                      "give_monster:ID:LEVEL, give_all:LEVEL, unlock:SLOT|all, give_card:ID:COUNT, fill_cards:ID, "
                      "win_now, freeze_clock:0|1, move_speed:1|2|4, dmg_mine:1|2|4, dmg_enemy:100|50|0, energy:0|1, "
                      "exp_mult:1|2|4)",
                      text ? text : "");
        return -1;
    }
    if (run && kind == Kind::Toast) {
        // Repeats the sentence the action just left, refusals included, so it must run after the
        // action.
        menu_toast("%s", cheats_last_message());
        menu::cheats_window_drop_levels();
    }
    return 0;
}

int32_t cheat_command_run(const char* text, char* error, size_t size) { return cheat_command(text, 1, error, size); }
