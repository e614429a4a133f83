// The mission-script interpreter: stepping and its exits, calls, every opcode's
// effect, the flag protocol with the other scenes, and the refusals that keep a
// mod's script inside its arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/mission/start_block.h"
#include "tests/port/core/game/map/map_script_fixture.h"
#include "tests/support/saved_tables.h"
#include "tests/support/sbl_heap.h"

namespace {

// One row describes a single step: set prepares the script and context, pc_after is the command
// index expected afterwards, and yields tells whether the step must give up the rest of the frame.
// The two results are checked apart, because a command may advance and still end the frame, as a
// block end does.
struct StepCase {
    const char* name;
    std::function<void(MapScript&)> set;
    int32_t pc_after;
    bool yields;
};

// SetUp is called by hand for each row, since gtest calls it once per test and not once per row.
// Without it the commands, mode and position one row writes would leak into the next. The row's
// name goes into both messages because the rows share the same source lines.
void run_step_cases(MapScript& t, const StepCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const StepCase& c = cases[i];
        t.SetUp();
        c.set(t);
        t.step();
        EXPECT_EQ(t.ctx().pc, c.pc_after) << c.name;
        EXPECT_EQ(t.yielded(), c.yields) << c.name;
    }
}

// Three outcomes are told apart here. Advancing without a yield lets the next command run in the
// same frame, advancing with a yield ends the frame but moves on, and an unchanged position with a
// yield is a hold, so the same command is met again next frame.
TEST_F(MapScript, StepExitsOfMarkersBlockEndsAndUnknownCommands) {
    const StepCase cases[] = {
        {"a marker in the start block takes its mode and advances",
         [](MapScript& t) {
             // Operand offsets count from the start of the record, so the word at 2 is arg.w[0],
             // the one that carries a marker's mode.
             t.ctx().mode = kScriptModeStart;
             t.op(0, 0).w(2, kScriptModeLoop).c->kind = kCmdMarker;
         },
         1, false},
        {"a block end in mode 3 only advances",
         [](MapScript& t) {
             t.ctx().mode = kScriptModeStart;
             t.map_cmd(0)->kind = kCmdBlockEnd;
         },
         1, true},
        {"a block end in mode 4 goes back to the loop",
         [](MapScript& t) {
             t.ctx().mode = kScriptModeLoop;
             // The loop start and the position differ, so going back to 40 can't be mistaken for a
             // plain advance to 51.
             t.ctx().loop_pc = 40;
             t.ctx().pc = 50;
             t.map_cmd(50)->kind = kCmdBlockEnd;
         },
         40, true},
        {"opcode 0 holds", [](MapScript&) {}, 0, true},
        {"opcode 37 holds on the map", [](MapScript& t) { t.op(0, 37); }, 0, true},
        {"opcode 66 holds", [](MapScript& t) { t.op(0, 66); }, 0, true},
        {"an unknown kind holds", [](MapScript& t) { t.map_cmd(0)->kind = 7; }, 0, true},
        {"a nop advances in the same frame", [](MapScript& t) { t.op(0, 16); }, 1, false},
        {"a goto jumps without yielding", [](MapScript& t) { t.op(0, 27).w(2, off(9)); }, 9, false},
    };
    run_step_cases(*this, cases, std::size(cases));
}

// The two steps depend on each other: the marker at 0 must advance for the block end at 1 to be
// met. The marker carries mode 2, which would show in the context if a marker were obeyed outside
// the start block.
TEST_F(MapScript, MarkerOutsideTheStartBlockKeepsTheMode) {
    ctx().mode = kScriptModeLoop;
    map_cmd(0)->kind = kCmdMarker;
    map_cmd(0)->arg.w[0] = 2;
    step();
    EXPECT_EQ(ctx().mode, kScriptModeLoop);
    // Set after the marker's step, so that the block end is the command that has to clear it.
    state().flags = kMapWonBranch;
    map_cmd(1)->kind = kCmdBlockEnd;
    step();
    EXPECT_EQ(state().flags & kMapWonBranch, 0u) << "a block end ends the victory branch";
}

