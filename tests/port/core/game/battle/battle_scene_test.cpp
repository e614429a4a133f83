// The battle scene's enter, per-frame step and end: records set up from the units,
// the first frame's state walk, the pulse, the refusal of a battle nothing can
// hold, and a battle that nobody can act in running through its verdict, result
// count-up and return, equal in its state hash across two runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "port/core/src/game/battle/battle_arena.h"
#include "port/core/src/game/battle/battle_monsters.h"
#include "port/core/src/game/battle/battle_phases.h"
#include "port/core/src/game/battle/battle_scene.h"
#include "port/core/src/game/battle/battle_turns.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/flow/scene.h"
#include "port/core/src/game/state/game_random.h"
#include "tests/port/core/game/battle/battle_fixture.h"

namespace {

using battle_test::BattleFixture;

constexpr int32_t kMapBattleFlags = 0x0C;
constexpr int32_t kFrameLimit = 2000;

class BattleScene : public BattleFixture {};

TEST_F(BattleScene, EnterSetsUpBothSidesFromTheirUnits) {
    battle_side(1).flags |= 0xE0;  // gave up, ability 4 and computer: only the first is cleared
    battle_side(0).score = 77;
    battle_enter(kMapBattleFlags, 4, 2);
    const BattleState& b = battle_state();
    EXPECT_EQ(b.arena, 4);
    EXPECT_EQ(b.time_of_day, 2);
    EXPECT_EQ(b.phase, kPhaseEntered);
    EXPECT_EQ(b.pos, kBattleQueueNone);
    EXPECT_EQ(b.effect_slot, -1);
    EXPECT_EQ(static_cast<uint8_t>(b.status_alpha), kBattleFadeShown);
    EXPECT_EQ(b.pulse, 128);
    EXPECT_EQ(b.outcome, kBattleOutcomeUndecided);
    EXPECT_EQ(battle_side(0).score, 0u);
    EXPECT_EQ(battle_side(1).flags, 0x80 | battle_test::kEnemyUnit);  // no marshal ability in these tables
    const int32_t rows[2][3] = {{0, 16, 17}, {8 + battle_test::kEnemyUnit, 18, 19}};
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(battle_unit_model(side, slot), rows[side][slot]);
    const BattleMonster& lead = battle_side(0).mon[0];
    ASSERT_NE(lead.unit_mon, nullptr);
    EXPECT_EQ(lead.unit_mon, &unit_get(0, 0)->monster[0]);
    EXPECT_EQ(lead.shown_hp, lead.unit_mon->stats.hp_now);
    EXPECT_EQ(lead.energy, lead.unit_mon->stats.energy >> 4);
    EXPECT_EQ(battle_side(0).mon[2].unit_mon, nullptr);  // an empty slot
    for (int32_t side = 0; side < 2; ++side)
        for (const BattleMonster& m : battle_side(side).mon) {
            EXPECT_EQ(StanceLinkA::get(m.stance_bits), kBattleLinkNone);
            EXPECT_EQ(StanceLinkB::get(m.stance_bits), kBattleLinkNone);
        }
}

TEST_F(BattleScene, DemonstrationRowsAndItsEndOnTheThirdRound) {
    game_state().scene_prev = kSceneTitle;
    battle_enter(0x11, 2, 0);
    for (int32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(battle_unit_model(0, slot), slot);
        EXPECT_EQ(battle_unit_model(1, slot), 3 + slot);
    }
    battle_update();
    EXPECT_FALSE(popped());
    battle_state().order_head = 3;
    battle_update();
    EXPECT_TRUE(popped());
}

// The demonstration's pictures go with the battle that the title started, and only
// with it. The scene machine has made the battle itself the scene left last by the
// time it runs the leave step, as the pop back to the title does.
TEST_F(BattleScene, OnlyADemonstrationReleasesTheDemonstrationPicturesWhenItLeaves) {
    struct Case {
        int32_t entered_from;
        int32_t type;
        int32_t flags;
        bool released;
    };
    const Case cases[] = {
        {kSceneTitle, kScenePreview, 0x11, true},
        {kSceneMap, kSceneBattle, kMapBattleFlags, false},
    };
    static uint8_t picture[16];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered_from);
        game_state().scene_prev = static_cast<uint8_t>(c.entered_from);
        battle_enter(c.flags, 2, 0);
        asset_release(kAssetSystem, kDemoPictureSub);  // whatever the enter queued
        ASSERT_EQ(asset_register(kAssetSystem, kDemoPictureSub, "demonstration", picture), 1);
        game_state().scene_prev = static_cast<uint8_t>(c.type);
        scene_leave(c.type);
        EXPECT_EQ(asset_find(kAssetSystem, kDemoPictureSub) == nullptr, c.released);
        asset_release(kAssetSystem, kDemoPictureSub);
    }
}

