// The army screen: which skill cards a monster may take, equipping, taking back
// and using cards (evolution), the modes' commands and their refusals, the
// monster and card lists' cursors, and the challenge's series of battles, its
// opponents and its ranking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/sbl/cobj.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/team/team_edit.h"
#include "port/core/src/game/team/team_scene.h"
#include "port/core/src/game/team/team_state.h"
#include "tests/port/core/game/draw/drawn_items.h"
#include "tests/support/model_fixture.h"
#include "tests/support/core_pad_buttons.h"
#include "tests/support/game_pad_frames.h"
#include "tests/support/saved_tables.h"
#include "tests/support/sbl_heap.h"

namespace {

using test_support::pad_buttons::kA, test_support::pad_buttons::kB, test_support::pad_buttons::kX,
    test_support::pad_buttons::kY, test_support::pad_buttons::kL, test_support::pad_buttons::kLeft,
    test_support::pad_buttons::kDown, test_support::pad_buttons::kUp, test_support::pad_buttons::kStart;
constexpr int kTeam = 2;
constexpr uint8_t kNone = 255;

// A skill card record: first byte the level it needs, category and target mode.
SkillDef skill(uint8_t level, uint8_t category, uint8_t target_mode, uint8_t max_uses = 3) {
    SkillDef s{};
    s.unk0 = level;
    s.category_target = static_cast<uint8_t>(category | target_mode << 4);
    s.refill_uses = static_cast<uint16_t>(max_uses << 13);
    return s;
}

class TeamScene : public ::testing::Test {
protected:
    void SetUp() override {
        saved_.keep(save_ctx());
        saved_.keep(game_skill_defs);
        saved_.keep(game_monster_defs);
        saved_.keep(game_marshal_defs);
        saved_.keep(game_exp_table);
        // A challenge's entry changes the select mode's commands.
        saved_.keep_bytes(team_commands(0), sizeof(TeamCommand) * kTeamModesWithCommands * kTeamCommandsPerMode);
        game_config_init();  // not in a challenge, which an earlier test may have left set
        std::memset(static_cast<void*>(&save_ctx()), 0xFF, offsetof(SaveCtx, gold));
        std::memset(static_cast<void*>(&save_ctx().gold), 0, sizeof(SaveCtx) - offsetof(SaveCtx, gold));
        monster_flags_reset();
        std::memset(game_skill_defs, 0, sizeof game_skill_defs);
        std::memset(game_monster_defs, 0, sizeof game_monster_defs);
        std::memset(game_marshal_defs, 0, sizeof game_marshal_defs);
        for (int l = 1; l <= 100 && l <= kLevelMax; ++l) game_exp_table[l - 1] = static_cast<uint16_t>((l - 1) * 100);
        for (int t = 0; t < kTeams; ++t) formation_set(0, t, kMarshalNone, 0xFFFF, 0xFFFF, 0xFFFF);
        formation_set(0, kTeam, 4, 24, 10, 0xFFFF);
        marshal_set_owned(0, kTeam, 1);
        for (int id : {24, 10, 29, 42, 41, 56}) monster_roster_get(0, id)->exp = 0;
        monster_roster_get(0, 24)->exp = 1000;  // level 11
        for (int id : {24, 10}) {
            monster_set_owned(0, id, 1);
            monster_set_team(0, id, kTeam);
            for (CardSlot& c : monster_roster_get(0, id)->card) c = {kNone, 0};
        }
        TeamState& st = team_state();
        st = TeamState{};
        st.team_cursor = kTeam;
        st.slot_cursor = 1;  // formation slot 0, monster 24
        st.readiness = kTeamReady;
        st.prev_mode = kTeamMonsterList;
        game_state().scene_next = 0;
        cursor_box_clear_all();  // a moving cursor box holds back every input
    }
    void TearDown() override { saved_.restore(); }
    static void press(test_support::GamePadFrames& pads, uint32_t buttons) {
        pads.frame(static_cast<uint16_t>(buttons));
        team_update();
        pads.frame(0);
    }
    test_support::SavedTables saved_;
    static bool allowed(int skill_id) { return team_state().skill_bits[skill_id / 8] & (1u << (skill_id % 8)); }
};

TEST_F(TeamScene, SkillBitsFollowLevelCategoryTargetAndEvolutions) {
    MonsterDef& m24 = game_monster_defs[24];
    m24.class_growth = 2;                          // class 2
    m24.ability[0] = {5, 18, 0};                   // ability kind 18 from level 5: A = 2
    m24.ability[1] = {50, 20, 0};                  // kind 20 not reached yet
    struct Case {
        const char* what;
        SkillDef def;
        bool expected;
    } cases[] = {
        {"a plain card for any monster", skill(1, 0, 0), true},
        {"a plain card for the monster's class (class + 1)", skill(1, 0, 3), true},
        {"a plain card for another class", skill(1, 0, 4), false},
        {"a plain card with mode 12 never", skill(1, 0, 12), false},
        {"a plain card for monster 84 only", skill(1, 0, 11), false},
        {"a card above the monster's level", skill(12, 1, 0), false},
        {"a card with level byte 0", skill(0, 1, 0), false},
        {"categories 1 to 3 always", skill(1, 3, 0), true},
        {"ability category within A", skill(1, 7, 0), true},
        {"ability category above A", skill(1, 8, 0), false},
        {"a category past 9", skill(1, 10, 0), false},
    };
    for (const Case& c : cases) {
        game_skill_defs[1] = c.def;
        ASSERT_EQ(team_compute_skill_bits(kTeam, 0), 1);
        EXPECT_EQ(allowed(1), c.expected) << c.what;
    }
    // Evolution cards: only the pairs of the table, only while the result is not owned.
    game_skill_defs[26] = skill(1, 4, 0);
    game_skill_defs[25] = skill(1, 4, 0);
    ASSERT_EQ(team_compute_skill_bits(kTeam, 0), 1);
    EXPECT_TRUE(allowed(26)) << "monster 24 with card 26 becomes 29";
    EXPECT_FALSE(allowed(25)) << "card 25 is not for monster 24";
    monster_set_owned(0, 29, 1);
    ASSERT_EQ(team_compute_skill_bits(kTeam, 0), 1);
    EXPECT_FALSE(allowed(26)) << "monster 29 is owned already";
    EXPECT_EQ(team_compute_skill_bits(kTeam, 2), 0) << "an empty slot takes no card";
}

TEST_F(TeamScene, EvolutionReplacesTheMonsterAndReturnsItsItems) {
    game_skill_defs[26] = skill(1, 4, 0);
    game_skill_defs[3] = skill(1, 1, 0);
    game_monster_defs[29].class_growth = 1;
    monster_roster_get(0, 24)->card[1] = {3, 2};
    skill_card_set(0, 26);
    skill_card_set(1, 7);
    ASSERT_EQ(team_use_item(kTeam, 0, 0), 1);
    EXPECT_EQ(formation_get(0, kTeam)->monster[0], 29);
    EXPECT_TRUE(monster_is_owned(0, 29));
    EXPECT_EQ(monster_get_team(0, 29), kTeam);
    EXPECT_FALSE(monster_is_owned(0, 24));
    EXPECT_EQ(monster_get_team(0, 24), kTeamNoTeam);
    EXPECT_EQ(level_from_exp(monster_roster_get(0, 29)->exp), 11) << "the new monster takes the old one's experience";
    EXPECT_EQ(monster_roster_get(0, 24)->card[1].skill, kNone);
    std::vector<int> stock;
    for (int p = 0; p < skill_card_count(); ++p) stock.push_back(skill_card_get(p));
    EXPECT_EQ(stock, (std::vector<int>{7, 3})) << "the card is used up, the item is back, the stock sorted";

    skill_card_set(0, 26);
    EXPECT_EQ(team_use_item(kTeam, 1, 0), 0) << "monster 10 does not evolve with card 26";
    EXPECT_EQ(formation_get(0, kTeam)->monster[1], 10);
    EXPECT_EQ(skill_card_get(0), 26);
}

TEST_F(TeamScene, EquippingSwapsWithTheStockAndTakingBackNeedsRoom) {
    game_skill_defs[3] = skill(1, 1, 0, 5);
    game_skill_defs[4] = skill(1, 1, 0, 2);
    game_skill_defs[5] = skill(50, 1, 0);  // not allowed at level 11
    skill_card_set(0, 3);
    skill_card_set(1, 5);
    ASSERT_EQ(team_compute_skill_bits(kTeam, 0), 1);
    const int32_t stock_before = skill_card_count();
    ASSERT_EQ(team_set_item(kTeam, 0, 2, 0), 1);
    const RosterEntry& r = *monster_roster_get(0, 24);
    EXPECT_EQ(r.card[2].skill, 3);
    EXPECT_EQ(r.card[2].uses, 5) << "a card starts with its full uses";
    EXPECT_EQ(skill_card_count(), stock_before - 1);
    EXPECT_EQ(team_set_item(kTeam, 0, 1, 0), 0) << "card 5 is not allowed";
    EXPECT_EQ(r.card[1].skill, kNone);

    // The stock full: taking the card back keeps it on the monster.
    for (int p = 0; p < kSkillStockPlaces; ++p) skill_card_set(p, 4);
    ASSERT_EQ(team_set_item(kTeam, 0, 2, kSkillStockPlaces), 1);
    EXPECT_EQ(r.card[2].skill, 3);
    skill_card_set(kSkillStockPlaces - 1, kNone);
    ASSERT_EQ(team_set_item(kTeam, 0, 2, kSkillStockPlaces), 1);
    EXPECT_EQ(r.card[2].skill, kNone);
    EXPECT_EQ(skill_card_count(), kSkillStockPlaces);
    EXPECT_EQ(team_slot_has_item(kTeam, 0, 2), 0);
}

TEST_F(TeamScene, DeployingIsRefusedWhenFullOrRequiredAndBPopsTheScene) {
    test_support::GamePadFrames pads;
    TeamState& st = team_state();
    st.mode = st.prev_mode = kTeamSelect;
    st.deploy = {0x3FF, 1u << 5, 1u << 5, 1};
    press(pads, kX);
    EXPECT_EQ(st.deploy.selected_teams, 1u << 5) << "one team may deploy and one is selected";
    st.team_cursor = 5;
    press(pads, kX);
    EXPECT_EQ(st.deploy.selected_teams, 1u << 5) << "a required team stays selected";
    st.deploy.required_teams = 0;
    press(pads, kX);
    EXPECT_EQ(st.deploy.selected_teams, 0) << "deselecting works at the maximum";
    st.team_cursor = kTeam;
    press(pads, kX);
    EXPECT_EQ(st.deploy.selected_teams, 1u << kTeam);
    EXPECT_EQ(st.mode, kTeamSelect);
    game_state().scene_depth = 1;
    game_state().scene_stack[0] = kSceneHub;
    press(pads, kB);
    EXPECT_EQ(game_state().scene_next, kSceneHub) << "B goes back to the scene below";
    EXPECT_EQ(game_state().scene_step, -1);
}

TEST_F(TeamScene, ModesStepThroughTheirCommandsAndWaitForReadiness) {
    test_support::GamePadFrames pads;
    TeamState& st = team_state();
    st.mode = st.prev_mode = kTeamSelect;
    press(pads, kY);
    EXPECT_EQ(st.mode, kTeamInfo);
    EXPECT_EQ(st.readiness, 0) << "a change of mode waits for the drawing";
    press(pads, kB);
    EXPECT_EQ(st.mode, kTeamInfo) << "no input before readiness";
    st.readiness = kTeamReady;
    press(pads, kL);
    EXPECT_EQ(st.page, 2) << "L turns the page back (0 - 1 mod 3)";
    press(pads, kB);
    EXPECT_EQ(st.mode, kTeamSelect);
    EXPECT_FALSE(st.flags & kTeamInfoOpen);

    // The formation: X takes the slot's monster out; then X is disabled.
    st.mode = st.prev_mode = kTeamFormation;
    st.readiness = kTeamReady;
    press(pads, kX);
    EXPECT_EQ(formation_get(0, kTeam)->monster[0], 0xFFFF);
    EXPECT_EQ(monster_get_team(0, 24), kTeamNoTeam);
    team_refresh_commands(nullptr, 0, 0);
    EXPECT_FALSE(team_commands(kTeamFormation)[1].flags & kTeamCommandEnabled);
    EXPECT_FALSE(team_commands(kTeamFormation)[2].flags & kTeamCommandEnabled);
    press(pads, 0x0010);  // Z: items of an empty slot are refused
    EXPECT_EQ(st.mode, kTeamFormation);
}

TEST_F(TeamScene, TheMonsterListWrapsColumnsAndPagesByFourRows) {
    test_support::GamePadFrames pads;
    TeamState& st = team_state();
    st.mode = st.prev_mode = kTeamMonsterList;
    st.list_count = 3 * 5;  // five rows: the last top row is 1
    for (int i = 0; i < st.list_count; ++i) team_monster_list()[i] = static_cast<uint16_t>(i);
    struct Step {
        uint32_t buttons;
        int top, col, row;
    } steps[] = {
        {kDown, 0, 0, 1}, {kDown, 0, 0, 2}, {kDown, 0, 0, 3},
        {kDown, 1, 0, 3},       // below row 3 the list scrolls by one
        {kLeft, 1, 2, 2},       // column 0 to the left: column 2 of the row above
        {kUp, 1, 2, 1},
    };
    for (const Step& s : steps) {
        st.readiness = kTeamReady;
        press(pads, s.buttons);
        EXPECT_EQ(st.list_top, s.top) << s.buttons;
        EXPECT_EQ(st.list_col, s.col) << s.buttons;
        EXPECT_EQ(st.list_row, s.row) << s.buttons;
    }
    // A places the monster under the cursor when owned and in no team.
    const uint16_t m = team_monster_list()[(1 + 1) * 3 + 2];
    monster_set_owned(0, m, 1);
    monster_set_team(0, m, kTeamNoTeam);
    st.readiness = kTeamReady;
    press(pads, kA);
    EXPECT_EQ(formation_get(0, kTeam)->monster[0], m);
    EXPECT_EQ(monster_get_team(0, m), kTeam);
    EXPECT_EQ(monster_get_team(0, 24), kTeamNoTeam);
    EXPECT_EQ(st.mode, kTeamFormation);
    // The stick pages by four rows, within the first and the last first row (10 rows: 6).
    st.mode = st.prev_mode = kTeamMonsterList;
    st.list_count = 3 * 10;
    st.list_top = 0;
    for (auto [stick_y, top] : {std::pair{-100, 4}, std::pair{-100, 6}, std::pair{-100, 6}, std::pair{100, 2},
                                std::pair{100, 0}}) {
        st.readiness = kTeamReady;
        PadStatus held{};
        held.stick_y = static_cast<int8_t>(stick_y);
        pads.frame(held);
        team_update();
        pads.frame(0);
        EXPECT_EQ(st.list_top, top) << "stick " << stick_y;
    }
}

// The card list shows fifteen lines of the stock: the stick pages by fifteen,
// never past the last full page; the d-pad scrolls by one at the edges.
TEST_F(TeamScene, TheCardListPagesByFifteenLinesAndScrollsByOneAtItsEdges) {
    test_support::GamePadFrames pads;
    TeamState& st = team_state();
    struct Step {
        int8_t stick_y;
        uint16_t buttons;
        int top, row;
    };
    auto run = [&](int cards, std::initializer_list<Step> steps, const char* name) {
        std::memset(save_ctx().skill_stock, kNone, sizeof save_ctx().skill_stock);
        for (int i = 0; i < cards; ++i) save_ctx().skill_stock[i] = 1;
        st.mode = st.prev_mode = kTeamCardList;
        st.card_top = 0, st.card_row = 0;
        int n = 0;
        for (const Step& s : steps) {
            st.readiness = kTeamReady;
            PadStatus held{};
            held.buttons = s.buttons;
            held.stick_y = s.stick_y;
            pads.frame(held);
            team_update();
            pads.frame(0);
            EXPECT_EQ(st.card_top, s.top) << name << ", step " << n;
            EXPECT_EQ(st.card_row, s.row) << name << ", step " << n;
            ++n;
        }
    };
    // 40 cards: the last first line is 25.
    run(40,
        {{-100, 0, 15, 0}, {-100, 0, 25, 0}, {-100, 0, 25, 0}, {100, 0, 10, 0}, {100, 0, 0, 0}, {100, 0, 0, 0},
         {0, kUp, 0, 0}, {0, kDown, 0, 1}},
        "forty cards");
    st.card_top = 24, st.card_row = 14;
    for (auto [top, row] : {std::pair{25, 14}, std::pair{25, 14}}) {
        st.readiness = kTeamReady;
        pads.frame(kDown);
        team_update();
        pads.frame(0);
        EXPECT_EQ(st.card_top, top) << "below line 14 the list scrolls by one up to its last first line";
        EXPECT_EQ(st.card_row, row);
    }
    // 10 cards: one page; the stick brings a list left further down back to the top.
    run(10, {{-100, 0, 0, 0}, {100, 0, 0, 0}}, "ten cards");
    st.card_top = 5;
    st.readiness = kTeamReady;
    PadStatus down{};
    down.stick_y = -100;
    pads.frame(down);
    team_update();
    pads.frame(0);
    EXPECT_EQ(st.card_top, 0);
    st.card_row = 14;
    st.readiness = kTeamReady;
    pads.frame(kDown);
    team_update();
    pads.frame(0);
    EXPECT_EQ(st.card_top, 0) << "a single page never scrolls";
    EXPECT_EQ(st.card_row, 14);
}

// The duel table as the challenge reads it: entry i (set 0 from 0, set 1 from 10)
// in arena 40 + i against marshal 20 + i.
void fill_challenge_table() {
    for (int i = 0; i < kDebugDuelCount; ++i) {
        DebugDuelDef& duel = game_debug_duels[i];
        duel = DebugDuelDef{};
        duel.scene_arg = static_cast<uint8_t>(40 + i);
        duel.foe.marshal = static_cast<uint8_t>(20 + i);
        duel.foe.marshal_level = 5;
        duel.foe.monster[0] = UnitMonster{3, 0, 30, {kNone, kNone, kNone}, 0};
        duel.foe.monster[1].id = duel.foe.monster[2].id = kNone;
    }
}

class TeamChallenge : public TeamScene {
protected:
    void SetUp() override {
        TeamScene::SetUp();
        // The screen sets its pictures and lights on entry and at a challenge's end: in this run's memory.
        model_test_memory_anew();
        effect_camera_init();  // the screen's camera, which the entry points
        fill_challenge_table();
    }
    // The lights live in this test's memory: freed here, so that no later test
    // releases them after its own reset of the memory.
    void TearDown() override {
        for (int32_t slot = 0; slot < kLightSlots; ++slot) light_slot_clear(slot);
        TeamScene::TearDown();
    }
    // Enters the screen for a challenge at this level (5: ranked), then gives team
    // kTeam the marshal and monsters of the fixture again (the entry rebuilt the army).
    void enter(uint32_t level) {
        game_config_set(kConfigChallenge, level);
        team_enter(0x80);
        formation_set(0, kTeam, 4, 24, 10, 0xFFFF);
        marshal_set_owned(0, kTeam, 1);
        for (int id : {24, 10}) {
            monster_set_owned(0, id, 1);
            monster_set_team(0, id, kTeam);
        }
        monster_roster_get(0, 24)->exp = 1000;  // level 11
        team_state().team_cursor = kTeam;
    }
    // Start in the team select, then one battle after another with these outcomes
    // and scores; gives the arena of each battle that was pushed.
    std::vector<int> play(const std::vector<std::pair<int, uint32_t>>& battles) {
        TeamState& st = team_state();
        st.readiness = kTeamReady;
        press(pads_, kStart);
        std::vector<int> arenas;
        for (const auto& [outcome, score] : battles) {
            for (int frame = 0; frame < 200 && (st.mode == kTeamOpponent || st.mode == kTeamIntro); ++frame) {
                st.readiness = kTeamReady;
                game_state().scene_next = 0;
                team_update();
            }
            if (st.mode != kTeamBattleResult) break;
            EXPECT_EQ(game_state().scene_next, kSceneBattle);
            arenas.push_back(static_cast<int>(game_config_get(kConfigBattle)));
            battle_side(0).score = static_cast<int32_t>(score);
            battle_state().outcome = static_cast<uint8_t>(outcome);
            st.readiness = kTeamReady;
            team_update();
        }
        return arenas;
    }
    test_support::GamePadFrames pads_;
};

TEST_F(TeamChallenge, AChallengeEndsAfterItsFirstLostBattle) {
    TeamState& st = team_state();
    st.flags = kTeamChallenge;
    st.mode = st.prev_mode = kTeamBattleResult;
    team_score_total() = 0;
    game_config_set(kConfigChallenge, 2);
    battle_side(0).score = 300;
    battle_state().outcome = 0;  // side 0 won
    team_update();
    EXPECT_EQ(st.mode, kTeamOpponent);
    EXPECT_EQ(st.battle_index, 1);
    st.mode = kTeamBattleResult;
    st.readiness = kTeamReady;
    battle_state().outcome = 1;
    team_update();
    EXPECT_EQ(st.mode, kTeamResultWindow);
    EXPECT_EQ(st.battle_index, 2);
    EXPECT_EQ(team_score_total(), 600);
    EXPECT_EQ(team_battle_scores()[1], 300);
    EXPECT_FALSE(st.flags & kTeamChallengeWon);
}

TEST_F(TeamChallenge, EachBattleFacesTheNextOpponentUntilTheSeriesIsWon) {
    TeamState& st = team_state();
    enter(0);
    const std::vector<int> arenas = play(std::vector<std::pair<int, uint32_t>>(7, {0, 10}));
    EXPECT_EQ(arenas, (std::vector<int>{40, 41, 42, 43, 44, 45, 46}));
    EXPECT_EQ(unit_get(0, 0)->side_team & 0x0F, kTeam) << "the challenge's team fights as unit 0";
    EXPECT_EQ(st.battle_index, 7);
    EXPECT_EQ(team_score_total(), 70);
    EXPECT_EQ(st.mode, kTeamResultWindow);
    EXPECT_TRUE(st.flags & kTeamChallengeWon);
    EXPECT_EQ(save_team_record_get(0)->marshal, kNone) << "an unranked challenge is not ranked";
    st.readiness = kTeamReady;
    press(pads_, kA);
    EXPECT_EQ(st.mode, kTeamSelect) << "no ranking window after an unranked challenge";
}

TEST_F(TeamChallenge, ARankedSeriesOfTenEntersItsTotalIntoTheRanking) {
    TeamState& st = team_state();
    RankEntry best{};
    best.marshal = 7;
    best.score = 5000;
    save_team_record_insert(&best);
    enter(5);
    std::vector<std::pair<int, uint32_t>> battles(10, {0, 100});
    battles[9].second = 150;
    const std::vector<int> arenas = play(battles);
    EXPECT_EQ(arenas, (std::vector<int>{50, 51, 52, 53, 54, 55, 56, 57, 58, 59})) << "the ranked set";
    EXPECT_TRUE(st.flags & kTeamChallengeWon);
    EXPECT_EQ(st.rank_place, 1);
    const RankEntry* entry = save_team_record_get(1);
    EXPECT_EQ(entry->score, 1050u);
    EXPECT_EQ(entry->marshal, 4);
    EXPECT_EQ(entry->pair[0].monster, 24);
    EXPECT_EQ(entry->pair[0].a, 11) << "the monster's level";
    EXPECT_EQ(entry->pair[1].monster, 10);
    EXPECT_EQ(entry->b20, 0u);
    EXPECT_EQ(st.mode, kTeamResultWindow);
    st.readiness = kTeamReady;
    press(pads_, kB);
    EXPECT_EQ(st.mode, kTeamRankingWindow);
    st.readiness = kTeamReady;
    press(pads_, kA);
    EXPECT_EQ(st.mode, kTeamSelect);
}

TEST_F(TeamChallenge, ALostRankedBattleEndsTheSeriesAndStillRanksIt) {
    TeamState& st = team_state();
    enter(5);
    const std::vector<int> arenas = play({{0, 200}, {1, 30}, {0, 999}});
    EXPECT_EQ(arenas.size(), 2u) << "no third battle after a loss";
    EXPECT_FALSE(st.flags & kTeamChallengeWon);
    EXPECT_EQ(st.rank_place, 0);
    EXPECT_EQ(save_team_record_get(0)->score, 230u);
}

TEST_F(TeamChallenge, AnOpponentWithoutAMarshalRefusesTheBattle) {
    TeamState& st = team_state();
    game_debug_duels[1].foe.marshal = kMarshalNone;
    enter(1);
    const std::vector<int> arenas = play({{0, 10}, {0, 10}});
    EXPECT_EQ(arenas, (std::vector<int>{40}));
    EXPECT_EQ(st.mode, kTeamSelect);
    EXPECT_EQ(st.deploy.selected_teams, 0);
    EXPECT_FALSE(st.flags & kTeamChallengeWon);
}

// The army with a drawing layer under it: every picture exists, and the messages
// 40..2140 name themselves when drawn.
class TeamSceneDraw : public TeamScene {
protected:
    void SetUp() override {
        TeamScene::SetUp();
        layer_.begin();
        draw_set_asset_source(drawn::any_asset);
        textbank_install();
        text_init();
        drawn::mark_messages(40, 2140);
    }
    void TearDown() override {
        layer_.end();
        textbank_install();
        text_init();
        TeamScene::TearDown();
    }
    drawn::Items draw_mode(uint8_t mode) {
        TeamState& st = team_state();
        st.mode = st.prev_mode = mode;
        st.readiness = kTeamReady;
        PrimRecorder rec;
        team_draw_hud();
        prims_ = PrimRecorder::prims();
        return drawn::read(prims_);
    }
    // An untextured rectangle of the last drawing, in screen units.
    bool has_rect(float x, float y, float w, float h) const {
        for (const PrimRecorder::Prim& p : prims_)
            if ((p.tag & 0xFF) == sizeof(GfxRect) && drawn::Items::near(p.x0 + 320, x) &&
                drawn::Items::near(p.y0 + 240, y) && drawn::Items::near(p.x1 - p.x0, w) &&
                drawn::Items::near(p.y1 - p.y0, h))
                return true;
        return false;
    }
    std::vector<PrimRecorder::Prim> prims_;
    // The small font's glyphs: its sheet is system picture 6.
    static std::vector<drawn::Picture> small_glyphs(const drawn::Items& items, float y) {
        std::vector<drawn::Picture> out;
        for (const drawn::Picture& p : items.pictures)
            if (p.kind == drawn::kSystemKind && p.sub == 0 && p.index == 6 && drawn::Items::near(p.y, y))
                out.push_back(p);
        return out;
    }
    DrawLayer layer_;
};

// The challenge's result window: its frame, its title, the marshal's tile and
// level, the monsters of formation slots 1, 0 and 2 top to bottom with their
// levels, and an empty frame for the slot without a monster.
TEST_F(TeamSceneDraw, TheResultWindowShowsTheTeamAndItsLevels) {
    const drawn::Items items = draw_mode(kTeamResultWindow);
    EXPECT_TRUE(items.has_frame(1, 96, 64, 448, 356));
    EXPECT_TRUE(items.has_text(100, 320 - 12 * 4, 72)) << "four glyphs: the marked message 100";
    struct Level {
        const char* what;
        float x, y;
        size_t digits;
    };
    for (const Level& l : {Level{"the marshal's", 198, 164, 1}, Level{"slot 1's, monster 10 at level 1", 182, 240, 1},
                           Level{"slot 0's, monster 24 at level 11", 182, 312, 2}}) {
        const std::vector<drawn::Picture> glyphs = small_glyphs(items, l.y);
        ASSERT_EQ(glyphs.size(), l.digits) << l.what;
        float left = glyphs[0].x;
        for (const drawn::Picture& g : glyphs) left = std::min(left, g.x);
        EXPECT_NEAR(left, l.x, 0.5f) << l.what << ": the level starts at its place";
    }
    EXPECT_TRUE(items.has_picture(kAssetPicture, 10, 124, 192, 64, 64));
    EXPECT_TRUE(items.has_picture(kAssetPicture, 24, 124, 264, 64, 64));
    EXPECT_TRUE(items.has_frame(2, 120, 332, 72, 72)) << "slot 2 is empty";
    EXPECT_TRUE(small_glyphs(items, 384).empty());
}

// A monster the side has neither owned nor seen fills its cell of the list with
// the unknown picture in a tile, framed like every other cell.
TEST_F(TeamSceneDraw, AnUnknownMonstersCellIsAFramedTileOfTheUnknownPicture) {
    TeamState& st = team_state();
    uint16_t* list = team_monster_list();
    list[0] = 56;  // a roster record, neither owned nor seen
    list[1] = 24;
    st.list_count = 2;
    const drawn::Items items = draw_mode(kTeamMonsterList);
    for (float x : {29.0f, 29.0f + 87}) {
        EXPECT_TRUE(items.has_frame(1, x, 120, 80, 80)) << x;
        EXPECT_TRUE(items.has_frame(2, x, 120, 80, 80)) << x;
    }
    EXPECT_TRUE(items.has_picture(kAssetPicture, 177, 33, 124, 72, 72));
    EXPECT_TRUE(items.has_picture(kAssetPicture, 24, 29 + 87 + 4, 124, 72, 72));
}

// The list's cells fade with the list: while it fades in at 64 the unknown
// picture, an owned monster free for the team and one already in a team (its
// colour quartered) all carry 64, a seen monster not owned a quarter of it.
TEST_F(TeamSceneDraw, TheListCellsFadeWithTheList) {
    monster_set_seen(0, 41, 1);
    monster_set_owned(0, 29, 1);
    monster_set_team(0, 29, kTeamNoTeam);
    uint16_t* list = team_monster_list();
    const uint16_t ids[4] = {56, 24, 41, 29};
    std::copy(ids, ids + 4, list);
    TeamState& st = team_state();
    st.list_count = 4;
    // Settled in the list's mode, so that its windows stand at the readiness.
    st.mode = st.prev_mode = kTeamMonsterList;
    st.readiness = 64;
    PrimRecorder rec;
    team_draw_hud();
    prims_ = PrimRecorder::prims();
    const drawn::Items items = drawn::read(prims_);
    struct Case {
        const char* what;
        int32_t picture;
        float x;
        uint8_t colour[4];
    } cases[] = {
        {"neither owned nor seen: the unknown picture", 177, 29, {128, 128, 128, 64}},
        {"owned and in a team", 24, 29 + 87, {32, 32, 32, 64}},
        {"seen, not owned", 41, 29 + 174, {128, 128, 128, 16}},
        {"owned, in no team", 29, 29, {128, 128, 128, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float y = c.picture == 29 ? 200 : 120;
        bool found = false;
        for (const drawn::Picture& p : items.pictures) {
            if (p.kind != kAssetPicture || p.sub != c.picture || !drawn::Items::near(p.x, c.x + 4) ||
                !drawn::Items::near(p.y, y + 4))
                continue;
            found = true;
            EXPECT_EQ(std::vector<uint8_t>(p.colour, p.colour + 4), std::vector<uint8_t>(c.colour, c.colour + 4));
        }
        EXPECT_TRUE(found);
    }
}

// The ranking window of a ranked challenge: its frame, title and rule, and for a
// ranked team its row (the third here, y 276): the marshal's portrait tile and
// level ending at x 118, the monsters of bytes 6, 2 and 10 in tiles at x 128,
// 208 and 288 with their levels ending at 198, 278 and 358, an empty frame for
// the monster without a roster record, and the total from x 384 in 24 x 64
// glyphs. Rows of records without a marshal stay empty.
TEST_F(TeamSceneDraw, TheRankingWindowShowsEachRankedTeamInItsRow) {
    RankEntry* r = save_team_record_get(2);
    ASSERT_NE(r, nullptr);
    r->marshal = 4;
    r->b12 = 23;
    r->pair[0].a = 11, r->pair[0].monster = 24;
    r->pair[1].a = 7, r->pair[1].monster = 10;
    r->pair[2].a = 3, r->pair[2].monster = 0xFFFF;
    r->score = 1234567890;  // ten digits: without a disc's text bank a space would break the line
    team_state().flags = kTeamChallenge | kTeamRanked;
    const drawn::Items items = draw_mode(kTeamRankingWindow);
    EXPECT_TRUE(items.has_frame(1, 16, 16, 608, 448));
    EXPECT_TRUE(items.has_text(103, 320 - 12 * 4, 24)) << "four glyphs: the marked message 103";
    constexpr float kRowTop = 276 - 60;
    EXPECT_TRUE(items.has_frame(1, 24, kRowTop, 104, 80)) << "the portrait tile";
    EXPECT_TRUE(items.has_picture(kAssetGeneral, 4, 28, kRowTop + 4, 96, 72));
    EXPECT_TRUE(items.has_picture(kAssetPicture, 10, 132, kRowTop + 4, 72, 72)) << "bytes 6: pair 1";
    EXPECT_TRUE(items.has_picture(kAssetPicture, 24, 212, kRowTop + 4, 72, 72)) << "bytes 2: pair 0";
    EXPECT_TRUE(items.has_frame(2, 288, kRowTop, 80, 80)) << "bytes 10: no roster record";
    EXPECT_EQ(items.of_kind(kAssetPicture).size(), 2u);
    std::vector<float> level_x;
    for (const drawn::Picture& g : small_glyphs(items, 276)) level_x.push_back(g.x);
    std::sort(level_x.begin(), level_x.end());
    EXPECT_EQ(level_x, (std::vector<float>{98, 108, 188, 258, 268})) << "23, 7 and 11 ending at 118, 198, 278";
    std::vector<float> total_x;  // the total's glyphs (not its shadow), 64 high in the row's top
    for (const PrimRecorder::Prim& p : prims_)
        if (p.x0 + 320 > 370 && drawn::Items::near(p.y0 + 240, 276 - 52) && drawn::Items::near(p.y1 - p.y0, 64) &&
            p.colour[2] == 128)
            total_x.push_back(p.x0 + 320);
    ASSERT_EQ(total_x.size(), 10u);
    EXPECT_FLOAT_EQ(*std::min_element(total_x.begin(), total_x.end()), 384);
    for (const drawn::Picture& p : items.pictures)
        EXPECT_FALSE(p.y > 100 && (p.y < kRowTop || p.y > kRowTop + 80)) << "only the ranked row: " << p.y;
}

// What the main ordering table holds, in the order its walk visits it: "prim"
// for a prim, "cmd N" for a queued command with argument N; runs are flattened.
std::vector<std::string> table_walk() {
    std::vector<std::string> out;
    const auto load = [](const uint8_t* p) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    };
    const auto one = [&](const uint8_t* record) {
        const uint32_t kind = prim_kind(load(record));
        if (kind == kPrimCmdOwn || kind == kPrimCmdSbl) {
            GfxCmd cmd;
            std::memcpy(&cmd, record, sizeof cmd);
            out.push_back("cmd " + std::to_string(cmd.argument));
        } else if (kind != kPrimEmpty && kind != kPrimRun) {
            out.push_back("prim");
        }
    };
    const GfxTable* table = prim_get_main_table();
    const uint8_t* record = reinterpret_cast<const uint8_t*>(&table->buckets[(1u << table->shift) - 1]);
    while (record != nullptr) {
        const uint32_t link = load(record + 4);
        if (prim_kind(load(record)) == kPrimRun) {
            for (const uint8_t* p = record + sizeof(GfxPrim); (load(p) & 0xFFFF) < 0xF000;) {
                one(p);
                const uint32_t kind = prim_kind(load(p));
                p += (kind == kPrimCmdOwn || kind == kPrimCmdSbl) ? sizeof(GfxCmd) : (load(p) & 0xFF);
            }
        } else {
            one(record);
        }
        if (link == kLinkEnd) break;
        record = static_cast<const uint8_t*>(prim_link_decode(link));
    }
    return out;
}

// The ground markers under the three monsters are drawn with alpha writes on,
// each switched on before its marker and off after it at the marker's depth.
TEST_F(TeamSceneDraw, TheSlotMarkersAreDrawnBetweenAlphaWriteSwitches) {
    model_test_memory_anew();  // the camera's point light lives in this run's memory
    effect_camera_init();
    team_state().mode = kTeamFormation;
    team_set_camera();
    ASSERT_TRUE(SBL_CObjSetCurrent(effect_camera_get(0)));
    team_draw_3d();
    SBL_CObjSetCurrent(nullptr);
    const std::vector<std::string> walk = table_walk();
    for (int32_t slot = 0; slot < kLightSlots; ++slot) light_slot_clear(slot);
    const std::vector<std::string> one = {"cmd 1", "prim", "cmd 0"};
    std::vector<std::string> three;
    for (int i = 0; i < 3; ++i) three.insert(three.end(), one.begin(), one.end());
    EXPECT_EQ(walk, three);
}

// The item windows of the item slots (mode 6) and the card list (mode 7): the
// slot icons at half alpha, the monster's name over its three card lines, the
// description box of the card in question, the card list with its scroll bar,
// and the highlight bar on the slot being changed while the card list is up.
TEST_F(TeamSceneDraw, TheItemWindowsDrawTheirFramesIconsTextsAndHighlight) {
    constexpr int32_t kCard = 5;
    ASSERT_EQ(skill_card_set(0, kCard), 1);
    struct Case {
        uint8_t mode;
        bool description, highlight;
    };
    for (const Case& c : {Case{kTeamItemSlots, false, false}, Case{kTeamCardList, true, true}}) {
        SCOPED_TRACE(int(c.mode));
        team_state().item_cursor = 1;
        team_state().pulse = 128;
        const drawn::Items items = draw_mode(c.mode);
        const int32_t icons[3] = {0, 3, 2};
        for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(items.has_icon(icons[i], 444, 157.0f + 27 * i, 32, 32)) << i;
        for (const drawn::Quad& q : items.quads) {
            if (q.cx != 444) continue;
            EXPECT_EQ(q.colour[3], 64) << "the slot icons at half alpha";
        }
        EXPECT_TRUE(items.has_frame(1, 304, 96, 280, 136)) << "the item slots";
        const std::vector<drawn::Text> name = items.message(183 + 24);
        ASSERT_FALSE(name.empty()) << "monster 24's name";
        EXPECT_NEAR(name.back().y, 104, 0.5f);
        EXPECT_TRUE(items.has_frame(1, 304, 232, 280, 128)) << "the description box";
        EXPECT_EQ(!items.message(2073 + kCard).empty(), c.description) << "the card under the list's cursor";
        EXPECT_TRUE(items.has_frame(1, 16, 16, 280, 448)) << "the card list";
        EXPECT_TRUE(items.has_frame(2, 29, 440, 254, 16)) << "its scroll bar's frame";
        EXPECT_EQ(has_rect(315, 139 + 27, 258, 31), c.highlight);
    }
}

// The team list: the team's marshal tile coloured by whether it is the current
// team, may deploy, or stands among the others (dimmed while the information
// window opens), "GO" on a selected team in the tile's colour or in red when the
// team must deploy, and the scroll arrows only while the information is open.
TEST_F(TeamSceneDraw, TheTeamListColoursItsTilesAndMarksTheSelectedTeams) {
    constexpr uint16_t kBit = 1u << kTeam;
    struct Case {
        const char* what;
        uint8_t mode, cursor;
        uint16_t allowed, selected, required;
        uint8_t tile;
        std::vector<int> go;  // empty: no "GO"
        bool arrows;
    };
    const Case cases[] = {
        {"the current team, selected, not dimmed by the information window", kTeamInfo, kTeam, kBit, kBit, 0, 128,
         {128, 128, 128, 128}, true},
        {"another team, required, dimmed by the information window", kTeamInfo, 0, kBit, kBit, kBit, 64,
         {64, 0, 0, 128}, true},
        {"a team that may not deploy", kTeamSelect, 0, 0, 0, 0, 64, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamState& st = team_state();
        st.team_cursor = c.cursor;
        st.deploy.allowed_teams = c.allowed;
        st.deploy.selected_teams = c.selected;
        st.deploy.required_teams = c.required;
        st.flags = c.mode == kTeamInfo ? kTeamInfoOpen : 0;
        const drawn::Items items = draw_mode(c.mode);
        // Team 2: the left column's third tile; its marshal's portrait inside the frame.
        EXPECT_TRUE(items.has_frame(1, 304, 296, 72, 56));
        const std::vector<drawn::Picture> portraits = items.of_kind(kAssetGeneral);
        bool found = false;
        for (const drawn::Picture& p : portraits)
            found = found || (p.sub == 4 && drawn::Items::near(p.x, 308) && drawn::Items::near(p.y, 300) &&
                              p.colour[0] == c.tile && p.colour[1] == c.tile && p.colour[2] == c.tile);
        EXPECT_TRUE(found) << "the tile in grey " << int(c.tile);
        const std::vector<drawn::Picture> go = small_glyphs(items, 332);
        ASSERT_EQ(go.size(), c.go.empty() ? 0u : 2u);
        for (const drawn::Picture& g : go) {
            EXPECT_GE(g.x, 324 - 0.5f);
            EXPECT_EQ((std::vector<int>{g.colour[0], g.colour[1], g.colour[2], g.colour[3]}), c.go);
        }
        EXPECT_EQ(!items.arrows().empty(), c.arrows);
    }
}

// A scroll arrow's centre and the way it points: from its texel row 64 to its row 48.
struct Arrow {
    float cx, cy;
    int dx, dy;
    bool operator==(const Arrow&) const = default;
};
void PrintTo(const Arrow& a, std::ostream* os) {
    *os << "(" << a.cx << ", " << a.cy << ") pointing " << a.dx << ", " << a.dy;
}

// The scroll arrows of each window that has them: left and right of the
// formation's slot row (29, 346, 254, 80), above and below the item list
// (24, 258, 24, 80); each arrow's texel row 48 lies away from the box.
TEST_F(TeamSceneDraw, TheScrollArrowsPointAwayFromTheirBox) {
    // Around (x, y, w, h) with the arrows s units big.
    const auto beside = [](float x, float y, float w, float h, float s) {
        const float cy = y + std::trunc(h / 2) - std::trunc(s / 2) + s / 2;
        return std::vector<Arrow>{{x - s / 2, cy, -1, 0}, {x + w + s / 2, cy, 1, 0}};
    };
    const auto over_under = [](float x, float y, float w, float h, float s) {
        const float cx = x + std::trunc(w / 2) - std::trunc(s / 2) + s / 2;
        return std::vector<Arrow>{{cx, y - s / 2, 0, -1}, {cx, y + h + s / 2, 0, 1}};
    };
    struct Case {
        const char* what;
        uint8_t mode;
        bool vertical;
    } cases[] = {
        {"the team list's information: the slot row", kTeamInfo, false},
        {"the look mode: the item list", kTeamLook, true},
        {"the formation: the slot row", kTeamFormation, false},
        {"the monster's detail: the item list", kTeamMonsterInfo, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        team_state().flags = kTeamInfoOpen;
        draw_mode(c.mode);
        std::vector<Arrow> seen;
        float s = 0;
        for (const PrimRecorder::Prim& p : prims_) {
            if ((p.tag & 0xFF) != sizeof(GfxQuadTex)) continue;
            const GfxQuadTex q = p.as<GfxQuadTex>();
            // An arrow: two corners on texel row 48, two on row 64, all within u 144..160.
            float away[2] = {}, facing[2] = {}, x0 = 1e9f, x1 = -1e9f;
            int n_away = 0, n_facing = 0;
            bool cell = true;
            for (const auto& corner : q.corners) {
                const float u = corner.s * 256, v = corner.t * 256;
                cell = cell && u > 143.5f && u < 160.5f;
                float* side = std::fabs(v - 48) < 0.5f ? away : std::fabs(v - 64) < 0.5f ? facing : nullptr;
                if (side == nullptr) {
                    cell = false;
                    continue;
                }
                ++(side == away ? n_away : n_facing);
                side[0] += corner.x / 2, side[1] += corner.y / 2;
                x0 = std::fmin(x0, corner.x), x1 = std::fmax(x1, corner.x);
            }
            if (!cell || n_away != 2 || n_facing != 2) continue;
            s = x1 - x0;
            const float dx = away[0] - facing[0], dy = away[1] - facing[1];
            seen.push_back({(away[0] + facing[0]) / 2 + 320, (away[1] + facing[1]) / 2 + 240,
                            dx > 0.5f ? 1 : dx < -0.5f ? -1 : 0, dy > 0.5f ? 1 : dy < -0.5f ? -1 : 0});
        }
        ASSERT_TRUE(s == 16 || s == 18) << s;
        const std::vector<Arrow> expected = c.vertical ? over_under(24, 258, 24, 80, s) : beside(29, 346, 254, 80, s);
        EXPECT_EQ(seen, expected);
    }
}

// The header over the team list: the selected teams' count against the most
// that may deploy, then message 40, in yellow at the list's alpha, which rises
// in the team list and falls in the look mode; a challenge has no header.
TEST_F(TeamSceneDraw, TheHeaderFadesWithTheListAndIsNotDrawnInAChallenge) {
    struct Case {
        const char* what;
        uint8_t mode, flags, alpha_before, alpha_after;
        bool drawn;
    };
    for (const Case& c : {Case{"the team list", kTeamSelect, 0, 0, 16, true},
                          Case{"the look mode", kTeamLook, kTeamInfoOpen, 128, 112, true},
                          Case{"a challenge", kTeamSelect, kTeamChallenge, 0, 16, false}}) {
        SCOPED_TRACE(c.what);
        TeamState& st = team_state();
        st.deploy.selected_teams = 1u << kTeam;
        st.deploy.deploy_max = 3;
        st.list_alpha = c.alpha_before;
        st.flags = c.flags;
        const drawn::Items items = draw_mode(c.mode);
        EXPECT_EQ(st.list_alpha, c.alpha_after);
        // Without a disc's text bank the count's trailing space is a newline, so
        // only the message's presence and colour are read here, not its place.
        const std::vector<drawn::Text> teams = items.message(40);
        ASSERT_EQ(teams.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        EXPECT_EQ((std::vector<int>{teams[0].colour[0], teams[0].colour[1], teams[0].colour[2], teams[0].colour[3]}),
                  (std::vector<int>{128, 128, 0, c.alpha_after}));
    }
}

// The monster list's sort row: icons 5 and 6 at its ends, the eight key icons
// with the active key bright and the others dark, and the affinity picture for
// the ninth key; under it the name of the monster at the cursor.
TEST_F(TeamSceneDraw, TheMonsterListsSortRowBrightensTheActiveKey) {
    TeamState& st = team_state();
    team_monster_list()[0] = 24;
    st.list_count = 1;
    monster_set_seen(0, 24, 1);
    const int32_t icons[8] = {61, 62, 11, 63, 52, 54, 55, 56};
    const float xs[8] = {72, 93, 114, 135, 156, 177, 198, 219};
    for (uint8_t key : {uint8_t(3), uint8_t(8)}) {
        SCOPED_TRACE(int(key));
        st.sort_keys[0] = key;
        const drawn::Items items = draw_mode(kTeamMonsterList);
        EXPECT_TRUE(items.has_icon(5, 42, 68, 32, 32));
        EXPECT_TRUE(items.has_icon(6, 270, 68, 32, 32));
        for (int32_t k = 0; k < 8; ++k) {
            EXPECT_TRUE(items.has_icon(icons[k], xs[k], 68, 21, 21)) << k;
            for (const drawn::Quad& q : items.quads) {
                if (!drawn::Items::near(q.cx, xs[k]) || !drawn::Items::near(q.cy, 68)) continue;
                EXPECT_EQ(q.colour[0], k == key ? 128 : 32) << k;
            }
        }
        bool affinity = false;
        for (const drawn::Picture& p : items.pictures)
            affinity = affinity || (p.kind == drawn::kSystemKind && p.sub == 0 && p.index == 9 &&
                                    drawn::Items::near(p.x, 230) && drawn::Items::near(p.y, 68) && p.w == 21);
        EXPECT_TRUE(affinity);
        const std::vector<drawn::Text> name = items.message(183 + 24);
        ASSERT_FALSE(name.empty());
        EXPECT_NEAR(name.back().y, 88, 0.5f);
    }
}

}  // namespace
