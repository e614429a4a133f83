// Action chains run with the effect runner's test module in every row: the basic attack
// turns, starts its module, waits for it to end and only then deals its damage.
#include "port/core/src/game/battle/battle_actions.h"

#include <cstdlib>

#include "port/core/src/game/battle/battle_phases.h"
#include "port/core/src/game/battle/battle_turns.h"
#include "port/core/src/game/effect/effect_module_choice.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "tests/port/core/game/battle/battle_rules_fixture.h"

namespace battle_test {
namespace {

constexpr int32_t kSpecialModule = 8;  // z008, a special attack's module
constexpr int32_t kAttacker = 1;

class ChainsTest : public BattleRulesTest {
protected:
    // Variables inherited from the shell are removed before the effect modules are set up. The
    // acting and target masks are written directly, so a test can begin in the middle of a turn
    // without going through the menu or the choice of target.
    void SetUp() override {
        BattleRulesTest::SetUp();
        unsetenv("PORT_EFFECT_STUB");
        unsetenv("PORT_FX_FORCE_B");
        effect_module_choice_reset_for_tests();
        effect_module_set_force_stub(0);
        effect_module_set_test_modules_for_tests(1);
        effect_module_init();
        put(0, 0, kAttacker, Stats{}, 3);
        put(1, 0, 2, Stats{.hp = 5000, .hp_now = 5000});
        BattleState& b = battle_state();
        b.acting = b.menu_actor = battle_mask_bit(0, 0);
        b.target_mask = battle_mask_bit(1, 0);
    }
    void TearDown() override {
        effect_module_unload(kEffectAny, kEffectAny);
        effect_module_set_test_modules_for_tests(0);
        effect_module_choice_reset_for_tests();
    }
    // One game frame: the action step, then every effect slot's tick.
    static void frame() {
        // The action step comes before the tick, so a module started in this frame also gets its
        // first tick in it. The frame counts expected below depend on this order.
        battle_action_step(0, 0);
        effect_module_tick(kEffectAny, kEffectAny);
    }
};

// The whole chain is traced by frame number: the module starts at 7, the damage lands at 7 + 1 +
// 30 = 38 and the menu phase returns at 38 + 7 = 45.
TEST_F(ChainsTest, BasicAttackDealsItsDamageOnceTheModuleHasEnded) {
    BattleState& b = battle_state();
    b.phase = kPhaseBasicFirst;
    // An entry holds the number of possible results, then the lowest and highest result wanted.
    // The first two draws may come out as anything; the third is fixed at the middle of the
    // spread, so the loss is exactly 1000 / 10 = 100.
    set_rolls({{1000, 0, 999}, {1000, 0, 999}, roll(201, 100)});  // lands, no critical, no spread
    int32_t damaged_at = -1;
    int32_t started_at = -1;
    int32_t ended_at = -1;
    // The limit of 100 frames keeps a stuck chain from looping for ever. The frame numbers would
    // then stay at -1 and the expectations would fail.
    for (int32_t f = 0; f < 100 && ended_at < 0; ++f) {
        frame();
        if (started_at < 0 && b.phase == 26) started_at = f;
        if (damaged_at < 0 && stats(1, 0).hp_now != 5000) damaged_at = f;
        if (b.phase == kPhaseMenuEnter) ended_at = f;
    }
    // 23 on frame 0, seven calls of 24 (the seventh starts the module), its frame of
    // delay and its 30 frames.
    EXPECT_EQ(started_at, 7);
    EXPECT_EQ(damaged_at, started_at + 1 + kEffectTestFrames);
    EXPECT_EQ(ended_at, damaged_at + 7);
    EXPECT_EQ(stats(1, 0).hp_now, 5000 - 100);
    EXPECT_EQ(mon(0, 0).energy, 2);
    // The first 100 points are the damage. battle_damage_basic gives no more than that for a plain
    // hit, so the second 100 comes from the rest of the chain.
    EXPECT_EQ(battle_side(0).score, 100u + 100u);
    EXPECT_EQ(b.pos, 1);
    EXPECT_TRUE(b.flags & kBattleFlagStatusShown);
}

TEST_F(ChainsTest, LinkedSpecialOwnsTheModuleTwice) {
    BattleState& b = battle_state();
    def(0, 0).special = {1, 1, 3, 0, 100, 0};
    def(0, 0).fx = static_cast<uint16_t>(kSpecialModule);
    b.phase = kPhaseLinked;
    frame();
    EXPECT_EQ(mon(0, 0).energy, 1);
    EXPECT_EQ(battle_side(0).score, 500u);
    EXPECT_EQ(b.phase, 41);
    frame();  // 41 loads nothing more, starts the module and runs on into the watcher
    EXPECT_EQ(b.phase, 43);
    ASSERT_NE(effect_module_slot_status(b.effect_slot), 0);
    // The same bit stands in the low and the high half of the mask, one for each owner of the
    // linked attack.
    EXPECT_EQ(effect_module_get_owner_mask(), 0x00010001u);
    EXPECT_EQ(effect_module_get_target_mask(), battle_mask_bit(1, 0));
}

// The result of one battle, kept by value so that it outlives the next SetUp. The index into hp is
// side x 3 + slot, so hp[4] belongs to side 1, slot 1.
struct BattleEnd {
    int32_t frames;
    uint16_t hp[6];
    uint32_t score[2];
};

class WholeBattleTest : public ChainsTest {
protected:
    // A whole battle between two computer sides, stepped the way the battle scene
    // steps it, with every effect ending at once.
    static BattleEnd fight(uint32_t seed) {
        effect_module_set_force_stub(1);
        for (int32_t side = 0; side < 2; ++side) SideCpu::set(battle_side(side).flags, 1);
        BattleState& b = battle_state();
        b.phase = kPhaseMenuEnter;
        b.pos = kBattleQueueNone;
        b.banner_alpha = static_cast<int8_t>(kBattleFadeShown);
        // The seed is written after the rest of the preparation, so random numbers drawn earlier
        // cannot change the course of the battle.
        SBL_RandState = seed;
        BattleEnd end{};
        // The counter is part of the result: a value of 20000 means that the battle did not end.
        for (end.frames = 0; end.frames < 20000; ++end.frames) {
            b.acting = battle_next_actor();
            // The menu actor follows the acting monster only during the menu phases. In later
            // phases it stays fixed, so the monster that began an action is also the one that
            // carries it through.
            if (b.phase >= kPhaseMenuEnter && b.phase <= kPhaseCommand) b.menu_actor = b.acting;
            if (b.acting == 0) break;
            // battle_mask_pop works through a pointer, so it gets a local copy and the masks in
            // the battle state stay as they are.
            MonsterMask actor = b.menu_actor != 0 ? b.menu_actor : b.acting;
            int32_t side = 0;
            int32_t slot = 0;
            battle_mask_pop(&actor, &side, &slot);
            battle_action_step(side, slot);
            effect_module_tick(kEffectAny, kEffectAny);
        }
        for (int32_t code = 0; code < 6; ++code) end.hp[code] = stats(code / 3, code % 3).hp_now;
        end.score[0] = battle_side(0).score;
        end.score[1] = battle_side(1).score;
        effect_module_set_force_stub(0);
        return end;
    }
    // Each monster gets its own luck, initiative and attack, so no two tie for the turn order.
    // Code 4, for example, is side 1, slot 1 with luck 20, initiative 112 and attack 1100.
    void line_up() {
        for (int32_t code = 0; code < 6; ++code) {
            put(code / 3, code % 3, 10 + code,
                Stats{.luck = static_cast<uint8_t>(5 * code), .initiative = static_cast<uint8_t>(60 + 13 * code),
                      .hp = 600, .attack = static_cast<uint16_t>(900 + 50 * code), .defence = 300, .hp_now = 600},
                6);
        }
    }
};

TEST_F(WholeBattleTest, TwoComputerSidesFightToTheEndTheSameWayTwice) {
    line_up();
    const BattleEnd first = fight(12345);
    ASSERT_LT(first.frames, 20000) << "the battle ends";
    EXPECT_GT(first.frames, 100) << "after many turns";
    EXPECT_EQ(battle_can_continue(), 0);
    // Everything the first battle changed has to be built anew, or the second would start from its
    // defeated monsters and scores.
    SetUp();
    line_up();
    const BattleEnd second = fight(12345);
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(std::memcmp(second.hp, first.hp, sizeof(first.hp)), 0);
    EXPECT_EQ(second.score[0], first.score[0]);
    EXPECT_EQ(second.score[1], first.score[1]);
}

}  // namespace
}  // namespace battle_test
