// Building the route set of a mod set, the terrain questions it asks, the
// random choice of a route and the installed routes. Main thread only.
#include "port/src/mods/enemy_routes.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

#include "port/src/mods/content_ids.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_set.h"

namespace {

constexpr float kCellUnits = 32.0f;
// The map is centred on 0: 90 cells of 32 units are 2880, so it runs from -1440 to 1440 on both
// axes.
constexpr float kMapOrigin = -1440.0f;
constexpr int32_t kGridCells = 90;
// A cell with this value is reported by terrain_cell_at as kFlatReadsAs, so callers never see 17.
constexpr uint8_t kFlatCell = 17;
constexpr uint8_t kFlatReadsAs = 3;
// An eighth of a cell, so a way that runs straight across a cell is sampled several times inside
// it.
constexpr float kWaySampleUnits = 4.0f;
// The highest marshal number that counts as a unit; a larger one marks an empty slot of the
// mission table.
constexpr int32_t kMarshalLast = 56;
constexpr size_t kWeightsTextMax = 120;
constexpr const char* kHeroes[3] = {"Azmer", "Vael", "Lumo"};

// One route edit with the mod it came from. The number of a mod follows the load order, so a
// higher one is later and wins.
struct Item {
    const ModDataEdit* edit;
    int32_t mod;
    const char* mod_name;
};

// The first line (by file, then line) among a mod's edits of one unit, or of one of its routes (-1 any).
const ModDataEdit& first_written(const std::vector<const Item*>& mine, int32_t mod, int32_t route) {
    // At least one edit must match, or the return below reads through null. The callers keep this:
    // they pass a mod taken from the list itself, and a route number only after an edit of that
    // route was seen.
    const ModDataEdit* first = nullptr;
    for (const Item* item : mine) {
        const ModDataEdit& e = *item->edit;
        if (item->mod != mod || (route >= 0 && e.route_number != route)) continue;
        if (first == nullptr || std::tie(e.file, e.line) < std::tie(first->file, first->line)) first = &e;
    }
    return *first;
}

// Checks the edits of one unit at a time and adds its record to the set. It holds only a reference
// and a pointer, so it must not outlive the call of routes_build that makes it.
struct Builder {
    const RouteBuildContext& c;
    const ModData* data;

    // A route whose points the mod's data refused was refused there already.
    bool points_refused(int32_t mod, const ModDataEdit& head, int32_t number) const {
        // Without the merged data nothing is known of refused points, so the missing points get
        // their own report.
        if (data == nullptr) return false;
        for (const RefusedRoutePoints& route : data->refused_route_points)
            if (route.mod == mod && route.mission == head.route_mission && route.unit == head.route_unit &&
                route.number == number)
                return true;
        return false;
    }

    [[gnu::format(printf, 4, 5)]] void report(int32_t mod, int32_t severity, const char* format, ...) const {
        char text[600];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        // Without a callback the sentence goes to the console, where mod and severity are lost,
        // unless resolving is set to be quiet.
        if (c.report) c.report(c.report_context, mod, severity, text);
        else if (!mods_resolve_quiet()) std::printf("[routes] %s\n", text);
    }

