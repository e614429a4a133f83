// Whether the hub gets through a mission script, read from the script alone: each
// verdict is held against the hub's own interpreter run on the same script.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "port/core/src/game/mission/hub_script.h"
#include "port/core/src/game/mission/hub_walk.h"
#include "tests/port/core/game/map/map_script_fixture.h"

namespace {

class HubWalk : public MapScript {
public:
    // Whether the hub's interpreter, started as the hub starts it, fails to stand at
    // the briefing's block end after a number of frames, where the hub's menu comes.
    bool interpreter_holds(bool story_mission) {
        save_set_flags(story_mission ? kSaveStoryMission : 0);
        hub_script_start();
        HubScriptHost host{};
        testing::internal::CaptureStderr();
        for (int frame = 0; frame < 60; ++frame) hub_script_run_frame(host);
        testing::internal::GetCapturedStderr();
        const ScriptCtx& c = *map_get_script_ctx();
        const bool at_briefing_end = c.pc >= 0 && c.pc < kMissionScriptCommands &&
                                     map_cmd(c.pc)->kind == kCmdBlockEnd && c.mode == kScriptModeBriefing;
        return !at_briefing_end;
    }
    // A briefing the hub plays to its end: mode 2, a variable set, the block end.
    void briefing_at(int32_t n) {
        map_cmd(n)->kind = kCmdMarker;
        map_cmd(n)->arg.w[0] = kScriptModeBriefing;
        op(n + 1, 28).b(2, 3).b(3, 1);
        map_cmd(n + 2)->kind = kCmdBlockEnd;
    }
};

TEST_F(HubWalk, FindsWhereTheHubStopsForGoodAsItsInterpreterDoes) {
    const struct {
        const char* what;
        std::function<void(HubWalk&)> write;
        const char* why;  // empty: the hub gets through
    } cases[] = {
        {"a briefing from the top and from entry_a",
         [](HubWalk& t) {
             t.briefing_at(0);
             map_get_script()->entry_a = off(0);
         },
         ""},
        {"a zeroed script", [](HubWalk&) { std::memset(static_cast<void*>(map_get_script()), 0, sizeof(MissionScript)); },
         "its command 0 (opcode 0) is no command the hub runs"},
        {"a command only the map runs on the way",
         [](HubWalk& t) {
             t.op(0, 28).b(2, 1).b(3, 1);
             t.op(1, 18).b(2, 0).b(3, 3);
             t.briefing_at(2);
             map_get_script()->entry_a = off(2);
         },
         "its command 1 (opcode 18) is no command the hub runs"},
        {"a jump outside the script",
         [](HubWalk& t) {
             t.op(0, 27).w(2, 0xFFF0);
             t.briefing_at(1);
             map_get_script()->entry_a = off(1);
         },
         "its command 0 (opcode 27) names a target outside the script, which the hub refuses"},
        {"a mission icon past the hub's",
         [](HubWalk& t) {
             t.briefing_at(0);
             t.op(4, 37).b(2, 40);
             map_get_script()->entry_a = off(4);
         },
         "its command 4 (opcode 37) names mission icon 40, past the hub's 32"},
        {"a record of no kind",
         [](HubWalk& t) {
             t.briefing_at(0);
             t.map_cmd(5)->kind = 0x21;
             map_get_script()->entry_a = off(5);
         },
         "its command 5 (kind 0x21) is no command the hub runs"},
        // The hub has no test to leave a round by.
        {"a round with a wait in it",
         [](HubWalk& t) {
             t.op(0, 25).w(2, 2);
             t.op(1, 27).w(2, off(0));
             t.briefing_at(2);
             map_get_script()->entry_a = off(2);
         },
         "its commands from 0 on go round for good, never to the briefing's end"},
        {"a round through a block end outside a briefing",
         [](HubWalk& t) {
             t.map_cmd(0)->kind = kCmdBlockEnd;
             t.op(1, 27).w(2, off(0));
             t.briefing_at(2);
             map_get_script()->entry_a = off(2);
         },
         "its commands from 0 on go round for good, never to the briefing's end"},
        {"a round without a wait",
         [](HubWalk& t) {
             t.op(0, 28).b(2, 1).b(3, 1);
             t.op(1, 27).w(2, off(0));
             t.briefing_at(2);
             map_get_script()->entry_a = off(2);
         },
         "its commands from 0 on go round without a wait, which the hub refuses"},
        // The hub's screen is up after the top's fade, but its menu comes only at the
        // briefing's end.
        {"a stop after the top's fade",
         [](HubWalk& t) {
             t.op(0, 13).b(2, 0).b(3, 0);
             t.op(1, 18).b(2, 0).b(3, 3);
             t.briefing_at(2);
             map_get_script()->entry_a = off(2);
         },
         "its command 1 (opcode 18) is no command the hub runs"},
        {"a fade, a wait, a talk, a sound and an icon on the way",
         [](HubWalk& t) {
             t.op(0, 13).b(2, 0).b(3, 0);
             t.op(1, 25).w(2, 2);
             t.op(2, 22).w(2, 0xFFFF);
             t.op(3, 64).w(2, 0x9002);
             t.op(4, 37).b(2, 3);
             t.briefing_at(5);
             map_get_script()->entry_a = off(5);
         },
         ""},
        {"a stop before the top's fade",
         [](HubWalk& t) {
             t.op(0, 18).b(2, 0).b(3, 3);
             t.op(1, 13).b(2, 0).b(3, 0);
             t.briefing_at(2);
             map_get_script()->entry_a = off(2);
         },
         "its command 0 (opcode 18) is no command the hub runs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.write(*this);
        char why[200] = "unset";
        const bool through = hub_script_gets_through(*map_get_script(), why, sizeof why);
        EXPECT_EQ(through, c.why[0] == 0);
        EXPECT_STREQ(why, c.why);
        // From one of its two starts the interpreter misses the briefing's end where the walk says held.
        const bool holds = interpreter_holds(false) || interpreter_holds(true);
        EXPECT_EQ(holds, !through);
    }
}

}  // namespace
