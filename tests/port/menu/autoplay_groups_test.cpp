// The state line's scene groups: each appears only in its scenes and prints the
// game's state in the order and format the bot reads, here with state set by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/team/team_state.h"
#include "port/core/src/game/title/title_state.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/input/mouse_hit.h"
#include "port/src/menu/autoplay.h"
#include "port/src/menu/autoplay_groups.h"

namespace {

// Writes the scene byte into the global game state and returns the state line for frame 7, which
// is why the heads below begin with "f=7". The scene is narrowed to its byte, as the game keeps
// it, and stays set after the call. Whatever else a group prints must be set before calling, since
// the line reads the live globals.
std::string state_line_in(int32_t scene) {
    game_state().scene_cur = static_cast<uint8_t>(scene);
    // Static keeps the large buffer off the stack. Every call overwrites it, so the text is copied
    // out into the returned string and two lines can be held side by side.
    static char line[kAutoplayStateBytes];
    autoplay_state_line(7, line, sizeof line);
    return line;
}

// The value of group `key` (its text up to the next blank), or "absent".
std::string group(const std::string& line, const std::string& key) {
    // The blank before the key and the "=" after it make the match exact: "hub" does not find
    // "hubopt=", and "map" does not find a longer key that ends in it.
    size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "absent";
    // Skips the blank, the key and the "=". For " map=1,13 " that is five characters, which lands
    // on the "1".
    at += key.size() + 2;
    // A group with nothing after its "=" gives an empty string, which is a different answer from
    // "absent": the prompts and marks checks rely on that.
    return line.substr(at, line.find_first_of(" \n", at) - at);
}

// Gives a test fresh configuration, title state and team state. The game state, hub, script,
// battle and mouse globals are not reset here, so a test that changes those sets what it reads and
// puts back what could disturb a later one.
class AutoplayGroups : public ::testing::Test {
protected:
    void SetUp() override {
        game_config_init();
        title_state() = TitleState{};
        team_state() = TeamState{};
    }
    // Runs again after the test because a test may change the configuration, as the debug menu's
    // check does with kConfigTitle.
    void TearDown() override { game_config_init(); }
};

TEST_F(AutoplayGroups, EachSceneShowsItsOwnGroups) {
    // A row names one group that must show and three that must not. A scene with several groups of
    // its own takes several rows, so the title and the hub come up more than once.
    const struct {
        int32_t scene;
        const char* present;
        const char* absent[3];
    } cases[] = {
        {kSceneTitle, "save", {"hub", "cardmenu", "bat"}},
        {kSceneTitle, "title", {"dbg", "grid", "map"}},
        {kSceneHub, "save", {"title", "cardmenu", "bat"}},
        {kSceneHub, "hub", {"title", "dbg", "map"}},
        {kSceneHub, "hubopt", {"grid", "fmon", "jump"}},
        {kSceneTeam, "cardmenu", {"save", "hub", "title"}},
        {kSceneChallenge, "grid", {"save", "hub", "dbg"}},
        {kSceneDebugMenu, "dbg", {"save", "title", "cardmenu"}},
        {kSceneBattle, "bat", {"save", "cardmenu", "dbg"}},
        {kSceneTitle, "stk", {"bat", "bid", "binfo"}},
    };
    for (const auto& c : cases) {
        // The debug menu has no byte of its own in the line: it is seen as kSceneNone, so its row
        // is asked for under that value while the failure text still names the row's scene.
        const std::string line = state_line_in(c.scene == kSceneDebugMenu ? kSceneNone : c.scene);
        EXPECT_NE(group(line, c.present), "absent") << c.scene << ": " << line;
        for (const char* key : c.absent) EXPECT_EQ(group(line, key), "absent") << c.scene << " " << key << ": " << line;
        EXPECT_EQ(line.back(), '\n');
    }
}

// The line's head: the scene machine's two fade bytes are the change phase and the
// loading text's fade, never its flags byte, and "started" is bit 0 of the second flags.
TEST_F(AutoplayGroups, TheHeadPrintsTheSceneMachinesFadeBytes) {
    GameState& game = game_state();
    game.scene_depth = 2;
    game.change_phase = 2;
    game.loading_alpha = 0;
    // Several flag bits are set while the expected fade is 2/0, so a line that printed the flags
    // byte in either place of the fade would fail here.
    game.flags = kGameLoadingText | kGameWindowTexturesReady | kGameFrameLock;
    game.flags2 = kGameFirstChangeDone;
    std::string line = state_line_in(kSceneMap);
    // rfind with position 0 can match only at the start of the string, so this is a prefix test:
    // the text after "started=" and its blank is left open.
    EXPECT_EQ(line.rfind("@S f=7 scene=6 stack=2 fade=2/0 started=1 ", 0), 0u) << line;
    game.change_phase = 1;
    game.loading_alpha = 120;
    game.flags2 = 0;
    line = state_line_in(kSceneMap);
    EXPECT_EQ(line.rfind("@S f=7 scene=6 stack=2 fade=1/120 started=0 ", 0), 0u) << line;
    // The fixture does not reset the game state, so the flags, the change phase and the loading
    // fade go back to zero by hand for the tests after this one.
    game.flags = 0;
    game.change_phase = 0;
    game.loading_alpha = 0;
}

// The scene is the game's scene byte as it stands: a change under way and the debug
// menu read as 254 and 255, as the bot's table of scenes has them.
TEST_F(AutoplayGroups, TheHeadPrintsTheScenesByteAsTheGameHoldsIt) {
    const struct {
        uint8_t scene;
        const char* head;
    } cases[] = {
        {kSceneChangePending, "@S f=7 scene=254 "}, {kSceneNone, "@S f=7 scene=255 "}, {kSceneMap, "@S f=7 scene=6 "},
    };
    for (const auto& c : cases) {
        const std::string line = state_line_in(c.scene);
        EXPECT_EQ(line.rfind(c.head, 0), 0u) << line;
    }
}

TEST_F(AutoplayGroups, TitleHubAndDebugValues) {
    TitleState& t = title_state();
    t.state = static_cast<uint8_t>(TitleStep::main_menu);
    t.main_alpha = 128;
    t.level_alpha = 5;
    // The values run from the step, printed as 4, through the main menu's alpha 128 to the level
    // menu's alpha 5. The two zeros between them are fields left as the fixture cleared them.
    EXPECT_EQ(group(state_line_in(kSceneTitle), "title"), "4,128,0,0,5");

    HubState& h = hub_get_state();
    h.host.state = kHubOptions;
    h.host.flags = kHubStartMission;
    h.options.row = 3;
    // The hub group mixes two sources: the hub's host state and the script context that the map
    // and hub share. The script's wait, mode and pc get different numbers so that a swapped pair
    // shows: the expected text ends with the pc 40 and then the wait 9.
    ScriptCtx* script = map_get_script_ctx();
    script->wait = 9;
    script->mode = 2;
    script->pc = 40;
    const std::string hub = state_line_in(kSceneHub);
    EXPECT_EQ(group(hub, "hub"), "2,1,2,40,9");
    // Only the leading options row is fixed here; the values after it are not set by this test and
    // so are not compared.
    EXPECT_EQ(group(hub, "hubopt").substr(0, 2), "3,");

    game_config_set(kConfigTitle, 1);
    game_state().scene_step = 3;
    // The debug group is read under kSceneNone. Its first value is the scene step 3, and 17 commas
    // mean 18 values, which catches a field added or dropped without tying the test to their
    // contents.
    const std::string dbg = group(state_line_in(kSceneNone), "dbg");
    EXPECT_EQ(dbg.substr(0, 4), "3,0,");
    EXPECT_EQ(std::count(dbg.begin(), dbg.end(), ','), 17) << dbg;
}

TEST_F(AutoplayGroups, ArmyScreenCursorGridAndFormation) {
    TeamState& t = team_state();
    t.page = 1;
    t.mode = kTeamMonsterList;
    t.prev_mode = kTeamFormation;
    t.slot_cursor = 2;
    t.team_cursor = 0;
    t.side = 0;
    // The cursor's entry is (list_top + list_row) * 3 + list_col, here (0 + 1) * 3 + 1 = 4. Entry
    // 4 of the ids below is 190, so the grid group reads "6,190,4": count, id, entry.
    t.list_col = 1;
    t.list_row = 1;
    t.list_top = 0;
    t.flags = kTeamChallenge;
    t.list_count = 6;
    uint16_t* list = team_monster_list();
    const uint16_t ids[] = {3, 9, 12, 40, 190, 200};
    for (int i = 0; i < 6; ++i) list[i] = ids[i];
    Formation* f = formation_get(0, 0);
    // Stops before anything in the formation is changed, so there is nothing to put back when it
    // fails. The checks after the change are EXPECTs, which let the body run on to the restore at
    // its end.
    ASSERT_NE(f, nullptr);
    const Formation kept = *f;
    f->monster[0] = 3;
    f->monster[1] = 9;
    // An empty place holds 0xFFFF and is printed unsigned, as 65535 and not as -1.
    f->monster[2] = 0xFFFF;
    // One line serves all the checks below. The 26 characters compared for cardmenu hold only
    // while the page before and the sort key are single digits.
    const std::string line = state_line_in(kSceneTeam);
    // The page shown leads, then the page before it; the record's fourth byte after the sort key.
    EXPECT_EQ(group(line, "cardmenu").substr(0, 26),
              "4," + std::to_string(kTeamFormation) + ",2,0,1,1,0,0,0,0,1," + std::to_string(t.sort_keys[0]) + ",1,")
        << line;
    EXPECT_EQ(group(line, "grid"), "6,190,4");
    EXPECT_EQ(group(line, "fmon"), "3,9,65535");
    EXPECT_EQ(group(line, "jump"), "absent");

    // Row 5 makes the entry 5 * 3 + 1 = 16, past the list's six. Both the id and the entry then
    // read -1, while the count stays 6.
    t.list_row = 5;  // off the list
    list[4] = list[5] = 1;
    EXPECT_EQ(group(state_line_in(kSceneTeam), "grid"), "6,-1,-1");
    *f = kept;
}

TEST_F(AutoplayGroups, BattleMonstersCameraAndTheActingMonster) {
    BattleState& b = battle_state();
    // Both sides and the battle state are kept whole, because the fixture does not cover them and
    // the test points a global record at a local variable.
    const BattleState kept_state = b;
    BattleSide& player = battle_side(0);
    const BattleSide kept_side = player, kept_enemy = battle_side(1);
    // Clears every monster pointer on both sides first, so that a slot prints "-" unless this test
    // fills it.
    for (int side = 0; side < 2; ++side)
        for (BattleMonster& m : battle_side(side).mon) m.unit_mon = nullptr;
    BattleUnitMonster unit{};
    unit.id = 5;
    unit.stats.hp = 100;
    unit.stats.hp_now = 40;
    // With skill 255 in its cards the acting monster's bsk group reads "-1,-1,-1" further down.
    for (CardSlot& c : unit.stats.card) c.skill = 255;
    // The side now points at a local of this test. The pointer must be gone before the function
    // returns, which the copy back of kept_side at the end sees to.
    player.mon[1].unit_mon = &unit;
    player.mon[1].energy = 3;
    b.cam_pos = 1;
    b.cam_sub = 2;
    // The distance sits at the indices given by cam_pos 1 and cam_sub 2, so a line that read
    // another cell of the table would not print the 12.50 that ends the bcam group.
    b.cam_dist[1][2] = 12.5f;
    b.acting = 0;
    b.phase = 125;
    b.mon = 2;  // the information screen shows the third monster
    b.info_row = 1;
    std::string line = state_line_in(kSceneBattle);
    const std::string bat = group(line, "bat");
    EXPECT_EQ(bat.substr(0, 4), "125,") << bat;
    EXPECT_EQ(std::count(bat.begin(), bat.end(), ','), 9) << bat;
    EXPECT_EQ(bat.substr(bat.size() - 2), ",1") << "the info row is last";
    // Walks past five commas, each time landing on the character after one, so the position ends
    // on the sixth value. That value is b.mon, the index 2 of the monster on the information
    // screen.
    size_t sixth = 0;
    for (int i = 0; i < 5; ++i) sixth = bat.find(',', sixth) + 1;
    EXPECT_EQ(bat.substr(sixth, 2), "2,") << "the info monster is the sixth value: " << bat;
    // Six entries cover both sides, the player's first, and the filled slot 1 is the second. The
    // bid entry is id and full HP, 5:100, while bhp shows the HP left, 40.
    EXPECT_EQ(group(line, "bid"), "-,5:100,-,-,-,-");
    EXPECT_EQ(group(line, "bhp"), "-,40,-,-,-,-");
    EXPECT_EQ(group(line, "ben"), "-,3,-,-,-,-");
    EXPECT_EQ(group(line, "bcam"), "1,2,0,0,12.50");
    const std::string binfo = group(line, "binfo");
    EXPECT_EQ(std::count(binfo.begin(), binfo.end(), ','), 3) << line;
    // No bit is set in the acting mask yet, so neither group about the acting monster may appear.
    EXPECT_EQ(group(line, "bact"), "absent");
    EXPECT_EQ(group(line, "bsk"), "absent");

    b.acting = battle_mask_bit(1, 0);  // the enemy acts: not the player's monster
    EXPECT_EQ(group(state_line_in(kSceneBattle), "bact"), "absent");
    // The mask now names the player's slot 1. The bact group starts with that slot's index and
    // ends with the sa value 7 followed by a zero.
    b.acting = battle_mask_bit(0, 1);
    player.mon[1].sa = 7;
    line = state_line_in(kSceneBattle);
    const std::string act = group(line, "bact");
    EXPECT_EQ(act.substr(0, 2), "1,") << act;
    EXPECT_EQ(act.substr(act.size() - 4), ",7,0") << act;
    EXPECT_EQ(group(line, "bsk"), "-1,-1,-1");
    // The battle state is still filled in, so the group's absence comes from the scene alone.
    EXPECT_EQ(group(state_line_in(kSceneMap), "bat"), "absent");
    // Puts back the battle state and both sides, which also removes the pointer to the local unit.
    b = kept_state;
    player = kept_side;
    battle_side(1) = kept_enemy;
}

// Saves the map's units, bases and state and clears them for a test.
class AutoplayMapGroups : public AutoplayGroups {
protected:
    void SetUp() override {
        AutoplayGroups::SetUp();
        // The copy must come before the fill further down, or the cleared records would be kept in
        // place of the real ones.
        std::copy(map_units(), map_units() + kMapRecords, kept_units_);
        // The comma operator puts both steps into the loop's single statement and runs them left
        // to right: the base is saved, then cleared.
        for (int32_t b = 0; b < kMapBases; ++b) kept_bases_[b] = *map_base_get(b), *map_base_get(b) = MapBase{};
        kept_state_ = map_get_state();
        std::fill(map_units(), map_units() + kMapRecords, MapUnit{});
        map_get_state() = MapState{};
    }
    // gtest runs this even after a failed ASSERT in the test body, so the map tests can stop early
    // without leaving their records behind. It also drops pointers to a test's locals that were
    // stored in the units.
    void TearDown() override {
        std::copy(kept_units_, kept_units_ + kMapRecords, map_units());
        for (int32_t b = 0; b < kMapBases; ++b) *map_base_get(b) = kept_bases_[b];
        map_get_state() = kept_state_;
        AutoplayGroups::TearDown();
    }
    MapUnit kept_units_[kMapRecords];
    MapBase kept_bases_[kMapBases];
    MapState kept_state_;
};

TEST_F(AutoplayMapGroups, GroupsComeInTheirOrder) {
    const std::string line = state_line_in(kSceneMap);
    const char* keys[] = {"stk", "map", "day", "left", "mflags", "mgold", "hover", "sel", "ptr", "dest", "menu",
                          "selq", "popup", "mwin", "minfo", "mlist", "manch", "mpanel", "nodes", "units", "mask",
                          "script", "stage", "arena", "uy0", "uy1", "u0", "u1", "um0", "um1", "mmon", "nfac",
                          "urad0", "urad1", "usp0", "gar", "ut0", "hp0", "hp1", "hpm0", "pscr", "cam", "us0", "us1",
                          "ns", "nodeown", "nodepos", "prompts", "marks"};
    // Starts at 0, which no key can share because the line begins with "@S".
    size_t last = 0;
    for (const char* key : keys) {
        const size_t at = line.find(std::string(" ") + key + "=");
        // An ASSERT, since a missing key gives npos, the largest position: it would pass the order
        // check and make every key after it fail.
        ASSERT_NE(at, std::string::npos) << key << ": " << line;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    // Nothing stands on the cleared map, so the optional groups for units in walls and for camf
    // are left out, while the others above print even when empty.
    EXPECT_EQ(group(line, "uwall"), "absent");
    EXPECT_EQ(group(line, "camf"), "absent");
    // Eight units to a side, and with no battle unit attached each one prints "-".
    EXPECT_EQ(group(line, "hp0"), "-,-,-,-,-,-,-,-");
}

TEST_F(AutoplayMapGroups, ModeClockPointerAndWindows) {
    MapState& m = map_get_state();
    m.mode = kMapModeList;
    m.phase = 13;
    m.clock[0] = 2;
    m.clock[1] = 14;
    m.time_limit = 900;
    m.flags = kMapNight;
    m.gold = -5;
    m.hover_kind = 1;
    m.hover_index = 6;
    m.hover_count = 2;
    m.engage_unit = 3;
    m.engage_target = 4;
    // kMapNone is printed as the number it is, so "sel" ends in 255 for no base.
    m.engage_base = kMapNone;
    // Only x and z are printed. 12.25 lies exactly between two one-decimal values and the
    // formatting rounds such a tie to the even digit, giving 12.2 and not 12.3.
    m.dest = {12.25f, 0, -7.5f};
    m.unit_count[0] = 3;
    m.unit_count[1] = 5;
    MapPointer& p = map_get_pointer();
    // The pointer and the unit information live outside MapState, so the fixture does not save
    // them and this test keeps its own copies.
    const MapPointer kept_pointer = p;
    p.ptr = {100.0f, 0, 200.0f};
    UnitInfo& info = map_unit_info();
    const UnitInfo kept_info = info;
    info.monster = 1;
    info.row = 2;
    info.target = 0;
    const std::string line = state_line_in(kSceneMap);
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"map", "1,13"},
        {"day", "2,14,0,0"},
        {"left", "900"},
        {"mgold", "-5"},
        {"hover", "1.6.2"},
        {"sel", "3,4,255"},
        {"ptr", "100.0,200.0"},
        {"dest", "12.2,-7.5"},
        {"minfo", "1,2,0"},
        {"units", "3,5"},
    };
    for (const auto& c : cases) EXPECT_EQ(group(line, c.key), c.value) << c.key;
    EXPECT_EQ(group(line, "mflags").substr(0, 7), "100000,");
    p = kept_pointer;
    info = kept_info;
}

