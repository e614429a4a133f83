// The card jumps group: a monster grid built inside the army screen's own records,
// then Home and End, Page Up and Page Down, typed numbers in ascending and
// descending sorts with their prompt, the position line of a long list, and the
// cases where the keys do nothing. Everything written is put back.
#include <SDL3/SDL_events.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/platform.h"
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

constexpr int32_t kRosterIds = 177;
constexpr int64_t kStartNs = 1'000'000'000;
constexpr int64_t kTypingWaitNs = 1'600'000'000;

struct Saved {
    TeamState team;
    uint8_t scene;
    int32_t card_jumps;
    std::unique_ptr<uint16_t[]> list = std::make_unique<uint16_t[]>(kTeamListSize);
    std::unique_ptr<MonsterStats[]> stats = std::make_unique<MonsterStats[]>(kRosterIds);
    std::unique_ptr<RosterEntry[]> roster = std::make_unique<RosterEntry[]>(kRosterIds);
};

void take(Saved& s) {
    s.team = team_state();
    s.scene = game_state().scene_cur;
    s.card_jumps = settings_get_int("input.card_jumps");
    std::memcpy(s.list.get(), team_monster_list(), sizeof(uint16_t) * kTeamListSize);
    std::memcpy(s.stats.get(), team_stats_cache(), sizeof(MonsterStats) * kRosterIds);
    for (int32_t id = 0; id < kRosterIds; ++id) s.roster[id] = *monster_roster_get(0, id);
}

void put_back(const Saved& s) {
    team_state() = s.team;
    game_state().scene_cur = s.scene;
    settings_set_int("input.card_jumps", s.card_jumps);
    std::memcpy(team_monster_list(), s.list.get(), sizeof(uint16_t) * kTeamListSize);
    std::memcpy(team_stats_cache(), s.stats.get(), sizeof(MonsterStats) * kRosterIds);
    for (int32_t id = 0; id < kRosterIds; ++id) *monster_roster_get(0, id) = s.roster[id];
    card_jumps_reset();
}

// Entry i holds monster i mod 177; the cursor at the top.
void set_grid(int32_t count) {
    TeamState& st = team_state();
    st.list_count = static_cast<uint16_t>(count);
    for (int32_t i = 0; i < kTeamListSize; ++i)
        team_monster_list()[i] = i < count ? static_cast<uint16_t>(i % kRosterIds) : 0xFFFF;
    st.list_top = 0, st.list_row = 0, st.list_col = 0;
}

void key(SDL_Scancode code, bool repeat = false) {
    PlatformEvent e{};
    e.type = kPlatformEventSDL;
    SDL_Event sdl{};
    sdl.type = SDL_EVENT_KEY_DOWN;
    sdl.key.scancode = code;
    sdl.key.down = true;
    sdl.key.repeat = repeat;
    std::memcpy(e.payload, &sdl, sizeof sdl);
    card_jumps_on_event(&e);
}

int64_t g_clock = kStartNs;

void tick(int64_t advance = 0) {
    g_clock += advance;
    card_jumps_set_clock(g_clock);
    card_jumps_frame(0);
    card_jumps_apply();
}

int32_t cursor() {
    const TeamState& st = team_state();
    return (st.list_top + st.list_row) * kTeamListColumns + st.list_col;
}

void keys(SelftestReporter& r) {
    set_grid(600);
    key(SDL_SCANCODE_END);
    tick();
    r.checkf(cursor() == 599 && team_state().list_top == 196, "End goes to the last entry (%d, first row %d)",
             cursor(), team_state().list_top);
    key(SDL_SCANCODE_HOME);
    tick();
    r.check(cursor() == 0, "Home goes to entry 0");
    key(SDL_SCANCODE_PAGEDOWN);
    tick();
    r.check(team_state().list_top == 4 && team_state().list_row == 0, "Page Down moves a screen");
    key(SDL_SCANCODE_PAGEUP);
    tick();
    r.check(team_state().list_top == 0, "Page Up moves it back");
    set_grid(10);
    key(SDL_SCANCODE_PAGEDOWN);
    tick();
    r.check(team_state().list_top == 0 && team_state().list_row == 3,
            "Page Down at the bottom puts the cursor on the last filled row");
    team_state().readiness = 0x40;
    set_grid(600);
    key(SDL_SCANCODE_END);
    tick();
    r.check(cursor() == 0, "while a page slides in the jump waits");
    team_state().readiness = kTeamReady;
    tick();
    r.check(cursor() == 599, "and is applied once the grid is at rest");
}

void numbers(SelftestReporter& r) {
    set_grid(600);
    TeamState& st = team_state();
    st.sort_keys[0] = 3;  // level, ascending
    for (int32_t id = 0; id < kRosterIds; ++id) {
        monster_set_seen(0, id, 1);
        team_stats_cache()[id].level = static_cast<uint8_t>(id % 100);
        team_stats_cache()[id].hp = static_cast<uint16_t>(2000 - 10 * id);
    }
    key(SDL_SCANCODE_4);
    key(SDL_SCANCODE_2);
    CardJumpsOverlay o{};
    card_jumps_overlay(&o);
    r.checkf(o.show_prompt && std::strcmp(o.text, "Go to Level: 42_") == 0, "the prompt reads \"%s\"", o.text);
    tick(kTypingWaitNs);
    r.checkf(cursor() == 42, "a typed 42 goes to the first entry at level 42 or more, 1.5 s after the last key (%d)",
             cursor());
    st.sort_keys[0] = 4;  // HP, descending
    key(SDL_SCANCODE_1);
    key(SDL_SCANCODE_5);
    key(SDL_SCANCODE_0);
    key(SDL_SCANCODE_0);
    key(SDL_SCANCODE_RETURN);
    tick();
    r.checkf(cursor() == 50, "under HP a typed 1500 goes to the first entry at 1500 or less (%d)", cursor());
    for (SDL_Scancode k : {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
                           SDL_SCANCODE_6, SDL_SCANCODE_7})
        key(k);
    int typing = 0, number = 0;
    card_jumps_typing(&typing, &number);
    r.check(typing && number == 123456, "a seventh digit is ignored");
    key(SDL_SCANCODE_ESCAPE);
    card_jumps_typing(&typing, &number);
    r.check(!typing, "Escape cancels the number");
    card_jumps_overlay(&o);
    r.checkf(o.show_position && o.total == 600 && o.position == cursor() + 1,
             "a list of more than 177 entries shows the position line (%d / %d)", o.position, o.total);
}

