// Action chains run with the effect runner's own test module: the basic attack
// turns, starts its module, waits for it to end and only then deals its damage.
#include "port/core/src/game/battle/battle_actions.h"

#include <cstdlib>

#include "port/core/src/game/battle/battle_phases.h"
#include "port/core/src/game/effect/effect_module_choice.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "tests/port/core/game/battle/battle_rules_fixture.h"

namespace battle_test {
namespace {

constexpr int32_t kSpecialModule = 8;  // z008, a special attack's module

class ChainsTest : public BattleRulesTest {
protected:
    void SetUp() override {
        BattleRulesTest::SetUp();
        unsetenv("PORT_EFFECT_STUB");
        unsetenv("PORT_FX_FORCE_B");
        effect_module_choice_reset_for_tests();
        effect_module_set_force_stub(0);
        effect_module_init();
        put(0, 0, 1, Stats{}, 3);
        put(1, 0, 2, Stats{.hp = 5000, .hp_now = 5000});
        BattleState& b = battle_state();
        b.acting = b.menu_actor = battle_mask_bit(0, 0);
        b.target_mask = battle_mask_bit(1, 0);
    }
    void TearDown() override {
        effect_module_unload(kEffectAny, kEffectAny);
        effect_module_choice_reset_for_tests();
    }
    // One game frame: the action step, then every effect slot's tick.
    static void frame() {
        battle_action_step(0, 0);
        effect_module_tick(kEffectAny, kEffectAny);
    }
};

TEST_F(ChainsTest, BasicAttackDealsItsDamageOnceTheModuleHasEnded) {
    BattleState& b = battle_state();
    b.phase = kPhaseBasicFirst;
    set_rolls({{1000, 0, 999}, {1000, 0, 999}, roll(201, 100)});  // lands, no critical, no spread
    int32_t damaged_at = -1;
    int32_t started_at = -1;
    int32_t ended_at = -1;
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
    EXPECT_EQ(effect_module_get_owner_mask(), 0x00010001u);
    EXPECT_EQ(effect_module_get_target_mask(), battle_mask_bit(1, 0));
}

}  // namespace
}  // namespace battle_test