TEST_F(AutoplayMapGroups, UnitsAndBases) {
    MapUnit& u = *map_unit(0, 2);
    // The two flags together print as 3. An entry of u0 is flags, x, z and ai_state, so this unit
    // reads "3:10.5:-20.0:4"; its height goes to uy0 instead.
    u.flags = kUnitOnMap | kUnitMoving;
    u.pos = {10.5f, 3.0f, -20.0f};
    u.ai_state = 4;
    u.ai_kind = 7;
    // Being on the map and on impassable terrain puts the unit into uwall as side and index,
    // "0.2".
    u.terrain = kTerrainImpassable;
    u.radius = 12.4f;
    BattleUnit unit{};
    // Only the first and third monsters get HP. The second stays 0 and still takes its place, so
    // the unit reads "30:0:8"; the full HP of 50 does not show there.
    unit.monster[0].stats.hp_now = 30;
    unit.monster[0].stats.hp = 50;
    unit.monster[2].stats.hp_now = 8;
    map_unit(1, 0)->unit = &unit;
    map_unit(1, 0)->terrain = kTerrainImpassable;  // not on the map: no wall
    // This count sets how many bases are listed: nodes reads 2, and nodeown, nodepos and nfac have
    // two entries.
    map_get_state().unit_count[2] = 2;
    MapBase& base = *map_base_get(0);
    base.kind = 1;
    base.owner = 1;
    base.garrison_count = 2;
    base.garrison[0] = 3;
    base.garrison[1] = 5;
    base.facility[0] = 1;
    base.facility[1] = 6;
    base.pos = {-100.0f, 0, 64.25f};
    // A base of kind kMapNone shows -1 in nodeown, so the second base reads as having no owner.
    map_base_get(1)->kind = kMapNone;
    const std::string line = state_line_in(kSceneMap);
    EXPECT_EQ(group(line, "u0"), "0:0.0:0.0:0,0:0.0:0.0:0,3:10.5:-20.0:4,0:0.0:0.0:0,0:0.0:0.0:0,0:0.0:0.0:0,"
                                 "0:0.0:0.0:0,0:0.0:0.0:0");
    EXPECT_EQ(group(line, "uy0").substr(0, 12), "0.0,0.0,3.0,");
    EXPECT_EQ(group(line, "uwall"), "0.2");
    EXPECT_EQ(group(line, "um0"), "0,0,7,0,0,0,0,0");
    EXPECT_EQ(group(line, "urad0"), "0,0,12,0,0,0,0,0");
    EXPECT_EQ(group(line, "hp1"), "30:0:8,-,-,-,-,-,-,-");
    EXPECT_EQ(group(line, "gar"), "3.5,");
    EXPECT_EQ(group(line, "nfac"), "1.6,0.0");
    EXPECT_EQ(group(line, "nodeown"), "1,-1");
    EXPECT_EQ(group(line, "nodepos"), "-100.0:64.2,0.0:0.0");
    EXPECT_EQ(group(line, "nodes"), "2");
}

