// Units on the map: orders, sorties out of bases, the enemy's orders, walking
// with its blocks and side-steps, arrival at bases, captures and meetings.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/trace_channels.h"
#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_script.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

// The map cell id at map point (x, z): the low byte of the terrain type there.
int32_t arena_cell_at(float x, float z, void*) {
    // The sampler writes the ground height back into the y of the vector it is given, so it gets a
    // local one.
    Vec point{x, 0.0f, z};
    return map_terrain_sample(&point) & 0xFF;
}

constexpr int32_t kAnimIdle = 0;
constexpr int32_t kAnimWalk = 4;
// Also the group number of the bases in the record table, which is indexed by kind * kMapSlots +
// index; group 0 holds the player's units and group 1 the enemy's.
constexpr uint8_t kTargetBase = 2;
constexpr float kBlockScale = 1.2f;
constexpr float kSortieGap = 20.0f;
// Both nearest searches start from this distance, so a candidate this far away or farther is never
// picked.
constexpr float kNearestStart = 10000.0f;
constexpr float kPointReach = 1.0f;
constexpr uint16_t kSoundBaseLost = 36872;
constexpr uint16_t kSoundBaseTaken = 36871;
constexpr uint8_t kCaptureCardLast = 60;
// First and last phase of each span, both included, in which the player's units may not leave a
// base while the base window is open.
constexpr uint32_t kBaseWindowPhases[][2] = {{10, 11}, {30, 39}, {50, 59}};
constexpr uint32_t kModeBaseWindow = 2;
// This and the next are bits laid over the base's kind for the battle's terrain: a kind of 3 with
// both set gives 3 + 32 + 16 = 51.
constexpr uint8_t kFortressArena = 32;
constexpr uint8_t kAttackerPlayer = 16;

// Only the moving bit and the animation change. Target, reach and velocity stay, so setting the
// bit again would carry the unit on along its old course.
void stop(MapUnit& u, int32_t row) {
    u.flags &= ~kUnitMoving;
    model_anim_play(row, kAnimIdle);
    model_anim_queue(row, kAnimIdle);
}

// The map script counts as idle while its program counter stands on its loop point; units take no
// steps and start no battles otherwise.
bool script_idle() {
    const ScriptCtx& c = *map_get_script_ctx();
    return c.pc == c.loop_pc;
}

// In these modes map_units_move still aims units and puts moving ones on the ground, but takes no
// steps and starts no arrivals or meetings.
bool units_held(uint32_t mode) { return mode == kMapModeScript || mode == kMapModeEnding || mode == kMapModeEngage; }

uint32_t side_color(int32_t side) { return side == 0 ? 0x10801020u : 0x80101020u; }

// Gives base 0 when the player owns none in range, so the result alone does not prove that such a
// base exists. On equal distances the lower index wins.
int32_t nearest_player_base(const MapUnit& u) {
    const MapState& m = map_get_state();
    float best = kNearestStart;
    int32_t found = 0;
    for (int32_t b = 0; b < m.unit_count[2]; ++b) {
        const MapBase& base = *map_base_get(b);
        if (base.owner != 0) continue;
        const float d = hud_distance3(&u.pos, &base.pos);
        if (d < best) best = d, found = b;
    }
    return found;
}

// Looks only at units out on the map; with none there the answer is 0, as in the search for bases.
int32_t nearest_player_unit(const MapUnit& u) {
    const MapState& m = map_get_state();
    float best = kNearestStart;
    int32_t found = 0;
    for (int32_t i = 0; i < m.unit_count[0]; ++i) {
        const MapUnit& p = map_units()[i];
        if ((p.flags & kUnitOnMap) == 0) continue;
        const float d = hud_distance3(&u.pos, &p.pos);
        if (d < best) best = d, found = i;
    }
    return found;
}

// The enemy AI's send-out; mods' routes may take the unit out along its route instead.
int enemy_deploy(int32_t slot, int32_t kind, int32_t index) {
    const auto routes = port_services().routes_ai_deploy;
    return routes ? routes(slot, kind, index) : map_unit_deploy(1, slot, kind, index);
}

