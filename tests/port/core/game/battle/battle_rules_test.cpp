// The battle's record rules: statuses and abilities, resets, the outcome, the
// score's bounds, experience with its affinity bonus, affinity drift and the
// unfusing of a fused pair.
#include <gtest/gtest.h>

#include <vector>

#include "port/core/src/game/battle/battle_monsters.h"
#include "port/core/src/game/battle/battle_outcome.h"
#include "port/core/src/game/model/model_objects.h"
#include "tests/port/core/game/battle/battle_fixture.h"
#include "tests/support/fake_port_services.h"

namespace {

using battle_test::BattleFixture;

// Checks the rules that change a battle's records by calling each one directly on a small prepared
// battle and comparing the fields it leaves behind. A side's battle slots point through unit_mon
// to the unit's own monster entries, so experience and hit points are written there, while
// statuses and links stay in the slot. Side 0's slot 2 is empty, which several tests rely on or
// must step around. Definitions are shared tables, so a test that edits one initialises the
// monsters again before reading the result.
class BattleRules : public BattleFixture {
protected:
    // Tests that loop over cases also call this by hand, to clear the flags, scores and hit points
    // left by the case before.
    void SetUp() override {
        BattleFixture::SetUp();
        battle_assign_model_rows(0);
        battle_init_monsters(0);
    }
    // The slot record exists even when no monster stands in it; then its unit_mon is null, so
    // check that before going through it.
    static BattleMonster& mon(int32_t side, int32_t slot) { return *battle_monster(side, slot); }
};

TEST_F(BattleRules, StatusInflictClampsCountsAndRespectsImmunity) {
    BattleMonster& m = mon(0, 0);
    m.timer[0] = m.timer[5] = 9;
    // 40 does not fit the timer and is held at 15, and the counter timer[0] starts again from 0
    // instead of keeping its 9.
    EXPECT_EQ(battle_status_inflict(&m, 0, 40), 1);
    EXPECT_EQ(SaTimer0::get(m.sa), 15u);
    EXPECT_EQ(m.timer[0], 0u);
    EXPECT_EQ(battle_status_inflict(&m, 5, 3), 1);
    EXPECT_EQ(SbS5::get(m.sb), 1u);
    // A negative duration is held at 0 and does not wrap round, yet the call still reports one
    // status inflicted.
    EXPECT_EQ(battle_status_inflict(&m, 4, -2), 1);
    EXPECT_EQ(SbTimer4::get(m.sb), 0u);
    ProtectImmune::set(m.protect_bits, 1);
    // The result is the number of statuses that took hold: with immunity set, 8 reaches four of
    // them.
    EXPECT_EQ(battle_status_inflict(&m, 8, 1), 4);  // statuses 0..3 only
    EXPECT_EQ(SbS5::get(m.sb), 1u);                  // left as it was
    EXPECT_EQ(SaS3::get(m.sa), 1u);
    EXPECT_EQ(battle_status_inflict(&mon(0, 2), 1, 1), 0);  // an empty slot
}

TEST_F(BattleRules, ResetKeepsOnlyTheBitsItShould) {
    BattleMonster& m = mon(0, 1);
    m.item_bonus = 9;
    // Every bit is set first, so that each one the reset keeps or clears shows in the results: sa
    // keeps only bit 0, and protect_bits loses its top two.
    m.stance_bits = 0xFF;
    m.sa = 0xFF;
    m.sb = 0xFF;
    m.protect_bits = 0xFF;
    m.timer[3] = 4;
    battle_monster_reset(&m, nullptr);
    EXPECT_EQ(m.item_bonus, 0);
    EXPECT_EQ(m.stance_bits, 0xF7);  // links 3, guard cleared, bits 0-2 kept
    EXPECT_EQ(m.sa, 0x01);
    EXPECT_EQ(m.sb, 0x00);
    EXPECT_EQ(m.protect_bits, 0x3F);
    EXPECT_EQ(m.timer[3], 4u);
    BattleUnitMonster none{};
    // An entry with id 0xFFFF counts as no monster, so the slot ends with a null unit_mon, not a
    // pointer to this local.
    none.id = 0xFFFF;
    battle_monster_reset(&m, &none);
    EXPECT_EQ(m.unit_mon, nullptr);
}

TEST_F(BattleRules, AbilitiesAndLinkedSpecials) {
    MonsterDef& def = game_monster_defs[10];
    const uint8_t level = unit_get(0, 0)->monster[0].stats.level;
    // The first number is the level needed, and reaching it exactly is enough. The second ability
    // asks for one level more, so its 9 must not appear in item_bonus.
    def.ability[0] = {level, 1, 6};                            // status 0 at 6
    def.ability[1] = {static_cast<uint8_t>(level + 1), 3, 9};  // not yet in force
    def.ability[2] = {1, 21, 0};                               // reduced
    // The last value packs two partner ids, 11 in the high byte and 12 in the low one.
    def.special = {1, 1, 0, 1, 0, static_cast<uint16_t>(11 << 8 | 12)};
    battle_init_monsters(0);
    BattleMonster& m = mon(0, 0);
    EXPECT_EQ(SaTimer0::get(m.sa), 6u);
    EXPECT_EQ(m.item_bonus, 0);
    EXPECT_EQ(ProtectReduced::get(m.protect_bits), 1u);
    EXPECT_EQ(SbActive::get(m.sb), 0u);  // both partners needed, slot 2 is empty

    // One partner carrying the low-byte id is enough without eff_up.
    def.special = {1, 1, 0, 0, 0, static_cast<uint16_t>(99 << 8 | 11)};
    // Only the special is worked out again here. Id 11 stands in slot 1, so link A becomes 1,
    // while 99 matches nobody and link B stays at none.
    battle_monster_apply_abilities(kApplySpecial, 0, 0);
    EXPECT_EQ(SbActive::get(m.sb), 1u);
    EXPECT_EQ(StanceLinkA::get(m.stance_bits), 1u);
    EXPECT_EQ(StanceLinkB::get(m.stance_bits), kBattleLinkNone);
}

TEST_F(BattleRules, OutcomeByGivingUpStandingAndScore) {
    struct Case {
        const char* what;
        uint8_t flags0, flags1;
        bool down0, down1;
        uint32_t score0, score1;
        // Outcome 0 is a win for side 0, 1 a win for side 1 and 2 a draw. Giving up outweighs both
        // score and standing: the first row loses with 9 to 0, the second wins with its monsters
        // down.
        int32_t outcome, reason;
    } cases[] = {
        {"side 0 gave up", 0x20, 0, false, false, 9, 0, 1, 0},
        {"side 1 gave up, side 0 down", 0, 0x20, true, false, 0, 9, 0, 0},
        {"side 1 knocked out", 0, 0, false, true, 0, 9, 0, 0},
        {"both stand, side 1 ahead", 0, 0, false, false, 3, 4, 1, 1},
        {"both stand, level", 0, 0, false, false, 4, 4, 2, 1},
        {"nobody stands, side 0 ahead", 0, 0, true, true, 5, 4, 0, -1},
    };
    for (const Case& c : cases) {
        SetUp();
        battle_side(0).flags |= c.flags0;
        battle_side(1).flags |= c.flags1;
        for (int32_t slot = 0; slot < 3; ++slot) {
            if (c.down0 && mon(0, slot).unit_mon) mon(0, slot).unit_mon->stats.hp_now = 0;
            if (c.down1 && mon(1, slot).unit_mon) mon(1, slot).unit_mon->stats.hp_now = 0;
        }
        battle_side(0).score = c.score0;
        battle_side(1).score = c.score1;
        // No case expects 7, so a reason that was never written is noticed.
        int32_t reason = 7;
        EXPECT_EQ(battle_decide_outcome(&reason), c.outcome) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
}

// The acting marker plays the verdict's animation and keeps playing it: it is queued
// as well as started, so that the marker does not fall back when it wraps.
TEST_F(BattleRules, TheMarkerKeepsPlayingTheVerdictAnimation) {
    struct Case {
        const char* what;
        int32_t down_side;
        int32_t anim;
    } cases[] = {
        {"side 0 wins", 1, 1},
        {"side 0 loses", 0, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<uint8_t> archive = model_scene_archive(10.0f, 3);
        ASSERT_EQ(model_slot_create(kBattleMarkerRow), 1);
        ModelSlot* marker = model_slot(kBattleMarkerRow);
        marker->model_id = 900;
        ASSERT_EQ(model_slot_setup(kBattleMarkerRow, archive.data(), static_cast<uint32_t>(archive.size())), 1);
        marker->ready = kBattleMarkerRow;
        // Starts on animation 0, which neither case expects, so a 1 or 2 read later must come from
        // the verdict.
        ASSERT_EQ(model_anim_set(kBattleMarkerRow, 0), 1);
        for (int32_t slot = 0; slot < 3; ++slot)
            if (mon(c.down_side, slot).unit_mon) mon(c.down_side, slot).unit_mon->stats.hp_now = 0;
        battle_state().phase = kPhaseOver;
        battle_end_step();
        EXPECT_EQ(battle_state().phase, kPhaseVerdict) << c.what;
        EXPECT_EQ(model_anim_get(kBattleMarkerRow, 0), c.anim) << c.what;
        EXPECT_EQ(model_anim_get(kBattleMarkerRow, 2), c.anim) << c.what << ": queued";
    }
}

TEST_F(BattleRules, ScoreSaturatesAtBothEnds) {
    battle_score_add(0, -5);
    EXPECT_EQ(battle_side(0).score, 0u);
    // Adding 100 here would wrap to 84 in 32 bits; the score has to stop at the top instead.
    battle_side(0).score = 0xFFFFFFF0u;
    battle_score_add(0, 100);
    EXPECT_EQ(battle_side(0).score, 0xFFFFFFFFu);
    battle_score_add(3, 100);  // no such side
    battle_side(1).score = 10;
    battle_score_add(1, -4);
    EXPECT_EQ(battle_side(1).score, 6u);
}

TEST_F(BattleRules, ExperienceBonusFollowsTheAffinityDistance) {
    struct Case {
        uint8_t aff;  // each of the monster's three bytes; the marshal's are 0
        int32_t gain;
    } cases[] = {{4, 10 + 6}, {5, 10 + 4}, {10, 10 + 4}, {11, 10 + 2}, {20, 10 + 2}, {21, 10}};
    for (const Case& c : cases) {
        BattleUnitMonster& e = *mon(0, 0).unit_mon;
        for (uint8_t& a : e.stats.aff) a = c.aff;
        e.stats.exp = 100;
        battle_exp_add(0, 0, 10);
        EXPECT_EQ(e.stats.exp, 100 + c.gain) << int(c.aff);
    }
    // The affinity bytes are still 21 from the last case, so no bonus is added. The sum 65540
    // would wrap to 4 in 16 bits.
    mon(0, 0).unit_mon->stats.exp = 65530;
    battle_exp_add(0, 0, 10);
    EXPECT_EQ(mon(0, 0).unit_mon->stats.exp, 65535);

    // The cheats may scale a reward; the marshal's kind is told apart.
    test_support::FakePortServices port;
    // What the hook returns takes the place of the reward: the marshal's 7 becomes 21, and the 0
    // given for a monster leaves its experience at 5.
    port.services.battle_exp_cheat = [](int32_t, int32_t kind, int32_t amount) { return kind == 1 ? amount * 3 : 0; };
    const uint16_t before = unit_get(0, 0)->marshal_stats.exp;
    battle_marshal_add_exp(0, 7);
    EXPECT_EQ(unit_get(0, 0)->marshal_stats.exp, before + 21);
    mon(0, 0).unit_mon->stats.exp = 5;
    battle_exp_add(0, 0, 10);
    EXPECT_EQ(mon(0, 0).unit_mon->stats.exp, 5);
}

TEST_F(BattleRules, AffinityDriftStepsTowardAndAwayWithoutPassing) {
    MarshalEntry& marshal = *unit_get(0, 0)->marshal;
    RosterEntry& roster = *mon(0, 0).unit_mon->roster;
    marshal.aff[0] = 10, marshal.aff[1] = 10, marshal.aff[2] = 0;
    roster.aff[0] = 12, roster.aff[1] = 10, roster.aff[2] = 1;
    // The last argument moves the monster's bytes and the one before it the marshal's. A step of 5
    // is more than the gaps of 2 and 1, so the bytes stop at the marshal's values.
    battle_affinity_drift(0, 0, 0, 5);
    EXPECT_EQ(roster.aff[0], 10);
    EXPECT_EQ(roster.aff[2], 0);
    battle_affinity_drift(0, 0, 0, -3);
    EXPECT_EQ(roster.aff[0], 10);  // equal bytes have no "away"
    roster.aff[0] = 12;
    roster.aff[2] = 254;
    battle_affinity_drift(0, 0, 0, -3);
    EXPECT_EQ(roster.aff[0], 15);
    EXPECT_EQ(roster.aff[2], 255);  // within a byte
    // The marshal's byte goes from 10 towards the monster's 15 by 2.
    battle_affinity_drift(0, 0, 2, 0);
    EXPECT_EQ(marshal.aff[0], 12);
    battle_affinity_drift(1, 0, 9, 9);  // side 1 never drifts
}

TEST_F(BattleRules, UnfusingSharesTheFusedExperienceAndItsDefeat) {
    BattleSide& s = battle_side(0);
    // The fused monster is a separate copy kept in the side, taken here before its experience and
    // hit points are changed, so the unit's two entries are not touched.
    s.fused_unit_mon = unit_get(0, 0)->monster[0];
    s.fused_unit_mon.stats.exp = 40;
    s.fused_unit_mon.stats.hp_now = 0;
    s.fused_mask = 0x03;
    s.fused_slot = 0;
    // While fused, the slot points at the side's copy; unfusing has to lead it back to the unit's
    // entry.
    mon(0, 0).unit_mon = &s.fused_unit_mon;
    unit_get(0, 0)->monster[0].stats.exp = 10;
    unit_get(0, 0)->monster[1].stats.exp = 20;
    battle_unfuse(0);
    EXPECT_EQ(mon(0, 0).unit_mon, &unit_get(0, 0)->monster[0]);
    EXPECT_EQ(s.fused_mask, 0);
    // Average 15 below 40: each gains (40 - 15) / 2 = 12 plus the affinity bonus 6.
    EXPECT_EQ(unit_get(0, 0)->monster[0].stats.exp, 10 + 12 + 6);
    EXPECT_EQ(unit_get(0, 0)->monster[1].stats.exp, 20 + 12 + 6);
    // The fused monster fell with 0 hit points, and both parts take that over.
    EXPECT_EQ(unit_get(0, 0)->monster[0].stats.hp_now, 0);
    EXPECT_EQ(unit_get(0, 0)->monster[1].stats.hp_now, 0);
}

}  // namespace
