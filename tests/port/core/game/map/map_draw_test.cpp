// The map's 3D pass: rings of units and bases, the tower's range, the pointer
// ring on the ground, and the trails that units leave when they stop.
#include <gtest/gtest.h>

#include <cmath>

#include "port/core/src/game/map/map_draw.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_scene.h"
#include "tests/port/core/game/map/map_field_fixture.h"

namespace {

class MapDraw : public MapField {
public:
    void SetUp() override {
        MapField::SetUp();
        map_pointer_init();
        map_ambient_init();
        map_draw_init();
    }
    void ground(float height, uint8_t type) {
        MapTerrain& t = *map_get_terrain_file();
        for (float& h : t.heights) h = height;
        for (uint8_t& c : t.cells) c = type;
    }
};

TEST_F(MapDraw, TheTowerRangeComesFromTheTwoFacilities) {
    struct Case {
        uint8_t a, b;
        float radius;
    };
    const Case cases[] = {{1, 5, 500}, {5, 2, 500}, {1, 0, 250}, {0, 2, 250}, {1, 2, 250}, {0, 0, 0}, {6, 5, 0}, {3, 4, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(map_tower_ring_radius(c.a, c.b), c.radius) << int(c.a) << ", " << int(c.b);
}

TEST_F(MapDraw, RingsTakeTheirSideOrTheBasesOwnerColour) {
    unit(0, 0, Vec{0, 0, 0}, 20);
    unit(1, 0, Vec{100, 0, 0}, 30);
    base(0, Vec{200, 0, 0}, 4, 1);
    base(1, Vec{300, 0, 0}, 5, kBaseOwnerNobody);
    map_rings_init();
    const MapUnit* r = map_units();
    EXPECT_EQ(r[0].ring_color, 0x10801020u);
    EXPECT_EQ(r[8].ring_color, 0x80101020u);
    EXPECT_EQ(r[16].ring_color, 0x80101020u);
    EXPECT_EQ(r[17].ring_color, 0x80601020u);
    EXPECT_FLOAT_EQ(r[17].ring_radius, 50.0f);
    for (int32_t i = 0; i < kRingPoints; ++i)
        EXPECT_NEAR(std::hypot(r[8].ring[i].x, r[8].ring[i].z), 30.0f, 0.01f) << "point " << i;
    EXPECT_FLOAT_EQ(r[0].ring[0].z, 20.0f) << "point 0 lies straight ahead";
}

TEST_F(MapDraw, ThePointerRingStandsOnTheGroundButNotBelowZeroOnArena2Terrain) {
    map_get_pointer().ptr = Vec{100, 0, 100};
    map_get_pointer().ptr_radius = 20.0f;
    struct Case {
        uint8_t type;
        float y;
    };
    for (const Case& c : {Case{2, 0.5f}, Case{4, -19.5f}}) {
        ground(-20.0f, c.type);
        map_draw_3d();
        const Vec* points = map_pointer_ring_points();
        for (int32_t i = 0; i < kRingPoints; ++i) EXPECT_FLOAT_EQ(points[i].y, c.y) << "type " << int(c.type);
        EXPECT_NEAR(std::hypot(points[5].x - 100.0f, points[5].z - 100.0f), 20.0f, 0.01f);
    }
    EXPECT_FLOAT_EQ(state().dest.x, 100.0f) << "the destination takes the pointer's point";
}

TEST_F(MapDraw, ATowerRingNearTheEdgeIsClampedToTheMap) {
    MapBase& b = base(0, Vec{1400, 0, 0}, 4, 0);
    b.facility[0] = kFacilityGroundTower;
    state().hover_count = 1;
    state().hover_kind = kHoverBase;
    state().hover_index = 0;
    map_draw_3d();
    const Vec* points = map_tower_ring_points();
    EXPECT_FLOAT_EQ(points[8].x, 1440.0f) << "a quarter turn lies 250 east, past the edge";
    for (int32_t i = 0; i < kRingPoints; ++i) EXPECT_LE(points[i].x, 1440.0f);
}

TEST_F(MapDraw, AUnitThatStopsLeavesATrailThatSpreadsAndFades) {
    MapUnit& u = unit(0, 0, Vec{0, 0, 0}, 10);
    u.flags |= kUnitMoving;
    map_draw_3d();
    EXPECT_FLOAT_EQ(map_unit_draw(0).trail_scale[0], 0.2f);
    EXPECT_EQ(u.trail_alpha, 48);
    u.flags &= ~kUnitMoving;
    const float scales[] = {0.4f, 0.6f, 0.8f};
    const uint8_t alphas[] = {46, 44, 42};
    for (int32_t frame = 0; frame < 3; ++frame) {
        map_draw_3d();
        EXPECT_NEAR(map_unit_draw(0).trail_scale[2], scales[frame], 1e-5f) << "frame " << frame;
        EXPECT_EQ(u.trail_alpha, alphas[frame]) << "frame " << frame;
    }
    for (int32_t frame = 0; frame < 40; ++frame) map_draw_3d();
    EXPECT_FLOAT_EQ(map_unit_draw(0).trail_scale[1], 3.0f);
    EXPECT_EQ(u.trail_alpha, 0);
}

TEST_F(MapDraw, TheSkyIsReseekedOnlyWhenAsked) {
    state().flags |= kMapSkyResync;
    map_draw_3d();
    EXPECT_FALSE(state().flags & kMapSkyResync);
}

}  // namespace

namespace {

TEST_F(MapDraw, TheGroundMarkerTurnsAboutTheUpAxisOnly) {
    HudTransform t;
    hud_transform_init(&t);
    t.rotation = Vec{0.5f, 1.0f, -0.3f};
    map_draw_ground_marker(&t);
    map_draw_ground_marker(&t);
    EXPECT_FLOAT_EQ(t.rotation.x, 0.0f);
    EXPECT_FLOAT_EQ(t.rotation.z, 0.0f);
    EXPECT_FLOAT_EQ(t.rotation.y, 1.4f);
}

}  // namespace