// Decides whether an enemy unit inside a base leaves it. Nothing is remembered about a refused
// deployment: the same test simply runs again at the next map_enemy_orders.
void sortie_from_base(int32_t slot, MapUnit& u) {
    const MapBase* own = map_base_get(u.base);
    switch (u.ai_kind) {
        case 0:
            // A target equal to the unit's own base means that it stays in garrison.
            if (u.ai_state == 0 && u.ai_target != u.base) enemy_deploy(slot, kTargetBase, u.ai_target);
            break;
        case 1:
            // With at least two in the garrison, one is still left to hold the base after this
            // unit goes.
            if (u.ai_state == 0 && own != nullptr && own->garrison_count >= 2) {
                const MapBase* target = map_base_get(u.ai_target);
                if (target != nullptr && target->owner != kBaseOwnerNobody) {
                    // The scripted target only opens the gate here: once it has an owner, the unit
                    // goes for the nearest player base instead, and that choice replaces the
                    // scripted one.
                    u.ai_target = uint8_t(nearest_player_base(u));
                    enemy_deploy(slot, kTargetBase, u.ai_target);
                }
            }
            break;
        case 2:
            if (u.ai_state == 0) {
                if (u.ai_target != u.base) {
                    const MapBase* target = map_base_get(u.ai_target);
                    if (target != nullptr && target->owner != kBaseOwnerNobody)
                        enemy_deploy(slot, kTargetBase, u.ai_target);
                } else {
                    // Pointing at its own base leaves the unit free to choose, so it takes the
                    // nearest player base. Once stored, that choice is followed by the branch
                    // above on later calls.
                    u.ai_target = uint8_t(nearest_player_base(u));
                    enemy_deploy(slot, kTargetBase, u.ai_target);
                }
            } else if (u.ai_target < kMapSlots && (map_units()[u.ai_target].flags & kUnitOnMap) != 0) {
                // With a nonzero ai_state the same ai_target field is a player unit's slot, not a
                // base, hence kind 0. The unit waits inside until that player unit is on the map.
                enemy_deploy(slot, 0, u.ai_target);
            }
            break;
        default:
            break;
    }
}

// Runs at each enemy order pass, which is what makes a pursuit work: map_unit_set_target copies a
// position once, so a moving quarry must be copied again. Units that stand still are left
// standing.
void retarget_on_map(MapUnit& u) {
    if ((u.flags & kUnitMoving) == 0) return;
    switch (u.ai_kind) {
        case 0:
            // A unit told to hold only loses its moving bit: unlike the other stops it keeps the
            // animation it has until something else plays one.
            if (u.ai_state == 0) map_unit_set_target(u, kTargetBase, u.ai_target);
            else u.flags &= ~kUnitMoving;
            break;
        case 1:
            // The nearest one is looked up afresh each time, so the goal can change on the way as
            // bases change hands or units move.
            if (u.ai_state == 0) map_unit_set_target(u, kTargetBase, nearest_player_base(u));
            else map_unit_set_target(u, 0, nearest_player_unit(u));
            break;
        case 2:
            if (u.ai_state == 0) {
                const MapBase* target = map_base_get(u.ai_target);
                // A goal that has lost its owner is replaced, and the replacement is stored, so
                // the unit keeps to it while it has an owner.
                if (target != nullptr && target->owner == kBaseOwnerNobody) u.ai_target = uint8_t(nearest_player_base(u));
                map_unit_set_target(u, kTargetBase, u.ai_target);
            } else if (u.ai_target < kMapSlots && (map_units()[u.ai_target].flags & kUnitDefeated) == 0) {
                map_unit_set_target(u, 0, u.ai_target);
            }
            break;
        default:
            break;
    }
}