// Each test opcode, true and false: "then" calls kThen, "else" calls kElse.
TEST_F(MapScript, EveryTestTakesThenOrElse) {
    // set gets the wanted answer and arranges operands and state so that the opcode comes to it.
    // Targets are given as command indices, and off() turns an index into the offset a script
    // stores, which is also the form the call stack holds.
    struct Case {
        const char* name;
        std::function<void(MapScript&, bool)> set;
    };
    const Case cases[] = {
        {"48 midnight",
         [](MapScript& t, bool yes) {
             t.op(0, 48).w(2, off(kThen)).w(4, off(kElse));
             t.state().clock[3] = yes ? 0 : 2;
         }},
        {"49 end time",
         [](MapScript& t, bool yes) {
             t.op(0, 49).w(2, off(kThen)).w(4, off(kElse));
             // The false row has 31 against an end time of 30 with the other two parts equal. It
             // must call else, so all three parts have to match and a clock already beyond the end
             // time does not count.
             t.state().clock[0] = 2, t.state().clock[1] = 17, t.state().clock[2] = yes ? 30 : 31;
             t.state().end_time[0] = 2, t.state().end_time[1] = 17, t.state().end_time[2] = 30;
         }},
        {"50 base owner",
         [](MapScript& t, bool yes) {
             // The byte at 2 picks the base and the byte at 3 is the owner asked for.
             t.op(0, 50).b(2, 3).b(3, 1).w(4, off(kThen)).w(6, off(kElse));
             map_base_get(3)->owner = yes ? 1 : 0;
         }},
        {"50 base owned by nobody",  // owner 2 is a side of its own here
         [](MapScript& t, bool yes) {
             t.op(0, 50).b(2, 3).b(3, 2).w(4, off(kThen)).w(6, off(kElse));
             map_base_get(3)->owner = yes ? 2 : 1;
         }},
        {"51 battle at base",
         [](MapScript& t, bool yes) {
             t.op(0, 51).w(2, off(kThen)).w(4, off(kElse)).b(6, 2);
             t.state().mode = kMapModeEngage;
             t.state().engage_base = yes ? 2 : 255;
         }},
        {"52 variable",
         [](MapScript& t, bool yes) {
             t.op(0, 52).b(2, 4).b(3, 9).w(4, off(kThen)).w(6, off(kElse));
             t.ctx().vars[4] = yes ? 9 : 8;
         }},
        {"55 garrisoned",
         [](MapScript& t, bool yes) {
             t.op(0, 55).b(2, 1).b(3, 5).b(4, 6).w(6, off(kThen)).w(8, off(kElse));
             map_base_get(6)->owner = 1;
             // The slot is placed at index 2 of the garrison, so the search has to look beyond the
             // first entry. The false row has slot 4 there while the script asks for slot 5.
             map_base_get(6)->garrison[2] = yes ? 5 : 4;
         }},
        {"56 base count",
         [](MapScript& t, bool yes) {
             t.op(0, 56).b(2, 0).b(3, 2).w(4, off(kThen)).w(6, off(kElse));
             // unit_count[2] is the number of bases in use, here 3, so bases 0 to 2 count. The
             // script asks whether side 0 holds 2. In the true row bases 0 and 1 make 2. In the
             // false row base 0 makes 1, and base 5 would wrongly bring it to 2 if bases past the
             // count were included.
             t.state().unit_count[2] = 3;
             map_base_get(0)->owner = 0, map_base_get(1)->owner = yes ? 0 : 1, map_base_get(2)->owner = 2;
             map_base_get(5)->owner = 0;  // past the base count: not counted
         }},
        {"57 time, day 15 matches any day",
         [](MapScript& t, bool yes) {
             // Here the operand changes and the clock stays at 3, 6, 10. Day 15 must pass although
             // the clock's day is 3, and the last operand then decides: 10 matches, 11 does not.
             t.op(0, 57).b(2, 15).b(3, 6).b(4, yes ? 10 : 11).w(6, off(kThen)).w(8, off(kElse));
             t.state().clock[0] = 3, t.state().clock[1] = 6, t.state().clock[2] = 10;
         }},
        {"60 enemy unit defeated",
         [](MapScript& t, bool yes) {
             t.op(0, 60).b(2, 1).b(3, 2).w(4, off(kThen)).w(6, off(kElse));
             map_units()[map_unit_index(1, 2)].flags = yes ? kUnitDefeated : 0;
         }},
        {"62 facility event, cleared when read",
         [](MapScript& t, bool yes) {
             t.op(0, 62).w(2, off(kThen)).w(4, off(kElse));
             t.state().events = yes ? kMapFacilityEvent : 0;
         }},
        {"63 story cleared: else first, then second",
         [](MapScript& t, bool yes) {
             // The two targets stand the other way round from the other tests: the word at 2 is
             // else and the word at 4 is then. Reading them in the usual order would swap the
             // branches.
             t.op(0, 63).w(2, off(kElse)).w(4, off(kThen));
             save_set_cleared(yes ? 2 : 0);
         }},
    };
    for (const Case& c : cases) {
        for (bool yes : {true, false}) {
            SetUp();
            c.set(*this, yes);
            step();
            EXPECT_EQ(ctx().pc, yes ? kThen : kElse) << c.name << (yes ? " (then)" : " (else)");
            EXPECT_FALSE(yielded()) << c.name << ": a called block starts in the same frame";
            EXPECT_EQ(ctx().sp, 1) << c.name;
            EXPECT_EQ(ctx().stack[0], off(1)) << c.name << ": returns to the next command";
        }
    }
    save_set_cleared(0);
    EXPECT_EQ(state().events & kMapFacilityEvent, 0u);
}

