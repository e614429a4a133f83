// Group "versus": the session file, the team checks, the series rules, the game's
// random generator and state hash, the battle hooks and the win screen's
// sentences, without playing a battle. It puts back every game state it touches.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>
#include <initializer_list>

#include "platform/input/pad_status.h"
#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/settings/settings.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_free_camera.h"
#include "port/src/versus/versus_text.h"
#include "port/src/versus/versus_win_screen.h"

namespace {

// Calls the versus functions directly with short session texts and hand-made records, and compares
// the fields, messages and numbers that come back. The entry function runs the groups one after
// another on a single reporter, so a failure in one does not keep the next from running. The
// groups that write live game state (building the sides, the random generator, the hooks) copy it
// first and write it back before they return. The others work on records of their own, and the
// view checks are plain matrix arithmetic on a made-up camera.
constexpr const char* kTestSession =
    "# a test session\nversion = 1\nseed = 0xC0FFEE01\nformat = best_of 3\nlevels = cap 50\ngods = off\n"
    "fusions = off\ncards = 2\ndraw_replays = 1\nchanges = loser\narena = 3, 5,7\narena_order = rotate\n"
    "time = evening\nstalemate_cap = 40\nturn_time = 60\nat_end = title\n\n[player.1]\nname = Azmer\n"
    "controller = human\nteam = 1@30; 1@30+5+7, 8@30, 3@30\n[player.2]\nname = Torva\ncontroller = remote\n"
    "hide_menu = on\nteam = 2@25; 4@30, 5@20+9, 6@30\n";

constexpr int kMsgBytes = 300;
constexpr int kLastCheckedCard = 60;  // the map-use cards sit among the first item ids
constexpr int kCombinationResultsMax = 12;  // nine pair results, three triple results
constexpr uint32_t kRandCheckSeed = 1;
// The first two values of the sample generator in the C standard. From seed 1 the state becomes 1
// * 1103515245 + 12345 = 1103527590, and shifted right by 16 bits that is 16838.
constexpr int32_t kRandFirst = 16838;
constexpr int32_t kRandSecond = 5758;
constexpr float kMatrixTolerance = 1e-4f;
// Wider than the matrix tolerance: here entries are multiplied by coordinates of up to several
// hundred, and the rounding errors grow with them.
constexpr float kPointTolerance = 1e-2f;

bool contains(const char* text, const char* piece) { return std::strstr(text, piece) != nullptr; }

void session_file(SelftestReporter& report) {
    VersusSession s;
    char msg[kMsgBytes] = "";
    const bool parsed = versus_session_parse(kTestSession, &s, msg, sizeof msg);
    // Without a parsed session the checks below would compare fields that were never filled, so
    // the group stops here.
    if (!report.check(parsed, "versus: the test session file parses")) {
        report.detail("(%s)", msg);
        return;
    }
    const VersusRules& r = s.rules;
    // One line of the text can fill several fields: "cap 50" sets both levels and level, and "3,
    // 5,7" gives arena_count 3 with 5 at index 1, whatever the blanks. round_reset does not occur
    // in the text, so its 1 is the default.
    report.check(s.seed == 0xC0FFEE01u && r.format == static_cast<uint8_t>(VersusFormat::BestOf) && r.rounds == 3 &&
                     r.levels == static_cast<uint8_t>(VersusLevels::Cap) && r.level == 50 && r.cards == 2 &&
                     r.changes == 1 && r.arena_count == 3 && r.arenas[1] == 5 && r.time == 1 &&
                     r.stalemate_cap == 40 && r.turn_time == 60 && s.at_end == 1 && s.round_reset == 1,
                 "versus: the rules read back");
    const VersusPlayer& a = s.player[0];
    const VersusPlayer& b = s.player[1];
    // A team reads "marshal@level; monster@level+card+card, ...". So "1@30+5+7" is monster 1 at
    // level 30 with cards 5 and 7, and the unused third slot holds kVersusNoCard. The controllers
    // come back as 0 for human and 2 for remote.
    report.check(std::strcmp(a.name, "Azmer") == 0 && a.controller == 0 && a.team.marshal == 1 &&
                     a.team.marshal_level == 30 && a.team.monster[0].id == 1 && a.team.monster[0].cards[0] == 5 &&
                     a.team.monster[0].cards[1] == 7 && a.team.monster[0].cards[2] == kVersusNoCard &&
                     b.controller == 2 && b.hide_menu == 1 && b.team.monster[1].id == 5 &&
                     b.team.monster[1].level == 20 && b.team.monster[1].cards[0] == 9,
                 "versus: the players and teams read back");
    char text[kVersusSessionFileMax];
    VersusSession again;
    // The order of the terms matters: the text is parsed only if writing it succeeded, and the
    // records are compared only if parsing did. Comments and spacing of the first text may be
    // lost, since only the records have to be equal.
    report.check(versus_session_format(&s, text, sizeof text) > 0 &&
                     versus_session_parse(text, &again, msg, sizeof msg) && again == s,
                 "versus: the written session parses back to the same record");
    if (!report.check(versus_session_check(&s, msg, sizeof msg), "versus: the test session validates"))
        report.detail("(%s)", msg);
    struct Refused {
        const char* text;
        const char* piece;
        const char* check;
    };
    // Each text breaks one rule, and the message must contain the given piece, so a refusal for
    // another reason fails the check. The first case also pins the line number: the unknown key is
    // on the second line.
    const Refused refused[] = {
        {"seed = 1\nsize = 3\n", "line 2: unknown key 'size'", "versus: an unknown key is refused with its line"},
        {"format = best_of\n", "format", "versus: best_of needs its count"},
        {"[player.3]\n", "unknown section", "versus: only two players"},
        {"[player.1]\nteam = 1@30; 1@30, 8@30\n", "three monsters", "versus: a team has three monsters"},
        {"[player.1]\nteam = 1@30; 1@30+1+2+3+4, 8@30, 3@30\n", "monster 1", "versus: at most three cards in the text"},
        {"arena = 1,2,3,4,5,6,7,8,9\n", "arena", "versus: at most eight arenas"},
    };
    for (const Refused& c : refused) {
        VersusSession ignored;
        // Emptied for each case, so that the message of an earlier one cannot supply the expected
        // piece.
        msg[0] = '\0';
        const bool failed = !versus_session_parse(c.text, &ignored, msg, sizeof msg);
        if (!report.check(failed && contains(msg, c.piece), c.check)) report.detail("(%s)", msg);
    }
}

// True only if the text parses and the team obeys the rules. A false does not tell which of the
// two refused; the message does. The buffer must hold kMsgBytes, because that size is passed on
// and not the buffer's own.
bool team_passes(const VersusRules& rules, const char* team_text, char* msg) {
    VersusTeam team;
    return versus_team_parse(team_text, &team, msg, kMsgBytes) && versus_team_check(&rules, &team, msg, kMsgBytes);
}

void teams(SelftestReporter& report) {
    VersusSession defaults;
    versus_session_defaults(&defaults);
    // A working copy of the default rules. Each toggle below is put back before the next rule is
    // tried, so a refusal can be laid to the one rule under test.
    VersusRules rules = defaults.rules;
    char msg[kMsgBytes] = "";
    const char* good = "1@30; 1@30+5+7+9, 3@30, 4@30";
    if (!report.check(team_passes(rules, good, msg),
                      "versus: a team with a marshal, three monsters and three cards validates"))
        report.detail("(team '%s': %s)", good, msg);
    // 57 is 0x39, the first id above the last marshal 0x38.
    report.check(!team_passes(rules, "255@30; 1@30, 3@30, 4@30", msg) &&
                     !team_passes(rules, "57@30; 1@30, 3@30, 4@30", msg),
                 "versus: a team needs a marshal (0..0x38)");
    report.check(!team_passes(rules, "1@30; 1@30, 1@30, 3@30", msg), "versus: a monster is in a team once");
    // 0 and 100 are the first values outside the range on either side.
    report.check(!team_passes(rules, "1@30; 1@0, 3@30, 4@30", msg) && !team_passes(rules, "1@30; 1@100, 3@30, 4@30", msg),
                 "versus: levels are 1..99");
    // 177 is 0xB1.
    report.check(!team_passes(rules, "1@30; 177@30, 3@30, 4@30", msg) &&
                     !team_passes(rules, "1@30; 5000@30, 3@30, 4@30", msg),
                 "versus: model-only ids (0xB1) and undefined new ids are refused");
    // 161 is 0xA1, the first of the three Gods; the same id passes below once the toggle is on.
    report.check(!team_passes(rules, "1@30; 161@30, 3@30, 4@30", msg), "versus: the Gods are off by default (0xA1)");
    rules.gods = 1;
    if (!report.check(team_passes(rules, "1@30; 161@30, 162@30, 163@30", msg),
                      "versus: the Gods toggle lets 0xA1-0xA3 in"))
        report.detail("(team '1@30; 161@30, 162@30, 163@30': %s)", msg);
    rules.gods = 0;
    uint16_t results[kCombinationResultsMax + 1];
    // The buffer has room for one more than expected, so a thirteenth result would show up and not
    // be cut off unseen.
    const int count = versus_combination_results(results, kCombinationResultsMax + 1);
    if (!report.check(count == kCombinationResultsMax, "versus: the disc's combination tables give twelve results"))
        report.detail("(%d results)", count);
    // Starts false for an empty table; otherwise the loop would have nothing to test and the check
    // would pass.
    bool roster = count > 0;
    for (int i = 0; i < count; ++i) {
        const int id = results[i];
        roster = roster && (monster_flags[id] & kMonsterHasRoster) != 0 && monster_def_get(id) != nullptr &&
                 !versus_is_god(id);
    }
    report.check(roster, "versus: every combination result is a roster monster and no God");
    char fused[64] = "";
    if (count > 0)
        std::snprintf(fused, sizeof fused, "1@30; %d@30, %d@30, %d@30", results[0], results[0] == 0x2A ? 0x2B : 0x2A,
                      results[0] == 0x28 ? 0x29 : 0x28);
    report.check(count > 0 && !team_passes(rules, fused, msg), "versus: combination results are off by default");
    rules.fusions = 1;
    // The same team text as in the refusal above, so only the toggle can make the difference.
    if (!report.check(count > 0 && team_passes(rules, fused, msg), "versus: the fusion toggle lets them in"))
        report.detail("(team '%s': %s)", fused, msg);
    rules.fusions = defaults.rules.fusions;
    // With a limit of one, "1@30+5+7" carries two cards and is refused, while the same two cards
    // spread over two monsters pass.
    rules.cards = 1;
    report.check(!team_passes(rules, "1@30; 1@30+5+7, 3@30, 4@30", msg) &&
                     team_passes(rules, "1@30; 1@30+5, 3@30+7, 4@30", msg),
                 "versus: the card limit per monster");
    rules.cards = defaults.rules.cards;
    // Searches for the first card that cannot be used in battle, so no id is written down here. It
    // stays -1 if there is none, and the check then fails on map_card >= 0 before the team text
    // counts.
    int map_card = -1;
    for (int card = 0; card <= kLastCheckedCard && map_card < 0; ++card)
        if (!versus_card_can_battle(card)) map_card = card;
    char map_team[64];
    std::snprintf(map_team, sizeof map_team, "1@30; 1@30+%d, 3@30, 4@30", map_card);
    report.check(map_card >= 0 && !team_passes(rules, map_team, msg),
                 "versus: a map-use card (category 3, the --DUMMY-- entries) is refused");
    // Everything at 30 passes; then the marshal alone at 31 and one monster alone at 29 are
    // refused, which shows that both kinds are held to the level, above and below.
    rules.levels = static_cast<uint8_t>(VersusLevels::Fixed);
    rules.level = 30;
    report.check(team_passes(rules, "1@30; 1@30, 3@30, 4@30", msg) && !team_passes(rules, "1@31; 1@30, 3@30, 4@30", msg) &&
                     !team_passes(rules, "1@30; 1@30, 3@29, 4@30", msg),
                 "versus: fixed levels apply to the monsters and the marshal");
    // The level is still 30 from the check before, so the cap is 30: levels 1 and 5 pass and 31
    // does not.
    rules.levels = static_cast<uint8_t>(VersusLevels::Cap);
    report.check(team_passes(rules, "1@30; 1@5, 3@1, 4@30", msg) && !team_passes(rules, "1@30; 1@31, 3@30, 4@30", msg),
                 "versus: the level cap");
    rules.levels = defaults.rules.levels;
    rules.level = defaults.rules.level;
    // The last change to this copy of the rules, so it is not put back.
    rules.arenas[0] = 60;
    report.check(!versus_rules_check(&rules, msg, kMsgBytes), "versus: an arena that does not exist is refused");
}

VersusRules series_rules(VersusFormat format, int rounds, int draw_replays, int changes) {
    // The fields not set below stay zero, so a case depends only on the four values passed in.
    VersusRules r{};
    r.format = static_cast<uint8_t>(format);
    r.rounds = static_cast<uint8_t>(rounds);
    r.draw_replays = static_cast<uint8_t>(draw_replays);
    r.changes = static_cast<uint8_t>(changes);
    return r;
}

// Adds a round of which only the winner is known: 0, 1 or kVersusDraw. Whether the round counts is
// left to the series code, which the checks read back from s.results.
void add(const VersusRules& r, VersusSeries* s, uint8_t winner) {
    VersusRoundResult result{};
    result.winner = winner;
    versus_series_add_round(&r, s, &result);
}

void series(SelftestReporter& report) {
    // One record serves all cases, so each case must call versus_series_init first or the wins of
    // the one before would carry over.
    static VersusSeries s;  // large: kept out of the stack
    constexpr auto kWon = static_cast<uint8_t>(VersusSeriesState::Won);
    constexpr auto kRunning = static_cast<uint8_t>(VersusSeriesState::Running);
    VersusRules r = series_rules(VersusFormat::Single, 1, 1, 0);
    versus_series_init(&s);
    add(r, &s, 0);
    report.check(s.state == kWon && s.winner == 0 && s.wins[0] == 1, "versus: a single round decides the series");
    r = series_rules(VersusFormat::BestOf, 3, 1, 0);
    versus_series_init(&s);
    add(r, &s, 0);
    // changes is 0 in these rules, so both players may change their team after a counted round.
    report.check(s.state == kRunning && versus_may_change(&s, &r, 0) && versus_may_change(&s, &r, 1),
                 "versus: best of 3 goes on after 1-0");
    add(r, &s, 0);
    report.check(s.state == kWon && s.winner == 0, "versus: best of 3 is won 2-0");
    versus_series_init(&s);
    add(r, &s, 0);
    add(r, &s, kVersusDraw);
    // With one replay allowed, the first draw is stored as a round that does not count: counted
    // stays at 1 after two rounds. Neither side may change its team until the replay is played.
    report.check(s.counted == 1 && s.results[1].counts == 0 && !versus_may_change(&s, &r, 0) &&
                     !versus_may_change(&s, &r, 1),
                 "versus: a draw is played again with the same teams (R4)");
    add(r, &s, kVersusDraw);
    // The replay was drawn too and no other is allowed, so this one counts, as a win for nobody:
    // counted goes from 1 to 2.
    report.check(s.draws_for_nobody == 1 && s.counted == 2, "versus: the second draw counts for nobody (R4)");
    add(r, &s, 1);
    // One win each and one draw for nobody make three counted rounds, the full length of best of
    // 3, with no leader.
    report.check(s.state == static_cast<uint8_t>(VersusSeriesState::Drawn) && s.counted == 3,
                 "versus: best of 3 at 1-1 after three counted rounds is drawn");
    r = series_rules(VersusFormat::BestOf, 3, 0, 0);
    versus_series_init(&s);
    add(r, &s, kVersusDraw);
    report.check(s.draws_for_nobody == 1 && s.counted == 1, "versus: draw_replays 0 counts a draw for nobody at once");
    // Here changes is 1, the value that "changes = loser" gives in a session file.
    r = series_rules(VersusFormat::FirstTo, 2, 1, 1);
    versus_series_init(&s);
    add(r, &s, 0);
    report.check(!versus_may_change(&s, &r, 0) && versus_may_change(&s, &r, 1),
                 "versus: changes = loser lets only the loser change (R10)");
    add(r, &s, 1);
    add(r, &s, 0);
    report.check(s.state == kWon && s.winner == 0 && s.wins[0] == 2 && s.wins[1] == 1, "versus: first to 2 is won 2-1");
    versus_series_init(&s);
    // Player 0 gives up in a series without any round, so the win goes to player 1 with no wins on
    // either side.
    versus_series_forfeit(&s, 0);
    report.check(s.state == static_cast<uint8_t>(VersusSeriesState::Forfeited) && s.forfeiter == 0 && s.winner == 1 &&
                     !versus_may_change(&s, &r, 0) && !versus_may_change(&s, &r, 1),
                 "versus: a forfeit ends the series for the other player");
    VersusSession session;
    versus_session_defaults(&session);
    session.rules.arena_count = 3;
    session.rules.arenas[0] = 3;
    session.rules.arenas[1] = 5;
    session.rules.arenas[2] = 7;
    // Rounds count from 0 here: 4 modulo 3 arenas is 1, and arenas[1] is 5.
    report.check(versus_arena_for_round(&session, 4) == 5, "versus: the arena rotation follows the counted rounds");
    // Each comparison sets one of the four inputs to 0 and expects another result; the last
    // repeats the same inputs and expects the same one.
    const uint32_t base = versus_mix(1, 2, 3, 4);
    report.check(base != versus_mix(0, 2, 3, 4) && base != versus_mix(1, 0, 3, 4) && base != versus_mix(1, 2, 0, 4) &&
                     base != versus_mix(1, 2, 3, 0) && base == versus_mix(1, 2, 3, 4),
                 "versus: the seed derivation is a function of all four inputs");
}

// Both sides have monster 1 at level 30 first and monster 3 at level 50 third, so their stats can
// be compared across the sides. The second monsters and the marshals differ.
constexpr const char* kBuildSession =
    "seed = 0x5EED\n[player.1]\nteam = 1@30; 1@30+5, 2@40, 3@50\n[player.2]\nteam = 2@30; 1@30+5, 4@40, 3@50\n";
// The part of the save context that building a side writes.
constexpr size_t kBuildBytes = 482456;

// The rolled roster records (the unit's stats add the marshal's bonuses, which differ by side).
struct BuiltStats {
    // Copies, not pointers: the next build overwrites the roster, and the first build's values are
    // still needed for comparison.
    RosterEntry side0_first, side1_second, side1_first, side0_third, side1_third;
};

// Compares only the rolled values. Comparing the whole record could also trip over fields that
// have nothing to do with the rolls.
bool same_stats(const RosterEntry& a, const RosterEntry& b) {
    return a.hp == b.hp && a.attack == b.attack && a.defence == b.defence && a.initiative == b.initiative &&
           std::memcmp(a.aff, b.aff, sizeof a.aff) == 0;
}

// Builds both sides from one seed and copies out the records to compare. On false, out is left as
// it was, so callers test the result before they use it.
bool build(const VersusSession& s, uint32_t seed, BuiltStats* out) {
    // The third argument is the unit number; unit_get below asks for the same pair, unit 0 on side
    // 0 and unit 1 on side 1.
    versus_build_side(0, &s.player[0].team, 0, seed);
    versus_build_side(1, &s.player[1].team, 1, seed);
    const BattleUnit* a = unit_get(0, 0);
    const BattleUnit* b = unit_get(1, 1);
    if (a == nullptr || b == nullptr) return false;
    // All roster pointers are tested first, because the copy below follows them.
    for (const BattleUnit* unit : {a, b})
        for (const BattleUnitMonster& m : unit->monster)
            if (m.roster == nullptr) return false;
    *out = {*a->monster[0].roster, *b->monster[1].roster, *b->monster[0].roster, *a->monster[2].roster,
            *b->monster[2].roster};
    return true;
}

void build_sides(SelftestReporter& report) {
    VersusSession s;
    char msg[kMsgBytes] = "";
    // Reported under the same name as the check it stands in for. Nothing has been saved or
    // written yet, so returning here leaves the game as it was.
    if (!versus_session_parse(kBuildSession, &s, msg, sizeof msg)) {
        report.check(false, "versus: the build gives the teams their ids, levels, cards with uses and full HP");
        report.detail("(%s)", msg);
        return;
    }
    // The smaller of the two sizes, so the copy never runs past the end of the context.
    const size_t size = std::min(sizeof(SaveCtx), kBuildBytes);
    std::vector<uint8_t> kept(reinterpret_cast<const uint8_t*>(&save_ctx()),
                              reinterpret_cast<const uint8_t*>(&save_ctx()) + size);
    // The generator's state and the units of the two sides are saved apart from the bytes above.
    const uint32_t kept_random = *SBL_RandStatePtr();
    const int32_t kept_units[2] = {battle_side_unit(0), battle_side_unit(1)};
    BuiltStats first{}, again{}, other{};
    const bool built = build(s, s.seed, &first);
    const BattleUnit* a = unit_get(0, 0);
    const BattleUnit* b = unit_get(1, 1);
    // built comes first: after a failed build the unit pointers may be null and must not be
    // followed. Full HP is tested as hp_now equal to hp, since the amount itself depends on the
    // rolls.
    const bool teams = built && a->monster[0].id == 1 && a->monster[0].stats.level == 30 &&
                       a->monster[0].stats.card[0].skill == 5 && a->monster[0].stats.card[0].uses > 0 &&
                       a->monster[0].stats.hp_now == a->monster[0].stats.hp && b->monster[1].id == 4 &&
                       b->monster[1].stats.level == 40 && b->monster[1].stats.hp_now == b->monster[1].stats.hp;
    report.check(teams, "versus: the build gives the teams their ids, levels, cards with uses and full HP");
    // The marshals and the side numbers differ, so equal records show that the roll depends on
    // neither.
    report.check(built && same_stats(first.side0_first, first.side1_first) &&
                     same_stats(first.side0_third, first.side1_third),
                 "versus: a monster at a level rolls the same stats on both sides");
    report.check(build(s, s.seed, &again) && same_stats(first.side0_first, again.side0_first) &&
                     same_stats(first.side1_second, again.side1_second),
                 "versus: building again from the seed gives the same stats");
    // Flipping the lowest bit makes 0x5EED into 0x5EEC. One differing monster is enough, because a
    // single one could roll the same stats by chance.
    report.check(build(s, s.seed ^ 1, &other) &&
                     (!same_stats(first.side0_first, other.side0_first) ||
                      !same_stats(first.side1_second, other.side1_second)),
                 "versus: another seed rolls other stats");
    // Runs whether or not the builds succeeded, since a failed build may also have written part of
    // a side.
    std::memcpy(&save_ctx(), kept.data(), kept.size());
    *SBL_RandStatePtr() = kept_random;
    for (int side = 0; side < 2; ++side) battle_side_set_unit(side, kept_units[side]);
}

void random_and_hash(SelftestReporter& report) {
    // The seed is taken before game_srand and put back before the hash below, so the check values
    // do not reach the game's own sequence.
    const uint32_t kept = rand_get_seed();
    game_srand(kRandCheckSeed);
    const int32_t first = game_rand();
    const int32_t second = game_rand();
    rand_set_seed(kept);
    report.check(first == kRandFirst && second == kRandSecond,
                 "versus: rand() is MSL's generator (16838, 5758 from seed 1, as on the console)");
    VsStateSnapshot snap{};
    vs_state_snapshot(&snap);
    // Taken right after the snapshot. Nothing in between may draw a random number, because the
    // snapshot carries both random states and its hash must equal this one.
    const uint64_t a = vs_state_hash();
    report.check(a == vs_state_hash() && a == snap.hash && snap.sbl_rand_state == *SBL_RandStatePtr() &&
                     snap.rand_seed == rand_get_seed(),
                 "versus: the state hash is stable and carries both random states");
}

void hooks(SelftestReporter& report) {
    VersusDriver& d = versus_driver();
    // A copy of the whole driver record, because the checks write several of its fields through
    // the reference.
    const VersusDriver kept_driver = d;
    BattleState& b = battle_state();
    const BattleMenuBackHook kept_slot = b.menu_back_hook;
    d.state = VersusState::None;
    versus_install_hooks(0);
    const bool empty = b.menu_back_hook == nullptr;
    versus_install_hooks(1);
    // The hook is in place but no session runs, so it must leave phase 8 to the game, although the
    // same phase answers 1 once a round is running.
    const bool outside = b.menu_back_hook(1, 8) == 0;
    d.state = VersusState::RoundRunning;
    d.forfeit = 2;
    d.back_lines = kMsgBytes;  // no log lines from the checks below
    bool yes = true;
    // The results are gathered into one flag, so a failure does not say which phase was wrong.
    for (int phase : {8, 0x13, 0x14, 0x15, 0x16, 0x7D, 0x7E}) yes = yes && b.menu_back_hook(1, phase) == 1;
    report.check(yes, "versus: the menu-back hook answers B in the sub-menus 8, 0x13-0x16, 0x7D and 0x7E");
    bool no = true;
    // Includes the neighbours of the phases above: 18 is 0x12, just below 0x13, then 0x17 just
    // above 0x16, and 0x7F just above 0x7E. An answer for too wide a range would show here.
    for (int phase : {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 16, 17, 18, 0x17, 0x7F, 0x80})
        no = no && b.menu_back_hook(1, phase) == 0;
    report.check(no, "versus: never in the command menu (5: B is Wait), the computer's phases or the action and "
                     "result phases");
    // The order matters: removing the hooks clears the slot, so the hook that was there before
    // goes back last.
    d = kept_driver;
    versus_install_hooks(0);
    b.menu_back_hook = kept_slot;
    // Both values were read before the clean-up above and are only reported now.
    report.check(empty && outside,
                 "versus: outside a session the menu-back hook is not installed and answers 0");
    report.check(std::strcmp(versus_forfeit_reason_text(0), "left") == 0 &&
                     std::strcmp(versus_forfeit_reason_text(1), "was not responding") == 0 &&
                     std::strcmp(versus_forfeit_reason_text(2), "lost the connection") == 0,
                 "versus: the forfeit's wording: left, was not responding, lost the connection");
}

void win_screen(SelftestReporter& report) {
    static VersusWinScreen w;  // large: kept out of the stack
    // Everything not set below is zero, so no forfeit or other ending is recorded and the text has
    // to name the ordinary one.
    std::memset(&w, 0, sizeof w);
    w.round = 2;
    std::snprintf(w.name[0], sizeof w.name[0], "Alice");
    std::snprintf(w.name[1], sizeof w.name[1], "Bob");
    versus_series_init(&w.series);
    // Set after versus_series_init, which would clear them again.
    w.series.wins[0] = w.series.wins[1] = 1;
    w.rules.format = static_cast<uint8_t>(VersusFormat::BestOf);
    w.rules.rounds = 3;
    w.result.winner = 1;
    w.result.counts = 1;
    char a[128], b[128], c[128];
    versus_round_texts(&w, a, sizeof a, b, sizeof b, c, sizeof c);
    // The winner is 1, Bob, so the second line has to speak of the other player's monsters. The
    // standing 1 - 1 comes from the series record and not from the round's result.
    report.check(std::strcmp(a, "Round 2: Bob wins") == 0 && std::strcmp(b, "Alice's monsters are all down") == 0 &&
                     std::strcmp(c, "Alice 1 - 1 Bob, best of 3") == 0,
                 "versus view: the win screen names the winner, how the round ended and the series standing");
}

bool near_identity(const VsMtx m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(m[r][c] - (r == c ? 1.0f : 0.0f)) > kMatrixTolerance) return false;
    return true;
}