// Halts a unit at the first base it overlaps, in index order and whoever owns it. What the contact
// means is settled later by map_unit_arrive_base.
void touch_bases(MapUnit& u, int32_t row) {
    const MapState& m = map_get_state();
    const auto walks_through = port_services().routes_base_reached;
    for (int32_t b = 0; b < m.unit_count[2]; ++b) {
        const MapBase& base = *map_base_get(b);
        // Base radii are stored in tenths of map units: a radius of 3 reaches 30.
        if (!hud_circles_overlap(&u.pos, &base.pos, u.radius, float(base.radius) * 10.0f)) continue;
        if (walks_through && walks_through(row, b)) continue;
        // Moving has to be cleared together with setting the base bit, because map_units_move
        // looks at arrivals only for units that are not walking.
        u.flags = (u.flags & ~(kUnitMoving | kUnitAtBase)) | kUnitAtBase;
        u.base = uint8_t(b);
        model_anim_play(row, kAnimIdle);
        model_anim_queue(row, kAnimIdle);
        return;
    }
}

// A unit's step this frame: its velocity, times the team speed the port gives its side.
Vec unit_step(const MapUnit& u, int32_t side) {
    const auto speed = port_services().map_team_speed;
    const float k = speed != nullptr ? speed(side) : 1.0f;
    return Vec{u.vel.x * k, u.vel.y * k, u.vel.z * k};
}

// One step of a moving unit, with its side-step when its own side blocks it.
void step_unit(MapUnit& u, int32_t side, int32_t slot, const Vec& step) {
    const int32_t row = map_unit_index(side, slot);
    // Taken before the step so that a unit already inside a block may walk on; otherwise two
    // overlapping units of one side could never part.
    const bool blocked_before = map_unit_blocked(u, side, slot) != 0;
    const Vec before = u.pos;
    u.pos.x += step.x;
    u.pos.z += step.z;
    const bool blocked_after = map_unit_blocked(u, side, slot) != 0;
    if (blocked_before || !blocked_after) {
        u.flags |= kUnitReaim;
    } else {
        u.pos = before;
        // The side-step is the step turned by a right angle, with opposite turns for the two
        // sides. A step of (3, 0) in x and z becomes (0, -3) for side 0 and (0, 3) for side 1.
        const float sx = side == 0 ? step.z : -step.z;
        const float sz = side == 0 ? -step.x : step.x;
        u.pos.x += sx;
        u.pos.z += sz;
        // After a side-step the old velocity no longer points at the target, so the unit must aim
        // again. If the side is blocked too, it stays where it was and tries again next time.
        if (map_unit_blocked(u, side, slot) == 0) u.flags |= kUnitReaim;
        else u.pos = before;
    }
    // Reaching the target ends the walk only for a point or a base. A unit that pursues another
    // keeps walking until they meet or its orders change.
    if ((u.target_kind == kMapNone || u.target_kind == kTargetBase) &&
        hud_circles_overlap(&u.pos, &u.target, u.radius, u.reach))
        stop(u, row);
    touch_bases(u, row);
    map_unit_clamp_edge(side, slot);
}

// Tries to slide along impassable ground by taking back one part of the step at a time. From (10,
// 20) with a step of (1, 2) it tries (10, 18), then (9, 20), and last (9, 18), where the unit also
// stops.
void stand_or_back_off(MapUnit& u, int32_t row, const Vec& step) {
    Vec ground = u.pos;
    int32_t terrain = map_terrain_sample(&ground);
    if (terrain == kTerrainImpassable) {
        u.pos.z -= step.z;
        ground = u.pos;
        terrain = map_terrain_sample(&ground);
        if (terrain == kTerrainImpassable) {
            u.pos.z += step.z;
            u.pos.x -= step.x;
            ground = u.pos;
            terrain = map_terrain_sample(&ground);
            if (terrain == kTerrainImpassable) {
                u.pos.z -= step.z;
                ground = u.pos;
                terrain = map_terrain_sample(&ground);
                stop(u, row);
            }
        }
        // Each way of backing off moved the unit off its line, so the direction is worked out
        // anew.
        u.flags |= kUnitReaim;
    }
    u.terrain = uint8_t(terrain);
    // Height always follows the last sampled ground, so the sample must belong to the final x and
    // z; that is why each attempt above samples again.
    u.pos.y = ground.y + u.height;
    model_set_pos(row, &u.pos);
}

}  // namespace

