// --start-mission's map=1 on the world map menu: it sets out for the mission's map
// only with an army the hub's own START would let go, with every required team of
// the mission deployed; otherwise Diro Veza Du opens and the menu and the log say why.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/fade_layers.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/mission_select.h"
#include "port/src/menu/mission_select_state.h"
#include "tests/support/saved_tables.h"

namespace {

constexpr int32_t kStory = 0;
constexpr int32_t kModMission = 22;  // the first after Azmer's 22: a mod's new mission
constexpr uint8_t kStage = 7;
constexpr uint16_t kNone = 0xFFFF;
constexpr int32_t kNoSlot = 8;

struct Team {
    int32_t team;
    bool owned;
    int32_t slot;   // deploy slot, kNoSlot for none
    uint16_t monster;  // kNone: a marshal without monsters
};

class MapStart : public ::testing::Test {
protected:
    void SetUp() override {
        tables_.keep(mission_defs);
        tables_.keep(game_mission_counts);
        game_config_init();
        fade_init();
        evt_stop();
        std::memset(static_cast<void*>(&save_ctx()), 0, sizeof(SaveCtx));
        for (int32_t t = 0; t < 10; ++t) {
            marshal_set_owned(0, t, 0);
            marshal_set_slot(0, t, kNoSlot);
            set_formation(t, 57, kNone);
        }
        game_mission_counts[kStory] = kModMission + 1;
        save_set_story(kStory);
        save_set_mission(kModMission);
        mission_defs[kMissionRowStart[kStory] + kModMission] = MissionDef{};
        mission_defs[kMissionRowStart[kStory] + kModMission].stage = kStage;
        mission_defs[kMissionRowStart[kStory] + kModMission].allowed = 0xFFFF;
        hub_get_state() = HubState{};
        // A script whose start block builds no unit (its commands hold), whatever an earlier test left.
        *map_get_script() = MissionScript{};
        *map_get_script_ctx() = ScriptCtx{};
        map_get_script_ctx()->mode = kScriptModeBriefing;
        // The world map menu with the briefing and Diro Veza Du done, as map=1 leaves it.
        save_set_flags(kSaveStoryMission | kSaveBriefingOver);
        game_state().scene_cur = kSceneHub;
        missionsel_state().map_start_active = true;
    }
    void TearDown() override {
        missionsel_state().map_start_active = false;
        missionsel_set_message("%s", "");
        game_config_init();
    }
    static void set_formation(int32_t team, uint8_t marshal, uint16_t monster) {
        Formation& f = *formation_get(0, team);
        f.marshal = marshal;
        f.monster[0] = monster;
        f.monster[1] = f.monster[2] = kNone;
    }
    static void place(const std::vector<Team>& teams, uint16_t required) {
        mission_defs[kMissionRowStart[kStory] + kModMission].required = required;
        for (const Team& t : teams) {
            marshal_set_owned(0, t.team, t.owned ? 1 : 0);
            marshal_set_slot(0, t.team, t.slot);
            set_formation(t.team, static_cast<uint8_t>(t.team + 1), t.monster);
        }
    }
    // One frame of mission select; what it printed.
    static std::string frame() {
        testing::internal::CaptureStdout();
        missionsel_frame();
        return testing::internal::GetCapturedStdout();
    }
    test_support::SavedTables tables_;
};

TEST_F(MapStart, SetsOutOnlyWithAnArmyTheHubWouldLetGo) {
    struct Case {
        const char* what;
        std::vector<Team> teams;
        uint16_t required;
        const char* reason;  // null: the map starts
    };
    const Case cases[] = {
        {"the required team deployed with a monster", {{0, true, 0, 5}}, 1u << 0, nullptr},
        {"no unit deployed: the mission requires none", {{0, true, kNoSlot, 5}}, 0, "no unit is deployed"},
        {"a mod mission's required team the player lacks",
         {{0, true, 0, 5}, {3, false, kNoSlot, 5}},
         (1u << 0) | (1u << 3),
         "the mission's required team 3 is not deployed (its marshal is not owned)"},
        {"its only required team lacking, with another owned: the team is named",
         {{0, true, kNoSlot, 5}, {4, false, kNoSlot, 5}},
         1u << 4,
         "the mission's required team 4 is not deployed (its marshal is not owned)"},
        {"a required team owned but out of the deploy slots, which Diro Veza Du deploys",
         {{0, true, 0, 5}, {2, true, kNoSlot, 5}},
         (1u << 0) | (1u << 2),
         nullptr},
        {"a deployed marshal without monsters", {{1, true, 0, kNone}}, 1u << 1, "a deployed unit has no monsters"},
    };
    for (const Case& c : cases) {
        SetUp();
        place(c.teams, c.required);
        const std::string said = frame();
        const uint32_t flags = hub_get_state().host.flags;
        EXPECT_FALSE(missionsel_state().map_start_active) << c.what << ": map=1 tries once";
        if (c.reason == nullptr) {
            EXPECT_TRUE(flags & kHubStartMission) << c.what;
            EXPECT_FALSE(flags & kHubWantsChallenge) << c.what;
            EXPECT_EQ(said, "[missionsel] map=1: the mission's map starts (stage 7)\n") << c.what;
            continue;
        }
        EXPECT_FALSE(flags & kHubStartMission) << c.what << ": the map must not start";
        EXPECT_TRUE(flags & kHubWantsChallenge) << c.what << ": Diro Veza Du opens instead";
        EXPECT_EQ(std::string(missionsel_message()),
                  "map=1: " + std::string(c.reason) + ": Diro Veza Du opens instead of the map.")
            << c.what;
        EXPECT_EQ(said, "[missionsel] map=1: " + std::string(c.reason) + ", Diro Veza Du opens\n") << c.what;
    }
}

// A mission that allows only teams the player does not own: Diro Veza Du has none to offer,
// so map=1 names the mission's teams as the hub's warning does and stays on the menu.
TEST_F(MapStart, AMissionOfNoOwnedTeamIsToldByItsTeams) {
    // Team 1 is required too: Diro Veza Du could not deploy it, nor any other.
    place({{0, true, kNoSlot, 5}}, 1u << 1);
    mission_defs[kMissionRowStart[kStory] + kModMission].allowed = 1u << 1;
    const std::string said = frame();
    const uint32_t flags = hub_get_state().host.flags;
    EXPECT_FALSE(flags & kHubStartMission);
    EXPECT_FALSE(flags & kHubWantsChallenge) << "Diro Veza Du would offer no team";
    EXPECT_EQ(std::string(missionsel_message()),
              "map=1: no team this mission allows is yours (team 1): no unit can set out, so the map does not start.");
    EXPECT_EQ(said, "[missionsel] map=1: no team this mission allows is yours (team 1): no unit can set out, the map "
                    "does not start\n");
}

// A mission that allows only a team the player does not own, while map=1 deployed the
// team it requires: the hub's Diro Veza Du would leave no unit, so map=1 refuses as the
// hub's START does, naming the mission's teams, and deploys nothing.
TEST_F(MapStart, ARequiredTeamTheMissionDoesNotAllowIsNotDeployed) {
    place({{0, true, 0, 5}}, 1u << 0);
    mission_defs[kMissionRowStart[kStory] + kModMission].allowed = 1u << 1;
    const std::string said = frame();
    EXPECT_FALSE(hub_get_state().host.flags & kHubStartMission) << said;
    EXPECT_EQ(std::string(missionsel_message()),
              "map=1: no team this mission allows is yours (team 1): no unit can set out, so the map does not start.");
    EXPECT_EQ(marshal_get_slot(0, 0), kNoSlot) << "the team the mission does not allow stays out";
    HubWarning why{};
    EXPECT_FALSE(hub_army_ready(&why));
    EXPECT_EQ(why, HubWarning::no_team_allowed) << "the hub's START refuses the same army";
}

// A mission whose map start block builds its required team's unit itself (command 42): the
// team is not missing, and map=1 sets out as the hub's START lets it, with no unit deployed.
TEST_F(MapStart, ARequiredTeamTheStartBlockBuildsIsNotMissing) {
    constexpr uint8_t kPlayerUnit = 42, kTeam = 4;
    place({{0, true, kNoSlot, 5}}, 1u << kTeam);
    MissionScript& script = *map_get_script();
    script.entry_b = uint16_t(script_offset_of(20));
    for (HubCmd& cmd : script.commands) cmd.kind = kCmdBlockEnd;
    HubCmd& build = script.commands[map_get_script_ctx()->pc + 1];
    build = HubCmd{};
    build.op = kPlayerUnit;
    build.arg.b[2] = kTeam;
    frame();
    EXPECT_TRUE(hub_get_state().host.flags & kHubStartMission) << missionsel_message();
    // A start block that builds another team leaves the required one missing.
    SetUp();
    place({{0, true, kNoSlot, 5}}, 1u << kTeam);
    for (HubCmd& cmd : script.commands) cmd.kind = kCmdBlockEnd;
    script.commands[map_get_script_ctx()->pc + 1] = build;
    script.commands[map_get_script_ctx()->pc + 1].arg.b[2] = kTeam + 1;
    frame();
    EXPECT_FALSE(hub_get_state().host.flags & kHubStartMission);
    EXPECT_EQ(std::string(missionsel_message()),
              "map=1: the mission's required team 4 is not deployed (its marshal is not owned): Diro Veza Du opens "
              "instead of the map.");
}

// The map builds its units from the deploy slots: unit records left from an earlier
// army do not make an army of no unit set out.
TEST_F(MapStart, AnOldArmysUnitRecordsDoNotCount) {
    place({{0, true, kNoSlot, 5}}, 0);
    unit_build_from_formation(0, 0, 0, 1);
    HubWarning why{};
    ASSERT_TRUE(hub_army_ready(&why)) << "the fixture's unit record is a ready army on its own";
    frame();
    EXPECT_FALSE(hub_get_state().host.flags & kHubStartMission);
    EXPECT_EQ(std::string(missionsel_message()), "map=1: no unit is deployed: Diro Veza Du opens instead of the map.");
}

}  // namespace
