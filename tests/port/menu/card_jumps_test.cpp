// Card jumps over the monster grid: the keys' jumps applied at rest, typed numbers
// in ascending and descending sorts, the prompt, keys other functions own, and the
// times when nothing happens.
#include "port/src/menu/card_jumps.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_scancode.h>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/team/team_state.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/menu_settings.h"
#include "port/src/settings/settings.h"

namespace {

// The jumps' clock counts in nanoseconds, so this is one second.
constexpr int64_t kSecond = 1'000'000'000;

// A test sends keys, which only queue a jump or extend the typed number, and then calls tick,
// where the cursor is moved. It looks at the result through at() and the team state.
class CardJumps : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        input_register_settings();
        card_jumps_register_settings();
        menu_register_settings();
        monster_flags_reset();
        card_jumps_reset();
        // The same time as tick's default, so no time passes for the prompt unless a test gives a
        // later one.
        card_jumps_set_clock(kSecond);
        game_state().scene_cur = kSceneTeam;
        TeamState& st = team_state();
        st = TeamState{};
        st.mode = kTeamMonsterList;
        st.readiness = kTeamReady;
        st.sort_keys[0] = 0;
        // Twenty entries, ids 10..29, book order 100, 110, ... 290 in list order.
        st.list_count = 20;
        // Entry i has book order 100 + 10 * i and HP 900 - 30 * i, so one list is in order both
        // for the ascending and for the descending sort. The monsters are marked as seen because
        // an unseen one has no value to search for.
        for (int32_t i = 0; i < 20; ++i) {
            team_monster_list()[i] = static_cast<uint16_t>(10 + i);
            game_monster_defs[10 + i].book_order = static_cast<uint16_t>(100 + 10 * i);
            monster_set_seen(0, 10 + i, 1);
            team_stats_cache()[10 + i].hp = static_cast<uint16_t>(900 - 30 * i);
        }
    }
    void TearDown() override {
        // Leaves the team scene, so that later tests do not find the grid on screen.
        game_state().scene_cur = 255;
        card_jumps_reset();
        settings_clear();
    }
    void key(SDL_Scancode code, int repeat = 0) { card_jumps_on_key(code, repeat, 0); }
    void tick(int64_t at = kSecond) {
        card_jumps_set_clock(at);
        card_jumps_frame(0);
    }
    // The entry under the cursor counted from the list's start: three columns to a row, and
    // list_row counts from the first row shown.
    static int32_t at() {
        const TeamState& st = team_state();
        return (st.list_top + st.list_row) * 3 + st.list_col;
    }
};

TEST_F(CardJumps, KeysMoveByScreensAndToTheEnds) {
    // Twenty entries fill rows 0..6 with two in the last one. Entry 19 is row 6, column 1, and
    // with four rows on screen the first row shown is 3.
    key(SDL_SCANCODE_END);
    tick();
    EXPECT_EQ(at(), 19);
    EXPECT_EQ(team_state().list_top, 3) << "the last screen: rows 3..6";
    key(SDL_SCANCODE_HOME);
    tick();
    EXPECT_EQ(at(), 0);
    key(SDL_SCANCODE_PAGEDOWN);
    // Pages are four rows: the first step would reach row 4, already past the last first row, so
    // both steps together still stop at 3.
    key(SDL_SCANCODE_PAGEDOWN, 1);  // held: it repeats
    tick();
    EXPECT_EQ(team_state().list_top, 3) << "two screens, stopped at the last";
    key(SDL_SCANCODE_PAGEDOWN);
    tick();
    EXPECT_EQ(team_state().list_row, 3) << "at the bottom the cursor goes to the last filled row";
    // A repeat of Home is ignored where a repeat of Page Down counts, so holding it does nothing
    // more.
    key(SDL_SCANCODE_HOME, 1);
    tick();
    EXPECT_EQ(team_state().list_top, 3) << "Home does not repeat";
}

// A queued jump waits while the page slides in and while a cursor box still travels.
TEST_F(CardJumps, JumpsWaitForTheGridAtRest) {
    // One key press has to last through the whole test: both waits must keep the jump queued and
    // not drop it.
    key(SDL_SCANCODE_END);
    team_state().readiness = 64;
    tick();
    EXPECT_EQ(at(), 0) << "the page is still sliding in";
    team_state().readiness = kTeamReady;
    cursor_box_clear_all();
    cursor_box_move(0, 0, 0, 10, 10, 100, 100, 10, 10, 0xFFFFFFFF);
    tick();
    EXPECT_EQ(at(), 0) << "a cursor box still moves";
    cursor_box_clear_all();
    tick();
    EXPECT_EQ(at(), 19);
}

TEST_F(CardJumps, ATypedNumberGoesToItsEntryInTheActiveSort) {
    key(SDL_SCANCODE_1);
    key(SDL_SCANCODE_5);
    key(SDL_SCANCODE_5);
    CardJumpsOverlay o{};
    card_jumps_overlay(&o);
    EXPECT_STREQ(o.text, "Go to No.: 155_");
    // One second after the last digit is too early; at two seconds the number is applied without
    // Return.
    tick(kSecond + kSecond);
    EXPECT_EQ(at(), 0) << "not yet: 1.5 s have not passed";
    tick(kSecond + 2 * kSecond);
    EXPECT_EQ(at(), 6) << "the first entry at or above 155 (book order 160)";

    team_state().sort_keys[0] = 4;  // HP, descending
    // Entry 6 has HP 720 and entry 7 has 690, so 700 falls between them. Return applies the number
    // on the next tick, with no wait.
    key(SDL_SCANCODE_7);
    key(SDL_SCANCODE_0);
    key(SDL_SCANCODE_0);
    key(SDL_SCANCODE_RETURN);
    tick();
    EXPECT_EQ(at(), 7) << "the first entry at or below 700 (HP 690)";

    // The lowest HP in the list is 900 - 30 * 19 = 330, so no entry is at or below 1 and the jump
    // falls back to the last one.
    key(SDL_SCANCODE_1);
    key(SDL_SCANCODE_RETURN);
    tick();
    EXPECT_EQ(at(), 19) << "no entry reaches 1: the last entry with a value";
}