    // Story and slot of a mission name, or 0 with the reason.
    int resolve(const std::string& mission, int32_t* story, int32_t* slot, char* reason, size_t size) const {
        // The code form is tried first, so a name like a39 is read as a number and not looked up
        // as a key. New missions follow the retail ones: with 38 retail and 1 new, a39 is slot 38
        // and passes, while a40 is refused.
        if (mission_code_parse(mission.c_str(), story, slot)) {
            const int32_t retail = mission_retail_count(*story);
            const int32_t added = c.new_missions[*story];
            if (*slot < retail + added) return 1;
            std::snprintf(reason, size, "%s's story has %d missions (%d retail%s%d new from the installed mods), so there "
                          "is no %s",
                          kHeroes[*story], retail + added, retail, ", ", added, mission.c_str());
            return 0;
        }
        // Keys are compared without case because enemy_route_entry stores them in lower case. The
        // place of a key in its list gives the slot: with 37 retail missions, the second key is
        // slot 38. Keys past kNewMissionsMax are not looked at.
        for (int32_t s = 0; s < 3; ++s) {
            const auto& keys = c.new_mission_keys[s];
            for (size_t k = 0; k < keys.size() && k < static_cast<size_t>(kNewMissionsMax); ++k)
                if (strcasecmp(keys[k].c_str(), mission.c_str()) == 0) {
                    *story = s;
                    *slot = mission_retail_count(s) + static_cast<int32_t>(k);
                    return 1;
                }
        }
        // The mission may be there in a mod and have been replaced: that is what the modder needs.
        if (data != nullptr)
            for (auto it = data->replaced_missions.rbegin(); it != data->replaced_missions.rend(); ++it) {
                if (strcasecmp(it->key.c_str(), mission.c_str()) != 0) continue;
                std::snprintf(reason, size,
                              "\"%s\" has a new mission with the key \"%s\", but \"%s\", later in the load order, "
                              "replaces it whole with its own mission %c%02d",
                              it->owner.c_str(), mission.c_str(), it->replacer.c_str(), mission_letter(it->story),
                              it->slot + 1);
                return 0;
            }
        std::snprintf(reason, size, "no installed mod has a new mission with the key \"%s\"", mission.c_str());
        return 0;
    }

    // 1 when the route can be used on the grid (a wall on the way only warns).
    bool route_usable(const EnemyUnitRoutes& unit, const EnemyRoute& route, int32_t mod, int32_t stage,
                      const uint8_t* cells, const std::string& at) const {
        // Without terrain there is nothing to test against, and the route is accepted as written.
        if (cells == nullptr) return true;
        const char* name = unit.name.c_str();
        for (int32_t p = 0; p < route.point_count; ++p) {
            const RoutePoint& point = route.points[p];
            // A base point has no coordinates of its own here, so only points given by x and z can
            // be refused.
            if (point.base >= 0 || terrain_cell_at(cells, point.x, point.z) != kTerrainWall) continue;
            // Column and row are worked out for the message in the same way as in terrain_cell_at,
            // so they name the cell that was tested. An x of -1408 is column 1; an x of 1440 would
            // be 90 and is held at 89.
            const int32_t column = std::clamp(static_cast<int32_t>(std::floor((point.x - kMapOrigin) / kCellUnits)), 0,
                                              kGridCells - 1);
            const int32_t row = std::clamp(static_cast<int32_t>(std::floor((point.z - kMapOrigin) / kCellUnits)), 0,
                                           kGridCells - 1);
            report(mod, kModRefused,
                   "%s%s.route.%d: point %d (%.0f, %.0f) is on a wall cell (column %d, row %d of stage %d's terrain); "
                   "the route is not used",
                   at.c_str(), name, route.number, p, point.x, point.z, column, row, stage);
            return false;
        }
        // Each leg between neighbouring points is tested for itself; one that starts or ends at a
        // base is left out, as its place is not known here. A single point has no leg.
        for (int32_t p = 0; p + 1 < route.point_count; ++p) {
            const RoutePoint& a = route.points[p];
            const RoutePoint& b = route.points[p + 1];
            float wx = 0, wz = 0;
            if (a.base >= 0 || b.base >= 0 || !terrain_way_blocked(cells, a.x, a.z, b.x, b.z, &wx, &wz)) continue;
            report(mod, kModWarning,
                   "%s%s.route.%d: the way from point %d (%.0f, %.0f) to point %d (%.0f, %.0f) crosses a wall cell at "
                   "(%.0f, %.0f); the team stops there and goes on to the next point (after %d s at most)",
                   at.c_str(), name, route.number, p, a.x, a.z, p + 1, b.x, b.z, wx, wz, kRouteStuckSeconds);
        }
        return true;
    }