// Both 0 and 0xFFFF mean no target. Variable 0 equals 0, so the test holds and takes the empty
// then. Nothing is pushed, command 1 sets variable 1 to 7 in the same frame, and command 2 ends
// the frame with the position still on it. The else is a real target, so falling back to it would
// show.
TEST_F(MapScript, ATakenTargetOfNoneGoesOnWithTheNextCommand) {
    for (uint16_t none : {uint16_t(0), uint16_t(0xFFFF)}) {
        SetUp();
        op(0, 52).b(2, 0).b(3, 0).w(4, none).w(6, off(kElse));
        op(1, 28).b(2, 1).b(3, 7);
        op(2, 25).w(2, 1);
        map_script_run_frame();
        EXPECT_EQ(ctx().vars[1], 7) << none;
        EXPECT_EQ(ctx().pc, 2) << none;
        EXPECT_EQ(ctx().sp, 0) << none;
    }
}

TEST_F(MapScript, CallsNestFourDeepAndReturnInOrder) {
    // Blocks 10, 20, 30, 40 each call the next; block 50 would be the fifth.
    for (int32_t b = 0; b < 5; ++b) op(10 * (b + 1), 52).b(2, 0).b(3, 0).w(4, off(10 * (b + 2))).w(6, 0);
    op(0, 52).b(2, 0).b(3, 0).w(4, off(10)).w(6, 0);
    // Four steps go from 0 to 10, 20, 30 and 40, and each one pushes a return. The stack is then
    // full, with the position on a command that wants a fifth call.
    for (int32_t k = 0; k < 4; ++k) step();
    EXPECT_EQ(ctx().sp, 4);
    EXPECT_EQ(ctx().pc, 40);
    const std::string warning = frame_with_stderr();
    EXPECT_EQ(ctx().pc, 40) << "the fifth call is refused and holds the script";
    EXPECT_EQ(ctx().sp, 4);
    EXPECT_NE(warning.find("[map] t01.lsc: command 40 (opcode 52): a call nested deeper than four: refused"),
              std::string::npos)
        << warning;
    // A refused command leaves the position where it is and is met again every frame, so without a
    // memory of the warning it would be printed once a frame.
    EXPECT_EQ(frame_with_stderr(), "") << "one warning for a command that holds";
    // Returns unwind the stack in order.
    op(40, 30);
    step();
    // The call made at 30 pushed the offset of command 31, and that is the entry on top of the
    // stack.
    EXPECT_EQ(ctx().pc, 31);
    EXPECT_EQ(ctx().sp, 3);
    // A return with an empty stack goes back to its first entry.
    ctx().sp = 0;
    ctx().stack[0] = off(5);
    op(31, 30);
    step();
    EXPECT_EQ(ctx().pc, 5);
    // The depth must stay at 0 and not fall to -1, or the next push would write before the array.
    EXPECT_EQ(ctx().sp, 0);
}

