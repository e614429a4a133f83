/*
 * Prepares a versus session for play: it fills in defaults, checks rules and teams, picks each
 * round's arena and writes a team into the save context as a battle side. The checks nest, the
 * session check calling the rules check and then the team check for each player, and the first
 * failure stops them with its sentence passed up. Building a side checks nothing again, so it
 * relies on a team that has passed. Random choices go through one mixing function keyed by the
 * session seed, which makes them repeatable. The records belong to the caller; the lasting effects
 * are on the save context and the game's random state.
 */
#include "port/src/versus/versus_model.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/dvd/dvd_main_dol.h"
#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/gamedata/dol_image.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"

namespace {

// The range is inclusive at both ends: ids 161, 162 and 163.
constexpr int kGodFirst = 161;
constexpr int kGodLast = 163;
constexpr int kMaxMonsterId = 9999;
constexpr int kMaxCombinationResults = 12;
constexpr uint8_t kMapUseCategory = 3;
constexpr int kTeamSlots = 10;
constexpr int kNotDeployed = 8;
constexpr uint32_t kPairTable = 0x8017A6C4;  // nine entries (a, b, result)
constexpr size_t kPairTableBytes = 27;
constexpr uint32_t kTripleTable = 0x8017A6E0;  // three entries (a, b, c, result)
constexpr size_t kTripleTableBytes = 12;
constexpr uint16_t kMaxUsesShift = 13;


}  // namespace

// Always answers 0, so a check can report and fail in a single return statement. A sentence longer
// than the buffer is cut short and still terminated.
int versus_refuse(char* msg, int size, const char* format, ...) {
    if (msg == nullptr || size <= 0) return 0;
    va_list args;
    va_start(args, format);
    std::vsnprintf(msg, static_cast<size_t>(size), format, args);
    va_end(args);
    return 0;
}

// Zero would be a real id for a marshal, monster or card, so the empty markers are written over
// the cleared bytes. The byte-wise fill of the cards works because a card is one byte wide.
void versus_team_clear(VersusTeam* team) {
    std::memset(team, 0, sizeof *team);
    team->marshal = kVersusNoMarshal;
    for (VersusMonster& m : team->monster) {
        m.id = kVersusNoMonster;
        std::memset(m.cards, kVersusNoCard, sizeof m.cards);
    }
}

// Leaves both teams empty, so a fresh session does not pass versus_session_check until teams are
// filled in. Fields not set here stay 0, which means gods, fusions and the turn time are off.
void versus_session_defaults(VersusSession* s) {
    // Clearing also zeroes the name bytes behind the terminator, which the comparison below looks
    // at.
    std::memset(s, 0, sizeof *s);
    s->seed = 0x01234567;
    VersusRules& r = s->rules;
    r.format = static_cast<uint8_t>(VersusFormat::Single);
    r.rounds = 1;
    r.levels = static_cast<uint8_t>(VersusLevels::Any);
    r.level = kVersusMaxLevel;
    r.cards = 3;
    r.draw_replays = 1;
    r.arena_count = 1;
    r.arenas[0] = 3;
    r.stalemate_cap = 30;
    for (int p = 0; p < 2; ++p) {
        std::snprintf(s->player[p].name, kVersusNameBytes, "Player %d", p + 1);
        s->player[p].controller = static_cast<uint8_t>(VersusController::Computer);
        versus_team_clear(&s->player[p].team);
    }
    s->round_reset = 1;
}