TEST_F(BattleScene, AFreshBattleReachesTheActionStatesInItsFirstFrame) {
    battle_enter(kMapBattleFlags, 0, 0);
    battle_update();
    EXPECT_EQ(battle_state().phase, kPhaseFirstAction);
}

TEST_F(BattleScene, PulseFallsToSixtyFourAndRisesBack) {
    battle_enter(kMapBattleFlags, 0, 0);
    std::vector<int> seen;
    for (int i = 0; i < 20; ++i) {
        battle_update();
        seen.push_back(battle_state().pulse);
    }
    const std::vector<int> expected = {124, 120, 116, 112, 108, 104, 100, 96, 92, 88,
                                       84,  80,  76,  72,  68,  64,  68,  72, 76, 80};
    EXPECT_EQ(seen, expected);
}

TEST_F(BattleScene, ABattleNothingCanHoldEndsUndecidedOnItsFirstFrame) {
    battle_enter(kMapBattleFlags, 4, 0);  // an earlier battle's records
    for (ArenaDef& def : game_arena_defs) def.cursor_mask_c = 0;
    testing::internal::CaptureStdout();
    battle_enter(kMapBattleFlags, 4, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no arena can hold the battle"), std::string::npos);
    EXPECT_EQ(battle_side(0).mon[0].unit_mon, nullptr);  // nobody is on the field
    const uint8_t order_head = battle_state().order_head;
    battle_update();
    EXPECT_EQ(battle_state().order_head, order_head);  // no round began
    EXPECT_TRUE(popped());
    EXPECT_EQ(battle_get_outcome(), kBattleOutcomeUndecided);
}

struct RunResult {
    std::vector<uint8_t> phases;  // each state as it was first seen
    int frames = 0;
    uint64_t hash_at_verdict = 0;
    uint64_t final_hash = 0;
};

RunResult run_to_pop() {
    RunResult r;
    battle_enter(kMapBattleFlags, 3, 1);
    // Nobody has an action left: the battle cannot go on.
    for (int32_t side = 0; side < 2; ++side)
        for (BattleMonster& m : battle_side(side).mon) m.energy = 0;
    for (; r.frames < kFrameLimit && !BattleFixture::popped(); ++r.frames) {
        battle_update();
        const uint8_t phase = battle_state().phase;
        if (r.phases.empty() || r.phases.back() != phase) {
            r.phases.push_back(phase);
            if (phase == kPhaseVerdict) r.hash_at_verdict = vs_state_hash();
        }
    }
    r.final_hash = vs_state_hash();
    return r;
}

TEST_F(BattleScene, NobodyCanActSoTheBattleEndsInADrawAndCountsItsResultsUp) {
    const uint16_t marshal_before = unit_get(0, 0)->marshal_stats.exp;
    const RunResult run = run_to_pop();
    ASSERT_TRUE(popped()) << "the battle never returned";
    const std::vector<uint8_t> phases = {kPhaseFirstAction, kPhaseVerdict, kPhasePopups, kPhaseResults, kPhaseLeave};
    EXPECT_EQ(run.phases, phases);
    EXPECT_EQ(battle_get_outcome(), kBattleOutcomeUndecided);
    EXPECT_EQ(battle_state().cmd_side, 1u);  // both sides stand: decided by the equal scores
    // A draw: the marshal 5, each standing monster 2 plus the closest affinity bonus of 6.
    EXPECT_EQ(unit_get(0, 0)->marshal_stats.exp, marshal_before + 5);
    for (int32_t slot : {0, 1}) {
        EXPECT_EQ(unit_get(0, 0)->monster[slot].stats.exp, 8);
        EXPECT_EQ(monster_roster_get(0, 10 + slot)->exp, 8);  // counted up into the roster
        EXPECT_EQ(battle_side(0).exp_step[slot], 1);
    }
    EXPECT_EQ(static_cast<uint8_t>(battle_state().result_alpha), kBattleFadeShown);
}

TEST_F(BattleScene, TwoRunsOfOneBattleHashAlike) {
    restart(0x1234, 0x5678);
    const RunResult first = run_to_pop();
    restart(0x1234, 0x5678);
    const RunResult second = run_to_pop();
    EXPECT_NE(first.hash_at_verdict, 0u);
    EXPECT_EQ(first.hash_at_verdict, second.hash_at_verdict);
    EXPECT_EQ(first.frames, second.frames);
    EXPECT_EQ(first.final_hash, second.final_hash);
}

// Both sides played by the computer: the same seed gives the same hash frame by frame.
std::vector<uint64_t> computer_battle_hashes(int frames) {
    battle_side_set_cpu(0, 1);
    battle_side_set_cpu(1, 1);
    battle_enter(kMapBattleFlags, 3, 0);
    std::vector<uint64_t> hashes;
    // No 3D pass: without sound or disc here its load gate would never open.
    for (int i = 0; i < frames && !BattleFixture::popped(); ++i) {
        battle_update();
        hashes.push_back(vs_state_hash());
    }
    return hashes;
}

TEST_F(BattleScene, TwoComputerBattlesFromOneSeedHashAlikeEveryFrame) {
    restart(0x2468, 1);
    const std::vector<uint64_t> first = computer_battle_hashes(600);
    const uint8_t phase = battle_state().phase;
    restart(0x2468, 1);
    const std::vector<uint64_t> second = computer_battle_hashes(600);
    // The battle got under way: the computer chose and began an action.
    EXPECT_GT(battle_state().order_head, 0);
    EXPECT_GT(battle_state().phase, kPhaseMenuLast);
    EXPECT_EQ(battle_state().phase, phase);
    EXPECT_EQ(first, second);
    restart(0x1357, 1);
    EXPECT_NE(computer_battle_hashes(600), first);  // another seed, another battle
}

}  // namespace

