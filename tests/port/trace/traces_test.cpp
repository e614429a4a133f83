// Trace channels read from the environment, and the frame loop's diagnostics fed
// with synthetic game state: what they print, and when they stay quiet.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/env_switches.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/map/map_events.h"
#include "tests/support/event_block.h"
#include "game/sbl/sbl.h"
#include "port/src/trace/traces.h"
#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"

namespace {

// Cleared before and after each test: one of these left set by the shell or by an earlier test
// could switch a channel on and add lines to the output under test.
const char* const kVariables[] = {"PORT_TRACE_DVD",  "PORT_TRACE_MAP",  "PORT_TRACE_SND", "PORT_TRACE_EVT",
                                  "PORT_TRACE_UI",   "PORT_TRACE_BATTLE", "PORT_GX_SYNC", "PORT_SEED",
                                  "PORT_SEED_FRAME", "PORT_FRAME_TIMES", "PORT_TRACE_MODEL",
                                  "PORT_TRACE_MAP_STATE", "PORT_TRACE_BATTLE_HASH"};

// The traces and the game state they read are global to the process, so the fixture puts both back
// to a quiet start around each test. A test then sets just the fields whose printing it checks.
class Traces : public ::testing::Test {
protected:
    // The variables go first and the reset second, so that the next read of the levels meets a
    // clean environment. A test can still call setenv afterwards, because the levels are read at
    // first use and not in the reset.
    void SetUp() override {
        for (const char* v : kVariables) unsetenv(v);
        trace_reset_for_tests();
        game_state().scene_cur = kSceneNone;
        // The marks for "no position" and "no text" are written by hand below, since a window
        // counts as empty by kEvtNoText and not by a zeroed field.
        evt_player() = EventPlayer{};
        evt_player().pc = kEvtNoPc;
        for (EventWindow& w : evt_player().windows) w.text = kEvtNoText;
        map_view() = MapView{};
        battle_state() = BattleState{};
    }
    // The same clean-up leaves nothing behind for the next test. It also closes an open frame
    // times file before dir_ is destroyed, as TearDown runs ahead of the fixture's destructor.
    void TearDown() override { SetUp(); }

    // Standard output of f, as text.
    std::string printed(const std::function<void()>& f) { return test_support::capture_stdout(f); }

