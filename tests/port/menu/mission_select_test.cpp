// Mission select's request texts (mission codes, their options and the battle form)
// and its queue.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/data/game_tables.h"
#include "port/src/menu/menu_frame.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/menu/cheat_actions.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/mission_select.h"
#include "tests/support/arena_fixture.h"

namespace {

// Feeds request texts to mission select's two readers and checks the fields they fill or the exact
// refusal sentence, then drives the queue through its pending flags and its last message. The
// reader tests fill a local request, while the queue and cheat command tests act on state shared
// by the whole program: the queued requests, the cheats switch and the current scene. The fixture
// gives each test known mission counts, and the tests that queue something cancel it before they
// end.
class MissionSelect : public ::testing::Test {
protected:
    // The counts decide which codes exist: with 22, 21 and 10 the last ones are a22, v21 and l10,
    // so v22 and l11 fall just past the end. The old counts must be saved before they are
    // overwritten.
    void SetUp() override {
        for (int s = 0; s < 3; ++s) saved_[s] = game_mission_counts[s];
        game_mission_counts[0] = 22;
        game_mission_counts[1] = 21;
        game_mission_counts[2] = 10;
    }
    // GoogleTest runs this after a failed ASSERT too, so the shared counts are put back either
    // way.
    void TearDown() override {
        for (int s = 0; s < 3; ++s) game_mission_counts[s] = saved_[s];
    }
    uint8_t saved_[3] = {};
};

TEST_F(MissionSelect, MissionCodesAndOptions) {
    MissionRequest r{};
    bool map = false;
    char error[300] = "";
    ASSERT_EQ(missionsel_read_start_mission("a05", &r, &map, error, sizeof error), 1) << error;
    // Texts count missions from 1 and the request from 0: a05 becomes story 0, mission 4.
    EXPECT_EQ(r.story, 0);
    EXPECT_EQ(r.mission, 4);
    // An option left out comes back as -1, which keeps it apart from the 0 that levels=keep gives.
    EXPECT_EQ(r.cleared, -1);
    EXPECT_EQ(r.levels, -1);
    // The STORY:N form counts both numbers from 1, so 2:21 is story 1, mission 20, the last that a
    // count of 21 allows.
    ASSERT_EQ(missionsel_read_start_mission("2:21,levels=keep,rewards=0,cleared=9", &r, &map, error, sizeof error), 1)
        << error;
    EXPECT_EQ(r.story, 1);
    EXPECT_EQ(r.mission, 20);
    EXPECT_EQ(r.levels, 0);
    EXPECT_EQ(r.rewards, 0);
    // The text's cleared=9 is accepted and comes back as 1, which equals 9 & 7.
    EXPECT_EQ(r.cleared, 1);
    // A capital letter and a number without its leading zero name the same mission as a05. The map
    // option comes back through its own pointer, not in the request.
    ASSERT_EQ(missionsel_read_start_mission("A5,map=1", &r, &map, error, sizeof error), 1) << error;
    EXPECT_EQ(r.mission, 4);
    EXPECT_TRUE(map);

    // The sentences are compared whole, so a new option or another mission count changes them here
    // too. A bad code is quoted by itself; after a good code, only the refused option is quoted,
    // whether its name or its value is wrong.
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"v22", "--start-mission: 'v22' is not a mission (a01..a22, v01..v21, l01..l10, or STORY:N with STORY 1..3)"},
        {"l11", "--start-mission: 'l11' is not a mission (a01..a22, v01..v21, l01..l10, or STORY:N with STORY 1..3)"},
        {"a", "--start-mission: 'a' is not a mission (a01..a22, v01..v21, l01..l10, or STORY:N with STORY 1..3)"},
        {"a05,bogus=1",
         "--start-mission: unknown option 'bogus=1' (levels=auto|keep|N, rewards=0|1, cleared=0..7, side=0|1, map=0|1)"},
        {"a05,map=2",
         "--start-mission: unknown option 'map=2' (levels=auto|keep|N, rewards=0|1, cleared=0..7, side=0|1, map=0|1)"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(missionsel_read_start_mission(c.text, &r, &map, error, sizeof error), 0) << c.text;
        EXPECT_STREQ(error, c.error);
    }
}

TEST_F(MissionSelect, Battles) {
    BattleRequest b{};
    char error[300] = "";
    // The arena number is taken as written, while the mission code still counts from 1: v02 gives
    // story 1, mission 1 in the nested army request.
    ASSERT_EQ(missionsel_read_start_battle("3,time=night,mission=v02,levels=keep,enemy=1", &b, error, sizeof error), 1)
        << error;
    EXPECT_EQ(b.arena, 3);
    EXPECT_EQ(b.time_of_day, 2);
    EXPECT_EQ(b.army.story, 1);
    EXPECT_EQ(b.army.mission, 1);
    EXPECT_EQ(b.army.levels, 0);
    EXPECT_EQ(b.enemy_unit, 1);
    // 50 and enemy=8 are each one past their range. A bad time has a sentence of its own, but a
    // bad enemy number is reported as an unknown option.
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"50", "--start-battle: '50' is not an arena number (0..49)"},
        {"x", "--start-battle: 'x' is not an arena number (0..49)"},
        {"3,time=noon", "--start-battle: time 'noon' is not day, evening, night or 0..2"},
        {"3,mission=l11", "--start-battle: 'l11' is not a mission (a01..a22, v01..v21, l01..l10)"},
        {"3,enemy=8",
         "--start-battle: unknown option 'enemy=8' (time=day|evening|night, mission=<m>, levels=auto|keep|N, "
         "enemy=0..7)"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(missionsel_read_start_battle(c.text, &b, error, sizeof error), 0) << c.text;
        EXPECT_STREQ(error, c.error);
    }
}