// A camera at (0, 150, 400) looking at the arena's centre.
void arena_camera(VsMtx v) {
    // The square root of 22500 + 160000 is about 427.2, the distance of the camera from the
    // centre.
    const float len = std::sqrt(150.0f * 150.0f + 400.0f * 400.0f);
    const float back[3] = {0, 150 / len, 400 / len};
    // The back vector turned by a right angle in the y-z plane: (0, 0.351, 0.936) becomes (0,
    // 0.936, -0.351). The three rows are therefore of unit length and at right angles, which the
    // inverse in view() relies on.
    const float up[3] = {0, back[2], -back[1]};
    const float rows[3][3] = {{1, 0, 0}, {up[0], up[1], up[2]}, {back[0], back[1], back[2]}};
    const float eye[3] = {0, 150, 400};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) v[r][c] = rows[r][c];
        // Chosen so that the camera's own place lands on the origin. For the back row it is
        // -(0.351 * 150 + 0.936 * 400) = -427.2, so the arena's centre lies 427.2 in front, along
        // negative z.
        v[r][3] = -(rows[r][0] * eye[0] + rows[r][1] * eye[1] + rows[r][2] * eye[2]);
    }
}

void defaults(SelftestReporter& report) {
    // If a versus battle is running, the parts that hold only outside one are left out of both
    // checks.
    const bool outside = !versus_active();
    report.check(settings_get_int("versus.bottom_side") == 1 && settings_get_int("versus.mirror") == 1 &&
                     (!outside || (!vsview_bottom_side() && !vsview_turned() && !vsview_win_shown())),
                 "versus view: my side at the bottom and the turned arena on by default (the guest's); nothing shown "
                 "outside a session");
    PadStatus pad{};
    pad.buttons = 0x0010 | 0x0040;
    pad.cstick_x = 90;
    pad.trigger_l = 200;
    // Left out during a versus battle, where the filter may take the pad for itself; the values
    // set above then stand and the comparison below still holds.
    if (outside) vscam_pad_filter(&pad);
    report.check(settings_get_int("versus.free_camera") == 1 && pad.buttons == 0x0050 && pad.cstick_x == 90 &&
                     pad.trigger_l == 200 && (!outside || !vscam_moved()),
                 "versus free camera: on by default; outside a versus battle the pad goes to the game as it is and "
                 "the view is the game's");
}