    // A fresh one for each test, since gtest builds a new fixture object every time.
    test_support::TempDir dir_;
};

TEST_F(Traces, LevelsFromTheEnvironment) {
    // is_number decides how the text is read. Without it the text is compared whole, so "0" is off
    // but "00" is on. With it the text is a number, so "abc" gives 0 and "-3" stays -3; the clamp
    // to 0 belongs to trace_set_level.
    struct Case {
        const char* text;
        int32_t is_number;
        int32_t level;
    } cases[] = {{nullptr, 0, 0}, {"", 0, 0}, {"0", 0, 0}, {"yes", 0, 1}, {"00", 0, 1}, {"30", 1, 30},
                 {"abc", 1, 0},   {"5", 1, 5}, {"0", 1, 0}, {"-3", 1, -3}};
    for (const Case& c : cases)
        EXPECT_EQ(trace_level_from_text(c.text, c.is_number), c.level) << (c.text ? c.text : "(unset)");

    // These have to be set before the first trace_level call, which reads the variables of all
    // channels together.
    setenv("PORT_TRACE_MAP", "abc", 1);
    setenv("PORT_TRACE_DVD", "yes", 1);
    setenv("PORT_TRACE_SND", "5", 1);  // the maximum 2 bounds only the menu's control
    setenv("PORT_TRACE_BATTLE", "abc", 1);  // not a number channel: any text but "0" turns it on
    EXPECT_EQ(trace_level(kTraceMap), 0);
    EXPECT_EQ(trace_level(kTraceDvd), 1);
    EXPECT_EQ(trace_level(kTraceSnd), 5);
    EXPECT_EQ(trace_level(kTraceBattle), 1);
    // Read once per process: later changes of the environment do not count.
    setenv("PORT_TRACE_MODEL", "1", 1);
    // This channel had not been asked for before its variable was set, yet it stays 0: the first
    // trace_level call above had already read it along with the others.
    EXPECT_EQ(trace_level(kTraceModel), 0);

    // A negative level is stored as 0, while 30 on the map channel is kept as it is.
    trace_set_level(3, -2);
    EXPECT_EQ(trace_level(3), 0);
    trace_set_level(kTraceMap, 30);
    EXPECT_EQ(trace_level(kTraceMap), 30);
    // The channels run from 0 to 16, so 17 and -1 lie just outside on either side. Setting them
    // does nothing and reading them gives 0.
    trace_set_level(17, 1);
    trace_set_level(-1, 1);
    EXPECT_EQ(trace_level(17), 0);
    EXPECT_EQ(trace_level(-1), 0);
}

// A channel's number is its place in the table, so a row added or moved in the middle shifts the
// ones after it. The rows checked by number, 0 and 16, would show that.
TEST_F(Traces, ChannelAndSwitchTables) {
    ASSERT_NE(trace_channel_info(0), nullptr);
    EXPECT_STREQ(trace_channel_info(0)->variable, "PORT_TRACE_DVD");
    EXPECT_STREQ(trace_channel_info(kTraceEffects)->variable, "PORT_TRACE_EFFECTS");
    EXPECT_EQ(trace_channel_info(kTraceEffects)->is_number, 1);
    EXPECT_EQ(trace_channel_info(kTraceMap)->max, 600);
    EXPECT_STREQ(trace_channel_info(16)->variable, "PORT_TRACE_HUD_ANCHOR");
    EXPECT_EQ(trace_channel_info(17), nullptr);
    EXPECT_EQ(trace_channel_info(-1), nullptr);
    // Only the map, sound and effects channels take a number.
    for (int32_t i = 0; i < kTraceChannels; ++i) {
        const TraceChannelInfo* info = trace_channel_info(i);
        // rfind with start 0 can match at the first character alone, which makes it a prefix test.
        EXPECT_EQ(std::string(info->variable).rfind("PORT_", 0), 0u);
        EXPECT_EQ(info->is_number, i == kTraceMap || i == kTraceSnd || i == kTraceEffects) << info->variable;
        // An on/off channel must have the maximum 1. A number channel is compared with itself
        // here, so its maximum is left open.
        EXPECT_EQ(info->max, info->is_number ? info->max : 1) << info->variable;
    }
    EXPECT_STREQ(trace_channel_info(kTraceBattle)->help,
                 "one line whenever the battle state machine or a monster's HP changes");

    // The eleven other switches of the Developer tab, in order.
    const char* const switches[] = {"PORT_TURBO",          "PORT_AUDIO",           "PORT_AUDIO_WAV",
                                    "PORT_AUDIO_RATE_CONTROL", "PORT_GX3D_NOLIGHT", "PORT_GX3D_NOFOG",
                                    "PORT_SKIP_DEPTH_COPY", "PORT_SEED",            "PORT_TRACE_FRAME",
                                    "PORT_WINDOW_POS",      "PORT_WINDOW_MINIMIZED"};
    // An assertion, because the loops below index switches with the same eleven places.
    ASSERT_EQ(trace_env_switch_count(), 11);
    for (int32_t i = 0; i < 11; ++i) {
        ASSERT_NE(trace_env_switch_info(i), nullptr);
        EXPECT_STREQ(trace_env_switch_info(i)->variable, switches[i]);
    }
    // Their help is the switch table's, which --help prints.
    for (int32_t i = 0; i < 11; ++i) {
        // Without this flag a switch absent from the table would pass, as the comparison in the
        // loop would simply not run.
        bool found = false;
        for (const platform::EnvSwitchInfo& info : platform::env_switch_table()) {
            if (std::strcmp(info.name, switches[i]) != 0) continue;
            found = true;
            EXPECT_STREQ(trace_env_switch_info(i)->description, info.help) << switches[i];
        }
        EXPECT_TRUE(found) << switches[i];
    }
    EXPECT_EQ(trace_env_switch_info(11), nullptr);
    EXPECT_EQ(trace_env_switch_info(-1), nullptr);
}

// The trace remembers what it printed last and compares the script position and the window texts
// with it. The frame number is not part of the comparison, or each frame would print.
TEST_F(Traces, EventLinePrintsOnlyWhenThePositionOrAWindowTextChanges) {
    EXPECT_EQ(printed([] { trace_evt_frame(1); }), "");  // channel off
    trace_set_level(kTraceEvt, 1);
    std::vector<uint8_t> script(0x20, 18);
    // This byte differs from the 18 (hex 12) around it, so the opcode 14 expected below can come
    // from offset 0x12 alone.
    script[0x12] = 0x14;
    test_support::install_event_block(script, {0, 0});
    EXPECT_EQ(printed([] { trace_evt_frame(2); }), "[evt] frame 2 script 0 pc 0x0 opcode 00  window texts:\n");
    EXPECT_EQ(printed([] { trace_evt_frame(3); }), "");
    EventPlayer& evt = evt_player();
    evt.pc = 0x12;
    evt.script = 7;
    evt.windows[0].text = 0x0042;
    // 0xABCD is above the int16_t range and is stored as -21555. It must print as ABCD, four
    // digits, and not sign-extended to FFFFABCD.
    evt.windows[15].text = static_cast<int16_t>(0xABCD);
    EXPECT_EQ(printed([] { trace_evt_frame(4); }),
              "[evt] frame 4 script 7 pc +0x12 opcode 14  window texts: [0]=0042 [15]=ABCD\n");
    EXPECT_EQ(printed([] { trace_evt_frame(5); }), "");
    // A text that goes away is a change too, and a window without a text is left out of the list.
    evt.windows[15].text = kEvtNoText;
    EXPECT_EQ(printed([] { trace_evt_frame(6); }),
              "[evt] frame 6 script 7 pc +0x12 opcode 14  window texts: [0]=0042\n");
}

TEST_F(Traces, ScriptLineOnTheHubAndMapOnly) {
    trace_set_level(kTraceEvt, 1);
    // The map view reads its commands from this local array; the fresh MapView in TearDown takes
    // it out again.
    MapScriptCmd commands[kMapScriptCommands] = {};
    // The kind and the arguments print in hex and the op in decimal, so 200 stays 200 while 0x1A
    // prints as 1A.
    commands[5] = MapScriptCmd{0x1A, 200, {0x0001, 0xBEEF, 0x0300}};
    MapView& map = map_view();
    map.script = commands;
    map.script_pc = 5;
    map.ctx_mode = 2;
    map.ctx_sp = 1;
    map.map_mode = 4;
    map.map_phase = 9;

    // The state is already complete here, so the silence comes from the scene alone; 6 and 5 print
    // further down.
    game_state().scene_cur = 8;
    EXPECT_EQ(printed([] { trace_script_frame(1); }), "");
    game_state().scene_cur = 6;
    EXPECT_EQ(printed([] { trace_script_frame(2); }),
              "[script] frame 2 scene 6  pc 5  ctx mode 2 sp 1  kind 1A op 200 args 0001 BEEF 0300  | map mode 4 "
              "phase 9\n");
    map.ctx_sp = 3;  // the stack pointer alone is no change
    EXPECT_EQ(printed([] { trace_script_frame(3); }), "");
    game_state().scene_cur = 5;
    // The line then stops after the context, with no kind, op or arguments, instead of reading a
    // record beyond the array. The stack pointer, now 3, shows because the line prints for another
    // reason.
    map.script_pc = 1024;  // past the command records
    EXPECT_EQ(printed([] { trace_script_frame(4); }), "[script] frame 4 scene 5  pc 1024  ctx mode 2 sp 3\n");
}

// The level is the distance between two prints in frames: with 30, frame 60 prints and frame 61
// does not.
TEST_F(Traces, MapStateAndUnitsEveryNFramesOnTheMap) {
    setenv("PORT_TRACE_MAP", "30", 1);
    game_state().scene_cur = 6;
    MapUnitState& unit = map_view().units[1][3];
    unit.flags = 0x80000001u;
    unit.base = 4;
    // 12.25 is exact in binary, so one decimal is a tie, and printf rounds it to the even digit:
    // 12.2, not 12.3.
    unit.position[0] = 12.25f;
    unit.position[1] = -3.0f;
    unit.target[0] = 100.0f;
    unit.target[1] = 50.5f;
    unit.velocity[0] = 0.125f;
    unit.velocity[1] = -0.5f;
    // A state alone is enough to list unit 0.0, although its printed fields are all zero. Units
    // left wholly zero get no line.
    map_view().units[0][0].state = 1;
    // Day, hour, minute and second, one byte each: the line shows "day 2 06:15:40".
    const uint8_t clock[4] = {2, 6, 15, 40};
    std::memcpy(map_view().clock, clock, sizeof clock);
    map_view().flags = 0x00000A00u;
    map_view().map_mode = 9;
    map_view().map_phase = 1;
    map_view().script_pc = 5;
    const std::string units =
        "[map] frame 60  unit 0.0 flags 00000000 base 0 pos (0.0 0.0) target (0.0 0.0) vel (0.000 0.000)\n"
        "[map] frame 60  unit 1.3 flags 80000001 base 4 pos (12.2 -3.0) target (100.0 50.5) vel (0.125 -0.500)\n";
    EXPECT_EQ(printed([] { trace_map_frame(60); }), units);
    EXPECT_EQ(printed([] { trace_map_frame(61); }), "");
    // The map's own state line comes first only with its switch set to 1.
    setenv("PORT_TRACE_MAP_STATE", "0", 1);
    // Frame 60 prints a second time with nothing changed: this trace goes by the frame number, not
    // by changes.
    EXPECT_EQ(printed([] { trace_map_frame(60); }), units);
    setenv("PORT_TRACE_MAP_STATE", "1", 1);
    // The switch takes effect without a reset, so it is looked up again on later calls, unlike the
    // channel levels.
    EXPECT_EQ(printed([] { trace_map_frame(60); }),
              "[map] frame 60  clock day 2 06:15:40  flags 00000A00  mode 9 phase 1  pc 5\n" + units);
    // 90 is a multiple of 30 as well, so the scene is what keeps the trace quiet.
    game_state().scene_cur = 3;
    EXPECT_EQ(printed([] { trace_map_frame(90); }), "");
}

TEST_F(Traces, MenuAndBattleLinesOnChangeAndAgainAfterLeavingTheScene) {
    trace_set_level(kTraceUi, 1);
    trace_set_level(kTraceBattle, 1);
    game_state().scene_cur = 6;
    MapMenuState& menu = map_view().menu;
    menu.mode = 1;
    menu.hover_side = 0;
    menu.hover_unit = 2;
    menu.hover_count = 3;
    menu.pick = 1;
    menu.pick_count = 4;
    menu.unit_flags[2] = 0x40;
    const std::string ui_line =
        "[ui] frame 1 mode 1 phase 0 hover 0.2 x3 pick 1/4 menu base 0 slot 0 kind 0 sel n 0 side 0 unit 0  ptr 0 "
        "0  unit flags: 2=40\n";
    // Both traces are called, and the battle line stays away because scene 6 is no battle.
    EXPECT_EQ(printed([] { trace_ui_frame(1); trace_battle_frame(1); }), ui_line);
    EXPECT_EQ(printed([] { trace_ui_frame(2); }), "");
    // The pointer is part of the line, so moving it alone prints the line again.
    menu.pointer_x = 320;
    EXPECT_NE(printed([] { trace_ui_frame(3); }), "");

    game_state().scene_cur = 3;
    BattleState& battle = battle_state();
    battle.phase = 0x21;
    battle.acting = 0x5;
    battle.banner = 0x0A;
    BattleUnitMonster entry{};
    entry.stats.hp_now = 120;
    // The slot points at the local entry, so changing entry's HP below changes what the trace
    // sees.
    battle_side(0).mon[0].unit_mon = &entry;
    battle_side(0).mon[0].energy = 7;
    battle_side(0).mon[1].energy = 9;  // an empty slot shows -1/0 whatever it holds
    const std::string battle_line =
        "[battle] frame 4 phase 0x21 order head 0 pos 0 acting 0x5 cmd side 0 mon 0 banner 0x0A flags 0x00 skill 0 "
        "intro 0  hp/energy: 120/7 -1/0 -1/0 -1/0 -1/0 -1/0\n";
    // In the battle scene the menu trace prints nothing, but this call also makes it forget its
    // last line, which the end of the test relies on.
    EXPECT_EQ(printed([] { trace_ui_frame(4); trace_battle_frame(4); }), battle_line);
    EXPECT_EQ(printed([] { trace_battle_frame(5); }), "");
    setenv("PORT_TRACE_BATTLE_HASH", "0", 1);
    EXPECT_EQ(printed([] { trace_battle_frame(5); }), "") << "0 is off";
    setenv("PORT_TRACE_BATTLE_HASH", "1", 1);  // every frame's state, with its switch only
    // Only the start of the line is compared, so the hash may change with the layout of the state.
    // It prints although nothing has changed since the frame before.
    EXPECT_NE(printed([] { trace_battle_frame(5); }).find("[battle] frame 5 state hash "), std::string::npos);
    unsetenv("PORT_TRACE_BATTLE_HASH");
    entry.stats.hp_now = 100;
    EXPECT_NE(printed([] { trace_battle_frame(6); }), "");
    // Takes the pointer to the local entry out of the side.
    battle_side(0) = BattleSide{};

    // Back on the map with the menu unchanged: the line comes again at once.
    game_state().scene_cur = 6;
    // Back to the pointer that ui_line shows, so the expected text differs from it in the frame
    // number alone.
    menu.pointer_x = 0;
    std::string again = ui_line;
    again.replace(again.find("frame 1"), 7, "frame 7");
    EXPECT_EQ(printed([] { trace_ui_frame(7); }), again);
}

TEST_F(Traces, SeedSetsTheRandomStateAndReportsTheDemo) {
    // The seed may be written in hex: 0x1234 is the 4660 that the message prints.
    setenv("PORT_SEED", "0x1234", 1);
    // A value no seed here produces, so an early write would show. Without PORT_SEED_FRAME the
    // seed is set at frame 1300, hence the check one frame before.
    SBL_RandState = 99;
    EXPECT_EQ(printed([] { port_seed_frame(1299); }), "");
    EXPECT_EQ(SBL_RandState, 99u);
    EXPECT_EQ(printed([] { port_seed_frame(1300); }), "[port] SBL_Rand state set to 4660 at frame 1300\n");
    EXPECT_EQ(SBL_RandState, 0x1234u);
    battle_state().arena = 12;
    map_view().time_of_day = 2;
    game_state().scene_cur = 6;
    EXPECT_EQ(printed([] { port_seed_frame(1750); }), "[port] demo: mission 0, time of day 2, arena 12 (scene 6)\n");
    EXPECT_EQ(printed([] { port_seed_frame(1800); }), "");  // not a battle
    game_state().scene_cur = 3;
    // Frame 1800 was quiet in scene 6 and reports in scene 3; frame 1850 adds no second line.
    EXPECT_EQ(printed([] { port_seed_frame(1800); port_seed_frame(1850); }),
              "[port] demo battle at frame 1800: arena 12, mission 0, time of day 2\n");
    EXPECT_EQ(printed([] { port_seed_frame(1700); }), "");

    trace_reset_for_tests();
    setenv("PORT_SEED", "77", 1);
    setenv("PORT_SEED_FRAME", "5", 1);
    EXPECT_EQ(printed([] { port_seed_frame(5); }), "[port] SBL_Rand state set to 77 at frame 5\n");
    trace_reset_for_tests();
    unsetenv("PORT_SEED");
    // The frame variable is still 5, but without a seed it does nothing and the state stays 1.
    SBL_RandState = 1;
    EXPECT_EQ(printed([] { port_seed_frame(5); }), "");
    EXPECT_EQ(SBL_RandState, 1u);
}

TEST_F(Traces, FrameTimesFile) {
    const std::string path = dir_.file("times.txt");
    setenv("PORT_FRAME_TIMES", path.c_str(), 1);
    EXPECT_EQ(printed([] {
                  // The times are in nanoseconds: 1,500,000 prints as 1.500 ms and 250 rounds to
                  // 0.000. The first row's interval is 0.000, as no frame came before it; the
                  // second's is real time and is not checked.
                  trace_frame_times(0, 1'500'000);
                  trace_frame_times(1, 250);
              }),
              "");
    trace_reset_for_tests();  // closes the file
    const std::string text = test_support::read_text_file(path);
    const std::string header =
        "frame work_ms interval_ms queued_pipelines created_pipelines finished_pipelines skipped_draws vertex_bytes "
        "index_bytes storage_bytes uniform_bytes draw_calls\n";
    // An assertion, because the rows are cut off right behind the header.
    ASSERT_EQ(text.rfind(header, 0), 0u) << text;
    const std::string rows = text.substr(header.size());
    // The counter columns are the renderer's, whatever an earlier test left in them.
    EXPECT_TRUE(test_support::Pattern(R"(^0 1\.500 0\.000( \d+){9}\n1 0\.000 )").search(rows)) << rows;

    // A folder that does not exist: no file and nothing printed.
    const std::string missing = dir_.file("no/such/times.txt");
    setenv("PORT_FRAME_TIMES", missing.c_str(), 1);
    EXPECT_EQ(printed([] { trace_frame_times(0, 1); }), "");
    EXPECT_FALSE(std::filesystem::exists(missing));

    const TraceFrameCounters counters{1, 2, 3, 4, 5, 6, 7, 8, 9};
    FILE* row = std::fopen(dir_.file("row.txt").c_str(), "w");
    // The counters 1 to 9 land in their columns in field order, and 16.6667 is rounded to 16.667.
    trace_write_frame_times_row(row, 12, 3.25, 16.6667, &counters);
    // Closing flushes the row to disk, which the read below needs.
    std::fclose(row);
    EXPECT_EQ(test_support::read_text_file(dir_.file("row.txt")), "12 3.250 16.667 1 2 3 4 5 6 7 8 9\n");
}

}  // namespace
