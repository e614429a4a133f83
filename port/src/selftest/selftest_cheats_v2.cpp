// The second cheats group: with the master switch off everything is refused or
// neutral; then gifts of monsters through the scripts' own gift and every monster
// given at once with the gift list named from the text bank, the story's marshals
// unlocked through the start-unit routine, cards and their names into the stock up
// to its cap, the frozen clock with the minutes a mission script waits for, the team
// speed, the battle multipliers with their hooks, and the search for
// each mission's win block over the disc's scripts. Everything is put back.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/battle/battle_outcome.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/map/map_hud.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/team/team_state.h"
#include "port/core/src/gamedata/file_convert.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/cheat_actions.h"
#include "port/src/menu/cheat_lists.h"
#include "port/src/menu/cheat_win.h"
#include "port/src/menu/mission_build.h"
#include "port/src/menu/mission_select.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_retail.h"

namespace {

// Ids run from 0 to 176: the gifts test expects 177 itself to be refused as outside the roster.
constexpr int32_t kRosterMonsters = 177;
constexpr int32_t kStock = 512;
constexpr int32_t kTeamSlots = 10;
// The first argument of cheats_unlock_marshals. The slot in the second argument matters with
// kModeOne; the kModeAll calls here pass 0 for it.
constexpr int32_t kModeAll = 0, kModeOne = 2;
constexpr int32_t kStories = 3;
constexpr int32_t kUnlockRowsMax = 16;
constexpr size_t kMessageBytes = 200;
constexpr uint16_t kNoFormationMonster = 0xFFFF;
constexpr uint8_t kNoSkill = 255;
// Written into a stock place to empty it, which lets a test choose exactly where the next card
// must land.
constexpr int32_t kFreePlace = -1;

// Holds what the steps overwrite in the game's live state. The large structs are on the heap to
// keep them off the stack, and scene and rand have no value until take fills them, so put_back
// must not run on a snapshot that was not taken.
struct Snapshot {
    std::unique_ptr<SaveCtx> save = std::make_unique<SaveCtx>();
    std::unique_ptr<BattleSide[]> sides = std::make_unique<BattleSide[]>(2);
    std::unique_ptr<MissionScript> script = std::make_unique<MissionScript>();
    std::unique_ptr<MapState> map = std::make_unique<MapState>();
    ScriptCtx script_ctx;
    uint8_t scene;
    uint32_t rand;
};

// Raw byte copies, so these structs have to stay trivially copyable: a member that owns memory
// would be duplicated here and then owned twice after put_back.
void take(Snapshot& s) {
    std::memcpy(s.script.get(), map_get_script(), sizeof(MissionScript));
    std::memcpy(s.map.get(), &map_get_state(), sizeof(MapState));
    s.script_ctx = *map_get_script_ctx();
    std::memcpy(s.save.get(), &save_ctx(), sizeof(SaveCtx));
    for (int32_t side = 0; side < 2; ++side) std::memcpy(&s.sides[side], &battle_side(side), sizeof(BattleSide));
    s.scene = game_state().scene_cur;
    // The random state is saved as well, because the gifts draw from it and the game would
    // otherwise go on with another sequence after the test.
    s.rand = *SBL_RandStatePtr();
}

// Writes into the same live objects instead of replacing them, so pointers and references to them
// held elsewhere stay valid. A step that starts to change some other global needs a field in
// Snapshot, a copy in take and one here.
void put_back(const Snapshot& s) {
    std::memcpy(map_get_script(), s.script.get(), sizeof(MissionScript));
    std::memcpy(&map_get_state(), s.map.get(), sizeof(MapState));
    *map_get_script_ctx() = s.script_ctx;
    std::memcpy(&save_ctx(), s.save.get(), sizeof(SaveCtx));
    for (int32_t side = 0; side < 2; ++side) std::memcpy(&battle_side(side), &s.sides[side], sizeof(BattleSide));
    game_state().scene_cur = s.scene;
    *SBL_RandStatePtr() = s.rand;
    // Cheat switches are not part of the snapshot, so the speed is set back by hand before the
    // master switch goes off. The last check of the run reads both.
    cheat_set_team_speed(1);
    cheats_set_enabled(0);
}

// The common starting point of the steps that need a player: a new game in story 0 with the first
// start unit, standing in the hub. The start unit matters, since later code takes a monster from
// formation 0 of side 0 and builds an army unit from it.
void fresh_game() {
    save_new_game();
    save_set_story(0);
    start_unit_give(0);
    game_state().scene_cur = kSceneHub;
}

// The battle hooks are handed an entry's address and no side number, so the tests pass the first
// entry of side 0 for the player and of side 1 for the enemy.
const void* player_entry() { return &battle_side(0).mon[0]; }
const void* enemy_entry() { return &battle_side(1).mon[0]; }

// Looks at all 512 places and does not stop at an empty one, since free places may lie between
// cards.
int32_t count_in_stock(int32_t item) {
    int32_t n = 0;
    for (int32_t place = 0; place < kStock; ++place) n += skill_card_get(place) == item ? 1 : 0;
    return n;
}

// Return values tested throughout: -1 means the cheat may not run at all now (master off, wrong
// scene), 0 means it ran but had nothing to give, and a positive number is how many were given.
// Here each give and unlock must answer -1.
void master_off(SelftestReporter& r) {
    fresh_game();
    cheats_set_enabled(0);
    const auto player = std::make_unique<SaveCtx>();
    // Copied after fresh_game and before the first refused call, so the comparison below covers
    // the four give and unlock attempts together, including any partial write before a refusal.
    std::memcpy(player.get(), &save_ctx(), sizeof(SaveCtx));
    const int32_t cards = skill_card_count();
    r.check(cheats_give_monster(64, 10) == -1, "v2 off: give a monster is refused");
    r.check(cheats_give_all(10) == -1, "v2 off: give every monster is refused");
    r.check(cheats_unlock_marshals(kModeAll, 0) == -1, "v2 off: unlock is refused");
    r.check(cheats_give_cards(27, 3) == -1 && skill_card_count() == cards,
            "v2 off: give cards is refused, the stock unchanged");
    r.check(std::memcmp(player.get(), &save_ctx(), sizeof(SaveCtx)) == 0,
            "v2 off: the player's data is byte for byte as it was");
    // The setters are called on purpose with the master off: the getters must still read neutral,
    // and nothing may be remembered for later.
    cheat_set_freeze_clock(1);
    r.check(cheat_freeze_clock() == 0 && cheat_clock_held() == 0, "v2 off: the clock is not held");
    cheat_set_team_speed(4);
    r.check(cheat_team_speed_value() == 1 && cheat_team_speed(0) == 1.0f, "v2 off: the teams' speed is the game's");
    cheat_set_my_damage_multiplier(4);
    cheat_set_enemy_damage_percent(0);
    cheat_set_infinite_energy(1);
    cheat_set_exp_multiplier(4);
    r.check(cheat_my_damage_multiplier() == 1 && cheat_enemy_damage_percent() == 100 && cheat_infinite_energy() == 0 &&
                cheat_exp_multiplier() == 1,
            "v2 off: the battle switches read neutral even when set");
    // With the last argument as the proposed result, the identity means it comes back unchanged:
    // energy going from 5 to 4 stays 4, a gain of 6 stays 6, and hit points going from 100 to 40
    // stay 40.
    r.check(cheat_battle_energy_hook(player_entry(), 5, 4) == 4 && cheat_battle_exp_hook(0, 0, 6) == 6 &&
                cheat_battle_hp_hook(player_entry(), 0, 100, 40) == 40,
            "v2 off: the energy, experience and hit point hooks are the identity");
    r.check(cheat_win_now() == 0 && cheat_win_refusal() != nullptr, "v2 off: win now is refused");
    // Turning the master on would expose a value that a setter stored while it was off, such as
    // the speed of 4 or the experience factor of 4 set above.
    cheats_set_enabled(1);
    r.check(cheat_freeze_clock() == 0 && cheat_team_speed(0) == 1.0f && cheat_exp_multiplier() == 1 &&
                cheat_infinite_energy() == 0,
            "v2: switches set while the master was off are not kept (all neutral when it is turned on)");
    cheats_set_enabled(0);
}

// A monster given as the scripts' gift does it, then every monster at once on the
// map with the gift list named from the text bank, then both as text commands.
void gifts(SelftestReporter& r) {
    constexpr int32_t kGiftLevel = 12, kGiveAllLevel = 7;
    fresh_game();
    cheats_set_enabled(1);
    // Takes the lowest id from 1 up that is not owned and has a definition. The same g is used to
    // the end of this step, also after the second fresh_game.
    int32_t g = -1;
    for (int32_t id = 1; id < kRosterMonsters && g < 0; ++id)
        if (!cheats_monster_owned(static_cast<uint32_t>(id)) && monster_def_get(id) != nullptr) g = id;
    if (!r.check(g >= 0, "give: a monster the player does not have")) return;
    // The gift's level-up draws from SBL_Rand: the expected record is built from the same state.
    RosterEntry expected = *monster_roster_get(0, g);
    const uint32_t rand = *SBL_RandStatePtr();
    // expected began as a copy of the current record, so bytes that this routine leaves alone
    // still agree in the memcmp. The random state is then set back, and the real gift draws the
    // same numbers.
    roster_init_from_def(kGiftLevel, monster_def_get(g), &expected);
    *SBL_RandStatePtr() = rand;
    r.check(cheats_give_monster(static_cast<uint32_t>(g), kGiftLevel) == 1,
            "give: a monster the player does not have is given");
    const RosterEntry& given = *monster_roster_get(0, g);
    r.check(monster_is_owned(0, g) && monster_is_seen(0, g), "give: owned and seen (monster_set_owned)");
    r.check(level_from_exp(given.exp) == kGiftLevel, "give: at the level asked for");
    // The two low flag bits are taken from the given record, because ownership and seen are
    // checked on their own above. The other six bits must still match: 0x04 expected and 0x07
    // given compare as 0x07 on both sides.
    expected.flags = static_cast<uint8_t>((expected.flags & ~3) | (given.flags & 3));
    r.check(std::memcmp(&expected, &given, sizeof expected) == 0,
            "give: the roster record is exactly what the script's gift (roster_init_from_def) builds");
    r.check(monster_get_team(0, g) == kTeamNoTeam && given.card[0].skill == kNoSkill,
            "give: in no team, no skill card equipped");
    // A copy, because given is a reference to the live record: comparing the reference with itself
    // would hide a reset by the second gift.
    const RosterEntry before = given;
    r.check(cheats_give_monster(static_cast<uint32_t>(g), 50) == 0 &&
                std::memcmp(&before, &given, sizeof before) == 0 && std::strstr(cheats_last_message(), "already"),
            "give: a monster the player has is refused and left as it was (the game's gift would reset it)");
    // The other way to own a monster: this one came with the start unit and serves in formation 0,
    // not through a gift.
    const int32_t start_monster = formation_get(0, 0)->monster[0];
    const RosterEntry start_before = *monster_roster_get(0, start_monster);
    r.check(cheats_give_monster(static_cast<uint32_t>(start_monster), 5) == 0 &&
                std::memcmp(&start_before, monster_roster_get(0, start_monster), sizeof start_before) == 0,
            "give: a start monster in a team is the player's too and is refused");
    // 177 is the first id past the roster, and -1 turns into 4294967295 as an unsigned value, so
    // one upper bound test can catch both.
    r.check(cheats_give_monster(kRosterMonsters, 5) == 0 && cheats_give_monster(static_cast<uint32_t>(-1), 5) == 0,
            "give: ids outside the roster are refused");
    // The scene decides before the monster does, so the answer is -1 and not 0. The next id after
    // g is used because g is owned by now and would be turned down for that reason.
    game_state().scene_cur = kSceneTeam;
    r.check(cheats_give_monster(static_cast<uint32_t>(g + 1), 5) == -1 &&
                std::strstr(cheats_last_message(), "Diro Veza Du") != nullptr,
            "give: refused in the Diro Veza Du screen");
    game_state().scene_cur = kSceneBattle;
    r.check(cheats_give_all(5) == -1, "give: refused in a battle");

    game_state().scene_cur = kSceneMap;
    auto rows = std::make_unique<CheatGiveRow[]>(kRosterMonsters);
    // Refills rows and counts the owned and the named ones. The loop is bounded by the array as
    // well as by the returned count, so a count larger than the capacity cannot lead past the end.
    auto tally = [&](int32_t* had, int32_t* named) {
        const int32_t count = cheats_give_rows(rows.get(), kRosterMonsters);
        *had = *named = 0;
        for (int32_t i = 0; i < count && i < kRosterMonsters; ++i) {
            *had += rows[i].had ? 1 : 0;
            *named += rows[i].name[0] != '\0' ? 1 : 0;
        }
        return count;
    };
    int32_t had = 0, named = 0;
    const int32_t total = tally(&had, &named);
    // The expected number comes from the list read just before, total minus had, and the lower
    // bound of 100 keeps an empty or nearly empty roster list from passing.
    const int32_t all = cheats_give_all(kGiveAllLevel);
    if (!r.check(all > 100 && all == total - had,
                 "give all: every monster the player did not have was given, on the map"))
        r.detail("%d given of %d", all, total - had);
    bool all_at_level = true;
    // rows still holds the list from before the gift, so had tells which monsters were new.
    // Calling tally again ahead of this loop would mark them as owned and leave nothing to test.
    for (int32_t i = 0; i < total && i < kRosterMonsters; ++i)
        if (!rows[i].had)
            all_at_level = all_at_level && monster_is_owned(0, rows[i].id) &&
                           level_from_exp(monster_roster_get(0, rows[i].id)->exp) == kGiveAllLevel;
    r.check(all_at_level, "give all: each of them owned, at level 7");
    // given still refers to the live record of g, which was given at level 12: had give all
    // rebuilt it, the level would now be 7.
    r.check(level_from_exp(given.exp) == kGiftLevel, "give all: a monster the player had keeps its level");
    r.check(cheats_give_all(kGiveAllLevel) == 0 && std::strstr(cheats_last_message(), "every monster"),
            "give all: a second time gives nothing");
    const int32_t again = tally(&had, &named);
    r.check(again == total && had == total, "roster list: every roster monster, all owned now");
    r.check(named == again, "roster list: every name decodes from the text bank");

    // A new game again, since by now the whole roster is owned and the text commands would have
    // nothing to give.
    fresh_game();
    char command[40], message[kMessageBytes] = {};
    std::snprintf(command, sizeof command, "give_monster:%d:20", g);
    r.check(cheat_command_run(command, message, sizeof message) == 0 && monster_is_owned(0, g) &&
                level_from_exp(monster_roster_get(0, g)->exp) == 20,
            "script: give_monster:ID:20");
    // cheat_command_run answers 0 for success. Level 20 on g shows that give_all:3 passed over a
    // monster that was owned already.
    r.check(cheat_command_run("give_all:3", message, sizeof message) == 0 &&
                level_from_exp(monster_roster_get(0, g)->exp) == 20,
            "script: give_all:3");
    cheats_set_enabled(0);
}

// The range test comes first, because callers pass ids straight from start units and also -1 for a
// missing unit, and monster_flags must not be indexed with those.
bool has_roster_place(int32_t id) {
    return id >= 0 && id < kMonsterIdCount && (monster_flags[id] & kMonsterHasRoster) != 0;
}

// Reads a fresh list on each call. An empty list would count as unlocked, which is why unlocks
// first checks that there are more than two rows.
bool every_story_marshal_unlocked() {
    CheatUnlockRow rows[kUnlockRowsMax];
    const int32_t count = cheats_unlock_rows(rows, kUnlockRowsMax);
    for (int32_t i = 0; i < count && i < kUnlockRowsMax; ++i)
        if (!rows[i].unlocked) return false;
    return true;
}

// The story's marshals unlocked through the start-unit routine, one of them with a
// start monster that already serves in team 0.
void unlocks(SelftestReporter& r) {
    constexpr uint8_t kMarshalSeen = 1u << 1;
    fresh_game();
    cheats_set_enabled(1);
    CheatUnlockRow rows[kUnlockRowsMax];
    const int32_t count = cheats_unlock_rows(rows, kUnlockRowsMax);
    int32_t l1 = -1, l2 = -1;
    // Picks the slots of the first two locked rows: l1 for the plain unlock, l2 for the one with a
    // monster already in use. The slot is taken from the row, as the row index need not be the
    // slot number.
    for (int32_t i = 0; i < count && i < kUnlockRowsMax; ++i)
        if (rows[i].unlocked) continue;
        else if (l1 < 0) l1 = rows[i].slot;
        else if (l2 < 0) l2 = rows[i].slot;
    r.check(count > 2 && rows[0].unlocked && rows[0].name[0] != '\0',
            "unlock: the story's marshals are listed, the first unlocked and named");
    if (!r.check(l1 >= 0 && l2 >= 0, "unlock: two locked marshals in story 0")) return;
    r.check(!marshal_is_owned(0, l1), "unlock: the slot is locked at the start (opcode 58 says no)");
    r.check(cheats_unlock_marshals(kModeOne, static_cast<uint32_t>(l1)) == 1, "unlock: one marshal");
    r.check(marshal_is_owned(0, l1) && (marshal_roster_get(0, l1)->flags & kMarshalSeen) != 0,
            "unlock: unlocked and seen (what opcode 58 tests)");
    const StartUnitDef* unit = cheats_start_unit(0, l1);
    const Formation* formation = formation_get(0, l1);
    bool given = unit != nullptr && formation->marshal == unit->marshal;
    // Stops at the first mismatch. Start-unit entries whose id has no roster place are passed
    // over, as they can be neither owned nor assigned to a team.
    for (int32_t i = 0; i < 3 && given; ++i) {
        const int32_t id = unit->monster[i].id;
        if (has_roster_place(id))
            given = formation->monster[i] == id && monster_is_owned(0, id) && monster_get_team(0, id) == l1;
    }
    r.check(given, "unlock: the team is the story's start unit, its monsters owned and assigned to the slot "
                   "(start_unit_give)");
    r.check(cheats_unlock_marshals(kModeOne, static_cast<uint32_t>(l1)) == 0 &&
                std::strstr(cheats_last_message(), "already") != nullptr,
            "unlock: twice is refused");
    r.check(cheats_unlock_marshals(kModeOne, 99) == 0, "unlock: a slot outside 0..9 is refused");

    const StartUnitDef* second = cheats_start_unit(0, l2);
    // Falls back to -1 when the slot has no start unit, which has_roster_place turns down, so the
    // block below is skipped and the check fails in the report.
    const int32_t m = second != nullptr ? second->monster[0].id : -1;
    if (r.check(has_roster_place(m), "unlock: slot2 has a first monster")) {
        // Builds the conflict by hand. Ownership, the formation's third place and the monster's
        // own team number have to agree, or the unlock would meet a monster that is only half in
        // team 0.
        Formation& team0 = *formation_get(0, 0);
        const uint16_t third = team0.monster[2];
        monster_set_owned(0, m, 1);
        team0.monster[2] = static_cast<uint16_t>(m);
        monster_set_team(0, m, 0);
        r.check(cheats_unlock_marshals(kModeOne, static_cast<uint32_t>(l2)) == 1,
                "unlock: a marshal whose start monster is in team 0");
        // The team that already has the monster wins. The new marshal is still unlocked, with
        // 0xFFFF in the place where the start unit would have put that monster.
        r.check(formation_get(0, l2)->monster[0] == kNoFormationMonster && team0.monster[2] == m &&
                    monster_get_team(0, m) == 0,
                "unlock: that monster stays in team 0 and the new team gets an empty place (no monster in two teams)");
        r.check(std::strstr(cheats_last_message(), "stayed") != nullptr, "unlock: ... and the message says so");
        // Gives team 0 its earlier third monster back before the remaining marshals are unlocked.
        team0.monster[2] = third;
    }
    r.check(cheats_unlock_marshals(kModeAll, 0) > 0, "unlock all: the rest of the story's marshals");
    r.check(every_story_marshal_unlocked(), "unlock all: every marshal of the story is unlocked");
    r.check(cheats_unlock_marshals(kModeAll, 0) == 0, "unlock all: a second time unlocks nothing");
    // Slot l2 is unlocked by now, so outside this scene the answer would be 0; -1 shows that the
    // scene is tested before the slot.
    game_state().scene_cur = kSceneChallenge;
    r.check(cheats_unlock_marshals(kModeOne, static_cast<uint32_t>(l2)) == -1,
            "unlock: refused in the Diro Veza Du screen");

    fresh_game();
    game_state().scene_cur = kSceneMap;
    char command[24], message[kMessageBytes];
    std::snprintf(command, sizeof command, "unlock:%d", l1);
    // l2 must still be locked after the command for one slot, which also gives the unlock:all
    // command below something to do.
    r.check(cheat_command_run(command, message, sizeof message) == 0 && marshal_is_owned(0, l1) &&
                !marshal_is_owned(0, l2),
            "script: unlock:SLOT");
    r.check(cheat_command_run("unlock:all", message, sizeof message) == 0 && marshal_is_owned(0, l2),
            "script: unlock:all");
    cheats_set_enabled(0);
}

void cards(SelftestReporter& r) {
    fresh_game();
    cheats_set_enabled(1);
    // Empties the whole stock first, so that the counts below are absolute: 5 after the first
    // gift, 507 filled after that, 512 at the cap.
    for (int32_t place = 0; place < kStock; ++place) skill_card_set(place, kFreePlace);
    char name[kCheatNameBytes];
    cheats_item_name(27, name, sizeof name);
    selftest_retail_check(r, std::strcmp(name, "Grave Recall") == 0,
                          "cards: skill 0x1B is \"Grave Recall\" in the text bank");
    bool all_named = cheats_item_count() == kCheatCardItems;
    // Valid ids are 0 to 60; the refusal test below starts at 61, the first id past them.
    for (int32_t item = 0; item < kCheatCardItems; ++item) {
        cheats_item_name(static_cast<uint32_t>(item), name, sizeof name);
        all_named = all_named && name[0] != '\0';
    }
    r.check(all_named, "cards: all 61 card names decode");
    r.check(cheats_give_cards(27, 5) == 5 && skill_card_count() == 5, "cards: five copies of Grave Recall");
    r.check(count_in_stock(27) == 5, "cards: the stock holds them (skill_card_add, the first free places)");
    r.check(cheats_give_cards(61, 1) == 0 && cheats_give_cards(static_cast<uint32_t>(-1), 1) == 0 &&
                skill_card_count() == 5,
            "cards: an id outside the skill table is refused");
    // 512 places less the 5 held leaves 507 to fill, so the return value is the number added and
    // not the number held.
    const int32_t filled = cheats_fill_cards(17);
    const int32_t held = skill_card_count();
    if (!r.check(filled == 507 && held == kStock, "cards: fill up to the cap of 512"))
        r.detail("%d filled, %d held", filled, held);
    r.check(cheats_give_cards(18, 1) == 0 && std::strstr(cheats_last_message(), "full") &&
                skill_card_count() == kStock,
            "cards: a full stock takes nothing more and says so");
    // Two gaps in a stock that is otherwise full: a request for three has to stop at two and
    // report the full stock, not refuse the lot.
    skill_card_set(10, kFreePlace);
    skill_card_set(20, kFreePlace);
    r.check(cheats_give_cards(18, 3) == 2 && std::strstr(cheats_last_message(), "full") != nullptr,
            "cards: three asked, two places free: two given");
    game_state().scene_cur = kSceneBattle;
    r.check(cheats_give_cards(18, 1) == -1, "cards: refused in a battle");
    game_state().scene_cur = kSceneMap;
    char message[kMessageBytes] = {};
    // The stock is full again after the two cards above, so place 30 is the single free one and
    // the new card can be looked up there directly. Place 40 below works the same way.
    skill_card_set(30, kFreePlace);
    r.check(cheat_command_run("give_card:4:1", message, sizeof message) == 0 && skill_card_get(30) == 4,
            "script: give_card:4:1");
    skill_card_set(40, kFreePlace);
    r.check(cheat_command_run("fill_cards:5", message, sizeof message) == 0 && skill_card_get(40) == 5,
            "script: fill_cards:5");
    cheats_set_enabled(0);
}

// The frozen clock through the game's own tick, on a script that waits for 08:30 of
// any day, for midnight and for the end time.
void clock(SelftestReporter& r) {
    // The live mission script is cleared and rewritten here. This step does not put it back
    // itself: the snapshot does that at the end of the whole run.
    MissionScript& script = *map_get_script();
    std::memset(&script, 0, sizeof script);
    // Clears the record before filling it, so a second call on the same index, as is done for
    // command 10 further down, leaves nothing of the first.
    auto command = [&](int32_t i, uint8_t op, uint8_t day, uint8_t hour, uint8_t minute) {
        script.commands[i] = HubCmd{};
        script.commands[i].op = op;
        script.commands[i].arg.b[0] = day, script.commands[i].arg.b[1] = hour, script.commands[i].arg.b[2] = minute;
    };
    constexpr uint8_t kOpMidnight = 48, kOpEndTime = 49, kOpTime = 57, kAnyDay = 15, kMarker = 76;
    // A zeroed script reads as op 0 commands everywhere: none of them is a condition.
    command(10, kOpTime, kAnyDay, 8, 30);
    command(11, kOpMidnight, 0, 0, 0);
    command(12, kOpEndTime, 0, 0, 0);
    MapState& m = map_get_state();
    // The mission ends on day 1 at 17:00, which gives opcode 49 a moment to compare with that
    // differs from the other two conditions.
    m.end_time[0] = 1, m.end_time[1] = 17, m.end_time[2] = 0;
    m.flags = 0;
    m.time_limit = 5000;
    game_state().scene_cur = kSceneMap;
    cheats_set_enabled(1);
    CheatExtraCounters before{};
    // The counters may have moved before this step, so only a rise from this reading to the last
    // one is tested, not their values.
    cheats_extra_counters(&before);
    auto set = [&](uint8_t day, uint8_t hour, uint8_t minute, uint8_t second) {
        m.clock[0] = day, m.clock[1] = hour, m.clock[2] = minute, m.clock[3] = second;
    };
    set(0, 8, 15, 10);
    r.check(cheat_clock_held() == 0, "clock: not frozen until the switch is on");
    // The plain tick as a baseline: seconds go from 10 to 12 and the time limit from 5000 to 4999.
    // Without it, the held ticks below could pass on a clock that never runs.
    map_clock_tick();
    r.check(m.time_limit == 4999 && m.clock[3] == 12, "clock: the game's tick advances 2 seconds and the time limit by one");
    cheat_set_freeze_clock(1);
    r.check(cheat_clock_held() == 1, "clock: frozen at 08:15:12");
    map_clock_tick();
    map_clock_tick();
    r.check(m.clock[2] == 15 && m.clock[3] == 12 && m.time_limit == 4999,
            "clock: the tick (generated map_clock_tick) holds the clock and the time limit");
    set(0, 8, 30, 0);
    r.check(cheat_clock_held() == 0, "clock: on 08:30, a minute a condition (opcode 57) tests, it runs on");
    // Forty ticks of 2 seconds would reach 08:31:20. The first thirty use up minute 08:30, then
    // the freeze holds again and the last ten change nothing, which leaves 08:31:00.
    for (int32_t i = 0; i < 40; ++i) map_clock_tick();
    r.check(m.clock[1] == 8 && m.clock[2] == 31 && m.clock[3] == 0,
            "clock: ... to 08:31:00 and stops there (the condition held for one game minute)");
    set(1, 0, 0, 0);
    r.check(cheat_clock_held() == 0, "clock: at midnight (opcode 48) it runs on");
    set(1, 17, 0, 20);
    // Tested 20 seconds into 17:00: the clock has to run for the whole minute, not just at second
    // 0.
    r.check(cheat_clock_held() == 0, "clock: on the end time's minute (opcode 49) it runs on");
    set(2, 8, 30, 0);
    r.check(cheat_clock_held() == 0, "clock: the 57 condition is for any day (0xF)");
    // The clock still stands at 08:30 on day 2, so changing the day from any (15) to 1 is all that
    // makes the freeze hold again.
    command(10, kOpTime, 1, 8, 30);
    r.check(cheat_clock_held() == 1, "clock: a 57 condition for day 1 does not stop the freeze on day 2");
    set(1, 8, 30, 0);
    r.check(cheat_clock_held() == 0, "clock: ... and runs on on day 1");
    // Changes the kind alone and leaves the opcode, day and time as they were, so a scan that
    // looks only at the opcode would still take this record for a condition.
    script.commands[10].kind = kMarker;
    r.check(cheat_clock_held() == 1, "clock: a marker record is not a condition");
    CheatExtraCounters after{};
    cheats_extra_counters(&after);
    r.check(after.clock_held_ticks > before.clock_held_ticks && after.clock_ran_on_ticks > before.clock_ran_on_ticks,
            "clock: the counters move");
    cheats_set_enabled(0);
    // Command 10 is a marker here, so no condition frees the clock at 08:30: it runs because of
    // the master switch alone.
    r.check(cheat_clock_held() == 0, "clock: the master switch off lets the clock run");
    cheats_set_enabled(1);
    char message[200];
    r.check(cheat_command_run("freeze_clock:1", message, sizeof message) == 0 && cheat_freeze_clock() == 1,
            "script: freeze_clock:1");
    r.check(cheat_command_run("freeze_clock:0", message, sizeof message) == 0 && cheat_freeze_clock() == 0,
            "script: freeze_clock:0");
    cheats_set_enabled(0);
}

void speed(SelftestReporter& r) {
    cheats_set_enabled(1);
    r.check(cheat_team_speed(0) == 1.0f, "speed: x1 by default");
    char message[kMessageBytes];
    // The argument of cheat_team_speed is the side: 0 is the player, 1 the enemy.
    r.check(cheat_command_run("move_speed:4", message, sizeof message) == 0 && cheat_team_speed(0) == 4.0f &&
                cheat_team_speed(1) == 1.0f,
            "speed: x4 for the player's teams, the enemy's unchanged");
    cheat_set_team_speed(2);
    r.check(cheat_team_speed(0) == 2.0f, "speed: x2");
    // The factor was 2 before this, so reading 1 shows that a value that is not allowed falls back
    // to x1 and does not leave the last good one in force.
    cheat_set_team_speed(3);
    r.check(cheat_team_speed(0) == 1.0f, "speed: a factor other than 1, 2, 4 is x1");
    // Set to 4 first, so that the drop to x1 on the next lines can come only from the master
    // switch.
    cheat_set_team_speed(4);
    cheats_set_enabled(0);
    r.check(cheat_team_speed(0) == 1.0f, "speed: the master switch off is x1");
}

// The battle multipliers through the hit-point and energy hooks, each switch set
// before the cases that follow it.
void battle_multipliers(SelftestReporter& r) {
    cheats_set_enabled(1);
    r.check(cheat_my_damage_multiplier() == 1 && cheat_enemy_damage_percent() == 100 && cheat_exp_multiplier() == 1 &&
                cheat_infinite_energy() == 0,
            "battle v2: all neutral at the start");
    const void* const mine = player_entry();
    const void* const enemy = enemy_entry();
    // The hook takes hit points before and after a hit and returns the value to store, so a
    // neutral hook gives back the 80 it was offered.
    r.check(cheat_battle_hp_hook(enemy, 0, 100, 80) == 80 && cheat_battle_hp_hook(mine, 0, 100, 80) == 80,
            "battle v2: neutral hooks");
    // A setting stays in force for the rows after it, and kKeep changes nothing. The order of the
    // table is therefore part of the test: my damage is still x4 in the rows that follow kEnemy50
    // and kEnemy0.
    enum Setting { kKeep, kMine2, kMine4, kEnemy50, kEnemy0, kOneHitOn };
    const struct {
        Setting set;
        const void* entry;
        // The damage is from minus to, and the hook scales that. At x2, 100 to 80 is 20 points,
        // doubled to 40, so 60 is expected; at x4, 100 to 60 would be 160 points, which stops at
        // 0. Kind 0 is a hit, 1 damage over time, 2 the cost of one's own skill.
        int32_t kind, from, to, expected;
        const char* text;
    } cases[] = {
        {kMine2, enemy, 0, 100, 80, 60, "my damage x2: a 20-point hit takes 40"},
        {kMine4, enemy, 0, 100, 80, 20, "my damage x4: a 20-point hit takes 80"},
        {kKeep, enemy, 0, 100, 60, 0, "my damage x4: down to 0, never below"},
        {kKeep, enemy, 1, 100, 80, 80, "my damage: damage over time is not a hit"},
        {kKeep, enemy, 0, 100, 100, 100, "my damage: a hit that did nothing stays nothing"},
        {kKeep, mine, 0, 100, 80, 80, "my damage: the enemy's hits on me are not scaled by it"},
        {kEnemy50, mine, 0, 100, 80, 90, "enemy damage x1/2: a 20-point hit takes 10"},
        {kKeep, mine, 0, 100, 79, 90, "enemy damage x1/2: 21 points take 10 (rounded down)"},
        {kEnemy0, mine, 0, 100, 0, 100, "enemy damage x0: a hit takes nothing"},
        {kKeep, mine, 2, 100, 50, 50, "enemy damage: what my own skill costs me is not the enemy's damage"},
        {kKeep, enemy, 0, 100, 80, 20, "enemy damage: my hits are not affected by it"},
        {kOneHitOn, enemy, 0, 100, 99, 0, "one-hit wins still wins over the multiplier"},
    };
    // In the last row the x4 factor alone would turn the 1-point hit into 4 points and leave 96;
    // the expected 0 shows that the one-hit switch comes first.
    for (const auto& c : cases) {
        switch (c.set) {
            case kKeep: break;
            case kMine2: cheat_set_my_damage_multiplier(2); break;
            case kMine4: cheat_set_my_damage_multiplier(4); break;
            case kEnemy50: cheat_set_enemy_damage_percent(50); break;
            case kEnemy0: cheat_set_enemy_damage_percent(0); break;
            case kOneHitOn: cheat_set_one_hit(1); break;
        }
        r.check(cheat_battle_hp_hook(c.entry, c.kind, c.from, c.to) == c.expected, c.text);
    }
    cheat_set_one_hit(0);
    // The percent stood at 0 before this line, so reading 100 shows that 70 becomes neutral and
    // does not keep the earlier setting.
    cheat_set_enemy_damage_percent(70);
    r.check(cheat_enemy_damage_percent() == 100, "enemy damage: only 100, 50 and 0 are taken");
    cheat_set_infinite_energy(1);
    // A spend is answered with the old value, 5, whether it would have left 4 or nothing. A rise
    // to 7 below is passed on, so the switch blocks losses and does not pin the number.
    r.check(cheat_battle_energy_hook(mine, 5, 4) == 5 && cheat_battle_energy_hook(mine, 5, 0) == 5,
            "energy: my monster keeps its energy (cost, flee)");
    r.check(cheat_battle_energy_hook(mine, 5, 7) == 7, "energy: a gain passes");
    r.check(cheat_battle_energy_hook(enemy, 5, 3) == 3, "energy: the enemy spends as usual");
    cheat_set_infinite_energy(0);
    cheat_set_my_damage_multiplier(1);
    cheat_set_enemy_damage_percent(100);
    cheats_set_enabled(0);
}

// The battle switches as text commands, after the experience step.
void battle_commands(SelftestReporter& r) {
    cheats_set_enabled(1);
    char message[kMessageBytes];
    // Returns the command's result, 0 for done and -1 for refused, and reuses one message buffer,
    // as the texts are not looked at here.
    auto run = [&](const char* text) { return cheat_command_run(text, message, sizeof message); };
    r.check(run("dmg_mine:2") == 0 && cheat_my_damage_multiplier() == 2, "script: dmg_mine:2");
    r.check(run("dmg_enemy:0") == 0 && cheat_enemy_damage_percent() == 0, "script: dmg_enemy:0");
    r.check(run("energy:0") == 0 && cheat_infinite_energy() == 0, "script: energy:0");
    r.check(run("exp_mult:4") == 0 && cheat_exp_multiplier() == 4, "script: exp_mult:4");
    r.check(run("exp_mult") == -1, "script: a switch without a value is refused");
    // The commands left damage at x2 and experience at x4, so the check after this line has real
    // settings to see neutralised.
    cheats_set_enabled(0);
    r.check(cheat_my_damage_multiplier() == 1 && cheat_exp_multiplier() == 1,
            "battle v2: the master switch off makes them neutral");
}

// Mission script fixtures: commands are 16-byte records from byte 304, and an
// operand that names a command holds its byte offset.
constexpr uint16_t command_offset(int32_t index) { return static_cast<uint16_t>(304 + 16 * index); }

// Clears the whole record, so on an index that also needs a 16-bit operand this call has to come
// before script_cmd16. b2, b3 and b4 are named after their byte position in the record.
void script_cmd(int32_t index, uint8_t opcode, uint8_t b2 = 0, uint8_t b3 = 0, uint8_t b4 = 0) {
    HubCmd& c = map_get_script()->commands[index];
    c = HubCmd{};
    c.op = opcode;
    c.arg.b[0] = b2, c.arg.b[1] = b3, c.arg.b[2] = b4;
}

// A 16-bit operand at byte offset 2, 4 or 6 of the record; the other bytes stay.
void script_cmd16(int32_t index, uint8_t opcode, int32_t offset, uint16_t value) {
    // Keeps the rest of the record, so two calls can fill two operands of one command, as for
    // command 142. A jump to command 120 is stored as 304 + 16 * 120 = 2224.
    HubCmd& c = map_get_script()->commands[index];
    c.kind = kCmdCommand;
    c.op = opcode;
    // arg.b starts at byte 2 of the record, hence the minus 2. memcpy stores the value in host
    // order, the order the game's queue also leaves a loaded script in.
    std::memcpy(&c.arg.b[offset - 2], &value, sizeof value);
}

void script_kind(int32_t index, uint8_t kind) {
    HubCmd& c = map_get_script()->commands[index];
    c = HubCmd{};
    c.kind = kind;
}

// Puts the script at rest: loop mode, with the current and the loop position both on command 100,
// where the two fixtures start their loop. The stack and the flags are cleared along with the
// rest.
void script_at_main_loop() {
    constexpr int32_t kLoopStart = 100;
    ScriptCtx& ctx = *map_get_script_ctx();
    ctx = ScriptCtx{};
    ctx.mode = kScriptModeLoop;
    ctx.pc = ctx.loop_pc = kLoopStart;
}

bool refused() { return cheat_win_refusal() != nullptr; }
// Tests for part of the reason, so a case cannot pass because of some other refusal. With no
// refusal at all it answers false.
bool refused_with(const char* part) {
    const char* reason = cheat_win_refusal();
    return reason != nullptr && std::strstr(reason, part) != nullptr;
}

// Script A: of three conditions in the main loop, one reaches a loss, one a win
// only through a battle, one a win through a block of its own.
void win_script_a(SelftestReporter& r) {
    constexpr uint8_t kOpGoto = 27, kOpReturn = 30, kOpBattle = 32, kOpEnd = 39, kOpPlain = 40, kOpUnitTest = 50,
                      kOpFlagTest = 52, kOpTest59 = 59;
    // The loop is commands 100 to 104. Command 101 leads to 120, which ends in a loss, 102 to 130,
    // where the win at 135 lies behind a battle, and 103 to 140, which runs on to the win at 143.
    std::memset(map_get_script(), 0, sizeof(MissionScript));
    script_kind(100, kCmdMarker);
    script_cmd16(101, kOpFlagTest, 4, command_offset(120));
    script_cmd16(102, kOpFlagTest, 4, command_offset(130));
    script_cmd16(103, kOpUnitTest, 4, command_offset(140));
    script_kind(104, kCmdBlockEnd);
    script_kind(120, kCmdMarker);
    script_cmd(121, kOpEnd, 0);
    script_kind(130, kCmdMarker);
    script_cmd16(131, kOpBattle, 6, command_offset(135));
    script_cmd(132, kOpReturn);
    // The operand of the end command decides the outcome: 1 is won, 0 is lost, as at 121.
    script_cmd(135, kOpEnd, 1);
    script_kind(140, kCmdMarker);
    script_cmd(141, kOpPlain, 1);
    // Operand 4 is the target when the test holds, operand 6 the one when it does not. Block 150
    // only returns, so the win at 143 is reached by running on past this command.
    script_cmd16(142, kOpTest59, 4, 0);
    script_cmd16(142, kOpTest59, 6, command_offset(150));
    script_cmd(143, kOpEnd, 1);
    script_kind(150, kCmdMarker);
    script_cmd(151, kOpReturn);
    MapState& m = map_get_state();
    std::memset(&m, 0, sizeof m);
    script_at_main_loop();
    ScriptCtx& ctx = *map_get_script_ctx();
    cheats_set_enabled(1);
    game_state().scene_cur = kSceneHub;
    // cheat_win_now answers 0 when it refuses and 1 when it has started the block.
    r.check(refused() && cheat_win_now() == 0, "win: refused outside the map");
    game_state().scene_cur = kSceneMap;
    // From here on one condition at a time is broken and then mended before the next, so each
    // refusal has a single cause. A new condition should keep to that pattern.
    m.mode = kMapModeEngage;
    r.check(refused(), "win: refused while a battle starts (map mode 9)");
    m.mode = kMapModeIdle;
    m.flags = kMapPaused;
    r.check(refused(), "win: refused while a message holds the map");
    m.flags = 0;
    ctx.pc = 141;
    r.check(refused(), "win: refused while the script runs a block");
    ctx.mode = kScriptModeLoop + 1;
    ctx.pc = 100;
    r.check(refused(), "win: refused while the script is not in its main loop (mode 4)");
    ctx.mode = kScriptModeLoop;
    r.check(!refused(), "win: available at the main loop, map in play");
    r.check(cheat_win_now() == 1, "win: started");
    // The return address is the byte offset of command 101, 304 + 16 * 101 = 1920, while pc holds
    // a command index. Returning there lets the loop go on after its marker.
    r.check(ctx.pc == 140 && ctx.sp == 1 && ctx.stack[0] == command_offset(101),
            "win: the block of the condition that reaches \"end, won\" without a battle is called (pc 140, return to "
            "101), as map_script_call does");
    // Turns the third condition to the losing block as well, so the win behind the battle at 135
    // is the only one left.
    script_cmd16(103, kOpUnitTest, 4, command_offset(120));
    // The start above moved pc into the block and pushed a return address. Both are set back, or
    // the refusal would come from the script not being at its main loop.
    ctx.pc = 100, ctx.sp = 0;
    r.check(refused_with("battle"), "win: a mission won only through a battle is refused with the reason");
    // Operand 4 still points to the loss at 120; the way to the win is operand 6 alone, then the
    // goto at 161 to command 170, which has no marker of its own.
    script_cmd16(103, kOpUnitTest, 6, command_offset(160));
    script_kind(160, kCmdMarker);
    script_cmd16(161, kOpGoto, 2, command_offset(170));
    script_cmd(170, kOpEnd, 1);
    r.check(!refused(), "win: a not-taken target whose block jumps (goto) to the win counts too");
    char message[kMessageBytes] = {};
    r.check(cheat_command_run("win_now", message, sizeof message) == 0 && ctx.pc == 160, "script: win_now");
}

// Script B: the closing block wins only when flag 1 is 2.
void win_script_b(SelftestReporter& r) {
    constexpr uint8_t kOpSetFlag = 28, kOpEnd = 39, kOpPlain = 22, kOpFlagTest = 52, kOpTest60 = 60;
    // The scene, map mode and map flags are not set here: this step relies on win_script_a having
    // left the map scene active and the map idle, so it has to run after it.
    std::memset(map_get_script(), 0, sizeof(MissionScript));
    script_kind(100, kCmdMarker);
    script_cmd(101, kOpTest60, 1);
    script_cmd16(101, kOpTest60, 4, command_offset(140));
    script_kind(102, kCmdBlockEnd);
    script_kind(140, kCmdMarker);
    // Compares flag 1 with 2 and goes to the win at 150 when they are equal. Otherwise the block
    // runs on through 142 to the loss at 143.
    script_cmd(141, kOpFlagTest, 1, 2);
    script_cmd16(141, kOpFlagTest, 4, command_offset(150));
    script_cmd(142, kOpPlain);
    script_cmd(143, kOpEnd, 0);
    script_kind(150, kCmdMarker);
    script_cmd(151, kOpEnd, 1);
    script_at_main_loop();
    ScriptCtx& ctx = *map_get_script_ctx();
    cheats_set_enabled(1);
    // script_at_main_loop cleared the flags, so flag 1 is 0 and the walk ends at 143. A win exists
    // in this script, hence the "Not yet" and not a flat refusal.
    r.check(refused_with("Not yet"),
            "win: a closing block that would end in a loss now is not started (A13: flag 1 is not 2 yet)");
    ctx.vars[1] = 2;
    r.check(!refused() && cheat_win_now() == 1 && ctx.pc == 140,
            "win: ... and is started once the flag says the win is earned");
    // Undoes the start and clears the flag again, so the next two cases depend on the script's own
    // set-flag command and not on the value written above.
    ctx.pc = 100, ctx.sp = 0, ctx.vars[1] = 0;
    script_cmd(142, kOpSetFlag, 1, 2);
    r.check(refused(), "win: a flag set after the test does not change the walk");
    // Replaces the marker at the head of the block: the walk now sets flag 1 to 2 before it meets
    // the test at 141 and so arrives at 150.
    script_cmd(140, kOpSetFlag, 1, 2);
    r.check(!refused(), "win: a flag the block sets before its test is followed");
    cheats_set_enabled(0);
}

// The experience multiplier through the game's own reward of a battle, with its
// affinity bonus.
void experience(SelftestReporter& r) {
    fresh_game();
    cheats_set_enabled(1);
    const BattleUnit* unit = unit_build_from_formation(0, 0, 0, 1);
    if (!r.check(unit != nullptr && unit->monster[0].roster != nullptr, "experience: an army slot with a monster")) {
        cheats_set_enabled(0);
        return;
    }
    BattleSide& side = battle_side(0);
    SideUnit::set(side.flags, 0);
    // Ties the side's first entry to the unit built above, so that battle_exp_add adds to this
    // unit's stats. The pointer goes into the live battle side, which the snapshot restores later.
    side.mon[0].unit_mon = const_cast<BattleUnitMonster*>(&unit->monster[0]);
    // A reference to the live field, so that e0, e1 and e2 below are three readings of the same
    // counter as it grows.
    const uint16_t& exp = unit->monster[0].stats.exp;
    cheat_set_exp_multiplier(1);
    const int32_t e0 = exp;
    // The affinity bonus makes the exact gain depend on the monster, so the gain at x1 is measured
    // first and the one at x4 compared with it. Were the plain gain 15, the second would have to
    // be 60.
    battle_exp_add(0, 0, 10);
    const int32_t e1 = exp;
    cheat_set_exp_multiplier(4);
    battle_exp_add(0, 0, 10);
    const int32_t e2 = exp;
    // e0 < e1 is needed: with no gain at all, 0 would equal 4 * 0 and the check would pass without
    // proving anything.
    r.check(e0 < e1 && e2 - e1 == 4 * (e1 - e0),
            "experience x4: a monster's gain (with the game's affinity bonus) is four times the plain one");
    const uint16_t& marshal_exp = unit->marshal_stats.exp;
    int32_t before = marshal_exp;
    // The factor is still 4 from above. No bonus enters here, so the numbers are exact: 20 * 4 =
    // 80, then 20 * 2 = 40.
    battle_marshal_add_exp(0, 20);
    r.check(marshal_exp - before == 80, "experience x4: the marshal's 20 is 80");
    cheat_set_exp_multiplier(2);
    before = marshal_exp;
    battle_marshal_add_exp(0, 20);
    r.check(marshal_exp - before == 40, "experience x2: the marshal's 20 is 40");
    // Asked while x2 is in force, so side 1 keeping its 10 and the loss of 5 staying at 5 are real
    // exceptions and not a neutral hook.
    r.check(cheat_battle_exp_hook(1, 0, 10) == 10 && cheat_battle_exp_hook(0, 0, -5) == -5,
            "experience: the enemy's and negative amounts pass");
    cheat_set_exp_multiplier(1);
    cheats_set_enabled(0);
}

// One script read whole through the game's request queue: what its completion saw.
// The bytes are copied there: the queue frees the buffer of a read it refuses as soon
// as the completion returns (a script of another length is refused), and the one of
// a read that succeeded is this survey's to free.
struct SurveyRead {
    // Counts completions, so the survey can tell a request that never finished (0) or finished
    // twice from a read done exactly once.
    int32_t calls = 0;
    int32_t ok = 0;
    int32_t length = 0;
    void* buffer = nullptr;
    std::vector<uint8_t> bytes;
};

// Runs inside the queue's pump and finds its record through the request's argument. bytes is
// filled before returning; buffer is kept for the null test and for freeing, not for reading
// later.
void survey_read_done(DvdRequest* request, int32_t ok) {
    auto* read = static_cast<SurveyRead*>(request->argument);
    ++read->calls;
    read->ok = ok;
    read->length = request->size;
    read->buffer = request->dest;
    const auto* from = static_cast<const uint8_t*>(request->dest);
    if (from != nullptr && request->size > 0) read->bytes.assign(from, from + request->size);
}

// The script as the game would walk it. The queue turns a script of the right length
// into host order; one of another length comes as the disc has it, so this copy
// (cut or padded to a script's length) is turned here.
std::unique_ptr<MissionScript> survey_script(const SurveyRead& read) {
    // A short file leaves zeros at the end and a long one is cut. The caller has already skipped
    // reads with no bytes.
    auto script = std::make_unique<MissionScript>();
    std::memset(script.get(), 0, sizeof(MissionScript));
    std::memcpy(script.get(), read.bytes.data(), std::min(read.bytes.size(), sizeof(MissionScript)));
    // Must mirror what the queue did: turning a script that is already in host order would swap
    // its bytes back, and leaving out the turn for another length would make its offsets
    // meaningless.
    if (!(read.ok && read.length == static_cast<int32_t>(sizeof(MissionScript))))
        mission_script_convert(reinterpret_cast<uint8_t*>(script.get()));
    return script;
}

// Every mission script on the disc, the story endings with them, read as the game
// reads them: how many load, how many have a map part, and a win block that the
// main loop reaches directly.
void win_survey(SelftestReporter& r) {
    constexpr uint16_t kNoMapPart = 0xFFF0;
    // Tested before a name is added. Each entry, such as " a01.lsc", is 8 characters, so the list
    // ends at 392 characters or 49 names at most.
    constexpr size_t kListShownMax = 391;
    // A byte offset, as the scripts themselves use: 304 + 16 * 264 = 4528 is command 264.
    constexpr uint16_t kA01WinBlock = 4528;
    // The distance between the request ids of two stories. It has to exceed the largest script
    // number, 23, or requests of different stories would share an id.
    constexpr uint32_t kStoryRequests = 32;
    static const char kLetters[kStories] = {'a', 'v', 'l'};
    // 23 + 22 + 11 makes the 56 scripts expected below. Raising a number also needs room in the
    // reads array, whose second size of 24 covers script numbers up to 23.
    static const int32_t kScripts[kStories] = {23, 22, 11};  // the last of each is the story's ending
    int32_t loaded = 0, with_map = 0, callable = 0;
    uint16_t a01_block = 0;
    std::string missing;
    for (int32_t story = 0; story < kStories; ++story)
        for (int32_t j = 1; j <= kScripts[story]; ++j) {
            char name[16];
            std::snprintf(name, sizeof name, "%c%02d.lsc", kLetters[story], j);
            // Kept past the pump: a request the pump left queued still has somewhere to report to.
            static SurveyRead reads[kStories][24];
            SurveyRead& read = reads[story][j];
            // The array is static and outlives the call, so an earlier run's results are cleared
            // before the new request.
            read = SurveyRead{};
            // Script 3 of story 1, for example, gets the whole-file base plus 32 + 3 = 35.
            const uint32_t id = kDvdCategoryWholeFile + kStoryRequests * static_cast<uint32_t>(story) + static_cast<uint32_t>(j);
            dvd_request_file(id, name, nullptr, -1, survey_read_done, &read);
            dvd_pump();
            // Frees only what a successful read handed over; the queue frees the refused ones
            // itself. The pointer is just compared with null after this, and the content comes
            // from the copy in bytes.
            if (read.ok && read.buffer != nullptr) os_heap_free(read.buffer);
            if (read.calls != 1 || read.buffer == nullptr || read.length <= 0) continue;
            ++loaded;
            const auto script = survey_script(read);
            // An entry offset that lies before the command area cannot name a command, so it
            // counts as no map part, the same as the 0xFFF0 mark.
            if (script->entry_b < offsetof(MissionScript, commands) || script->entry_b == kNoMapPart) continue;
            ++with_map;
            // The answer is the byte offset of the block, with 0 for none. That cannot be confused
            // with a real block, as the commands start further into the script.
            const uint16_t block = cheat_win_entry_block(script.get());
            if (story == 0 && j == 1) a01_block = block;
            if (block != 0) ++callable;
            else if (missing.size() <= kListShownMax) missing += std::string(" ") + name;
        }
    // Printed on every run, pass or fail, so that the scripts without a callable win block can be
    // read from the log.
    std::printf("[selftest] win now: %d of %d mission maps have a win block the cheat can call; none in:%s\n", callable,
                with_map, missing.empty() ? " -" : missing.c_str());
    selftest_retail_check(r, loaded == 56 && with_map == 53,
                          "win now: the 56 scripts load, 53 have a map part (the three story endings have none)");
    selftest_retail_check(r, a01_block == kA01WinBlock,
                          "win now: a01's win block is the one at command 264 (Kelmar's closing words, then \"end "
                          "mission, won\")");
    selftest_retail_check(r, callable >= 40, "win now: most missions have a win block that the main loop calls directly");
}

}  // namespace

// take has to come before the first step and put_back after the last. battle_multipliers begins by
// expecting neutral switches, so it runs ahead of battle_commands, which does not set its values
// back one by one. The return value is the number of failed checks.
int selftest_cheats_v2() {
    SelftestReporter r;
    Snapshot snapshot;
    take(snapshot);
    master_off(r);
    gifts(r);
    unlocks(r);
    cards(r);
    clock(r);
    speed(r);
    win_script_a(r);
    win_script_b(r);
    win_survey(r);
    battle_multipliers(r);
    experience(r);
    battle_commands(r);
    put_back(snapshot);
    // Checked after put_back, as that is what resets the team speed and turns the master switch
    // off for the last time.
    r.check(cheats_enabled() == 0 && cheat_freeze_clock() == 0 && cheat_team_speed_value() == 1,
            "cheats v2: off again after the test, the game's data put back");
    return r.failures();
}
