/*
 * Turns marshal ownership, mission rules and the previous deploy slots into team bit masks, and
 * later turns the selected mask back into slots and unit records. TeamDeploy carries the masks
 * between the two halves, so they have to be filled before team_deploy_selected reads them. The
 * cursor search and the sort keep no state: the search steps until team_is_selectable accepts a
 * team, and the sort goes from team_sort_list through team_compare to team_compare_key for each
 * pair of ids.
 */
#include "port/core/src/game/team/team_rules.h"

#include <algorithm>
#include <cstdlib>

#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/state/game_rules.h"

namespace {

constexpr int32_t kRows = 5;
constexpr int32_t kMarshalLast = 56;
constexpr int32_t kUnitRecords = 8;
constexpr uint16_t kNoTeam = 10;
constexpr int32_t kLast = 0x7FFFFFFF;  // an ascending key's value that sorts after every other
// Teams in reading order, row by row: teams 0 and 5 share the top row. Left and right walk this
// order, so right from 5 goes to 1 and right from 9 wraps to 0.
constexpr int32_t kAcross[kTeams] = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
constexpr uint8_t kClassIdMask = 0x0F;

int32_t count_bits(uint16_t v) {
    int32_t n = 0;
    for (; v != 0; v &= static_cast<uint16_t>(v - 1)) ++n;
    return n;
}

int32_t across_index(int32_t team) { return static_cast<int32_t>(std::find(kAcross, kAcross + kTeams, team) - kAcross); }

int32_t one_step(int32_t team, int32_t dx, int32_t dy) {
    // A diagonal changes column and wraps within the five rows: down and sideways from team 2
    // gives 5 + 3 = 8. The plain vertical step below runs through both columns instead, so down
    // from 4 gives 5.
    if (dx != 0 && dy != 0) {
        const int32_t column = team / kRows, row = team % kRows;
        return (1 - column) * kRows + (row + dy + kRows) % kRows;
    }
    if (dy != 0) return (team + dy + kTeams) % kTeams;
    return kAcross[(across_index(team) + dx + kTeams) % kTeams];
}

int32_t compare_values(int32_t a, int32_t b, bool descending) {
    if (a == b) return 0;
    return (a < b) != descending ? -1 : 1;
}

int32_t affinity_distance(const MonsterStats& stats, const MarshalEntry* marshal) {
    int32_t sum = 0;
    for (int32_t i = 0; i < 3; ++i) sum += std::abs(stats.aff[i] - (marshal != nullptr ? marshal->aff[i] : 0));
    return sum;
}

}  // namespace

void team_compute_deploy_rules(TeamDeploy& deploy, int32_t side, bool challenge) {
    uint16_t owned = 0;
    for (int32_t t = 0; t < kTeams; ++t)
        if (marshal_is_owned(side, t)) owned |= static_cast<uint16_t>(1u << t);
    if (side == 0 && !challenge) {
        deploy.allowed_teams = static_cast<uint16_t>(mission_get_allowed() & owned);
        deploy.required_teams = static_cast<uint16_t>(mission_get_required() & deploy.allowed_teams);
        deploy.deploy_max = static_cast<uint8_t>(mission_get_deploy_max());
    } else if (challenge) {
        deploy.allowed_teams = owned;
        deploy.required_teams = 0;
        deploy.deploy_max = 1;
        deploy.selected_teams = 0;
        return;
    } else {
        deploy.allowed_teams = owned;
        deploy.required_teams = owned;
        deploy.deploy_max = static_cast<uint8_t>(count_bits(owned));
    }
    deploy.selected_teams = deploy.required_teams;
    // Reads the old slots, so it has to come before they are cleared below. With deploy_max 3,
    // team 0 required and old slots on teams 2, 4 and 6, all allowed, free is 2 and the lower two
    // join: teams 0, 2 and 4.
    int32_t free = deploy.deploy_max - count_bits(deploy.selected_teams);
    for (int32_t t = 0; t < kTeams && free > 0; ++t) {
        const uint16_t bit = static_cast<uint16_t>(1u << t);
        if (marshal_get_slot(side, t) < kTeamDeployNone && (deploy.allowed_teams & bit) && !(deploy.selected_teams & bit)) {
            deploy.selected_teams |= bit;
            --free;
        }
    }
    for (int32_t t = 0; t < kTeams; ++t) marshal_set_slot(side, t, kTeamDeployNone);
    for (int32_t u = 0; u < kUnitRecords; ++u) unit_build_from_formation(side, u, kNoTeam, 1);
}