// A well-formed request is queued only on an arena that can hold a battle; a cancel
// drops it again.
TEST_F(MissionSelect, BattleRequestsQueueOnUsableArenas) {
    char error[300] = "";
    // The text is well formed, so this refusal comes from the arena check. It has to run before
    // the arenas are made usable below.
    EXPECT_EQ(missionsel_parse_start_battle("3,time=night", error, sizeof error), 0);
    EXPECT_STREQ(error,
                 "--start-battle: arena 3 cannot hold a battle: arena 3 would hang the battle: cursor_mask.1 allows no "
                 "position 0 to 9, so the camera's cursor search never ends");
    EXPECT_EQ(missionsel_battle_pending(), 0);

    test_support::make_arenas_usable();
    EXPECT_EQ(missionsel_parse_start_battle("3,time=night", error, sizeof error), 1) << error;
    EXPECT_EQ(missionsel_battle_pending(), 1);
    EXPECT_STREQ(missionsel_message(), "Battle on arena 3 queued: it starts as soon as the title is idle.");
    missionsel_cancel();
    EXPECT_STREQ(missionsel_message(), "Mission select cancelled.");
    EXPECT_EQ(missionsel_battle_pending(), 0);
    // The checks above are EXPECTs, which do not leave the test when they fail, so the arenas are
    // still cleared for later tests.
    test_support::clear_arenas();
}

// A menu request needs the cheats, a command-line one does not; a cancel drops the
// queued mission with the battle.
TEST_F(MissionSelect, MissionRequestsQueue) {
    cheats_set_enabled(0);
    EXPECT_EQ(missionsel_queue(MissionRequest{1, 4, -1, 1, -1, 1}, 0), 0);
    EXPECT_STREQ(missionsel_message(), "Cheats are off: turn on \"Enable cheats\" first.");
    // Story 2 has 10 missions, numbered 0 to 9, so 10 is the first that does not exist. The final
    // 1 marks a command-line request, which gets past the cheats check to this one.
    EXPECT_EQ(missionsel_queue(MissionRequest{2, 10, -1, 1, -1, 1}, 1), 0);
    EXPECT_STREQ(missionsel_message(), "No such mission.");
    EXPECT_EQ(missionsel_pending(), 0);

    char error[300] = "";
    ASSERT_EQ(missionsel_parse_start_mission("v05,map=1", error, sizeof error), 1) << error;
    EXPECT_EQ(missionsel_pending(), 1);
    EXPECT_STREQ(missionsel_message(),
                 "Mission v05 queued: it starts as soon as the title or the world map menu is idle.");
    cheats_set_enabled(1);
    // v05 is still pending here and a second request is taken all the same; the single cancel
    // below leaves nothing pending.
    EXPECT_EQ(missionsel_queue(MissionRequest{0, 0, -1, 1, -1, 1}, 0), 1);
    cheats_set_enabled(0);
    missionsel_cancel();
    EXPECT_EQ(missionsel_pending(), 0);
}

// The story card's text commands go to mission select; a mission needs the cheats.
TEST_F(MissionSelect, StoryCommands) {
    char error[300] = "";
    cheats_set_enabled(0);
    // With 0 as its second argument the command is only checked, so it passes with cheats off.
    // Success is 0 and failure -1 here, unlike the 1 and 0 of the parse functions.
    EXPECT_EQ(cheat_command("mission:a05", 0, error, sizeof error), 0) << "only checked";
    EXPECT_EQ(cheat_command("mission:a05", 1, error, sizeof error), -1);
    EXPECT_STREQ(error, "cheat mission: cheats are off");
    cheats_set_enabled(1);
    EXPECT_EQ(cheat_command("mission:a05,levels=keep", 1, error, sizeof error), 0) << error;
    EXPECT_EQ(missionsel_pending(), 1);
    EXPECT_EQ(cheat_command("mission:a99", 1, error, sizeof error), -1);
    EXPECT_EQ(cheat_command("story_offer:1", 1, error, sizeof error), 0);
    EXPECT_EQ(missionsel_offer_all_heroes(), 1);
    missionsel_set_offer_all_heroes(0);
    game_state().scene_cur = kSceneBattle;
    // The command returns 0 even though the scene rules it out; the refusal shows only in the
    // message.
    EXPECT_EQ(cheat_command("story_cleared:7", 1, error, sizeof error), 0);
    EXPECT_STREQ(missionsel_message(), "Only on the title, the world map or Diro Veza Du.");
    game_state().scene_cur = kSceneTitle;
    // The value holds one bit per story: 5 sets bits 0 and 2, so the message leaves out the middle
    // story.
    EXPECT_EQ(missionsel_set_cleared(5), 1);
    EXPECT_STREQ(missionsel_message(), "Cleared stories set to Azmer Lumo.");
    EXPECT_EQ(missionsel_cleared(), 5);
    game_state().scene_cur = 255;
    missionsel_cancel();
    cheats_set_enabled(0);
}

}  // namespace
