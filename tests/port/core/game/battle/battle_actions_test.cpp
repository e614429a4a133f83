// The action machine: command menus, target choice, and the chains that need
// no effect module (escape, defend, wait, a summoning that cannot happen).
#include "port/core/src/game/battle/battle_actions.h"

#include "port/core/src/game/battle/battle_damage.h"
#include "port/core/src/game/battle/battle_phases.h"
#include "tests/port/core/game/battle/battle_rules_fixture.h"
#include "tests/support/game_pad_frames.h"

namespace battle_test {
namespace {

// Drives battle_action_step one call at a time and checks what each call leaves in the shared
// battle state: phase, energy, score, masks and popups. The fixture sets side 0's slot 0 to act
// with 3 energy against one enemy. A test then adds the monsters, cards or hooks it needs, enters
// a phase through step_in, and steps again where a chain runs over several calls. Buttons have to
// be pressed before the step that should read them.
class ActionsTest : public BattleRulesTest {
protected:
    void SetUp() override {
        BattleRulesTest::SetUp();
        put(0, 0, 1, Stats{}, 3);
        put(0, 1, 2);
        put(0, 2, 3);
        put(1, 0, 4);
        BattleState& b = battle_state();
        // Both masks name side 0's slot 0, the same monster that step_in passes to the machine by
        // default.
        b.acting = b.menu_actor = battle_mask_bit(0, 0);
        b.pos = 0;
        battle_side(0).score = 100;
    }

    // One pad frame in which the pads hold these buttons.
    void press(uint16_t buttons) { pads_.frame(buttons); }

    // Forces a phase and makes one call for side 0. Nothing else is reset, so energy, score and
    // position carry over between two calls in the same test.
    static void step_in(int32_t phase, int32_t slot = 0) {
        battle_state().phase = static_cast<uint8_t>(phase);
        battle_action_step(0, slot);
    }