// Copies where the target stands now and does not set the unit walking. An order out of range
// changes nothing at all.
void map_unit_set_target(MapUnit& u, int32_t kind, int32_t index) {
    // The enemy's orders come from the script: a target past the records is not followed.
    if (kind < 0 || kind > kTargetBase || index < 0 || index >= kMapSlots) return;
    const MapUnit& to = map_units()[kind * kMapSlots + index];
    u.flags |= kUnitReaim;
    u.target.x = to.pos.x;
    u.target.z = to.pos.z;
    u.target_kind = uint8_t(kind);
    u.target_index = uint8_t(index);
    // A base counts as reached at its rim. For a unit the reach stays 0, since contact is found by
    // comparing the two circles in map_unit_meet_enemy.
    u.reach = kind == kTargetBase ? to.radius : 0.0f;
}

// Sends a player unit to the point in m.dest. A unit still in a base only gets the sortie mark
// here, and map_sorties_update brings it out when there is room.
void map_unit_order_point(int32_t slot) {
    MapState& m = map_get_state();
    MapUnit& u = map_units()[slot];
    u.flags |= kUnitMoving;
    u.target = m.dest;
    u.reach = kPointReach;
    u.target_kind = kMapNone;
    model_anim_play(slot, kAnimWalk);
    model_anim_queue(slot, kAnimWalk);
    u.flags |= kUnitReaim;
    if ((u.flags & kUnitOnMap) == 0) {
        // No kind and no index tell map_unit_deploy to keep the point just stored in u.target as
        // the goal.
        u.sortie_kind = u.sortie_index = kMapNone;
        u.flags |= kUnitSortie;
    }
}

// Puts a garrisoned unit on the map at the rim of its base, facing its goal. Every refusal returns
// 0 before anything is changed, so a caller may try again later with the same arguments.
int map_unit_deploy(int32_t side, int32_t slot, int32_t kind, int32_t index) {
    const MapState& m = map_get_state();
    if (side == 0 && m.mode == kModeBaseWindow) {
        for (const auto& range : kBaseWindowPhases)
            if (m.phase >= range[0] && m.phase <= range[1]) return 0;
    }
    MapUnit* u = map_unit(side, slot);
    const MapBase* base = u != nullptr ? map_base_get(u->base) : nullptr;
    if (u == nullptr || base == nullptr) return 0;
    const bool has_target = kind != kMapNone && index != kMapNone;
    if (has_target && (kind < 0 || kind > kTargetBase || index < 0 || index >= kMapSlots)) return 0;
    const Vec toward = has_target ? map_units()[kind * kMapSlots + index].pos : u->target;
    // One map unit more than touching, so that the unit is not caught by its own base on the first
    // step: a base radius of 3 and a unit radius of 8 give 30 + 8 + 1 = 39.
    const float exit = float(base->radius) * 10.0f + u->radius + 1.0f;
    Vec p = u->pos;
    hud_point_toward(&toward, &base->pos, &p, exit);
    if (map_terrain_sample(&p) == kTerrainImpassable) return 0;
    for (int32_t i = 0; i < kMapUnits; ++i) {
        const MapUnit& other = map_units()[i];
        if ((other.flags & kUnitOnMap) == 0) continue;
        // Units of both sides on the map keep the exit closed. With both radii at 8 the distance
        // must be at least 16 + 8 + 20 = 44.
        if (hud_distance3(&p, &other.pos) < 2.0f * u->radius + other.radius + kSortieGap) return 0;
    }
    if (u->unit == nullptr) return 0;
    const int32_t row = map_unit_index(side, slot);
    u->flags |= kUnitOnMap | kUnitMoving;
    model_anim_play(row, kAnimWalk);
    model_anim_queue(row, kAnimWalk);
    u->pos.x = p.x;
    u->pos.z = p.z;
    u->flags |= kUnitReaim;
    if (has_target) {
        const MapUnit& to = map_units()[kind * kMapSlots + index];
        u->target.x = to.pos.x;
        u->target.z = to.pos.z;
        u->target_kind = uint8_t(kind);
        u->target_index = uint8_t(index);
        u->reach = kind == kTargetBase ? to.radius : 0.0f;
    } else {
        u->target_kind = u->target_index = kMapNone;
        // u->target is left alone here: it already holds the ordered point, and was used above to
        // choose the exit.
        u->reach = kPointReach;
    }
    Vec ground = u->pos;
    u->terrain = uint8_t(map_terrain_sample(&ground));
    u->pos.y = ground.y + u->height;
    model_set_pos(row, &u->pos);
    model_set_visible(row, 1);
    // The garrison is found through u->base, so the unit has to leave the list before its base is
    // forgotten.
    map_base_garrison_remove(u->base, slot);
    u->base = kMapNone;
    u->flags &= ~kUnitSortie;
    return 1;
}

