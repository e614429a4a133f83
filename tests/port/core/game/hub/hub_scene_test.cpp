// The hub's menu and options input, its start of a mission, the briefing
// script's start and the title card's length.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/flow/scene.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/mission/start_block.h"
#include "port/core/src/game/state/fade_layers.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "tests/support/core_pad_buttons.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/game_pad_frames.h"
#include "tests/support/model_fixture.h"
#include "tests/support/saved_tables.h"
#include "tests/support/sbl_heap.h"

namespace {

using test_support::pad_buttons::kA, test_support::pad_buttons::kB, test_support::pad_buttons::kY,
    test_support::pad_buttons::kStart, test_support::pad_buttons::kDown, test_support::pad_buttons::kRight;

class HubScene : public ::testing::Test {
public:
    void SetUp() override {
        tables_.keep(mission_defs);
        evt_stop();
        std::memset(static_cast<void*>(&save_ctx()), 0, sizeof(SaveCtx));
        *map_get_script() = MissionScript{};
        *map_get_script_ctx() = ScriptCtx{};
        hub_get_state() = HubState{};
        hub().options.rect[2] = 300;
        game_state().scene_next = 0;
        // Every unit's formation: no marshal, no monsters.
        Formation& f = *formation_get(0, 0);
        f.marshal = 57;
        f.monster[0] = f.monster[1] = f.monster[2] = 0xFFFF;
    }
    HubState& hub() { return hub_get_state(); }
    // The briefing is over and the mission waits.
    void waiting_menu() {
        save_set_flags(kSaveStoryMission);
        hub().host.state = kHubMenu;
    }
    // Diro Veza Du left with no team deployed, the story's team 0 owned.
    void no_unit_deployed() {
        for (int32_t slot = 0; slot < 8; ++slot) unit_get(0, slot)->side_team = 10;
        marshal_set_owned(0, 0, 1);
    }
    // The mission allows every team, whatever an earlier test left in its row.
    static void every_team_allowed() {
        mission_defs[kMissionRowStart[save_get_story()] + save_get_mission()].allowed = 0xFFFF;
    }
    void press(uint16_t buttons) {
        pads.frame(buttons);
        hub_menu_update();
        pads.frame(0);
    }
    test_support::GamePadFrames pads;
    test_support::SavedTables tables_;
};

TEST_F(HubScene, StartIsRefusedForAMarshalWithoutMonsters) {
    waiting_menu();
    formation_get(0, 0)->marshal = 3;
    press(kStart);
    EXPECT_FALSE(hub().host.flags & kHubStartMission);
    EXPECT_TRUE(hub().warning.flags & kHubWindowShown);
    press(kA);
    char sentence[kHubWarningSentenceBytes];
    EXPECT_FALSE(hub_warning_sentence(hub().warning_reason, sentence, sizeof sentence))
        << "the game's own message tells this case";
    EXPECT_TRUE(hub().warning.flags & kHubWindowClosing) << "A closes the warning, it does not go on";
    EXPECT_FALSE(hub().host.flags & kHubWantsChallenge);

    // One unit with a monster, the other slots empty: the army sets out.
    SetUp();
    waiting_menu();
    formation_set(0, 1, 3, 5, 0xFFFF, 0xFFFF);
    unit_get(0, 0)->side_team = 1;
    for (int32_t slot = 1; slot < 8; ++slot) unit_get(0, slot)->side_team = 10;
    press(kStart);
    EXPECT_TRUE(hub().host.flags & kHubStartMission) << "empty slots do not block";
    EXPECT_FALSE(hub().warning.flags & kHubWindowShown);
}

// An army of no unit (Diro Veza Du left with no team deployed) would set out onto a map
// that can never end: START is refused with the warning, as for a marshal without
// monsters, and the log says why.
TEST_F(HubScene, StartIsRefusedForAnArmyOfNoUnit) {
    waiting_menu();
    no_unit_deployed();
    every_team_allowed();
    testing::internal::CaptureStderr();
    press(kStart);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(hub().host.flags & kHubStartMission);
    EXPECT_TRUE(hub().warning.flags & kHubWindowShown);
    // The game's message names a marshal without monsters, which is not what is wrong.
    char shown[kHubWarningSentenceBytes];
    ASSERT_TRUE(hub_warning_sentence(hub().warning_reason, shown, sizeof shown))
        << "the warning shows the game's message for a marshal without monsters";
    EXPECT_STREQ(shown, "No unit is deployed: choose a team in Diro Veza Du before you set out.");
    EXPECT_EQ(said, "[hub] START refused: no unit is deployed, and a map without one of the player's units can never "
                    "end; choose a team in Diro Veza Du (A)\n");
    press(kA);
    EXPECT_TRUE(hub().warning.flags & kHubWindowClosing);
    EXPECT_FALSE(hub().host.flags & kHubWantsChallenge) << "A closes the warning, it does not go on";
}

// A mission may give the player its army itself: command 42 in the map's start block
// (from the command after the briefing's block end) builds a player unit after START.
// Such a mission sets out with no unit deployed; one whose start block builds none is
// refused as before.
TEST_F(HubScene, StartLetsAnArmyOfNoUnitGoWhenTheStartBlockBuildsOne) {
    constexpr int32_t kLoop = 20, kBlock = kLoop - 3;
    constexpr uint8_t kMarker = 0x4C, kCommand = 0, kPlayerUnit = 42, kGoto = 27, kIfVar = 52, kReturn = 30,
                      kHubFlagSet = 37, kSetVar = 28, kRandom = 18, kEngageAtPoint = 33, kAmbush = 32,
                      kUnitNear = 54, kUnitHasMonster = 61, kIfEngaged = 53;
    struct Cmd {
        int32_t at;
        uint8_t kind, op;
        std::vector<std::pair<int32_t, uint16_t>> words;  // word index in arg
    };
    // A block that builds the player's unit and returns.
    const auto builds_at = [](int32_t at) {
        return std::vector<Cmd>{{at, kCommand, kPlayerUnit, {}}, {at + 1, kCommand, kReturn, {}}};
    };
    const auto with = [](std::vector<Cmd> a, const std::vector<Cmd>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const uint16_t to50 = uint16_t(script_offset_of(50)), to60 = uint16_t(script_offset_of(60));
    const auto loop_marker = [](int32_t at) { return Cmd{at, kMarker, 0, {{0, uint16_t(kScriptModeLoop)}}}; };
    // A test that calls the block at `to` either way.
    const auto always_calls = [](int32_t at, int32_t to) {
        const uint16_t block = uint16_t(script_offset_of(to));
        return Cmd{at, kCommand, kIfVar, {{1, block}, {2, block}}};
    };
    struct Case {
        const char* what;
        std::vector<Cmd> commands;
        bool sets_out;
    };
    const Case cases[] = {
        {"command 42 in the start block", {{kBlock, kCommand, kPlayerUnit, {}}, loop_marker(kBlock + 1)}, true},
        {"command 42 where the start block's jump lands",
         {{kBlock, kCommand, kGoto, {{0, uint16_t(script_offset_of(40))}}}, {40, kCommand, kPlayerUnit, {}}},
         true},
        {"command 42 in a block a test of the start block calls",
         {{kBlock, kCommand, kIfVar, {{1, uint16_t(script_offset_of(50))}}}, loop_marker(kBlock + 1),
          {50, kCommand, kPlayerUnit, {}}, {51, kCommand, kReturn, {}}},
         true},
        {"command 42 only in the main loop", {loop_marker(kBlock), {kLoop, kCommand, kPlayerUnit, {}}}, false},
        {"command 42 behind the start block's jump",
         {{kBlock, kCommand, kGoto, {{0, uint16_t(script_offset_of(kLoop))}}},
          {kBlock + 1, kCommand, kPlayerUnit, {}}},
         false},
        {"a start block without command 42", {loop_marker(kBlock + 2)}, false},
        // The walk takes the ways the map's interpreter takes, and stops where it holds.
        {"command 42 where a jump into the middle of a command lands",
         {{kBlock, kCommand, kGoto, {{0, uint16_t(script_offset_of(40) + 8)}}}, {40, kCommand, kPlayerUnit, {}}},
         true},
        {"command 42 after a marker of another mode, which keeps the main loop from starting",
         {{kBlock, kMarker, 0, {{0, 5}}}, loop_marker(kBlock + 1), {kBlock + 2, kCommand, kPlayerUnit, {}}}, true},
        {"command 42 behind a command only the hub runs",
         {{kBlock, kCommand, kHubFlagSet, {}}, {kBlock + 1, kCommand, kPlayerUnit, {}}}, false},
        {"command 42 behind a test whose other target lies outside the script",
         {{kBlock, kCommand, kIfVar, {{2, 0x100}}}, {kBlock + 1, kCommand, kPlayerUnit, {}}}, false},
        {"command 42 with a side the map refuses", {{kBlock, kCommand, kPlayerUnit, {{0, 2}}}}, false},
        {"command 42 in a block called five deep, past the four calls the map nests",
         {{kBlock, kCommand, kGoto, {{0, uint16_t(script_offset_of(50))}}}, always_calls(50, 60), always_calls(60, 70),
          always_calls(70, 80), always_calls(80, 90), always_calls(90, 100), {100, kCommand, kPlayerUnit, {}}},
         false},
        {"command 42 in a block called four deep",
         {{kBlock, kCommand, kGoto, {{0, uint16_t(script_offset_of(50))}}}, always_calls(50, 60), always_calls(60, 70),
          always_calls(70, 80), always_calls(80, 90), {90, kCommand, kPlayerUnit, {}}},
         true},
        // The walk answers a test as the map does for an army of no unit.
        {"command 42 for the enemy's side", {{kBlock, kCommand, kPlayerUnit, {{0, 1}}}, loop_marker(kBlock + 1)},
         false},
        {"command 42 behind a test of a variable nothing sets, which the map starts at 0",
         with({{kBlock, kCommand, kIfVar, {{0, 1 << 8}, {1, to50}}}, loop_marker(kBlock + 1)}, builds_at(50)), false},
        {"command 42 behind a test of a variable the start block sets",
         with({{kBlock, kCommand, kSetVar, {{0, 1 << 8}}}, {kBlock + 1, kCommand, kIfVar, {{0, 1 << 8}, {1, to50}}},
               loop_marker(kBlock + 2)},
              builds_at(50)),
         true},
        {"command 42 behind a test of a variable a random draw set",
         with({{kBlock, kCommand, kRandom, {{0, 1 << 8}}}, {kBlock + 1, kCommand, kIfVar, {{0, 1 << 8}, {1, to50}}},
               loop_marker(kBlock + 2)},
              builds_at(50)),
         true},
        {"command 42 after an engagement, which no unit of the player's begins",
         {{kBlock, kCommand, kEngageAtPoint, {{5, to60}, {6, to60}}}, {kBlock + 1, kCommand, kPlayerUnit, {}}},
         true},
        {"command 42 only where an ambush's outcome leads",
         with({{kBlock, kCommand, kAmbush, {{2, to50}, {3, to50}}}, loop_marker(kBlock + 1)}, builds_at(50)), false},
        {"command 42 where a test of an engagement calls its then",
         with({{kBlock, kCommand, kIfEngaged, {{2, to50}}}, loop_marker(kBlock + 1)}, builds_at(50)), false},
        {"command 42 where a test of a player's unit near a place calls its then",
         with({{kBlock, kCommand, kUnitNear, {{4, to50}}}, loop_marker(kBlock + 1)}, builds_at(50)), false},
        {"command 42 where a test of a player's unit near a place calls its else",
         with({{kBlock, kCommand, kUnitNear, {{5, to50}}}, loop_marker(kBlock + 1)}, builds_at(50)), true},
        {"command 42 where a test of an enemy unit near a place calls its then",
         with({{kBlock, kCommand, kUnitNear, {{3, 1}, {4, to50}}}, loop_marker(kBlock + 1)}, builds_at(50)), true},
        {"command 42 where a test of a unit's monster calls its then",
         with({{kBlock, kCommand, kUnitHasMonster, {{2, to50}}}, loop_marker(kBlock + 1)}, builds_at(50)), false},
        {"command 42 where a test of a unit's monster calls its else",
         with({{kBlock, kCommand, kUnitHasMonster, {{3, to50}}}, loop_marker(kBlock + 1)}, builds_at(50)), true},
    };
    for (const Case& c : cases) {
        SetUp();
        waiting_menu();
        no_unit_deployed();
        every_team_allowed();
        MissionScript& s = *map_get_script();
        s.entry_b = uint16_t(script_offset_of(kLoop));
        map_get_script_ctx()->pc = kBlock - 1;  // the briefing's block end, where the hub holds
        map_get_script_ctx()->mode = kScriptModeBriefing;
        for (HubCmd& cmd : s.commands) cmd.kind = kCmdBlockEnd;
        for (const Cmd& cmd : c.commands) {
            HubCmd& h = s.commands[cmd.at];
            h = HubCmd{};
            h.kind = cmd.kind;
            h.op = cmd.op;
            for (const auto& [index, value] : cmd.words) h.arg.w[index] = value;
        }
        testing::internal::CaptureStderr();
        press(kStart);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ((hub().host.flags & kHubStartMission) != 0, c.sets_out) << c.what;
        EXPECT_EQ((hub().warning.flags & kHubWindowShown) != 0, !c.sets_out) << c.what;
    }
}

// A mission that allows only teams the player does not own leaves Diro Veza Du nothing to
// offer: the warning names the mission's teams instead of sending the player there.
TEST_F(HubScene, StartRefusedForAMissionOfNoOwnedTeamNamesItsTeams) {
    struct Case {
        uint16_t allowed;
        const char* sentence;
    };
    const Case cases[] = {
        {1u << 1, "No team this mission allows is yours (team 1): no unit can set out."},
        {(1u << 1) | (1u << 3), "No team this mission allows is yours (teams 1, 3): no unit can set out."},
        {0, "This mission allows no team: no unit can set out."},
    };
    for (const Case& c : cases) {
        SetUp();
        tables_.keep(game_mission_counts);
        save_set_story(2);
        save_set_mission(0);
        game_mission_counts[2] = 1;
        mission_defs[kMissionRowStart[2]] = MissionDef{};
        mission_defs[kMissionRowStart[2]].allowed = c.allowed;
        mission_defs[kMissionRowStart[2]].required = c.allowed;
        waiting_menu();
        no_unit_deployed();
        testing::internal::CaptureStderr();
        press(kStart);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(hub().host.flags & kHubStartMission) << c.sentence;
        char shown[kHubWarningSentenceBytes];
        ASSERT_TRUE(hub_warning_sentence(hub().warning_reason, shown, sizeof shown)) << c.sentence;
        EXPECT_STREQ(shown, c.sentence);
        EXPECT_EQ(said, "[hub] START refused: the mission (" + std::string(map_script_name()) + "): " + c.sentence +
                            "\n");
    }
    // One owned team among those allowed: Diro Veza Du can deploy it, and the warning says so.
    mission_defs[kMissionRowStart[2]].allowed = (1u << 0) | (1u << 1);
    hub().warning = HubWindow{};
    press(kStart);
    char shown[kHubWarningSentenceBytes];
    ASSERT_TRUE(hub_warning_sentence(hub().warning_reason, shown, sizeof shown));
    EXPECT_STREQ(shown, "No unit is deployed: choose a team in Diro Veza Du before you set out.");
}

// A map that ended because no unit of the player's stood on it when its start block was
// over comes back to the hub with the warning open, saying why; the next entry does not.
TEST_F(HubScene, AMapEndedForNoUnitOfThePlayersOpensTheWarningOnTheHubOnce) {
    sbl_test_reset_memory();
    save_set_flags(kSaveStoryMission);
    mission_start_note_no_unit();
    hub_enter(0);
    EXPECT_TRUE(hub().warning.flags & kHubWindowShown);
    char shown[kHubWarningSentenceBytes];
    ASSERT_TRUE(hub_warning_sentence(hub().warning_reason, shown, sizeof shown));
    EXPECT_STREQ(shown, "The mission ended: no unit of yours stood on its map when its start was over.");
    hub().host.state = kHubMenu;
    press(kA);
    EXPECT_TRUE(hub().warning.flags & kHubWindowClosing) << "A closes the warning";
    hub_enter(0);
    EXPECT_FALSE(hub().warning.flags & kHubWindowShown);
}

TEST_F(HubScene, TheMenuWaitsForTheBriefing) {
    save_set_flags(kSaveStoryMission | kSaveWaiting);
    press(kStart);
    press(kA);
    EXPECT_EQ(hub().host.flags, 0u);
    save_set_flags(0);
    press(kStart);
    EXPECT_EQ(hub().host.flags, 0u);
}

TEST_F(HubScene, MenuButtonsOpenTheirStates) {
    struct Case {
        const char* name;
        uint16_t button;
        uint32_t flags;
        int32_t state;
    };
    const Case cases[] = {
        {"A: Diro Veza Du", kA, kHubWantsChallenge, kHubMenu},
        {"Y: the options", kY, 0, kHubOptions},
        {"Z: the save", 0x0010, kHubSaveBriefing, kHubSaving},
    };
    for (const Case& c : cases) {
        SetUp();
        waiting_menu();
        press(c.button);
        EXPECT_EQ(hub().host.flags, c.flags) << c.name;
        EXPECT_EQ(hub().host.state, c.state) << c.name;
    }
    EXPECT_TRUE(hub().menu_rebuild);
}

TEST_F(HubScene, OptionsBRestoresTheKeptValuesAndAKeepsTheChanges) {
    waiting_menu();
    save_set_option_b(0);
    press(kY);
    hub_options_keep_restore(hub().options);
    for (int32_t i = 0; i < 3; ++i) press(kDown);
    EXPECT_EQ(hub().options.row, 3);
    press(kRight);
    EXPECT_EQ(save_get_option_b(), 1);
    press(kB);
    EXPECT_EQ(hub().host.state, kHubMenu);
    hub_options_keep_restore(hub().options);
    EXPECT_EQ(save_get_option_b(), 0) << "B puts the option back";

    press(kY);
    hub_options_keep_restore(hub().options);
    press(kRight);
    press(kA);
    hub_options_keep_restore(hub().options);
    EXPECT_EQ(save_get_option_b(), 1) << "A keeps it";
    press(kY);
    press(kDown);
    press(kDown);
    press(kDown);
    press(kDown);
    EXPECT_EQ(hub().options.row, 3) << "rows wrap from 3 to 0 and on";
}

TEST_F(HubScene, StartingTheMissionPushesTheMapPastTheBriefingsEnd) {
    waiting_menu();
    hub().mission_stage = 12;
    hub().host.flags = kHubStartMission;
    map_get_script_ctx()->pc = 40;
    hub_update();
    EXPECT_EQ(game_state().scene_next, kSceneMap);
    EXPECT_EQ(game_state().config[kConfigLocalMap], 12u);
    EXPECT_EQ(map_get_script_ctx()->pc, 41);
    EXPECT_FALSE(hub().host.flags & kHubStartMission);
}

TEST_F(HubScene, TheLoadedScriptPlaysTheBriefingOfAStoryMission) {
    map_get_script()->entry_a = uint16_t(script_offset_of(20));
    map_get_script()->entry_b = uint16_t(script_offset_of(30));
    save_set_flags(kSaveStoryMission);
    DvdRequest* none = nullptr;
    hub_script_loaded(none, 1);
    EXPECT_EQ(map_get_script_ctx()->mode, kScriptModeBriefing);
    EXPECT_EQ(map_get_script_ctx()->pc, 20);
    EXPECT_TRUE(hub().menu_rebuild);

    SetUp();
    hub_script_loaded(none, 1);
    EXPECT_EQ(map_get_script_ctx()->mode, kScriptModeHub);
    EXPECT_EQ(map_get_script_ctx()->pc, 0);
    EXPECT_TRUE(save_get_flags() & kSaveScriptStarted);
}

}  // namespace

namespace {

TEST_F(HubScene, TheTitleCardLasts90FramesAfterABriefingAnd120Otherwise) {
    struct Case {
        uint32_t save_flags;
        int32_t frames;
    };
    for (const Case& c : {Case{kSaveStoryMission, 90}, Case{0, 120}}) {
        SetUp();
        save_set_flags(c.save_flags);
        hub().host.state = kHubTitleCard;
        int32_t frames = 0;
        while (hub().host.state == kHubTitleCard && frames < 1000) {
            hub_draw_hud();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames + 1) << "the frame at the limit turns to the menu";
        EXPECT_TRUE(hub().menu_rebuild);
    }
}

}  // namespace

namespace {

TEST_F(HubScene, TheScriptWaitsForItsRead) {
    map_get_script()->entry_a = uint16_t(script_offset_of(0));
    map_get_script()->entry_b = uint16_t(script_offset_of(0));
    HubCmd& first = map_get_script()->commands[0];
    first = HubCmd{};
    first.op = 37;  // shows mission icon 5
    first.arg.b[0] = 5;
    hub().host.state = kHubMenu;
    hub_update();
    EXPECT_EQ(hub().host.icon_mask, 0u) << "nothing runs before the script is read";
    DvdRequest* none = nullptr;
    hub_script_loaded(none, 1);
    hub_update();
    EXPECT_EQ(hub().host.icon_mask, 1u << 5);
}

// The icons blink toward 64 in the second half of every 30 frames; the mods are
// asked for the new missions' icons (20..31) whose bits are set, and no others.
TEST_F(HubScene, MissionIconsBlinkAndTheModsGiveTheNewMissionsIcons) {
    sbl_test_reset_memory();
    static std::vector<int32_t> asked;
    asked.clear();
    test_support::FakePortServices port;
    port.services.mission_new_icon = [](int32_t, int32_t, int32_t icon, int32_t* x, int32_t* y, int32_t* picture) {
        asked.push_back(icon);
        *x = 100, *y = 80, *picture = 3;
        return 1;
    };
    hub().host.icon_mask = (1u << 3) | (1u << 21) | (1u << 31);
    while (game_frame_count() % 30 != 15) game_frame_tick();
    std::vector<int> alpha;
    for (int f = 0; f < 12; ++f) {
        hub_draw_hud();
        alpha.push_back(hub().icon_alpha);
        game_frame_tick();
    }
    EXPECT_EQ(alpha, (std::vector<int>{8, 16, 24, 32, 40, 48, 56, 64, 64, 64, 64, 64}));
    for (int f = 0; f < 4; ++f) game_frame_tick();  // into the falling half
    hub_draw_hud();
    EXPECT_EQ(hub().icon_alpha, 56);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.size() % 2, 0u);
    for (size_t k = 0; k < asked.size(); k += 2) EXPECT_EQ(asked[k] * 100 + asked[k + 1], 21 * 100 + 31);
}

// Azmer's story with two new missions after the disc's 22: a23 (slot 22) places icons 20
// and 23, a24 icon 21. The hub is played as the game reaches it: opened from the title, the
// map or itself, its script read and run to the briefing's end.
class HubPlacedIcons : public HubScene {
public:
    void SetUp() override {
        HubScene::SetUp();
        sbl_test_reset_memory();
        port.services.mission_new_icon = [](int32_t story, int32_t slot, int32_t icon, int32_t* x, int32_t* y,
                                            int32_t* picture) {
            *x = 100, *y = 80, *picture = 3;
            return story == 0 && ((slot == 22 && (icon == 20 || icon == 23)) || (slot == 23 && icon == 21)) ? 1 : 0;
        };
        port.services.mission_is_ending = [](int32_t story, int32_t slot) { return story == 0 && slot == 24 ? 1 : 0; };
        tables.keep(game_mission_counts);
        game_mission_counts[0] = 24;
        tables.keep(game_state());
        model_test_memory_anew();
        effect_camera_init();  // a scene change resets camera slot 0
    }
    void TearDown() override { save_set_mission(0); }
    void open_hub(int32_t from) {
        game_state().scene_prev = uint8_t(from);
        hub_enter(0);
    }
    // The hub's script, read and run to the briefing's end: a first visit runs `first`, the
    // marker and the briefing, a later visit (or a loaded save) the briefing only.
    void run_script(std::initializer_list<HubCmd> first, std::initializer_list<HubCmd> briefing = {}) {
        MissionScript& script = *map_get_script();
        int32_t at = 0;
        for (const HubCmd& cmd : first) script.commands[at++] = cmd;
        script.commands[at] = HubCmd{};
        script.commands[at].kind = kCmdMarker;
        script.commands[at].arg.w[0] = kScriptModeBriefing;
        script.entry_a = script.entry_b = uint16_t(script_offset_of(++at));
        for (const HubCmd& cmd : briefing) script.commands[at++] = cmd;
        script.commands[at] = HubCmd{};
        script.commands[at].kind = kCmdBlockEnd;
        hub().host.state = kHubMenu;
        DvdRequest* none = nullptr;
        hub_script_loaded(none, 1);
        for (int32_t frame = 0; frame < 8; ++frame) hub_update();
        ASSERT_TRUE(save_get_flags() & kSaveStoryMission) << "the briefing reached its end";
    }
    static HubCmd icon_command(uint8_t op, uint8_t icon) {
        HubCmd cmd{};
        cmd.op = op;
        cmd.arg.b[0] = icon;
        return cmd;
    }
    // The map's mission won: the story goes on at the next one, whose hub opens from the map.
    void win_mission() {
        save_set_flags(0);
        ASSERT_TRUE(save_set_mission(save_get_mission() + 1));
        open_hub(kSceneMap);
    }
    std::vector<uint8_t> save() const {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&save_ctx());
        return {bytes, bytes + kSaveCtxSavedBytes};
    }
    // The hub's own way back to the title, through the scene machine as the game changes
    // scenes; the title then opens the hub for the game it starts or loads.
    void to_title() {
        game_state().scene_stack[game_state().scene_depth] = kSceneHub;
        hub().host.flags |= kHubToTitle;
        hub_update();
        ASSERT_EQ(game_state().scene_next, kSceneTitle);
        ASSERT_EQ(scene_change(kSceneTitle, game_state().scene_step), 1);
        fade_stop_all();
    }
    void hub_from_title() {
        ASSERT_EQ(scene_get(1), kSceneTitle);
        ASSERT_EQ(scene_change(kSceneHub, 0), 1);
        fade_stop_all();
    }
    void load(const std::vector<uint8_t>& saved) { std::memcpy(&save_ctx(), saved.data(), saved.size()); }
    uint32_t mod_icons() { return hub().host.icon_mask & ~((1u << kFirstModIcon) - 1); }

