// The map interpreter's opcodes: each one's effect, the waiting commands and the
// flag protocol they keep with the rest of the game, and the engagements.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/map/map_pad_input.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "tests/support/core_pad_buttons.h"
#include "tests/support/game_pad_frames.h"
#include "tests/port/core/game/map/map_script_fixture.h"

namespace {

class MapScriptOps : public MapScript {
public:
    // The base class resets the map and the script but, of the save, just the flags. The units
    // that the cases fill need the whole save context zeroed, or one case's monsters would show up
    // in the next.
    void SetUp() override {
        std::memset(static_cast<void*>(&save_ctx()), 0, sizeof(SaveCtx));
        MapScript::SetUp();
    }
    // A unit of the save with three monsters: (max HP, current HP) each, id 0xFFFF for none.
    BattleUnit& unit(int32_t side, int32_t slot, std::initializer_list<std::array<int32_t, 3>> monsters) {
        BattleUnit& u = *unit_get(side, slot);
        int32_t k = 0;
        // The places not listed become "none" below. k is not checked here, so a list may hold at
        // most three monsters.
        for (const auto& m : monsters) {
            u.monster[k].id = uint16_t(m[0]);
            u.monster[k].stats.hp = uint16_t(m[1]);
            u.monster[k].stats.hp_now = uint16_t(m[2]);
            ++k;
        }
        for (; k < 3; ++k) u.monster[k].id = 0xFFFF;
        return u;
    }
    // The unit's formation (team = slot) with its marshal.
    void marshal(int32_t side, int32_t slot, uint8_t id) {
        // The side is in the high four bits and the team in the low four: side 1, slot 3 gives
        // 0x13. With the team equal to the slot, the unit leads to the formation written on the
        // next line.
        unit_get(side, slot)->side_team = uint8_t(side << 4 | slot);
        formation_get(side, slot)->marshal = id;
    }
    // Returns the number of frames run, counting the one in which pc moved, so 1 means the first
    // frame; -1 means that pc did not move within the limit.
    int32_t frames_until_pc_moves(int32_t limit) {
        const int32_t pc = ctx().pc;
        for (int32_t f = 1; f <= limit; ++f) {
            map_script_run_frame();
            if (ctx().pc != pc) return f;
        }
        return -1;
    }
};

// Each case puts its command in record 0 and runs a single step, so the table suits commands that
// finish at once: the loop expects pc 1 and no yield for all of them. Commands that wait, yield or
// branch belong in tests of their own.
TEST_F(MapScriptOps, EachCommandsEffect) {
    struct Case {
        const char* name;
        std::function<void(MapScriptOps&)> set;
        std::function<void(MapScriptOps&)> check;
    };
    const Case cases[] = {
        {"18 draws a variable 0..n", [](MapScriptOps& t) { t.op(0, 18).b(2, 2).b(3, 3); },
         [](MapScriptOps& t) { EXPECT_LE(t.ctx().vars[2], 3); }},
        {"19 turns the clock back and sets the time left",
         [](MapScriptOps& t) {
             // 1 day, 2 hours and 15 minutes come off day 2, 10:30, giving day 1, 08:15; the
             // clock's fourth byte, set to 0x11, goes to 0.
             t.op(0, 19).b(2, 1).b(3, 2).b(4, 15);
             std::memcpy(t.state().clock, "\x02\x0A\x1E\x11", 4);
             std::memcpy(t.state().end_time, "\x03\x00\x00", 3);
         },
         [](MapScriptOps& t) {
             EXPECT_EQ(t.state().clock[0], 1);
             EXPECT_EQ(t.state().clock[1], 8);
             EXPECT_EQ(t.state().clock[2], 15);
             EXPECT_EQ(t.state().clock[3], 0);
             // A day counts 43200, an hour 1800 and a minute 30. From day 1, 08:15 to day 3, 00:00
             // is 86400 - 14400 - 450 = 71550.
             EXPECT_EQ(t.state().time_limit, 2u * 43200 - 8 * 1800 - 15 * 30);
             EXPECT_EQ(t.state().time_limit_start, t.state().time_limit);
         }},
        {"19 stops at day 0, 00:00",
         [](MapScriptOps& t) {
             t.op(0, 19).b(2, 5);
             t.state().clock[0] = 1;
         },
         [](MapScriptOps& t) {
             EXPECT_EQ(t.state().clock[0], 0);
             EXPECT_EQ(t.state().clock[1], 0);
         }},
        {"20 damages a unit's monsters, never below 1",
         [](MapScriptOps& t) {
             t.op(0, 20).b(2, 0).b(3, 1).b(4, 50);
             t.unit(0, 1, {{5, 100, 80}, {6, 100, 40}});
         },
         [](MapScriptOps&) {
             // A loss of 50 takes 80 to 30, while 40 would go below zero and stops at 1. The
             // missing third monster stays at 0: the floor of 1 does not apply to an empty place.
             EXPECT_EQ(unit_get(0, 1)->monster[0].stats.hp_now, 30);
             EXPECT_EQ(unit_get(0, 1)->monster[1].stats.hp_now, 1);
             EXPECT_EQ(unit_get(0, 1)->monster[2].stats.hp_now, 0);
         }},
        {"21 damages every unit of a base's garrison",
         [](MapScriptOps& t) {
             t.op(0, 21).b(2, 4).b(3, 10);
             map_base_get(4)->owner = 1;
             // The garrison stores slots and the base's owner gives the side, so slot 2 with owner
             // 1 is unit_get(1, 2). The loss is 10 percent of the maximum: 200 * 10 / 100 = 20.
             map_base_get(4)->garrison[0] = 2;
             map_base_get(4)->garrison_count = 1;
             t.unit(1, 2, {{7, 200, 200}});
         },
         [](MapScriptOps&) { EXPECT_EQ(unit_get(1, 2)->monster[0].stats.hp_now, 180); }},
        {"28 sets a variable", [](MapScriptOps& t) { t.op(0, 28).b(2, 15).b(3, 77); },
         [](MapScriptOps& t) { EXPECT_EQ(t.ctx().vars[15], 77); }},
        {"29 builds facilities; a tower gets a reload time",
         [](MapScriptOps& t) { t.op(0, 29).b(2, 5).b(3, 0).b(4, 7); },
         [](MapScriptOps&) {
             EXPECT_EQ(map_base_get(5)->facility[0], 1);
             EXPECT_EQ(map_base_get(5)->facility[1], 0);
             EXPECT_LT(map_base_get(5)->tower_reload[0], 3600);
         }},
        {"36 takes a monster named in big-endian bytes",
         [](MapScriptOps& t) {
             t.op(0, 36).b(2, 1).b(3, 0xBA).b(4, 0x01).b(5, 0x2C);
             // 0xBA says that the id follows in two bytes, 0x01 0x2C = 300. Taking the monster
             // must clear both places that know it, the formation entry and the ownership.
             formation_get(0, 3)->monster[1] = 300;
             monster_set_owned(0, 300, 1);
         },
         [](MapScriptOps&) {
             EXPECT_EQ(formation_get(0, 3)->monster[1], 0xFFFF);
             EXPECT_FALSE(monster_is_owned(0, 300));
         }},
        {"44 puts a unit on the map and counts it",
         [](MapScriptOps& t) {
             t.op(0, 44).b(2, 1).b(3, 4);
             t.state().unit_count[1] = 2;
         },
         [](MapScriptOps& t) {
             // Enemies fill the map records from 8 on: side 1, slot 4 is record 12.
             EXPECT_NE(map_units()[12].flags & kUnitOnMap, 0u);
             EXPECT_EQ(t.state().unit_count[1], 3);
         }},
        {"46 removes a unit",
         [](MapScriptOps& t) {
             t.op(0, 46).b(2, 0).b(3, 3);
             map_units()[3].flags = kUnitOnMap | kUnitMoving;
             map_units()[3].pos = Vec{5, 6, 7};
             t.state().unit_count[0] = 4;
         },
         [](MapScriptOps& t) {
             EXPECT_EQ(map_units()[3].flags, 0u);
             EXPECT_EQ(map_units()[3].pos.x, 0.0f);
             EXPECT_EQ(t.state().unit_count[0], 3);
         }},
        {"47 gives an enemy its orders", [](MapScriptOps& t) { t.op(0, 47).b(2, 6).b(3, 2).b(4, 1).b(5, 3); },
         [](MapScriptOps&) {
             const MapUnit& u = map_units()[14];
             EXPECT_EQ(u.ai_kind, 2);
             EXPECT_EQ(u.ai_state, 1);
             EXPECT_EQ(u.ai_target, 3);
         }},
        {"64 plays a sound and goes on", [](MapScriptOps& t) { t.op(0, 64).w(2, 0x1037); }, [](MapScriptOps&) {}},
        {"65 copies HP, lowered to the destination's maximum",
         [](MapScriptOps& t) {
             t.op(0, 65).b(2, 0).b(3, 0).b(4, 1).b(5, 0);
             // The first monster's 450 is cut to 300, the maximum on the receiving side; the
             // second's 90 is under 100 and is copied as it is.
             t.unit(0, 0, {{1, 500, 450}, {2, 100, 90}});
             t.unit(1, 0, {{3, 300, 1}, {4, 100, 5}});
         },
         [](MapScriptOps&) {
             EXPECT_EQ(unit_get(1, 0)->monster[0].stats.hp_now, 300);
             EXPECT_EQ(unit_get(1, 0)->monster[1].stats.hp_now, 90);
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.set(*this);
        step();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ctx().pc, 1);
        EXPECT_FALSE(yielded());
        c.check(*this);
    }
}

TEST_F(MapScriptOps, WaitsHoldTheScriptForTheirFrames) {
    op(0, 25).w(2, 3);
    EXPECT_EQ(frames_until_pc_moves(10), 4) << "a wait of 3 holds the script for 4 frames";
    EXPECT_EQ(save_get_flags() & kSaveWaiting, 0u);
    SetUp();
    // The fresh SetUp has brought pc back to 0. A zero wait still yields, so the next command does
    // not run in the same frame although pc has moved on.
    op(0, 25).w(2, 0);
    EXPECT_EQ(frames_until_pc_moves(10), 1) << "a wait of 0 ends once no load is pending";
    EXPECT_TRUE(yielded());
}

TEST_F(MapScriptOps, PopupOpensHoldsThenLetsAClose) {
    op(0, 26).w(2, 0x0100);
    map_script_run_frame();
    EXPECT_EQ(state().popup_flags, kHudOpening);
    EXPECT_EQ(state().popup_kind, 0);
    EXPECT_NE(save_get_flags() & kSaveWaiting, 0u);
    // The test plays the window's part here, as running the script alone leaves the popup opening.
    // Nine frames after it is shown are not enough; the tenth makes it closable and ends the
    // waiting.
    state().popup_flags = kHudShown;
    for (int32_t f = 0; f < 9; ++f) map_script_run_frame();
    EXPECT_EQ(save_get_flags() & kSavePopupClosable, 0u);
    map_script_run_frame();
    EXPECT_NE(save_get_flags() & kSavePopupClosable, 0u);
    EXPECT_EQ(save_get_flags() & kSaveWaiting, 0u);
    EXPECT_EQ(ctx().pc, 0) << "the map's mode handler moves the script on";
}

TEST_F(MapScriptOps, FadesWaitForTheOverlayToArrive) {
    op(0, 13).b(2, 0).b(3, 16);
    map_script_run_frame();
    // Full alpha is 128, so 16 frames give a step of 128 / 16 = 8.
    EXPECT_EQ(state().overlay.step, 8);
    EXPECT_EQ(state().overlay.flags, int32_t(kHudFadeIn | kHudShown));
    EXPECT_EQ(state().overlay.color[0], 0);
    map_script_run_frame();
    EXPECT_EQ(ctx().pc, 0);
    // Nothing in this test moves the overlay, so the alpha is set by hand. The command lets go
    // once it sees the end value, not after counting its frames.
    state().overlay.color[3] = 128;
    map_script_run_frame();
    EXPECT_EQ(ctx().pc, 1);
    // A white fade out with no frames ends at once rather than waiting forever.
    SetUp();
    state().overlay.color[3] = 128;
    op(0, 14).b(2, 1).b(3, 0);
    EXPECT_EQ(frames_until_pc_moves(3), 2);
    EXPECT_EQ(state().overlay.color[0], 128);
    EXPECT_EQ(state().overlay.color[3], 0);
}

TEST_F(MapScriptOps, AFadeOutKeepsTheOverlayShownSoThatItArrives) {
    state().overlay.flags = int32_t(kHudShown | kHudFadeIn);
    state().overlay.color[3] = 128;
    op(0, 13).b(2, 1).b(3, 16);
    map_script_run_frame();
    EXPECT_EQ(state().overlay.flags, int32_t(kHudShown | kHudFadeOut));
}

TEST_F(MapScriptOps, CameraMovesReachTheirPointInTheirFrames) {
    // Words 2, 4 and 6 are signed coordinates: -200 is stored as the 16-bit pattern 65336 and has
    // to come back negative. Byte 14 is the length, 2 frames.
    op(0, 24).w(2, 100).w(4, 0).w(6, uint16_t(-200)).b(14, 2);
    state().pointer_flags = kPointerFollow;
    map_script_run_frame();
    EXPECT_NE(state().flags & kMapScriptCamera, 0u);
    EXPECT_EQ(state().pointer_flags & kPointerFollow, 0u);
    map_script_run_frame();
    // The first frame just sets the move up. The focus starts at 0 and covers 100 in two frames,
    // so it stands at 50 after the second frame and at 100 after the third, in which pc moves too.
    EXPECT_FLOAT_EQ(state().camera_focus.x, 50.0f);
    map_script_run_frame();
    EXPECT_EQ(ctx().pc, 1);
    EXPECT_FLOAT_EQ(state().camera_focus.x, 100.0f);
    EXPECT_FLOAT_EQ(state().camera_focus.z, -200.0f);
    EXPECT_EQ(state().flags & kMapScriptCamera, 0u);
}

TEST_F(MapScriptOps, GivingAMonsterWithAWindowPausesTheMapAndYields) {
    op(0, 35).w(2, 12).b(4, 0).b(5, 3).b(6, 1);
    step();
    // pc is already past the command when it yields, so the next frame does not give the monster
    // again, and the next command does not run in this one.
    EXPECT_EQ(ctx().pc, 1);
    EXPECT_TRUE(yielded());
    EXPECT_NE(state().flags & kMapPaused, 0u);
    EXPECT_EQ(state().notice_flags, kHudOpening);
    EXPECT_EQ(state().notice_value, 12);
    EXPECT_TRUE(monster_is_owned(0, 12));
}

TEST_F(MapScriptOps, EngagementsStartThenBranchOnTheOutcome) {
    map_base_get(3)->kind = 2;
    // The command names base 3 and no player unit; the fighter comes from the base's garrison,
    // here slot 4.
    map_base_get(3)->garrison[0] = 4;
    map_base_get(3)->garrison_count = 1;
    op(0, 34).b(2, 3).b(4, 6).w(6, off(kThen)).w(8, off(kElse));
    state().camera_frames = 0;
    map_script_run_frame();
    EXPECT_EQ(state().mode, kMapModeEngage);
    EXPECT_EQ(state().engage_unit, 4);
    EXPECT_EQ(state().engage_target, 6);
    EXPECT_EQ(state().engage_base, 3);
    EXPECT_EQ(state().engage_terrain, 6);
    EXPECT_EQ(state().camera_frames, 15);
    EXPECT_EQ(ctx().pc, 0);
    struct Case {
        uint32_t timer;
        int8_t outcome;
        int32_t pc;
        bool won;
    };
    // The outcome counts at a timer of exactly 100: at 99 and 101 the same outcome 0 moves
    // nothing. At 100, outcome 0 goes to "then" and sets kMapWonBranch, while 1 and 2 go to
    // "else".
    for (const Case& c : {Case{99, 0, 0, false}, Case{101, 0, 0, false}, Case{100, 0, kThen, true},
                          Case{100, 1, kElse, false}, Case{100, 2, kElse, false}}) {
        // pc, sp and the flags are put back for every row, so that an earlier branch cannot fill
        // the stack or leave kMapWonBranch set.
        ctx().pc = 0;
        ctx().sp = 0;
        state().flags = 0;
        state().battle_timer = c.timer;
        state().battle_outcome = c.outcome;
        step();
        EXPECT_EQ(ctx().pc, c.pc) << c.timer << " " << int(c.outcome);
        EXPECT_EQ((state().flags & kMapWonBranch) != 0, c.won) << c.timer << " " << int(c.outcome);
    }
    // Returns wait while the engagement's end is near.
    op(5, 30);
    // stack[0] is replaced by the offset of record 9, while sp stays as the last row left it. With
    // the timer at 95 the return holds at 5; at 80 it goes to 9.
    ctx().pc = 5;
    ctx().stack[0] = off(9);
    state().battle_timer = 95;
    step();
    EXPECT_EQ(ctx().pc, 5);
    state().battle_timer = 80;
    step();
    EXPECT_EQ(ctx().pc, 9);
}

TEST_F(MapScriptOps, EngagementsFindTheirUnits) {
    auto place_mine = [this] {
        MapUnit& mine = map_units()[1];
        mine.flags = kUnitOnMap;
        mine.pos = Vec{100, 0, 100};
        mine.radius = 10;
        state().unit_count[0] = 2;
    };
    // Unit 1 stands at (100, 100) with radius 10. The point (110, 100) is 10 away and the reach is
    // 5 + 10 = 15, so the unit is found; the point (116, 100) further down is 16 away.
    place_mine();
    // 33: within radius + the unit's radius of the point, the arena given.
    op(0, 33).w(2, 110).w(4, 100).w(6, 5).b(10, 3).b(11, 4).w(12, 0).w(14, 0);
    map_script_run_frame();
    EXPECT_EQ(state().mode, kMapModeEngage);
    EXPECT_EQ(state().engage_unit, 1);
    // engage_target is the enemy's slot, while map_units() is indexed by record, so target 3 is
    // looked up as record 8 + 3 = 11.
    EXPECT_EQ(state().engage_target, 3);
    EXPECT_EQ(state().engage_base, kMapNone);
    EXPECT_EQ(state().engage_terrain, 4);
    EXPECT_FLOAT_EQ(map_units()[11].pos.x, 110.0f);
    // Out of reach the command goes on.
    SetUp();
    place_mine();
    op(0, 33).w(2, 116).w(4, 100).w(6, 5).b(10, 3).b(11, 255);
    step();
    EXPECT_EQ(ctx().pc, 1);
    EXPECT_EQ(state().mode, 0u);
    // 32: the first player unit on the map with the marshal.
    SetUp();
    place_mine();
    marshal(0, 0, 9);
    marshal(0, 1, 9);
    // Placement entries are numbered like the map records, so 8 + 2 is enemy slot 2. Command 32 is
    // given no point of its own here, and the enemy is put at this entry's -300, 400.
    map_get_script()->placement[8 + 2] = MissionPlacement{{0, 0}, 1, 0, -300, 400};
    op(0, 32).b(3, 9).b(5, 2).w(6, 0).w(8, 0);
    step();
    EXPECT_EQ(state().engage_unit, 1) << "unit 0 is not on the map";
    EXPECT_FLOAT_EQ(map_units()[10].pos.x, -300.0f);
    EXPECT_FLOAT_EQ(map_units()[10].pos.z, 400.0f);
}

TEST_F(MapScriptOps, EngagementTestsMatchTheUnitsInTheBattle) {
    marshal(0, 2, 14);
    state().mode = kMapModeEngage;
    state().engage_unit = 2;
    state().engage_target = 5;
    struct Case {
        uint8_t marshal, slot;
        bool then;
    };
    // Player unit 2 has marshal 14 and fights slot 5. 255 matches any marshal or slot; a wrong
    // marshal (13) or a wrong slot (4) is enough by itself for "else".
    for (const Case& c : {Case{14, 5, true}, Case{255, 255, true}, Case{13, 5, false}, Case{14, 4, false}}) {
        SetUp();
        marshal(0, 2, 14);
        state().mode = kMapModeEngage;
        state().engage_unit = 2;
        state().engage_target = 5;
        op(0, 53).b(3, c.marshal).b(5, c.slot).w(6, off(kThen)).w(8, off(kElse));
        step();
        EXPECT_EQ(ctx().pc, c.then ? kThen : kElse) << int(c.marshal) << " " << int(c.slot);
        EXPECT_EQ((state().flags & kMapWonBranch) != 0, c.then);
    }
}

// 40 on hides the windows for an event; 40 off brings the mini-map back from
// nothing, so that it fades in and Y in the unit list expands the status window again.
TEST_F(MapScriptOps, AnEventsEndBringsTheMiniMapBack) {
    test_support::GamePadFrames pads;
    map_windows_init();
    map_minimap().flags = kWinShown;
    op(0, 40).b(2, 1);
    op(1, 40).b(2, 0);
    step();
    EXPECT_EQ(state().mode, kMapModeScript);
    EXPECT_EQ(map_minimap().flags & kWinShown, 0u);
    step();
    EXPECT_EQ(ctx().pc, 2);
    EXPECT_EQ(state().mode, kMapModeIdle);
    EXPECT_EQ(map_minimap().flags & kWinShown, kWinShown);
    EXPECT_EQ(map_minimap().alpha, 0) << "it fades in again";

    state().mode = 1;
    state().phase = 0;
    pads.frame(test_support::pad_buttons::kY);
    map_mode_unit_list(state());
    EXPECT_NE(map_minimap().flags & kMiniSlideOut, 0u) << "Y in the unit list works again";
    EXPECT_NE(map_status_window().flags & kStatusExpand, 0u);
    evt_stop();
}

// 54: a "then" is called for the first unit in reach and ends the test; a "then"
// of none steps one command for each unit in reach and then applies "else".
TEST_F(MapScriptOps, UnitNearCallsThenOrStepsPerUnitBeforeElse) {
    struct Case {
        const char* name;
        int32_t units_in_reach;
        uint16_t then, otherwise;
        int32_t pc, sp, returns_to;  // returns_to: the index the call comes back to (-1 no call)
    };
    // With three units in reach and no "then", pc goes from 0 to 3, so "else" is called from
    // record 3 and returns to 4. Without an "else" either, the command's own step is added, 3 + 1
    // = 4, and nothing is pushed.
    const Case cases[] = {
        {"then called once", 3, off(kThen), off(kElse), kThen, 1, 1},
        {"no then: a step per unit, then else called", 3, 0, off(kElse), kElse, 1, 4},
        {"no then, no else: a step per unit and one more", 3, 0, 0, 4, 0, -1},
        {"nobody in reach: else", 0, off(kThen), off(kElse), kElse, 1, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        for (int32_t i = 0; i < 3; ++i) {
            marshal(1, i, 20);
            map_units()[8 + i].flags = kUnitOnMap;
            map_units()[8 + i].pos = Vec{i < c.units_in_reach ? float(i) : 500.0f, 0, 0};
        }
        op(0, 54).w(2, 0).w(4, 0).w(6, 50).b(8, 1).b(9, 255).w(10, c.then).w(12, c.otherwise);
        step();
        EXPECT_EQ(ctx().pc, c.pc) << c.name;
        EXPECT_EQ(ctx().sp, c.sp) << c.name;
        if (c.returns_to >= 0) {
            EXPECT_EQ(ctx().stack[0], off(c.returns_to)) << c.name;
        }
    }
}

// 61: after a taken "then" the "else" rule runs on top from the called block's
// first command: "else" is called from there, or the block starts at its second.
TEST_F(MapScriptOps, UnitWithMonsterAppliesElseOnTopOfThen) {
    struct Case {
        const char* name;
        uint16_t monster, then, otherwise;
        int32_t pc, sp;
        std::vector<uint16_t> stack;
    };
    // In the first row "then" pushes off(1) and moves pc to 100; "else" pushes off(101) from there
    // and moves on to 200, so sp is 2. In the second row the missing "else" advances pc from 100
    // to 101.
    const Case cases[] = {
        {"then, and else called from then's first command", 77, off(kThen), off(kElse), kElse, 2,
         {off(1), off(kThen + 1)}},
        {"then, and no else: then's second command", 77, off(kThen), 0, kThen + 1, 1, {off(1)}},
        {"a then of none goes on to else", 77, 0, off(kElse), kElse, 1, {off(1)}},
        {"no unit with the monster: else", 78, off(kThen), off(kElse), kElse, 1, {off(1)}},
    };
    for (const Case& c : cases) {
        SetUp();
        marshal(0, 0, 20);
        state().unit_count[0] = 1;
        formation_get(0, 0)->monster[2] = 77;
        op(0, 61).w(2, 20).w(4, c.monster).w(6, c.then).w(8, c.otherwise);
        step();
        EXPECT_EQ(ctx().pc, c.pc) << c.name;
        ASSERT_EQ(ctx().sp, c.sp) << c.name;
        for (int32_t k = 0; k < c.sp; ++k) EXPECT_EQ(ctx().stack[k], c.stack[size_t(k)]) << c.name << " " << k;
    }
}

TEST_F(MapScriptOps, MissionEnds) {
    op(0, 39).b(2, 0);
    map_script_run_frame();
    EXPECT_NE(state().flags & kMapMissionOver, 0u);
    EXPECT_EQ(state().mode, kMapModeEnding);
    struct Case {
        uint8_t reward_tens;
        int32_t gold_after;
    };
    // The army's upkeep is its monsters' power / 10 = 100; the reward never goes below 0.
    for (const Case& c : {Case{5, 1000}, Case{30, 1200}}) {
        SetUp();
        state().gold = 1000;
        state().unit_count[0] = 1;
        // SetUp clears the map record's unit pointer, so it is set again in each round, to a unit
        // whose single monster has power 1000: the upkeep is 1000 / 10 = 100.
        map_units()[0].unit = &unit(0, 0, {{1, 10, 10}});
        unit_get(0, 0)->monster[0].stats.power = 1000;
        // The reward is in tens, less the upkeep: 5 gives 50 - 100, held at 0, so the gold stays
        // 1000; 30 gives 300 - 100 = 200, so it becomes 1200.
        map_get_script()->reward_gold = c.reward_tens;
        map_get_script()->reward_cards[0] = map_get_script()->reward_cards[1] = map_get_script()->reward_cards[2] = 255;
        op(0, 39).b(2, 1);
        map_script_run_frame();
        EXPECT_EQ(state().gold, c.gold_after);
        EXPECT_EQ(state().popup_gold, c.gold_after - 1000);
        EXPECT_EQ(state().popup_kind, 1);
        EXPECT_EQ(state().popup_flags, kHudOpening);
        EXPECT_NE(state().flags & kMapMissionWon, 0u);
        EXPECT_NE(save_get_flags() & kSaveWaiting, 0u);
        EXPECT_EQ(state().popup_cards[0], 255);
    }
}

TEST_F(MapScriptOps, GotoInTheStartBlockTellsTheHub) {
    ctx().mode = kScriptModeStart;
    op(0, 27).w(2, off(6));
    step();
    EXPECT_NE(save_get_flags() & kSaveStartGoto, 0u);
    SetUp();
    ctx().mode = kScriptModeLoop;
    op(0, 27).w(2, off(6));
    step();
    EXPECT_EQ(save_get_flags() & kSaveStartGoto, 0u);
}

// Opcode 45 places a unit on the map (stood on the ground, walking toward another
// unit, out of its base) or into a base (off the map, in the garrison), and gives
// it the ring of its side either way.
TEST_F(MapScriptOps, UnitPlacementPutsAUnitOnTheMapOrIntoABase) {
    // The monster table is shared by the process and this fixture does not restore it, so the test
    // puts the entry back at its end. Keep to EXPECT in between: the early return of a failed
    // ASSERT would skip that.
    MonsterDef& def = game_monster_defs[60];
    const MonsterDef kept = def;
    const uint8_t kept_flags = monster_flags[60];
    monster_flags[60] |= kMonsterHasDef;
    def.size_class = 0x30;
    def.move_speed = 0x40;  // the record's classes: the stats' (which abilities change) are the ones taken
    MapTerrain& t = *map_get_terrain_file();
    for (float& h : t.heights) h = 7.0f;
    map_base_get(2)->pos = Vec{-200, 3, 100};
    map_base_get(4)->pos = Vec{400, 5, -300};
    map_units()[map_unit_index(0, 5)].pos = Vec{50, 0, 60};
    struct Case {
        const char* name;
        uint8_t side, slot, on_map;
        bool was_on_map;
        uint32_t ring;
    };
    const Case cases[] = {
        {"from a base onto the map", 1, 3, 1, false, 0x80101020u},
        {"from the map into a base", 0, 1, 0, true, 0x10801020u},
        {"from one base into another", 0, 2, 0, false, 0x10801020u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0x21 packs two classes: 2 in the high four bits for speed, 1 in the low four for
        // movement. The record's 0x40 would give 4 and 0, so the checks below tell the two sources
        // apart.
        unit(c.side, c.slot, {{60, 100, 100}}).monster[0].stats.move_speed = 0x21;
        marshal(c.side, c.slot, 9);
        MapUnit& u = map_units()[map_unit_index(c.side, c.slot)];
        u.unit = unit_get(c.side, c.slot);
        u.height = 2.0f;
        u.flags = c.was_on_map ? kUnitOnMap | kUnitMoving : kUnitMoving;
        u.base = c.was_on_map ? kMapNone : 2;
        MapBase& home = *map_base_get(2);
        home.garrison_count = 0;
        std::memset(home.garrison, kMapNone, kMapSlots);
        if (!c.was_on_map) home.garrison[home.garrison_count++] = c.slot;
        MapBase& to = *map_base_get(4);
        to.garrison_count = 0;
        std::memset(to.garrison, kMapNone, kMapSlots);
        // A placement on the map leaves the base byte unread: 255 there is no fault.
        op(0, 45).b(2, c.side).b(3, c.slot).b(4, c.on_map).b(5, c.on_map ? 255 : 4).w(6, uint16_t(int16_t(-320))).w(8, 240).b(10, 0).b(11, 5);
        // This loop does not call SetUp, so pc is brought back to record 0 by hand. Units carry
        // over as well, which is why each row uses a different one.
        ctx().pc = 0;
        step();
        EXPECT_EQ(ctx().pc, 1);
        EXPECT_EQ(u.marshal, 9) << "the marshal comes from the formation";
        EXPECT_FLOAT_EQ(u.radius, 30.0f);
        EXPECT_EQ(u.speed_class, 2);
        EXPECT_EQ(u.move_class, 1);
        if (c.on_map) {
            EXPECT_EQ(u.flags & (kUnitOnMap | kUnitReaim | kUnitMoving), kUnitOnMap | kUnitReaim);
            EXPECT_FLOAT_EQ(u.pos.x, -320.0f);
            EXPECT_FLOAT_EQ(u.pos.y, 7.0f + 2.0f) << "stood on the ground at its height";
            EXPECT_FLOAT_EQ(u.pos.z, 240.0f);
            EXPECT_FLOAT_EQ(u.target.x, 50.0f) << "toward the unit it names";
            EXPECT_EQ(u.base, kMapNone);
            EXPECT_EQ(home.garrison_count, 0) << "it left its base";
        } else {
            EXPECT_EQ(u.flags & (kUnitOnMap | kUnitMoving), 0u);
            EXPECT_EQ(u.base, 4);
            EXPECT_FLOAT_EQ(u.pos.x, 400.0f) << "at the base";
            EXPECT_EQ(to.garrison_count, 1);
            EXPECT_EQ(to.garrison[0], c.slot);
            // The old base was filled just for units that came from it, so in the map-to-base row
            // this is 0 from the start; the row moving from base 2 to base 4 is the one that tests
            // the removal.
            EXPECT_EQ(home.garrison_count, 0) << "not left in its old base";
        }
        EXPECT_EQ(u.ring_color, c.ring);
        EXPECT_FLOAT_EQ(u.ring_radius, 30.0f);
        EXPECT_FLOAT_EQ(u.ring_lift, 0.5f);
        EXPECT_FLOAT_EQ(u.ring[0].z, 30.0f) << "point 0 straight ahead on the radius";
    }
    def = kept;
    monster_flags[60] = kept_flags;
}

}  // namespace