    test_support::GamePadFrames pads_;
};

// The chance is 20 for each energy point plus 50, so 3 energy gives 110. The choice spends all the
// energy, and cmd_side holds the chance until the attempt is decided.
TEST_F(ActionsTest, EscapeIsDecidedOnTheThirtiethCallAfterTheChoice) {
    step_in(kPhaseChoseEscape);
    const BattleState& b = battle_state();
    EXPECT_EQ(b.cmd_side, 3u * 20 + 50);
    EXPECT_EQ(mon(0, 0).energy, 0);
    EXPECT_EQ(b.banner, 3);
    // These are calls 1 to 29 after the choice, and each must leave the machine waiting.
    for (int n = 1; n < 30; ++n) {
        battle_action_step(0, 0);
        ASSERT_EQ(b.phase, kPhaseEscapeWait) << n;
    }
    battle_action_step(0, 0);  // chance 110 clamps to 100: it always succeeds
    EXPECT_EQ(b.phase, kPhaseMenuEnter);
    EXPECT_EQ(b.pos, 1);
    EXPECT_EQ(b.cmd_side, 100u);
    EXPECT_EQ(SideGaveUp::get(battle_side(0).flags), 1u);
    EXPECT_EQ(popup(kPopupEscaped, 0), 0);
}

TEST_F(ActionsTest, InformationCursorStartsAtTheActorsColumn) {
    // Columns lie 87 apart with slot 0 in the middle: slot 1 is at 116 - 87 = 29 and slot 2 at 116
    // + 87 = 203.
    const int32_t expect_x[3] = {116, 29, 203};
    for (int32_t slot = 0; slot < 3; ++slot) {
        battle_state().flags = kBattleFlagStatusShown;
        step_in(kPhaseChoseInfo, slot);
        const BattleState& b = battle_state();
        EXPECT_EQ(b.info_rect[0], expect_x[slot]);
        EXPECT_EQ(b.info_rect[1], 346);
        EXPECT_EQ(b.phase, kPhaseInfo);
        EXPECT_EQ(b.flags & kBattleFlagStatusShown, 0);
    }
}

// Defending takes one energy and adds 300 to the score, 100 to 400. Waiting then takes 50 off,
// giving 350. Each ends a turn, so the position goes from 0 to 2.
TEST_F(ActionsTest, DefendAndWaitEndTheTurnAtOnce) {
    step_in(kPhaseDefend);
    EXPECT_EQ(mon(0, 0).energy, 2);
    EXPECT_EQ(battle_side(0).score, 400u);
    EXPECT_EQ(StanceGuard::get(mon(0, 0).stance_bits), 1u);
    EXPECT_EQ(popup(kPopupDefend, 0), 0);
    EXPECT_EQ(battle_state().phase, kPhaseMenuEnter);
    step_in(kPhaseWait);
    EXPECT_EQ(battle_side(0).score, 350u);
    EXPECT_EQ(popup(kPopupWait, 0), 0);
    EXPECT_EQ(battle_state().phase, kPhaseMenuEnter);
    EXPECT_EQ(battle_state().pos, 2);
}

// The card has no effect, yet one energy and one of its two uses are gone and the score still
// rises by 150, from 100 to 250.
TEST_F(ActionsTest, SummoningWithoutTheMarshalsAbilityStillCosts) {
    skill(50, 1, 2, 7, 0, 161, 0);
    give_card(0, 0, 0, 50, 2);
    battle_state().skill = 0;
    battle_state().target_mask = battle_mask_bit(0, 0);
    step_in(kPhaseSummon);
    EXPECT_EQ(mon(0, 0).energy, 2);
    EXPECT_EQ(stats(0, 0).card[0].uses, 1);
    EXPECT_EQ(battle_side(0).score, 250u);
    EXPECT_EQ(popup(kPopupNoEffect, 0), 0);
    EXPECT_EQ(battle_state().phase, kPhaseSummonEnd);
    battle_action_step(0, 0);  // no module runs: the turn ends
    EXPECT_EQ(battle_state().phase, kPhaseMenuEnter);
}

// With ids 0, 172 and 173 on the side, the card goes straight to the fusion phase with both masks
// at 0xFF, and no pad input is needed.
TEST_F(ActionsTest, AThreeMonsterFusionCardSkipsTheTargetChoice) {
    put(0, 0, 0);
    put(0, 1, 172);
    put(0, 2, 173);
    skill(51, 1, 0, 6, 0, 0, 0);
    give_card(0, 0, 0, 51);
    battle_state().skill = 0;
    step_in(kPhaseChoseCard);
    const BattleState& b = battle_state();
    EXPECT_EQ(b.phase, kPhaseFusionAll);
    EXPECT_EQ(b.target_mask, 0xFFu);
    EXPECT_EQ(b.cmd_side, 0xFFu);
    EXPECT_EQ(b.mon, 2u);
}

// The target is slot 1, and the no-effect popup is looked up there, not at the actor. The costs
// match those of the failed summoning.
TEST_F(ActionsTest, AFusionCardWithoutAPairStillCosts) {
    skill(51, 1, 0, 6, 0, 0, 0);
    give_card(0, 0, 0, 51, 2);
    BattleState& b = battle_state();
    b.skill = 0;
    b.target_mask = battle_mask_bit(0, 1);
    step_in(kPhaseFusionPair);
    EXPECT_EQ(mon(0, 0).energy, 2);
    EXPECT_EQ(stats(0, 0).card[0].uses, 1);
    EXPECT_EQ(battle_side(0).score, 250u);
    EXPECT_EQ(popup(kPopupNoEffect, 1), 0);
    EXPECT_EQ(b.phase, kPhaseFusionEnd);
    battle_action_step(0, 0);
    EXPECT_EQ(b.phase, kPhaseMenuEnter);
}

TEST_F(ActionsTest, BasicAttackTargetChoice) {
    // A fallen monster in slot 2 leaves slot 0 as the one enemy that can be chosen, so the cursor
    // must start there.
    put(1, 2, 5, Stats{.hp_now = 0});
    press(kPadButtonA);
    step_in(kPhaseCommand);
    EXPECT_EQ(battle_state().phase, kPhaseChoseAttack);
    // Releasing A lets the test see the target choice open before anything confirms it.
    press(0);
    battle_action_step(0, 0);
    EXPECT_EQ(battle_state().phase, kPhaseTargetOther);
    battle_action_step(0, 0);  // the entry runs on into the choice
    EXPECT_EQ(battle_state().phase, kPhaseTargetOtherPick);
    EXPECT_EQ(battle_state().cmd_side, battle_mask_bit(1, 0));
    press(kPadButtonX);  // slot 2 has fallen: refused
    battle_action_step(0, 0);
    EXPECT_EQ(battle_state().phase, kPhaseTargetOtherPick);
    press(0);
    // A takes the monster under the cursor, which the refused X did not move.
    press(kPadButtonA);
    battle_action_step(0, 0);
    EXPECT_EQ(battle_state().target_mask, battle_mask_bit(1, 0));
    EXPECT_EQ(battle_state().phase, kPhaseBasicFirst);
}

TEST_F(ActionsTest, DisabledItemsAreRefused) {
    // Without energy the attack item is disabled, so the same A press that opens the attack in the
    // test above leaves the menu where it is.
    mon(0, 0).energy = 0;
    press(kPadButtonA);
    step_in(kPhaseCommand);
    EXPECT_EQ(battle_state().phase, kPhaseCommand);
}

TEST_F(ActionsTest, TurnTimeUpWaitsOrHandsTheTurnToTheComputer) {
    // The hook reports the time as up on every call, so no button is needed to leave the menu.
    battle_state().battle_turn_time_hook = [](int32_t) { return int32_t{1}; };
    step_in(kPhaseCommand);
    EXPECT_EQ(battle_state().phase, kPhaseWait);
    mon(0, 0).energy = 0;  // the wait item is disabled too
    step_in(kPhaseCommand);
    EXPECT_EQ(battle_state().phase, kPhaseCpuDelay);
}

TEST_F(ActionsTest, MenuBackHookPressesBForTheComputer) {
    SideCpu::set(battle_side(0).flags, 1);
    // The hook answers 1 in the card menu alone. The command menu therefore isn't backed out of,
    // and the side's computer flag decides the next phase.
    battle_state().menu_back_hook = [](int32_t, int32_t phase) { return int32_t{phase == kPhaseCards}; };
    step_in(kPhaseCards);
    EXPECT_EQ(battle_state().phase, kPhaseCommand);
    step_in(kPhaseCommand);  // the computer's own turn goes to its choice
    EXPECT_EQ(battle_state().phase, kPhaseCpuDelay);
}

TEST_F(ActionsTest, TargetModeAboveTheTableGoesBackToTheMenu) {
    // The third value, 14, is the target mode that lies past the table.
    def(0, 0).special = {1, 0, 14, 0, 0, 0};
    step_in(kPhaseChoseSpecial);
    EXPECT_EQ(battle_state().phase, kPhaseMenuBack);
}

}  // namespace
}  // namespace battle_test