TEST_F(AutoplayMapGroups, TerrainDigitsRowByRowInZ) {
    MapTerrain& terrain = *map_get_terrain_file();
    // The terrain is one shared table outside the map fixture's care, so it is kept here and put
    // back at the end.
    const MapTerrain kept = terrain;
    terrain = MapTerrain{};
    terrain.cells[1 * kMapGridCells + 2] = 0xAB;  // row 1 in z, column 2 in x
    // 99 is 0x63, so the last cell checks both the end of the text and that the digits are
    // hexadecimal.
    terrain.cells[kMapGridCells * kMapGridCells - 1] = 99;
    static char digits[kAutoplayTerrainBytes];
    autoplay_terrain_digits(digits, sizeof digits);
    const std::string d = digits;
    ASSERT_EQ(d.size(), 16200u);
    // A cell takes two digits, so its text starts at twice its index. The whole text is 16200
    // digits for 8100 cells.
    EXPECT_EQ(d.substr((1 * kMapGridCells + 2) * 2, 2), "ab");
    EXPECT_EQ(d.substr(d.size() - 2), "63");
    // The two filled cells, "ab" and "63", have no zero among their four digits; every other digit
    // must be 0.
    EXPECT_EQ(std::count(d.begin(), d.end(), '0'), 16200 - 4);

    // The command answers with digits only on the map; in the hub it says "none". The two calls
    // also differ in case, which must not matter.
    game_state().scene_cur = kSceneMap;
    testing::internal::CaptureStdout();
    autoplay_command("TERRAIN\n");
    const std::string map_reply = testing::internal::GetCapturedStdout();
    game_state().scene_cur = kSceneHub;
    testing::internal::CaptureStdout();
    autoplay_command("terrain\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "@T none\n");
    EXPECT_EQ(map_reply, "@T " + d + "\n");
    terrain = kept;
}

TEST_F(AutoplayGroups, PromptsAndMarksOfTheFrameBeingDrawn) {
    mouse_hit_reset();
    std::string line = state_line_in(kSceneBattle);
    // The groups are still printed with nothing recorded, so the value is empty and not "absent".
    EXPECT_EQ(group(line, "prompts"), "");
    EXPECT_EQ(group(line, "marks"), "");
    mouse_hit_add_row(0, 0, 0, 40, 400, 120, 1, 1, 128);
    mouse_hit_add_row(0, 0, 1, 40, 432, 80, 10, 0, 64);
    mouse_hit_add_battle_unit(0, 1, 10, -20);
    line = state_line_in(kSceneBattle);
    const std::string prompts = group(line, "prompts");
    // Compares the start of the first row only; the single comma below then shows that the second
    // row was listed too.
    EXPECT_EQ(prompts.substr(0, 15), "1:40:400:120:12") << prompts;
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), ','), 1) << prompts;
    // The unit's 10 and -20 are offsets from the point 320,240, which gives 330 and 220.
    EXPECT_EQ(group(line, "marks"), "0:1:330:220:4");
    // The recorded rows are global, so they are cleared for the tests that follow.
    mouse_hit_reset();
}

TEST_F(AutoplayGroups, CheatTwoFollowsTheMasterSwitchAndItsCounters) {
    cheats_set_enabled(1);
    // The line is taken while the switch is on, and the switch goes off again before the checks,
    // so a failing one cannot leave the cheats enabled.
    const std::string on = group(state_line_in(kSceneBattle), "cheat2");
    cheats_set_enabled(0);
    EXPECT_EQ(std::count(on.begin(), on.end(), ','), 13) << on;
    EXPECT_EQ(on.substr(0, 6), "0,1,1,") << on;  // clock free, speed and my damage x1
    // The master switch is off here. A counter that has been raised must keep the group in the
    // line.
    cheats_count(kCheatCountClockHeld, 2);
    EXPECT_NE(group(state_line_in(kSceneBattle), "cheat2"), "absent");
}

}  // namespace
