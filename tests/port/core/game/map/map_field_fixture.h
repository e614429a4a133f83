/*
 * Resets the game's global map state before a test, then lets the test place units, bases,
 * garrisons and terrain directly in the tables the map code reads. The helpers keep no copy of
 * their own, so whatever a step under test changes shows through the references they return. Place
 * a base and a unit first, then garrison the one in the other.
 */
#pragma once
// A flat map with units and bases placed by hand, for the tests of the map's
// per-frame steps.
#include <gtest/gtest.h>

#include <cstring>

#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/map/map_script.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/save_ctx.h"
#include "tests/support/model_fixture.h"

class MapField : public ::testing::Test {
public:
    // Some tests call this again between cases, so it has to clear everything the helpers below
    // write.
    void SetUp() override {
        evt_stop();  // an event left running by another test would hold the map
        model_test_memory_anew();
        effect_camera_init();  // cameras made in the memory just reset
        std::memset(static_cast<void*>(&save_ctx()), 0, sizeof(SaveCtx));
        save_set_flags(0);
        *map_get_terrain_file() = MapTerrain{};
        *map_get_script() = MissionScript{};
        *map_get_script_ctx() = ScriptCtx{};
        map_get_state() = MapState{};
        map_get_state().tower_step = kTowerIdle;
        for (int32_t i = 0; i < kMapRecords; ++i) map_units()[i] = MapUnit{};
        for (int32_t b = 0; b < kMapBases; ++b) {
            *map_base_get(b) = MapBase{};
            // Entries are slot numbers and 0 is a real slot, so a zeroed garrison would name unit
            // 0.
            std::memset(map_base_get(b)->garrison, kMapNone, kMapSlots);
        }
    }
    MapState& state() { return map_get_state(); }
    // A unit on the map with a BattleUnit of one monster (max HP, HP).
    MapUnit& unit(int32_t side, int32_t slot, Vec pos, float radius, uint16_t hp = 100, uint16_t hp_now = 100) {
        MapUnit& u = *map_unit(side, slot);
        u.flags = kUnitOnMap;
        u.pos = pos;
        u.target = pos;
        u.radius = radius;
        u.base = kMapNone;
        u.unit = unit_get(side, slot);
        u.unit->monster[0].id = 1;
        u.unit->monster[0].stats.hp = hp;
        u.unit->monster[0].stats.hp_now = hp_now;
        u.unit->monster[1].id = u.unit->monster[2].id = 0xFFFF;
        // The count reaches past the highest slot placed: slot 2 alone gives 3, with slots 0 and 1
        // counted though blank.
        if (state().unit_count[side] <= slot) state().unit_count[side] = uint8_t(slot + 1);
        return u;
    }
    MapBase& base(int32_t b, Vec pos, uint8_t radius_tens, uint8_t owner) {
        MapBase& base = *map_base_get(b);
        base.pos = pos;
        base.radius = radius_tens;
        base.owner = owner;
        // A base also has a record in the unit array; position and radius must agree in both, with
        // 4 tens here becoming 40.0 there.
        MapUnit& r = map_units()[kMapFirstBaseRecord + b];
        r.flags = kUnitOnMap;
        r.pos = pos;
        r.radius = float(radius_tens) * 10.0f;
        if (state().unit_count[2] <= b) state().unit_count[2] = uint8_t(b + 1);
        return base;
    }
    void garrison(int32_t b, int32_t side, int32_t slot) {
        MapBase& base = *map_base_get(b);
        base.garrison[base.garrison_count++] = uint8_t(slot);
        MapUnit& u = *map_unit(side, slot);
        // Calling unit() afterwards would put the unit back on the map and clear its base.
        u.flags &= ~kUnitOnMap;
        u.base = uint8_t(b);
        u.pos = base.pos;
    }
    void terrain_cell(float x, float z, uint8_t type) {
        // The shift makes coordinates from the map's centre count from its edge, so the point must
        // lie inside the map; z picks the row.
        const int32_t i = int32_t((x + kMapHalfExtent) / kMapCellUnits);
        const int32_t j = int32_t((z + kMapHalfExtent) / kMapCellUnits);
        map_get_terrain_file()->cells[j * kMapGridCells + i] = type;
    }
};
