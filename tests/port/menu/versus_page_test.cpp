// The versus page's own rules for what the player types and toggles: the port
// field's clamping and the arena list of the rules editor.
#include "port/src/menu/menu_page_versus.h"

#include <gtest/gtest.h>

#include <cstdio>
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

VersusRoundResult round_of(uint8_t winner, uint8_t reason, uint8_t counts, uint32_t score0, uint32_t score1) {
    VersusRoundResult r{};
    r.winner = winner;
    r.reason = reason;
    r.counts = counts;
    r.score[0] = score0;
    r.score[1] = score1;
    return r;
}

TEST(VersusPage, RoundsAreToldWithTheirEnding) {
    VersusSession session{};
    std::snprintf(session.player[0].name, sizeof session.player[0].name, "Anna");
    std::snprintf(session.player[1].name, sizeof session.player[1].name, "Bob");
    struct Case {
        VersusRoundResult round;
        const char* last;
        const char* hint;
    };
    const Case cases[] = {
        {round_of(1, 0, 1, 4528, 6022), "Last round: Bob, 4528 - 6022", "All monsters down"},
        {round_of(0, 1, 1, 900, 12), "Last round: Anna, 900 - 12", "By score"},
        {round_of(2, 2, 0, 5, 5), "Last round: a draw, 5 - 5 (played again)", "By score (all down), played again"},
        {round_of(0, 3, 1, 1, 0), "Last round: Anna, 1 - 0", "Fled"},
        {round_of(2, 4, 1, 7, 7), "Last round: a draw, 7 - 7", "Stalemate cap, by score"},
        {round_of(1, 9, 1, 0, 3), "Last round: Bob, 0 - 3", "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu::vso_menu_last_round_text(session, c.round), c.last);
        EXPECT_EQ(menu::vso_menu_round_hint(c.round), c.hint);
    }
}

}  // namespace