void quiet(SelftestReporter& r) {
    set_grid(600);
    game_state().scene_cur = kSceneMap;
    key(SDL_SCANCODE_END);
    tick();
    game_state().scene_cur = kSceneChallenge;
    tick();
    r.check(cursor() == 0, "on another screen the keys do nothing, and nothing waits for the grid");
    settings_set_int("input.card_jumps", 0);
    key(SDL_SCANCODE_END);
    tick();
    r.check(cursor() == 0, "with input.card_jumps off the keys do nothing");
    settings_set_int("input.card_jumps", 1);
    team_state().mode = kTeamFormation;
    key(SDL_SCANCODE_END);
    tick();
    team_state().mode = kTeamMonsterList;
    tick();
    r.check(cursor() == 0, "on the formation page the keys do nothing");
}

void set_cursor(int32_t first, int32_t row, int32_t column) {
    TeamState& st = team_state();
    st.list_top = static_cast<uint16_t>(first);
    st.list_row = static_cast<uint8_t>(row);
    st.list_col = static_cast<uint8_t>(column);
}

// Z held with the main stick: the game's own page of four rows becomes forty, and
// a sideways push goes to the ends.
void stick_paging(SelftestReporter& r) {
    constexpr int32_t kZ = 0x10, kUp = 0x10000, kDown = 0x20000, kLeft = 0x40000, kRight = 0x80000;
    struct Case {
        int32_t first, row, column;
        int32_t held, pressed, repeat, x, y, before;
        int32_t want_first, want_entry;  // -1: not checked
        const char* text;
    };
    const Case retail[] = {
        {10, 0, 0, kZ, 0, kDown, 0, -100, 6, 46, -1,
         "card jumps, retail: Z with the stick down pages 40 rows (the game's 4 and 36 more)"},
        {55, 0, 0, kZ, 0, kDown, 0, -100, 55, 55, -1, "card jumps, retail: and nothing past the last first row"},
        {50, 0, 0, kZ, 0, kDown, 0, -100, 46, 55, -1,
         "card jumps, retail: a fast page near the end stops at the last first row"},
    };
    const Case long_grid[] = {
        {1000, 2, 0, kZ, 0, kUp, 0, 100, 1004, 964, -1,
         "card jumps, 9,986: Z with the stick up pages 40 rows up, the cursor's row kept"},
        {1000, 2, 0, 0, 0, kUp, 0, 100, 1004, 1000, -1,
         "card jumps, 9,986: without Z the game's own page alone (4 rows)"},
        {1000, 2, 0, kZ, 0, kUp, 0, 100, 1000, 1000, -1,
         "card jumps, 9,986: Z held with no page made by the game adds nothing"},
        {1000, 2, 0, kZ, kRight, kRight, 100, 10, 1000, -1, 9985,
         "card jumps, 9,986: Z with the stick right goes to the last entry"},
        {3325, 3, 1, kZ, kLeft, kLeft, -100, 10, 3325, 0, 0, "card jumps, 9,986: Z with the stick left to the first"},
        {500, 1, 1, kZ, kRight | kDown, kRight, 60, -100, 500, 500, 1504,
         "card jumps, 9,986: a mostly vertical push does not count as sideways"},
        {500, 1, 1, 0, kRight, kRight, 100, 0, 500, -1, 1504,
         "card jumps, 9,986: the stick sideways without Z does nothing (the game's own grid ignores it)"},
    };
    auto run = [&](const Case& c) {
        set_cursor(c.first, c.row, c.column);
        card_jumps_stick_paging(c.held, c.pressed, c.repeat, c.x, c.y, c.before);
        const TeamState& st = team_state();
        r.check((c.want_first < 0 || st.list_top == c.want_first) && (c.want_entry < 0 || cursor() == c.want_entry) &&
                    st.list_row == (c.want_entry < 0 ? c.row : st.list_row),
                c.text);
    };
    set_grid(kRosterIds);
    for (const Case& c : retail) run(c);
    set_grid(9986);
    for (const Case& c : long_grid) run(c);
}

}  // namespace

int selftest_card_jumps() {
    SelftestReporter r;
    Saved saved;
    take(saved);
    card_jumps_reset();
    settings_set_int("input.card_jumps", 1);
    game_state().scene_cur = kSceneChallenge;
    TeamState& st = team_state();
    st = TeamState{};
    st.mode = kTeamMonsterList;
    st.readiness = kTeamReady;
    keys(r);
    numbers(r);
    quiet(r);
    stick_paging(r);
    put_back(saved);
    return r.failures();
}
