// The cheats group: on a fresh game in memory, the master switch, the gold with the
// map's own counter, a monster's level through the game's level-up with the unit
// records that show it, the roster and marshal lists with their names, the two battle
// switches with the hit-point hook, and the text commands of the menu script. The
// save context, the battle sides, the scene, the map's gold and the random state
// are put back, and cheats are left off.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "game/sbl/mtx.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/cheat_actions.h"
#include "port/src/menu/cheat_lists.h"
#include "port/src/menu/menu_script.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"

namespace {

// Roster ids run from 0 to 176, so 177 itself serves as the first id that must be refused.
constexpr int32_t kRosterMonsters = 177;
constexpr int32_t kStartLevel = 5;
constexpr int32_t kSceneChanging = 254;
constexpr size_t kMessageBytes = 200;
// Which monsters or marshals a raise covers. The id argument matters for kModeOne; the other two
// calls pass 0 for it.
constexpr int32_t kModeAll = 0, kModeTeams = 1, kModeOne = 2;

// The save context and the two battle sides live on the heap; the plain members have no value
// until take has run.
struct Snapshot {
    std::unique_ptr<SaveCtx> save = std::make_unique<SaveCtx>();
    std::unique_ptr<BattleSide[]> sides = std::make_unique<BattleSide[]>(2);
    uint8_t scene;
    int32_t map_gold;
    uint32_t rand;
};

void take(Snapshot& s) {
    std::memcpy(s.save.get(), &save_ctx(), sizeof(SaveCtx));
    // The sides are copied one at a time through battle_side, so nothing depends on their lying
    // next to each other in memory.
    for (int32_t side = 0; side < 2; ++side) std::memcpy(&s.sides[side], &battle_side(side), sizeof(BattleSide));
    s.scene = game_state().scene_cur;
    s.map_gold = map_get_state().gold;
    s.rand = *SBL_RandStatePtr();
}

// Turns the master switch off as its last step, whatever it was before the group. The battle
// switches go off with it.
void put_back(const Snapshot& s) {
    std::memcpy(&save_ctx(), s.save.get(), sizeof(SaveCtx));
    for (int32_t side = 0; side < 2; ++side) std::memcpy(&battle_side(side), &s.sides[side], sizeof(BattleSide));
    game_state().scene_cur = s.scene;
    map_get_state().gold = s.map_gold;
    *SBL_RandStatePtr() = s.rand;
    cheats_set_enabled(0);
}

void scene(int32_t type) { game_state().scene_cur = static_cast<uint8_t>(type); }

struct Team {
    int32_t m[3];
    int32_t outside;  // an owned monster in no team
};

// A new game at level 5 with team 0 made of the first three owned monsters.
bool new_game(Team* team) {
    // Starts from a clean game each time, so gold is 1000 again and the monsters and marshals
    // start at level 5. text_commands calls this a second time because the groups before it have
    // raised nearly everything.
    save_new_game();
    save_rebuild_army(kStartLevel);
    int32_t found = 0;
    team->outside = -1;
    // Ids are walked upwards: with 4, 9, 20 and 31 owned, the team becomes 4, 9 and 20 and outside
    // becomes 31. With exactly three owned, outside stays -1, and text_commands has to test for
    // that.
    for (int32_t id = 0; id < kRosterMonsters; ++id) {
        if (!monster_is_owned(0, id)) continue;
        if (found < 3) team->m[found++] = id;
        else if (team->outside < 0) team->outside = id;
    }
    // A team needs three members. Returning here keeps the unset places of m out of formation_set.
    if (found < 3) return false;
    const Formation* f = formation_get(0, 0);
    // Changes the three monsters but passes the formation's own marshal back in, so team 0 keeps
    // the marshal of the new game.
    formation_set(0, 0, f->marshal, team->m[0], team->m[1], team->m[2]);
    // Builds unit record 0 of the player from that formation. monster_levels and marshal_levels
    // check that a raise also reaches this record, so a failed build counts as a failed setup.
    return unit_build_from_formation(0, 0, 0, 1) != nullptr;
}

// The roster keeps experience and not a level, so the level is worked out on each call, for
// monsters as well as marshals.
int32_t level_of(int32_t id) { return level_from_exp(monster_roster_get(0, id)->exp); }
int32_t marshal_level(int32_t team) { return level_from_exp(marshal_roster_get(0, team)->exp); }

// The hook gets just an address and has to tell from it which side a monster fights on. These two
// give the first monster of the player's side and of the enemy's.
const void* player_entry() { return &battle_side(0).mon[0]; }
const void* enemy_entry() { return &battle_side(1).mon[0]; }

// The player's records that a refused action must leave alone: the roster up to the
// enemy's, with the marshals, formations and unit records between.
struct PlayerData {
    // Everything from roster up to enemy_roster is compared as one block. This needs roster to
    // stand before enemy_roster in SaveCtx, since the unsigned difference would wrap otherwise. A
    // field added between them is compared too.
    static constexpr size_t kBytes = offsetof(SaveCtx, enemy_roster) - offsetof(SaveCtx, roster);
    std::unique_ptr<uint8_t[]> bytes = std::make_unique<uint8_t[]>(kBytes);
    static const uint8_t* live() { return reinterpret_cast<const uint8_t*>(&save_ctx().roster[0]); }
    void take() { std::memcpy(bytes.get(), live(), kBytes); }
    bool same() const { return std::memcmp(bytes.get(), live(), kBytes) == 0; }
};

void master_off(SelftestReporter& r) {
    scene(kSceneHub);
    cheats_set_enabled(0);
    // Copied before the refused actions, so that the comparison further down covers the gold,
    // monster and marshal calls together.
    PlayerData data;
    data.take();
    r.check(cheats_enabled() == 0, "cheats are off at the start");
    // Relies on the 1000 gold of the new game, so this group has to run before gold. A refusal
    // answers -1, which differs from the 0 of a raise that found nobody to raise.
    r.check(cheats_gold_set(5000) == -1 && save_get_gold() == 1000, "off: gold_set does nothing");
    r.check(std::strstr(cheats_last_message(), "off") != nullptr, "... and says that cheats are off");
    r.check(cheats_gold_add(500) == -1 && save_get_gold() == 1000, "off: gold_add does nothing");
    r.check(cheats_raise_monsters(kModeAll, 0, 99) == -1, "off: the monster level action is refused");
    r.check(cheats_raise_marshals(kModeAll, 0, 99) == -1, "off: the marshal level action is refused");
    r.check(data.same(), "off: the player's data (roster, marshals, formations, unit records) is byte for byte as it was");
    // The switches are set while the master switch is off. They must read 0, and the hook must
    // hand back the new value, 40, for both sides.
    cheat_set_invincible(1);
    cheat_set_one_hit(1);
    r.check(cheat_invincible() == 0 && cheat_one_hit() == 0, "off: the battle switches report off even when set");
    r.check(cheat_battle_hp_hook(player_entry(), 0, 100, 40) == 40, "off: the hook leaves a loss on the player's side alone");
    r.check(cheat_battle_hp_hook(enemy_entry(), 0, 100, 40) == 40, "off: the hook leaves a hit on an enemy alone");
    // Clears both requests again, so they cannot reach into battle_switches, which expects to
    // start with the switches off.
    cheat_set_invincible(0);
    cheat_set_one_hit(0);
}

void gold(SelftestReporter& r) {
    cheats_set_enabled(1);
    MapState& m = map_get_state();
    // A value that none of the calls below asks for, so a write to the map's counter outside the
    // map scene would be seen.
    m.gold = 1234;
    scene(kSceneHub);
    r.check(cheats_gold_set(5000) == 1 && save_get_gold() == 5000, "gold_set: the game's gold is 5000");
    r.check(m.gold == 1234, "... outside the map scene the map's own counter is left alone");
    cheats_gold_add(1000);
    r.check(save_get_gold() == 6000, "gold_add 1000: 6000");
    // 6000 - 100000 is below zero and is stored as 0. The call still answers 1: an amount held to
    // a limit counts as carried out.
    r.check(cheats_gold_add(-100000) == 1 && save_get_gold() == 0, "gold_add below zero stops at 0");
    r.check(cheats_gold_set(99999999) == 1 && save_get_gold() == 9999999,
            "gold_set beyond the maximum stops at 9,999,999");
    CheatGameStatus status{};
    cheats_game_status(&status);
    r.check(!status.in_battle && status.ok && status.refusal == nullptr && status.gold == 9999999,
            "status: gold, data_ok in the hub");
    scene(kSceneMap);
    // The saved gold is still 9,999,999, so 777 can have come from the map's counter alone.
    // Setting and adding must then keep the two equal: 4000 in both, and 4250 after the 250.
    m.gold = 777;
    cheats_game_status(&status);
    r.check(status.gold == 777, "status in the map scene: the map's counter is the player's gold");
    r.check(cheats_gold_set(4000) == 1 && save_get_gold() == 4000 && m.gold == 4000,
            "gold_set in the map scene sets GameData and the map's counter");
    r.check(cheats_gold_add(250) == 1 && save_get_gold() == 4250 && m.gold == 4250, "gold_add in the map scene: both");
    // The three refusals below each ask for 1 gold and expect 4250 to stay, so a call that got
    // through would show in the amount as well as in its answer.
    scene(kSceneBattle);
    r.check(cheats_gold_set(1) == -1 && save_get_gold() == 4250 && std::strstr(cheats_last_message(), "battle"),
            "in a battle: refused, with the reason");
    cheats_game_status(&status);
    r.check(status.refusal != nullptr && status.in_battle && !status.ok, "status in a battle: not ok");
    scene(kSceneTitle);
    r.check(cheats_gold_set(1) == -1 && save_get_gold() == 4250, "on the title screen: refused");
    scene(kSceneChanging);
    r.check(cheats_gold_set(1) == -1 && save_get_gold() == 4250, "during a scene change: refused");
    // Returns to a scene in which the actions are allowed again.
    scene(kSceneHub);
}

bool same_bytes(const RosterEntry& a, const RosterEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void monster_levels(SelftestReporter& r, const Team& t) {
    constexpr int32_t kNeverBuilt = 5;
    constexpr int32_t kStatCap = 9999;
    cheats_set_enabled(1);
    scene(kSceneHub);
    BattleUnit& u = *unit_get(0, 0);
    // A copy, not a reference, taken before the first raise. new_game built record 0 alone, so
    // record 5 shows whether a raise writes to records that are not in use.
    const BattleUnit never_built = *unit_get(0, kNeverBuilt);
    const RosterEntry m0_before = *monster_roster_get(0, t.m[0]);
    int32_t owned_outside = -1, not_owned = -1;
    for (int32_t id = 0; id < kRosterMonsters; ++id) {
        if (id == t.m[0] || id == t.m[1] || id == t.m[2]) continue;
        // The reference picks which of the two results this id may fill, and the test below keeps
        // the first hit. The team's own monsters were skipped, so owned_outside is an owned
        // monster that is not in team 0.
        int32_t& found = monster_is_owned(0, id) ? owned_outside : not_owned;
        if (found < 0) found = id;
    }
    const RosterEntry not_owned_before = not_owned >= 0 ? *monster_roster_get(0, not_owned) : RosterEntry{};
    // A marker far from full health: the raise lifts the maximum, and a 7 afterwards proves that
    // the current hit points were not filled up.
    u.monster[0].stats.hp_now = 7;
    // Copied after the marker was written, so it is the record as it stands right before the
    // raise.
    const MonsterStats first_before = u.monster[0].stats;
    r.check(level_of(t.m[0]) == kStartLevel && level_of(t.m[1]) == kStartLevel && u.monster[0].stats.level == kStartLevel,
            "setup: the team's monsters are level 5");
    if (!r.check(owned_outside >= 0 && not_owned >= 0,
                 "setup: an owned monster outside the team and a monster that is not owned exist"))
        return;
    r.check(cheats_raise_monsters(kModeOne, static_cast<uint32_t>(t.m[0]), 30) == 1, "one monster to level 30: 1 raised");
    r.check(level_of(t.m[0]) == 30, "... its level is 30 (experience set, the game's level-up ran)");
    // Refers to the live roster entry, so the cap check near the end of the function reads the
    // values at level 99 through it, while m0_before keeps those at level 5.
    const RosterEntry& m0 = *monster_roster_get(0, t.m[0]);
    // Each value may stay level but none may fall, and the sum has to rise.
    r.check(m0.hp >= m0_before.hp && m0.attack >= m0_before.attack && m0.defence >= m0_before.defence &&
                m0.hp + m0.attack + m0.defence > m0_before.hp + m0_before.attack + m0_before.defence,
            "... its hit points, attack and defence grew (the game's own growth per level)");
    const MonsterStats& first = u.monster[0].stats;
    r.check(first.level == 30, "the team's unit record shows level 30");
    r.check(first.exp == monster_roster_get(0, t.m[0])->exp && u.marshal_stats.exp == marshal_roster_get(0, 0)->exp,
            "... its experience copies match the roster (a battle counts up from them)");
    // Starts as a copy of the record, so a member that the calculation leaves alone compares
    // equal. Just the values it works out again from the roster can make the two differ.
    MonsterStats computed = first;
    monster_calc_stats(0, 0, u.marshal_def, u.marshal, &u.marshal_stats, u.monster[0].def, u.monster[0].roster,
                       &computed);
    r.check(std::memcmp(&computed, &first, sizeof computed) == 0,
            "... and every derived stat is what the game computes from the roster now");
    r.check(first.hp > first_before.hp && first.attack > first_before.attack, "... maximum hit points and attack rose");
    r.check(first.hp_now == 7, "... the current hit points stayed (the game's level-up does not heal either)");
    r.check(level_of(t.m[1]) == kStartLevel && u.monster[1].stats.level == kStartLevel,
            "the other monsters of the team are untouched");
    // Answers 0 and not -1: the request was valid, but there was nobody to raise.
    r.check(cheats_raise_monsters(kModeOne, static_cast<uint32_t>(t.m[0]), 10) == 0 && level_of(t.m[0]) == 30,
            "a level is never lowered (10 asked, still 30)");
    r.check(cheats_raise_monsters(kModeOne, kRosterMonsters, 50) == -1, "an id past the roster is refused");
    r.check(cheats_raise_monsters(kModeOne, static_cast<uint32_t>(not_owned), 50) == -1 &&
                same_bytes(*monster_roster_get(0, not_owned), not_owned_before),
            "a monster the player does not have is refused and untouched");
    // Monsters 1 and 2 of the team are at level 5 and count, and monster 0 is at 30 and does not.
    // The exact answer 2 also shows that no monster in another team was raised.
    r.check(cheats_raise_monsters(kModeTeams, 0, 20) == 2 && level_of(t.m[1]) == 20 && level_of(t.m[2]) == 20 &&
                level_of(t.m[0]) == 30,
            "the teams' monsters to level 20: the two below it are raised, the one above stays");
    r.check(level_of(owned_outside) == kStartLevel, "... a monster outside every team is untouched");
    r.check(u.monster[1].stats.level == 20 && u.monster[2].stats.level == 20, "... their unit records follow");
    // The three team monsters stand at 30, 20 and 20 and the one outside at 5, so at least four
    // are raised; the total depends on how many the new game gives.
    r.check(cheats_raise_monsters(kModeAll, 0, 99) > 2 && level_of(owned_outside) == 99 && level_of(t.m[0]) == 99 &&
                level_of(t.m[2]) == 99,
            "every owned monster to level 99");
    r.check(same_bytes(*monster_roster_get(0, not_owned), not_owned_before), "... a monster that is not owned is untouched");
    r.check(m0.hp <= kStatCap && m0.attack <= kStatCap && m0.defence <= kStatCap,
            "... the stats stay within the game's cap of 9999");
    r.check(std::memcmp(unit_get(0, kNeverBuilt), &never_built, sizeof never_built) == 0,
            "a unit record that was never built is not touched");
    r.check(cheats_raise_monsters(kModeAll, 0, 99) == 0, "again: nobody is below 99, nothing is raised");
    // 500 is held to 99. This monster is at 99 already, so the answer is 0 and not 1.
    r.check(cheats_raise_monsters(kModeOne, static_cast<uint32_t>(t.m[1]), 500) == 0 && level_of(t.m[1]) == 99,
            "a level above 99 asks for 99");
    scene(kSceneBattle);
    // Everybody owned is at 99 by now, so an allowed call would answer 0. The -1 can therefore
    // come from the scene alone.
    r.check(cheats_raise_monsters(kModeAll, 0, 99) == -1 && std::strstr(cheats_last_message(), "battle"),
            "in a battle: refused");
    scene(kSceneHub);
}

// A marshal's three growth values: battle power, life and action.
int32_t growth_sum(const MarshalEntry& m, int32_t* each) {
    each[0] = m.battle >> 4, each[1] = m.life_action & 0xF, each[2] = m.life_action >> 4;
    return each[0] + each[1] + each[2];
}

void marshal_levels(SelftestReporter& r) {
    constexpr uint8_t kMarshalOwned = 1;
    cheats_set_enabled(1);
    scene(kSceneHub);
    const BattleUnit& u = *unit_get(0, 0);
    // A reference to the live entry, so the second growth_sum reads the grown values, while
    // grown_before holds the numbers from before the raise.
    const MarshalEntry& t0 = *marshal_roster_get(0, 0);
    int32_t grown_before[3], grown[3];
    const int32_t sum_before = growth_sum(t0, grown_before);
    r.check(marshal_level(0) == kStartLevel && u.marshal_stats.level == kStartLevel, "setup: the first marshal is level 5");
    r.check(cheats_raise_marshals(kModeOne, 0, 60) == 1 && marshal_level(0) == 60, "one marshal to level 60");
    const int32_t sum = growth_sum(t0, grown);
    // No growth value may fall and at least one has to rise, which the larger sum shows.
    r.check(grown[0] >= grown_before[0] && grown[1] >= grown_before[1] && grown[2] >= grown_before[2] && sum > sum_before,
            "... its stats grew by the game's own routine");
    r.check(u.marshal_stats.level == 60 && u.marshal_stats.exp == t0.exp, "... the team's unit record shows level 60");
    r.check(marshal_level(1) == kStartLevel, "... another marshal is untouched");
    r.check(cheats_raise_marshals(kModeOne, 0, 20) == 0 && marshal_level(0) == 60, "a level is never lowered");
    // Unlike a monster id past the roster, which answers -1, a marshal slot out of range answers
    // 0.
    r.check(cheats_raise_marshals(kModeOne, 12, 20) == 0, "a slot past the ten teams raises nobody");
    MarshalEntry& t2 = *marshal_roster_get(0, 2);
    // Locks the marshal by clearing bit 0 and keeping the other flags, so 0x03 would become 0x02.
    // The bit is not set again in this function.
    t2.flags = static_cast<uint8_t>(t2.flags & ~kMarshalOwned);
    const MarshalEntry t2_before = t2;
    // Marshal 1 goes from 5 to 25 while marshal 0 is above that at 60. How many others are
    // unlocked is left open, hence at least 1.
    r.check(cheats_raise_marshals(kModeAll, 0, 25) >= 1 && marshal_level(1) == 25,
            "all marshals to level 25: the unlocked ones below it are raised");
    r.check(marshal_level(0) == 60, "... the one above stays");
    r.check(std::memcmp(&t2, &t2_before, sizeof t2) == 0, "... a locked marshal is untouched");
}

bool printable(const char* name) {
    if (name[0] == '\0') return false;
    // Where char is signed, a byte of 128 or more is negative and fails the lower limit; where it
    // is unsigned, it fails the upper one. An empty name was refused above.
    for (const char* p = name; *p; ++p)
        if (*p < 32 || *p > 126) return false;
    return true;
}

// The roster and marshal lists of the cheats page, with the names from the text bank.
void lists(SelftestReporter& r) {
    constexpr int32_t kMonsterRowsMax = 200, kMarshalRowsMax = 16, kShown = 3;
    scene(kSceneHub);
    CheatGameStatus status{};
    cheats_game_status(&status);
    // 200 rows are more than the 177 monsters of the roster, so the list cannot be cut short by
    // the buffer.
    auto monsters = std::make_unique<CheatMonsterRow[]>(kMonsterRowsMax);
    const int32_t count = cheats_monster_rows(monsters.get(), kMonsterRowsMax);
    // check hands back its result, so the two counts are printed just when they disagree or are
    // too small.
    if (!r.check(count > 2 && count == status.monsters_owned,
                 "the roster list has the owned monsters (as many as the status says)"))
        r.detail("%d row(s), %d owned", count, status.monsters_owned);
    // With no rows the loop below would prove nothing, so an empty list passes only when the
    // status also says that no monsters are owned.
    bool named = count > 0 || status.monsters_owned == 0;
    for (int32_t i = 0; i < count && i < kMonsterRowsMax; ++i) named = named && printable(monsters[i].name);
    r.check(named, "every owned monster's name decodes to printable ASCII from the game's text bank");
    for (int32_t i = 0; i < count && i < kShown; ++i)
        std::printf("[selftest] cheats: monster #%d (card %d) is \"%s\", level %d\n", monsters[i].id, monsters[i].card,
                    monsters[i].name, monsters[i].level);
    CheatMarshalRow marshals[kMarshalRowsMax];
    const int32_t marshal_count = cheats_marshal_rows(marshals, kMarshalRowsMax);
    // The count is tested before the name, so marshals[0], which has no initial value, is not read
    // when the list came back empty.
    if (!r.check(marshal_count >= 1 && marshal_count <= 10 && printable(marshals[0].name),
                 "the marshal list has the ten teams' marshals with names"))
        r.detail("%d marshal row(s)", marshal_count);
    // The line printed below reads the first row, which must have been filled.
    if (marshal_count <= 0) return;
    std::printf("[selftest] cheats: team 0's marshal #%d is \"%s\", level %d\n", marshals[0].marshal, marshals[0].name,
                marshals[0].level);
}

void battle_switches(SelftestReporter& r) {
    cheats_set_enabled(1);
    CheatCounters before{};
    // The counters are compared by difference, so hook calls made before this point do not matter.
    cheats_run_counters(&before);
    r.check(cheat_invincible() == 0 && cheat_one_hit() == 0, "the battle switches are off until they are turned on");
    r.check(cheat_battle_hp_hook(player_entry(), 0, 100, 40) == 40 && cheat_battle_hp_hook(enemy_entry(), 0, 100, 40) == 40,
            "master on, switches off: the hook changes nothing");
    cheat_set_invincible(1);
    r.check(cheat_invincible() == 1, "invincible on");
    // Kind 0 is a hit, 1 damage over time and 2 points that a skill takes from its own side. With
    // invincible on, each row must give back the old value, 100, and so counts as one undone loss.
    const struct {
        const void* entry;
        int32_t kind, from, to, expected;
        const char* text;
    } invincible[] = {
        {player_entry(), 0, 100, 40, 100, "invincible: a hit on my monster leaves its 100 points"},
        {player_entry(), 0, 100, 0, 100, "invincible: a hit that would defeat it leaves its points too"},
        {player_entry(), 1, 100, 90, 100, "invincible: damage over time as well"},
        {player_entry(), 2, 100, 50, 100, "invincible: points a skill takes from my own monsters as well"},
    };
    for (const auto& c : invincible)
        r.check(cheat_battle_hp_hook(c.entry, c.kind, c.from, c.to) == c.expected, c.text);
    r.check(cheat_battle_hp_hook(player_entry(), 0, 100, 100) == 100 &&
                cheat_battle_hp_hook(player_entry(), 0, 100, 150) == 150,
            "invincible: no loss and gains pass through");
    r.check(cheat_battle_hp_hook(enemy_entry(), 0, 100, 40) == 40,
            "invincible: a hit on an enemy monster is not touched");
    // A monster on the stack has an address outside both battle sides, so the hook must pass 40
    // through even though invincible is on.
    BattleMonster stray{};
    r.check(cheat_battle_hp_hook(&stray, 0, 100, 40) == 40, "a BattleMonster that is not in the battle state is not touched");
    cheat_set_invincible(0);
    cheat_set_one_hit(1);
    r.check(cheat_one_hit() == 1, "one-hit on");
    // Only kind 0 against a living enemy is turned into 0. The second row goes from 100 to 100 and
    // still ends at 0, and the fifth starts at 0, so it has no defeat left to count. The last row
    // runs with invincible off.
    const struct {
        const void* entry;
        int32_t kind, from, to, expected;
        const char* text;
    } one_hit[] = {
        {enemy_entry(), 0, 100, 40, 0, "one-hit: a hit on an enemy monster leaves it with 0"},
        {enemy_entry(), 0, 100, 100, 0, "one-hit: even a hit that did no damage defeats it"},
        {enemy_entry(), 1, 100, 90, 90, "one-hit: damage over time is not a hit"},
        {enemy_entry(), 2, 100, 50, 50, "one-hit: points an enemy skill takes from its own monsters are not a hit"},
        {enemy_entry(), 0, 0, 0, 0, "one-hit: an enemy monster that is already defeated stays 0"},
        {player_entry(), 0, 100, 40, 40, "one-hit alone: my monsters lose points as usual"},
    };
    for (const auto& c : one_hit) r.check(cheat_battle_hp_hook(c.entry, c.kind, c.from, c.to) == c.expected, c.text);
    cheat_set_invincible(1);
    r.check(cheat_battle_hp_hook(player_entry(), 0, 100, 40) == 100 && cheat_battle_hp_hook(enemy_entry(), 0, 100, 40) == 0,
            "both on: my side is safe and the enemy falls to one hit");
    CheatCounters after{};
    cheats_run_counters(&after);
    // The five undone losses are the four rows of the first table and the player's hit with both
    // switches on. The three defeats are the first two rows of the second table and the enemy's
    // hit with both on. Another hook call that undoes a loss or defeats an enemy has to be added
    // to these totals.
    const uint64_t undone = after.hit_point_losses_undone - before.hit_point_losses_undone;
    const uint64_t defeats = after.first_hit_defeats - before.first_hit_defeats;
    if (!r.check(undone == 5 && defeats == 3, "the counters: 5 losses undone, 3 enemies defeated by a first hit"))
        r.detail("%llu undone, %llu defeated", static_cast<unsigned long long>(undone),
                 static_cast<unsigned long long>(defeats));
    cheats_set_enabled(0);
    r.check(cheat_invincible() == 0 && cheat_one_hit() == 0 && cheat_battle_hp_hook(enemy_entry(), 0, 100, 40) == 40,
            "the master switch off turns both off for good (they are off again when it is turned back on)");
    // Turning the master switch on again must not bring back the two switches, both of which were
    // on when it went off.
    cheats_set_enabled(1);
    r.check(cheat_invincible() == 0 && cheat_one_hit() == 0, "... a switch is not remembered across the master switch");
    cheats_set_enabled(0);
}

void text_commands(SelftestReporter& r) {
    Team t{};
    if (!r.check(new_game(&t), "script ops: a new game could be set up")) return;
    scene(kSceneHub);
    cheats_set_enabled(0);
    char message[kMessageBytes];
    // Answers whether the command was understood, not whether it changed something: with cheats
    // off, gold_set gives 0 and the gold stays 1000.
    auto run = [&](const char* text) { return cheat_command_run(text, message, sizeof message); };
    r.check(run("gold_set:1234") == 0 && save_get_gold() == 1000, "script: gold_set with the master switch off changes nothing");
    r.check(run("on") == 0 && cheats_enabled() == 1, "script: on");
    r.check(run("gold_set:1234") == 0 && save_get_gold() == 1234, "script: gold_set:1234");
    r.check(run("gold_add:66") == 0 && save_get_gold() == 1300, "script: gold_add:66");
    char command[40];
    // The id is only known at run time, so the text is built here; for id 12 it reads
    // monster:12:40. The longest int still fits in the 40 bytes.
    std::snprintf(command, sizeof command, "monster:%d:40", t.m[0]);
    r.check(run(command) == 0 && level_of(t.m[0]) == 40 && level_of(t.m[1]) == kStartLevel,
            "script: monster:ID:40 raises that monster only");
    // O, an owned monster outside team 0, is what tells "teams" from "all": without one
    // these checks cannot hold.
    const bool o = t.outside >= 0;
    // Each level asked for is higher than the last one for the same monsters, 40, 50 and then 60,
    // because a raise never lowers a level. Testing o first also keeps the -1 of a missing monster
    // away from the roster.
    r.check(run("monsters:teams:50") == 0 && level_of(t.m[0]) == 50 && level_of(t.m[1]) == 50 &&
                level_of(t.m[2]) == 50 && o && level_of(t.outside) == kStartLevel,
            "script: monsters:teams:50 raises the team's monsters and not the others");
    r.check(run("monsters:all:60") == 0 && o && level_of(t.outside) == 60 && marshal_level(0) == kStartLevel,
            "script: monsters:all:60 raises every monster and leaves the marshals alone");
    // The marshals follow the same rising order, 45 and then 55, so the second command still has
    // marshal 0 to raise.
    r.check(run("marshal:0:45") == 0 && marshal_level(0) == 45 && marshal_level(1) == kStartLevel && o &&
                level_of(t.outside) == 60,
            "script: marshal:0:45 raises team 0's marshal only");
    r.check(run("marshals:all:55") == 0 && marshal_level(0) == 55 && marshal_level(1) == 55,
            "script: marshals:all:55 raises every marshal");
    r.check(run("invincible:1") == 0 && cheat_invincible() == 1 && cheat_one_hit() == 0, "script: invincible:1");
    r.check(run("onehit:1") == 0 && cheat_one_hit() == 1, "script: onehit:1");
    r.check(run("onehit:0") == 0 && cheat_one_hit() == 0 && cheat_invincible() == 1, "script: onehit:0");
    // Invincible is still on at this point, so the check also shows that the command clears the
    // battle switches.
    r.check(run("off") == 0 && cheats_enabled() == 0 && cheat_invincible() == 0, "script: off");
    r.check(run("frobnicate:1") == -1 && std::strstr(message, "unknown cheat"),
            "script: an unknown op is refused with a message");
    r.check(menu_script_parse("3:cheat=gold_set:5,9:cheat=on,12:cheat=monsters:all:99", message, sizeof message) == 0,
            "--menu-script accepts cheat=... items");
    // The bad op has to be found while the text is parsed; no frame is run here that could carry
    // it out.
    r.check(menu_script_parse("3:cheat=nonsense", message, sizeof message) == -1 && std::strstr(message, "unknown cheat"),
            "--menu-script refuses an unknown cheat op when it is read");
    menu_script_parse("", message, sizeof message);
}

}  // namespace

int selftest_cheats() {
    SelftestReporter r;
    Snapshot snapshot;
    // Taken before the new game overwrites the save context, and put back on the early return
    // below as well as at the end.
    take(snapshot);
    cheats_set_enabled(0);
    Team team{};
    if (!new_game(&team)) {
        r.check(false, "setup: a new game with three owned monsters");
        put_back(snapshot);
        return r.failures();
    }
    // The order matters: master_off and gold count on the 1000 gold of the new game, and
    // monster_levels needs its monsters still at level 5. Raising monsters leaves the marshals
    // alone, so marshal_levels also finds them at level 5.
    master_off(r);
    gold(r);
    monster_levels(r, team);
    marshal_levels(r);
    lists(r);
    battle_switches(r);
    text_commands(r);
    put_back(snapshot);
    // Runs after put_back, since that is the call that leaves the master switch off.
    r.check(cheats_enabled() == 0, "the cheats are off again after the test, and the game's data is put back");
    return r.failures();
}