// Retries waiting sorties: a refused one keeps its mark and is tried again at the next call, while
// success clears the mark inside map_unit_deploy.
void map_sorties_update() {
    const MapState& m = map_get_state();
    for (int32_t b = 0; b < m.unit_count[2]; ++b) {
        const MapBase& base = *map_base_get(b);
        // The owner doubles as the side number below, so only 0 and 1 can be used.
        if (base.owner > 1) continue;
        for (int32_t j = 0; j < base.garrison_count && j < kMapSlots; ++j) {
            MapUnit* u = map_unit(base.owner, base.garrison[j]);
            if (u == nullptr || (u->flags & kUnitSortie) == 0) continue;
            // A sortie takes the unit out of the list: the same place then holds the next one.
            if (map_unit_deploy(base.owner, base.garrison[j], u->sortie_kind, u->sortie_index)) --j;
        }
    }
}

void map_enemy_orders() {
    const MapState& m = map_get_state();
    const PortServices& port = port_services();
    for (int32_t i = 0; i < m.unit_count[1]; ++i) {
        MapUnit& u = map_units()[map_unit_index(1, i)];
        if (port.routes_check_orders) port.routes_check_orders(i);
        // Flags are read after the order hook, which also runs for defeated units, so a change it
        // makes to them counts at once.
        if (u.flags & kUnitDefeated) continue;
        if ((u.flags & kUnitOnMap) == 0) sortie_from_base(i, u);
        else if (!port.routes_step_enemy || !port.routes_step_enemy(i)) retarget_on_map(u);
    }
}

// Only ground, edge and the unit's own side can block; touching the other side leads to a battle
// instead. The edge test also stops the unit, so this is not a pure query.
int map_unit_blocked(MapUnit& u, int32_t side, int32_t slot) {
    Vec ground = u.pos;
    if (map_terrain_sample(&ground) == kTerrainImpassable) return 1;
    if (map_unit_clamp_edge(side, slot)) return 1;
    const MapState& m = map_get_state();
    for (int32_t i = 0; i < m.unit_count[side]; ++i) {
        if (i == slot) continue;
        const MapUnit& other = map_units()[map_unit_index(side, i)];
        if ((other.flags & kUnitOnMap) == 0 || (other.flags & kUnitDefeated) != 0) continue;
        // Grown circles keep friends a little apart: two units of radius 10 block each other as if
        // each had 12.
        if (hud_circles_overlap(&u.pos, &other.pos, u.radius * kBlockScale, other.radius * kBlockScale)) return 1;
    }
    return 0;
}

// Stops a unit whose circle crosses the map edge and reports it; the position is not moved back
// here.
int map_unit_clamp_edge(int32_t side, int32_t slot) {
    MapUnit& u = *map_unit(side, slot);
    const float limit = kMapEdge - u.radius;
    if (u.pos.x >= -limit && u.pos.x <= limit && u.pos.z >= -limit && u.pos.z <= limit) return 0;
    stop(u, map_unit_index(side, slot));
    return 1;
}

