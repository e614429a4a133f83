// The army screen's HUD step: which windows' passes it draws while the readiness
// rises after a change of mode (one pass within a group of modes, two across the
// groups, one into the challenge's modes), seen through the title plate that
// every layout draws with its pass's alpha.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/team/team_scene.h"
#include "port/core/src/game/team/team_state.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

constexpr float kPlateX = 352 - 320, kPlateY = 16 - 240;
constexpr int kPlateRows = 128;

class TeamDrawTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // No model loads of earlier tests (their slots were in the memory just made anew):
        // the readiness waits for the army's models.
        model_layer_forget();
        lights_init();
        draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
            static TestTexture plates(224, kPlateRows, 6);
            return kind == 0 && sub == 3 && index == 0 ? &plates.texture : nullptr;
        });
        team_state() = TeamState{};
    }
    // The plates drawn by one HUD step: (first source row, alpha) each.
    std::vector<std::pair<int, int>> plates(uint8_t mode, uint8_t prev_mode, uint8_t readiness_before) {
        TeamState& st = team_state();
        st.mode = mode;
        st.prev_mode = prev_mode;
        st.readiness = readiness_before;
        PrimRecorder rec;
        team_draw_hud();
        std::vector<std::pair<int, int>> out;
        for (const PrimRecorder::Prim& p : PrimRecorder::prims()) {
            if ((p.tag & 0xFF) != sizeof(GfxRectTex) || p.x0 != kPlateX || p.y0 != kPlateY) continue;
            out.emplace_back(static_cast<int>(p.as<GfxRectTex>().t0 * kPlateRows + 0.5f), p.colour[3]);
        }
        return out;
    }
};

TEST_F(TeamDrawTest, PassesFollowTheGroupsOfTheModes) {
    using Plates = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        uint8_t mode, prev;
        Plates expected;
    } cases[] = {
        // The step raises the readiness from 32 to 48 first.
        {"back from the monster list: its layout fades out in one pass", kTeamFormation, kTeamMonsterList,
         {{64, 128}}},
        {"into the monster list: the new layout, plate full", kTeamMonsterList, kTeamFormation, {{64, 128}}},
        {"from the team list into the formation: both groups cross-fade", kTeamFormation, kTeamSelect,
         {{0, 80}, {64, 48}}},
        {"into the challenge's set-up: no cross-fade", kTeamOpponent, kTeamSelect, {{0, 128}}},
        {"the team list's information: the plate stays", kTeamInfo, kTeamSelect, {{0, 128}}},
    };
    for (const Case& c : cases) EXPECT_EQ(plates(c.mode, c.prev, 32), c.expected) << c.what;
    EXPECT_EQ(team_state().readiness, 48);
}

TEST_F(TeamDrawTest, ReadinessRisesBy16UntilFullAndOnlyAfterAChange) {
    std::vector<int> seen;
    team_state().prev_mode = kTeamSelect;
    for (int step = 0; step < 10; ++step) {
        TeamState& st = team_state();
        st.mode = kTeamInfo;
        team_draw_hud();
        seen.push_back(st.readiness);
    }
    EXPECT_EQ(seen, (std::vector<int>{16, 32, 48, 64, 80, 96, 112, 128, 128, 128}));
    team_state().prev_mode = kTeamInfo;
    team_state().readiness = 20;
    team_draw_hud();
    EXPECT_EQ(team_state().readiness, 20) << "no change of mode, nothing to wait for";
}

}  // namespace