    test_support::FakePortServices port;
    test_support::SavedTables tables;
};

// A new mission's icons that its mod places are on from its first visit to the hub (its
// script, copied from the disc, turns on only the disc's); what its script then turns off
// stays off on the next visit, and the next mission turns on its own.
TEST_F(HubPlacedIcons, ANewMissionsPlacedIconsAreOnFromItsFirstVisit) {
    save_set_story(0);
    ASSERT_TRUE(save_set_mission(22));
    open_hub(kSceneTitle);
    EXPECT_EQ(mod_icons(), (1u << 20) | (1u << 23));
    run_script({icon_command(38, 20)});
    ASSERT_EQ(mod_icons(), 1u << 23);
    open_hub(kSceneTeam);
    EXPECT_EQ(mod_icons(), 1u << 23) << "back from Diro Veza Du, the hub keeps what the script left";
    open_hub(kSceneMap);
    EXPECT_EQ(mod_icons(), 1u << 23) << "back from a map not won, too";
    win_mission();
    EXPECT_EQ(mod_icons(), (1u << 21) | (1u << 23));
}

// A game begun after a23 was visited in the same run (its script turned icon 20 off) opens
// the hub from its own state, as a program just started with it would: a save made at a23
// has its icons on again, one made before it and a new game keep none of the earlier game's
// icons, and a23's first visit turns them on again.
TEST_F(HubPlacedIcons, AGameBegunAfterAVisitOpensTheHubFromItsOwnState) {
    enum class Begun { load_at_a23, load_at_a22, new_game, new_game_at_a23, a23_over_the_hub };
    struct Case {
        const char* name;
        Begun begun;
        uint32_t opened;  // the mods' icons as the game's first hub opens
    };
    constexpr uint32_t kA23 = (1u << 20) | (1u << 23);
    const Case cases[] = {
        {"a save made at a23, loaded at the title", Begun::load_at_a23, kA23},
        {"a save made at a22, before it, loaded at the title", Begun::load_at_a22, 0},
        {"a new game from the title", Begun::new_game, 0},
        {"a new game started at a23 from the title", Begun::new_game_at_a23, kA23},
        {"a23 started again over its hub", Begun::a23_over_the_hub, kA23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        save_set_story(0);
        ASSERT_TRUE(save_set_mission(21));
        open_hub(kSceneTitle);
        run_script({});
        const std::vector<uint8_t> at_a22 = save();
        win_mission();
        run_script({icon_command(38, 20)});
        ASSERT_EQ(mod_icons(), 1u << 23);
        const std::vector<uint8_t> at_a23 = save();
        switch (c.begun) {
            case Begun::load_at_a23:
            case Begun::load_at_a22:
                to_title();
                load(c.begun == Begun::load_at_a23 ? at_a23 : at_a22);
                hub_from_title();
                break;
            case Begun::new_game:
            case Begun::new_game_at_a23:
                to_title();
                save_new_game();
                if (c.begun == Begun::new_game_at_a23) {
                    ASSERT_TRUE(save_set_mission(22));
                }
                hub_from_title();
                break;
            case Begun::a23_over_the_hub:  // the Cheats page's Start over the world map menu
                save_new_game();
                ASSERT_TRUE(save_set_mission(22));
                open_hub(kSceneHub);
                break;
        }
        EXPECT_EQ(mod_icons(), c.opened);
        while (save_get_mission() < 22) win_mission();
        EXPECT_EQ(mod_icons(), kA23) << "at a23's hub";
    }
}

// A save keeps no icons: one made at a23 opens its hub with a23's icons on as on the first
// visit, though the hub part of that visit hid icon 20; the briefing, which the hub plays
// again for the loaded game, hides icon 23 again.
TEST_F(HubPlacedIcons, ASaveLoadedAtTheMissionShowsItsIconsAsOnTheFirstVisitUntilItsBriefingHides) {
    save_set_story(0);
    ASSERT_TRUE(save_set_mission(22));
    open_hub(kSceneMap);
    run_script({icon_command(38, 20)}, {icon_command(38, 23)});
    ASSERT_EQ(mod_icons(), 0u);
    const std::vector<uint8_t> at_a23 = save();
    to_title();
    load(at_a23);
    hub_from_title();
    EXPECT_EQ(mod_icons(), (1u << 20) | (1u << 23));
    run_script({icon_command(38, 20)}, {icon_command(38, 23)});
    EXPECT_EQ(mod_icons(), 1u << 20) << "only the briefing runs for a loaded save";
}

}  // namespace
