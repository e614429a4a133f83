#include "port/src/menu/map_start_check.h"

#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/team/team_rules.h"

namespace {

constexpr int32_t kPlayer = 0;

}  // namespace

MapStartCheck missionsel_map_start_check() {
    MapStartCheck check{MapStartRefusal::none, -1, false};
    // The army Diro Veza Du leaves, which map=1 skips: the mission's required teams among
    // those it allows and the player owns (a team it does not allow is never deployed).
    TeamDeploy deploy{};
    team_compute_deploy_rules(deploy, kPlayer, false);
    team_deploy_selected(deploy, kPlayer);
    battle_build_player_units();
    HubWarning why = HubWarning::marshal_without_monsters;
    const bool ready = hub_army_ready(&why);
    // Where Diro Veza Du could offer no team, that is what is said, not a team to deploy there.
    if (!ready && why == HubWarning::no_team_allowed) {
        check.refusal = MapStartRefusal::no_team_allowed;
        return check;
    }
    // The game's Diro Veza Du lets a required team it cannot deploy go, but map=1 plays
    // the mission as written with only its required teams: one missing leaves the map
    // short of a unit its script counts on.
    // A team the map's start block builds itself is not missing, nor one the mission does
    // not allow, which Diro Veza Du would not deploy either.
    const uint32_t required = static_cast<uint32_t>(mission_get_required()) &
                              static_cast<uint32_t>(mission_get_allowed()) & ~hub_start_block_teams();
    for (int32_t team = 0; team < kTeams; ++team) {
        if (!(required & (1u << team)) || marshal_get_slot(kPlayer, team) < kTeamDeployNone) continue;
        check.refusal = MapStartRefusal::required_team_missing;
        check.team = team;
        check.team_owned = marshal_is_owned(kPlayer, team) != 0;
        return check;
    }
    if (!ready)
        check.refusal = why == HubWarning::marshal_without_monsters ? MapStartRefusal::marshal_without_monsters
                                                                    : MapStartRefusal::no_unit;
    return check;
}
