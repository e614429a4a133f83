#pragma once
// Enemy routes of mods: [enemy_route.<mission>.<unit>] entries, the route set
// built when a mod set is resolved (checked against the missions, their enemy
// units and the stage's terrain), the installed routes with the state of the
// mission being played, and the route following that the map's enemy AI asks
// every tick. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/src/mods/mod_data.h"

struct ModData;

constexpr int32_t kRoutePointsMax = 32;
constexpr int32_t kRoutesPerUnit = 8;
constexpr int32_t kRouteUnits = 8;
constexpr int32_t kRouteBases = 8;
constexpr int32_t kRouteWeightMax = 1000;
constexpr float kRoutePointLimit = 1408.0f;
constexpr int32_t kRouteNameMax = 63;
constexpr int32_t kRouteMissionNameMax = 47;
constexpr int32_t kRouteStuckTicks = 149;  // about 5 s without getting nearer
constexpr int32_t kRouteStuckSeconds = 5;
constexpr int32_t kRouteStepsMax = 66;
constexpr int32_t kRouteEventsMax = 4;
constexpr size_t kRoutesStateTextBytes = 201;
constexpr uint8_t kTerrainWall = 99;

enum RouteMember : int32_t { kRoutePoints = 0, kRouteWeight = 1, kRouteAfter = 2, kRouteStart = 3 };
enum RouteAfterRule : int32_t { kAfterAi = 0, kAfterStay = 1, kAfterLoop = 2 };
enum RouteStartRule : int32_t { kStartAi = 0, kStartMission = 1 };

struct RoutePoint {
    float x;
    float z;
    int32_t base;  // -1 a position, 0..7 the stage's base
};
static_assert(sizeof(RoutePoint) == 12);

struct EnemyRoute {
    int32_t point_count = 0;
    RoutePoint points[kRoutePointsMax] = {};
    int32_t weight = 1;
    int32_t after = kAfterAi;
    int32_t start = kStartAi;
    int32_t number = 0;
};

struct EnemyUnitRoutes {
    int32_t story = 0;
    int32_t slot = 0;
    int32_t unit = 0;
    int32_t route_count = 0;
    EnemyRoute routes[kRoutesPerUnit];
    std::string mod;   // the giving mod's folder name
    std::string name;  // "enemy_route.<mission>.<unit>"
};

struct EnemyRouteSet {
    std::vector<EnemyUnitRoutes> units;
};

// What a mod's requires say of the mission its routes name.
enum RouteMissionUse : int32_t {
    kMissionUsable = 0,
    kMissionUnrequired = 1,  // another mod's mission that it does not require, or its requires lack a mod
    kMissionLeftOut = 2,     // a disabled mod that it requires has the mission
};

// What the builder asks of the set being resolved.
struct RouteBuildContext {
    void (*report)(void* context, int32_t mod, int32_t severity, const char* text) = nullptr;
    void* report_context = nullptr;
    int32_t (*mission_stage)(void* context, int32_t story, int32_t slot) = nullptr;
    int32_t (*unit_marshal)(void* context, int32_t story, int32_t slot, int32_t unit) = nullptr;
    const uint8_t* (*stage_cells)(void* context, int32_t stage) = nullptr;
    // For mod `mod`'s routes of `mission` (its story and slot, or story -1 when no installed mod
    // has it): a RouteMissionUse, and the note of a refusal.
    int32_t (*mission_use)(void* context, int32_t mod, const char* mission, int32_t story, int32_t slot, char* note,
                           size_t size) = nullptr;
    void* lookup_context = nullptr;
    int32_t new_missions[3] = {};
    std::vector<std::string> new_mission_keys[3];
};

// The entry of a [enemy_route...] section; parts is the split path.
int enemy_route_entry(const std::vector<std::string>& parts, const TomlValue& value, ModDataEditList* edits,
                      char* text, size_t size);
