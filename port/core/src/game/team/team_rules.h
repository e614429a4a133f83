#pragma once
// The rules of the army screen that do not draw: which teams may, must and do
// deploy, the team cursor over the two columns of five teams, and the monster
// list's sort keys. Main thread only.
#include <cstdint>

#include "port/core/src/game/state/save_ctx.h"

inline constexpr int32_t kTeamSortKeys = 9;
inline constexpr uint8_t kTeamDeployNone = 8;
inline constexpr uint16_t kTeamListEnd = 0xFFFF;

// The deployment masks (bit t: team t) and how many teams may deploy.
struct TeamDeploy {
    uint16_t allowed_teams;
    uint16_t required_teams;
    uint16_t selected_teams;
    uint8_t deploy_max;
};

// Fills the masks for the side: a story mission's rules on side 0, else the
// owned teams (one of them in a challenge); keeps the teams that deployed last
// time selected up to the maximum, then clears every deploy slot and unit.
void team_compute_deploy_rules(TeamDeploy& deploy, int32_t side, bool challenge);
// Gives the k-th selected team deploy slot k and unit record k; empties the rest.
void team_deploy_selected(const TeamDeploy& deploy, int32_t side);

// A team the cursor may stop on: its marshal owned, its formation's marshal 56 or less.
bool team_is_selectable(int32_t side, int32_t team);
// The team cursor's step from `team` for the move bits (dy -1 up, +1 down; dx
// -1 left, +1 right). Steps on in the same direction past teams that are not
// selectable; with no selectable team it stays where it is.
int32_t team_cursor_step(int32_t side, int32_t team, int32_t dx, int32_t dy);

// The monster list's sort: three keys (0..8) over the stats cache, with the
// current team's marshal for the affinity key.
struct TeamSort {
    uint8_t keys[3];
    int32_t side;
    const MonsterStats* stats;    // kMonsterIdCount records
    const MarshalEntry* marshal;  // the current team's marshal, or none
};
int32_t team_compare_key(const TeamSort& sort, int32_t key, uint16_t a, uint16_t b);
// Primary key; on a tie the secondary unless it equals the primary; then the
// tertiary unless it equals either.
int32_t team_compare(const TeamSort& sort, uint16_t a, uint16_t b);
void team_sort_list(const TeamSort& sort, uint16_t* list, int32_t count);