// Arrays of eight are probed with 8, the first index outside them, or with 9, and the sixteen
// variables with 16. why is the exact text the warning must hold between the command's place and
// the word refused, so a refusal by another check fails the row.
TEST_F(MapScript, OperandsOutsideTheirArraysAreRefused) {
    struct Case {
        const char* name;
        std::function<void(MapScript&)> set;
        const char* why;
    };
    const Case cases[] = {
        {"a variable past sixteen", [](MapScript& t) { t.op(0, 28).b(2, 16).b(3, 1); }, "a variable past the sixteen"},
        {"a side past 1", [](MapScript& t) { t.op(0, 44).b(2, 2).b(3, 0); }, "a side other than 0 or 1"},
        {"a slot past 8", [](MapScript& t) { t.op(0, 47).b(2, 8); }, "a unit slot past the eight"},
        {"a base past 8", [](MapScript& t) { t.op(0, 29).b(2, 8); }, "a base past the eight"},
        {"a goto before the commands", [](MapScript& t) { t.op(0, 27).w(2, 200); }, "a target outside the script"},
        {"a goto past the end", [](MapScript& t) { t.op(0, 27).w(2, off(1024)); }, "a target outside the script"},
        {"a branch past the end",
         [](MapScript& t) { t.op(0, 48).w(2, off(2000)).w(4, 0); }, "a target outside the script"},
        {"opcode 41 in the last record",
         [](MapScript& t) {
             // Opcode 41 reads the record after it as data. At 1023, the last command, that record
             // would be 1024 and outside the script.
             t.ctx().pc = 1023;
             t.op(1023, 41).b(3, 0);
         },
         "its data record past the script's end"},
        {"a slot past 8 in opcode 60",
         [](MapScript& t) { t.op(0, 60).b(2, 1).b(3, 9).w(4, 0).w(6, 0); }, "a unit slot past the eight"},
        {"a placement in base 9", [](MapScript& t) { t.op(0, 45).b(2, 0).b(3, 0).b(4, 0).b(5, 9); }, "a base past the eight"},
        {"damage to side 2", [](MapScript& t) { t.op(0, 20).b(2, 2).b(3, 0).b(4, 50); }, "a side other than 0 or 1"},
        {"damage to slot 8", [](MapScript& t) { t.op(0, 20).b(2, 0).b(3, 8).b(4, 50); }, "a unit slot past the eight"},
        {"a garrison of side 2",
         [](MapScript& t) { t.op(0, 55).b(2, 2).b(3, 0).b(4, 0).w(6, 0).w(8, 0); }, "a side other than 0 or 1"},
        {"slot 8 in a garrison",
         [](MapScript& t) { t.op(0, 55).b(2, 0).b(3, 8).b(4, 0).w(6, 0).w(8, 0); }, "a unit slot past the eight"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.set(*this);
        // Read after set has run, because one row moves the position to 1023. A refusal must leave
        // it exactly there.
        const int32_t pc = ctx().pc;
        const std::string warning = frame_with_stderr();
        EXPECT_EQ(ctx().pc, pc) << c.name;
        EXPECT_EQ(ctx().vars[0], 0) << c.name;
        EXPECT_NE(warning.find(std::string(": ") + c.why + ": refused"), std::string::npos) << c.name << ": " << warning;
        EXPECT_NE(warning.find("t01.lsc: command " + std::to_string(pc)), std::string::npos) << c.name;
    }
}

// A goto to itself never yields, so only a limit on the steps of one frame can end it. Without
// that limit the game would hang inside the interpreter.
TEST_F(MapScript, AScriptThatCirclesWithoutWaitingEndsTheFrame) {
    op(0, 27).w(2, off(0));
    const std::string warning = frame_with_stderr();
    EXPECT_TRUE(yielded());
    EXPECT_NE(warning.find("without a wait: refused"), std::string::npos) << warning;
}

// A command the map does not run holds the script for good: one line says where, and
// the frames after it say nothing more.
TEST_F(MapScript, ACommandTheMapDoesNotRunSaysOnceThatTheScriptWaitsThere) {
    // The expected text is compared whole and not searched for, so an extra line in the first
    // frame fails too. A wrong opcode is reported by its number and a wrong kind by its
    // hexadecimal value.
    const struct {
        const char* name;
        uint8_t kind, opcode;
        const char* line;
    } cases[] = {
        {"the hub's icon command", kCmdCommand, 37,
         "[map] t01.lsc: command 0 (opcode 37): the map does not run this command, so the script waits here for good\n"},
        {"an opcode of neither table", kCmdCommand, 9,
         "[map] t01.lsc: command 0 (opcode 9): the map does not run this command, so the script waits here for good\n"},
        {"a record of another kind", 0x33, 0,
         "[map] t01.lsc: command 0 (kind 0x33) is no command the map runs, so the script waits here for good\n"},
    };
    for (const auto& c : cases) {
        SetUp();
        op(0, c.opcode);
        map_cmd(0)->kind = c.kind;
        EXPECT_EQ(frame_with_stderr(), c.line) << c.name;
        EXPECT_TRUE(yielded()) << c.name;
        EXPECT_EQ(ctx().pc, 0) << c.name;
        EXPECT_EQ(frame_with_stderr(), "") << c.name;
        EXPECT_EQ(ctx().pc, 0) << c.name;
    }
}

TEST_F(MapScript, RunningPastTheLastCommandHolds) {
    ctx().pc = 1023;
    op(1023, 16);
    // The command at 1023 advances without yielding, so the same frame goes on to 1024. The
    // interpreter must notice that no command is there before it reads one, and stay at 1024.
    const std::string warning = frame_with_stderr();
    EXPECT_EQ(ctx().pc, 1024);
    EXPECT_NE(warning.find("no command at this position"), std::string::npos) << warning;
}

TEST_F(MapScript, StartBeginsThreeCommandsBeforeTheLoop) {
    map_get_script()->entry_b = off(20);
    ctx().vars[3] = 9;
    map_script_start();
    EXPECT_EQ(ctx().loop_pc, 20);
    // The start position is the loop's command less three: 20 - 3 = 17. The variable set to 9
    // above must be back at 0, so a new start does not see values from the script before it.
    EXPECT_EQ(ctx().pc, 17);
    EXPECT_EQ(ctx().mode, kScriptModeStart);
    EXPECT_EQ(ctx().vars[3], 0);
    EXPECT_NE(save_get_flags() & kSaveScriptStarted, 0u);
}

// A story map whose start block is over with no unit of the player's on it could never
// end: at the marker that starts the main loop it ends as a lost mission does and leaves
// the hub the word to say why. A unit of the player's own, deployed or built, keeps it
// running; an enemy's unit that a command put in the player's row does not.
TEST_F(MapScript, AStoryMapWhoseStartIsOverWithNoUnitOfThePlayersEndsAsALostMission) {
    // units places what stands on the map and ends tells whether the marker must finish the
    // mission. All the outcomes below hang on that one value: the over flag, the ending mode, the
    // yield, the word for the hub and the message.
    struct Case {
        const char* what;
        uint32_t save_flags;
        std::function<void()> units;
        bool ends;
    };
    const Case cases[] = {
        {"no unit at all", kSaveStoryMission, [] {}, true},
        {"a unit of the player's", kSaveStoryMission,
         [] {
             // Of team 0, whatever team another test left the record in.
             unit_get(0, 2)->side_team = 0;
             // Row 2 and not row 0, so the search has to go through the player's rows and not stop
             // at the first.
             map_units()[2].unit = unit_get(0, 2);
         },
         false},
        {"only an enemy's unit in the player's row", kSaveStoryMission, [] { map_units()[0].unit = unit_get(1, 0); },
         true},
        {"only a defeated unit of the player's", kSaveStoryMission,
         [] {
             map_units()[0].unit = unit_get(0, 0);
             map_units()[0].flags = kUnitDefeated;
         },
         true},
        {"no unit on a map that is no story mission's", 0, [] {}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        // Called for its effect: it takes away any word left by an earlier row or test, so the
        // check after the step sees this row's alone.
        mission_start_take_no_unit();
        save_set_flags(c.save_flags);
        c.units();
        ctx().mode = kScriptModeStart;
        op(0, 0).w(2, kScriptModeLoop).c->kind = kCmdMarker;
        testing::internal::CaptureStderr();
        step();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ctx().mode, kScriptModeLoop) << c.what;
        EXPECT_EQ((state().flags & kMapMissionOver) != 0, c.ends) << c.what;
        EXPECT_EQ(state().mode == kMapModeEnding, c.ends) << c.what;
        // A marker normally advances within the frame. It yields here only when it has ended the
        // mission.
        EXPECT_EQ(yielded(), c.ends) << c.what;
        EXPECT_EQ(mission_start_take_no_unit(), c.ends) << c.what;
        EXPECT_EQ(said, c.ends ? "[map] t01.lsc: the start block is over and no unit of the player's stands on the "
                                 "map, so the mission ends as a lost one and the army goes back to the hub\n"
                               : "")
            << c.what;
    }
    // A marker that is no loop's keeps the start block running.
    SetUp();
    // The same story flag and the same empty map as in the first row, so the marker's mode is all
    // that keeps the mission from ending.
    save_set_flags(kSaveStoryMission);
    ctx().mode = kScriptModeBriefing;
    op(0, 0).w(2, kScriptModeStart).c->kind = kCmdMarker;
    step();
    EXPECT_EQ(state().flags & kMapMissionOver, 0u);
}

// What START asks of a start block for an army of no unit, against the map's own
// interpreter run on the same script with every row of the player's empty: the teams of
// the player's units the map builds (command 42) are the teams the walk finds. Each case
// is a command whose answer hangs on the player's rows as the start block leaves them;
// the map's engagements end won.
TEST_F(MapScript, TheStartBlockWalkFindsTheTeamsTheMapBuildsForAnArmyOfNoUnit) {
    // The scripts ask for these two values and the start units below are given them. They must
    // agree, or the marshal and monster tests would find nothing.
    constexpr uint8_t kMarshal = 20;
    constexpr uint16_t kMonster = 77;
    const auto loop = [this](int32_t n) { op(n, 0).w(2, kScriptModeLoop).c->kind = kCmdMarker; };
    // The team is written to the bytes at 3 and 4. The one at 4 is arg.b[2], which the loop below
    // reads to note the team.
    const auto builds = [this](int32_t n, uint8_t team) { op(n, 42).b(2, 0).b(3, team).b(4, team); };
    const auto on_map = [this](int32_t n) { op(n, 44).b(2, 0).b(3, 0); };
    const auto near = [this](int32_t n, uint8_t side, uint16_t then, uint16_t otherwise) {
        op(n, 54).w(2, 0).w(4, 0).w(6, 50).b(8, side).b(9, 255).w(10, then).w(12, otherwise);
    };
    const auto has_monster = [this](int32_t n, uint16_t then, uint16_t otherwise) {
        op(n, 61).w(2, kMarshal).w(4, kMonster).w(6, then).w(8, otherwise);
    };
    struct Case {
        const char* what;
        std::function<void()> script;
        // A bit set with bit t standing for team t, so 0b101 means teams 0 and 2 were built and
        // team 1 was not.
        uint32_t teams;
    };
    const Case cases[] = {
        {"a player's row on the map with no unit is no unit near a place",
         [&] {
             on_map(0);
             near(1, 0, off(50), 0);
             loop(2);
             builds(50, 0);
             op(51, 30);
         },
         0},
        {"a unit of the player's built and on the map is near: its then is called",
         [&] {
             builds(0, 0);
             on_map(1);
             near(2, 0, off(50), 0);
             loop(3);
             builds(50, 1);
             op(51, 30);
         },
         0b11},
        {"a then of none steps past a command for each unit near",
         [&] {
             // One unit is near, so the position goes one command further than usual: the marker
             // at 3 is passed over, command 4 builds team 2, and the marker at 5 ends the block.
             // With no extra step the marker at 3 would end it and the result would be 0b1.
             builds(0, 0);
             on_map(1);
             near(2, 0, 0, 0);
             loop(3);
             builds(4, 2);
             loop(5);
         },
         0b101},
        {"an enemy unit near a place",
         [&] {
             unit_get(1, 0)->side_team = 0x10;
             formation_get(1, 0)->marshal = kMarshal;
             // Rows of the enemy follow the player's eight, so 8 is the enemy's slot 0, the same
             // slot whose unit and formation are filled in above.
             map_units()[8].flags = kUnitOnMap;
             near(0, 1, off(50), 0);
             loop(1);
             builds(50, 0);
             op(51, 30);
         },
         0b1},
        {"a player's row counted with no unit has no monster",
         [&] {
             on_map(0);
             has_monster(1, off(50), 0);
             loop(2);
             builds(50, 0);
             op(51, 30);
         },
         0},
        {"a unit with the monster: then is called and stepped into at its second command",
         [&] {
             // The called block is entered at 51 and not at 50, so team 1 is never built. Command
             // 0 gives team 0 and command 51 gives team 2: 0b101.
             builds(0, 0);
             on_map(1);
             has_monster(2, off(50), 0);
             loop(3);
             builds(50, 1);
             builds(51, 2);
             op(52, 30);
         },
         0b101},
        {"a unit with the monster: else is called on top of then",
         [&] {
             // Both calls are pushed and else lies on top, so it runs first: 60 builds team 3, and
             // its return leads to 51, the second command of then, which builds team 2. Team 1 at
             // 50 is passed over. With team 0 from command 0 that makes 0b1101.
             builds(0, 0);
             on_map(1);
             has_monster(2, off(50), off(60));
             loop(3);
             builds(50, 1);
             builds(51, 2);
             op(52, 30);
             builds(60, 3);
             op(61, 30);
         },
         0b1101},
        {"an engagement at a point begins with a player's row on the map, unit or not",
         [&] {
             on_map(0);
             // Both targets are block 50, so the block runs whatever the battle's result, and team
             // 0 in the answer shows that the engagement began.
             op(1, 33).w(2, 0).w(4, 0).w(6, 50).b(10, 0).b(11, 255).w(12, off(50)).w(14, off(50));
             loop(2);
             builds(50, 0);
             op(51, 30);
         },
         0b1},
        {"an engagement at a base begins with the base's garrison, which only the running map knows",
         [&] {
             // The walk is handed the script and a context but not this garrison, so it has to
             // reckon with the engagement beginning.
             map_base_get(0)->garrison_count = 1;
             map_base_get(0)->garrison[0] = 0;
             op(0, 34).b(2, 0).b(4, 0).w(6, off(50)).w(8, off(50));
             loop(1);
             builds(50, 0);
             op(51, 30);
         },
         0b1},
        {"an ambush looks for a marshal, which a row with no unit has not",
         [&] {
             on_map(0);
             // Both targets build team 0, so an empty answer can only mean that no ambush began.
             op(1, 32).b(3, kMarshal).b(5, 0).w(6, off(50)).w(8, off(50));
             loop(2);
             builds(50, 0);
             op(51, 30);
         },
         0},
    };
    test_support::SavedTables tables;
    // The rows below overwrite entries of this shared table, so it is handed over for keeping
    // before the first change.
    tables.keep(game_start_units);
    for (const Case& c : cases) {
        SetUp();
        sbl_test_reset_memory();  // the map's loads of the built unit's pictures and model
        save_reset_story();
        for (int32_t slot = 0; slot < kUnitSlots; ++slot) {
            unit_build_from_formation(0, slot, kTeams, 1);  // Diro Veza Du deployed nothing
            unit_build_from_formation(1, slot, kTeams, 1);
        }
        // Runs after the rows have been emptied, because some cases put an enemy unit or a
        // garrison in place that the emptying or SetUp would wipe out again.
        c.script();
        // The start unit that command 42 gives each team holds the marshal and the monster.
        for (int32_t team = 0; team < kTeams; ++team) {
            // The table holds kTeams entries per story, so the entries changed are those of the
            // story just reset to.
            StartUnitDef& unit = game_start_units[save_get_story() * kTeams + team];
            unit = StartUnitDef{};
            unit.marshal = kMarshal;
            unit.monster[0].id = kMonster;
            // The other two places get an id that differs from kMonster, leaving the first as the
            // one that can match.
            unit.monster[1].id = unit.monster[2].id = 0xFFFF;
        }
        ScriptCtx from{};
        from.mode = kScriptModeStart;
        // The walk must come before the map's run, which builds units into the rows the walk
        // starts from. It gets a context of its own, so the fixture's is still at the start for
        // the run below.
        const uint32_t walked = mission_start_player_teams(*map_get_script(), from);

        uint32_t built = 0;
        ctx().mode = kScriptModeStart;
        // The limit of 400 steps ends a run that never reaches the loop marker, and the mode check
        // after the loop then reports it.
        for (int32_t k = 0; k < 400 && ctx().mode != kScriptModeLoop; ++k) {
            // The position may lie outside the script, and no command is looked up then.
            const HubCmd* cmd = ctx().pc >= 0 && ctx().pc < kMissionScriptCommands ? map_cmd(ctx().pc) : nullptr;
            // Noted before the step that carries the command out, since the position may move on
            // with it. A command met while the script is waiting is not run by this step and is
            // left out.
            if (cmd != nullptr && cmd->kind == kCmdCommand && cmd->op == 42 && !script_waiting())
                built |= 1u << cmd->arg.b[2];
            // Stands in for the battle scene in two stages. While the position is still on the
            // engagement command, the battle is given its end and result for that command to read.
            // Once the position has moved on, the mode goes back to idle so that the script can
            // continue.
            if (state().mode == kMapModeEngage) {
                if (cmd != nullptr && cmd->op >= 32 && cmd->op <= 34) {  // the battle is over, won
                    state().battle_timer = 100;
                    state().battle_outcome = 0;
                } else {
                    state().mode = kMapModeIdle;  // the map is back from it
                }
            }
            step();
        }
        EXPECT_EQ(ctx().mode, kScriptModeLoop) << c.what << ": the map's start block did not end";
        // Both results are checked against the same written set and not only against each other,
        // so a mistake shared by the map and the walk still fails.
        EXPECT_EQ(built, c.teams) << c.what << ": the map";
        EXPECT_EQ(walked, c.teams) << c.what << ": the walk";
    }
}

}  // namespace
