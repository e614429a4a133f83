// Arena choice: the walk along the line between two units, the engagement's
// messages, and the guard of battle_enter that never hands on an arena that
// cannot hold a battle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/core/src/game/state/game_rules.h"

namespace {

// Tests the question of whether an arena can hold a battle, which is answered from the bits of its
// cursor masks, and then the code that builds on the answer: the search between two units, the
// engagement and the guard. The fixture gives each entry of game_arena_defs masks that pass, so a
// test spoils just the record it is about and compares the refusal text. Views, notes and mod
// arena definitions are shared state that TearDown does not touch, so a test that sets them has to
// clear them itself.
class ArenaChoice : public ::testing::Test {
protected:
    void SetUp() override {
        // After this, the bits set by make_usable are the only ones in a record, so clearing one
        // mask is enough to make its arena fail.
        std::memset(game_arena_defs, 0, sizeof game_arena_defs);
        for (ArenaDef& def : game_arena_defs) make_usable(def);
    }
    void TearDown() override { std::memset(game_arena_defs, 0, sizeof game_arena_defs); }
    // Bit n of a mask allows position n: 0x008 allows position 3 in row 1, 0x01 allows position 0,
    // and 0x10 allows position 4, the last one that counts for cursor_mask_c.
    static void make_usable(ArenaDef& def) {
        def.cursor_mask[1] = 0x008;
        def.cursor_mask_b = 0x01;
        def.cursor_mask_c = 0x10;
    }
};

// Cells by x: every point is the wall except where the test says.
struct Probe {
    std::vector<std::pair<float, float>> points;
    // Far off every line the tests walk, so a Probe left at its defaults meets nothing but wall.
    float usable_x = 1e9f;
    int32_t usable_id = 5;
};

int32_t probe_cell(float x, float z, void* user) {
    auto* p = static_cast<Probe*>(user);
    p->points.emplace_back(x, z);
    // Exact float comparison is enough here, because the lines tested step through whole numbers.
    return x == p->usable_x ? p->usable_id : kArenaWallCell;
}

TEST_F(ArenaChoice, UsableNeedsADefinedArenaWithWalkableViews) {
    char text[kArenaReasonBytes];
    EXPECT_EQ(arena_can_hold_battle(3, text, sizeof text), 1);
    EXPECT_STREQ(text, "");
    // kArenaCount is the first id past the game's own arenas. Ids 20 to 49 get the text about a
    // missing mod entry, while 50 is out of range altogether and gets another.
    EXPECT_EQ(arena_can_hold_battle(kArenaCount, text, sizeof text), 0);
    EXPECT_STREQ(text, "arena 20 is not defined (no installed mod has a [new_arena] entry for it), so a battle in it "
                       "would crash");
    EXPECT_EQ(arena_can_hold_battle(50, text, sizeof text), 0);
    EXPECT_STREQ(text, "the game has arenas 0 to 19 and the mods' new arenas 20 to 49 only, so a battle in arena 50 "
                       "would crash");
    // 0xFC00 sets bits 10 to 15, so the mask is not zero and still allows none of the positions 0
    // to 9.
    game_arena_defs[4].cursor_mask[1] = 0xFC00;  // only bits past position 9
    EXPECT_EQ(arena_can_hold_battle(4, text, sizeof text), 0);
    EXPECT_STREQ(text, "arena 4 would hang the battle: cursor_mask.1 allows no position 0 to 9, so the camera's cursor "
                       "search never ends");
    game_arena_defs[5].cursor_mask_c = 0;
    EXPECT_EQ(arena_can_hold_battle(5, text, sizeof text), 0);
    EXPECT_STREQ(text, "arena 5 would hang the battle: cursor_mask_c allows no position 0 to 4, so moving that camera "
                       "cursor never ends");
    EXPECT_EQ(arena_usable(kArenaWallCell), 0);
    EXPECT_EQ(arena_usable(-1), 0);
    EXPECT_EQ(arena_usable(0), 1);
}

TEST_F(ArenaChoice, MaskCheckStepsInOrder) {
    struct Case {
        int32_t like;
        // In order: the three rows of cursor_mask, then cursor_mask_b, then cursor_mask_c.
        uint16_t masks[kArenaMaskWords];
        const char* reason;  // empty: passes
    };
    // Like 0 starts at position 3, which bit 3 (value 8) allows. Like 14 starts at 2, so the same
    // masks fail until row 0 gains bit 2 (value 4). In the fourth case row 2 still allows position
    // 3, and row 1 fails because 0x400 is bit 10. 0x20 is bit 5, past the 0 to 4 of cursor_mask_b.
    // In the last case 0x101 passes through bit 0, while 0x1E0 has only bits 5 to 8.
    const Case cases[] = {
        {0, {0, 8, 0, 1, 1}, ""},
        {14, {0, 8, 0, 1, 1}, "no row of cursor_mask allows the start position 2, so the camera's cursor search can "
                              "never end"},
        {14, {4, 8, 0, 1, 1}, ""},
        {0, {0, 0x400, 8, 1, 1}, "cursor_mask.1 allows no position 0 to 9, so the camera's cursor search never ends"},
        {0, {0, 8, 0, 0x20, 1}, "cursor_mask_b allows no position 0 to 4, so moving that camera cursor never ends"},
        {0, {0, 8, 0, 0x100 | 1, 0x1E0}, "cursor_mask_c allows no position 0 to 4, so moving that camera cursor never "
                                         "ends"},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so a check that passes must itself empty the text.
        char text[200] = "x";
        EXPECT_EQ(arena_masks_check(c.like, c.masks, text, sizeof text), c.reason[0] == '\0' ? 1 : 0) << c.reason;
        EXPECT_STREQ(text, c.reason);
    }
    EXPECT_EQ(arena_cursor_start(17), 2);
    EXPECT_EQ(arena_cursor_start(19), 3);
}

TEST_F(ArenaChoice, ViewAnswersForModsAndRecordsProvidedArenasWithNotes) {
    ArenaView view;
    arena_view_init(&view);
    view.defined[25] = 1;
    view.like[25] = 14;
    // Row 0 allows position 2, where like 14 starts, and row 1 has only bit 9 (0x200), the highest
    // position that counts.
    const uint16_t own[kArenaMaskWords] = {4, 0x200, 0, 1, 1};
    std::memcpy(view.masks[25], own, sizeof own);
    view.provider[25] = 2;
    arena_note_set(26, "a note of the mod");
    arena_used_clear();
    arena_view_set(&view);
    char text[kArenaReasonBytes];
    EXPECT_EQ(arena_can_hold_battle(25, text, sizeof text), 1);
    EXPECT_EQ(arena_can_hold_battle(26, text, sizeof text), 0);
    // While a view is set, the refusal speaks of this mod instead of the installed ones, and the
    // arena's note is added after a semicolon.
    EXPECT_STREQ(text, "arena 26 is not defined for this mod (neither it nor a mod it requires has a [new_arena] "
                       "entry for it); a note of the mod");
    EXPECT_STREQ(arena_note_last(), "a note of the mod");
    view.like[25] = 0;  // start position 3: no row allows it
    EXPECT_EQ(arena_can_hold_battle(25, text, sizeof text), 0);
    arena_view_clear();
    // The record outlives the view. Only arena 25 is in it, since 26 was never provided, and
    // taking it empties it, so the second call gives 0.
    EXPECT_EQ(arena_used_take(), uint64_t{1} << 25);
    EXPECT_EQ(arena_used_take(), 0u);
    arena_notes_clear();
    EXPECT_EQ(arena_can_hold_battle(25, text, sizeof text), 0);  // no mod installed it
}

TEST_F(ArenaChoice, ModArenasAreBattlesOnlyWhileDefined) {
    ArenaDef* slot = new_arena_def_slot(30);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(new_arena_def_slot(kArenaEmpty), &game_arena_defs[kArenaEmpty]);
    EXPECT_EQ(new_arena_def_slot(50), nullptr);
    // Good masks alone do not make the arena exist: until arena_define is called, arena_def_get
    // gives null and the arena is unusable.
    make_usable(*slot);
    EXPECT_EQ(arena_def_get(30), nullptr);
    EXPECT_EQ(arena_usable(30), 0);
    arena_define(30, 2);
    EXPECT_EQ(arena_def_get(30), slot);
    EXPECT_EQ(port_arena_like(30), 2);
    EXPECT_EQ(arena_usable(30), 1);
    EXPECT_EQ(battle_arena_guard(30), 30);
    arena_define(31, 20);  // like takes a disc arena only
    EXPECT_EQ(port_arena_like(31), kArenaEmpty);
    // The reset also takes away arena 31, which the guard test needs to be undefined. The slot
    // pointer stays readable, with its masks cleared and its placements set to kPlacementEmpty.
    // Without a definition, port_arena_like gives back the id it was passed.
    new_arena_tables_reset();
    EXPECT_EQ(arena_def_get(30), nullptr);
    EXPECT_EQ(port_arena_like(30), 30);
    EXPECT_EQ(slot->place[0].model_id, kPlacementEmpty);
    EXPECT_EQ(slot->cursor_mask[1], 0);
}

TEST_F(ArenaChoice, LineWalkAlternatesOutwardNearestFirst) {
    Probe probe;
    // Values no point on the line can have, to show that a failed search leaves both outputs
    // alone.
    float x = -7, z = -7;
    // Ten units apart on the wall: the midpoint, then five points on each side.
    EXPECT_EQ(arena_find_cell_on_line(0, 0, 10, 0, probe_cell, &probe, &x, &z), -1);
    // One unit per step, the side of the first unit before the other at equal distance, and both
    // end points included.
    const std::vector<std::pair<float, float>> expected = {{5, 0}, {4, 0}, {6, 0},  {3, 0}, {7, 0}, {2, 0},
                                                           {8, 0}, {1, 0}, {9, 0}, {0, 0}, {10, 0}};
    EXPECT_EQ(probe.points, expected);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(z, -7);

    Probe near;
    // The fifth point tried, after 5, 4, 6 and 3.
    near.usable_x = 7;
    EXPECT_EQ(arena_find_cell_on_line(0, 0, 10, 0, probe_cell, &near, &x, &z), 5);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(z, 0);

    // Both units on one point: the midpoint is tried three times.
    Probe same;
    // Even at distance zero one step is taken on each side, and it lands on the midpoint again.
    EXPECT_EQ(arena_find_cell_on_line(3, 4, 3, 4, probe_cell, &same, &x, &z), -1);
    EXPECT_EQ(same.points.size(), 3u);
}

int32_t wall_but_at_two(float x, float, void*) { return x == 2.0f ? 6 : kArenaWallCell; }

TEST_F(ArenaChoice, EngagementReportsItsFallBack) {
    const Vec a{0, 0, 0}, b{4, 0, 0};
    testing::internal::CaptureStdout();
    // The cell between the units is already a usable arena, so it is returned without a message.
    EXPECT_EQ(arena_engage_cell(7, &a, &b, wall_but_at_two), 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    // The units stand at x 0 and 4, so the midpoint, which the walk tries first, is the one point
    // that holds arena 6.
    EXPECT_EQ(arena_engage_cell(kArenaWallCell, &a, &b, wall_but_at_two), 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[arena] engagement between (0, 0) and (4, 0): the point between them is on cell id 99 (the wall); the "
              "battle takes arena 6 from the nearest cell on the line between the units, at (2, 0)\n");

    // The walk covers x 10 to 14 and never reaches 2. The cell id 42 then comes back unchanged,
    // and replacing it is left to the guard at the battle's start.
    const Vec c{10, 0, 0}, d{14, 0, 0};
    testing::internal::CaptureStdout();
    EXPECT_EQ(arena_engage_cell(42, &c, &d, wall_but_at_two), 42);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[arena] engagement between (10, 0) and (14, 0): the point between them is on cell id 42 (no arena) and "
              "no cell on the line between the units holds an arena; the battle's start takes another arena "
              "(below)\n");
}

TEST_F(ArenaChoice, GuardFallsBackAndRefusesWhenNothingCanHoldABattle) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(battle_arena_guard(12), 12);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // With arena 0 ruled out, the replacement has to be arena 1, which shows that the guard checks
    // its candidates too.
    game_arena_defs[0].cursor_mask[1] = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(battle_arena_guard(31), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[arena] battle_enter was handed arena 31, which has no ArenaDef (arena 31 is not defined (no installed mod has a "
              "[new_arena] entry for it), so a battle in it would crash); the battle is fought in arena 1 instead\n");

    // A record whose camera would hang is not fought in either, and the line says it has one.
    game_arena_defs[2].cursor_mask[1] = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(battle_arena_guard(2), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[arena] battle_enter was handed arena 2, whose ArenaDef cannot hold a battle (arena 2 would hang the "
              "battle: cursor_mask.1 allows no position 0 to 9, so the camera's cursor search never ends); the battle "
              "is fought in arena 1 instead\n");

    // Now every record fails, so there is nothing to fall back on and the result is kArenaNone.
    for (ArenaDef& def : game_arena_defs) def.cursor_mask_b = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(battle_arena_guard(31), kArenaNone);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[arena] battle_enter was handed arena 31, which has no ArenaDef (arena 31 is not defined (no installed mod has a "
              "[new_arena] entry for it), so a battle in it would crash); no arena can hold the battle\n");
}

}  // namespace