// Compares field by field, because the session record ends in padding whose bytes mean nothing.
// The name is compared over all its 24 bytes and the arenas over all 8 entries, so leftovers
// behind a terminator or beyond arena_count make two sessions unequal. The order of monsters and
// cards counts as well. A field added to a record must be added here, or a change to it goes
// unnoticed.
bool operator==(const VersusSession& a, const VersusSession& b) {
    const auto same_rules = [](const VersusRules& x, const VersusRules& y) {
        return x.format == y.format && x.rounds == y.rounds && x.levels == y.levels && x.level == y.level &&
               x.gods == y.gods && x.fusions == y.fusions && x.cards == y.cards && x.draw_replays == y.draw_replays &&
               x.changes == y.changes && x.arena_order == y.arena_order && x.arena_count == y.arena_count &&
               x.time == y.time && std::memcmp(x.arenas, y.arenas, sizeof x.arenas) == 0 &&
               x.stalemate_cap == y.stalemate_cap && x.turn_time == y.turn_time;
    };
    const auto same_team = [](const VersusTeam& x, const VersusTeam& y) {
        if (x.marshal != y.marshal || x.marshal_level != y.marshal_level) return false;
        for (int i = 0; i < 3; ++i)
            if (x.monster[i].id != y.monster[i].id || x.monster[i].level != y.monster[i].level ||
                std::memcmp(x.monster[i].cards, y.monster[i].cards, 3) != 0)
                return false;
        return true;
    };
    for (int p = 0; p < 2; ++p) {
        const VersusPlayer& x = a.player[p];
        const VersusPlayer& y = b.player[p];
        if (std::memcmp(x.name, y.name, kVersusNameBytes) != 0 || x.controller != y.controller ||
            x.hide_menu != y.hide_menu || !same_team(x.team, y.team))
            return false;
    }
    return a.seed == b.seed && same_rules(a.rules, b.rules) && a.at_end == b.at_end &&
           a.round_reset == b.round_reset && a.test_same_seed == b.test_same_seed;
}

int versus_rules_check(const VersusRules* r, char* msg, int size) {
    if (r->format > 2) return versus_refuse(msg, size, "unknown format %d", r->format);
    if (r->rounds == 0 || r->rounds > kVersusMaxRounds ||
        (r->format == static_cast<uint8_t>(VersusFormat::Single) && r->rounds != 1))
        return versus_refuse(msg, size, "format: %d rounds (1..%d; single is 1)", r->rounds, kVersusMaxRounds);
    if (r->level == 0 || r->level > kVersusMaxLevel || r->levels > 2)
        return versus_refuse(msg, size, "levels: %d is not 1..%d", r->level, kVersusMaxLevel);
    if (r->cards > 3) return versus_refuse(msg, size, "cards: %d (0..3 per monster)", r->cards);
    if (r->draw_replays > 9) return versus_refuse(msg, size, "draw_replays: %d (0..9)", r->draw_replays);
    if (r->changes > 2 || r->arena_order > 1) return versus_refuse(msg, size, "changes or arena_order out of range");
    if (r->time > 2) return versus_refuse(msg, size, "time: %d (0 day, 1 evening, 2 night)", r->time);
    if (r->stalemate_cap > kVersusMaxStalemateCap)
        return versus_refuse(msg, size, "stalemate_cap: %d (0 = off, 1..255 queue rounds)", r->stalemate_cap);
    if (r->turn_time > kVersusMaxTurnTime)
        return versus_refuse(msg, size, "turn_time: %d (0 = off, 1..600 seconds)", r->turn_time);
    // Has to come before the loop below, which trusts arena_count to stay within the array of 8.
    if (r->arena_count == 0 || r->arena_count > kVersusMaxArenas)
        return versus_refuse(msg, size, "arena: %d entries (1..%d)", r->arena_count, kVersusMaxArenas);
    // Whether each arena can hold a battle is the arena table's (and its mods') to say.
    for (int i = 0; i < r->arena_count; ++i) {
        char reason[kArenaReasonBytes] = "";
        if (!arena_can_hold_battle(r->arenas[i], reason, sizeof reason))
            return versus_refuse(msg, size, "arena %d cannot hold a battle: %s", r->arenas[i], reason);
    }
    return 1;
}

// Under a cap of 50, level 50 passes and 51 is refused; under a fixed 50, 49 is refused too. With
// any other levels value only the range 1..99 counts.
int versus_level_check(const VersusRules* r, int level, const char* label, char* msg, int size) {
    if (level < 1 || level > kVersusMaxLevel)
        return versus_refuse(msg, size, "%s: level %d is not 1..%d", label, level, kVersusMaxLevel);
    if (r->levels == static_cast<uint8_t>(VersusLevels::Cap) && level > r->level)
        return versus_refuse(msg, size, "%s: level %d is above the cap %d", label, level, r->level);
    if (r->levels == static_cast<uint8_t>(VersusLevels::Fixed) && level != r->level)
        return versus_refuse(msg, size, "%s: level %d, the rules fix every level at %d", label, level, r->level);
    return 1;
}