    // Builds the record of one unit. The latest mod that has any edit of the unit wins it whole:
    // routes are not mixed between mods, so a weight from one mod never joins points from another.
    // The search can start at first because routes_build calls this for the first edit of the
    // unit.
    void unit(const std::vector<Item>& items, size_t first, EnemyRouteSet* set) const {
        const ModDataEdit& head = *items[first].edit;
        std::vector<const Item*> mine;
        for (size_t i = first; i < items.size(); ++i)
            if (items[i].edit->route_unit == head.route_unit && items[i].edit->route_mission == head.route_mission)
                mine.push_back(&items[i]);
        // The list holds at least the edit at first, so there is always a winner. Which of its
        // edits is found does not matter, since only the mod and its name are read from it.
        const Item* winner = *std::max_element(mine.begin(), mine.end(),
                                               [](const Item* a, const Item* b) { return a->mod < b->mod; });
        char name[kRouteNameMax + 1];
        std::snprintf(name, sizeof name, "enemy_route.%s.%d", head.route_mission.c_str(), head.route_unit);
        // A mod may have many edits of the unit, but it is warned once, at the first line it
        // wrote.
        std::vector<int32_t> warned;
        for (const Item* item : mine) {
            if (item->mod == winner->mod || std::find(warned.begin(), warned.end(), item->mod) != warned.end())
                continue;
            warned.push_back(item->mod);
            report(item->mod, kModWarning,
                   "%senemy_route.%s.%d: the routes of \"%s\" (later in the load order) are used for this unit, not "
                   "this mod's",
                   moddata_edit_where(first_written(mine, item->mod, -1)).c_str(), head.route_mission.c_str(),
                   head.route_unit, winner->mod_name);
        }
        const int32_t mod = winner->mod;
        const std::string at = moddata_edit_where(first_written(mine, mod, -1));
        int32_t story = 0, slot = 0;
        char reason[300];
        // A mission another mod adds needs that mod required, as its arenas and stages do.
        char note[400] = "";
        const char* mission = head.route_mission.c_str();
        if (!resolve(head.route_mission, &story, &slot, reason, sizeof reason)) {
            // A slot of -1 tells the callback that the name could not be resolved. If it answers
            // that the mission was left out, its note is the whole report; otherwise the reason
            // from resolve comes first and the note, if there is one, follows.
            const int32_t use = c.mission_use ? c.mission_use(c.lookup_context, mod, mission, -1, -1, note, sizeof note)
                                              : kMissionUsable;
            if (use == kMissionLeftOut) report(mod, kModRefused, "%s%s: %s", at.c_str(), name, note);
            else
                report(mod, kModRefused, "%s%s: unknown mission: %s%s%s; its routes are not used", at.c_str(), name,
                       reason, use == kMissionUsable ? "" : "; ", note);
            return;
        }
        if (c.mission_use &&
            c.mission_use(c.lookup_context, mod, mission, story, slot, note, sizeof note) != kMissionUsable) {
            report(mod, kModRefused, "%s%s: %s; its routes are not used", at.c_str(), name, note);
            return;
        }
        // Without the callback 0 is taken, which is within kMarshalLast, so the unit counts as
        // present.
        const int32_t marshal = c.unit_marshal ? c.unit_marshal(c.lookup_context, story, slot, head.route_unit) : 0;
        if (marshal > kMarshalLast) {
            report(mod, kModRefused,
                   "%s%s: unknown unit: mission %c%02d has no enemy unit %d (its enemy.%d.marshal is %d, an empty "
                   "slot); its routes are not used",
                   at.c_str(), name, mission_letter(story), slot + 1, head.route_unit, head.route_unit, marshal);
            return;
        }
        // Indexed by the route number the mod wrote, so points, weight, after and start of one
        // route meet here in whatever order the edits come.
        EnemyRoute routes[kRoutesPerUnit];
        bool other_member[kRoutesPerUnit] = {};
        for (int32_t r = 0; r < kRoutesPerUnit; ++r) routes[r].number = r;
        for (const Item* item : mine) {
            if (item->mod != mod) continue;
            const ModDataEdit& e = *item->edit;
            EnemyRoute& route = routes[e.route_number];
            if (e.route_member == kRoutePoints) {
                // The count comes from the bytes that points_member packed. A later points edit of
                // the same route replaces the earlier one.
                route.point_count = static_cast<int32_t>(e.bytes.size() / sizeof(RoutePoint));
                std::memcpy(route.points, e.bytes.data(), sizeof(RoutePoint) * static_cast<size_t>(route.point_count));
                continue;
            }
            // Remembers that something besides points was written, so that a route without points
            // can be reported and an unwritten one passed over silently.
            other_member[e.route_number] = true;
            if (e.route_member == kRouteWeight) route.weight = static_cast<int32_t>(e.value);
            else if (e.route_member == kRouteAfter) route.after = static_cast<int32_t>(e.value);
            else if (e.route_member == kRouteStart) route.start = static_cast<int32_t>(e.value);
        }
        EnemyUnitRoutes record;
        record.story = story;
        record.slot = slot;
        record.unit = head.route_unit;
        record.mod = winner->mod_name;
        record.name = name;
        // A stage of -1 or a missing callback leaves cells null, and route_usable then accepts
        // every route.
        const int32_t stage = c.mission_stage ? c.mission_stage(c.lookup_context, story, slot) : -1;
        const uint8_t* cells = stage >= 0 && c.stage_cells ? c.stage_cells(c.lookup_context, stage) : nullptr;
        for (int32_t r = 0; r < kRoutesPerUnit; ++r) {
            const EnemyRoute& route = routes[r];
            if (route.point_count == 0) {
                // Where the points were refused when the data was read, the modder has that report
                // already, and a second one about missing points would mislead.
                if (other_member[r] && !points_refused(mod, head, r))
                    report(mod, kModRefused,
                           "%s%s.route.%d has a weight or an after rule but no points; it is not used",
                           moddata_edit_where(first_written(mine, mod, r)).c_str(), name, r);
                continue;
            }
            if (!route_usable(record, route, mod, stage, cells, moddata_edit_where(first_written(mine, mod, r))))
                continue;
            // Usable routes are packed together. With routes 0 and 2 usable, they sit at places 0
            // and 1 and keep their written numbers in number. A chosen route is a place in this
            // array, not a number.
            record.routes[record.route_count++] = route;
        }
        // A unit whose routes were all refused gets no record, so a record in the set has at least
        // one route.
        if (record.route_count > 0) set->units.push_back(std::move(record));
    }
};

// Spreads the bits of x so that near inputs give unrelated results. Each step can be undone, as
// the multipliers are odd, so two different inputs never give the same result. Zero stays zero.
uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// The installed routes and the mission being played.
struct Installed {
    std::vector<EnemyUnitRoutes> units;
    char code[8] = "";
    bool active = false;
    const EnemyUnitRoutes* bound[kRouteUnits] = {};
    EnemyRouteState states[kRouteUnits];
};
Installed g_routes;

}  // namespace