void view(SelftestReporter& report) {
    VsMtx v, t, tt, drawn;
    arena_camera(v);
    vsview_half_turn(v, t);
    // Two half turns make a full one, so the product must be the identity.
    vsview_concat(t, t, tt);
    report.check(near_identity(tt), "versus view: the half turn's view matrix is its own inverse");
    // t stands on the left, so a point goes through the camera first and is turned afterwards.
    vsview_concat(t, v, drawn);
    // The opposite number has x and z negated and the same height: half a turn about the vertical
    // line through the arena's centre.
    const float monster[3] = {40, 5, -70}, opposite[3] = {-40, 5, 70};
    bool mirrored = true;
    for (int r = 0; r < 3; ++r) {
        const float a = drawn[r][0] * monster[0] + drawn[r][1] * monster[1] + drawn[r][2] * monster[2] + drawn[r][3];
        // The opposite point goes through the camera as it was. Equal results on all three rows
        // mean both points fall on the same spot of the picture at the same depth.
        const float b = v[r][0] * opposite[0] + v[r][1] * opposite[1] + v[r][2] * opposite[2] + v[r][3];
        mirrored = mirrored && std::fabs(a - b) < kPointTolerance;
    }
    report.check(mirrored, "versus view: the turned view shows each monster where its opposite number stands (the "
                           "sides mirrored through the centre)");
    const VsMtx screen = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}};
    const VsMtx identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // Differs from the screen matrix only by a shift of 3 in x, so a test that looked at the
    // rotation alone would wrongly accept it.
    const VsMtx moved_screen = {{1, 0, 0, 3}, {0, -1, 0, 0}, {0, 0, -1, 0}};
    report.check(vsview_is_screen_space(screen) && !vsview_is_screen_space(identity) && !vsview_is_screen_space(v) &&
                     !vsview_is_screen_space(moved_screen),
                 "versus view: the screen-space prims' matrix is not turned (a monster's entry draws the arena back "
                 "with it), the camera's is");
    struct Swap {
        uint16_t buttons;
        int8_t x;
        uint16_t want_buttons;
        int8_t want_x;
        int counted;
    };
    // The two lowest bits change places: 0x0101 becomes 0x0102 and 0x000A becomes 0x0009, with the
    // other bits kept. A stick at -128 has to give 127, because 128 does not fit into int8_t. The
    // last case holds neither direction, so nothing changes and the call returns 0.
    const Swap swaps[] = {{0x0101, -128, 0x0102, 127, 1}, {0x000A, 50, 0x0009, -50, 1}, {0x0004, 0, 0x0004, 0, 0}};
    bool swapped = true;
    for (const Swap& c : swaps) {
        PadStatus pad{};
        pad.buttons = c.buttons;
        pad.stick_x = c.x;
        pad.cstick_x = 20;
        const int counted = vsview_swap_pad(&pad);
        swapped = swapped && pad.buttons == c.want_buttons && pad.stick_x == c.want_x && pad.cstick_x == 20 &&
                  counted == c.counted;
    }
    report.check(swapped, "versus view: the swap exchanges the D-pad's left and right and the stick's x, nothing else");
    // Not the same set as the menu-back hook's: 0x7D and 0x7E answer B there, but left and right
    // are not swapped in them.
    report.check(vsview_swap_phase(5) && vsview_swap_phase(8) && vsview_swap_phase(0x16) && !vsview_swap_phase(9) &&
                     !vsview_swap_phase(0x7D) && !vsview_swap_phase(0x7E) && !vsview_swap_phase(26),
                 "versus view: left and right are swapped in the camera grid and the target choice, not in the "
                 "information tiles");
    VsMtx orbit;
    // The last two arguments may be null when the caller does not need the tilt or the distance.
    vscam_build_orbit(v, {.d0 = 400, .centre = {}, .radius = 0, .yaw = 0, .tilt = 0, .zoom = 0}, orbit, nullptr,
                      nullptr);
    report.check(near_identity(orbit) && !vscam_moved(),
                 "versus free camera: at rest the orbit is nothing (the game's own view)");
    float distance = 0;
    vscam_build_orbit(v, {.d0 = 400, .centre = {}, .radius = 0, .yaw = 1.1f, .tilt = 0.3f, .zoom = 0.4f}, orbit,
                      nullptr, &distance);
    VsMtx inverse, product;
    // For a rotation and a shift, the inverse is the transposed rotation with the shift turned
    // back and negated. Had the orbit scaled or sheared the picture, the product below would miss
    // the identity, so the zoom must act as a move of the camera.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) inverse[r][c] = orbit[c][r];
        inverse[r][3] = -(orbit[0][r] * orbit[0][3] + orbit[1][r] * orbit[1][3] + orbit[2][r] * orbit[2][3]);
    }
    vsview_concat(inverse, orbit, product);
    // The interest lies d0 = 400 in front of the camera, at (0, 0, -400) in view space. Its x and
    // y must stay 0 after the orbit; its depth is not tested, since the zoom changes that.
    const float pivot_x = orbit[0][2] * -400 + orbit[0][3], pivot_y = orbit[1][2] * -400 + orbit[1][3];
    report.check(near_identity(product) && std::fabs(pivot_x) < kPointTolerance && std::fabs(pivot_y) < kPointTolerance,
                 "versus free camera: the orbit is rigid (its inverse undoes it) and keeps the game's interest at the "
                 "picture's centre");
    float tilt_up = 0, tilt_down = 0;
    // A tilt of 5 in either direction is far beyond the limits, so the tilt handed back is the one
    // that was really applied.
    vscam_build_orbit(v, {.d0 = 400, .centre = {}, .radius = 0, .yaw = 0, .tilt = 5, .zoom = 0}, orbit, &tilt_up,
                      nullptr);
    vscam_build_orbit(v, {.d0 = 400, .centre = {}, .radius = 0, .yaw = 0, .tilt = -5, .zoom = 0}, orbit, &tilt_down,
                      nullptr);
    // The y part of the back row is the sine of the camera's height angle: 0.351 gives about 20.6
    // degrees. The tilts applied should then be about 59.4 degrees up and 15.6 down, which end at
    // 80 and 5.
    const float elevation = std::asin(v[2][1]);
    const float deg = 57.29578f;
    report.check(std::fabs((elevation + tilt_up) * deg - 80) < 0.01f && std::fabs((elevation + tilt_down) * deg - 5) < 0.01f,
                 "versus free camera: the camera stays 5 to 80 degrees above the interest whatever the tilt (never "
                 "under the floor)");
    // The region's centre is placed on the interest itself, 400 in front, so its radius of 450 is
    // directly the greatest distance the camera may have from it.
    vscam_build_orbit(v, {.d0 = 400, .centre = {0, 0, -400}, .radius = 450, .yaw = 0.5f, .tilt = 0, .zoom = 0.69f},
                      orbit, nullptr, &distance);
    report.check(distance <= 450 + kPointTolerance,
                 "versus free camera: the camera stays inside the arena's camera region (or the game camera's own "
                 "distance)");
}

}  // namespace

// Returns the number of failed checks, 0 when all passed. random_and_hash comes after build_sides
// and so also works on the state that group has put back.
int selftest_versus() {
    SelftestReporter report;
    session_file(report);
    teams(report);
    series(report);
    build_sides(report);
    random_and_hash(report);
    hooks(report);
    win_screen(report);
    view(report);
    defaults(report);
    return report.failures();
}