namespace {

// Which of the command menu, sub-windows A, B, C and the banner a player's actor
// wants in each state: a wanted one rises by 16 in the frame, the others stay hidden.
// The banner is not wanted while a fusion or a summoning loads and ends.
TEST_F(BattleScene, EachStateFadesInTheWindowsItWants) {
    struct Case {
        uint8_t phase;
        bool menu, a, b, c, banner;
    } cases[] = {
        {5, true, false, false, false, false},      {8, false, true, false, false, false},
        {0x0D, false, true, false, false, false},   {0x11, false, false, false, false, false},
        {0x12, false, false, false, false, true},   {0x7C, false, false, false, false, true},
        {0x6A, false, false, false, false, false},  {0x70, false, false, false, false, false},
        {0x7D, false, false, true, false, false},   {0x7E, false, false, true, true, false},
    };
    battle_side_set_cpu(1, 0);  // whoever acts first is a player's monster
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        battle_enter(kMapBattleFlags, 0, 0);
        battle_update();
        ASSERT_EQ(battle_state().phase, kPhaseFirstAction);
        BattleState& b = battle_state();
        b.menu_actor = battle_next_actor();  // the actor whose turn has begun
        ASSERT_NE(b.menu_actor, 0u);
        b.phase = c.phase;
        battle_update();
        const int8_t* w = b.window_alpha;
        EXPECT_EQ(w[kWindowMenu], c.menu ? 16 : 0);
        EXPECT_EQ(w[kWindowSubA], c.a ? 16 : 0);
        EXPECT_EQ(w[kWindowSubB], c.b ? 16 : 0);
        EXPECT_EQ(w[kWindowSubC], c.c ? 16 : 0);
        EXPECT_EQ(b.banner_alpha, c.banner ? 16 : 0);
        EXPECT_EQ(w[kWindowStart], 0);
    }
}

}  // namespace

