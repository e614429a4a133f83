// The hub's interpreter: its subset of commands over the shared context, the
// briefing's end and the flags it leaves for the hub and the map.
#include <gtest/gtest.h>

#include <functional>

#include "port/core/src/game/mission/hub_script.h"
#include "tests/port/core/game/map/map_script_fixture.h"

namespace {

// Runs single commands and whole frames of the hub's script and checks how far the script got and
// what it left behind. The commands, the program counter and the mode sit in the context shared
// with the map, while icons, fades and requests go to the test's own host. hub_step runs one step
// with the yield flag cleared, and hub_script_run_frame runs a frame as it stands. SetUp does not
// reset host, so a test that starts over must do that itself.
class HubScript : public MapScript {
public:
    HubScriptHost host{};
    void hub_step() {
        // A yield left by an earlier step would otherwise still be set when this one begins.
        save_set_flags(save_get_flags() & ~kSaveYield);
        hub_script_step(host);
    }
};

TEST_F(HubScript, StartsAtTheBriefingOnlyForAStoryMission) {
    map_get_script()->entry_a = off(40);
    map_get_script()->entry_b = off(60);
    save_set_flags(kSaveStoryMission);
    hub_script_start();
    EXPECT_EQ(ctx().mode, kScriptModeBriefing);
    EXPECT_EQ(ctx().pc, 40);
    EXPECT_EQ(ctx().loop_pc, 60);
    // Clearing all flags also drops kSaveScriptStarted from the first start, so the last check
    // sees the flag set by the second one. The entries are still in the script, yet the hub mode
    // begins at 0.
    save_set_flags(0);
    hub_script_start();
    EXPECT_EQ(ctx().mode, kScriptModeHub);
    EXPECT_EQ(ctx().pc, 0);
    EXPECT_NE(save_get_flags() & kSaveScriptStarted, 0u);
}

TEST_F(HubScript, RunsItsSubsetAndHoldsOnTheRest) {
    struct Case {
        const char* name;
        std::function<void(HubScript&)> set;
        // Each row writes command 0 and takes one step, so 1 means that it ran, 0 that the script
        // holds there, and 7 that it jumped.
        int32_t pc_after;
    };
    const Case cases[] = {
        {"37 shows a mission icon",
         [](HubScript& t) { t.op(0, 37).b(2, 31); }, 1},
        {"38 hides it", [](HubScript& t) {
             t.host.icon_mask = 0x80000001u;
             t.op(0, 38).b(2, 31);
         }, 1},
        {"a marker always takes its mode",
         [](HubScript& t) {
             t.ctx().mode = kScriptModeLoop;
             t.map_cmd(0)->kind = kCmdMarker;
             t.map_cmd(0)->arg.w[0] = kScriptModeBriefing;
         },
         1},
        {"27 jumps without telling the map", [](HubScript& t) {
             t.ctx().mode = kScriptModeStart;
             t.op(0, 27).w(2, off(7));
         }, 7},
        {"18 is the map's only", [](HubScript& t) { t.op(0, 18).b(2, 0).b(3, 3); }, 0},
        {"32 is the map's only", [](HubScript& t) { t.op(0, 32); }, 0},
        {"41 is the map's only", [](HubScript& t) { t.op(0, 41).b(3, 0).b(5, 9).b(7, 20); }, 0},
        {"35 never opens the notice",
         [](HubScript& t) { t.op(0, 35).w(2, 9).b(4, 0).b(5, 1).b(6, 1); }, 1},
        {"a block end outside the briefing advances", [](HubScript& t) { t.map_cmd(0)->kind = kCmdBlockEnd; }, 1},
        {"an icon past 32 is refused", [](HubScript& t) { t.op(0, 37).b(2, 32); }, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        host = HubScriptHost{};
        c.set(*this);
        testing::internal::CaptureStderr();
        hub_step();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ctx().pc, c.pc_after) << c.name;
    }
    SetUp();
    host = HubScriptHost{};
    op(0, 37).b(2, 31);
    hub_step();
    // Icon 31 sets bit 31, the highest of the mask, which is why 32 is refused in the table above.
    EXPECT_EQ(host.icon_mask, 0x80000000u);
    EXPECT_EQ(save_get_flags() & kSaveStartGoto, 0u);
    EXPECT_EQ(state().flags & kMapPaused, 0u);
}

// A briefing that reaches a command the hub does not run never ends: one line names the
// script and the command, once, so that a black hub says what it waits for.
TEST_F(HubScript, ACommandTheHubDoesNotRunSaysOnceThatTheBriefingWaitsThere) {
    // The hub runs this command, so the first frame passes it and reaches command 1 at once. The
    // second frame then finds the script at the same place and must print nothing.
    op(0, 28).b(2, 1).b(3, 4);
    op(1, 41).b(3, 0).b(5, 9).b(7, 20);
    const auto frame = [&] {
        testing::internal::CaptureStderr();
        hub_script_run_frame(host);
        return testing::internal::GetCapturedStderr();
    };
    EXPECT_EQ(frame(),
              "[hub] t01.lsc: command 1 (opcode 41): the hub does not run this command, so the script waits here for "
              "good\n");
    EXPECT_EQ(ctx().pc, 1);
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(ctx().pc, 1);
}

// A command the hub refuses is the hub's to tell, even when the map ran the script before.
TEST_F(HubScript, ItsRefusalsCarryTheHubsTag) {
    map_cmd(0)->kind = kCmdMarker;
    map_cmd(0)->arg.w[0] = kScriptModeLoop;
    map_script_step();
    ASSERT_EQ(ctx().pc, 1);
    // Written only after the map's step, so the map has run the marker alone and the refusal is
    // the hub's.
    op(1, 37).b(2, 32);
    testing::internal::CaptureStderr();
    hub_step();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[hub] t01.lsc: command 1 (opcode 37): a mission icon past the 32: refused\n");
}

TEST_F(HubScript, TheBriefingsEndAsksForDiroVezaDuAndStartsTheMission) {
    ctx().mode = kScriptModeBriefing;
    map_cmd(0)->kind = kCmdBlockEnd;
    hub_script_run_frame(host);
    EXPECT_NE(host.flags & kHubWantsChallenge, 0u);
    EXPECT_EQ(save_get_flags() & (kSaveBriefingOver | kSaveStoryMission), kSaveBriefingOver | kSaveStoryMission);
    EXPECT_NE(save_get_flags() & kSaveWaiting, 0u);
    // Cleared so that a second request in the following 12 frames would show; the wait must also
    // end within them.
    host.flags = 0;
    for (int32_t f = 0; f < 12; ++f) hub_script_run_frame(host);
    EXPECT_EQ(save_get_flags() & kSaveWaiting, 0u);
    EXPECT_EQ(host.flags & kHubWantsChallenge, 0u) << "asked once";
    EXPECT_EQ(ctx().pc, 0) << "the hub's start request moves the script on";
    // At the story's ending the hub saves and plays the ending.
    SetUp();
    host = HubScriptHost{};
    host.story = 1;
    host.mission_is_ending = true;
    ctx().mode = kScriptModeBriefing;
    map_cmd(0)->kind = kCmdBlockEnd;
    // Set to 0 first, so that the 2 below must come from this frame, and again at the end so that
    // it does not reach later tests.
    save_set_cleared(0);
    hub_script_run_frame(host);
    EXPECT_EQ(host.state, kHubStateSaving);
    // Compared as a whole: the ending must not ask for the challenge as well.
    EXPECT_EQ(host.flags, kHubSave | kHubEnding);
    EXPECT_EQ(save_get_cleared(), 2);
    save_set_cleared(0);
}

TEST_F(HubScript, FadesMoveTheHubsOwnOverlay) {
    op(0, 14).b(2, 0).b(3, 4);
    hub_script_run_frame(host);
    EXPECT_EQ(host.overlay.step, 32);
    EXPECT_EQ(host.overlay.color[0], 128);
    EXPECT_EQ(state().overlay.step, 0) << "the map's overlay is not touched";
    // The fade's end value is put in by hand, so the next frame finds it done and the script moves
    // on.
    host.overlay.color[3] = 128;
    hub_script_run_frame(host);
    EXPECT_EQ(ctx().pc, 1);
}

}  // namespace
