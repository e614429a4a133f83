// Popups: the count-up, hold and fade of one record, the lanes at a row, and the
// refusal of a 19th popup until a record is freed.
#include <gtest/gtest.h>

#include <vector>

#include "port/core/src/game/battle/battle_popups.h"
#include "port/core/src/game/state/battle_state.h"

namespace {

class BattlePopups : public ::testing::Test {
protected:
    void SetUp() override {
        battle_state() = {};
        battle_popups_free_all();
    }
    void TearDown() override { battle_state() = {}; }
};

// The frames a popup lives, its values as it counts.
struct Life {
    std::vector<int> values;
    int frames = 0;
};

Life run(int32_t target, int32_t count_frames, int32_t hold, int32_t rise, int32_t fade) {
    Life life;
    EXPECT_EQ(battle_popup_start(kPopupNumber, 3, target, count_frames, hold, rise, fade), 1);
    const BattlePopup& p = battle_state().popups[0];
    while (p.kind != kPopupFree && life.frames < 1000) {
        battle_popups_step();
        ++life.frames;
        if (life.values.empty() || life.values.back() != p.value) life.values.push_back(p.value);
    }
    return life;
}

TEST_F(BattlePopups, CountsUpHoldsAndFades) {
    const Life a = run(250, 10, 30, 10, 10);
    EXPECT_EQ(a.values, (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 250}));
    // 10 frames counting, then 30 held, 10 fading and the frame that frees it.
    EXPECT_EQ(a.frames, 10 + 30 + 10 + 1);
    const Life b = run(7, 3, 0, 1, 1);
    EXPECT_EQ(b.values, (std::vector<int>{3, 6, 7}));
}

TEST_F(BattlePopups, LanesStackAndALabelledNumberTakesTwo) {
    ASSERT_EQ(battle_popup_start(kPopupLabelledNumber, 5, 10, 1, 5, 5, 5), 1);
    ASSERT_EQ(battle_popup_start(kPopupNumber, 5, 10, 1, 5, 5, 5), 1);
    ASSERT_EQ(battle_popup_start(kPopupNumber, 6, 10, 1, 5, 5, 5), 1);
    EXPECT_EQ(battle_state().popups[0].lane, 0);
    EXPECT_EQ(battle_state().popups[1].lane, 2);
    EXPECT_EQ(battle_state().popups[2].lane, 0);
    EXPECT_EQ(battle_popup_lane(5), 3);
}

TEST_F(BattlePopups, RefusesBadArgumentsAndANineteenthUntilOneIsFreed) {
    EXPECT_EQ(battle_popup_start(14, 0, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(battle_popup_start(kPopupWin, 20, 1, 1, 1, 1, 1), 0);
    for (int i = 0; i < kBattlePopups; ++i) ASSERT_EQ(battle_popup_start(kPopupWin, i % 20, 0, 0, i == 4 ? 0 : 50, 1, 1), 1);
    EXPECT_EQ(battle_popup_start(kPopupWin, 0, 0, 0, 0, 1, 1), 0);
    // Record 4: one frame to rise, one to fade, then the frame after the fade frees it.
    int frames = 0;
    while (battle_state().popups[4].kind != kPopupFree && frames < 10) {
        EXPECT_EQ(battle_popup_start(kPopupWin, 0, 0, 0, 0, 1, 1), 0);
        battle_popups_step();
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(battle_popup_start(kPopupLose, 9, 0, 0, 0, 1, 1), 1);
    EXPECT_EQ(battle_state().popups[4].kind, kPopupLose);
}

}  // namespace