void map_units_move() {
    MapState& m = map_get_state();
    MapUnit* units = map_units();
    // On the first pass after the map is entered, the queued animation of every unit row is set to
    // match its state, including units still inside bases.
    if (m.flags & kMapEntered) {
        for (int32_t i = 0; i < kMapUnits; ++i) {
            const bool walking = (units[i].flags & kUnitOnMap) == 0 || (units[i].flags & kUnitMoving) != 0;
            model_anim_queue(i, walking ? kAnimWalk : kAnimIdle);
        }
        m.flags &= ~kMapEntered;
    }
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < kMapSlots; ++slot) {
            const int32_t row = map_unit_index(side, slot);
            MapUnit& u = units[row];
            if ((u.flags & kUnitOnMap) == 0) continue;
            // Direction is computed only on request; between requests the unit walks straight on
            // with the stored velocity.
            if (u.flags & kUnitReaim) {
                const float dx = u.target.x - u.pos.x, dz = u.target.z - u.pos.z;
                const float s = dx * dx + dz * dz;
                // A unit exactly on its target has no direction: this avoids dividing by zero and
                // keeps the old velocity and facing.
                if (s != 0.0f) {
                    const float d = std::sqrt(s);
                    const float speed = kMapUnitSpeed[u.speed_class < kSpeedClasses ? u.speed_class : 0];
                    // For an offset of (3, 4) the distance is 5, so a speed of 2 gives a velocity
                    // of (1.2, 1.6).
                    u.vel = Vec{dx / d * speed, 0.0f, dz / d * speed};
                    // With x as the first argument a yaw of 0 faces along +z, and walking along +x
                    // gives a quarter turn.
                    u.rot.y = std::atan2(u.vel.x, u.vel.z);
                }
                model_set_rot(row, &u.rot);
                u.flags &= ~kUnitReaim;
            }
            const bool free_to_act = !units_held(m.mode) && script_idle();
            if ((u.flags & kUnitMoving) && u.cooldown == 0) {
                const Vec step = unit_step(u, side);
                if (free_to_act) step_unit(u, side, slot, step);
                stand_or_back_off(u, row, step);
            } else if (free_to_act && (u.flags & kUnitAtBase)) {
                // A 0 means that the unit must still wait, so the base bit stays set and arrival
                // is tried again on the next pass.
                if (map_unit_arrive_base(side, slot)) {
                    u.flags &= ~kUnitAtBase;
                    // Leaves only this side's loop: its remaining slots wait for the next pass,
                    // while the other side still gets its turn.
                    break;
                }
            }
            // Meetings are searched from the player's side only, so that no pair is tested twice.
            // Mode and script are read again because the step above may have run port hooks.
            if (side == 0 && !units_held(m.mode) && script_idle() && map_unit_meet_enemy(slot)) break;
        }
    }
    map_bases_show_in_view();
}

void map_bases_show_in_view() {
    const MapUnit* units = map_units();
    for (int32_t b = 0; b < kMapBases; ++b) {
        const MapUnit& r = units[kMapFirstBaseRecord + b];
        if (r.flags & kUnitOnMap) model_set_visible(kMapBaseRowFirst + b, sphere_on_screen(&r.pos, r.radius) ? 1 : 0);
    }
}

// Arrival has three outcomes: a base of the unit's own side takes it in, a garrisoned one starts a
// battle, and an empty one changes owner. Returns 0 while the cooldown or the trail is still
// running.
int map_unit_arrive_base(int32_t side, int32_t slot) {
    MapUnit& u = *map_unit(side, slot);
    if (u.cooldown != 0 || u.trail_alpha != 0) return 0;
    MapBase* base = map_base_get(u.base);
    if (base == nullptr) return 0;
    if (base->owner == side) {
        map_unit_enter_base(side, slot);
        return 1;
    }
    if (base->garrison_count > 0) {
        MapState& m = map_get_state();
        // The last unit in the garrison list defends.
        const uint8_t defender = base->garrison[base->garrison_count - 1];
        const int32_t b = u.base;
        // The player's slot goes first whoever attacks: an enemy in slot 4 that attacks defender 2
        // is passed as (2, 4).
        map_engage_begin(side == 0 ? slot : defender, side == 0 ? defender : slot, b);
        const bool fortress = base->facility[0] == kFacilityFortress || base->facility[1] == kFacilityFortress;
        battle_set_terrain_owner(base->kind | (fortress ? kFortressArena : 0) | (side == 0 ? kAttackerPlayer : 0));
        m.engage_point = Vec{base->pos.x, 0.0f, base->pos.z};
        // Called only to fill in the height of the point; the arena comes from the base's kind,
        // not from the ground.
        map_terrain_sample(&m.engage_point);
        m.engage_terrain = uint8_t(map_base_arena(base->kind));
        return 1;
    }
    base->owner = uint8_t(side);
    map_units()[kMapFirstBaseRecord + u.base].ring_color = side_color(side);
    map_unit_enter_base(side, slot);
    map_base_captured(side, u.base);
    return 1;
}