// The caller owns the returned set and gives it to routes_free. It is never null, but it has no
// units when no edit passes the checks. The edits are only borrowed from data while this runs.
EnemyRouteSet* routes_build(const ModData* data, const RouteBuildContext& context) {
    auto* set = new EnemyRouteSet;
    std::vector<Item> items;
    for (int32_t n = 0; n < moddata_count(data); ++n) {
        Item item{};
        item.edit = moddata_item(data, n, &item.mod, &item.mod_name);
        if (item.edit->kind == kEditEnemyRoute) items.push_back(item);
    }
    const Builder builder{context, data};
    // Each pair of mission and unit is built once, at its first edit. For edits of a05.2, a05.3
    // and a05.2 again, the builder runs for the first two and the third is already seen.
    for (size_t i = 0; i < items.size(); ++i) {
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j)
            seen = items[j].edit->route_unit == items[i].edit->route_unit &&
                   items[j].edit->route_mission == items[i].edit->route_mission;
        if (!seen) builder.unit(items, i, set);
    }
    return set;
}

void routes_free(EnemyRouteSet* set) { delete set; }

// A place outside the map reads the nearest border cell, so each finite position near the map has
// an answer. The caller must give 90 x 90 bytes, row after row, with z choosing the row.
uint8_t terrain_cell_at(const uint8_t* cells, float x, float z) {
    const int32_t column = std::clamp(static_cast<int32_t>(std::floor((x - kMapOrigin) / kCellUnits)), 0, kGridCells - 1);
    const int32_t row = std::clamp(static_cast<int32_t>(std::floor((z - kMapOrigin) / kCellUnits)), 0, kGridCells - 1);
    // At (0, 0) column and row are both 45, which is byte 45 * 90 + 45 = 4095.
    const uint8_t cell = cells[row * kGridCells + column];
    return cell == kFlatCell ? kFlatReadsAs : cell;
}

