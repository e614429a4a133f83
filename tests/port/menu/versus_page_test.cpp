// The versus page's own rules for what the player types and toggles: the port
// field's clamping and the arena list of the rules editor.
#include "port/src/menu/menu_page_versus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(VersusPage, ThePortFieldKeepsToTheUsablePorts) {
    const struct {
        int32_t typed, stored;
    } cases[] = {{80, 1024}, {1024, 1024}, {1025, 1025}, {7777, 7777}, {65535, 65535}, {70000, 65535}, {-5, 1024}};
    for (const auto& c : cases) EXPECT_EQ(menu::vso_menu_port_value(c.typed), c.stored) << c.typed;
}

std::vector<int> arenas(const VersusRules& r) { return std::vector<int>(r.arenas, r.arenas + r.arena_count); }

TEST(VersusPage, ArenasAreAppendedUpToEightAndTheLastOneStays) {
    VersusRules r{};
    r.arena_count = 1;
    r.arenas[0] = 3;
    EXPECT_FALSE(menu::vso_menu_toggle_arena(&r, 3, false)) << "the only arena cannot be switched off";
    EXPECT_FALSE(menu::vso_menu_toggle_arena(&r, 3, true)) << "already chosen";
    for (uint8_t a : {5, 7, 9, 11, 13, 15, 17}) EXPECT_TRUE(menu::vso_menu_toggle_arena(&r, a, true));
    EXPECT_FALSE(menu::vso_menu_toggle_arena(&r, 19, true)) << "a ninth stays off";
    EXPECT_EQ(arenas(r), (std::vector<int>{3, 5, 7, 9, 11, 13, 15, 17}));
    EXPECT_TRUE(menu::vso_menu_toggle_arena(&r, 5, false));
    EXPECT_EQ(arenas(r), (std::vector<int>{3, 7, 9, 11, 13, 15, 17})) << "later entries move up";
    EXPECT_EQ(r.arenas[7], 0);
}

}  // namespace
