// The card jumps group: a monster grid built inside the army screen's own records,
// then Home and End, Page Up and Page Down, Z with the stick, the position line, typed
// numbers in ascending, descending and position sorts, the prompt with its key queue,
// and the cases where the keys must do nothing. Everything written is put back.
#include <SDL3/SDL_events.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/start/platform.h"
#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/team/team_state.h"
#include "port/src/menu/card_jumps.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/settings/settings.h"

namespace {

// Small enough for each entry to hold a different monster: in set_grid entry i is then monster i,
// so a check can use one number for both.
constexpr int32_t kRetailEntries = 177;
// Not a multiple of three, so the last row of this grid, row 3,328, holds just entries 9,984 and
// 9,985. End has to stop at column 1 there, not at column 2 as on the 177-entry grid.
constexpr int32_t kLongEntries = 9986;
constexpr int32_t kSeenIds = 9;
constexpr size_t kKeyNameBytes = 64;
// Has to differ from kTeamReady, since the queue check needs a readiness under which a pressed key
// waits. In the same way kOtherMode has to differ from kTeamMonsterList.
constexpr uint8_t kGridSliding = 0x40;
constexpr uint8_t kOtherMode = 5;
constexpr int32_t kKeyLevel = 3, kKeyHp = 4, kKeyEntry = 2, kKeyBook = 0;
// Single bits for the held, pressed and repeat words of the stick cases; they combine with OR, as
// in kRight | kDown.
constexpr int32_t kZ = 0x10, kUp = 0x10000, kDown = 0x20000, kLeft = 0x40000, kRight = 0x80000;

// The whole army-screen work area and save context, copied aside for the group.
struct Saved {
    // The scene and setting members have no initial value, so a Saved must go through take before
    // put_back reads it.
    TeamState team;
    uint8_t scene;
    int32_t card_jumps;
    char key_a[kKeyNameBytes];
    std::unique_ptr<uint16_t[]> list = std::make_unique<uint16_t[]>(kTeamListSize);
    std::unique_ptr<MonsterStats[]> stats = std::make_unique<MonsterStats[]>(kMonsterIdCount);
    std::unique_ptr<SaveCtx> save = std::make_unique<SaveCtx>();
};

// Has to run before the group's first write, because whatever it copies is what put_back later
// restores.
void take(Saved& s) {
    s.scene = game_state().scene_cur;
    s.card_jumps = settings_get_int("input.card_jumps");
    const char* key_a = settings_get_string("input.key.a");
    // The text itself is copied, not the pointer, since the group writes the same setting twice
    // more. A name of more than 63 characters would be cut to fit the buffer.
    std::snprintf(s.key_a, sizeof s.key_a, "%s", key_a != nullptr ? key_a : "");
    s.team = team_state();
    std::memcpy(s.list.get(), team_monster_list(), sizeof(uint16_t) * kTeamListSize);
    std::memcpy(s.stats.get(), team_stats_cache(), sizeof(MonsterStats) * kMonsterIdCount);
    std::memcpy(s.save.get(), &save_ctx(), sizeof(SaveCtx));
}

// Sets the test clock to 0 and resets the card jumps first, so that no queued key or open prompt
// from the group meets the restored grid.
void put_back(const Saved& s) {
    card_jumps_set_clock(0);
    card_jumps_reset();
    team_state() = s.team;
    std::memcpy(team_monster_list(), s.list.get(), sizeof(uint16_t) * kTeamListSize);
    std::memcpy(team_stats_cache(), s.stats.get(), sizeof(MonsterStats) * kMonsterIdCount);
    std::memcpy(&save_ctx(), s.save.get(), sizeof(SaveCtx));
    game_state().scene_cur = s.scene;
    settings_set_int("input.card_jumps", s.card_jumps);
    settings_set_string("input.key.a", s.key_a);
}

// Entry i holds monster i mod 177; the cursor at the top.
void set_grid(int32_t count) {
    TeamState& st = team_state();
    st.list_count = static_cast<uint16_t>(count);
    // Fills the whole list, not just the first count entries: the slots behind the grid get
    // 0xFFFF, so nothing of an earlier, longer grid stays behind. In the long grid entry 9,985
    // holds monster 73, as 9,985 = 56 * 177 + 73.
    for (int32_t i = 0; i < kTeamListSize; ++i)
        team_monster_list()[i] = i < count ? static_cast<uint16_t>(i % kRetailEntries) : 0xFFFF;
    st.list_top = 0, st.list_row = 0, st.list_col = 0;
}

// Writes the three cursor fields without a range check, so the caller has to give a place that
// exists in the current grid.
void set_cursor(int32_t first, int32_t row, int32_t column) {
    TeamState& st = team_state();
    st.list_top = static_cast<uint16_t>(first);
    st.list_row = static_cast<uint8_t>(row);
    st.list_col = static_cast<uint8_t>(column);
}

// The row on the screen is added to the first row shown before the multiplication. First row 55,
// row 3, column 2 gives 58 * 3 + 2 = 176.
int32_t cursor_entry() {
    const TeamState& st = team_state();
    return (st.list_top + st.list_row) * kTeamListColumns + st.list_col;
}

bool cursor_is(int32_t first, int32_t row, int32_t column) {
    const TeamState& st = team_state();
    return st.list_top == first && st.list_row == row && st.list_col == column;
}

// Wraps an SDL key press in a platform event and hands it straight to the card jumps, without
// SDL's own event queue. Digits and Backspace change the prompt at once, while a jump is checked
// after the next tick.
void key(SDL_Scancode code) {
    PlatformEvent e{};
    e.type = kPlatformEventSDL;
    SDL_Event sdl{};
    sdl.type = SDL_EVENT_KEY_DOWN;
    sdl.key.scancode = code;
    sdl.key.down = true;
    // The whole SDL_Event union is copied, so the payload must have room for sizeof(SDL_Event)
    // bytes.
    std::memcpy(e.payload, &sdl, sizeof sdl);
    card_jumps_on_event(&e);
}

int32_t g_tick = 0;
// Raises the counter before the call, so two frames of the group never carry the same number.
void tick() { card_jumps_frame(++g_tick); }

// Tells whether the prompt is open and, when a pointer is given, stores the number typed so far,
// also when the prompt is closed.
bool prompt_open(int32_t* number = nullptr) {
    int typing = 0, typed = 0;
    card_jumps_typing(&typing, &typed);
    if (number != nullptr) *number = typed;
    return typing != 0;
}

void retail_grid(SelftestReporter& r) {
    set_grid(kRetailEntries);
    // A reference to the live state, so each check below sees what the call before it did to the
    // cursor.
    const TeamState& st = team_state();
    // 177 entries fill (177 + 2) / 3 = 59 rows. Four rows are on the screen, so the last first row
    // is 59 - 4 = 55, which is 0x37.
    r.check((st.list_count + 2) / 3 - 4 == 0x37, "card jumps: the retail grid's last first row is 0x37");
    set_cursor(20, 2, 1);
    card_jumps_first_last(1);
    r.check(cursor_is(55, 3, 2) && cursor_entry() == 176,
            "card jumps, retail: End puts the cursor on the last entry (first row 0x37, row 3, column 2)");
    card_jumps_first_last(0);
    r.check(cursor_is(0, 0, 0), "card jumps, retail: Home on the first (0, 0, 0)");
    set_cursor(0, 1, 2);
    card_jumps_page(1);
    r.check(cursor_is(4, 1, 2), "card jumps, retail: Page Down scrolls a screen (4 rows) and keeps the cursor's place on it");
    // Two steps up from first row 4: the first scrolls to row 0 and keeps row 1 on the screen, and
    // the second has nothing left to scroll and moves the cursor to row 0. The column stays 2.
    card_jumps_page(-1);
    card_jumps_page(-1);
    r.check(cursor_is(0, 0, 2), "card jumps, retail: Page Up at the first screen takes the cursor to the top row");
    // From 53 a full page would reach 57, past the last first row 55. The first Page Down
    // therefore scrolls just two rows and keeps the cursor's row; the second cannot scroll and
    // moves the cursor down to row 3.
    set_cursor(53, 1, 0);
    card_jumps_page(1);
    r.check(st.list_row == 1 && st.list_top == 55, "card jumps, retail: Page Down stops at the last first row (0x37)");
    card_jumps_page(1);
    r.check(st.list_row == 3 && st.list_top == 55, "card jumps, retail: and then takes the cursor to the bottom row");
}

// Z held with the main stick: the game's own page of four rows becomes forty, and a
// sideways push goes to the ends.
void stick_paging(SelftestReporter& r, bool long_grid) {
    // One call of the stick paging with the expected cursor. The member before is the first row as
    // it was ahead of the game's own page, so first minus before is what the game has already
    // scrolled: 10 - 6 = 4 rows, to which 36 more are added, giving 46.
    struct Case {
        int32_t first, row, column;  // -1: the cursor as it stands
        int32_t held, pressed, repeat, x, y, before;
        int32_t want_first, want_row, want_entry;  // -1: not checked
        const char* text;
    };
    static const Case kRetail[] = {
        {10, 0, 0, kZ, 0, kDown, 0, -100, 6, 46, -1, -1,
         "card jumps, retail: Z with the stick down pages 40 rows (the game's 4 and 36 more)"},
        {55, 0, 0, kZ, 0, kDown, 0, -100, 55, 55, -1, -1, "card jumps, retail: and nothing past the last first row"},
        {50, 0, 0, kZ, 0, kDown, 0, -100, 46, 55, -1, -1,
         "card jumps, retail: a fast page near the end stops at the last first row"},
    };
    // The order of these rows matters: those with first at -1 start from the cursor the row above
    // left. The last one expects entry 1,504, that is (500 + 1) * 3 + 1 from the row before it,
    // and long_grid reads the same cursor afterwards.
    static const Case kLong[] = {
        {1000, 2, 0, kZ, 0, kUp, 0, 100, 1004, 964, 2, -1,
         "card jumps, 9,986: Z with the stick up pages 40 rows up, the cursor's row kept"},
        {1000, 2, 0, 0, 0, kUp, 0, 100, 1004, 1000, -1, -1,
         "card jumps, 9,986: without Z the game's own page alone (4 rows)"},
        {1000, 2, 0, kZ, 0, kUp, 0, 100, 1000, 1000, -1, -1,
         "card jumps, 9,986: Z held with no page made by the game adds nothing"},
        {-1, -1, -1, kZ, kRight, kRight, 100, 10, 1000, -1, -1, 9985,
         "card jumps, 9,986: Z with the stick right goes to the last entry"},
        {-1, -1, -1, kZ, kLeft, kLeft, -100, 10, -1, 0, -1, 0, "card jumps, 9,986: Z with the stick left to the first"},
        {500, 1, 1, kZ, kRight | kDown, kRight, 60, -100, 500, 500, -1, 1504,
         "card jumps, 9,986: a mostly vertical push does not count as sideways"},
        {-1, -1, -1, 0, kRight, kRight, 100, 0, 500, -1, -1, 1504,
         "card jumps, 9,986: the stick sideways without Z does nothing (the game's own grid ignores it)"},
    };
    auto run = [&](const Case& c) {
        if (c.first >= 0) set_cursor(c.first, c.row, c.column);
        const TeamState& st = team_state();
        // With before at -1 the current first row is passed, which tells the paging that the game
        // has not scrolled in this step.
        const int32_t before = c.before >= 0 ? c.before : st.list_top;
        card_jumps_stick_paging(c.held, c.pressed, c.repeat, c.x, c.y, before);
        r.check((c.want_first < 0 || st.list_top == c.want_first) && (c.want_row < 0 || st.list_row == c.want_row) &&
                    (c.want_entry < 0 || cursor_entry() == c.want_entry),
                c.text);
    };
    if (long_grid)
        for (const Case& c : kLong) run(c);
    else
        for (const Case& c : kRetail) run(c);
}

void long_grid(SelftestReporter& r) {
    set_grid(kLongEntries);
    const TeamState& st = team_state();
    // (9,986 + 2) / 3 gives 3,329 rows after the integer division, and 3,329 - 4 = 3,325.
    r.check((st.list_count + 2) / 3 - 4 == 3325, "card jumps: a grid of 9,986 entries has the last first row 3,325");
    card_jumps_first_last(1);
    r.check(cursor_is(3325, 3, 1) && cursor_entry() == 9985,
            "card jumps, 9,986: End on the last entry (row 3,328, column 1: first row 3,325, row 3)");
    card_jumps_page(1);
    r.check(st.list_top == 3325 && st.list_row == 3 && cursor_entry() == 9985,
            "card jumps, 9,986: Page Down at the end leaves the cursor on the last row");
    card_jumps_page(-1);
    r.check(st.list_row == 3 && st.list_top == 3321, "card jumps, 9,986: Page Up a screen (first row 3,321)");
    card_jumps_first_last(0);
    r.check(st.list_top == 0 && cursor_entry() == 0, "card jumps, 9,986: Home back to the first entry");
    // Leaves the cursor on entry 1,504, counted from 0. The position line counts from 1, hence
    // 1,505 in the check below.
    stick_paging(r, true);
    CardJumpsOverlay status{};
    card_jumps_overlay(&status);
    r.check(status.show_position && status.total == kLongEntries && status.position == 1505,
            "card jumps, 9,986: the position line says entry 1,505 of 9,986");
    // The same status record is filled again, so show_position must be cleared by the call and not
    // just left as it was for the long grid.
    set_grid(kRetailEntries);
    card_jumps_overlay(&status);
    r.check(!status.show_prompt && !status.show_position,
            "card jumps, retail: no position line (the picture stays the game's own)");
}

void set_seen(int32_t id, bool on) { monster_set_seen(0, id, on ? 1 : 0); }

// The book-order search needs the disc's monster records.
void book_order(SelftestReporter& r) {
    // Without the monster table there is no book order to compare, so the checks are reported as
    // skipped and not as failed.
    if (monster_def_get(0) == nullptr) {
        r.skip("card jumps, number: no monster table loaded: the book-order checks need the disc's monster records");
        return;
    }
    TeamState& st = team_state();
    st.sort_keys[0] = kKeyBook, st.sort_keys[1] = kKeyHp, st.sort_keys[2] = kKeyBook;
    team_sort_list();
    const uint16_t* list = team_monster_list();
    // Reads through the live list, so i is a place in the sorted grid and not a monster id. An
    // entry without a record counts as -1 and so as below 60.
    auto book = [&](int32_t i) {
        const MonsterDef* def = monster_def_get(list[i]);
        return def != nullptr ? static_cast<int32_t>(def->book_order) : -1;
    };
    // The result must be the first place with a book number of 60 or more: the entry itself
    // reaches 60 and its neighbour before it does not. The test for n >= 0 comes first, so a
    // search that finds nothing never indexes the list with -1.
    const int32_t n = card_jumps_find(60);
    r.check(n >= 0 && book(n) >= 60 && (n == 0 || book(n - 1) < 60),
            "card jumps, number: in the game's book-order sort, 60 finds the first number at or above 60");
    set_cursor(0, 0, 0);
    card_jumps_go_to(60);
    r.check(n >= 0 && cursor_entry() == n && st.list_row == 0,
            "card jumps, number: and the cursor lands on it, its row at the top of the grid");
    // Picks a first row that puts entry n on the second row of the screen. For n = 61, u is 61 / 3
    // - 1 = 19, so row 20 is visible already and the jump must move the cursor while the first row
    // stays 19.
    const int32_t u = n >= 3 ? n / 3 - 1 : 0;
    set_cursor(u, 1, 0);
    card_jumps_go_to(60);
    r.check(n >= 0 && cursor_entry() == n && st.list_top == u,
            "card jumps, number: an entry already on the screen is reached without scrolling");
}

void numbers(SelftestReporter& r) {
    set_grid(kRetailEntries);
    // The seen ids 0 to 8 get levels 0, 2, ... 16 and hit points 1000, 900, ... 200, so the
    // unsorted grid is already in order for both keys. Higher ids wrap in the casts (id 176: 352
    // becomes 96), which must not matter because they are not seen.
    for (int32_t id = 0; id < kRetailEntries; ++id) {
        set_seen(id, id < kSeenIds);
        team_stats_cache()[id].level = static_cast<uint8_t>(2 * id);
        team_stats_cache()[id].hp = static_cast<uint16_t>(1000 - 100 * id);
    }
    TeamState& st = team_state();
    st.sort_keys[0] = kKeyLevel;
    r.check(card_jumps_find(5) == 3, "card jumps, number: level 5 finds the first level at or above it (entry 3, level 6)");
    r.check(card_jumps_find(0) == 0, "card jumps, number: level 0 the first entry");
    // Monster 50 also has level 100 but is not seen. A search that counted it would answer 50, so
    // 8 shows that unseen entries are passed over.
    r.check(card_jumps_find(100) == 8, "card jumps, number: past every level the last entry that shows one (8)");
    st.sort_keys[0] = kKeyHp;
    r.check(card_jumps_find(450) == 6,
            "card jumps, number: HP 450 in the highest-first order finds the first at or below it (entry 6, HP 400)");
    r.check(card_jumps_find(5000) == 0, "card jumps, number: HP above every value the first entry");
    r.check(card_jumps_find(0) == 8, "card jumps, number: HP 0 the last entry that shows HP");
    // This key has no value to compare, so the number is a place counted from 1 and held within
    // the grid. Whether the monsters are seen plays no part: place 177 is reached although just
    // nine are.
    st.sort_keys[0] = kKeyEntry;
    r.check(card_jumps_find(52) == 51 && card_jumps_find(0) == 0 && card_jumps_find(99999) == 176,
            "card jumps, number: under an icon key the number is the entry's place (52 -> 51, 0 -> 0, past the end -> "
            "the last)");
    st.sort_keys[0] = kKeyLevel;
    // With no seen entry the search has to answer -1, and go_to must then leave the cursor at (5 +
    // 1) * 3 + 1 = 19.
    for (int32_t id = 0; id < kSeenIds; ++id) set_seen(id, false);
    set_cursor(5, 1, 1);
    r.check(card_jumps_find(5) == -1 && card_jumps_go_to(5) == -1 && st.list_top == 5 && cursor_entry() == 19,
            "card jumps, number: with nothing seen a level number finds nothing and the cursor stays");
    book_order(r);
}

void prompt_and_queue(SelftestReporter& r) {
    // Rebuilds the grid because book_order may have sorted the list and changed the sort key. The
    // levels are still those numbers wrote to the stats cache, so numbers has to run before this.
    set_grid(kRetailEntries);
    for (int32_t id = 0; id < kSeenIds; ++id) set_seen(id, true);
    TeamState& st = team_state();
    st.sort_keys[0] = kKeyLevel;
    // The clock counts nanoseconds and stands still between these calls, so the prompt times out
    // only where a check moves it.
    card_jumps_set_clock(1'000'000'000);
    key(SDL_SCANCODE_5);
    key(SDL_SCANCODE_2);
    int32_t number = 0;
    CardJumpsOverlay status{};
    card_jumps_overlay(&status);
    r.check(prompt_open(&number) && number == 52 && status.show_prompt &&
                std::strcmp(status.text, "Go to Level: 52_") == 0,
            "card jumps, prompt: typing 5 2 shows \"Go to Level: 52_\"");
    key(SDL_SCANCODE_BACKSPACE);
    r.check(prompt_open(&number) && number == 5, "card jumps, prompt: Backspace takes the last digit away");
    key(SDL_SCANCODE_ESCAPE);
    tick();
    r.check(!prompt_open() && cursor_entry() == 0, "card jumps, prompt: Esc closes it without a jump");
    // Level 7 is not in the grid, so the search takes level 8 at entry 4, which is row 1, column
    // 1. It is on the screen already and the first row stays 0.
    key(SDL_SCANCODE_KP_7);
    key(SDL_SCANCODE_RETURN);
    tick();
    r.check(cursor_is(0, 1, 1), "card jumps, prompt: keypad 7 and Enter go to level 7 (entry 4, level 8)");
    key(SDL_SCANCODE_1);
    key(SDL_SCANCODE_2);
    // The digits were typed at 1.0 s. At 2.0 s the pause is still shorter than 1.5 s; at 2.6 s it
    // is 1.6 s, and the number is confirmed without Enter.
    card_jumps_set_clock(2'000'000'000);
    tick();
    r.check(prompt_open() && cursor_entry() == 4, "card jumps, prompt: 1 s after the last digit it is still open");
    card_jumps_set_clock(2'600'000'000);
    tick();
    r.check(!prompt_open() && cursor_entry() == 6, "card jumps, prompt: a pause of 1.5 s confirms it (level 12: entry 6)");
    settings_set_string("input.key.a", "8");
    key(SDL_SCANCODE_8);
    r.check(!prompt_open(), "card jumps, prompt: a digit bound to a game input (A on 8) keeps its job");
    // Frees the digit keys again before the checks further down type more numbers.
    settings_set_string("input.key.a", "Space");

    st.readiness = kGridSliding;
    key(SDL_SCANCODE_END);
    tick();
    r.check(cursor_entry() == 6, "card jumps: a key waits while the page slides in");
    st.readiness = kTeamReady;
    tick();
    r.check(cursor_entry() == 176, "card jumps: and is applied once the grid takes input (End)");
    // Home goes to row 0 and the two pages to 4 and 8, so entry 24 is 8 * 3. If End were still
    // queued or the order differed, the cursor would land elsewhere.
    key(SDL_SCANCODE_HOME);
    key(SDL_SCANCODE_PAGEDOWN);
    key(SDL_SCANCODE_PAGEDOWN);
    tick();
    r.check(st.list_top == 8 && cursor_entry() == 24,
            "card jumps: keys between two ticks are applied in order (Home, Page Down twice)");
    // The mode is back on the monster list before the tick, so this shows that the keys are turned
    // away when they arrive, not when the queue is applied.
    st.mode = kTeamFormation;
    key(SDL_SCANCODE_END);
    key(SDL_SCANCODE_3);
    st.mode = kTeamMonsterList;
    tick();
    r.check(st.list_top == 8 && !prompt_open(), "card jumps: keys in another mode of the menu (the formation) do nothing");
    // Here the keys arrive in the right mode and one tick passes in another. The second tick, back
    // in the grid, would apply End and go to row 55 if the queue had survived.
    key(SDL_SCANCODE_END);
    key(SDL_SCANCODE_4);
    st.mode = kOtherMode;
    tick();
    st.mode = kTeamMonsterList;
    tick();
    r.check(st.list_top == 8 && !prompt_open(), "card jumps: leaving the grid drops the waiting keys and the prompt");
    settings_set_int("input.card_jumps", 0);
    key(SDL_SCANCODE_END);
    key(SDL_SCANCODE_4);
    tick();
    r.check(st.list_top == 8 && !prompt_open(), "card jumps: with the setting off the keys do nothing");
    settings_set_int("input.card_jumps", 1);
    // The scene is the card menu again by the time of the tick, so End must have been refused on
    // arrival. An End kept from the check with the setting off would show here too.
    game_state().scene_cur = kSceneMap;
    key(SDL_SCANCODE_END);
    game_state().scene_cur = kSceneChallenge;
    tick();
    r.check(st.list_top == 8, "card jumps: outside the card menu the keys do nothing");
}

}  // namespace

int selftest_card_jumps() {
    SelftestReporter r;
    Saved saved;
    // Comes before the settings and the scene are touched. There is no early return below, so
    // put_back is reached on each run.
    take(saved);
    settings_set_int("input.card_jumps", 1);
    settings_set_string("input.key.a", "Space");
    card_jumps_reset();
    game_state().scene_cur = kSceneChallenge;
    TeamState& st = team_state();
    st = TeamState{};
    std::memset(team_monster_list(), 0, sizeof(uint16_t) * kTeamListSize);
    std::memset(team_stats_cache(), 0, sizeof(MonsterStats) * kMonsterIdCount);
    st.mode = kTeamMonsterList;
    st.readiness = kTeamReady;
    g_tick = 0;
    retail_grid(r);
    // Works on the 177-entry grid that retail_grid has just left, so it must stay between
    // retail_grid and long_grid.
    stick_paging(r, false);
    long_grid(r);
    numbers(r);
    prompt_and_queue(r);
    put_back(saved);
    return r.failures();
}