int versus_team_check(const VersusRules* r, const VersusTeam* t, char* msg, int size) {
    if (t->marshal > kVersusMaxMarshal || marshal_def_get(t->marshal) == nullptr)
        return versus_refuse(msg, size, "a team needs a marshal (0..%d), not %d", kVersusMaxMarshal, t->marshal);
    if (!versus_level_check(r, t->marshal_level, "the marshal", msg, size)) return 0;
    for (int i = 0; i < 3; ++i) {
        const VersusMonster& m = t->monster[i];
        char label[40];
        std::snprintf(label, sizeof label, "monster %d (id %d)", i + 1, m.id);
        // The id bound comes first because the id indexes monster_flags. It also catches an empty
        // slot, whose marker 0xFFFF lies above 9999, so a team needs all three monsters.
        if (m.id > kMaxMonsterId || (monster_flags[m.id] & kMonsterHasRoster) == 0 || monster_def_get(m.id) == nullptr)
            return versus_refuse(msg, size, "%s: no such monster", label);
        for (int j = 0; j < i; ++j)
            if (t->monster[j].id == m.id)
                return versus_refuse(msg, size, "%s: a monster can be in a team once (the roster is per id)", label);
        if (!r->gods && versus_is_god(m.id)) return versus_refuse(msg, size, "%s: the Ashen Gods are off in these rules", label);
        if (!r->fusions && versus_is_combination_result(m.id))
            return versus_refuse(msg, size, "%s: combination results are off in these rules", label);
        if (!versus_level_check(r, m.level, label, msg, size)) return 0;
        // Counts filled places, not positions: with a limit of 1, a lone card in the third place
        // passes. The same card twice is not refused and counts twice.
        int filled = 0;
        for (uint8_t card : m.cards) {
            if (card == kVersusNoCard) continue;
            if (!versus_card_can_battle(card))
                return versus_refuse(msg, size, "%s: card %d cannot be carried into a battle", label, card);
            ++filled;
        }
        if (filled > r->cards) return versus_refuse(msg, size, "%s: %d cards, the rules allow %d", label, filled, r->cards);
    }
    return 1;
}

int versus_session_check(const VersusSession* s, char* msg, int size) {
    // The rules go first because the team checks judge by them.
    if (!versus_rules_check(&s->rules, msg, size)) return 0;
    for (int p = 0; p < 2; ++p) {
        if (s->player[p].controller > 2) return versus_refuse(msg, size, "player %d: unknown controller", p + 1);
        // The team's sentence is built in its own buffer so that the player number can be put in
        // front of it.
        char why[200];
        if (!versus_team_check(&s->rules, &s->player[p].team, why, sizeof why))
            return versus_refuse(msg, size, "player %d: %s", p + 1, why);
    }
    if (s->at_end > 2) return versus_refuse(msg, size, "at_end out of range");
    return 1;
}

int versus_card_can_battle(int id) {
    const SkillDef* skill = skill_def_get(id);
    // The category is the low four bits of category_target; the bits above it are ignored here.
    return skill != nullptr && skill->unk0 != 0 && (skill->category_target & 0x0F) != kMapUseCategory ? 1 : 0;
}

int versus_is_god(int id) { return id >= kGodFirst && id <= kGodLast ? 1 : 0; }

// Takes the last byte of each entry: offsets 2, 5 up to 26 give nine results and offsets 3, 7 and
// 11 give three more. A table that cannot be located is skipped and the other still read. Without
// the executable the count is 0, and then no monster is taken for a combination result.
int versus_combination_results(uint16_t* out, int max) {
    size_t size = 0;
    const uint8_t* dol = platform_dvd_main_dol(&size);
    if (dol == nullptr) return 0;
    int count = 0;
    if (const uint8_t* pairs = dol_address_to_pointer(dol, size, kPairTable, kPairTableBytes))
        for (size_t at = 2; at < kPairTableBytes && count < max; at += 3) out[count++] = pairs[at];
    if (const uint8_t* triples = dol_address_to_pointer(dol, size, kTripleTable, kTripleTableBytes))
        for (size_t at = 3; at < kTripleTableBytes && count < max; at += 4) out[count++] = triples[at];
    return count;
}