TEST_F(CardJumps, ThePromptKeepsSixDigitsAndBackspaceDropsOne) {
    for (SDL_Scancode k : {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
                           SDL_SCANCODE_6, SDL_SCANCODE_7})
        key(k);
    int typing = 0, number = 0;
    card_jumps_typing(&typing, &number);
    EXPECT_EQ(number, 123456) << "a seventh digit is ignored";
    // One more Backspace than there are digits. The extra one must leave the prompt open and
    // empty, shown by typing 1 and number -1; only Escape closes it.
    for (int i = 0; i < 7; ++i) key(SDL_SCANCODE_BACKSPACE);
    card_jumps_typing(&typing, &number);
    EXPECT_EQ(typing, 1);
    EXPECT_EQ(number, -1);
    CardJumpsOverlay o{};
    card_jumps_overlay(&o);
    EXPECT_STREQ(o.text, "Go to No.: _");
    key(SDL_SCANCODE_ESCAPE);
    card_jumps_typing(&typing, &number);
    EXPECT_EQ(typing, 0);
}

TEST_F(CardJumps, KeysOfOtherFunctionsAndOtherScreensDoNothing) {
    settings_set_string("menu.toggle_key", "End");
    key(SDL_SCANCODE_END);
    tick();
    EXPECT_EQ(at(), 0) << "the menu's key";
    // The key is pressed and a frame runs while the jumps are off. Switching them on again must
    // not carry out that old press.
    settings_set_int("input.card_jumps", 0);
    key(SDL_SCANCODE_PAGEDOWN);
    tick();
    settings_set_int("input.card_jumps", 1);
    tick();
    EXPECT_EQ(at(), 0) << "queued while off: dropped";
    // The same idea for the page: the frame spent on the formation page has to empty the queue, or
    // the list would jump on coming back.
    team_state().mode = kTeamFormation;
    key(SDL_SCANCODE_PAGEDOWN);
    tick();
    team_state().mode = kTeamMonsterList;
    tick();
    EXPECT_EQ(team_state().list_top, 0) << "another page drops the queue";
}

TEST_F(CardJumps, ZWithTheStickPagesTenTimesOrGoesToTheEnds) {
    constexpr int32_t kZ = 0x10, kUp = 0x10000, kDown = 0x20000, kLeft = 0x40000, kRight = 0x80000;
    TeamState& st = team_state();
    // 600 entries in three columns are 200 rows, and with four on screen the last first row is
    // 196.
    st.list_count = 600;  // rows 0..199, last first row 196
    for (int32_t i = 20; i < 600; ++i) team_monster_list()[i] = 10;
    const struct {
        int32_t first, held, pressed, repeat, x, y, before;
        int32_t want_first, want_entry;
        const char* what;
    } cases[] = {
        {14, kZ, 0, kDown, 0, -100, 10, 50, 150, "the game's page down becomes ten"},
        {190, kZ, 0, kDown, 0, -100, 186, 196, 588, "stops at the last first row"},
        {100, kZ, 0, kUp, 0, 100, 104, 64, 192, "and up"},
        {20, kZ, 0, kUp, 0, 100, 24, 0, 0, "stops at the first row"},
        {100, 0, 0, kUp, 0, 100, 104, 100, 300, "without Z nothing more"},
        {100, kZ, 0, kUp, 0, 100, 100, 100, 300, "nothing when the game did not page"},
        {100, kZ, 0, kDown, 0, -100, 104, 100, 300, "nothing when the game paged the other way"},
        {100, kZ, kRight, 0, 100, 10, 100, 196, 599, "sideways right: the last entry"},
        {100, kZ, kLeft, 0, -100, 10, 100, 0, 0, "sideways left: the first entry"},
        {100, kZ, kRight | kDown, kRight, 60, -100, 100, 100, 300, "a mostly vertical push is not sideways"},
    };
    // The call comes after the game's own paging: first is where the game has put the list and
    // before is where it was. From 10 the game went to 14, and ten pages of four rows make it 10 +
    // 40 = 50, entry 150. From 186 the sum 226 is held at 196. The cursor starts at the top left,
    // so only the call moves it.
    for (const auto& c : cases) {
        st.list_top = static_cast<uint16_t>(c.first), st.list_row = 0, st.list_col = 0;
        card_jumps_stick_paging(c.held, c.pressed, c.repeat, c.x, c.y, c.before);
        EXPECT_EQ(st.list_top, c.want_first) << c.what;
        EXPECT_EQ(at(), c.want_entry) << c.what;
    }
}

TEST_F(CardJumps, ANumberWithoutAnyValueMovesNothing) {
    team_state().sort_keys[0] = 3;  // levels: none of these monsters has been seen
    for (int32_t i = 0; i < 20; ++i) monster_set_seen(0, 10 + i, 0);
    // With no value anywhere in the list the answer is -1 and the cursor stays where it is.
    EXPECT_EQ(card_jumps_go_to(5), -1);
    EXPECT_EQ(at(), 0);
    team_state().sort_keys[0] = 2;  // by position
    // Positions are typed from 1 and entries count from 0, so 12 is entry 11. This sort needs no
    // seen monster.
    EXPECT_EQ(card_jumps_go_to(12), 11);
    EXPECT_EQ(at(), 11);
}

}  // namespace