namespace {

// A computer's monster does not act (its command state would hand over to the
// computer's delay, 16) while the status windows, the command menu or the banner
// is half faded, nor in the 10 frames after the status windows finish a fade.
TEST_F(BattleScene, AComputersActorWaitsForHalfFadedWindowsAndTheStatusDelay) {
    struct Case {
        const char* what;
        int8_t status, menu, banner;
        uint8_t delay;
        int frames_waiting;
    } cases[] = {
        {"nothing fading", -128, 0, 0, 0, 0},
        {"status windows fading in from 48", 48, 0, 0, 0, 4 + 10},  // 64, 80, 96, 112, then 0x80 and the delay
        {"command menu fading out from 48", -128, 48, 0, 0, 2},     // 32, 16, then 0
        {"banner fading out from 48", -128, 0, 48, 0, 2},
        {"status delay 3", -128, 0, 0, 3, 2},                     // 2, 1, then 0
        {"status windows arriving", 112, 0, 0, 0, 10},
    };
    battle_side_set_cpu(0, 1);
    battle_side_set_cpu(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        battle_enter(kMapBattleFlags, 0, 0);
        battle_update();
        ASSERT_EQ(battle_state().phase, kPhaseFirstAction);
        BattleState& b = battle_state();
        b.phase = kPhaseCommand;
        b.status_alpha = c.status;
        b.window_alpha[kWindowMenu] = c.menu;
        b.banner_alpha = c.banner;
        b.status_delay = c.delay;
        int waited = 0;
        while (waited < 20) {
            battle_update();
            if (b.phase != kPhaseCommand) break;
            ++waited;
        }
        EXPECT_EQ(waited, c.frames_waiting);
        EXPECT_EQ(b.phase, kPhaseCpuDelay);
    }
}

}  // namespace

namespace {

// A held camera swing dims the screen: the overlay level rises by 1 a frame to 6
// while the camera's moves run, then falls back by 1 a frame, and at 0 the hold ends.
TEST_F(BattleScene, AHeldCameraSwingDimsTheScreenWhileItRuns) {
    battle_side_set_cpu(1, 0);  // the command menu waits for a player
    battle_enter(kMapBattleFlags, 0, 0);
    battle_update();
    battle_update();
    ASSERT_EQ(battle_state().phase, kPhaseCommand);
    battle_camera_aim(kViewBattle, battle_mask_bit(0, 0), 1);  // 20 retraces
    ASSERT_NE(battle_state().flags & kBattleFlagDim, 0);
    std::vector<int32_t> levels;
    for (int frame = 0; frame < 60; ++frame) {
        battle_update();
        levels.push_back(game_get_overlay_level());
    }
    EXPECT_EQ(std::vector<int32_t>(levels.begin(), levels.begin() + 7), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 6}));
    const auto top = std::max_element(levels.begin(), levels.end());
    EXPECT_EQ(*top, 6);
    const auto dark = std::find(top, levels.end(), 0);
    ASSERT_GE(dark - levels.begin(), 6);
    EXPECT_EQ(std::vector<int32_t>(dark - 6, dark + 1), (std::vector<int32_t>{6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(std::count(dark, levels.end(), 0), levels.end() - dark) << "it stays undimmed";
    EXPECT_EQ(battle_state().flags & kBattleFlagDim, 0) << "the hold ends with the dimming";
}

}  // namespace