int versus_is_combination_result(int id) {
    uint16_t results[16];
    const int n = versus_combination_results(results, kMaxCombinationResults);
    for (int i = 0; i < n; ++i)
        if (results[i] == id) return 1;
    return 0;
}

// A pure function of its four inputs, finished with the splitmix64 steps and folded to 32 bits.
// The b argument carries the label that keeps derivations apart, so arenas and stats from one seed
// do not follow each other. Changing a constant or shift changes what every existing seed yields.
uint32_t versus_mix(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint64_t x = (uint64_t{a} << 32) ^ (uint64_t{c} << 16) ^ (uint64_t{b} * 0x9E3779B97F4A7C15ull) ^
                 (uint64_t{d} * 0xD6E8FEB86659FD93ull);
    x += 0x9E3779B97F4A7C15ull;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return static_cast<uint32_t>(x ^ (x >> 32));
}

// Rotating through three arenas, counted rounds 0, 1, 2, 3 give entries 0, 1, 2, 0. The random
// order may pick the same arena twice running. In both orders the same counted value gives the
// same arena again.
int versus_arena_for_round(const VersusSession* s, int counted) {
    const VersusRules& r = s->rules;
    // Also keeps a count of 0 away from the modulo below.
    if (r.arena_count <= 1) return r.arenas[0];
    const uint32_t index = r.arena_order == 1
                               ? versus_mix(s->seed, kVersusMixArena, static_cast<uint32_t>(counted), 0) % r.arena_count
                               : static_cast<uint32_t>(counted) % r.arena_count;
    return r.arenas[index];
}

// Order matters: the old roster and formations are reset first, then the team is written, and the
// battle unit is built last from the finished formation. The team always takes marshal and
// formation entry 0, while slot says where it is deployed.
void versus_build_side(int side, const VersusTeam* team, int slot, uint32_t seed) {
    // Puts every roster monster of this side back to level 1, so nothing from an earlier round or
    // save remains in it.
    for (int id = 0; id <= kMaxMonsterId; ++id) {
        if ((monster_flags[id] & kMonsterHasRoster) == 0) continue;
        if (RosterEntry* roster = monster_roster_get(side, id)) roster_init_from_def(1, monster_def_get(id), roster);
    }
    for (int i = 0; i < kTeamSlots; ++i) {
        marshal_set_owned(side, i, 0);
        marshal_set_slot(side, i, kNotDeployed);
        formation_set(side, i, kMarshalNone, kVersusNoMonster, kVersusNoMonster, kVersusNoMonster);
    }
    if (MarshalEntry* marshal = marshal_roster_get(side, 0))
        marshal_roster_init_from_def(team->marshal_level, marshal_def_get(team->marshal), marshal);
    for (const VersusMonster& m : team->monster) {
        RosterEntry* roster = monster_roster_get(side, m.id);
        if (roster == nullptr) continue;
        // The same monster at the same level gets the same stats on both sides and in every round.
        *SBL_RandStatePtr() = versus_mix(seed, kVersusMixStats, m.id, m.level);
        roster_init_from_def(m.level, monster_def_get(m.id), roster);
        // Cards are packed to the front: places holding none, 12, 40 become entries 0 and 1. The
        // uses are the bits of refill_uses from bit 13 up, so 0x6000 gives 3.
        int pair = 0;
        for (uint8_t card : m.cards) {
            const SkillDef* skill = card != kVersusNoCard ? skill_def_get(card) : nullptr;
            if (skill == nullptr) continue;
            roster->card[pair].skill = card;
            roster->card[pair].uses = static_cast<uint8_t>(skill->refill_uses >> kMaxUsesShift);
            ++pair;
        }
    }
    formation_set(side, 0, team->marshal, team->monster[0].id, team->monster[1].id, team->monster[2].id);
    marshal_set_owned(side, 0, 1);
    marshal_set_slot(side, 0, slot);
    for (const VersusMonster& m : team->monster) {
        monster_set_owned(side, m.id, 1);
        monster_set_team(side, m.id, 0);
    }
    unit_build_from_formation(side, slot, 0, 1);
    battle_side_set_unit(side, slot);
}
