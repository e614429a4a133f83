// The battle windows' placement rules: which side's status windows are the bottom
// row, where the actor's banner sits as the status windows fade and scroll, and
// whose windows versus play hides.
#include <gtest/gtest.h>

#include "port/core/src/game/battle/battle_windows.h"

namespace {

class BattleWindows : public ::testing::Test {
protected:
    void SetUp() override { battle_state() = {}; }
    void TearDown() override { battle_state() = {}; }
};

int32_t mirrored() { return 1; }
int32_t hide_side_one(int32_t side) { return side == 1 ? 1 : 0; }

TEST_F(BattleWindows, BannerFollowsTheStatusRowsFadeAndScroll) {
    BattleState& b = battle_state();
    struct Case {
        const char* what;
        uint8_t status_alpha, scroll, banner;
        int32_t top0, top1;
    } cases[] = {
        {"fully shown", 0x80, 0, 0, 448 - 104, 104},
        {"hidden", 0, 0, 0, 448 - 24, 24},
        {"half faded", 64, 0, 0, 448 - 64, 64},
        {"top row scrolled away", 0x80, 128, 0, 448 - 104, 24},
        {"banner bit 7 keeps it close", 0x80, 0, 0x81, 448 - 24, 24},
    };
    for (const Case& c : cases) {
        b.status_alpha = static_cast<int8_t>(c.status_alpha);
        b.status_scroll = c.scroll;
        b.banner = c.banner;
        EXPECT_EQ(battle_banner_top(0), c.top0) << c.what;
        EXPECT_EQ(battle_banner_top(1), c.top1) << c.what;
    }
    b.battle_mirror_hook = mirrored;
    b.banner = 0x81;
    EXPECT_EQ(battle_window_mirror(), 1);
    EXPECT_EQ(battle_banner_top(1), 448 - 24);  // side 1 is the bottom row now
    EXPECT_EQ(battle_banner_top(0), 24);
}

TEST_F(BattleWindows, VersusHidesTheWindowsOfTheOtherPlayersSide) {
    EXPECT_EQ(battle_window_owner_shown(battle_mask_bit(1, 2)), 1);  // no hook
    battle_state().battle_marker_hide_hook = hide_side_one;
    EXPECT_EQ(battle_window_owner_shown(battle_mask_bit(1, 2)), 0);
    EXPECT_EQ(battle_window_owner_shown(battle_mask_bit(0, 1) | battle_mask_bit(1, 0)), 1);  // its first monster
    EXPECT_EQ(battle_window_owner_shown(0), 1);
}

}  // namespace
