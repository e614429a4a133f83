#pragma once
// The enemy routes on the running map, as the map's enemy AI asks them (through
// the port services). Enemy unit u is map unit 8 + u. Main thread only.
#include <cstdint>

#include "port/src/mods/enemy_routes.h"

// Where each point of a route is on this map; a base the stage does not have is not valid.
void routes_point_positions(const EnemyRoute& route, RoutePos* pos, uint8_t* valid);

// A mission's map is entered afresh: its units take their routes.
void routes_mission_start();
// Each map tick: while a battle starts, the enemy unit in it goes on after it.
void routes_battle_started();
// First for each enemy unit in the AI tick: beaten, back, or new orders from the script.
void routes_check_orders(int32_t u);
// Instead of the AI's send-out (kind and index its target); 1 when the unit was sent out.
int routes_ai_deploy(int32_t u, int32_t kind, int32_t index);
// 1 when the route steered the unit this tick.
int routes_step_enemy(int32_t u);
// 1 when map unit `row` walks through base b instead of entering it.
int routes_base_reached(int32_t row, int32_t b);
