// The test disc's stories as a new game meets them: every mission requires teams that
// its story owns by then (from the new game's start and the missions played before),
// so that an army set out at once has a unit on the map.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/src/mods/game_data.h"
#include "tools/testdisc/disc_missions.h"
#include "tools/testdisc/mission_ops.h"
#include "tools/testdisc/story_mission.h"
#include "tools/testdisc/test_disc.h"
#include "tools/testdisc/tour.h"

namespace {

constexpr int32_t kTeamCount = 10;
constexpr uint8_t kGiveMonster = 0, kGiveCard = 1;

uint8_t byte_at(const testdisc::MissionCommand& c, int offset) {
    for (const auto& [at, value] : c.bytes)
        if (at == offset) return value;
    return 0;
}

uint16_t word_at(const testdisc::MissionCommand& c, int offset) {
    for (const auto& [at, value] : c.words)
        if (at == offset) return value;
    return 0;
}

// The start units a mission's script gives the player: its own player units' teams and
// the units a give command hands over.
std::vector<int32_t> teams_given(const testdisc::MissionSpec& m) {
    std::vector<int32_t> teams;
    for (const testdisc::MissionCommand& c : m.commands) {
        if (c.kind != 0) continue;
        if (c.op == testdisc::kPlayerUnit && byte_at(c, 2) == 0) teams.push_back(byte_at(c, 4));
        const uint8_t kind = byte_at(c, 4);
        if (c.op == testdisc::kGive && kind != kGiveMonster && kind != kGiveCard) teams.push_back(word_at(c, 2));
    }
    return teams;
}

uint16_t owned_teams() {
    uint16_t owned = 0;
    for (int32_t t = 0; t < kTeamCount; ++t)
        if (marshal_is_owned(0, t)) owned = static_cast<uint16_t>(owned | 1u << t);
    return owned;
}

class DiscMissions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const std::vector<uint8_t> dol = testdisc::build_main_dol();
        doldata_read_all(dol.data(), dol.size());
        gamedata_init_once();
    }
};

TEST_F(DiscMissions, EveryMissionRequiresTeamsItsStoryOwnsByThen) {
    for (const bool tour : {false, true}) {
        for (int32_t story = 0; story < 3; ++story) {
            SCOPED_TRACE(testing::Message() << (tour ? "the tour's disc, " : "the plain disc, ") << "story "
                                            << testdisc::kMissionStoryLetters[story]);
            // A new game of the story, as the title starts it.
            save_new_game();
            save_set_story(story);
            start_unit_give(0);
            // Each story's scripts end with its ending's, which is no mission.
            for (int32_t mission = 0; mission < testdisc::kMissionScriptCounts[story] - 1; ++mission) {
                const MissionDef* def = mission_def_get(story, mission);
                ASSERT_NE(def, nullptr) << "mission " << mission + 1;
                const uint16_t owned = owned_teams();
                EXPECT_NE(def->required, 0) << "mission " << mission + 1 << " requires no team";
                EXPECT_EQ(def->required & ~owned, 0)
                    << "mission " << mission + 1 << " requires teams 0x" << std::hex << def->required << ", owned 0x"
                    << owned;
                EXPECT_EQ(def->required & ~def->allowed, 0) << "mission " << mission + 1 << " forbids a required team";
                const testdisc::MissionSpec played =
                    tour && story == 0 && mission == 0   ? testdisc::tour_mission()
                    : tour && story == 0 && mission == 1 ? testdisc::story_second_mission()
                                                         : testdisc::disc_mission(story, mission + 1);
                for (const int32_t team : teams_given(played)) start_unit_give(team);
            }
        }
    }
}

// An escape from a battle weighs each side's monsters: the enemy a story's missions bring
// on has no more monsters than the team a new game of that story deploys, so that a run
// through the story can leave its battles (story v's team has two).
TEST_F(DiscMissions, NoMissionsEnemyOutnumbersTheMonstersOfItsStorysStartingTeam) {
    constexpr uint8_t kNoEnemyMonster = 255;
    constexpr int kEnemyMonsterBytes[3] = {7, 12, 17};
    for (int32_t story = 0; story < 3; ++story) {
        SCOPED_TRACE(testing::Message() << "story " << testdisc::kMissionStoryLetters[story]);
        save_new_game();
        save_set_story(story);
        start_unit_give(0);
        const Formation* team = formation_get(0, 0);
        ASSERT_NE(team, nullptr);
        int own = 0;
        for (const uint16_t monster : team->monster) own += monster != 0xFFFF;
        ASSERT_GT(own, 0);
        for (int32_t mission = 1; mission < testdisc::kMissionScriptCounts[story]; ++mission) {
            int enemies = -1;
            for (const testdisc::MissionCommand& c : testdisc::disc_mission(story, mission).commands) {
                if (c.kind != 0 || c.op != testdisc::kEnemyUnit) continue;
                enemies = 0;
                for (const int at : kEnemyMonsterBytes) enemies += byte_at(c, at) != kNoEnemyMonster;
            }
            ASSERT_GE(enemies, 1) << "mission " << mission << " brings on no enemy";
            EXPECT_LE(enemies, own) << "mission " << mission;
        }
    }
}

}  // namespace