// Whether a refused entry's split path names a route's points, and which route.
bool enemy_route_points_named(const std::vector<std::string>& parts, RefusedRoutePoints* route);
// "a05" and the like: 1 with the story (0..2) and slot (number - 1).
int mission_code_parse(const char* text, int32_t* story, int32_t* slot);

EnemyRouteSet* routes_build(const ModData* data, const RouteBuildContext& context);
void routes_free(EnemyRouteSet* set);

// The cell at a map position (17 reads as 3).
uint8_t terrain_cell_at(const uint8_t* cells, float x, float z);
// 1 with the first sample on a wall cell along the straight way, 0 when clear.
int terrain_way_blocked(const uint8_t* cells, float from_x, float from_z, float to_x, float to_z, float* at_x,
                        float* at_z);

struct RoutePos {
    float x;
    float z;
};
int32_t route_nearest_point(const RoutePos* points, const uint8_t* valid, int32_t count, int32_t first, float x,
                            float z, const uint8_t* cells);
int32_t routes_choose(const EnemyUnitRoutes& unit, uint32_t seed);

enum RouteStateKind : uint32_t {
    kRouteNone = 0,
    kRouteWaiting = 1,
    kRouteWalking = 2,
    kRouteHolding = 3,
    kRouteEnded = 4,
};

struct EnemyRouteState {
    uint32_t state = kRouteNone;
    int32_t route = 0;
    int32_t next_point = 0;
    float best_distance = 1.0e30f;
    int32_t stuck_ticks = 0;
    int32_t resume = 0;
    int32_t start_at_nearest = 0;
    int32_t beaten = 0;
    int32_t orders_taken = 0;
    int32_t last_base = -1;
    int32_t walked_base = 0;
    int32_t loops = 0;
    uint8_t ai_kind = 0;
    uint8_t ai_state = 0;
    uint8_t ai_target = 0;
};

enum RouteEventKind : int32_t {
    kEventStart = 1,
    kEventReached = 2,
    kEventNoNearer = 3,
    kEventWall = 4,
    kEventAfterEngagement = 5,
    kEventDoneAi = 6,
    kEventDoneStay = 7,
    kEventLoop = 8,
    kEventNoBase = 9,
};

enum RouteOutput : int32_t { kOutputNone = 0, kOutputHold = 1, kOutputGo = 2 };

struct RouteFollowInputs {
    float x = 0, z = 0;
    float radius = 0;
    float speed = 0;
    int moving = 0;
    int progress_check = 0;
    int in_base = 0;
    int32_t base = -1;
    const uint8_t* cells = nullptr;
};

struct RouteFollowResult {
    int32_t output = kOutputNone;
    float x = 0, z = 0;
    int start_walking = 0;
    int hold_at_last = 0;
    int32_t event_count = 0;
    int32_t events[kRouteEventsMax][2] = {};  // kind, point
};

void route_follow_step(EnemyRouteState* state, const EnemyRoute& route, const RoutePos* positions,
                       const uint8_t* valid, const RouteFollowInputs& in, RouteFollowResult* out);
// The route should send the unit out of its base by itself now (never a beaten one:
// it comes back from its headquarters first).
int route_should_start_now(const EnemyRouteState& state, const EnemyRoute& route, int in_base);
// The unit walks through base b (of the enemy side) instead of entering it.
int route_walks_through_base(const EnemyRouteState& state, const EnemyRoute& route, int32_t base, int enemy_side);

// Installed routes and the mission being played.
void routes_install(const EnemyRouteSet* set);
int32_t routes_count();
// Binds the installed routes of a mission (story, slot) with the random state at its start.
void routes_bind_mission(int32_t story, int32_t slot, uint32_t seed);
// Whether a mission's units are bound to routes now.
int routes_active();
EnemyRouteState* routes_unit_state(int32_t unit);
const EnemyUnitRoutes* routes_unit_record(int32_t unit);
// "unit:route:next:state" per unit with routes, joined by ","; 0 and empty when none is active.
int32_t routes_state_text(char* text, size_t size);