void team_deploy_selected(const TeamDeploy& deploy, int32_t side) {
    int32_t k = 0;
    for (int32_t t = 0; t < kTeams; ++t) {
        if (!(deploy.selected_teams & (1u << t))) continue;
        // Slots are numbered without gaps in team order: selected teams 0, 2 and 5 get slots 0, 1
        // and 2.
        marshal_set_slot(side, t, k);
        unit_build_from_formation(side, k, t, 1);
        ++k;
    }
    for (; k < kUnitRecords; ++k) unit_build_from_formation(side, k, kNoTeam, 1);
}

bool team_is_selectable(int32_t side, int32_t team) {
    const Formation* formation = formation_get(side, team);
    return marshal_is_owned(side, team) && formation != nullptr && formation->marshal <= kMarshalLast;
}

int32_t team_cursor_step(int32_t side, int32_t team, int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return team;
    // Every direction visits all ten teams within ten steps, so ten bound the search.
    int32_t next = team;
    for (int32_t step = 0; step < kTeams; ++step) {
        // Goes on from the last team tried, not from the start. Down and right from 0 tries 6, 2,
        // 8, 4, 5, 1, 7, 3, 9 and then 0 itself.
        next = one_step(next, dx, dy);
        if (team_is_selectable(side, next)) return next;
    }
    return team;
}

int32_t team_compare_key(const TeamSort& sort, int32_t key, uint16_t a, uint16_t b) {
    const bool descending = key >= 4 && key <= 7;
    const auto value = [&](uint16_t id) -> int32_t {
        const MonsterDef* def = monster_def_get(id);
        // Book order comes before the seen test, so under key 0 an unseen monster keeps its place.
        // Under the other keys it goes last, by -1 when descending and kLast when ascending.
        if (key == 0) return def != nullptr ? def->book_order : kLast;
        if (!monster_is_seen(sort.side, id)) return descending ? -1 : kLast;
        if (key <= 2) {
            if (def == nullptr) return kLast;
            return key == 1 ? def->alpha_order : (def->class_growth & kClassIdMask);
        }
        if (id >= kMonsterIdCount) return descending ? -1 : kLast;
        const MonsterStats& s = sort.stats[id];
        switch (key) {
            case 3: return s.level;
            case 4: return s.hp;
            case 5: return s.attack;
            case 6: return s.defence;
            case 7: return s.energy >> 4;
            default: return affinity_distance(s, sort.marshal);
        }
    };
    return compare_values(value(a), value(b), descending);
}

int32_t team_compare(const TeamSort& sort, uint16_t a, uint16_t b) {
    const uint8_t* k = sort.keys;
    int32_t r = team_compare_key(sort, k[0], a, b);
    if (r != 0) return r;
    // An equal key is skipped with r still 0, so keys 4, 4, 0 go straight from HP to book order.
    if (k[1] != k[0]) r = team_compare_key(sort, k[1], a, b);
    if (r != 0) return r;
    if (k[2] != k[0] && k[2] != k[1]) r = team_compare_key(sort, k[2], a, b);
    return r;
}

void team_sort_list(const TeamSort& sort, uint16_t* list, int32_t count) {
    std::sort(list, list + count, [&](uint16_t a, uint16_t b) { return team_compare(sort, a, b) < 0; });
}