int terrain_way_blocked(const uint8_t* cells, float from_x, float from_z, float to_x, float to_z, float* at_x,
                        float* at_z) {
    const float dx = to_x - from_x, dz = to_z - from_z;
    // At least one step, so that a way of length 0 does not divide by zero below. A way of 32
    // units has 8 steps and 9 samples, as both ends are tested.
    const int32_t n = std::max(1, static_cast<int32_t>(std::ceil(std::sqrt(dx * dx + dz * dz) / kWaySampleUnits)));
    for (int32_t i = 0; i <= n; ++i) {
        const float x = from_x + dx * static_cast<float>(i) / static_cast<float>(n);
        const float z = from_z + dz * static_cast<float>(i) / static_cast<float>(n);
        // The first wall sample from the start ends the search, and only then are at_x and at_z
        // written.
        if (terrain_cell_at(cells, x, z) != kTerrainWall) continue;
        *at_x = x;
        *at_z = z;
        return 1;
    }
    return 0;
}

// Finds the nearest valid point from first on. With cells given, a point behind a wall is passed
// over, even if it is the nearest.
int32_t route_nearest_point(const RoutePos* points, const uint8_t* valid, int32_t count, int32_t first, float x,
                            float z, const uint8_t* cells) {
    int32_t best = -1;
    float best_distance = 0;
    for (int32_t p = std::max(first, 0); p < count; ++p) {
        if (!valid[p]) continue;
        const float dx = points[p].x - x, dz = points[p].z - z;
        const float distance = dx * dx + dz * dz;
        float wx = 0, wz = 0;
        // Squared distances order the points as well as real ones and need no root. This test
        // comes before the terrain test, so a way is sampled only for a point that would win. On a
        // tie the earlier point stays.
        if (best >= 0 && distance >= best_distance) continue;
        if (cells != nullptr && terrain_way_blocked(cells, x, z, points[p].x, points[p].z, &wx, &wz)) continue;
        best = p;
        best_distance = distance;
    }
    // When no point can be reached, first is returned as it was given, without a check against
    // count.
    return best >= 0 ? best : first;
}

// Returns a place in unit.routes, not a route number. The result depends only on the seed, the
// mission, the unit and the weights, so the same start gives the same choice again and no random
// generator is moved on.
int32_t routes_choose(const EnemyUnitRoutes& unit, uint32_t seed) {
    int64_t total = 0;
    for (int32_t r = 0; r < unit.route_count; ++r) total += unit.routes[r].weight;
    if (unit.route_count <= 1 || total <= 0) return 0;
    // Story, slot and unit lie in separate bits, so units of one mission draw apart from each
    // other under one seed. Without the constant, the first unit of the first mission would give
    // 0, which mix leaves at 0.
    const uint32_t place = (static_cast<uint32_t>(unit.story) << 16) + (static_cast<uint32_t>(unit.slot) << 8) +
                           static_cast<uint32_t>(unit.unit) + 0x9E3779B9u;
    // left is from 0 to total - 1. With weights 1 and 3 the total is 4: 0 takes the first route,
    // and 1, 2 and 3 take the second.
    int64_t left = mix(seed ^ mix(place)) % static_cast<uint64_t>(total);
    for (int32_t r = 0; r < unit.route_count; ++r) {
        if (unit.routes[r].weight > left) return r;
        left -= unit.routes[r].weight;
    }
    return unit.route_count - 1;
}

