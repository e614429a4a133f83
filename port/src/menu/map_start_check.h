#pragma once
// map=1's check before it sets out for the mission's map: the hub's own START check
// over the army the map would get, and the mission's required teams, which map=1
// deploys in place of Diro Veza Du. Main thread only.
#include <cstdint>

// no_team_allowed: the mission allows no team the player owns, so Diro Veza Du has none to offer.
enum class MapStartRefusal : uint8_t { none, required_team_missing, marshal_without_monsters, no_unit, no_team_allowed };

struct MapStartCheck {
    MapStartRefusal refusal;
    int32_t team;     // the first required team not deployed, else -1
    bool team_owned;  // that team's marshal is owned (it is only not deployed)
};

// Deploys the army first as the hub's Diro Veza Du would leave it (the required teams the
// mission allows and the player owns) and builds the player's unit records from the
// deploy slots, as the map's start does, so that the hub's check reads the army the map
// would get.
MapStartCheck missionsel_map_start_check();