int map_unit_meet_enemy(int32_t slot) {
    MapState& m = map_get_state();
    MapUnit& mine = map_units()[slot];
    for (int32_t i = 0; i < m.unit_count[1]; ++i) {
        MapUnit& foe = map_units()[map_unit_index(1, i)];
        if ((foe.flags & kUnitOnMap) == 0 || (foe.flags & kUnitDefeated) != 0) continue;
        // A cooldown prevents a new battle only when both units have one; a single unit that is
        // ready is enough to start it.
        if (mine.cooldown != 0 && foe.cooldown != 0) continue;
        if (!hud_circles_overlap(&mine.pos, &foe.pos, mine.radius, foe.radius)) continue;
        map_engage_begin(slot, i, kMapNone);
        const bool mine_moving = (mine.flags & kUnitMoving) != 0, foe_moving = (foe.flags & kUnitMoving) != 0;
        if (mine_moving && foe_moving) {
            // Two walkers at (10, 20) and (14, 26) meet halfway, at (12, 23). Otherwise the battle
            // is placed on the one that stands, or on the player's unit if both do.
            m.engage_point = Vec{(mine.pos.x + foe.pos.x) / 2, 0.0f, (mine.pos.z + foe.pos.z) / 2};
        } else if (mine_moving) {
            m.engage_point = Vec{foe.pos.x, 0.0f, foe.pos.z};
        } else {
            m.engage_point = Vec{mine.pos.x, 0.0f, mine.pos.z};
        }
        const int32_t cell = map_terrain_sample(&m.engage_point);
        // Two units that meet on the move may meet over a wall or ground without an
        // arena: the battle then takes the nearest usable cell between them.
        m.engage_terrain =
            uint8_t(mine_moving && foe_moving ? arena_engage_cell(cell, &mine.pos, &foe.pos, arena_cell_at) : cell);
        return 1;
    }
    return 0;
}

// Announces a base that changed hands and pays for it. Returns 1 only when the player is paid,
// which happens once for each base bit.
int map_base_captured(int32_t side, int32_t b) {
    MapState& m = map_get_state();
    MapBase& base = *map_base_get(b);
    if (trace_level(kTraceMap) >= 1) std::fprintf(stderr, "[map] base %d taken by side %d\n", b, side);
    m.flags |= kMapPaused;
    m.guide_rebuild = 1;
    m.notice_flags |= kHudOpening;
    m.notice_value = b;
    if (side == 1) {
        snd_play(kSoundBaseLost);
        m.notice_kind = kNoticeBaseLost;
        return 0;
    }
    snd_play(kSoundBaseTaken);
    // This bit stays set when the enemy takes the base back, so winning it again brings a notice
    // but no gold or card. Base 3 uses the bit 1 << 3 = 8.
    if (m.bases_player & (1u << b)) {
        m.notice_kind = kNoticeBaseTaken;
        return 0;
    }
    m.notice_kind = kNoticeBaseCaptured;
    m.notice_gold = base.capture_gold;
    m.notice_card = base.capture_card;
    m.gold += base.capture_gold;
    // A value above 60 stands for no card; gold is paid either way.
    if (base.capture_card <= kCaptureCardLast) skill_card_add(base.capture_card);
    m.bases_player |= 1u << b;
    return 1;
}