void routes_install(const EnemyRouteSet* set) {
    // Everything is cleared before the new units come in, because bound would otherwise point into
    // the old list. No unit has a route until routes_bind_mission runs again. The set is copied,
    // so the caller may free it; null leaves no routes installed.
    g_routes = Installed{};
    if (set != nullptr) g_routes.units = set->units;
    if (!g_routes.units.empty())
        std::printf("[routes] %d enemy unit(s) of the installed mods have routes\n",
                    static_cast<int32_t>(g_routes.units.size()));
}

int32_t routes_count() { return static_cast<int32_t>(g_routes.units.size()); }

void routes_bind_mission(int32_t story, int32_t slot, uint32_t seed) {
    // The remainder keeps the number at two digits, so the text fits the small buffer.
    std::snprintf(g_routes.code, sizeof g_routes.code, "%c%02d", mission_letter(story), (slot + 1) % 100);
    g_routes.active = false;
    // All units are cleared first, so that nothing of the mission before stays with a unit that
    // has no routes in this one.
    for (int32_t u = 0; u < kRouteUnits; ++u) {
        g_routes.bound[u] = nullptr;
        g_routes.states[u] = EnemyRouteState{};
    }
    for (const EnemyUnitRoutes& unit : g_routes.units) {
        // The range test guards the two arrays, which are indexed by the unit number.
        if (unit.story != story || unit.slot != slot || unit.unit < 0 || unit.unit >= kRouteUnits) continue;
        EnemyRouteState& state = g_routes.states[unit.unit];
        g_routes.bound[unit.unit] = &unit;
        state.state = kRouteWaiting;
        state.route = routes_choose(unit, seed);
        // As in a RoutePoint, -1 stands for no base.
        state.last_base = -1;
        g_routes.active = true;
        std::string weights;
        // Long lists stop growing once the text has reached the limit; this shortens the printed
        // line and not the choice.
        for (int32_t r = 0; r < unit.route_count && weights.size() < kWeightsTextMax; ++r)
            weights += (r ? ", " : "") + std::to_string(unit.routes[r].weight);
        // The first number is the one the mod wrote; the second is the place among the usable
        // routes, counted from 1. With routes 0 and 2 usable and the second chosen, it prints
        // route 2 (2 of 2).
        std::printf("[routes] %s enemy %d: takes route %d (%d of %d; weights %s; random state 0x%08X at the mission's "
                    "start) from \"%s\"\n",
                    g_routes.code, unit.unit, unit.routes[state.route].number, state.route + 1, unit.route_count,
                    weights.c_str(), seed, unit.mod.c_str());
    }
}

int routes_active() { return g_routes.active ? 1 : 0; }

// Null means that the unit has no routes in this mission or that the number is out of range. The
// caller may change the state in place; the next bind or install resets it.
EnemyRouteState* routes_unit_state(int32_t unit) {
    return unit >= 0 && unit < kRouteUnits && g_routes.bound[unit] ? &g_routes.states[unit] : nullptr;
}

// The record belongs to the installed routes, so the pointer must not be kept over routes_install.
const EnemyUnitRoutes* routes_unit_record(int32_t unit) {
    return unit >= 0 && unit < kRouteUnits ? g_routes.bound[unit] : nullptr;
}

// Writes unit:route:next point:state for each bound unit, with commas between them, and returns
// how many were written. Unit 3 on route 2, going to point 1 in state 0, is 3:2:1:0.
int32_t routes_state_text(char* text, size_t size) {
    if (size == 0) return 0;
    text[0] = '\0';
    if (!g_routes.active) return 0;
    size_t at = 0;
    int32_t written = 0;
    for (int32_t u = 0; u < kRouteUnits; ++u) {
        const EnemyUnitRoutes* unit = g_routes.bound[u];
        if (unit == nullptr) continue;
        const EnemyRouteState& s = g_routes.states[u];
        const int n = std::snprintf(text + at, size - at, "%s%d:%d:%d:%u", written ? "," : "", u,
                                    unit->routes[s.route].number, s.next_point, s.state);
        // snprintf returns the length it needed, so a result that reaches the space left means the
        // entry was cut. The loop ends there, and that entry is not counted.
        if (n < 0 || static_cast<size_t>(n) >= size - at) break;
        at += static_cast<size_t>(n);
        ++written;
    }
    return written;
}
